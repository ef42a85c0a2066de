// Unit settings records: the complete settings of one unit, inside every unit chunk and in the
// cloning dialog's buffer. The form is not stored: the writer picks it by the source unit and
// the reader by the target. Older-family units carry their preset block whole; the network
// family a list of (id, channel, kind, value) entries, applied only where the target has the
// parameter and its set category is 2 or more, so identity, addresses and read-only values of
// the target are left alone and channels the target lacks are passed over.
#include "app/core/settings/CVlSetup.h"

#include <climits>
#include <cstring>
#include <new>

#include "app/core/settings/CVlSetup_IO.h"
#include "app/core/settings/SUnitInfo.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

using namespace VlSetupIO;

namespace {

constexpr uint32_t DEVICE_TYPE_LIST_FORM = 3;

constexpr uint32_t TEXT_UNITS = CVlSetup::TEXT_FIELD_BYTES / 2;
constexpr uint32_t NUMBER_ENTRY = 20;
constexpr uint32_t TEXT_ENTRY = 16 + CVlSetup::TEXT_FIELD_BYTES;

enum class EForm {
    NONE,
    WHOLE,
    LIST
};

// The record's form for this unit, from kPidDeviceType: a number other than 3 with an empty
// text is an older-family unit (whole preset block); 3 or a text is the parameter list.
EForm FormOf(IVlParams* pParams)
{
    uint32_t nIndex = 0;
    float fValue = 0.0f;
    std::wstring sText;
    if (!pParams || pParams->GetParamIndex(kPidDeviceType, 0, &nIndex) != PR_DONE ||
        pParams->GetParam(nIndex, &fValue, &sText) != PR_DONE)
        return EForm::NONE;
    const int32_t nType =
        (fValue > -2147483648.0f && fValue < 2147483648.0f) ? static_cast<int32_t>(fValue) : 0;
    return (nType == static_cast<int32_t>(DEVICE_TYPE_LIST_FORM) || !sText.empty()) ? EForm::LIST
                                                                                    : EForm::WHOLE;
}

// A text of 2 * n bytes as n units, zero units dropped; false when the stream ends first.
bool ReadTextBytes(CVlStream* pStream, uint32_t nBytes, std::wstring* pText)
{
    pText->clear();
    for (uint32_t i = 0; i < nBytes / 2; ++i) {
        uint16_t nUnit = 0;
        if (!ReadU16(pStream, &nUnit))
            return false;
        if (nUnit != 0)
            pText->push_back(static_cast<wchar_t>(nUnit));
    }
    return true;
}

// A little-endian u32 in memory.
uint32_t U32At(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Whether nCount list entries follow in the stream, each of kind 0 to 4 with a value of 4
// bytes (numbers) or a text field (texts), all inside it. The position is left unchanged.
// Looked at in the stream's memory: every entry is checked before any is applied.
bool IsParameterList(CVlStream* pStream, uint32_t nCount)
{
    const unsigned char* pData = pStream->GetData();
    const uint64_t nEnd = pStream->GetSize();
    uint64_t nPos = pStream->GetPosition();
    for (uint32_t i = 0; i < nCount; ++i) {
        if (!pData || nPos + 16 > nEnd)
            return false;
        const uint32_t nKind = U32At(pData + nPos + 8);
        const uint32_t nSize = U32At(pData + nPos + 12);
        if (nKind > PARAM_KIND_TEXT || nSize != (nKind == PARAM_KIND_TEXT ? CVlSetup::TEXT_FIELD_BYTES : 4u))
            return false;
        nPos += 16 + static_cast<uint64_t>(nSize);
        if (nPos > nEnd)
            return false;
    }
    return true;
}

}  // namespace

uint32_t CVlSetup::GetPresetSize(SUnitInfo* pUnit)
{
    if (!pUnit || !pUnit->pVlParams)
        return 0;
    IVlParams* pParams = pUnit->pVlParams;
    switch (FormOf(pParams)) {
    case EForm::NONE: return 0;
    case EForm::WHOLE: {
        uint32_t nSize = 0;
        uint8_t* pData = nullptr;
        if (!pUnit->pGuiParams || pUnit->pGuiParams->GetPreset(&nSize, &pData) != VL_OK)
            return 0;
        return nSize + 4;
    }
    case EForm::LIST: break;
    }
    uint64_t nSize = 4;
    const uint32_t nCount = pParams->GetNumberParams();
    for (uint32_t i = 0; i < nCount; ++i) {
        PARAM_DEF def;
        pParams->GetParamDef(i, &def);
        nSize += def.kind == PARAM_KIND_TEXT ? TEXT_ENTRY : NUMBER_ENTRY;
    }
    return nSize > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(nSize);
}

tVlResult CVlSetup::WritePreset(CVlStream* pStream, SUnitInfo* pUnit)
{
    if (!pStream || !pUnit)
        return VL_E_POINTER;
    IVlParams* pParams = pUnit->pVlParams;
    const EForm eForm = FormOf(pParams);
    if (eForm == EForm::NONE)
        return VL_E_NOTREADY;
    if (eForm == EForm::WHOLE) {
        if (!pUnit->pGuiParams)
            return VL_E_NOTREADY;
        uint32_t nSize = 0;
        uint8_t* pData = nullptr;
        const tVlResult r = pUnit->pGuiParams->GetPreset(&nSize, &pData);
        if (r != VL_OK)
            return r;
        if (nSize && !pData)
            return VL_E_FAIL;
        if (WriteU32(pStream, nSize) != VL_OK || WriteBytes(pStream, pData, nSize) != VL_OK)
            return VL_E_FAIL;
        return VL_OK;
    }
    const uint32_t nCount = pParams->GetNumberParams();
    if (WriteU32(pStream, nCount) != VL_OK)
        return VL_E_FAIL;
    // Each entry is put together here and written with one call: a call per field costs more
    // than the bytes themselves.
    uint8_t abEntry[TEXT_ENTRY];
    for (uint32_t i = 0; i < nCount; ++i) {
        PARAM_DEF def;
        pParams->GetParamDef(i, &def);
        uint8_t* p = abEntry;
        const auto put16 = [&p](uint32_t n) {
            *p++ = static_cast<uint8_t>(n);
            *p++ = static_cast<uint8_t>(n >> 8);
        };
        const auto put32 = [&put16](uint32_t n) {
            put16(n & 0xFFFFu);
            put16(n >> 16);
        };
        put32(def.id);
        put32(def.channel);
        put32(def.kind);
        float fValue = 0.0f;
        std::wstring sText;
        pParams->GetParam(i, &fValue, &sText);
        if (def.kind == PARAM_KIND_TEXT) {
            put32(TEXT_FIELD_BYTES);
            const uint32_t nChars = std::min(GetStrLen(sText), TEXT_UNITS - 1);
            for (uint32_t u = 0; u < nChars; ++u)
                put16(static_cast<uint32_t>(sText[u]));
            for (uint32_t u = nChars; u < TEXT_UNITS; ++u)
                put16(0);
        } else {
            uint32_t nBits = 0;
            std::memcpy(&nBits, &fValue, 4);
            put32(4);
            put32(nBits);
        }
        // As field by field: a text whose field fails reports the stream's result, anything else
        // that does not fit VL_E_FAIL.
        const uint32_t nRoom = pStream->GetSize() - std::min(pStream->GetPosition(), pStream->GetSize());
        const tVlResult r = WriteBytes(pStream, abEntry, static_cast<uint32_t>(p - abEntry));
        if (r != VL_OK)
            return def.kind == PARAM_KIND_TEXT && nRoom >= 16 ? r : VL_E_FAIL;
    }
    return VL_OK;
}

tVlResult CVlSetup::ReadPreset(CVlStream* pStream, SUnitInfo* pUnit)
{
    if (!pStream || !pUnit)
        return VL_E_POINTER;
    IVlParams* pParams = pUnit->pVlParams;
    const EForm eForm = FormOf(pParams);
    if (eForm == EForm::NONE)
        return VL_E_NOTREADY;
    uint32_t nLeading = 0;
    if (!ReadU32(pStream, &nLeading))
        return VL_E_FAIL;

    if (eForm == EForm::WHOLE) {
        uint32_t nSize = 0;
        if (!ReadU32(pStream, &nSize))
            return VL_E_FAIL;
        if (!pUnit->pGuiParams)
            return VL_E_NOTREADY;
        uint32_t nCurrent = 0;
        uint8_t* pCurrent = nullptr;
        const tVlResult r = pUnit->pGuiParams->GetPreset(&nCurrent, &pCurrent);
        if (r != VL_OK)
            return r;
        if (nCurrent != nSize)
            return VL_E_FAIL;
        std::vector<uint8_t> vData;
        try {
            vData.resize(nSize);
        } catch (...) {
            return VL_E_FAIL;
        }
        if (!ReadBytes(pStream, vData.data(), nSize))
            return VL_E_FAIL;
        const tVlResult nSet = pUnit->pGuiParams->SetPreset(nSize, nSize ? vData.data() : nullptr);
        // The download leaves the link restarting until it is reset; reading the unit again
        // brings it back to ready with the values it now holds.
        if (nSet == VL_OK)
            pUnit->pGuiParams->Synchronize(false);
        return nSet;
    }

    uint32_t nCount = 0;
    if (!ReadU32(pStream, &nCount))
        return VL_E_FAIL;
    // A record of another form would be taken apart as entries, and those that happened to
    // match would be written before the read failed: check every entry first. The checked
    // entries are then taken from the stream's memory.
    if (!IsParameterList(pStream, nCount))
        return VL_E_FAIL;
    const unsigned char* pData = pStream->GetData();
    uint32_t nPos = pStream->GetPosition();
    tVlResult result = VL_OK;
    for (uint32_t i = 0; i < nCount; ++i) {
        const unsigned char* pEntry = pData + nPos;
        const uint32_t nId = U32At(pEntry), nChannel = U32At(pEntry + 4), nKind = U32At(pEntry + 8);
        const uint32_t nBytes = U32At(pEntry + 12);
        nPos += 16 + nBytes;
        uint32_t nIndex = 0;
        const bool bHas = pParams->GetParamIndex(nId, nChannel, &nIndex) == PR_DONE;
        PARAM_SET_CAT nCat = PARAM_SET_NONE;
        if (bHas && pParams->GetSetCat(nIndex, &nCat) != PR_DONE)
            nCat = PARAM_SET_NONE;
        const bool bApply = bHas && nCat >= PARAM_SET_SETTINGS;
        if (nKind == PARAM_KIND_TEXT) {
            if (bHas) {
                PARAM_DEF def;
                if (pParams->GetParamDef(nIndex, &def) != PR_DONE || def.kind != PARAM_KIND_TEXT) {
                    result = VL_E_FAIL;
                    break;
                }
            }
            if (bApply) {
                // Zero units are dropped, as everywhere a text field is read.
                std::wstring sText;
                sText.reserve(nBytes / 2);
                for (uint32_t u = 0; u + 2 <= nBytes; u += 2)
                    if (const uint16_t nUnit = static_cast<uint16_t>(pEntry[16 + u] | (pEntry[17 + u] << 8)))
                        sText.push_back(static_cast<wchar_t>(nUnit));
                WriteParam(pParams, nIndex, 0.0f, &sText);
            }
        } else if (bApply) {
            const uint32_t nBits = U32At(pEntry + 16);
            float fValue = 0.0f;
            std::memcpy(&fValue, &nBits, 4);
            WriteParam(pParams, nIndex, fValue, nullptr, {.force = true});
        }
    }
    SeekTo(pStream, nPos);
    return result;
}

CVlStream* CVlSetup::GetFileUnit(uint32_t nIndex, uint32_t* pUnitId, std::wstring* pSerial,
                                 std::wstring* pDevType, std::wstring* pUnitName,
                                 std::vector<SCardInfo>* pCards)
{
    if (nIndex >= GetNumFileUnits() || m_nFormatVersion < FORMAT_VERSION)
        return nullptr;
    CVlStream* pChunk = m_vLoaded[nIndex].pStream.get();
    UNIT_IDENTITY id;
    if (!pChunk || !ReadUnitIdentity(pChunk, &id))
        return nullptr;
    if (pUnitId)
        *pUnitId = id.nUnitId;
    if (pSerial)
        *pSerial = id.sSerial;
    if (pDevType)
        *pDevType = id.sDevType;
    if (pUnitName)
        *pUnitName = id.sName;

    const uint32_t nOffset = UNIT_FIXED_SIZE - 4;  // the leading u32 and the record after it
    const uint32_t nLeft = pChunk->GetSize() - nOffset;
    CVlStream* pRecord = new (std::nothrow) CVlStream(pChunk->GetData() + nOffset, nLeft);
    if (!pRecord)
        return nullptr;
    if (pCards)
        ReadFileUnitCards(pRecord, pCards);
    // Left at its end, as a freshly filled stream: readers rewind first.
    SeekTo(pRecord, nLeft);
    return pRecord;
}

tVlResult CVlSetup::ReadFileUnitCards(CVlStream* pStream, std::vector<SCardInfo>* pCards)
{
    if (!pStream || !pCards)
        return VL_E_INVALIDARG;
    pCards->clear();
    SeekTo(pStream, 0);
    uint32_t nLeading = 0, nCount = 0;
    if (!ReadU32(pStream, &nLeading) || !ReadU32(pStream, &nCount))
        return VL_E_FAIL;
    for (uint32_t i = 0; i < nCount; ++i) {
        uint32_t nId = 0, nChannel = 0, nKind = 0, nBytes = 0;
        if (!ReadU32(pStream, &nId) || !ReadU32(pStream, &nChannel) || !ReadU32(pStream, &nKind))
            return VL_E_FAIL;
        std::wstring sText;
        float fValue = 0.0f;
        if (nKind == PARAM_KIND_TEXT) {
            if (!ReadU32(pStream, &nBytes) || !ReadTextBytes(pStream, nBytes, &sText))
                return VL_E_FAIL;
        } else if (!ReadU32(pStream, &nBytes) || !ReadF32(pStream, &fValue)) {
            return VL_E_FAIL;
        }
        if (nId != kPidModuleDescription && nId != kPidModuleType && nId != kPidModuleSerialNumber &&
            nId != kPidModuleSwVersion && nId != kPidGainSumFeature && nId != kPidAdBoardType)
            continue;
        const uint32_t nSlot = nId == kPidGainSumFeature ? 2
                               : nId == kPidAdBoardType  ? 9 + nChannel
                                                         : 2 + nChannel;
        SCardInfo* pCard = nullptr;
        for (SCardInfo& card : *pCards)
            if (card.nSlot == nSlot)
                pCard = &card;
        if (!pCard) {
            try {
                pCards->push_back(SCardInfo());
            } catch (...) {
                return VL_E_FAIL;
            }
            pCard = &pCards->back();
            pCard->nSlot = nSlot;
        }
        switch (nId) {
        case kPidModuleDescription: pCard->sDescription = sText; break;
        case kPidModuleType: pCard->sType = sText; break;
        case kPidModuleSerialNumber: pCard->sSerial = sText; break;
        case kPidModuleSwVersion: pCard->sSwVersion = sText; break;
        case kPidAdBoardType: pCard->bAdBoard = fValue > 0.5f ? 1 : 0; break;
        case kPidGainSumFeature: pCard->bGainSum = fValue > 0.5f ? 1 : 0; break;
        default: break;
        }
    }
    SeekTo(pStream, 0);
    return VL_OK;
}
