// Group formats and speaker roles: the format outline, the role table, the format and role menus
// and their actions. Every change goes to the profile; the views follow its state.
#include <QLabel>
#include <QMenu>

#include "app/core/ShowMessageBox.h"
#include "app/ui/monconf/MonCntlConf.h"
#include "app/ui/monconf/formats/GrpFrmtGen.h"
#include "app/ui/services/IVlUiServices.h"
#include "platform/qt/VlQtStrings.h"
#include "shared/VlGroupFormats.h"

namespace {

// The generic roles: code, long name and how many instances it takes (numbered above 1).
struct SGenRole {
    // Codes step by 0x100. UpdRoleMenu adds the 0-based instance number to the code, so instances
    // sit in the low byte; for example, "Left side" instance 3 is 0x802. BassMngtPossible counts a
    // role as LFE when bits 8 to 15 equal 6, which matches the 0x600 entry.
    uint32_t code;
    const wchar_t* pwcName;
    uint32_t instances;
};
// Table order matters. The first kNumberedRoleRow entries become plain menu items, and each later
// entry becomes a submenu of numbered instances.
const SGenRole pGenRoleMenu[] = {
    {0x000, L"None", 1},
    {0x100, L"Left", 1},
    {0x200, L"Right", 1},
    {0x300, L"Center", 1},
    {0x400, L"Left Center", 1},
    {0x500, L"Right Center", 1},
    {0x600, L"Low freq. effect", 8},
    {0x700, L"Mono surround", 1},
    {0x800, L"Left side", 12},
    {0x900, L"Right side", 12},
    {0xA00, L"Left rear", 8},
    {0xB00, L"Right rear", 8},
    {0xC00, L"Left top", 12},
    {0xD00, L"Right top", 12},
};
// Entries with an index below 6 ("None" through "Right Center") each get one item. From index 6
// on, each entry gets a submenu with items numbered 1 to instances.
constexpr int kNumberedRoleRow = 6;

// Copies the role codes in channel order into a vector of chans entries. AddFormat and
// SetFormatRole take the whole role array at once, so any edit starts from this copy.
std::vector<uint32_t> RoleCodes(const CHAN_FRM& format)
{
    std::vector<uint32_t> v(format.chans);
    for (uint32_t i = 0; i < format.chans; ++i)
        v[i] = format.roles[i].code;
    return v;
}

}  // namespace

// The keys "Chan" and "Role" must match the keys in the row maps built by UpdRoleList.
std::vector<SViewColumn> MonCntlRoleColumns()
{
    return {{QStringLiteral("Chan"), QStringLiteral("Channel"), false, 70},
            {QStringLiteral("Role"), QStringLiteral("Role"), false, 180}};
}

// The root node is created on the first call and handed to the outline model only then. Folder id
// 1 holds codes below FORMAT_CUSTOM_BASE and folder id 2 holds the rest. Other methods test nGrID
// == 2 for custom formats and nGrID <= 2 for the root and folders. With bClear, all children are
// dropped before the folders are added.
void MonCntlConf::UpdFormatView(bool bClear)
{
    if (!m_pVlGroups)
        return;
    if (!m_pFrmtRoot) {
        m_pFrmtRoot = GroupObj::initWithData(nullptr, 0, {}, {}, {});
        FrmtList->Model()->SetRoot(m_pFrmtRoot);
    }
    if (bClear)
        m_pFrmtRoot->removeChildren();
    const std::shared_ptr<GroupObj> pPreset =
        m_pFrmtRoot->AddChild(1, QStringLiteral("Preset formats"), {}, {});
    const std::shared_ptr<GroupObj> pCustom =
        m_pFrmtRoot->AddChild(2, QStringLiteral("Custom formats"), {}, {});
    uint32_t count = 0;
    const CHAN_FRM* pFormats = m_pVlGroups->GetFormats(&count);
    for (uint32_t i = 0; pFormats && i < count; ++i) {
        if (pFormats[i].code == FORMAT_MULTI)
            continue;
        GroupObj* pFolder = pFormats[i].code >= FORMAT_CUSTOM_BASE ? pCustom.get() : pPreset.get();
        pFolder->AddChild(pFormats[i].code, VlString2QString(pFormats[i].name), {}, {});
    }
    // Formats that are gone leave their folder.
    for (GroupObj* pFolder : {pPreset.get(), pCustom.get()})
        for (int i = pFolder->ChildCount() - 1; i >= 0; --i)
            if (!FindFormat(m_pVlGroups, pFolder->GroupChild(i)->nGrID) ||
                pFolder->GroupChild(i)->nGrID == FORMAT_MULTI)
                pFolder->RemoveChildAt(i);
    // Reloads only after the folders have been filled and pruned, so the view never shows the
    // intermediate state.
    FrmtList->Model()->ReloadData();
}

