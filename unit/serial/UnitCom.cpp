/*
 * Turns the byte stream handed over by the controller into SysEx frames and three-byte
 * control-change messages, and dispatches each frame by its command byte. Heartbeats are answered
 * at once and fix the unit's identity. The first properties message makes the adapter through
 * GetVersion and attaches it to the parameters. UpdateState keeps the link-state bits and reports
 * each change to the data callback and the property-page parameter. Every outgoing frame goes
 * through Queue to the controller's output queue.
 */
#include "unit/serial/UnitCom.h"

#include <vector>

#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/object/VlParams.h"
#include "unit/serial/ComCont.h"
#include "unit/tarvo/UnitAdapt.h"

namespace {

constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kEndOfSysEx = 0xF7;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint32_t kHeartLength = 7;  // 7D, command, four identity bytes, unit ID
constexpr uint32_t kNameLength = 2 + CUnitCom::NAME_LENGTH;
constexpr uint32_t kRecordSize = 5;
constexpr uint32_t kRestartSilence = 6;

// Requests, in the order the unit is asked after accepted properties.
constexpr uint8_t kRequestStart = 0;
constexpr uint8_t kRequestRestore = 4;
constexpr uint8_t kRequestsAfterProps[] = {5, 1, 2, 3};

// The state bits an UM_SET or UM_CLEAR may name singly.
bool IsSingleBit(uint32_t value)
{
    switch (value) {
    case ULS_SER_PRESET:
    case ULS_SER_PROPERTIES:
    case ULS_SER_MSG_ERROR:
    case ULS_SER_ACCEPTED:
    case ULS_SER_DOWNLOAD:
    case ULS_INVALID_UNIT: return true;
    default: return false;
    }
}

}  // namespace

CUnitCom::CUnitCom()
{
    m_pVlParams = std::make_unique<CVlParams>(this);
    m_pComCont = std::make_unique<CComCont>(this);
}

// The controller is terminated first, so no port or output thread is left when the adapter and the
// parameters are released.
CUnitCom::~CUnitCom()
{
    m_Identity.reset();
    if (m_pComCont) {
        m_pComCont->Terminate();
        m_pComCont.reset();
    }
    DropAdapter();
    m_pVlParams.reset();
}

tVlResult CUnitCom::SetDataCallback(IDataCallback* pCallback)
{
    if (!pCallback)
        return VL_E_POINTER;
    m_pDataCallback = pCallback;
    return VL_OK;
}

// pOut needs nLength + 4 bytes: kSysEx, SER_MANUFACTURER, the command, the payload and
// kEndOfSysEx. A one-byte request takes five, as in SendRequest.
uint32_t CUnitCom::CreateSysEx(uint8_t nCommand, uint32_t nLength, const uint8_t* pPayload, uint8_t* pOut)
{
    pOut[0] = kSysEx;
    pOut[1] = SER_MANUFACTURER;
    pOut[2] = nCommand;
    for (uint32_t i = 0; i < nLength; ++i)
        pOut[3 + i] = pPayload[i];
    pOut[3 + nLength] = kEndOfSysEx;
    return nLength + 4;
}

// m_nParser is 0 between messages, 1 inside a SysEx frame and 2 inside a control change. A frame's
// body is stored without its start and end bytes and dispatched at the end byte, so F0 m c x F7
// hands ProcessSysEx the three bytes m c x. Any other status byte, or a body that reaches
// BUFFER_SIZE, discards the message in progress. Data bytes outside a message are ignored.
tVlResult CUnitCom::Process(unsigned nCount, const uint8_t* pBytes)
{
    if (nCount == 0)
        return VL_OK;
    if (!pBytes)
        return VL_E_POINTER;
    tVlResult result = VL_OK;
    for (unsigned i = 0; i < nCount; ++i) {
        const uint8_t b = pBytes[i];
        if (b == kEndOfSysEx) {
            if (m_nParser == 1) {
                const uint32_t nLength = m_nLength;
                m_nParser = 0;
                m_nLength = 0;
                // A frame that cannot be read is skipped; the frames after it still count.
                const tVlResult r = ProcessSysEx(m_aBuffer.data(), nLength);
                if (r != VL_OK && result == VL_OK)
                    result = r;
            } else {
                m_nParser = 0;
                m_nLength = 0;
            }
        } else if (b == kSysEx) {
            m_nParser = 1;
            m_nLength = 0;
        } else if ((b & 0xF0) == kControlChange) {
            m_nParser = 2;
            m_aBuffer[0] = b;
            m_nLength = 1;
        } else if (m_nParser == 0) {
            continue;
        } else if (b < 0x80) {
            m_aBuffer[m_nLength++] = b;
            if (m_nLength >= BUFFER_SIZE) {
                m_nParser = 0;
                m_nLength = 0;
            } else if (m_nParser == 2 && m_nLength == 3) {
                // No running status: a further data byte waits for a new status byte.
                uint8_t message[3] = {m_aBuffer[0], m_aBuffer[1], m_aBuffer[2]};
                m_nParser = 0;
                m_nLength = 0;
                if (m_pUnitData)
                    m_pUnitData->ProcessUnitData(UNIT_DATA_CONTROL, message, 3);
            }
        } else {
            m_nParser = 0;
            m_nLength = 0;
        }
    }
    return result;
}

