/*
 * Builds and maintains the GUI's picture of one unit from its parameter interface. Initialize
 * reads presence flags, preset sort keys, matrix choices and device type into local tables and
 * subscribes to parameter and meter callbacks; UnitParamChanged then keeps those tables current,
 * consuming presence and sort changes and forwarding the rest to the editor. Each change that may
 * alter what the sections build bumps a process-wide layout generation. Channel numbers and
 * cross-point addresses are computed from the tables and device type on demand, and meter
 * deliveries pass through the editor, which stores levels here and collects keep flags back.
 */
#include "gui/model/UnitMan.h"

#include <atomic>
#include <cmath>

#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// Units whose cross points come in blocks of 128 per eight channels; all others use 64.
constexpr std::initializer_list<VL_DEV_TYPE> kWideBlockTypes = {
    DEVTYPE_SABA, DEVTYPE_VOLHUB, DEVTYPE_NOVA, DEVTYPE_LYRAII, DEVTYPE_MIRHUB, DEVTYPE_ZENHUB};

// The integer part of a value; 0 for NaN and values that do not fit.
int64_t TruncInt(float f)
{
    // The bound stays below the int64 limit of about 9.22e18, so the cast is always defined; 2.9
    // gives 2 and -2.9 gives -2.
    if (!std::isfinite(f) || std::fabs(f) > 9.0e18f)
        return 0;
    return static_cast<int64_t>(f);
}

}  // namespace

CUnitMan::CUnitMan(IUnitManEditor* pEditor) : m_pEditor(pEditor)
{
    // Gives a fresh model a non-zero generation before any table is read.
    TouchLayout();
}

void CUnitMan::TouchLayout()
{
    static std::atomic<uint64_t> s_nLastGen{0};
    // Pre-increment of one shared counter: the first model gets 1, and no two calls on any model
    // get the same value.
    m_nLayoutGen = ++s_nLastGen;
}

CUnitMan::~CUnitMan()
{
    // Only a model still holding its interface unsubscribes, meter callback first; a model whose
    // interface was cleared releases nothing.
    if (m_pVlParams) {
        if (m_pPpmCntl && m_hPpmCallback)
            m_pPpmCntl->ReleasePpmCallback(m_hPpmCallback);
        m_pVlParams->ReleaseVlParCallback(m_hParCallback);
        m_pVlParams = nullptr;
    }
}

bool CUnitMan::FindIndex(uint32_t id, uint32_t channel, uint32_t* pIndex) const
{
    return m_pVlParams && m_pVlParams->GetParamIndex(id, channel, pIndex) == PR_DONE;
}

bool CUnitMan::ReadValue(uint32_t id, uint32_t channel, float* pValue) const
{
    uint32_t index = 0;
    return FindIndex(id, channel, &index) && m_pVlParams->GetParam(index, pValue, nullptr) == PR_DONE;
}

bool CUnitMan::ReadPresence(uint32_t id, uint32_t channel) const
{
    float f = 0.0f;
    // Only the integer part counts: 0.7 reads as absent, 1.0 and 2.0 as present.
    return ReadValue(id, channel, &f) && TruncInt(f) != 0;
}

float CUnitMan::ReadSortKey(uint32_t n) const
{
    float f = 0.0f;
    // A missing or NaN key reads as 0, which UpdRtPreSort orders by preset number.
    if (!ReadValue(kPidPresetSort, n, &f) || std::isnan(f))
        return 0.0f;
    return f;
}

std::wstring CUnitMan::ReadDevType() const
{
    uint32_t index = 0;
    std::wstring sType;
    if (!FindIndex(kPidDeviceType, 0, &index) || m_pVlParams->GetParam(index, nullptr, &sType) != PR_DONE)
        return std::wstring();
    return sType;
}

uint32_t CUnitMan::CountMatrixChoices(uint32_t index) const
{
    PARAM_DEF def;
    // Expects m_pVlParams to be set, as it is when Initialize calls this.
    if (m_pVlParams->GetParamDef(index, &def) != PR_DONE)
        return 0;
    const int64_t nMax = TruncInt(def.max);
    uint32_t nCount = 0;
    // Counts the whole values 0..max that CheckCaps accepts; a max of 3.9 tries 0 to 3, and a
    // negative max gives 0.
    for (int64_t v = 0; v <= nMax; ++v)
        if (m_pVlParams->CheckCaps(index, static_cast<float>(v), 0) == PR_DONE)
            ++nCount;
    return nCount;
}

