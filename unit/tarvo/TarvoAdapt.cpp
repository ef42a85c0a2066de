/*
 * Presents the parameters of one unit family, held in m_Interp as internal parameters, as external
 * entries keyed by shared parameter ids. InitParamInfo builds each entry's definition and the list
 * of internal parameter indices it links to. IntToExt turns a change of one linked internal value
 * into the entry's external value, and ExtToInt goes back, producing one value and skip flag per
 * link. The check functions decide whether a value is usable now, mostly from the stored AD source
 * and sample rate. GenCapsCb, UpdParamLim and SetSlaveParam then push the resulting capability,
 * range and stereo-partner changes to the callback. Stored external values in m_vValues share
 * indices with m_vEntries.
 */
#include "unit/tarvo/TarvoAdapt.h"

#include <cstdio>

#include "shared/vocab/VlFamilyInfo.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/table/KaloProtoTables.h"
#include "unit/table/UnitLabels.h"

namespace {

using I = CTarvoInterpret;

// Sources 1 and 2 are treated alike for all mic-only settings (gain, phantom, input type); 0 and
// values above 2 are not.
bool MicLike(int source)
{
    return source == 1 || source == 2;
}

// The sample-rate family of an actual rate index: 1 for the 48 kHz family.
int BaseFamily(int actual)
{
    // Below 6 the low bit decides, e.g. 3 gives 1 and 4 gives 0; at 6 and above only 9 gives 1, so
    // 6, 7 and 8 give 0.
    if (actual < 6)
        return actual & 1;
    return actual == 9 ? 1 : 0;
}

// Each byte becomes a wchar_t of the same value; going through unsigned char keeps bytes above 127
// from turning negative.
std::wstring Widen(const char* s)
{
    std::wstring w;
    for (; *s; ++s)
        w.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*s)));
    return w;
}

}  // namespace

// The interpreter pointer refers to the embedded m_Interp, so it is valid exactly as long as this
// object, and SetOwner lets the interpreter reach back to this adapter.
CTarvoAdapt::CTarvoAdapt()
{
    m_pInterpreter = &m_Interp;
    m_Interp.SetOwner(this);
}

CTarvoAdapt::~CTarvoAdapt()
{
    ClearParamInfo();
}

// Drops the sync labels, entries and stored values; a later InitParamInfo then needs m_vEntries
// sized again, since it only fills existing slots.
bool CTarvoAdapt::ClearParamInfo()
{
    m_pSyncTexts.reset();
    m_vEntries.clear();
    m_vValues.clear();
    m_nParams = 0;
    return true;
}

bool CTarvoAdapt::InitParamInfo()
{
    // The 16 sync labels are built once: slots 0 to 3 from pwcSyncIn, slots 4 to 12 from
    // pwcDigSync 1 to 9, slots 13 to 15 from the video modes. This matches IntToExt, where digital
    // sync value d maps to 3 + d and video mode m to 13 + m.
    if (!m_pSyncTexts) {
        m_pSyncTexts.reset(new std::wstring[16]);
        for (int k = 0; k < 4; ++k)
            m_pSyncTexts[k] = UnitLabels::pwcSyncIn[k];
        for (int k = 1; k <= 9; ++k)
            m_pSyncTexts[3 + k] = UnitLabels::pwcDigSync[k];
        for (int k = 0; k < 3; ++k)
            m_pSyncTexts[13 + k] = UnitLabels::pwcVideoMode[k];
    }
    // n counts filled entries; m_vEntries must already have one slot per instance, or the walk
    // returns false.
    uint32_t n = 0;
    for (const KaloTables::PARAM_PROTO& row : KaloTables::UnitParamProto) {
        // The low 16 bits of the older code choose how an entry's instance j maps onto internal
        // instances (cases 2, 3 and all others).
        const uint32_t g = row.olderCode & 0xFFFFu;
        // Rows with no instances in this family get no entries; a row with instances but no
        // cross-reference fails the whole init.
        const uint32_t count = KaloTables::OlderInstances(row.olderCode);
        if (count == 0)
            continue;
        const TarvoTables::PARAM_XREF* xref = TarvoTables::FindXref(row.id);
        if (!xref)
            return false;
        for (uint32_t j = 0; j < count; ++j) {
            if (n >= m_vEntries.size())
                return false;
            EXT_ENTRY& e = m_vEntries[n++];
            e.links.clear();
            // Links are pushed in record order, then instance order, and ExtToInt's pValues and
            // pSkip follow that same order. With g == 3 and h == 2, entry j links internal
            // instances 2j and 2j+1 (j = 1 gives 2 and 3); with g == 2 and h == 3 it links j/2 (j
            // = 5 gives 2); with other g, h == 2 links all eight and h == 3 four.
            for (uint32_t k = 0; k < xref->links; ++k) {
                const PARAM_DEF& rec = xref->link[k];
                const uint32_t h = rec.flags & 3u;
                std::vector<uint32_t> instances;
                if (g == 3)
                    instances = h == 3   ? std::vector<uint32_t>{j}
                                : h == 2 ? std::vector<uint32_t>{2 * j, 2 * j + 1}
                                         : std::vector<uint32_t>{0};
                else if (g == 2)
                    instances = h == 2   ? std::vector<uint32_t>{j}
                                : h == 3 ? std::vector<uint32_t>{j / 2}
                                         : std::vector<uint32_t>{0};
                else if (h == 2)
                    instances = {0, 1, 2, 3, 4, 5, 6, 7};
                else if (h == 3)
                    instances = {0, 1, 2, 3};
                else
                    instances = {0};
                for (uint32_t inst : instances) {
                    uint32_t index = 0;
                    m_Interp.FindParameter(rec.id, inst, &index);
                    e.links.push_back(index);
                }
            }
            // No links means an extension-only parameter; one link copies that link's definition;
            // several links need the per-id choices below.
            if (e.links.empty()) {
                const PARAM_DEF* ext = TarvoTables::FindExtOnly(row.id);
                if (!ext)
                    return false;
                e.def = *ext;
            } else if (e.links.size() == 1) {
                e.def = xref->link[0];
            } else if (row.id == kPidAdSource) {
                e.def = xref->link[0];
            } else if (row.id == kPidAdInput || row.id == kPidPhantomPower || row.id == kPidSampleRate) {
                e.def = xref->link[1];
            } else if (row.id == kPidSerialNumber) {
                // The serial number is text composed from four internal values (see IntToExt), so
                // it takes its own definition.
                e.def = TarvoTables::m_SerialNumber;
            } else if (row.id == kPidSyncInput) {
                e.def = TarvoTables::m_aParamDefSyncIn[1];
                e.def.labels = m_pSyncTexts.get();
                e.def.max = 15.0f;
                e.def.usableMax = 15.0f;
            } else {
                e.def = PARAM_DEF{};
                e.def.flags = g;
                e.def.kind = PARAM_KIND_REAL;
            }
            // Id, channel and category are written last, overriding whatever the copied definition
            // held; channel is the instance index j.
            e.def.id = row.id;
            e.def.channel = j;
            e.cat = xref->cat;
        }
    }
    // Succeeds only when the tables filled every slot exactly.
    return n == m_vEntries.size();
}

