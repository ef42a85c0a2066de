// The editor's answers to the change reports of the profile, the monitor processing, the
// remote-unit configuration and the inventory: which lists to rebuild for which change.
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>

#include "app/ui/monconf/MonCntlConf.h"
#include "app/ui/monconf/MonCntlHost.h"
#include "platform/qt/VlQtStrings.h"
#include "shared/VlGroupFormats.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// Reason masks of GroupChanged.
constexpr uint32_t kFoldDownMatrixBits = 0x84;  // format, count
constexpr uint32_t kFoldDownListBits = 0x301;   // name, added, removed
constexpr uint32_t kChanListBits = 0xC4;        // format, elements
constexpr uint32_t kElementBits = 0xC0;         // elements added, removed, moved
constexpr uint32_t kRemovedBits = 0x202;        // removed, number
constexpr uint32_t kSumAlertFunctions = 1;
constexpr uint32_t kSumAlertInputs = 2;

}  // namespace

// Fold-down groups only refresh their matrix and list views by reason bit and return. Every other
// group is handled by ID, so a group that no longer exists (null pGroup) still reaches the removal
// step below. After that the group tree is rebuilt, the selection is put back, and a sum-usage
// check may post a warning.
uint32_t MonCntlConf::GroupChanged(uint32_t r, uint32_t g, uint32_t)
{
    if (!m_pVlGroups)
        return VL_E_NOTREADY;
    GROUP_DEF* pGroup = m_pVlGroups->GetGroup(g, nullptr);
    if (pGroup && pGroup->type == GROUP_TYPE_FOLDDOWN) {
        if (r & kFoldDownMatrixBits)
            UpdFoldDownMatrix();
        if (r & kFoldDownListBits)
            UpdFoldDownView();
        return VL_OK;
    }
    // A rebuilt part has new nodes for its sets: the selection is found again by its place.
    const std::vector<uint32_t> selPath = SelectionPath();
    bool bRefreshChannels = false;
    if (pGroup && m_pRoot) {
        const uint32_t type = pGroup->type;
        const bool bSet = type == GROUP_TYPE_INPUT_SET || type == GROUP_TYPE_OUTPUT_SET;
        // The channel table is reloaded in full only when the selected node belongs to the changed
        // set or talkback group; changes to an unselected group leave the table as it is.
        if ((r & kChanListBits) && (bSet || type == GROUP_TYPE_TALKBACK)) {
            GroupObj* pSel = SelectedGroupNode();
            GROUP_DEF* pSelGroup = pSel ? m_pVlGroups->GetGroup(pSel->nGrID, nullptr) : nullptr;
            if (pSelGroup && pSelGroup->grID == g)
                UpdateChanList(pSel, true, -1);
        }
        // For groups that are not sets, the node's child rows are cleared before UpdGrView runs.
        // The selection may have been among those rows, so the channel table is refreshed only
        // after RestoreSelection.
        if ((r & kElementBits) && !bSet) {
            GroupObj* pNode = m_pRoot->IsChild(g, true);
            // A monitor's own line holds its parts; its "Outputs" part carries the same ID.
            if (pNode && pNode->GroupParent() == m_pRoot.get())
                pNode = pNode->IsChild(g, true);
            if (pNode) {
                pNode->removeChildren();
                bRefreshChannels = true;
            }
        }
    }
    if ((r & kRemovedBits) && m_pRoot) {
        // Each pass finds one more node with this ID, clears it and detaches it from its parent. A
        // node with no parent would be found again on every pass, so the loop stops there instead
        // of spinning.
        while (GroupObj* pNode = m_pRoot->IsChild(g, false)) {
            pNode->removeChildren();
            COutlineNode* pParent = pNode->Parent();
            if (!pParent)
                break;
            pParent->RemoveChildAt(pParent->RowOf(pNode));
        }
        // Both fold-down views are refreshed once, and only when the fold-down list still shows a
        // row for the removed group.
        for (const QVariantMap& row : FDownListContents())
            if (row.value(QStringLiteral("GrID")).toUInt() == g) {
                UpdFoldDownView();
                UpdFoldDownMatrix();
                break;
            }
    }
    UpdGrView();
    // The path holds group IDs, not node pointers, so it is still valid against the nodes rebuilt
    // by UpdGrView.
    RestoreSelection(selPath);
    if (bRefreshChannels)
        if (GroupObj* pSel = SelectedGroupNode())
            UpdateChanList(pSel, true, -1);
    // These reason values end the handling here without the sum-usage check.
    if (r == 0 || r == 2 || r == 3 || r == 32)
        return VL_OK;
    if (r == 1) {
        // This reason rebuilds the Pult list, and also the Lyra Studio list when the current unit
        // is one.
        UpdPultList(true);
        if (m_IsLyraStudio)
            UpdLyraStList(true);
        return VL_OK;
    }
    uint32_t funcUsed = 0, funcMax = 0, inUsed = 0, inMax = 0;
    // The return value is a bit mask of shortages. Both messages can be joined, for example
    // "requires 12 sum functions. Only 8 … are available." followed by the inputs line.
    const uint32_t shortage = m_pVlGroups->GetSumUsage(&funcUsed, &funcMax, &inUsed, &inMax);
    if (!shortage)
        return VL_OK;
    QString text;
    if (shortage & kSumAlertFunctions)
        text += QStringLiteral(
                    "The current configuration requires %1 sum functions.\nOnly %2 sum functions are "
                    "available.\n")
                    .arg(funcUsed)
                    .arg(funcMax);
    if (shortage & kSumAlertInputs)
        text += QStringLiteral(
                    "The current configuration requires %1 sum inputs.\nOnly %2 sum inputs are available.")
                    .arg(inUsed)
                    .arg(inMax);
    // The warning waits until the profile's operation has returned.
    PostAlert(QStringLiteral("Invalid configuration"), text);
    return VL_OK;
}