// The body's first byte is not checked; the second selects the handler. When the heartbeat,
// properties or preset handler fails, the result is the ULS_SER_MSG_ERROR bit rather than a return
// value.
tVlResult CUnitCom::ProcessSysEx(const uint8_t* pBody, uint32_t nLength)
{
    if (!pBody)
        return VL_E_POINTER;
    if (nLength < 2)
        return VL_E_INVALIDARG;
    switch (pBody[1]) {
    case SER_CMD_HEARTBEAT:
        if (ReceiveHeart(pBody, nLength) == VL_OK)
            UpdateState(UM_HEARTBEAT, 0);
        else
            UpdateState(UM_SET, ULS_SER_MSG_ERROR);
        break;
    case SER_CMD_PROPERTIES:
        UpdateState(UM_SET, ReceiveProps(pBody, nLength) == VL_OK ? ULS_SER_PROPERTIES : ULS_SER_MSG_ERROR);
        break;
    case SER_CMD_PRESET:
        UpdateState(UM_SET, ReceivePreset(pBody, nLength) == VL_OK ? ULS_SER_PRESET : ULS_SER_MSG_ERROR);
        break;
    case SER_CMD_NAME: ReceiveUnitName(pBody, nLength); break;
    case SER_CMD_CONFIG: ReceiveConfig(pBody, nLength); break;
    default: break;
    }
    return VL_OK;
}

// Every heartbeat of the right length is answered before the identity is compared. The first one
// records the identity and starts communication. A single heartbeat from another identity is
// tolerated; only a second one in a row drops the adapter and the identity, so the next heartbeat
// starts over as a first.
tVlResult CUnitCom::ReceiveHeart(const uint8_t* pBody, uint32_t nLength)
{
    if (nLength != kHeartLength)
        return VL_E_INVALIDARG;
    static const uint8_t kAnswer[] = {kSysEx, SER_MANUFACTURER, SER_CMD_HEART_ANSWER, kEndOfSysEx};
    Queue(kAnswer, sizeof kAnswer);

    const UNIT_IDENTITY identity{pBody[2], pBody[3], pBody[4], pBody[5]};
    if (!m_Identity) {
        m_Identity = identity;
        m_bMismatch = false;
        return StartCom();
    }
    const bool same = m_Identity->family == identity.family && m_Identity->model == identity.model &&
                      m_Identity->series == identity.series && m_Identity->run == identity.run;
    if (same) {
        m_bMismatch = false;
    } else if (m_bMismatch) {
        // A second heartbeat of another unit in a row: its table is not ours. The listeners
        // hear first that the unit is no longer ready, so none keeps reading the table.
        UpdateState(UM_SET, ULS_SER_HEARTBEAT);
        DropAdapter();
        m_Identity.reset();
    } else {
        m_bMismatch = true;
    }
    if (m_pUnitData) {
        uint8_t data[5] = {pBody[2], pBody[3], pBody[4], pBody[5], pBody[6]};
        m_pUnitData->ProcessUnitData(UNIT_DATA_HEARTBEAT, data, 5);
    }
    return VL_OK;
}