PARAM_RESULT CTarvoAdapt::DefaultString(uint32_t id, std::wstring* pText)
{
    if (!pText)
        return PR_BAD_INDEX;
    if (id == kPidInChannelName) {
        *pText = L"< AD >";
    } else if (id == kPidOutChannelName) {
        *pText = L"< DA >";
    } else if (id == kPidUnitType) {
        // The name is chosen in three passes, each only if the one before found nothing: exact
        // family and model code, then the same family with the same model high nibble (model 0x12
        // matches a row with model 0x1X), then any row of the family; the first match in each pass
        // wins.
        const UNIT_IDENTITY& u = m_Interp.Identity();
        const FAMILY_PROP* row = FindFamilyInfo(FamilyCode(u.family, u.model));
        for (const FAMILY_PROP& f : m_FamilyInfo)
            if (!row && (f.code & 0xFF) == u.family && ((f.code >> 8) & 0xF0) == (u.model & 0xF0))
                row = &f;
        for (const FAMILY_PROP& f : m_FamilyInfo)
            if (!row && (f.code & 0xFF) == u.family)
                row = &f;
        *pText = row ? row->displayName : std::wstring(L"Unknown");
    }
    // PR_DONE is returned even for other ids, which leave pText untouched.
    return PR_DONE;
}

bool CTarvoAdapt::Entry(uint32_t id, uint32_t channel, uint32_t* pIndex)
{
    return GetParamIndex(id, channel, pIndex) == PR_DONE;
}

// Reads the cached external value, not the unit; false when the id and channel have no entry or no
// stored value.
bool CTarvoAdapt::Stored(uint32_t id, uint32_t channel, float* pValue)
{
    uint32_t index = 0;
    if (!Entry(id, channel, &index) || index >= m_vValues.size())
        return false;
    *pValue = m_vValues[index].value;
    return true;
}

// The rounded AD source of pair j, or -1 when it is not stored; -1 is neither mic-like nor 3 or
// above.
int CTarvoAdapt::Source(uint32_t j)
{
    float v = 0.0f;
    return Stored(kPidAdSource, j, &v) ? static_cast<int>(v + 0.5f) : -1;
}

// The all-ones id matches none of the cases in the switches below.
uint32_t CTarvoAdapt::IntId(uint32_t nInt)
{
    INT_PARAM* p = m_Interp.Param(nInt);
    return p ? p->def.id : 0xFFFFFFFFu;
}