// Builds one row per channel. "Chan" is 1-based, "ChRole" keeps the raw code that RoleMove reads
// back, and "IsCustom" is true only when the format's node sits under folder 2. A format of 0 or
// an unknown code gives an empty list and clears the note. The note appears when any channel has
// role code 0.
void MonCntlConf::UpdRoleList(uint32_t format)
{
    if (!m_pVlGroups)
        return;
    QList<QVariantMap>& rows = RoleListContents();
    rows.clear();
    bool bUnassigned = false;
    const CHAN_FRM* pFormat = format ? FindFormat(m_pVlGroups, format) : nullptr;
    if (pFormat) {
        GroupObj* pNode = m_pFrmtRoot ? m_pFrmtRoot->breadthFirstDescendantWithGroupID(format) : nullptr;
        const bool bCustom = pNode && pNode->GroupParent() && pNode->GroupParent()->nGrID == 2;
        for (uint32_t i = 0; i < pFormat->chans; ++i) {
            const CHAN_ROLE& role = pFormat->roles[i];
            bUnassigned = bUnassigned || role.code == 0;
            rows.append({{QStringLiteral("Chan"), QString::number(i + 1)},
                         {QStringLiteral("Role"), VlString2QString(role.longName)},
                         {QStringLiteral("ChRole"), role.code},
                         {QStringLiteral("IsCustom"), bCustom}});
        }
    }
    UnAssTxt->setText(bUnassigned ? QStringLiteral("NOTE: Unassigned channels are not connected.")
                                  : QString());
    RoleList->Model()->ReloadData();
}

// "Create new format…" is always offered. Nodes with nGrID up to 2 are the root or a folder, so
// nothing more is added for them. Copy is offered for any format, but Rename and Delete only for
// codes above 0xFFFF. UpdRoleMenu and RoleMove use the same threshold before editing roles.
void MonCntlConf::UpdGroupFormatMenu(QMenu* pMenu)
{
    if (pMenu != FormatMenu)
        return;
    AddMenuItem(pMenu, QStringLiteral("Create new format…"), &MonCntlConf::CreateFormat, nullptr);
    auto* pNode = static_cast<GroupObj*>(FrmtList->ClickedNode());
    if (!pNode || pNode->nGrID <= 2)
        return;
    const std::shared_ptr<GroupObj> pObj = pNode->Self();
    AddMenuItem(pMenu, QStringLiteral("Copy format"), &MonCntlConf::CopyFormat, pObj);
    if (pNode->nGrID > 0xFFFF) {
        AddMenuItem(pMenu, QStringLiteral("Rename format"), &MonCntlConf::RenameFormat, pObj);
        AddMenuItem(pMenu, QStringLiteral("Delete format"), &MonCntlConf::RemoveFormat, pObj);
    }
}

