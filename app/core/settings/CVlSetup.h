#pragma once
// The settings document ("vls"): which serial ports were open, which units were connected with
// their identity and complete settings, the EuCon switch, the MIDI choices and the GUI layout.
// A file is a sequence of chunks: u8 tag, u32 length (the chunk's size less 1), payload; all
// numbers little-endian, texts as 16-bit code units. Written in the order header, EuCon, MIDI,
// serial ports, units, GUI layout, end.
//
// Loading applies ports, EuCon and MIDI at once and keeps copies of the unit chunks; the loading
// sheet then polls a status callback that connects the saved units as they appear and applies
// their settings records once they are ready. The same records travel through the cloning dialog.
//
// Main thread only. The host (the main-window object) outlives this object.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/settings/CVlStream.h"
#include "app/core/settings/IVlSetupHost.h"
#include "app/core/settings/SCardInfo.h"
#include "shared/VlResult.h"

struct SUnitInfo;

// One unit chunk of the last loaded file (tag byte included), and whether its settings record
// has reached its unit.
struct SLoadedUnit {
    uint8_t bApplied = 0;
    std::unique_ptr<CVlStream> pStream;
};

class CVlSetup {
public:
    enum : uint8_t {
        TAG_HEADER = 1,
        TAG_PORT = 2,
        TAG_UNIT = 3,
        TAG_EUCON = 4,
        TAG_MIDI = 5,
        TAG_LAYOUT = 6,
        TAG_END = 255,
    };
    static constexpr uint32_t FORMAT_VERSION = 4;
    static constexpr uint32_t HEADER_SIZE = 43;
    static constexpr uint32_t EUCON_SIZE = 6;
    static constexpr uint32_t MIDI_FIXED_SIZE = 26;
    static constexpr uint32_t PORT_FIXED_SIZE = 10;
    static constexpr uint32_t UNIT_FIXED_SIZE = 669;
    static constexpr uint32_t LAYOUT_FIXED_SIZE = 9;
    static constexpr uint32_t END_SIZE = 5;
    static constexpr uint32_t CHUNK_HEADER_SIZE = 5;   // tag + length
    static constexpr uint32_t TEXT_FIELD_BYTES = 128;  // 64 code units, at most 63 characters
    static constexpr uint32_t MAX_LOADED_UNITS = 16;
    // Seconds between discovery broadcasts while the loader waits for saved units.
    static constexpr double REDISCOVER_SECONDS = 10.0;
    // Internal result of a chunk reader: read the chunk again (the stream is back at its start).
    static constexpr tVlResult RESULT_RETRY = 0x80000000;
    // A pass of ConnectLoadedUnits with records still waiting for their units.
    static constexpr tVlResult RESULT_PENDING = 0x80000000;

    explicit CVlSetup(IVlSetupHost* pHost);
    virtual ~CVlSetup();
    CVlSetup(const CVlSetup&) = delete;
    CVlSetup& operator=(const CVlSetup&) = delete;

    // Saving.
    // The whole file into *pBytes, whose storage is reused; empty on failure.
    tVlResult SaveSetupToBytes(std::vector<uint8_t>* pBytes);
    uint32_t GetSetupSize();
    uint32_t GetChunkSize(uint8_t nTag, uint32_t nIndex);
    tVlResult SaveSetup(CVlStream* pStream);
    tVlResult WriteHeaderChunk(CVlStream* pStream);
    tVlResult WriteEuConChunk(CVlStream* pStream);
    tVlResult WriteMidiChunk(CVlStream* pStream);
    tVlResult WritePortChunk(CVlStream* pStream, uint32_t nPort);
    tVlResult WriteUnitChunk(CVlStream* pStream, uint32_t nUnit);
    tVlResult WriteLayoutChunk(CVlStream* pStream);
    tVlResult WriteEndChunk(CVlStream* pStream);