// Only the changed internal value is known, so the other parts of the external value come from the
// stored external value or from m_Interp.Current. PR_NOT_FOUND means nInt is not one of the
// entry's links.
PARAM_RESULT CTarvoAdapt::IntToExt(uint32_t nExt, uint32_t nInt, float v, float* pExt, std::wstring* pText)
{
    if (m_vEntries.empty() || nExt >= m_vEntries.size() || nExt >= m_vValues.size() || !pExt)
        return PR_BAD_INDEX;
    const EXT_ENTRY& e = m_vEntries[nExt];
    bool linked = false;
    for (uint32_t l : e.links)
        linked = linked || l == nInt;
    if (!linked)
        return PR_NOT_FOUND;
    const uint32_t id = IntId(nInt);
    const float stored = m_vValues[nExt].value;
    // Adding 0.5 before truncating rounds non-negative values to the nearest integer.
    const int iv = static_cast<int>(v + 0.5f);
    switch (e.def.id) {
    case kPidAdSource: *pExt = id == I::kAdddSource ? v : stored; break;
    // A source change sets the input type only when it decides it: source 1 or 2 gives 1, source 0
    // gives 0, other sources keep the stored value.
    case kPidAdInput:
        if (id == I::kAdInput)
            *pExt = v;
        else
            *pExt = MicLike(iv) ? 1.0f : iv == 0 ? 0.0f : stored;
        break;
    // Source 1 means phantom off and source 2 phantom on, so a source change to either sets it;
    // other sources keep the stored value.
    case kPidPhantomPower:
        if (id == I::kPhantom)
            *pExt = v;
        else
            *pExt = iv == 1 ? 0.0f : iv == 2 ? 1.0f : stored;
        break;
    // Internal sync 4 becomes 3 plus the current digital sync (digital 2 gives 5), sync 5 becomes
    // 13 plus the video mode (mode 1 gives 14), and 0 to 3 pass through. A change of the digital
    // or video sub-value counts only while sync selects it.
    case kPidSyncInput: {
        float cur = 0.0f;
        if (id == I::kSyncInput) {
            if (iv == 4)
                *pExt = m_Interp.Current(I::kDigInSync, 0, &cur) ? 3.0f + cur : stored;
            else if (iv == 5)
                *pExt = m_Interp.Current(I::kVideoSync, 0, &cur) ? 13.0f + cur : stored;
            else
                *pExt = v;
        } else if (id == I::kDigInSync) {
            *pExt = m_Interp.Current(I::kSyncInput, 0, &cur) && cur == 4.0f ? 3.0f + v : stored;
        } else {
            *pExt = m_Interp.Current(I::kSyncInput, 0, &cur) && cur == 5.0f ? 13.0f + v : stored;
        }
        break;
    }
    case kPidSerialNumber: {
        if (!pText)
            return PR_BAD_INDEX;
        // All four parts start from stored values and the one whose internal id changed is
        // replaced by v before the text is built.
        float a = 0, b = 0, s = 0, r = 0;
        Stored(kPidDeviceType, 0, &a);
        Stored(kPidModelNumber, 0, &b);
        Stored(kPidSeriesNumber, 0, &s);
        Stored(kPidRunNumber, 0, &r);
        (id == I::kFamilyId ? a : id == I::kModelNumber ? b : id == I::kSeriesNumber ? s : r) = v;
        const unsigned family = static_cast<unsigned>(a), model = static_cast<unsigned>(b);
        const unsigned series = static_cast<unsigned>(s), run = static_cast<unsigned>(r);
        // Family and model must each fit in a byte to form a family code; otherwise the text is
        // the invalid marker.
        const FAMILY_PROP* row =
            family < 256 && model < 256
                ? FindFamilyInfo(FamilyCode(static_cast<uint8_t>(family), static_cast<uint8_t>(model)))
                : nullptr;
        if (!row) {
            *pText = L"Invalid serial number";
            break;
        }
        char tail[16];
        // Family 3 numbers units as series * 128 + run, e.g. series 2 run 5 gives 261, written "
        // 70261" when the model high nibble is 1 and "-00261" otherwise; a size of 7 keeps at most
        // six characters.
        if (family == 3) {
            const unsigned n = series * 128 + run;
            if ((model >> 4) == 1)
                std::snprintf(tail, 7, " %05u", n + 70000);
            else
                std::snprintf(tail, 7, "-%05u", n);
        } else {
            // Model 5, series 12, run 7 gives "05-012-007", ten characters within the size of 11.
            std::snprintf(tail, 11, "%02u-%03u-%03u", model, series, run);
        }
        *pText = row->modelNumber + Widen(tail);
        break;
    }
    case kPidSampleRate: return SampleRateToExt(nExt, nInt, v, pExt);
    default: break;
    }
    return PR_DONE;
}

