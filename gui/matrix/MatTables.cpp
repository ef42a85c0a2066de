/*
 * Builds and keeps a unit's routing tables. The free helpers sort the unit into a generation by
 * its device type, give that generation's channel scan order and slot width, and read parameters,
 * reporting any failure as false. CMatTables::Create reads the destination and source interface
 * counts once; after that, Update scans every global channel in scan order. For each usable
 * channel it gathers the cross-point index and current source (destinations) or the channel number
 * (sources), grouped by interface, and lays them out back to back. A map from cross-point index to
 * packed column lets SetCrossPointValue change one column's source when the unit reports a new
 * value. Update does nothing until a Create has succeeded.
 */
#include "gui/matrix/MatTables.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "shared/CConversions.h"
#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"

namespace {
// "Type" of a later model's slot 7.
constexpr uint32_t kSlot7 = 7;
// Read when a channel's interface value cannot be read: no interface of any unit.
constexpr float kNoInterface = 58.0f;
}  // namespace

MAT_UNIT_GEN MatUnitGen(IVlParams* pParams)
{
    uint32_t nIndex = 0;
    std::wstring sType;
    float fValue = 0;
    // If any step of reading the type fails, the unit counts as first generation, just as an
    // unrecognised type does at the end.
    if (!pParams || pParams->GetParamIndex(kPidDeviceType, 0, &nIndex) != PR_DONE ||
        pParams->GetParam(nIndex, &fValue, &sType) != PR_DONE)
        return MAT_GEN_FIRST;
    if (DevTypeIsOneOf(sType, {DEVTYPE_LYRAST}))
        return MAT_GEN_LYRAST;
    if (DevTypeIsOneOf(sType, {DEVTYPE_SABA, DEVTYPE_VOLHUB, DEVTYPE_NOVA, DEVTYPE_LYRAII, DEVTYPE_MIRHUB,
                               DEVTYPE_ZENHUB}))
        return MAT_GEN_LATER;
    return MAT_GEN_FIRST;
}

uint32_t MatSlotChannels(MAT_UNIT_GEN eGen)
{
    return eGen == MAT_GEN_LATER ? 128 : 64;
}

std::vector<MAT_RANGE> MatScanOrder(MAT_UNIT_GEN eGen)
{
    switch (eGen) {
    case MAT_GEN_LYRAST: return {{0, 2048}};
    case MAT_GEN_LATER: return {{0, 4096}};
    // First-generation units list channels 512 to 1023 first, then 0 to 511, then 1024 to 2047, so
    // table order is not channel-number order.
    default: return {{512, 1024}, {0, 512}, {1024, 2048}};
    }
}

VL_BOARD_KIND MatSlot7Board(IVlParams* pParams, MAT_UNIT_GEN eGen)
{
    uint32_t nIndex = 0;
    if (eGen != MAT_GEN_LATER || !pParams ||
        pParams->GetParamIndex(kPidModuleType, kSlot7, &nIndex) != PR_DONE)
        return BOARD_NONE;
    float fValue = 0;
    std::wstring sType;
    if (pParams->GetParam(nIndex, &fValue, &sType) != PR_DONE)
        return BOARD_NONE;
    const VL_BOARD_KIND eKind = BoardKindOfType(std::wstring_view(sType));
    // Only the two base boards count; any other module type in slot 7 gives BOARD_NONE.
    return eKind == BOARD_ANALOG_BASE || eKind == BOARD_AES_HP_BASE ? eKind : BOARD_NONE;
}

bool MatParamUsable(IVlParams* pParams, uint32_t nId, uint32_t nChannel, uint32_t* pIndex)
{
    // The short-circuit means CheckCaps is asked only once the index has been found.
    return pParams && pParams->GetParamIndex(nId, nChannel, pIndex) == PR_DONE &&
           !ParamUnavailable(pParams->CheckCaps(*pIndex, 0, 0));
}

bool MatReadValue(IVlParams* pParams, uint32_t nId, uint32_t nChannel, float* pValue)
{
    uint32_t nIndex = 0;
    return pParams && pParams->GetParamIndex(nId, nChannel, &nIndex) == PR_DONE &&
           pParams->GetParam(nIndex, pValue, nullptr) == PR_DONE;
}