    // Loading. With bImport the unit records stay for the cloning dialog and no unit is
    // connected; otherwise the status callback goes to pDialog. 0x80004005 for a file that is
    // not a settings file or whose chunks run past its end; 0x80004004 when the user cancelled.
    tVlResult LoadSetup(CVlStream* pStream, IVlLoadingStatus* pDialog, bool bImport);
    // Tag, size (length + 1) and start of the chunk at the position; the stream is left at its
    // start. 0x80004005 when fewer than 5 bytes are left.
    tVlResult PeekChunkHeader(CVlStream* pStream, uint8_t* pTag, uint32_t* pSize, uint32_t* pStart);
    tVlResult ReadHeaderChunk(CVlStream* pStream, uint32_t* pCounter);
    tVlResult ReadPortChunk(CVlStream* pStream, uint32_t* pCounter);
    tVlResult ReadUnitChunk(CVlStream* pStream, uint32_t* pCounter);
    tVlResult ReadEuConChunk(CVlStream* pStream, uint32_t* pCounter);
    tVlResult ReadMidiChunk(CVlStream* pStream, uint32_t* pCounter);
    tVlResult ReadLayoutChunk(CVlStream* pStream, uint32_t* pCounter);
    // One pass over the loaded unit records: 0 all applied before the pass, RESULT_PENDING while
    // any waits, 0x80004004 when the last record processed failed. Lines for the units still
    // waiting are appended to *pStatus.
    tVlResult ConnectLoadedUnits(std::wstring* pStatus, bool bResync);

    static uint32_t GetStrLen(const std::wstring& text);

    void SetEdited(bool bEdited);
    bool IsEdited();

    // Unit settings records and cloning.
    uint32_t GetPresetSize(SUnitInfo* pUnit);
    tVlResult WritePreset(CVlStream* pStream, SUnitInfo* pUnit);
    tVlResult ReadPreset(CVlStream* pStream, SUnitInfo* pUnit);
    uint32_t GetNumFileUnits() const { return static_cast<uint32_t>(m_vLoaded.size()); }
    // The caller owns the result (leading u32 and settings record, position at its end).
    CVlStream* GetFileUnit(uint32_t nIndex, uint32_t* pUnitId, std::wstring* pSerial, std::wstring* pDevType,
                           std::wstring* pUnitName, std::vector<SCardInfo>* pCards);
    tVlResult ReadFileUnitCards(CVlStream* pStream, std::vector<SCardInfo>* pCards);

    uint32_t GetFormatVersion() const { return m_nFormatVersion; }
    uint32_t GetReserved() const { return m_nReserved; }
    // The loaded records, for the loading sheet's owner and for tests.
    const std::vector<SLoadedUnit>& GetLoadedUnits() const { return m_vLoaded; }

private:
    // The identity part of a unit chunk.
    struct UNIT_IDENTITY {
        std::wstring sSerial;
        uint32_t nUnitId = 0;
        std::wstring sName;
        std::wstring sDevType;
        std::wstring sAddress;
    };

    uint32_t GetMidiChunkSize();
    uint32_t GetPortChunkSize(uint32_t nPort);
    uint32_t GetUnitChunkSize(uint32_t nUnit);
    uint32_t GetLayoutChunkSize();
    // Reads the identity of a unit chunk; the stream is left at its leading u32 (offset 665).
    bool ReadUnitIdentity(CVlStream* pStream, UNIT_IDENTITY* pId);
    // The status callback handed to the loading sheet.
    std::optional<std::wstring> LoadStatus(bool bCancel,
                                           std::chrono::steady_clock::time_point* pLastDiscovery);
    // One line per loaded unit whose settings were not applied; empty when all were.
    std::wstring UnappliedUnitsText();
    std::wstring PortTextOf(const SUnitInfo* pUnit);

    IVlSetupHost* m_pHost;  // not owned
    std::vector<SLoadedUnit> m_vLoaded;
    // The loaded file, copied once: its unit records are windows on it and keep it alive, and
    // nothing else does (copying each record took fresh memory for each on every load).
    std::weak_ptr<const std::vector<unsigned char>> m_pLoadedFile;
    uint32_t m_nFormatVersion = 0;
    uint32_t m_nReserved = 0;
    // Bumped by every load, so a status callback of an earlier load finds itself stale.
    uint32_t m_nLoadGeneration = 0;
    // Alive flag shared with the status callbacks, which the sheet may call after this object
    // is gone.
    std::shared_ptr<bool> m_pAlive;
};