// The external rate index merges sample rate, rate mode, actual rate, sync input, external sync
// and, in family 2, audio mode. Indices below 6 are base rates, whose parity is the 44.1 or 48 kHz
// family.
PARAM_RESULT CTarvoAdapt::SampleRateToExt(uint32_t nExt, uint32_t nInt, float v, float* pExt)
{
    const uint32_t F = Family();
    const uint32_t id = IntId(nInt);
    const float s = m_vValues[nExt].value;
    const int iv = static_cast<int>(v + 0.5f);
    const int is = static_cast<int>(s + 0.5f);
    // With a clock other than internal (0) or video (5) and external sync 0, the index follows the
    // actual rate. Family 3 keeps DXD (8 or 9) and picks 9 for the 48 kHz family. Family 2, and
    // family 1 above firmware 200, give 2 * mode + family, e.g. mode 1 with actual 3 gives 3.
    // Older family 1 gives actual + 2 * mode below actual 2, e.g. actual 1 mode 2 gives 5.
    auto recompute = [&]() -> PARAM_RESULT {
        float x = 0.0f;
        if (!m_Interp.Current(I::kSyncInput, 0, &x)) {
            *pExt = v;
            return PR_DONE;
        }
        float e = 0.0f;
        if (id == I::kExternalSync)
            e = v;
        else
            Stored(kPidExternalSync, 0, &e);
        const int ix = static_cast<int>(x + 0.5f);
        if (ix != 0 && ix != 5 && e == 0.0f) {
            float m = 0.0f, a = 0.0f;
            if (id == I::kSampleRateMode)
                m = v;
            else
                m_Interp.Current(I::kSampleRateMode, 0, &m);
            if (id == I::kActSampleRate)
                a = v;
            else
                Stored(kPidActSampleRate, 0, &a);
            const int im = static_cast<int>(m + 0.5f), ia = static_cast<int>(a + 0.5f);
            uint32_t fw = 0;
            // Without a firmware version family 1 cannot pick a rule, so the value is zeroed with
            // PR_BAD_INDEX.
            if (F == 1 && !m_Interp.Firmware(&fw)) {
                *pExt = 0.0f;
                return PR_BAD_INDEX;
            }
            if (F == 2 || F == 3 || (F == 1 && fw > 200)) {
                const int b = BaseFamily(ia);
                if (F == 3) {
                    const bool dxd = id == I::kSampleRate ? (iv == 8 || iv == 9) : (is == 8 || is == 9);
                    *pExt = dxd ? (b == 1 ? 9.0f : 8.0f) : id == I::kSampleRate ? v : a;
                } else {
                    *pExt = static_cast<float>(2 * im + b);
                }
            } else {
                *pExt = static_cast<float>(ia < 2 ? ia + 2 * im : ia);
            }
            return PR_DONE;
        }
        // Otherwise the selected rate holds: v when the sample rate itself changed, otherwise the
        // interpreter's current rate.
        float r = s;
        if ((F == 3 && id == I::kActSampleRate) || id == I::kSampleRate)
            r = v;
        else
            m_Interp.Current(I::kSampleRate, 0, &r);
        *pExt = r;
        return PR_DONE;
    };

    // Clock-related changes only recompute when the stored index is a base rate or, in family 3,
    // DXD; e.g. a stored 7 in family 2 stays as it is.
    if (id == I::kSampleRateMode || id == I::kActSampleRate || id == I::kSyncInput ||
        id == I::kExternalSync) {
        if (is < 6 || ((is == 8 || is == 9) && F == 3))
            return recompute();
        *pExt = s;
        return PR_DONE;
    }
    if (id == I::kSampleRate) {
        // In family 2 rates above 5 live in audio mode, so a nonzero mode gives mode + 5, e.g. 2
        // gives 7.
        if (F == 2) {
            float a = 0.0f;
            m_Interp.Current(I::kAudioMode, 0, &a);
            if (iv <= 5 && a == 0.0f)
                return recompute();
            *pExt = a + 5.0f;
            return PR_DONE;
        }
        if (F == 3) {
            if (iv < 6 || iv == 8 || iv == 9)
                return recompute();
            *pExt = v;
            return PR_DONE;
        }
        return recompute();
    }
    if (id == I::kAudioMode) {
        // Family 1 has no audio mode parameter.
        if (F == 1) {
            *pExt = 0.0f;
            return PR_NOT_PRESENT;
        }
        float r = 0.0f;
        m_Interp.Current(I::kSampleRate, 0, &r);
        // A current rate of 6 or more already encodes the audio mode and is kept.
        if (r >= 6.0f) {
            *pExt = r;
            return PR_DONE;
        }
        if (F == 2 && iv != 0) {
            *pExt = v + 5.0f;
            return PR_DONE;
        }
        return recompute();
    }
    return PR_DONE;
}