bool MatReadText(IVlParams* pParams, uint32_t nIndex, std::string* pText)
{
    float fValue = 0;
    std::wstring sText;
    if (!pParams || pParams->GetParam(nIndex, &fValue, &sText) != PR_DONE)
        return false;
    *pText = CConversions::WString2String(sText);
    return true;
}

bool MatParamChannel(IVlParams* pParams, uint32_t nIndex, uint32_t* pChannel)
{
    PARAM_DEF def;
    if (!pParams || pParams->GetParamDef(nIndex, &def) != PR_DONE)
        return false;
    *pChannel = def.channel;
    return true;
}

uint32_t CMatTables::SourceOf(float fValue)
{
    // Beyond any unit's channel numbers a value names no source.
    if (!(fValue >= 1.0f) || fValue >= 65536.0f)
        return 0;
    // The negated test also rejects NaN. Values such as 0.5 or any negative give 0, and 3.7
    // truncates to source 3.
    return static_cast<uint32_t>(fValue);
}

uint32_t CMatTables::InterfaceCount(IVlParams* pParams, uint32_t nId, bool* pOk)
{
    uint32_t nIndex = 0;
    PARAM_DEF def;
    if (pParams->GetParamIndex(nId, 0, &nIndex) != PR_DONE || pParams->GetParamDef(nIndex, &def) != PR_DONE ||
        !(def.max >= 0.0f)) {
        *pOk = false;
        return 0;
    }
    // def.max is the highest interface number, so a max of 15 gives 16 interfaces. A max of 255 or
    // more is capped at kMaxInterfaces.
    const float fCount = def.max + 1.0f;
    return fCount >= static_cast<float>(kMaxInterfaces) ? kMaxInterfaces : static_cast<uint32_t>(fCount);
}

bool CMatTables::Create(IVlParams* pParams)
{
    if (!pParams)
        return false;
    // The sizes are fixed by the first successful Create; later calls only rebuild through Update.
    if (!m_bMade) {
        bool bOk = true;
        // Both reads share bOk, so if either fails Create fails, and the arrays are made only when
        // both counts were read.
        const uint32_t nDest = InterfaceCount(pParams, kPidRouteDestinations, &bOk);
        const uint32_t nSrc = InterfaceCount(pParams, kPidRouteSources, &bOk);
        if (!bOk)
            return false;
        m_nDest = nDest;
        m_nSrc = nSrc;
        m_vDestCount.assign(m_nDest, 0);
        m_vDestStart.assign(m_nDest, 0);
        m_vSrcCount.assign(m_nSrc, 0);
        m_vSrcStart.assign(m_nSrc, 0);
        m_bMade = true;
    }
    return Update(pParams);
}

