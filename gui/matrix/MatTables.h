#pragma once
// The channel tables of one unit's routing matrix: for every source interface the source
// channel numbers (global channel + 1) that belong to it, and for every destination interface
// the flat indexes of its channels' cross-point parameters and their current sources. The
// detail matrix owns them; the overview reads them. Unit values never index past a table: an
// interface number outside the unit's count, or a channel beyond the 2048 an interface holds,
// is ignored. Main thread only.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "shared/BoardParts.h"
#include "shared/IVlParams.h"

// Which unit group decides scan order, slot width and the status and rate channels.
enum MAT_UNIT_GEN : uint32_t {
    MAT_GEN_FIRST = 0,   // first generation, and any unit whose type cannot be read
    MAT_GEN_LYRAST = 1,  // LYRAST
    MAT_GEN_LATER = 2,   // SABA, VOLHUB, NOVA, LYRAII, MIRHUB, ZENHUB
};

// A run of global channels [first, end).
struct MAT_RANGE {
    uint32_t first;
    uint32_t end;
    bool operator==(const MAT_RANGE&) const = default;
};

MAT_UNIT_GEN MatUnitGen(IVlParams* pParams);
// Channels of one card slot: 64, or 128 for the later models.
uint32_t MatSlotChannels(MAT_UNIT_GEN eGen);
// The order in which the tables list a unit's global channels.
std::vector<MAT_RANGE> MatScanOrder(MAT_UNIT_GEN eGen);
// The base board in slot 7 of a later model (analog or AES/headphone), else BOARD_NONE.
VL_BOARD_KIND MatSlot7Board(IVlParams* pParams, MAT_UNIT_GEN eGen);
// A parameter counts when it exists and CheckCaps does not make it unavailable.
bool MatParamUsable(IVlParams* pParams, uint32_t nId, uint32_t nChannel, uint32_t* pIndex);
// Value and text of (id, channel); false when it cannot be read.
bool MatReadValue(IVlParams* pParams, uint32_t nId, uint32_t nChannel, float* pValue);
bool MatReadText(IVlParams* pParams, uint32_t nIndex, std::string* pText);
// The instance (channel) of a parameter's definition; false when unreadable.
bool MatParamChannel(IVlParams* pParams, uint32_t nIndex, uint32_t* pChannel);

class CMatTables {
public:
    static constexpr uint32_t kMaxChannels = 2048;
    // A unit that claims more interfaces than this is read as having this many.
    static constexpr uint32_t kMaxInterfaces = 256;

    // Reads the interface counts and makes the arrays when they do not exist yet, then
    // rebuilds. False when a count cannot be read.
    bool Create(IVlParams* pParams);
    // Rebuilds every list from the unit; false without tables or parameters.
    bool Update(IVlParams* pParams);
    bool HasTables() const { return m_bMade; }

    uint32_t GetNumDest() const { return m_nDest; }
    uint32_t GetNumSrc() const { return m_nSrc; }
    uint32_t DestCount(uint32_t j) const { return j < m_nDest ? m_vDestCount[j] : 0; }
    uint32_t SrcCount(uint32_t i) const { return i < m_nSrc ? m_vSrcCount[i] : 0; }
    // Null for an interface outside the tables. Valid until the next Update.
    uint32_t* DestXPoints(uint32_t j)
    {
        return j < m_nDest ? m_vDestXPoints.data() + m_vDestStart[j] : nullptr;
    }
    uint32_t* DestSources(uint32_t j)
    {
        return j < m_nDest ? m_vDestSources.data() + m_vDestStart[j] : nullptr;
    }
    uint32_t* SrcChannels(uint32_t i)
    {
        return i < m_nSrc ? m_vSrcChannels.data() + m_vSrcStart[i] : nullptr;
    }

    // A cross point's new value: stores it as the current source of the column that holds
    // the index and tells which (interface, position); false when no column holds it.
    bool SetCrossPointValue(uint32_t nIndex, float fValue, uint32_t* pDestIf, uint32_t* pPos);
    // The column and position of a cross point's flat index; false when no column holds it.
    bool FindCrossPoint(uint32_t nIndex, uint32_t* pDestIf, uint32_t* pPos) const;

    // A unit's cross-point value as a source channel number: 0 for none or nonsense.
    static uint32_t SourceOf(float fValue);
    // Whether a cross-point notice carries the output's source: a change (0), a block reserving
    // the output (3) and a set made with the notify flag (4) all do.
    static bool CarriesSource(uint32_t nReason)
    {
        return nReason == PCR_VALUE || nReason == PCR_BLOCK || nReason == PCR_SET_NOTIFY;
    }

private:
    static uint32_t InterfaceCount(IVlParams* pParams, uint32_t nId, bool* pOk);

    bool m_bMade = false;
    uint32_t m_nDest = 0;
    uint32_t m_nSrc = 0;
    // The lists of all interfaces back to back, each interface's from its start: a unit has a
    // few thousand channels over up to 256 interfaces, so room for the most channels an
    // interface may have, kept for every interface, would cost megabytes per unit.
    std::vector<uint32_t> m_vDestCount;
    std::vector<uint32_t> m_vDestStart;
    std::vector<uint32_t> m_vDestXPoints;
    std::vector<uint32_t> m_vDestSources;
    std::vector<uint32_t> m_vSrcCount;
    std::vector<uint32_t> m_vSrcStart;
    std::vector<uint32_t> m_vSrcChannels;
    // Cross point's flat index -> j * kMaxChannels + k: a unit's echo finds its column at once.
    std::unordered_map<uint32_t, uint32_t> m_mapXPoint;
};
