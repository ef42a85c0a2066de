// Writing the settings file: every chunk is measured first, the whole file goes into one stream of
// exactly that size, so a writer that writes more than it measured fails instead of growing.
#include "app/core/settings/CVlSetup.h"

#include <algorithm>
#include <new>
#include <utility>

#include "app/core/settings/CVlSetup_IO.h"
#include "app/core/settings/SUnitInfo.h"
#include "shared/VlGuiHost.h"
#include "shared/VlHugePages.h"
#include "shared/VlInvent.h"
#include "shared/VlRoots.h"
#include "shared/vocab/VlParamIds.h"

using namespace VlSetupIO;

namespace {

// Written by WriteHeaderChunk as four 32-bit values, in this order, after the format version and a
// zero.
const uint32_t anProgramVersion[4] = {5, 8, 1, 6};
// Returned by PortTextOf for a unit whose serial connection matches no port, so the port field of
// a unit chunk is never empty.
const wchar_t swcNoPort[] = L"NOPORT";

// A number of the unit, cut to an integer; 0 when the unit lacks it.
uint32_t ParamNumber(IVlParams* pParams, uint32_t nId)
{
    // Looks up the parameter's index for nId, then reads its value; if either step fails, the
    // result is 0.
    uint32_t nIndex = 0;
    float fValue = 0.0f;
    std::wstring sText;
    if (pParams->GetParamIndex(nId, 0, &nIndex) != PR_DONE ||
        pParams->GetParam(nIndex, &fValue, &sText) != PR_DONE)
        return 0;
    // The negated form also rejects NaN, and the bounds keep both casts within the range of their
    // target types.
    if (!(fValue > -2147483648.0f && fValue < 4294967296.0f))
        return 0;
    // Negative values keep their two's-complement bits: -3.7 becomes int32 -3 and is written as
    // 0xFFFFFFFD, while 7.9 becomes 7.
    return fValue < 0.0f ? static_cast<uint32_t>(static_cast<int32_t>(fValue))
                         : static_cast<uint32_t>(fValue);
}

// A text of the unit; empty when the unit lacks it.
std::wstring ParamText(IVlParams* pParams, uint32_t nId)
{
    uint32_t nIndex = 0;
    float fValue = 0.0f;
    std::wstring sText;
    if (pParams->GetParamIndex(nId, 0, &nIndex) != PR_DONE ||
        pParams->GetParam(nIndex, &fValue, &sText) != PR_DONE)
        return std::wstring();
    return sText;
}

// A fixed 128-byte text field: at most 63 characters, the rest zero.
tVlResult WriteTextField(CVlStream* pStream, const std::wstring& text)
{
    // With the documented 128 bytes this is 64 UTF-16 units, and one of them is always left for a
    // terminating zero.
    const uint32_t nUnits = CVlSetup::TEXT_FIELD_BYTES / 2;
    const uint32_t nChars = std::min(CVlSetup::GetStrLen(text), nUnits - 1);
    tVlResult r = WriteUnits(pStream, text, nChars);
    // Pads with zeros up to the full field: a 5-character text gives 5 units and 59 zeros, and a
    // 70-character text is cut to 63 units and 1 zero, both 128 bytes.
    for (uint32_t i = nChars; r == VL_OK && i < nUnits; ++i)
        r = WriteU16(pStream, 0);
    return r;
}

tVlResult WriteTerminatedText(CVlStream* pStream, const std::wstring& text)
{
    // Writes 2 * (length + 1) bytes: the units up to the first embedded zero, then one zero unit.
    const tVlResult r = WriteUnits(pStream, text, CVlSetup::GetStrLen(text));
    return r != VL_OK ? r : WriteU16(pStream, 0);
}

}  // namespace

// m_pAlive is a shared flag that the destructor clears, so any holder of a copy of the pointer can
// tell that this object is gone.
CVlSetup::CVlSetup(IVlSetupHost* pHost) : m_pHost(pHost), m_pAlive(std::make_shared<bool>(true)) {}

CVlSetup::~CVlSetup()
{
    *m_pAlive = false;
    m_vLoaded.clear();
}

uint32_t CVlSetup::GetStrLen(const std::wstring& text)
{
    // Counts up to the first embedded zero, so L"AB\0C" counts 2. Every size and writer here uses
    // this count, so measured and written text lengths agree.
    const size_t nEnd = text.find(L'\0');
    return static_cast<uint32_t>(nEnd == std::wstring::npos ? text.size() : nEnd);
}

