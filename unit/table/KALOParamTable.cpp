/*
 * Lays out the network family's shared table once per process and gives each unit its own label
 * copies. KaloLayout builds the layout on first use: each prototype row whose network code gives
 * instances becomes one group, with its definition taken from the cross reference's definition row
 * or from the local-only rows. InitParamInfo hands that layout to the unit. It then copies the
 * labels of every instance of each own-label id and appends the suffixes of the device type's
 * model group. A missing cross-reference or definition row, or memory running out, makes
 * InitParamInfo return false.
 */
#include "unit/table/KALOParamTable.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlKaloLabels.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/table/KaloProtoTables.h"

namespace {

// Ids whose labels each unit copies, so that suffixes and later label changes stay per unit.
constexpr uint32_t kOwnLabelIds[] = {kPidSyncInput,    kPidSampleRateAdapt,   kPidPhdEmulationMode,
                                     kPidRouteSources, kPidRouteDestinations, kPidTriggerPort};

// A linear search over the six ids, run once per prototype row while the layout is built.
bool OwnsLabels(uint32_t id)
{
    return std::find(std::begin(kOwnLabelIds), std::end(kOwnLabelIds), id) != std::end(kOwnLabelIds);
}

// Channel is zeroed because one definition serves every instance. A row without a cross reference
// or definition, a duplicate id, or a failed Finish gives null, so no partial layout is ever
// returned.
std::unique_ptr<CParamLayout> BuildKaloLayout()
{
    using namespace KaloTables;
    auto layout = std::make_unique<CParamLayout>();
    for (const PARAM_PROTO& proto : UnitParamProto) {
        const uint32_t count = NetInstances(proto.netCode);
        if (count == 0)
            continue;
        const PARAM_XREF* xref = FindXref(proto.id);
        if (xref == nullptr)
            return nullptr;
        // Source 1 uses the cross reference's own definition pointer; any other source looks the
        // id up among the local-only rows.
        const PARAM_DEF* def = xref->source == PARAM_SRC_UNIT ? xref->def : FindExtOnly(proto.id);
        if (def == nullptr)
            return nullptr;
        PARAM_DEF entry = *def;
        entry.id = proto.id;
        entry.channel = 0;
        if (!layout->AddGroup(entry, count, xref->cat, xref->source, OwnsLabels(proto.id)))
            return nullptr;
    }
    if (!layout->Finish())
        return nullptr;
    return layout;
}

// Positions past the end are ignored, so a label list shorter than a model's suffix plan simply
// gets fewer suffixes.
void AddSuffix(std::vector<std::wstring>& labels, size_t i, const std::wstring& suffix)
{
    if (i < labels.size())
        labels[i] += suffix;
}

std::wstring Num(unsigned n)
{
    return L" " + std::to_wstring(n);
}

// Card(2, 1) gives " card 2 - 1".
std::wstring Card(unsigned card, unsigned port)
{
    return L" card " + std::to_wstring(card) + L" - " + std::to_wstring(port);
}

// LYRAII first replaces labels 3 and 4 with wcPhd, so they end up as wcPhd plus " 1" and " 2".
// Models outside both groups number labels 4 to 11 as " 1" to " 8" (i = 4 gives Num(1)).
void SyncSuffixes(std::vector<std::wstring>& labels, const std::wstring& deviceType)
{
    if (CKALOParamTable::IsLyraSt(deviceType)) {
        AddSuffix(labels, 3, Num(1));
        AddSuffix(labels, 4, Num(2));
        AddSuffix(labels, 6, Num(1));
        AddSuffix(labels, 7, Num(2));
    } else if (CKALOParamTable::IsSabaGroup(deviceType)) {
        if (DevTypeIsOneOf(deviceType, {DEVTYPE_LYRAII}))
            for (size_t i : {3, 4})
                if (i < labels.size())
                    labels[i] = wcPhd;
        AddSuffix(labels, 3, Num(1));
        AddSuffix(labels, 4, Num(2));
    } else {
        for (unsigned i = 4; i <= 11; ++i)
            AddSuffix(labels, i, Num(i - 3));
        AddSuffix(labels, 12, Num(1));
        AddSuffix(labels, 13, Num(2));
    }
}

// Ports alternate by parity: i = 4 gives port 1, i = 5 gives port 2. The first card run maps 8 to
// card 1 - 1 and 23 to card 8 - 2. The second run maps 27 to card 1 - 1 and 42 to card 8 - 2.
// Labels 44 to 51 become cards 1 to 8.
void RouteSuffixes(std::vector<std::wstring>& labels, const std::wstring& deviceType)
{
    const bool upper = CKALOParamTable::IsUpperGroup(deviceType);
    for (unsigned i = 4; i <= 7; ++i) {
        const unsigned port = i % 2 + 1;
        AddSuffix(labels, i, upper ? Num(port) : L" main - " + std::to_wstring(port));
    }
    for (unsigned i = 8; i <= 23; ++i)
        AddSuffix(labels, i, Card((i - 6) / 2, i % 2 + 1));
    for (unsigned i = 27; i <= 42; ++i)
        AddSuffix(labels, i, Card((i - 27) / 2 + 1, (i - 27) % 2 + 1));
    for (unsigned i = 44; i <= 51; ++i)
        AddSuffix(labels, i, L" card " + std::to_wstring(i - 43));
}

void TriggerSuffixes(std::vector<std::wstring>& labels)
{
    AddSuffix(labels, 0, Num(1));
    AddSuffix(labels, 1, Num(2));
    AddSuffix(labels, 7, Num(1));
    AddSuffix(labels, 8, Num(2));
}

}  // namespace