bool CUnitMan::Initialize(IVlParams* pParams)
{
    if (!pParams)
        return false;
    // Initializing again with the interface already held rereads every table; handles already
    // registered are kept.
    if (m_pVlParams && m_pVlParams != pParams)
        return false;
    m_pVlParams = pParams;
    TouchLayout();

    m_nAdCount = 0;
    m_nDaCount = 0;
    for (uint32_t i = 0; i < kNumAnalog; ++i) {
        m_aAdPresent[i] = ReadPresence(kPidAdPresent, i);
        m_aDaPresent[i] = ReadPresence(kPidDaPresent, i);
        m_nAdCount += m_aAdPresent[i] ? 1 : 0;
        m_nDaCount += m_aDaPresent[i] ? 1 : 0;
    }

    m_lSortedPresets.clear();
    m_nPresetCount = 0;
    for (uint32_t i = 0; i < kNumPresets; ++i) {
        // Presence must be set before UpdRtPreSort, which drops a preset that is not present;
        // presets are inserted in ascending number.
        m_aPresetPresent[i] = ReadPresence(kPidPresetEnable, i);
        m_nPresetCount += m_aPresetPresent[i] ? 1 : 0;
        UpdRtPreSort(i);
    }

    // A usable matrix needs at least one offered source and one offered destination (the older
    // family selects them through the DA source and the AD outputs).
    m_bMatrix = false;
    uint32_t a = 0, b = 0;
    // Either parameter of each pair will do; an index of 0 counts as not offered.
    const bool bHasA = (FindIndex(kPidRouteSources, 0, &a) || FindIndex(kPidDaSource, 0, &a)) && a != 0;
    const bool bHasB = (FindIndex(kPidRouteDestinations, 0, &b) || FindIndex(kPidAdOutputs, 0, &b)) && b != 0;
    if (bHasA && bHasB)
        m_bMatrix = CountMatrixChoices(a) != 0 && CountMatrixChoices(b) != 0;

    // Remote control units have no configuration panel.
    m_bConfig = !DevTypeIsOneOf(ReadDevType(), {DEVTYPE_PEN, DEVTYPE_PENMOD});

    // A handle of 0 means not yet registered, so repeated Initialize calls register once.
    if (m_hParCallback == 0)
        m_hParCallback = m_pVlParams->SetVlParCallback(this);

    // The meter control is looked up afresh on each call, and only when the meter feature reads
    // non-zero.
    m_pPpmCntl = nullptr;
    float fMeters = 0.0f;
    if (ReadValue(kPidPpmFeature, 0, &fMeters) && TruncInt(fMeters) != 0)
        m_pPpmCntl = m_pVlParams->GetPpmCntl();
    if (m_hPpmCallback == 0 && m_pPpmCntl)
        m_hPpmCallback = m_pPpmCntl->SetPpmCallback(this);
    return true;
}

void CUnitMan::EnableUnit(bool bEnable)
{
    m_bEnabled = bEnable;
    TouchLayout();
    // Tells the editor with the unit-level flag and zeros, as IUnitManEditor expects for a state
    // change.
    if (m_pEditor)
        m_pEditor->ParamChanged(this, true, 0, 0, 0.0f, nullptr);
}

uint32_t CUnitMan::GetNumChans(CHAN_TYPE type) const
{
    switch (type) {
    case CHAN_AD: return m_nAdCount;
    case CHAN_DA: return m_nDaCount;
    // The matrix and configuration block count as one channel each, and only while an interface is
    // held.
    case CHAN_MATRIX: return (m_pVlParams && m_bMatrix) ? 1 : 0;
    case CHAN_CONFIG: return (m_pVlParams && m_bConfig) ? 1 : 0;
    case CHAN_RTPRESET: return m_nPresetCount;
    default: return 0;
    }
}

void CUnitMan::SetFirstChan(CHAN_TYPE type, uint32_t nFirst)
{
    // Types outside the table are ignored, and GetFirstChan answers 0 for them.
    if (type < CHAN_TYPE_COUNT)
        m_aFirstChan[type] = nFirst;
}

uint32_t CUnitMan::GetFirstChan(CHAN_TYPE type) const
{
    return type < CHAN_TYPE_COUNT ? m_aFirstChan[type] : 0;
}