tVlResult CUnitCom::ReceiveProps(const uint8_t* pBody, uint32_t nLength)
{
    // The identity alone (no module record) is a valid description.
    if (nLength < 2 + kRecordSize || (nLength - 2) % kRecordSize != 0)
        return VL_E_INVALIDARG;
    // The first five-byte record after the two header bytes is the unit's identity. A 17-byte body
    // therefore holds 3 records, of which 2 describe modules, at offsets 7 and 12. The last record
    // with module id 0 is the processor passed to GetVersion.
    const uint32_t nRecords = (nLength - 2) / kRecordSize - 1;
    std::vector<PROP_STRUCT> records(nRecords);
    PROP_STRUCT* pProcessor = nullptr;
    for (uint32_t k = 0; k < nRecords; ++k) {
        const uint8_t* p = pBody + 2 + kRecordSize * (k + 1);
        records[k].moduleId = p[0];
        records[k].variant = p[1];
        records[k].reserved = p[2];
        records[k].verMajor = p[3];
        records[k].verMinor = p[4];
        if (p[0] == 0)
            pProcessor = &records[k];
    }
    UNIT_IDENTITY identity{pBody[2], pBody[3], pBody[4], pBody[5]};

    bool accepted = false;
    // The adapter is made and initialized only when none exists; later messages only update its
    // properties.
    if (!m_pAdapter) {
        m_pAdapter.reset(GetVersion(pProcessor));
        if (!m_pAdapter)
            return VL_E_FAIL;
        m_pUnitData = m_pAdapter.get();
        // The parameters get the adapter only once it has initialized, and the properties are
        // applied only after that.
        if (m_pAdapter->Initialize(this, m_pVlParams.get(), &identity)) {
            m_pVlParams->SetAdapter(m_pAdapter.get(), nullptr);
            accepted = m_pUnitData->SetProperties(&identity, records.data(), nRecords);
        }
    } else {
        accepted = m_pUnitData->SetProperties(&identity, records.data(), nRecords);
    }
    if (!accepted)
        return VL_E_FAIL;
    // Accepted properties clear the preset bit and send the requests in the order
    // kRequestsAfterProps lists them.
    UpdateState(UM_CLEAR, ULS_SER_PRESET);
    for (uint8_t request : kRequestsAfterProps)
        SendRequest(request);
    return VL_OK;
}

tVlResult CUnitCom::ReceivePreset(const uint8_t* pBody, uint32_t nLength)
{
    if (!m_pUnitData)
        return VL_E_FAIL;
    // ProcessSysEx guarantees at least the two header bytes, so the image length nLength - 2 is
    // never negative.
    std::vector<uint8_t> image(pBody + 2, pBody + nLength);
    m_pUnitData->ProcessUnitData(UNIT_DATA_PRESET, image.data(), nLength - 2);
    return VL_OK;
}

tVlResult CUnitCom::ReceiveUnitName(const uint8_t* pBody, uint32_t nLength)
{
    if (!m_pUnitData)
        return VL_E_FAIL;
    if (nLength != kNameLength)
        return VL_E_INVALIDARG;
    uint8_t name[NAME_LENGTH];
    for (uint32_t i = 0; i < NAME_LENGTH; ++i)
        name[i] = pBody[2 + i];
    return m_pUnitData->ProcessUnitData(UNIT_DATA_MESSAGE, name, NAME_LENGTH);
}

tVlResult CUnitCom::ReceiveConfig(const uint8_t* pBody, uint32_t nLength)
{
    if (!m_pUnitData)
        return VL_E_FAIL;
    if ((nLength - 2) % kRecordSize != 0)
        return VL_E_INVALIDARG;
    std::vector<uint8_t> entries(pBody + 2, pBody + nLength);
    return m_pUnitData->ProcessUnitData(UNIT_DATA_CONFIG, entries.data(), nLength - 2);
}

// The properties bit is cleared here without SetState, so listeners are not told of this change.
// Nothing is sent until a data callback is set.
tVlResult CUnitCom::StartCom()
{
    if (!m_pDataCallback)
        return VL_E_NOTREADY;
    m_nLinkState &= ~ULS_SER_PROPERTIES;
    SendRequest(kRequestStart);
    return VL_OK;
}

// The download bit is set whether or not the request could be queued.
tVlResult CUnitCom::Restore()
{
    const tVlResult result = SendRequest(kRequestRestore);
    UpdateState(UM_SET, ULS_SER_DOWNLOAD);
    return result;
}

tVlResult CUnitCom::RestoreDefaults()
{
    return Restore();
}

// When any bit is set, the state collapses to the heartbeat bit, keeping ULS_NOT_RESPONDING,
// before communication restarts.
tVlResult CUnitCom::Synchronize(bool)
{
    if (m_nLinkState != 0)
        UpdateState(UM_SET, ULS_SER_HEARTBEAT);
    return StartCom();
}

