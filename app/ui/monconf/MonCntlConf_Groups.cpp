// Monitors, sets and modes: the groups outline built from the 16 monitor aSlots, its context
// menu and actions, and the display name of a unit crosspoint.
#include <map>

#include <QMenu>

#include "app/ui/monconf/MonCntlConf.h"
#include "platform/qt/VlQtStrings.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// Collects the group IDs that share one monitor number. A num equal to GROUP_NUM_COUNT marks the
// slot as free. Each part ID stays VL_INVALID_ID until a group of that type and number turns up.
struct MON_SLOT {
    uint32_t num = GROUP_NUM_COUNT;  // free
    uint32_t srcSel = VL_INVALID_ID;
    uint32_t monitor = VL_INVALID_ID;
    uint32_t foldDown = VL_INVALID_ID;
    uint32_t meters = VL_INVALID_ID;
};

}  // namespace

// The models whose AES/EBU channels 512..1023 come first (compared by their type text).
bool IsAesFirstModel(const std::wstring& type)
{
    // The type text must equal one of these entries exactly. The match is case-sensitive and
    // against the whole string, so a longer type text that merely starts with a listed name does
    // not count.
    static const wchar_t* const aesTypes[] = {L"KALO", L"MIRA", L"TRI", L"QUA", L"QUAS", L"LYRA"};
    for (const wchar_t* t : aesTypes)
        if (type == t)
            return true;
    return false;
}

namespace {

// Gives the labels for the four child rows of a monitor node. UpdGrView pairs indexes 0..3 with
// the part IDs, then passes the whole list as the sort order, so children always appear as
// Sources, Outputs, Fold down, Meters. The function-local static is built once, on the first call.
const std::vector<QString>& PartOrder()
{
    static const std::vector<QString> v = {QStringLiteral("Sources"), QStringLiteral("Outputs"),
                                           QStringLiteral("Fold down"), QStringLiteral("Meters")};
    return v;
}

}  // namespace