bool CUnitMan::Conv2LocChan(CHAN_TYPE type, uint32_t nGlobal, uint32_t* pLocal) const
{
    uint32_t nLocal = 0;
    bool bFound = false;
    const uint32_t f = GetFirstChan(type);
    // Globals below the type's first channel, and types other than presets, AD and DA, are not
    // found; the local number is then written as 0.
    if (f <= nGlobal) {
        if (type == CHAN_RTPRESET) {
            const uint32_t k = nGlobal - f;
            // Presets map through display order: first channel 10 with sorted list 3, 0, 7 makes
            // global 11 local preset 0.
            if (k < m_lSortedPresets.size()) {
                auto it = m_lSortedPresets.begin();
                std::advance(it, k);
                nLocal = *it;
                bFound = true;
            }
        } else if (type == CHAN_AD || type == CHAN_DA) {
            const auto& aPresent = type == CHAN_AD ? m_aAdPresent : m_aDaPresent;
            // Counts only present channels: with AD channels 0, 2 and 5 present and first channel
            // 4, global 5 maps to channel 2 and global 7 is not found.
            uint32_t nRunning = f;
            for (uint32_t i = 0; i < kNumAnalog && !bFound; ++i) {
                if (aPresent[i]) {
                    if (nRunning == nGlobal) {
                        nLocal = i;
                        bFound = true;
                    }
                    ++nRunning;
                }
            }
        }
    }
    if (pLocal)
        *pLocal = nLocal;
    return bFound;
}

bool CUnitMan::Conv2XPoint(CHAN_TYPE type, uint32_t c, uint32_t* pXPoint, uint32_t* pFirstOut) const
{
    if (!pXPoint || !m_pVlParams || (type != CHAN_AD && type != CHAN_DA))
        return false;

    auto outputsOf = [this](uint32_t i) -> uint32_t {
        uint32_t index = 0;
        if (!FindIndex(kPidDaChannelCount, i, &index))
            return 0;
        float f = 0.0f;
        if (m_pVlParams->GetParam(index, &f, nullptr) != PR_DONE)
            return 0;
        return static_cast<uint32_t>(TruncInt(f));
    };

    const std::wstring sType = ReadDevType();
    uint32_t nXPoint = 0;
    uint32_t nFirstOut = c;
    // On this type an AD channel is its own cross point, and a DA channel starts after the outputs
    // of all lower DA channels, present or not.
    if (sType == pwcDevType[DEVTYPE_LYRAST]) {
        if (type == CHAN_AD) {
            nXPoint = c;
        } else {
            uint32_t nSum = 0;
            for (uint32_t i = 0; i < c; ++i)
                nSum += outputsOf(i);
            nXPoint = nSum;
            nFirstOut = nSum;
        }
    } else if (DevTypeIsOneOf(sType, kWideBlockTypes)) {
        if (type == CHAN_AD) {
            // Eight channels per 128-point block: c = 10 gives 128 + 2 = 130.
            nXPoint = (c / 8) * 128 + (c % 8);
        } else {
            // A DA channel starts after the outputs of the present channels before it in its group
            // of eight: c = 10 with channels 8 and 9 present at 2 outputs each gives sum 4, cross
            // point 132 and first output 12.
            const uint32_t b = c - (c % 8);
            uint32_t nSum = 0;
            for (uint32_t i = b; i < c; ++i) {
                float fPresent = 0.0f;
                if (ReadValue(kPidDaPresent, i, &fPresent) && fPresent > 0.5f)
                    nSum += outputsOf(i);
            }
            nXPoint = (c / 8) * 128 + nSum;
            nFirstOut = b + nSum;
        }
    } else {
        // Other types use 64-point blocks and the first output stays c: c = 10 gives 64 + 2 = 66.
        nXPoint = (c / 8) * 64 + (c % 8);
    }

    *pXPoint = nXPoint;
    if (pFirstOut)
        *pFirstOut = nFirstOut;
    return true;
}

void CUnitMan::UpdRtPreSort(uint32_t n)
{
    if (!m_pVlParams || n >= kNumPresets)
        return;
    // Removing first keeps each preset in the list at most once and lets a changed key move it.
    m_lSortedPresets.remove(n);
    if (!m_aPresetPresent[n])
        return;

    // Ascending sort key; equal non-zero keys keep their insertion order; key 0 by number.
    const float sn = ReadSortKey(n);
    auto it = m_lSortedPresets.begin();
    for (; it != m_lSortedPresets.end(); ++it) {
        // Keys are read from the unit on each comparison, not cached.
        const float se = ReadSortKey(*it);
        if (sn == 0.0f && se == 0.0f) {
            if (*it > n)
                break;
        } else if (se > sn) {
            break;
        }
    }
    m_lSortedPresets.insert(it, n);
}