// Walks from the selected node up to the root, inserting each ID at the front, so the result runs
// from the root side down. The root's own ID is left out. The result is empty when nothing or the
// root is selected. For example, a monitor's "Outputs" part gives {5, 5}, the monitor's ID
// followed by the part's identical ID.
std::vector<uint32_t> MonCntlConf::SelectionPath() const
{
    std::vector<uint32_t> v;
    for (GroupObj* p = SelectedGroupNode(); p && p != m_pRoot.get(); p = p->GroupParent())
        v.insert(v.begin(), p->nGrID);
    return v;
}

// Descends one level per ID, taking the first child with a matching ID. If any level has no match,
// it gives up and leaves the selection where it is.
void MonCntlConf::RestoreSelection(const std::vector<uint32_t>& path)
{
    // Rows removed under the selection move it to their parent: the node at the old place, when
    // there is one again, takes it back.
    if (path.empty() || !m_pRoot || SelectionPath() == path)
        return;
    GroupObj* pNode = m_pRoot.get();
    for (uint32_t id : path) {
        GroupObj* pNext = nullptr;
        for (int i = 0; i < pNode->ChildCount() && !pNext; ++i)
            if (pNode->GroupChild(i)->nGrID == id)
                pNext = pNode->GroupChild(i);
        if (!pNext)
            return;
        pNode = pNext;
    }
    GroupList->SelectNode(pNode);
}

// Only the main profile is handled. A units change rebuilds the device, Pult, format and role
// lists and adds or removes the Lyra Studio tab to match the current unit. A monitor change syncs
// the enable checkbox and rebuilds formats and roles.
uint32_t MonCntlConf::ProfileChanged(uint32_t r, uint32_t profile)
{
    if (profile != VL_PROFILE_MAIN)
        return VL_OK;
    if (r & PROF_CHANGED_UNITS) {
        UpdateDevList();
        UpdPultList(true);
        // Closing the profile also took its custom formats.
        UpdFormatView(false);
        auto* pFormat = static_cast<GroupObj*>(FrmtList->SelectedNode());
        // With no format selected, the role list is built for ID 0, the same value the monitor
        // branch passes.
        UpdRoleList(pFormat ? pFormat->nGrID : 0);
        m_IsLyraStudio = IsLyraStudioUnit();
        // QTabWidget::indexOf returns -1 for a page that is not in the widget, so this tells
        // whether the tab is currently shown.
        const bool bShown = MainTabView->indexOf(LyraStudioTab) >= 0;
        if (m_IsLyraStudio && !bShown)
            MainTabView->addTab(LyraStudioTab, m_LyraStudioTitle);
        else if (!m_IsLyraStudio && bShown)
            MainTabView->removeTab(MainTabView->indexOf(LyraStudioTab));
        if (m_IsLyraStudio) {
            UpdLyraStList(true);
            LyraStList->Model()->ReloadData();
        }
    }
    if (r & PROF_CHANGED_MONITOR) {
        if (m_pVlProfMan)
            EnableMonitorBox->setChecked(m_pVlProfMan->IsMonitorEnabled(VL_PROFILE_MAIN));
        UpdFormatView(true);
        UpdRoleList(0);
    }
    return VL_OK;
}