void CVlSetup::SetEdited(bool bEdited)
{
    // Without a host this does nothing, and IsEdited reports false.
    if (m_pHost)
        m_pHost->SetSettingsEdited(bEdited);
}

bool CVlSetup::IsEdited()
{
    return m_pHost && m_pHost->IsSettingsEdited();
}

// ---- sizes ------------------------------------------------------------------------------------

uint32_t CVlSetup::GetMidiChunkSize()
{
    CMidiMaster* pMidi = m_pHost ? m_pHost->GetMidiMaster() : nullptr;
    uint32_t nAdd = 0;
    // When GetAddMidi fails, the extra bytes count as 0; WriteMidiChunk also falls back to none.
    if (pMidi && pMidi->GetAddMidi(&nAdd, nullptr) != VL_OK)
        nAdd = 0;
    return MIDI_FIXED_SIZE + nAdd;
}

uint32_t CVlSetup::GetPortChunkSize(uint32_t nPort)
{
    SSerialInfo* pPort = m_pHost ? m_pHost->GetSerialInfo(nPort) : nullptr;
    if (!pPort)
        return 0;
    // Two bytes per UTF-16 unit of each text: a path "/dev/ttyS0" (10 units) with an empty
    // description adds 20 to PORT_FIXED_SIZE.
    return PORT_FIXED_SIZE + 2 * (GetStrLen(pPort->path) + GetStrLen(pPort->description));
}

uint32_t CVlSetup::GetUnitChunkSize(uint32_t nUnit)
{
    SUnitInfo* pUnit = m_pHost ? m_pHost->GetConnectedUnit(nUnit) : nullptr;
    // A unit with link state 0 measures 0 here, because WriteUnitChunk writes nothing for it.
    if (!pUnit || !pUnit->pVlParams || pUnit->nLinkState == 0)
        return 0;
    return UNIT_FIXED_SIZE + GetPresetSize(pUnit);
}

uint32_t CVlSetup::GetLayoutChunkSize()
{
    ILOParams* pLayout = m_pHost ? m_pHost->GetLOParams() : nullptr;
    if (!pLayout)
        return 0;
    // Per parameter, the size follows WriteLayoutChunk: a text of 3 units adds 8 + 4 + 6 = 18, and
    // a number adds 8 + 8 = 16.
    uint32_t nSize = LAYOUT_FIXED_SIZE;
    const uint32_t nCount = pLayout->GetNumberParams();
    for (uint32_t i = 0; i < nCount; ++i) {
        PARAM_DEF def;
        pLayout->GetParamDef(i, &def);
        nSize += 8;  // index and kind
        if (def.kind == PARAM_KIND_TEXT) {
            float fValue = 0.0f;
            std::wstring sText;
            pLayout->GetParam(i, &fValue, &sText);
            nSize += 4 + 2 * GetStrLen(sText);
        } else {
            // A length field of 4 and the 4-byte float.
            nSize += 8;
        }
    }
    return nSize;
}

uint32_t CVlSetup::GetChunkSize(uint8_t nTag, uint32_t nIndex)
{
    // Measures one chunk by its tag; nIndex is used only for port and unit chunks.
    switch (nTag) {
    case TAG_HEADER: return HEADER_SIZE;
    case TAG_PORT: return GetPortChunkSize(nIndex);
    case TAG_UNIT: return GetUnitChunkSize(nIndex);
    case TAG_EUCON: return EUCON_SIZE;
    case TAG_MIDI: return GetMidiChunkSize();
    case TAG_LAYOUT: return GetLayoutChunkSize();
    case TAG_END: return END_SIZE;
    // An unknown tag measures 0.
    default: return 0;
    }
}

uint32_t CVlSetup::GetSetupSize()
{
    // Summed in 64 bits so that many large unit records cannot wrap; these are the same chunks
    // SaveSetup writes.
    uint64_t nSize = HEADER_SIZE + GetMidiChunkSize() + EUCON_SIZE;
    const uint32_t nPorts = m_pHost ? m_pHost->GetNumSerialPorts() : 0;
    for (uint32_t i = 0; i < nPorts; ++i)
        nSize += GetPortChunkSize(i);
    const uint32_t nUnits = m_pHost ? m_pHost->GetNumConnectedUnits() : 0;
    for (uint32_t i = 0; i < nUnits; ++i)
        nSize += GetUnitChunkSize(i);
    nSize += GetLayoutChunkSize() + END_SIZE;
    // Capped at the largest 32-bit size; a capped buffer is then too small, and the writer fails
    // instead of growing it.
    return nSize > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(nSize);
}