void CUnitMan::valueChanged(VSTGUI::CControl* /*pControl*/) {}

tVlResult CUnitMan::UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text)
{
    if (!m_pEditor || !m_pVlParams)
        return PR_BAD_INDEX;

    PARAM_DEF def;
    const bool bDef = m_pVlParams->GetParamDef(index, &def) == PR_DONE;
    if (bDef) {
        bool* pEntry = nullptr;
        uint32_t* pCount = nullptr;
        bool* pTable = nullptr;
        uint32_t nSize = 0;
        // Channels beyond a table's size are not presence changes we track; they go on as
        // ordinary changes.
        if (def.id == kPidAdPresent && def.channel < kNumAnalog) {
            pTable = m_aAdPresent.data();
            nSize = kNumAnalog;
            pCount = &m_nAdCount;
        } else if (def.id == kPidDaPresent && def.channel < kNumAnalog) {
            pTable = m_aDaPresent.data();
            nSize = kNumAnalog;
            pCount = &m_nDaCount;
        } else if (def.id == kPidPresetEnable && def.channel < kNumPresets) {
            pTable = m_aPresetPresent.data();
            nSize = kNumPresets;
            pCount = &m_nPresetCount;
        }
        if (pTable) {
            pEntry = pTable + def.channel;
            // Presence here is 0.5 or more; only a flip of the stored flag is consumed, and an
            // equal value goes on to the editor as an ordinary change.
            const bool bPresent = value >= 0.5f;
            if (bPresent != *pEntry) {
                *pEntry = bPresent;
                uint32_t nCount = 0;
                // The count is rebuilt from the whole table rather than adjusted by one.
                for (uint32_t i = 0; i < nSize; ++i)
                    nCount += pTable[i] ? 1 : 0;
                *pCount = nCount;
                if (def.id == kPidPresetEnable)
                    UpdRtPreSort(def.channel);
                TouchLayout();
                // Channel ranges are renumbered before the deferred layout, since this unit's
                // channel counts changed.
                m_pEditor->UpdChanRefs();
                m_pEditor->UpdViewsOnIdle(VC_ALL);
                return PR_DONE;
            }
        } else if (def.id == kPidPresetSort) {
            // A sort key change is consumed here: it only moves the preset in the display order.
            UpdRtPreSort(def.channel);
            TouchLayout();
            m_pEditor->UpdViewsOnIdle(VC_ALL);
            return PR_DONE;
        }
        // The sections rebuild on these; a change of range or capabilities (reason 1 or 2) may
        // change what a rebuild makes of the unit.
        else if (def.id == kPidPropertyEvent || def.id == kPidAdLinkMode || reason != 0) {
            TouchLayout();
        }
    }
    // Everything not consumed above reaches the editor, whose answer is returned.
    return m_pEditor->ParamChanged(this, false, reason, index, value, text);
}

void CUnitMan::StorePpm(uint32_t count, const SPpmBuffer* records)
{
    for (uint32_t i = 0; records && i < count; ++i) {
        const SPpmBuffer& r = records[i];
        // Channels are 1-based; 0 and anything past PPM_MAX_CHANNEL are skipped, and the second
        // set uses row 1.
        if (r.channel == 0 || r.channel > PPM_MAX_CHANNEL)
            continue;
        PPM_LEVEL& e = m_aPpm[r.secondSet ? 1 : 0][r.channel - 1];
        e.level = r.level;
        e.level2 = r.level2;
        // Cleared so that only a section reading after this delivery marks the channel kept.
        e.keep = false;
    }
}

void CUnitMan::CollectPpmKeep(uint32_t count, SPpmBuffer* records) const
{
    for (uint32_t i = 0; records && i < count; ++i) {
        SPpmBuffer& r = records[i];
        if (r.channel == 0 || r.channel > PPM_MAX_CHANNEL)
            continue;
        // Only sets a record's flag, never clears one the unit already set.
        if (m_aPpm[r.secondSet ? 1 : 0][r.channel - 1].keep)
            r.keep = 1;
    }
}

tVlResult CUnitMan::PpmChanged(uint32_t count, SPpmBuffer* records)
{
    // The editor stores the levels and collects the keep flags in turn; the answer is always
    // VL_OK.
    if (m_pEditor)
        m_pEditor->PpmChanged(this, count, records);
    return VL_OK;
}