CKALOParamTable::CKALOParamTable(std::wstring deviceType)
    : m_DeviceType(std::move(deviceType)), m_bLyraSt(IsLyraSt(m_DeviceType)),
      m_bSabaGroup(IsSabaGroup(m_DeviceType))
{}

CKALOParamTable::~CKALOParamTable()
{
    ClearParamInfo();
}

// The static is initialised once. If memory runs out the stored null is kept, so later calls
// return null without retrying the build.
const CParamLayout* CKALOParamTable::KaloLayout()
{
    static const std::unique_ptr<CParamLayout> s_pLayout = [] {
        try {
            return BuildKaloLayout();
        } catch (const std::bad_alloc&) {
            return std::unique_ptr<CParamLayout>();
        }
    }();
    return s_pLayout.get();
}

bool CKALOParamTable::IsLyraSt(const std::wstring& deviceType)
{
    return DevTypeIsOneOf(deviceType, {DEVTYPE_LYRAST});
}

bool CKALOParamTable::IsSabaGroup(const std::wstring& deviceType)
{
    return DevTypeIsOneOf(deviceType, {DEVTYPE_SABA, DEVTYPE_VOLHUB, DEVTYPE_NOVA, DEVTYPE_LYRAII,
                                       DEVTYPE_MIRHUB, DEVTYPE_ZENHUB});
}

bool CKALOParamTable::IsUpperGroup(const std::wstring& deviceType)
{
    return IsLyraSt(deviceType) || IsSabaGroup(deviceType);
}

// An own-label id with no group has no network instances and is skipped. SetLayout must come first
// because MakeOwnLabels reads Layout(). Each instance gets its own copy so that a label change on
// one instance leaves the others alone.
bool CKALOParamTable::InitParamInfo()
{
    const CParamLayout* layout = KaloLayout();
    if (layout == nullptr)
        return false;
    SetLayout(layout);
    for (uint32_t id : kOwnLabelIds) {
        const PARAM_GROUP* grp = layout->FindGroup(id);
        if (grp == nullptr)
            continue;
        for (uint32_t c = 0; c < grp->count; ++c)
            if (!MakeOwnLabels(grp->first + c, id))
                return false;
    }
    return true;
}

// The two sync ids take a model-specific label array instead of the definition's. The copy holds
// def.max + 1 labels: max 13 copies 14, and a negative max copies none.
bool CKALOParamTable::MakeOwnLabels(uint32_t index, uint32_t id)
{
    const PARAM_DEF& def = Layout()->GroupOf(index).def;
    const std::wstring* source = def.labels;
    if (id == kPidSyncInput || id == kPidSampleRateAdapt) {
        if (LyraSt())
            source = pwcLStSync;
        else if (SabaGroup())
            source = pwcVolHubSync;
        else
            source = pwcKaloSync;
    }
    if (source == nullptr)
        return false;
    std::vector<std::wstring> labels;
    try {
        const int count = static_cast<int>(def.max) + 1;
        labels.assign(source, source + std::max(count, 0));
        if (id == kPidSyncInput || id == kPidSampleRateAdapt)
            SyncSuffixes(labels, m_DeviceType);
        else if (id == kPidRouteSources || id == kPidRouteDestinations)
            RouteSuffixes(labels, m_DeviceType);
        else if (id == kPidTriggerPort)
            TriggerSuffixes(labels);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return SetOwnLabels(index, std::move(labels));
}

// A null text gives PR_BAD_INDEX. Ids other than the two channel names leave the text as it was
// and still report PR_DONE.
PARAM_RESULT CKALOParamTable::DefaultString(uint32_t id, std::wstring* text)
{
    if (text == nullptr)
        return PR_BAD_INDEX;
    if (id == kPidInChannelName)
        *text = L"< AD >";
    else if (id == kPidOutChannelName)
        *text = L"< DA >";
    return PR_DONE;
}

bool CKALOParamTable::ClearParamInfo()
{
    ReleaseTable();
    return true;
}

// The family adds no model-specific capability rule here, so only the generic range and finiteness
// check applies.
PARAM_RESULT CKALOParamTable::CheckDynCaps(uint32_t index, float value)
{
    return GenericCheck(index, value);
}