// Fills one value and skip flag per link, in link order, so both arrays need room for links.size()
// elements. A skipped link is left unsent.
PARAM_RESULT CTarvoAdapt::ExtToInt(uint32_t nExt, float w, float* pValues, bool* pSkip)
{
    if (m_vEntries.empty() || nExt >= m_vEntries.size() || !pValues || !pSkip)
        return PR_BAD_INDEX;
    const EXT_ENTRY& e = m_vEntries[nExt];
    const uint32_t j = e.def.channel;
    const int iw = static_cast<int>(w + 0.5f);
    const size_t n = e.links.size();
    for (size_t k = 0; k < n; ++k)
        pSkip[k] = false;
    switch (e.def.id) {
    // These invert IntToExt's mapping: non-source links take w, while the shared source link is
    // rebuilt. Phantom on a mic source gives 2 when on and 1 when off, and other sources stay.
    // Input 1 gives source 2 or 1 from the stored phantom state, 0 when phantom is not stored;
    // input 0 gives source 0; sources above 2 stay.
    case kPidPhantomPower:
    case kPidAdInput: {
        const int src = Source(j);
        for (size_t k = 0; k < n; ++k) {
            if (IntId(e.links[k]) != I::kAdddSource) {
                pValues[k] = w;
                continue;
            }
            if (e.def.id == kPidPhantomPower) {
                pValues[k] = static_cast<float>(MicLike(src) ? (iw != 0 ? 2 : 1) : src);
            } else if (src > 2) {
                pValues[k] = static_cast<float>(src);
            } else if (iw == 1) {
                float phantom = 0.0f;
                pValues[k] = Stored(kPidPhantomPower, j, &phantom) ? (phantom == 1.0f ? 2.0f : 1.0f) : 0.0f;
            } else {
                pValues[k] = 0.0f;
            }
        }
        return PR_DONE;
    }
    // Every link starts skipped; the source link sends w, and the channel's gain, delay or low cut
    // resends its stored value unless CheckCaps rejects it.
    case kPidAdSource:
        for (size_t k = 0; k < n; ++k) {
            pValues[k] = 0.0f;
            pSkip[k] = true;
            const uint32_t id = IntId(e.links[k]);
            if (id == I::kAdddSource) {
                pValues[k] = w;
                pSkip[k] = false;
                continue;
            }
            // Any link that is not mic gain or delay is taken as low cut.
            const uint32_t ext = id == I::kMicGain ? kPidMicGain : id == I::kDelay ? kPidAdDelay : kPidLowCut;
            const INT_PARAM* p = m_Interp.Param(e.links[k]);
            uint32_t index = 0;
            if (!p || !Entry(ext, p->def.channel, &index))
                continue;
            pValues[k] = m_vValues[index].value;
            // The channel's analog settings go out again when the new source makes them valid.
            pSkip[k] = CheckCaps(index, pValues[k], 0) != PR_DONE;
        }
        return PR_DONE;
    // External 0 to 3 give sync 0 to 3, 4 to 12 give sync 4 with digital w - 3 (7 gives 4), and 13
    // to 15 give sync 5 with video w - 13 (14 gives 1); sub-values not selected are skipped.
    case kPidSyncInput:
        for (size_t k = 0; k < n; ++k) {
            const uint32_t id = IntId(e.links[k]);
            if (id == I::kSyncInput) {
                pValues[k] = iw <= 3 ? static_cast<float>(iw) : iw <= 12 ? 4.0f : 5.0f;
            } else if (id == I::kDigInSync) {
                pValues[k] = static_cast<float>(iw - 3);
                pSkip[k] = iw <= 3 || iw >= 13;
            } else {
                pValues[k] = static_cast<float>(iw - 13);
                pSkip[k] = iw < 13;
            }
        }
        return PR_DONE;
    // Audio mode is w - 5 at 6 and above (8 gives 3). Families 1 and 2 send the rate only under an
    // external clock (sync 1 to 12) and the mode, w / 2, only otherwise (w = 5 gives 2). The sync
    // link carries its current value but is always skipped.
    case kPidSampleRate: {
        float sync = 0.0f;
        if (!Stored(kPidSyncInput, 0, &sync))
            return PR_NOT_FOUND;
        const uint32_t F = Family();
        const bool rated = F == 3 || iw < 6;
        const bool external = sync >= 1.0f && sync <= 12.0f;
        for (size_t k = 0; k < n; ++k) {
            switch (IntId(e.links[k])) {
            case I::kAudioMode: pValues[k] = iw >= 6 ? static_cast<float>(iw - 5) : 0.0f; break;
            case I::kSampleRate:
                pValues[k] = rated ? static_cast<float>(iw) : 0.0f;
                pSkip[k] = (F == 1 || F == 2) && external;
                break;
            case I::kSampleRateMode:
                pValues[k] = rated && iw < 6 ? static_cast<float>(iw / 2) : 0.0f;
                pSkip[k] = (F == 1 || F == 2) && !external;
                break;
            case I::kSyncInput: {
                float cur = 0.0f;
                m_Interp.Current(I::kSyncInput, 0, &cur);
                pValues[k] = cur;
                pSkip[k] = true;
                break;
            }
            default:
                pValues[k] = 0.0f;
                pSkip[k] = true;
                break;
            }
        }
        return PR_DONE;
    }
    default: return PR_NOT_FOUND;
    }
}