// ---- writing ----------------------------------------------------------------------------------

tVlResult CVlSetup::SaveSetupToBytes(std::vector<uint8_t>* pBytes)
{
    if (!pBytes)
        return VL_E_POINTER;
    // Measured before writing; the stream gets exactly this many bytes.
    const uint32_t nSize = GetSetupSize();
    // Written in place into the caller's buffer: a second buffer of the file's size and a copy
    // cost more than the writing itself at many units. The writers go from the start to the
    // end, so what they leave is zeroed afterwards instead of zeroing everything first.
    std::vector<uint8_t> vBuffer = std::move(*pBytes);
    // From here on, any failure leaves the caller's vector empty.
    pBytes->clear();
    try {
        // Reserving or resizing may throw, and either failure turns into VL_E_FAIL.
        VlReserveLarge(vBuffer, nSize);
        vBuffer.resize(nSize);
    } catch (...) {
        return VL_E_FAIL;
    }
    CVlStream stream(std::move(vBuffer));
    if (!stream.GetData())
        return VL_E_FAIL;
    const tVlResult r = SaveSetup(&stream);
    if (r != VL_OK)
        return r;
    // The position can fall short of the measured size when a writer wrote less. The tail beyond
    // it is zeroed below, so no bytes from the caller's old buffer remain.
    const uint32_t nWritten = std::min(stream.GetPosition(), nSize);
    *pBytes = stream.TakeBytes();
    std::fill(pBytes->begin() + nWritten, pBytes->end(), uint8_t(0));
    return VL_OK;
}

tVlResult CVlSetup::SaveSetup(CVlStream* pStream)
{
    if (!pStream)
        return VL_E_POINTER;
    // Writing starts at offset 0 whatever the stream's earlier position, so the file begins with
    // the header chunk.
    tVlResult r = pStream->Seek(0, CVlStream::SEEK_ORIGIN_SET, nullptr);
    if (r != VL_OK)
        return r;
    // Chunk order in the file is header, EuCon, MIDI, every port, every connected unit, layout,
    // end. Writing stops at the first failing writer, and its result is returned.
    if ((r = WriteHeaderChunk(pStream)) != VL_OK || (r = WriteEuConChunk(pStream)) != VL_OK ||
        (r = WriteMidiChunk(pStream)) != VL_OK)
        return r;
    const uint32_t nPorts = m_pHost ? m_pHost->GetNumSerialPorts() : 0;
    for (uint32_t i = 0; i < nPorts; ++i)
        if ((r = WritePortChunk(pStream, i)) != VL_OK)
            return r;
    const uint32_t nUnits = m_pHost ? m_pHost->GetNumConnectedUnits() : 0;
    for (uint32_t i = 0; i < nUnits; ++i)
        if ((r = WriteUnitChunk(pStream, i)) != VL_OK)
            return r;
    if ((r = WriteLayoutChunk(pStream)) != VL_OK)
        return r;
    return WriteEndChunk(pStream);
}

tVlResult CVlSetup::WriteHeaderChunk(CVlStream* pStream)
{
    if (!pStream)
        return VL_E_POINTER;
    const std::wstring sName(swcProgramName);
    tVlResult r = WriteU8(pStream, TAG_HEADER);
    if (r == VL_OK)
        r = WriteU32(pStream, HEADER_SIZE - 1);
    if (r == VL_OK)
        r = WriteTerminatedText(pStream, sName);
    if (r == VL_OK)
        r = WriteU32(pStream, FORMAT_VERSION);
    if (r == VL_OK)
        r = WriteU32(pStream, 0);
    for (uint32_t i = 0; r == VL_OK && i < 4; ++i)
        r = WriteU32(pStream, anProgramVersion[i]);
    return r;
}

tVlResult CVlSetup::WriteEuConChunk(CVlStream* pStream)
{
    if (!pStream)
        return VL_E_POINTER;
    tVlResult r = WriteU8(pStream, TAG_EUCON);
    if (r == VL_OK)
        r = WriteU32(pStream, EUCON_SIZE - 1);
    // One byte: 1 when the host reports EuCon on, and 0 when there is no host.
    if (r == VL_OK)
        r = WriteU8(pStream, m_pHost && m_pHost->IsEuConOn() ? 1 : 0);
    return r;
}