// Works on the clicked channel of the selected format, and only for codes above 0xFFFF. Each item
// carries the format node plus a role code; the clicked channel's current role is checked. A role
// that another channel already holds is disabled, except code 0, which any number of channels may
// share. For example, if channel 1 is 0x100 and channel 2 is clicked, "Left" shows disabled.
void MonCntlConf::UpdRoleMenu(QMenu* pMenu)
{
    if (pMenu != RoleMenu)
        return;
    const int row = RoleList->ClickedRow();
    auto* pFrmtNode = static_cast<GroupObj*>(FrmtList->SelectedNode());
    if (row < 0 || !pFrmtNode || pFrmtNode->nGrID <= 0xFFFF)
        return;
    const CHAN_FRM* pFormat = FindFormat(m_pVlGroups, pFrmtNode->nGrID);
    if (!pFormat || static_cast<uint32_t>(row) >= pFormat->chans)
        return;
    const std::shared_ptr<GroupObj> pObj = pFrmtNode->Self();
    const uint32_t clicked = pFormat->roles[row].code;
    auto addRole = [&](QMenu* pTo, const QString& title, uint32_t code) {
        QAction* p = AddMenuItem(pTo, title, &MonCntlConf::SetRole, GroupObj::initWithObj(pObj, code));
        bool bTaken = false;
        for (uint32_t i = 0; i < pFormat->chans && code != 0; ++i)
            bTaken = bTaken || (static_cast<int>(i) != row && pFormat->roles[i].code == code);
        p->setCheckable(true);
        p->setChecked(code == clicked);
        p->setEnabled(!bTaken || code == clicked);
    };
    for (int r = 0; r < static_cast<int>(std::size(pGenRoleMenu)); ++r) {
        const SGenRole& role = pGenRoleMenu[r];
        const QString name = QString::fromWCharArray(role.pwcName);
        if (r < kNumberedRoleRow) {
            addRole(pMenu, name, role.code);
            continue;
        }
        // The object name includes the table index, so each role submenu gets its own name.
        QMenu* pSub = new QMenu(name, pMenu);
        pSub->setObjectName(QStringLiteral("RoleSubMenu%1").arg(r));
        pMenu->addMenu(pSub);
        for (uint32_t i = 0; i < role.instances; ++i)
            addRole(pSub, QString::number(i + 1), role.code + i);
    }
}

void MonCntlConf::CreateFormat(QAction*)
{
    PerformSegue(QStringLiteral("GrpFrmtGenSegue"), nullptr);
}

// The dialog deletes itself when closed. The callback holds a QPointer, so it does nothing if this
// window was destroyed first; otherwise NewFormatCreated refreshes the outline and selects the new
// format.
void MonCntlConf::OpenFormatGenerator()
{
    auto* pDialog = new GrpFrmtGen(this);
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    pDialog->setReference(m_pVlGroups);
    pDialog->SetPresenter([pSelf = QPointer<MonCntlConf>(this)] {
        if (pSelf)
            pSelf->NewFormatCreated();
    });
    m_pGrpFrmtGenViewCntl = pDialog;
    pDialog->show();
}

void MonCntlConf::RenameFormat(QAction*)
{
    if (COutlineNode* pNode = FrmtList->ClickedNode())
        FrmtList->EditCell(pNode, QStringLiteral("Format"));
}

// Adds a format with the same channel count and roles, named with " Copy" appended. The outline is
// refreshed even when AddFormat fails. On success, the new node's folder is expanded and the node
// is selected.
void MonCntlConf::CopyFormat(QAction* pSender)
{
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    const CHAN_FRM* pFormat = pNode ? FindFormat(m_pVlGroups, pNode->nGrID) : nullptr;
    if (!pFormat)
        return;
    const std::vector<uint32_t> roles = RoleCodes(*pFormat);
    const uint32_t code = m_pVlGroups->AddFormat(pFormat->chans, pFormat->name + L" Copy", roles.data());
    UpdFormatView(false);
    if (code == VL_INVALID_ID)
        return;
    if (GroupObj* pNew = m_pFrmtRoot->depthFirstDescendantWithGroupID(code)) {
        FrmtList->expand(FrmtList->Model()->IndexOf(pNew->GroupParent()));
        FrmtList->SelectNode(pNew);
    }
}