bool CMatTables::Update(IVlParams* pParams)
{
    if (!pParams || !m_bMade)
        return false;
    // Counts restart from zero on each rebuild; the start offsets are recomputed from them below.
    m_vDestCount.assign(m_nDest, 0);
    m_vSrcCount.assign(m_nSrc, 0);
    m_mapXPoint.clear();
    // An interface value read as an unsigned number; NaN and negatives name none.
    auto interfaceOf = [](float fValue) -> uint32_t {
        return fValue >= 0.0f && fValue < 65536.0f ? static_cast<uint32_t>(fValue) : ~0u;
    };
    // Read in scan order first, then laid out by interface.
    struct DEST_ENTRY {
        uint32_t nIf, nXPoint, nSource;
    };
    struct SRC_ENTRY {
        uint32_t nIf, nChannel;
    };
    std::vector<DEST_ENTRY> vDest;
    std::vector<SRC_ENTRY> vSrc;
    for (const MAT_RANGE& range : MatScanOrder(MatUnitGen(pParams))) {
        for (uint32_t c = range.first; c < range.end; ++c) {
            uint32_t nIndex = 0;
            if (MatParamUsable(pParams, kPidRouteDestType, c, &nIndex)) {
                // If the read fails, kNoInterface stands in place of an interface number.
                float fValue = kNoInterface;
                if (pParams->GetParam(nIndex, &fValue, nullptr) != PR_DONE)
                    fValue = kNoInterface;
                const uint32_t j = interfaceOf(fValue);
                uint32_t nXPoint = 0;
                // An interface out of range, or one already holding kMaxChannels channels, drops
                // the channel. The count rises only once the cross-point index is found, so the
                // counts and vDest always agree.
                if (j < m_nDest && m_vDestCount[j] < kMaxChannels &&
                    pParams->GetParamIndex(kPidCrossPoint, c, &nXPoint) == PR_DONE) {
                    float fSource = 0;
                    if (pParams->GetParam(nXPoint, &fSource, nullptr) != PR_DONE)
                        fSource = 0;
                    ++m_vDestCount[j];
                    vDest.push_back({j, nXPoint, SourceOf(fSource)});
                }
            }
            if (MatParamUsable(pParams, kPidRouteSrcType, c, &nIndex)) {
                float fValue = 0;
                if (pParams->GetParam(nIndex, &fValue, nullptr) != PR_DONE)
                    continue;
                const uint32_t i = interfaceOf(fValue);
                if (i < m_nSrc && m_vSrcCount[i] < kMaxChannels) {
                    ++m_vSrcCount[i];
                    // Storing channel + 1 makes global channel 0 source 1 and keeps 0 free for
                    // none, which matches SourceOf.
                    vSrc.push_back({i, c + 1});
                }
            }
        }
    }
    uint32_t nAt = 0;
    // Starts are running sums of the counts: counts 3, 0, 2 give starts 0, 3, 3 and 5 entries.
    for (uint32_t j = 0; j < m_nDest; ++j) {
        m_vDestStart[j] = nAt;
        nAt += m_vDestCount[j];
    }
    // Never empty: an interface's list is never null.
    m_vDestXPoints.assign(std::max<uint32_t>(nAt, 1), 0);
    m_vDestSources.assign(std::max<uint32_t>(nAt, 1), 0);
    nAt = 0;
    for (uint32_t i = 0; i < m_nSrc; ++i) {
        m_vSrcStart[i] = nAt;
        nAt += m_vSrcCount[i];
    }
    m_vSrcChannels.assign(std::max<uint32_t>(nAt, 1), 0);
    // vFill holds each interface's next free slot. Since vDest is in scan order, each interface's
    // list keeps that order.
    std::vector<uint32_t> vFill(m_nDest, 0);
    for (const DEST_ENTRY& e : vDest) {
        const uint32_t k = vFill[e.nIf]++;
        m_vDestXPoints[m_vDestStart[e.nIf] + k] = e.nXPoint;
        m_vDestSources[m_vDestStart[e.nIf] + k] = e.nSource;
        // The key packs interface and position: interface 2, position 5 gives 2 * 2048 + 5 = 4101.
        // A duplicate cross-point index keeps its last position.
        m_mapXPoint.insert_or_assign(e.nXPoint, e.nIf * kMaxChannels + k);
    }
    vFill.assign(m_nSrc, 0);
    for (const SRC_ENTRY& e : vSrc)
        m_vSrcChannels[m_vSrcStart[e.nIf] + vFill[e.nIf]++] = e.nChannel;
    return true;
}

bool CMatTables::FindCrossPoint(uint32_t nIndex, uint32_t* pDestIf, uint32_t* pPos) const
{
    // The stored value unpacks by division and remainder, so 4101 gives interface 2, position 5.
    const auto it = m_mapXPoint.find(nIndex);
    if (it == m_mapXPoint.end())
        return false;
    *pDestIf = it->second / kMaxChannels;
    *pPos = it->second % kMaxChannels;
    return true;
}

bool CMatTables::SetCrossPointValue(uint32_t nIndex, float fValue, uint32_t* pDestIf, uint32_t* pPos)
{
    if (!FindCrossPoint(nIndex, pDestIf, pPos))
        return false;
    // SourceOf keeps the stored source under the same rule as Update's: 0 for none or nonsense.
    m_vDestSources[m_vDestStart[*pDestIf] + *pPos] = SourceOf(fValue);
    return true;
}
