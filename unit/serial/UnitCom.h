#pragma once
// The link object of a serial (older-family) unit. Turns the port's byte stream into unit
// messages (system-exclusive frames F0 7D cmd ... F7 and three-byte control changes), answers
// heartbeats, asks the unit for its properties and data, keeps the link-state word and reports
// it, and frames what the adapter sends. Owns the port controller, the facade and, once the unit
// has described itself, the adapter. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "shared/VlUnit.h"
#include "unit/object/IUnitData.h"
#include "unit/object/IUnitLink.h"
#include "unit/serial/InitVersion.h"

class CComCont;
class CUnitAdapt;
class CVlParams;

// Kinds of link-state updates.
typedef int32_t UNIT_MESSAGE;
enum : int32_t {
    UM_HEARTBEAT = 0,
    UM_SET = 1,    // set a state bit (value 0 clears all, 1 restarts at link up)
    UM_CLEAR = 2,  // clear a state bit
    UM_LOST = 3,   // 3 to 5: the unit is not responding
    UM_NOT_RESPONDING = 4,
    UM_NO_ANSWER = 5,
};

// Frame commands.
enum : uint8_t {
    SER_MANUFACTURER = 0x7D,
    SER_CMD_HEARTBEAT = 1,
    SER_CMD_REQUEST = 2,
    SER_CMD_PROPERTIES = 3,
    SER_CMD_PRESET = 4,
    SER_CMD_DOWNLOAD = 5,
    SER_CMD_HEART_ANSWER = 6,
    SER_CMD_NAME = 7,
    SER_CMD_SEND_NAME = 8,
    SER_CMD_CONFIG = 9,
    SER_CMD_SEND_CONFIG = 10,
};

class CUnitCom : public CInitVersion, public IDataCom, public IUnitDataCallback, public IUnitLink {
public:
    static constexpr uint32_t BUFFER_SIZE = 512;  // a frame body holds at most 511 bytes
    static constexpr uint32_t NAME_LENGTH = 12;

    CUnitCom();
    ~CUnitCom() override;
    CUnitCom(const CUnitCom&) = delete;
    CUnitCom& operator=(const CUnitCom&) = delete;

    CVlParams* VlParams() const { return m_pVlParams.get(); }
    CComCont* ComCont() const { return m_pComCont.get(); }
    CUnitAdapt* Adapter() const { return m_pAdapter.get(); }
    UNIT_LINK_STATE LinkState() const { return m_nLinkState; }

    // IDataCom
    tVlResult SetDataCallback(IDataCallback* pCallback) override;

    // The parser: 0, 0x80004003 for null bytes, or the error of the first frame of this chunk
    // that could not be read (the frames after it are still processed).
    tVlResult Process(unsigned nCount, const uint8_t* pBytes);
    tVlResult ProcessSysEx(const uint8_t* pBody, uint32_t nLength);
    // The frame handlers; a body starts with 7D and the command.
    tVlResult ReceiveHeart(const uint8_t* pBody, uint32_t nLength);
    tVlResult ReceiveProps(const uint8_t* pBody, uint32_t nLength);
    tVlResult ReceivePreset(const uint8_t* pBody, uint32_t nLength);
    tVlResult ReceiveUnitName(const uint8_t* pBody, uint32_t nLength);
    tVlResult ReceiveConfig(const uint8_t* pBody, uint32_t nLength);

    // 0x80070005 without a link-state callback; else asks the unit for its properties.
    tVlResult StartCom();
    tVlResult UpdateState(UNIT_MESSAGE kind, uint32_t value);
    // Asks the unit to restore its defaults (0x80070005 without a port controller).
    tVlResult Restore();

    // IUnitDataCallback
    bool SendData(UNIT_DATA_TYPES kind, uint8_t* data, uint32_t length) override;
    void ConfStat(bool valid) override;

    // IUnitLink: Restore; a link whose state word is not 0 is reset to link up (keeping only
    // the not-responding bit) before communication starts again. full is not used.
    tVlResult RestoreDefaults() override;
    tVlResult Synchronize(bool full) override;

    // F0 7D cmd, the n payload bytes, F7 into pOut (n + 4 bytes); returns the frame's length.
    static uint32_t CreateSysEx(uint8_t nCommand, uint32_t nLength, const uint8_t* pPayload, uint8_t* pOut);

    // Seconds since the last heartbeat, advanced by the port controller's ticks.
    uint32_t GetSilence() const { return m_nSilence; }
    void SetSilence(uint32_t nSilence) { m_nSilence = nSilence; }

private:
    tVlResult SendRequest(uint8_t nRequest);
    tVlResult Queue(const uint8_t* pBytes, uint32_t nCount);
    void SetState(UNIT_LINK_STATE nState);
    void DropAdapter();

    std::unique_ptr<CVlParams> m_pVlParams;
    std::unique_ptr<CComCont> m_pComCont;
    uint32_t m_nSilence = 0;
    UNIT_LINK_STATE m_nLinkState = 0;
    IDataCallback* m_pDataCallback = nullptr;  // not owned
    IUnitData* m_pUnitData = nullptr;          // view of the adapter
    std::unique_ptr<CUnitAdapt> m_pAdapter;
    std::optional<UNIT_IDENTITY> m_Identity;  // from the first heartbeat
    int32_t m_nParser = 0;                    // 0 idle, 1 in a frame, 2 in a control change
    std::array<uint8_t, BUFFER_SIZE> m_aBuffer{};
    uint32_t m_nLength = 0;
    bool m_bMismatch = false;  // the last heartbeat had another identity
};