uint32_t MonCntlConf::PultConfChanged(uint32_t what, uint32_t place, uint32_t layer, uint32_t sw)
{
    // A layer change reloads the whole list for the place: the front place uses the Lyra Studio
    // list, other places below PULT_PLACES use the Pult list, and any other place is ignored.
    if (what == PULT_CHANGE_LAYER) {
        if (place == PULT_FRONT_PLACE) {
            UpdLyraStList(false);
            LyraStList->Model()->ReloadData();
        } else if (place < PULT_PLACES) {
            UpdPultList(false);
        }
        return VL_OK;
    }
    if (what != PULT_CHANGE_SWITCH)
        return VL_OK;
    COutlineView* pOutline = place == PULT_FRONT_PLACE ? LyraStList
                             : place < PULT_PLACES     ? PultList
                                                       : nullptr;
    if (!pOutline)
        return VL_OK;
    auto* pNode = static_cast<PultObj*>(pOutline->SelectedNode());
    // Node layers are compared as layer + 1, so a reported layer 0 matches a node whose iLayer is
    // 1. Switch changes for any layer not currently shown are dropped.
    if (!pNode || pNode->iPult != static_cast<int>(place) || pNode->iLayer != static_cast<int>(layer + 1))
        return VL_OK;
    // Only the row that shows the switch is described again (a Pult layer does not list
    // switch 10).
    CRowTableView* pTable = place < PULT_PLACES ? PultSwitch : LyraStSwitch;
    QList<QVariantMap>& rows = pTable->Model()->Rows();
    // Rows without a SwNum key are skipped. In the first matching row, only Switch and SwNum are
    // kept; DescribeSwitch fills in everything else, and just that row is reloaded.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].contains(QStringLiteral("SwNum")) &&
            rows[i].value(QStringLiteral("SwNum")).toUInt() == sw) {
            QVariantMap rec;
            rec[QStringLiteral("Switch")] = rows[i].value(QStringLiteral("Switch"));
            rec[QStringLiteral("SwNum")] = sw;
            DescribeSwitch(place, layer, sw, &rec);
            rows[i] = rec;
            pTable->Model()->ReloadRow(i);
            break;
        }
    return VL_OK;
}