tVlResult CUnitCom::UpdateState(UNIT_MESSAGE kind, uint32_t value)
{
    if (kind < 0)
        return VL_OK;
    if (kind > UM_NO_ANSWER)
        return VL_E_FAIL;
    const UNIT_LINK_STATE s = m_nLinkState;
    UNIT_LINK_STATE ns = s;
    switch (kind) {
    // A heartbeat clears ULS_NOT_RESPONDING and zeroes the silence count. After 6 or more silent
    // ticks it also resets the state to the heartbeat bit alone and restarts communication, so 8
    // silent ticks cause a restart while 3 do not.
    case UM_HEARTBEAT: {
        ns = (s & ~ULS_NOT_RESPONDING) | ULS_SER_HEARTBEAT;
        const bool restart = m_nSilence >= kRestartSilence;
        m_nSilence = 0;
        if (restart) {
            m_nLinkState = ULS_SER_HEARTBEAT;
            StartCom();
            ns = m_nLinkState;
        }
        break;
    }
    // A value of 0 clears every bit, and the heartbeat bit keeps only ULS_NOT_RESPONDING beside
    // it. Properties or preset also clear the message error bit. Any value that is not a single
    // bit changes nothing.
    case UM_SET:
        if (value == 0)
            ns = 0;
        else if (value == ULS_SER_HEARTBEAT)
            ns = ULS_SER_HEARTBEAT | (s & ULS_NOT_RESPONDING);
        else if (value == ULS_SER_PROPERTIES || value == ULS_SER_PRESET)
            ns = (s & ~ULS_SER_MSG_ERROR) | value;
        else if (IsSingleBit(value))
            ns = s | value;
        break;
    // Clearing the heartbeat bit also clears the properties and preset bits.
    case UM_CLEAR:
        if (value == ULS_SER_HEARTBEAT)
            ns = s & ~(ULS_SER_HEARTBEAT | ULS_SER_PROPERTIES | ULS_SER_PRESET);
        else if (IsSingleBit(value))
            ns = s & ~value;
        break;
    // Any other kind within range marks the unit as not responding.
    default: ns = s | ULS_NOT_RESPONDING; break;
    }
    m_nLinkState = ns;
    if (ns != s)
        SetState(ns);
    return VL_OK;
}

void CUnitCom::SetState(UNIT_LINK_STATE nState)
{
    if (!m_pDataCallback)
        return;
    m_pDataCallback->StateChanged(nState);
    // The property page follows the link: 2 ready, 1 restarting, else 0. The older family's
    // tables keep this parameter away from the facade, so the request is refused there.
    uint32_t index = 0;
    if (m_pVlParams->GetParamIndex(kPidEnablePropPage, 0, &index) != PR_DONE)
        return;
    const float value = nState == ULS_READY ? 2.0f : (nState & ULS_SER_DOWNLOAD) ? 1.0f : 0.0f;
    WriteParam(m_pVlParams.get(), index, value);
}

bool CUnitCom::SendData(UNIT_DATA_TYPES kind, uint8_t* data, uint32_t length)
{
    if (!data)
        return false;
    std::vector<uint8_t> frame;
    switch (kind) {
    case UNIT_DATA_CONTROL:
        if (length != 3)
            return false;
        // The caller's status byte is changed in place to carry the control-change status, and the
        // three bytes go out without a frame.
        data[0] |= kControlChange;
        Queue(data, 3);
        return true;
    // Heartbeats and unknown kinds are accepted without sending anything.
    case UNIT_DATA_HEARTBEAT: return true;
    case UNIT_DATA_PRESET:
        frame.resize(length + 4);
        Queue(frame.data(), CreateSysEx(SER_CMD_DOWNLOAD, length, data, frame.data()));
        UpdateState(UM_SET, ULS_SER_DOWNLOAD);
        return true;
    case UNIT_DATA_MESSAGE:
        if (length != NAME_LENGTH)
            return false;
        frame.resize(length + 4);
        Queue(frame.data(), CreateSysEx(SER_CMD_SEND_NAME, length, data, frame.data()));
        return true;
    case UNIT_DATA_CONFIG:
        frame.resize(length + 4);
        Queue(frame.data(), CreateSysEx(SER_CMD_SEND_CONFIG, length, data, frame.data()));
        return true;
    default: return true;
    }
}

void CUnitCom::ConfStat(bool valid)
{
    UpdateState(valid ? UM_CLEAR : UM_SET, ULS_INVALID_UNIT);
}

tVlResult CUnitCom::SendRequest(uint8_t nRequest)
{
    uint8_t frame[5];
    return Queue(frame, CreateSysEx(SER_CMD_REQUEST, 1, &nRequest, frame));
}

tVlResult CUnitCom::Queue(const uint8_t* pBytes, uint32_t nCount)
{
    if (!m_pComCont)
        return VL_E_NOTREADY;
    return m_pComCont->QueueOutData(nCount, pBytes);
}

// The parameters let go of the adapter before it is terminated, and m_pVersion is cleared because
// it pointed to the same object.
void CUnitCom::DropAdapter()
{
    if (!m_pAdapter)
        return;
    m_pVlParams->SetAdapter(nullptr, nullptr);
    m_pAdapter->Terminate();
    m_pAdapter.reset();
    m_pUnitData = nullptr;
    m_pVersion = nullptr;
}