// Counts the groups that use the format as input or output. Fold-downs are counted in folds and
// every other type in sets, and a group using it on both sides counts once. The dialog only
// appears when the count is non-zero. For example, sets 2 and folds 0 give "…currently used in 2
// source/output set(s)." followed by the question.
void MonCntlConf::RemoveFormat(QAction* pSender)
{
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    if (!m_pVlGroups || !pNode)
        return;
    uint32_t count = 0, sets = 0, folds = 0;
    GROUP_DEF** ppGroups = m_pVlGroups->GetGroupList(&count);
    for (uint32_t i = 0; ppGroups && i < count; ++i)
        if (ppGroups[i]->fmtIn == pNode->nGrID || ppGroups[i]->fmtOut == pNode->nGrID)
            ++(ppGroups[i]->type == GROUP_TYPE_FOLDDOWN ? folds : sets);
    if (sets || folds) {
        const QString intro = QStringLiteral(
            "Deleting a group format will also delete all source/output sets and fold downs using the "
            "selected group format.\n\nThe selected format is currently used in");
        const QString setText = QStringLiteral("%1 source/output set(s)").arg(sets);
        const QString foldText = QStringLiteral("%1 fold down(s)").arg(folds);
        const QString tail = QStringLiteral("\n\nAre you sure you want to continue?");
        const QString text = sets && folds
                                 ? QStringLiteral("%1 %2 and %3.%4").arg(intro, setText, foldText, tail)
                                 : QStringLiteral("%1 %2.%3").arg(intro, sets ? setText : foldText, tail);
        if (ShowMessageBox(m_Services, this, QStringLiteral("Confirm format delete"), text,
                           VL_BUTTONS_YES_NO) != VL_ANSWER_YES)
            return;
    }
    m_pVlGroups->RemoveFormat(static_cast<int32_t>(pNode->nGrID));
    // The node is taken out of its parent before the outline is rebuilt. The role list then
    // follows whatever is selected afterwards, or empties through code 0.
    if (GroupObj* pParent = pNode->GroupParent())
        for (int i = 0; i < pParent->ChildCount(); ++i)
            if (pParent->GroupChild(i) == pNode.get()) {
                pParent->RemoveChildAt(i);
                break;
            }
    UpdFormatView(false);
    auto* pSelected = static_cast<GroupObj*>(FrmtList->SelectedNode());
    UpdRoleList(pSelected ? pSelected->nGrID : 0);
}

// The node carries the format code in nGrID and the chosen role in iCmds.front(). The clicked
// channel is read again at trigger time. The whole role array is written back with the format's
// existing name and channel count. The role list is refreshed even when the row is out of range.
void MonCntlConf::SetRole(QAction* pSender)
{
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    if (!m_pVlGroups || !pNode || pNode->iCmds.empty())
        return;
    const CHAN_FRM* pFormat = FindFormat(m_pVlGroups, pNode->nGrID);
    if (!pFormat)
        return;
    const uint32_t code = pFormat->code;
    const int row = RoleList->ClickedRow();
    if (row >= 0 && static_cast<uint32_t>(row) < pFormat->chans) {
        std::vector<uint32_t> roles = RoleCodes(*pFormat);
        roles[static_cast<size_t>(row)] = pNode->iCmds.front();
        const std::wstring name = pFormat->name;
        m_pVlGroups->SetFormatRole(static_cast<int32_t>(code), pFormat->chans, name, roles.data());
    }
    UpdRoleList(code);
}

// Swaps the selected channel's role with its neighbour. For example, row 2 moved up swaps rows 2
// and 1 and then selects row 1. Roles and the channel count are taken from the role list's rows,
// not from the format, so the list must show the selected format. The selection moves only if
// SetFormatRole succeeds.
void MonCntlConf::RoleMove(bool bUp)
{
    auto* pNode = static_cast<GroupObj*>(FrmtList->SelectedNode());
    const int row = RoleList->SelectedRow();
    const int n = static_cast<int>(RoleListContents().size());
    if (!m_pVlGroups || !pNode || pNode->nGrID <= 0xFFFF || row < 0 || n <= 0)
        return;
    if ((bUp && row == 0) || (!bUp && row >= n - 1))
        return;
    const uint32_t code = pNode->nGrID;
    std::vector<uint32_t> roles;
    for (const QVariantMap& r : RoleListContents())
        roles.push_back(r.value(QStringLiteral("ChRole")).toUInt());
    const int to = bUp ? row - 1 : row + 1;
    std::swap(roles[static_cast<size_t>(row)], roles[static_cast<size_t>(to)]);
    const bool bOk = m_pVlGroups->SetFormatRole(static_cast<int32_t>(code), static_cast<uint32_t>(n),
                                                QString2VlString(pNode->nsName), roles.data());
    UpdRoleList(code);
    if (bOk)
        RoleList->SelectRow(to);
}

// Takes the last child of the custom folder (id 2) to be the new format, then expands the folder
// and selects that child.
void MonCntlConf::NewFormatCreated()
{
    UpdFormatView(false);
    GroupObj* pCustom = m_pFrmtRoot ? m_pFrmtRoot->IsChild(2, false) : nullptr;
    if (!pCustom)
        return;
    FrmtList->expand(FrmtList->Model()->IndexOf(pCustom));
    if (pCustom->ChildCount() > 0)
        FrmtList->SelectNode(pCustom->GroupChild(pCustom->ChildCount() - 1));
}