// PR_BAD_INDEX reports that the groups or profile parameters are not available. An index with no
// definition is accepted silently.
uint32_t MonCntlConf::UnitParamChanged(uint32_t, uint32_t index, float, std::wstring*)
{
    if (!m_pVlGroups || !m_pVlProfParams)
        return PR_BAD_INDEX;
    PARAM_DEF def;
    if (m_pVlProfParams->GetParamDef(index, &def) != PR_DONE)
        return VL_OK;
    const uint32_t c = def.channel;
    uint32_t count = 0;
    GROUP_DEF** ppList = m_pVlGroups->GetGroupList(&count);
    // True when any group of the given type has num equal to the parameter's channel. Mode changes
    // rebuild the tree only for such a group.
    auto hasNumbered = [&](uint32_t type) {
        for (uint32_t i = 0; i < count; ++i)
            if (ppList[i]->type == type && ppList[i]->num == c)
                return true;
        return false;
    };
    switch (def.id) {
    case kPidMonMonitorMode:
    case kPidMonEuConMode:
    case kPidMonTBackMode:
        if (hasNumbered(GROUP_TYPE_MONITOR))
            UpdGrView();
        return VL_OK;
    case kPidMonMeterMode:
        if (hasNumbered(GROUP_TYPE_METERS))
            UpdGrView();
        return VL_OK;
    case kPidMonElementActive:
    case kPidMonElementLevel: {
        // The element parameters pack the group ID into the upper 16 bits of the channel and the
        // element into the lower 16. For example, 196611 gives group 3, element 3.
        const uint32_t g = c / 65536, e = c % 65536;
        GROUP_DEF* pGroup = m_pVlGroups->GetGroup(g, nullptr);
        if (!pGroup)
            return VL_OK;
        if (pGroup->type == GROUP_TYPE_INPUT_SET || pGroup->type == GROUP_TYPE_OUTPUT_SET ||
            pGroup->type == GROUP_TYPE_TALKBACK) {
            GroupObj* pSel = SelectedGroupNode();
            if (pSel && pSel->nGrID == g) {
                UpdateChanList(pSel, false, static_cast<int>(e));
                ChanList->Model()->ReloadCell(static_cast<int>(e), QStringLiteral("Trim"));
            }
        } else if (pGroup->type == GROUP_TYPE_FOLDDOWN) {
            // The fold-down field is updated only when the selected fold-down row is this group
            // and the element exists. It shows the level with two decimals while active is at
            // least 0.5, and is blank otherwise.
            const int row = FDownList->SelectedRow();
            if (row < 0 || row >= FDownListContents().size() ||
                FDownListContents()[row].value(QStringLiteral("GrID")).toUInt() != g ||
                e >= pGroup->numElems || pGroup->chans == 0 || !pGroup->elems)
                return VL_OK;
            float active = 0.0f, level = 0.0f;
            const GROUP_ELEM& el = pGroup->elems[e];
            m_pVlProfParams->GetParam(el.aParIdx[ELEM_PAR_ACTIVE], &active, nullptr);
            m_pVlProfParams->GetParam(el.aParIdx[ELEM_PAR_LEVEL], &level, nullptr);
            SetFoldDownFieldStr(e, active < 0.5f ? QString() : QString::asprintf("%.2f", level));
        }
        return VL_OK;
    }
    case kPidMonEqActive:
    case kPidMonEqType:
    case kPidMonEqFrequency:
    case kPidMonEqSlope:
    case kPidMonBassMngtActive:
    case kPidMonBassMngtLevel: {
        // The channel packs group, band or sub and element: group times 65536, plus b times 1024,
        // plus element. For example, 132100 gives group 2, b 1 (Hp), element 4.
        const uint32_t g = c / 65536, b = (c / 1024) % 64, e = c % 1024;
        GroupObj* pSel = SelectedGroupNode();
        if (!pSel || pSel->nGrID != g)
            return VL_OK;
        QString column;
        // For bass management, b selects the sub column BmLev<b>. EQ has only bands 0 (Lp) and 1
        // (Hp); for a higher b the row is still rebuilt, but no cell is reloaded.
        if (def.id == kPidMonBassMngtActive || def.id == kPidMonBassMngtLevel) {
            column = QStringLiteral("BmLev%1").arg(b);
        } else if (b <= 1) {
            const QString prefix = b == 0 ? QStringLiteral("Lp") : QStringLiteral("Hp");
            if (def.id == kPidMonEqActive || def.id == kPidMonEqType)
                column = prefix + QStringLiteral("Type");
            else if (def.id == kPidMonEqFrequency)
                column = prefix + QStringLiteral("Freq");
            else
                column = prefix + QStringLiteral("Slope");
        }
        UpdateChanList(pSel, false, static_cast<int>(e));
        if (!column.isEmpty())
            ChanList->Model()->ReloadCell(static_cast<int>(e), column);
        return VL_OK;
    }
    default: return VL_OK;
    }
}