// With rate adapt available and on, only the stored rate is accepted, compared after truncation.
PARAM_RESULT CTarvoAdapt::CheckSampleRate(float v)
{
    uint32_t index = 0;
    float adapt = 0.0f;
    if (Entry(kPidSampleRateAdapt, 0, &index) && CheckCaps(index, 0.0f, 0) == PR_DONE &&
        Stored(kPidSampleRateAdapt, 0, &adapt) && adapt != 0.0f) {
        float rate = 0.0f;
        Stored(kPidSampleRate, 0, &rate);
        return static_cast<int>(v) != static_cast<int>(rate) ? PR_NO_EFFECT_VALUE : PR_DONE;
    }
    float sync = 0.0f;
    Stored(kPidSyncInput, 0, &sync);
    // Internal clock (0) and video sync (13 and above) accept any rate.
    if (sync == 0.0f || sync >= 13.0f)
        return PR_DONE;
    float a = 0.0f;
    if (!Entry(kPidActSampleRate, 0, &index))
        return PR_NOT_FOUND;
    a = m_vValues[index].value;
    const uint32_t F = Family();
    uint32_t fw = 0;
    if (F == 1 && !m_Interp.Firmware(&fw))
        return PR_BAD_INDEX;
    const int iv = static_cast<int>(v), ia = static_cast<int>(a);
    // The table entry is returned as the result code: k44 is indexed by v for the 44.1 kHz family,
    // k48 by v - 1 for the 48 kHz family.
    if (F == 2 || F == 3 || fw > 200) {
        static const int k44[9] = {0, 2, 0, 2, 0, 2, 0, 0, 0};
        static const int k48[9] = {0, 2, 0, 2, 0, 2, 2, 2, 0};
        if (BaseFamily(ia) == 0)
            return iv < 0 || iv > 8 ? PR_NO_EFFECT_VALUE : static_cast<PARAM_RESULT>(k44[iv]);
        return iv <= 0 || iv > 9 ? PR_NO_EFFECT_VALUE : static_cast<PARAM_RESULT>(k48[iv - 1]);
    }
    // Older family 1 accepts the actual rate or, below 2, actual + 2, e.g. actual 1 accepts 1 and
    // 3.
    return iv == ia || (ia < 2 && iv == ia + 2) ? PR_DONE : PR_NO_EFFECT_VALUE;
}

PARAM_RESULT CTarvoAdapt::CheckDynCaps(uint32_t nExt, float v)
{
    if (nExt >= m_vEntries.size())
        return PR_BAD_INDEX;
    const PARAM_DEF& def = m_vEntries[nExt].def;
    const uint32_t c = def.channel;
    const uint32_t F = Family();
    PARAM_RESULT r = PR_DONE;
    // Per-pair ids test Source(c) and per-mono ids test Source(c / 2), so channels 4 and 5 both
    // follow pair 2.
    switch (def.id) {
    case kPidAdInput:
        if (Source(c) >= 3)
            r = PR_NO_EFFECT_PARAM;
        break;
    case kPidMicGain:
        if (!MicLike(Source(c / 2)))
            r = PR_NO_EFFECT_PARAM;
        break;
    case kPidAdDelay:
        if (F == 3 && !MicLike(Source(c / 2)))
            r = PR_NO_EFFECT_PARAM;
        break;
    case kPidPhantomPower:
        if (!MicLike(Source(c)))
            r = PR_NO_EFFECT_PARAM;
        break;
    case kPidLowCut: {
        const int src = Source(c / 2);
        if (src > 2 || (F == 3 && src == 0))
            r = PR_NO_EFFECT_PARAM;
        break;
    }
    case kPidAdOverload:
        if (Source(c / 2) >= 3)
            r = PR_NO_EFFECT_PARAM;
        break;
    case kPidDdCarrier:
        if (Source(c / 2) < 3)
            r = PR_NO_EFFECT_PARAM;
        break;
    case kPidSampleRate: r = CheckSampleRate(v); break;
    case kPidMadiFrameRate: {
        // Value 1 is checked against kRule by the stored rate 0 to 7.
        static const int kRule[8] = {2, 2, 0, 0, 0, 0, 2, 2};
        float s = 0.0f;
        Stored(kPidSampleRate, 0, &s);
        if (static_cast<int>(v + 0.5f) == 1 && s >= 0.0f && s <= 7.0f)
            r = static_cast<PARAM_RESULT>(kRule[static_cast<int>(s)]);
        break;
    }
    case kPidMadiFrameUsage: {
        float s = 0.0f;
        Stored(kPidSampleRate, 0, &s);
        if (static_cast<int>(v + 0.5f) == 0 && (s == 6.0f || s == 7.0f))
            r = PR_NO_EFFECT_VALUE;
        break;
    }
    default: break;
    }
    // Range errors take precedence over the availability result above, and the full range is
    // tested before the usable one.
    if (def.kind == PARAM_KIND_INT || def.kind == PARAM_KIND_REAL || def.kind == PARAM_KIND_ONOFF) {
        if (v < def.min || v > def.max)
            return PR_OUT_OF_RANGE;
        if (v < def.usableMin || v > def.usableMax)
            return PR_OUTSIDE_USABLE;
    }
    return r;
}

// Only AD outputs is checked: value 1 is always refused and 0 needs module 12 or 13.
PARAM_RESULT CTarvoAdapt::CheckExtCaps(uint32_t nExt, float v)
{
    if (m_vEntries.empty() || nExt >= m_vEntries.size())
        return PR_BAD_INDEX;
    if (m_vEntries[nExt].def.id != kPidAdOutputs)
        return PR_DONE;
    const int iv = static_cast<int>(v + 0.5f);
    if (iv == 1)
        return PR_BAD_ENUM;
    if (iv == 0)
        return m_Interp.Module(12) || m_Interp.Module(13) ? PR_DONE : PR_BAD_ENUM;
    return PR_DONE;
}