tVlResult CVlSetup::WriteMidiChunk(CVlStream* pStream)
{
    if (!pStream)
        return VL_E_POINTER;
    CMidiMaster* pMidi = m_pHost ? m_pHost->GetMidiMaster() : nullptr;
    uint8_t bPresent = 0, bInChosen = 0, bOutChosen = 0;
    bool bInVirtual = false, bOutVirtual = false;
    // Without a MIDI master, the chunk keeps its fixed layout: present 0, both IDs -1, mode 0 and
    // no extra bytes.
    int32_t nIn = -1, nOut = -1;
    uint32_t nMode = 0, nAdd = 0;
    uint8_t* pAdd = nullptr;
    if (pMidi) {
        bPresent = 1;
        nIn = pMidi->GetMidiInputID(&bInVirtual);
        nOut = pMidi->GetMidiOutputID(&bOutVirtual);
        // A side counts as chosen when it has an ID or a virtual port.
        bInChosen = (nIn != -1 || bInVirtual) ? 1 : 0;
        bOutChosen = (nOut != -1 || bOutVirtual) ? 1 : 0;
        nMode = pMidi->GetMidiMode();
        // Extra bytes are written only when GetAddMidi succeeds and gives a pointer; otherwise the
        // chunk carries none.
        if (pMidi->GetAddMidi(&nAdd, &pAdd) != VL_OK || !pAdd) {
            nAdd = 0;
            pAdd = nullptr;
        }
    }
    tVlResult r = WriteU8(pStream, TAG_MIDI);
    if (r == VL_OK)
        r = WriteU32(pStream, MIDI_FIXED_SIZE - 1 + nAdd);
    if (r == VL_OK)
        r = WriteU8(pStream, bPresent);
    if (r == VL_OK)
        r = WriteU8(pStream, bInChosen);
    if (r == VL_OK)
        r = WriteU8(pStream, bInVirtual ? 1 : 0);
    // An ID of -1 is written as 0xFFFFFFFF.
    if (r == VL_OK)
        r = WriteU32(pStream, static_cast<uint32_t>(nIn));
    if (r == VL_OK)
        r = WriteU8(pStream, bOutChosen);
    if (r == VL_OK)
        r = WriteU8(pStream, bOutVirtual ? 1 : 0);
    if (r == VL_OK)
        r = WriteU32(pStream, static_cast<uint32_t>(nOut));
    if (r == VL_OK)
        r = WriteU32(pStream, nMode);
    if (r == VL_OK)
        r = WriteU32(pStream, nAdd);
    if (r == VL_OK)
        r = WriteBytes(pStream, pAdd, nAdd);
    return r;
}

tVlResult CVlSetup::WritePortChunk(CVlStream* pStream, uint32_t nPort)
{
    if (!pStream)
        return VL_E_POINTER;
    SSerialInfo* pPort = m_pHost ? m_pHost->GetSerialInfo(nPort) : nullptr;
    if (!pPort)
        return VL_E_INVALIDARG;
    tVlResult r = WriteU8(pStream, TAG_PORT);
    // Reuses the measurement, so the length field agrees with the texts written next.
    if (r == VL_OK)
        r = WriteU32(pStream, GetPortChunkSize(nPort) - 1);
    if (r == VL_OK)
        r = WriteTerminatedText(pStream, pPort->path);
    if (r == VL_OK)
        r = WriteTerminatedText(pStream, pPort->description);
    // 1 when the port has a connection, else 0.
    if (r == VL_OK)
        r = WriteU8(pStream, pPort->connection ? 1 : 0);
    return r;
}

std::wstring CVlSetup::PortTextOf(const SUnitInfo* pUnit)
{
    // The unit's port is the first port whose connection is the unit's serial connection, and its
    // path is the text written.
    if (pUnit->pSerialCom && m_pHost) {
        const uint32_t nPorts = m_pHost->GetNumSerialPorts();
        for (uint32_t i = 0; i < nPorts; ++i) {
            SSerialInfo* pPort = m_pHost->GetSerialInfo(i);
            if (pPort && pPort->connection == pUnit->pSerialCom)
                return pPort->path;
        }
    }
    return swcNoPort;
}