// Works in two passes. The first groups the flat group list into slots by monitor number. The
// second adds a node to m_pRoot for each slot whose monitor group still resolves. Nothing happens
// if either the groups interface or the root is missing.
void MonCntlConf::UpdGrView()
{
    if (!m_pVlGroups || !m_pRoot)
        return;
    MON_SLOT aSlots[GROUP_NUM_COUNT];
    uint32_t talkback = VL_INVALID_ID;
    uint32_t count = 0;
    GROUP_DEF** ppList = m_pVlGroups->GetGroupList(&count);
    for (uint32_t i = 0; i < count; ++i) {
        const GROUP_DEF* g = ppList[i];
        // This skip runs before the talkback check, so a talkback group with an out-of-range
        // number is ignored as well.
        if (g->num >= GROUP_NUM_COUNT)
            continue;
        MON_SLOT* pSlot = nullptr;
        // Only types at or above GROUP_TYPE_SOURCES claim a slot. The code first reuses the slot
        // that already holds this number, otherwise it takes the first free one. Every accepted
        // num is below GROUP_NUM_COUNT, so there are at most that many distinct numbers, and a
        // free slot is always left for a new one.
        if (g->type >= GROUP_TYPE_SOURCES) {
            for (MON_SLOT& s : aSlots)
                if (s.num == g->num) {
                    pSlot = &s;
                    break;
                }
            if (!pSlot)
                for (MON_SLOT& s : aSlots)
                    if (s.num == GROUP_NUM_COUNT) {
                        s.num = g->num;
                        pSlot = &s;
                        break;
                    }
        }
        // If the list holds several talkback groups, the last one wins.
        if (g->type == GROUP_TYPE_TALKBACK)
            talkback = g->grID;
        if (!pSlot)
            continue;
        // A later group of the same type and number overwrites the earlier ID. A type that claimed
        // a slot but matches none of these four branches leaves only its number in the slot.
        if (g->type == GROUP_TYPE_SOURCES)
            pSlot->srcSel = g->grID;
        else if (g->type == GROUP_TYPE_MONITOR)
            pSlot->monitor = g->grID;
        else if (g->type == GROUP_TYPE_METERS)
            pSlot->meters = g->grID;
        else if (g->type == GROUP_TYPE_FOLDDOWNS)
            pSlot->foldDown = g->grID;
    }
    // The talkback row is added before any monitor, so it comes first under the root.
    if (talkback != VL_INVALID_ID && m_pVlGroups->GetGroup(talkback, nullptr))
        m_pRoot->AddChild(talkback, QStringLiteral("Talkback"), {}, {});
    // Slots are in the order their number first appeared in the group list, not in numeric order.
    // A slot without a resolvable monitor group is skipped entirely, so its sources, fold down and
    // meters are not shown either.
    for (const MON_SLOT& s : aSlots) {
        GROUP_DEF* pMon = s.monitor != VL_INVALID_ID ? m_pVlGroups->GetGroup(s.monitor, nullptr) : nullptr;
        if (!pMon)
            continue;
        const std::shared_ptr<GroupObj> pNode =
            m_pRoot->AddChild(s.monitor, pMon->name ? VlString2QString(*pMon->name) : QString(),
                              GetMode(s.monitor, true), GetEuCon(s.monitor));
        // The monitor group appears twice: once as the node itself, and once as its own "Outputs"
        // child.
        const std::pair<uint32_t, const QString*> parts[] = {{s.srcSel, &PartOrder()[0]},
                                                             {s.monitor, &PartOrder()[1]},
                                                             {s.foldDown, &PartOrder()[2]},
                                                             {s.meters, &PartOrder()[3]}};
        for (const auto& [id, pLabel] : parts) {
            GROUP_DEF* pPart = id != VL_INVALID_ID ? m_pVlGroups->GetGroup(id, nullptr) : nullptr;
            if (!pPart)
                continue;
            const std::shared_ptr<GroupObj> pChild = pNode->AddChild(id, *pLabel, GetMode(id, false), {});
            // Each element reference is resolved separately, and references that no longer resolve
            // are dropped. An element that is itself a monitor group gets no mode text.
            for (uint32_t e = 0; e < pPart->numElems; ++e) {
                const uint32_t ref = pPart->elems[e].ref;
                GROUP_DEF* pSet = m_pVlGroups->GetGroup(ref, nullptr);
                if (!pSet)
                    continue;
                pChild->AddChild(ref, pSet->name ? VlString2QString(*pSet->name) : QString(),
                                 pSet->type == GROUP_TYPE_MONITOR ? QString() : GetMode(ref, false), {});
            }
        }
        pNode->SortChildrenByName(PartOrder());
    }
    GroupList->Model()->ReloadData();
    UpdPlaceholders();
}

// Passes no table, so XpointText counts the channel position by querying every earlier channel of
// the current unit.
QString MonCntlConf::GetXpointText(uint32_t x, uint8_t d)
{
    SDevInfo* pDev = nullptr;
    IVlParams* pUnit = nullptr;
    GetCurrentUnit(&pDev, &pUnit);
    return XpointText(pDev, pUnit, x, d, nullptr);
}

// Precomputes, for each of count channels, three values. vSel is the source type. vState is 0 if
// the type can't be read, 1 if it is available and 2 if it is unavailable. vPos is the 1-based
// position among earlier available channels of the same type. Example: types 3,3,5,3, all
// available, give positions 1,2,1,3. Types 3, 3 (unavailable), 3 give 1,2,2, because an
// unavailable channel gets a number but doesn't advance the count. A null unit leaves every state
// at 0.
void MonCntlConf::BuildXpointTable(IVlParams* pUnit, uint8_t d, uint32_t count, XPOINT_TABLE* pTable)
{
    pTable->vSel.assign(count, 0.0f);
    pTable->vState.assign(count, 0);
    pTable->vPos.assign(count, 0);
    std::map<float, uint32_t> taken;
    // A nonzero d selects the parameter IDs offset by 8.
    const uint32_t selId = kPidRouteSrcType + (d ? 8u : 0u);
    for (uint32_t c = 0; pUnit && c < count; ++c) {
        uint32_t k = 0;
        float v = 0.0f;
        if (pUnit->GetParamIndex(selId, c, &k) != PR_DONE)
            continue;
        pUnit->GetParam(k, &v, nullptr);
        pTable->vSel[c] = v;
        const bool bAvail = !ParamUnavailable(pUnit->CheckCaps(k, 0.0f, 0));
        pTable->vState[c] = bAvail ? 1 : 2;
        pTable->vPos[c] = taken[v] + 1;
        if (bAvail)
            ++taken[v];
    }
}