// Sends the entry's current value with PCR_CAPS; nothing happens without a callback or an entry
// for id and channel.
void CTarvoAdapt::ReportCaps(uint32_t id, uint32_t channel)
{
    uint32_t index = 0;
    if (!m_pParCallback || !Entry(id, channel, &index))
        return;
    float value = 0.0f;
    GetParam(index, &value, nullptr);
    m_pParCallback->UnitParamChanged(PCR_CAPS, index, value, nullptr);
}

void CTarvoAdapt::GenCapsCb(uint32_t nExt, float previous)
{
    if (nExt >= m_vEntries.size() || nExt >= m_vValues.size() || !m_pParCallback)
        return;
    const float now = m_vValues[nExt].value;
    if (now == previous)
        return;
    const uint32_t j = m_vEntries[nExt].def.channel;
    switch (m_vEntries[nExt].def.id) {
    // A change within mic sources (1 to 2) or within sources above 2 changes no availability and
    // reports nothing; 0 to 3 reports all dependants. Per-pair ids use channel j, per-mono ids 2j
    // and 2j+1.
    case kPidAdSource: {
        const int p = static_cast<int>(previous + 0.5f), v = static_cast<int>(now + 0.5f);
        if ((MicLike(p) && MicLike(v)) || (p > 2 && v > 2))
            return;
        ReportCaps(kPidAdInput, j);
        for (uint32_t id : {kPidMicGain, kPidAdDelay, kPidLowCut}) {
            ReportCaps(id, 2 * j);
            ReportCaps(id, 2 * j + 1);
        }
        ReportCaps(kPidPhantomPower, j);
        for (uint32_t id : {kPidAdOverload, kPidDdCarrier}) {
            ReportCaps(id, 2 * j);
            ReportCaps(id, 2 * j + 1);
        }
        break;
    }
    // MADI validity depends on the rate; the rate itself is reported again only while adapt is on,
    // since CheckSampleRate then accepts only the stored rate.
    case kPidSampleRate: {
        ReportCaps(kPidMadiFrameRate, 0);
        ReportCaps(kPidMadiFrameUsage, 0);
        uint32_t index = 0;
        float adapt = 0.0f;
        if (Entry(kPidSampleRateAdapt, 0, &index) && CheckCaps(index, 0.0f, 0) == PR_DONE &&
            Stored(kPidSampleRateAdapt, 0, &adapt) && adapt != 0.0f)
            ReportCaps(kPidSampleRate, 0);
        break;
    }
    // These values feed CheckSampleRate, so the rate's availability may change.
    case kPidSyncInput:
    case kPidSampleRateAdapt:
    case kPidActSampleRate: ReportCaps(kPidSampleRate, 0); break;
    default: break;
    }
}

void CTarvoAdapt::ReportRange(uint32_t nExt)
{
    if (!m_pParCallback)
        return;
    float value = 0.0f;
    GetParam(nExt, &value, nullptr);
    m_pParCallback->UnitParamChanged(PCR_RANGE, nExt, value, nullptr);
}

// Usable ranges follow the stored rate, and PCR_RANGE is reported only for entries whose limits
// actually change.
void CTarvoAdapt::UpdParamLim(uint32_t nExt)
{
    if (m_vEntries.empty() || nExt >= m_vEntries.size())
        return;
    const uint32_t id = m_vEntries[nExt].def.id;
    if (id != kPidSampleRate && id != kPidMadiFrameUsage)
        return;
    float rate = 0.0f;
    Stored(kPidSampleRate, 0, &rate);
    const int r = static_cast<int>(rate + 0.5f);
    uint32_t index = 0;
    if (id == kPidSampleRate) {
        const PARAM_DEF& delayProto = TarvoTables::m_aParamDefProto[I::kDelay];
        const PARAM_DEF& gainProto = TarvoTables::m_aParamDefProto[I::kMicGain];
        int variant = -1;
        for (uint32_t c = 0; c < 8; ++c) {
            // Channels 0 to 3 read module 3 and 4 to 7 module 4; when a module is absent the
            // variant from the previous channel stays in use.
            const PROP_STRUCT* m = m_Interp.Module(c < 4 ? 3 : 4);
            if (m)
                variant = m->variant;
            if (Entry(kPidAdDelay, c, &index)) {
                // Variant 0x14 always keeps the full delay; otherwise rates up to 3 keep it, 4 and
                // 5 cap at 50 and higher rates at 0.
                const float max = variant == 0x14 ? delayProto.max
                                  : r <= 3        ? delayProto.max
                                  : r <= 5        ? 50.0f
                                                  : 0.0f;
                if (m_vEntries[index].def.usableMax != max) {
                    m_vEntries[index].def.usableMax = max;
                    ReportRange(index);
                }
            }
            if (Entry(kPidMicGain, c, &index)) {
                // Rates 6 and 7 cap gain at 27 in steps of 3, rates 8 and 9 at 52 in steps of 0.5,
                // others use the prototype maximum in steps of 0.5.
                const float max = r == 6 || r == 7 ? 27.0f : r == 8 || r == 9 ? 52.0f : gainProto.max;
                const float step = r == 6 || r == 7 ? 3.0f : 0.5f;
                PARAM_DEF& def = m_vEntries[index].def;
                if (def.usableMax != max || def.step != step) {
                    def.usableMax = max;
                    def.step = step;
                    ReportRange(index);
                }
            }
        }
    }
    if (Entry(kPidMadiFirstOutChan, 0, &index)) {
        float usage = 0.0f;
        Stored(kPidMadiFrameUsage, 0, &usage);
        const bool extended = usage >= 0.5f;
        float max = 0.0f;
        // Rates 2 and 3 give 31 extended or 27 normal; rate 6 gives 23 either way; rate 7 and
        // unknown rates give 0.
        switch (r) {
        case 0:
        case 1: max = extended ? 63.0f : 55.0f; break;
        case 2:
        case 3: max = extended ? 31.0f : 27.0f; break;
        case 4:
        case 5: max = extended ? 15.0f : 13.0f; break;
        case 6: max = 23.0f; break;
        case 8:
        case 9: max = extended ? 7.0f : 6.0f; break;
        default: max = 0.0f; break;
        }
        if (m_vEntries[index].def.usableMax != max) {
            m_vEntries[index].def.usableMax = max;
            ReportRange(index);
        }
    }
}