tVlResult CVlSetup::WriteUnitChunk(CVlStream* pStream, uint32_t nUnit)
{
    if (!pStream)
        return VL_E_POINTER;
    SUnitInfo* pUnit = m_pHost ? m_pHost->GetConnectedUnit(nUnit) : nullptr;
    if (!pUnit || !pUnit->pVlParams)
        return VL_E_INVALIDARG;
    if (pUnit->nLinkState == 0)
        return VL_OK;  // a unit that never reported a link state is not saved
    IVlParams* pParams = pUnit->pVlParams;
    // Measured once and used both for the chunk's length field and for the record length written
    // below.
    const uint32_t nRecord = GetPresetSize(pUnit);
    tVlResult r = WriteU8(pStream, TAG_UNIT);
    if (r == VL_OK)
        r = WriteU32(pStream, UNIT_FIXED_SIZE - 1 + nRecord);
    if (r == VL_OK)
        r = WriteU32(pStream, ParamNumber(pParams, kPidDeviceType));
    if (r == VL_OK)
        r = WriteU32(pStream, ParamNumber(pParams, kPidModelNumber));
    if (r == VL_OK)
        r = WriteU32(pStream, ParamNumber(pParams, kPidSeriesNumber));
    if (r == VL_OK)
        r = WriteU32(pStream, ParamNumber(pParams, kPidRunNumber));
    // Each text field is fixed at TEXT_FIELD_BYTES, so the chunk's size does not depend on the
    // texts.
    if (r == VL_OK)
        r = WriteTextField(pStream, ParamText(pParams, kPidSerialNumber));
    if (r == VL_OK)
        r = WriteU32(pStream, ParamNumber(pParams, kPidUnitId));
    if (r == VL_OK)
        r = WriteTextField(pStream, ParamText(pParams, kPidUnitName));
    // Written even when the unit has no port, as the text NOPORT.
    if (r == VL_OK)
        r = WriteTextField(pStream, PortTextOf(pUnit));
    if (r == VL_OK)
        r = WriteTextField(pStream, ParamText(pParams, kPidDeviceType));
    if (r == VL_OK)
        r = WriteTextField(pStream, ParamText(pParams, kPidIpAddress));
    if (r == VL_OK)
        r = WriteU32(pStream, nRecord);
    if (r == VL_OK)
        r = WritePreset(pStream, pUnit);
    return r;
}

tVlResult CVlSetup::WriteLayoutChunk(CVlStream* pStream)
{
    if (!pStream)
        return VL_E_POINTER;
    ILOParams* pLayout = m_pHost ? m_pHost->GetLOParams() : nullptr;
    // The measurement gives 0 here, but a missing layout makes the whole save fail with
    // VL_E_NOTREADY.
    if (!pLayout)
        return VL_E_NOTREADY;
    const uint32_t nCount = pLayout->GetNumberParams();
    bool bOk = WriteU8(pStream, TAG_LAYOUT) == VL_OK &&
               WriteU32(pStream, GetLayoutChunkSize() - 1) == VL_OK && WriteU32(pStream, nCount) == VL_OK;
    for (uint32_t i = 0; bOk && i < nCount; ++i) {
        PARAM_DEF def;
        pLayout->GetParamDef(i, &def);
        float fValue = 0.0f;
        std::wstring sText;
        pLayout->GetParam(i, &fValue, &sText);
        // Index and kind come first, then a byte count and the value, matching what
        // GetLayoutChunkSize counts.
        bOk = WriteU32(pStream, i) == VL_OK && WriteU32(pStream, def.kind) == VL_OK;
        if (!bOk)
            break;
        if (def.kind == PARAM_KIND_TEXT) {
            const uint32_t nChars = GetStrLen(sText);
            // The byte count is 2 * units, with no terminator, unlike the port texts.
            bOk = WriteU32(pStream, 2 * nChars) == VL_OK && WriteUnits(pStream, sText, nChars) == VL_OK;
        } else {
            bOk = WriteU32(pStream, 4) == VL_OK && WriteF32(pStream, fValue) == VL_OK;
        }
    }
    // Any failed write yields VL_E_FAIL rather than the stream's own result.
    return bOk ? VL_OK : VL_E_FAIL;
}

tVlResult CVlSetup::WriteEndChunk(CVlStream* pStream)
{
    if (!pStream)
        return VL_E_POINTER;
    tVlResult r = WriteU8(pStream, TAG_END);
    if (r == VL_OK)
        r = WriteU32(pStream, END_SIZE - 1);
    return r;
}