// Changes to serial number, unit ID or name refresh the device and Pult lists for any device. The
// rest applies only to the current unit, whose own definition replaces def. Each case sets a bit
// mask of the group types it serves and either a full reload (bWhole) or a single column to
// reload.
uint32_t MonCntlConf::InvParamChanged(SSerialInfo*, SDevInfo* pDevice, uint32_t r, uint32_t index, float,
                                      std::wstring*)
{
    if (!pDevice)
        return VL_OK;
    IVlParams* pParams = nullptr;
    if (!m_Host.GetDeviceUnit(pDevice, &pParams, nullptr) || !pParams)
        return PR_BAD_INDEX;
    PARAM_DEF def;
    if (pParams->GetParamDef(index, &def) != PR_DONE)
        return VL_OK;
    if (def.id == kPidSerialNumber || def.id == kPidUnitId || def.id == kPidUnitName) {
        UpdateDevList();
        UpdPultList(false);
    }
    SDevInfo* pMainDev = nullptr;
    IVlParams* pMain = nullptr;
    if (GetCurrentUnit(&pMainDev, &pMain) < 0 || pMainDev != pDevice || !pMain ||
        pMain->GetParamDef(index, &def) != PR_DONE || !m_pVlGroups)
        return VL_OK;
    const uint32_t c = def.channel;
    uint32_t types = 0;  // bit per group type served
    bool bWhole = false;
    QString column;
    switch (def.id) {
    case kPidCrossPoint: {
        uint32_t block = 0;
        m_pVlGroups->GetMainUnitParams(&block);
        // Only block reports from a block other than the main unit's block get past this check.
        if (r != PCR_BLOCK || pMain->GetBlockID(static_cast<int32_t>(index)) == block)
            return VL_OK;
        types = 1u << GROUP_TYPE_OUTPUT_SET;
        column = QStringLiteral("Channel");
        break;
    }
    case kPidRouteSrcType:
        if (r != PCR_CAPS)
            return VL_OK;
        types = (1u << GROUP_TYPE_INPUT_SET) | (1u << GROUP_TYPE_TALKBACK);
        bWhole = true;
        break;
    case kPidRouteDestType:
        if (r != PCR_CAPS)
            return VL_OK;
        types = 1u << GROUP_TYPE_OUTPUT_SET;
        bWhole = true;
        break;
    case kPidInputLabel:
        types = (1u << GROUP_TYPE_INPUT_SET) | (1u << GROUP_TYPE_TALKBACK);
        column = QStringLiteral("Label");
        break;
    case kPidOutputLabel:
        types = 1u << GROUP_TYPE_OUTPUT_SET;
        column = QStringLiteral("Label");
        break;
    default: return VL_OK;
    }
    GroupObj* pSel = SelectedGroupNode();
    GROUP_DEF* pGroup = pSel ? m_pVlGroups->GetGroup(pSel->nGrID, nullptr) : nullptr;
    // The type >= 32 guard keeps the shift below within the 32 bits of the mask.
    if (!pGroup || pGroup->numElems == 0 || pGroup->type >= 32 || !(types & (1u << pGroup->type)))
        return VL_OK;
    if (bWhole) {
        UpdateChanList(pSel, true, -1);
        return VL_OK;
    }
    // Element refs are one-based, so ref - 1 is the unit channel. An unassigned ref of 0 wraps to
    // the largest uint32_t and matches no channel. Every element routed to the channel gets its
    // row and cell refreshed.
    for (uint32_t k = 0; k < pGroup->numElems; ++k)
        if (pGroup->elems[k].ref - 1 == c) {
            UpdateChanList(pSel, false, static_cast<int>(k));
            ChanList->Model()->ReloadCell(static_cast<int>(k), column);
        }
    return VL_OK;
}

// Sets show the name of their input format. Sources show Switched or Summed. Monitors show the
// enum text of their num under either the monitor-mode parameter (bRoot) or the talkback-mode
// parameter, and meters under the meter-mode parameter. Any other case yields an empty string.
QString MonCntlConf::GetMode(uint32_t grID, bool bRoot)
{
    if (!m_pVlGroups || !m_pVlProfParams)
        return {};
    GROUP_DEF* pGroup = m_pVlGroups->GetGroup(grID, nullptr);
    if (!pGroup)
        return {};
    switch (pGroup->type) {
    case GROUP_TYPE_INPUT_SET:
    case GROUP_TYPE_OUTPUT_SET: {
        const CHAN_FRM* pFormat = FindFormat(m_pVlGroups, pGroup->fmtIn);
        return pFormat ? VlString2QString(pFormat->name) : QString();
    }
    case GROUP_TYPE_SOURCES:
        if (pGroup->mode == GROUP_MODE_SWITCHED)
            return QStringLiteral("Switched");
        if (pGroup->mode == GROUP_MODE_SUMMED)
            return QStringLiteral("Summed");
        return {};
    case GROUP_TYPE_MONITOR: return EnumText(bRoot ? kPidMonMonitorMode : kPidMonTBackMode, pGroup->num);
    case GROUP_TYPE_METERS: return EnumText(kPidMonMeterMode, pGroup->num);
    default: return {};
    }
}

// Only monitor groups have an EuCon mode. It is the enum text of the group's num under the
// EuCon-mode parameter.
QString MonCntlConf::GetEuCon(uint32_t grID)
{
    if (!m_pVlGroups || !m_pVlProfParams)
        return {};
    GROUP_DEF* pGroup = m_pVlGroups->GetGroup(grID, nullptr);
    if (!pGroup || pGroup->type != GROUP_TYPE_MONITOR)
        return {};
    return EnumText(kPidMonEuConMode, pGroup->num);
}