PARAM_RESULT CTarvoAdapt::GetModParam(uint32_t nExt, float* pValue, std::wstring* pText)
{
    if (nExt >= m_vEntries.size())
        return PR_DONE;
    const PARAM_DEF& def = m_vEntries[nExt].def;
    switch (def.id) {
    case kPidMicGain:
        // Snaps down to the step grid from usableMin, e.g. min 0 step 3 turns 7.9 into 6; the 1e-4
        // keeps an exact 9 from dropping to 6.
        if (pValue && def.step > 0.0f) {
            if (*pValue > def.usableMax)
                *pValue = def.usableMax;
            else
                *pValue = static_cast<float>(static_cast<int>((*pValue - def.usableMin) / def.step + 1e-4f)) *
                              def.step +
                          def.usableMin;
        }
        break;
    case kPidAdDelay:
        if (pValue && *pValue > def.usableMax)
            *pValue = def.usableMax;
        break;
    case kPidUnitType: {
        const UNIT_IDENTITY& u = m_Interp.Identity();
        const CONF_ENTRY* c2 = m_Interp.Config(2);
        // Only family 3 model 0 whose config entry 2 has second byte 1 gets the suffix.
        if (pText && u.family == 3 && u.model == 0 && c2 && c2->data[1] == 1)
            *pText += L" PHD";
        break;
    }
    case kPidMadiFrameRate: {
        float s = 0.0f;
        Stored(kPidSampleRate, 0, &s);
        if (pValue && (s == 0.0f || s == 1.0f || s == 6.0f))
            *pValue = 0.0f;
        break;
    }
    case kPidPhantomPower:
        if (pValue && !MicLike(Source(def.channel)))
            *pValue = 0.0f;
        break;
    default: break;
    }
    return PR_DONE;
}

// For AD and DA channel parameters on a stereo pair (mode 1), the value is mirrored to the partner
// channel, channel ^ 1 (5 pairs with 4). Results from PR_NO_EFFECT_VALUE to PR_OUTSIDE_USABLE
// report the partner's stored value instead of the requested one. This function always returns
// PR_DONE.
PARAM_RESULT CTarvoAdapt::SetSlaveParam(uint32_t nExt, float value, std::wstring* pText, bool bForce,
                                        uint32_t blockId)
{
    if (nExt >= m_vEntries.size())
        return PR_BAD_INDEX;
    const PARAM_DEF& def = m_vEntries[nExt].def;
    uint32_t mode = 0;
    switch (def.id) {
    case kPidMicGain:
    case kPidAdDelay:
    case kPidLowCut:
    case kPidAdMute: mode = kPidInChannelMode; break;
    case kPidDaMute: mode = kPidOutChannelMode; break;
    default: return PR_DONE;
    }
    float stereo = 0.0f;
    uint32_t partner = 0;
    if (!Stored(mode, def.channel / 2, &stereo) || stereo != 1.0f ||
        !Entry(def.id, def.channel ^ 1u, &partner))
        return PR_DONE;
    const PARAM_RESULT r = SetParam(partner, value, pText, bForce, false, blockId, false, false);
    float reported = value;
    if (r >= PR_NO_EFFECT_VALUE && r <= PR_OUTSIDE_USABLE)
        reported = m_vValues[partner].value;
    if ((r == PR_DONE || (r >= PR_NO_EFFECT_VALUE && r <= PR_OUTSIDE_USABLE)) && m_pParCallback)
        m_pParCallback->UnitParamChanged(PCR_VALUE, partner, reported, pText);
    return PR_DONE;
}