// Builds "type name, ch. N" with the alias in parentheses when there is one. Without a device or
// unit it returns an empty string.
QString MonCntlConf::XpointText(SDevInfo* pDev, IVlParams* pUnit, uint32_t x, uint8_t d,
                                const XPOINT_TABLE* pTable)
{
    if (!pDev || !pUnit)
        return {};
    const uint32_t side = d ? 8u : 0u;
    const uint32_t selId = kPidRouteSrcType + side;
    const uint32_t aliasId = kPidInputAlias + side;
    const uint32_t listId = kPidRouteSources + side;
    float v = 0.0f;
    uint32_t c = 1;
    // A table is used only when x lies inside it. Its state codes mean the same here as in
    // BuildXpointTable: 0 gives an empty result and 2 gives "< invalid >".
    if (pTable && x < pTable->vSel.size()) {
        if (pTable->vState[x] == 0)
            return {};
        if (pTable->vState[x] == 2)
            return QStringLiteral("< invalid >");
        v = pTable->vSel[x];
        c = pTable->vPos[x];
    } else {
        uint32_t index = 0;
        if (pUnit->GetParamIndex(selId, x, &index) != PR_DONE)
            return {};
        if (ParamUnavailable(pUnit->CheckCaps(index, 0.0f, 0)))
            return QStringLiteral("< invalid >");
        pUnit->GetParam(index, &v, nullptr);
        // The fallback counts earlier channels that are readable, available and of the same type.
        // Because c starts at 1, the result is 1-based, like vPos.
        for (uint32_t i = 0; i < x; ++i) {
            uint32_t k = 0;
            float w = 0.0f;
            if (pUnit->GetParamIndex(selId, i, &k) == PR_DONE && pUnit->GetParam(k, &w, nullptr) == PR_DONE &&
                w == v && !ParamUnavailable(pUnit->CheckCaps(k, 0.0f, 0)))
                ++c;
        }
    }
    // On these models, when the truncated type is 3, the number comes from x. Channels below 512
    // keep their count shifted by 16: x=10 with c=4 gives 20. From 512 on the number is x-511:
    // x=512 gives 1 and x=513 gives 2.
    if (static_cast<int>(v) == 3 && IsAesFirstModel(pDev->devType))
        c = x < 512 ? c + 16 : x - 511;
    QString alias;
    uint32_t aliasIndex = 0;
    std::wstring aliasText;
    // The alias is shown only if its index resolves, CheckCaps returns exactly PR_DONE and the
    // text can be read. Any failure just leaves it out.
    if (pUnit->GetParamIndex(aliasId, x, &aliasIndex) == PR_DONE &&
        pUnit->CheckCaps(aliasIndex, 0.0f, 0) == PR_DONE &&
        pUnit->GetParam(aliasIndex, nullptr, &aliasText) == PR_DONE)
        alias = VlString2QString(aliasText);
    uint32_t listIndex = 0;
    PARAM_DEF def;
    // The type name is looked up in the labels of the source-list parameter at channel 0. If that
    // parameter can't be read, has no labels, or v lies outside [min, max], the whole result is
    // empty.
    if (pUnit->GetParamIndex(listId, 0, &listIndex) != PR_DONE ||
        pUnit->GetParamDef(listIndex, &def) != PR_DONE || v < def.min || v > def.max || !def.labels)
        return {};
    // The label index is v truncated to an int.
    const QString name = VlString2QString(def.labels[static_cast<int>(v)]);
    if (!alias.isEmpty())
        return QStringLiteral("%1, ch. %2 (%3)").arg(name).arg(c).arg(alias);
    return QStringLiteral("%1, ch. %2").arg(name).arg(c);
}
