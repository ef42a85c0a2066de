// The groups outline's context menu, built for the clicked row each time it opens, and its
// actions. Every action asks the profile; the outline follows the profile's reports.
#include <climits>

#include <QMenu>

#include "app/ui/monconf/MonCntlConf.h"
#include "app/ui/services/IVlUiServices.h"
#include "platform/qt/VlQtStrings.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// UpdGroupMenu's AddMonitor checks the EuCon mode values 0 to 5 against this count.
constexpr int kEuConModes = 6;
// These are stored as action data for MoveSet. INT_MIN and INT_MAX serve as the top and bottom
// tags, so the up and down tags must differ from both.
constexpr int kMoveUp = 1;
constexpr int kMoveDown = -1;

// Builds an element that refers to another group by id, with every other id and parameter index
// set to all ones. AddSet and AddExistingSet pass it to AddElement to place a set under a parent
// group.
GROUP_ELEM GroupRef(uint32_t id)
{
    GROUP_ELEM el;
    el.kind = ELEM_KIND_GROUP;
    el.ref = id;
    el.unitId = 0xFFFFFFFFu;
    el.state = 0xFFFFFFFFu;
    for (uint32_t& w : el.aParIdx)
        w = 0xFFFFFFFFu;
    return el;
}

}  // namespace

// The node is attached as the action's represented object, and handlers read it back with
// RepresentedObject. A null action adds an item with no connection. The connection's context is
// this, so it ends when this object is destroyed, and the handler receives the item itself.
QAction* MonCntlConf::AddMenuItem(QMenu* pMenu, const QString& title, void (MonCntlConf::*action)(QAction*),
                                  const std::shared_ptr<COutlineNode>& pNode)
{
    QAction* pItem = pMenu->addAction(title);
    SetRepresentedObject(pItem, pNode);
    if (action)
        connect(pItem, &QAction::triggered, this, [this, pItem, action] { (this->*action)(pItem); });
    return pItem;
}

// The submenu is added even when the parameter is missing, in which case it stays empty. Items run
// from 0 to def.max; for example, max 2 gives items 0, 1 and 2, labelled from def.labels when
// present. Each item carries its value in a copy of pNode for SetModeParam. The item equal to the
// current value, truncated to int, is checked.
void MonCntlConf::AddModeMenu(QMenu* pMenu, const QString& title, const char* pcName, uint32_t id,
                              uint32_t num, void (MonCntlConf::*action)(QAction*),
                              const std::shared_ptr<GroupObj>& pNode)
{
    QMenu* pSub = new QMenu(title, pMenu);
    pSub->setObjectName(QString::fromLatin1(pcName));
    pMenu->addMenu(pSub);
    const int index = ProfIndex(id, num);
    PARAM_DEF def;
    if (index < 0 || m_pVlProfParams->GetParamDef(static_cast<uint32_t>(index), &def) != PR_DONE)
        return;
    float current = -1.0f;
    m_pVlProfParams->GetParam(static_cast<uint32_t>(index), &current, nullptr);
    const int n = static_cast<int>(def.max) + 1;
    for (int v = 0; v < n; ++v) {
        QAction* pItem = AddMenuItem(pSub, def.labels ? VlString2QString(def.labels[v]) : QString::number(v),
                                     action, GroupObj::initWithObj(pNode, static_cast<uint32_t>(v)));
        pItem->setCheckable(true);
        pItem->setChecked(static_cast<int>(current) == v);
    }
}

// pSubs is cleared first, even when the result is false. The result is true only for an output set
// whose current unit has EQ, whose parent (if it has one) is a monitor, and whose input format has
// at least one role with bits 8 to 15 equal to 6. The low bytes of those roles, up to 8, go into
// pSubs; for example, 0x601 gives 1.
bool MonCntlConf::BassMngtPossible(GroupObj* pNode, GROUP_DEF* pGroup, std::vector<uint32_t>* pSubs)
{
    if (pSubs)
        pSubs->clear();
    if (!pNode || !pGroup || pGroup->type != GROUP_TYPE_OUTPUT_SET || !m_pVlGroups)
        return false;
    IVlParams* pUnit = nullptr;
    SDevInfo* pDev = nullptr;
    GetCurrentUnit(&pDev, &pUnit);
    if (!EqAvailable(pUnit))
        return false;
    if (GroupObj* pParent = pNode->GroupParent()) {
        GROUP_DEF* pParentGroup = m_pVlGroups->GetGroup(pParent->nGrID, nullptr);
        if (pParentGroup && pParentGroup->type != GROUP_TYPE_MONITOR)
            return false;
    }
    uint32_t count = 0;
    const CHAN_FRM* pFormats = m_pVlGroups->GetFormats(&count);
    for (uint32_t i = 0; pFormats && i < count; ++i) {
        if (pFormats[i].code != pGroup->fmtIn)
            continue;
        bool bLfe = false;
        for (uint32_t r = 0; pFormats[i].roles && r < pFormats[i].chans; ++r)
            if (((pFormats[i].roles[r].code >> 8) & 0xFF) == 6) {
                bLfe = true;
                if (pSubs && pSubs->size() < 8)
                    pSubs->push_back(pFormats[i].roles[r].code & 0xFF);
            }
        return bLfe;
    }
    return false;
}

// Without a clicked node, only "Add monitor" is offered. Otherwise the menu depends on the clicked
// group's type. existingMenu lists every group of a type, with each item carrying the clicked node
// and the listed group's id. When bCheckAssignable is set, an item is disabled wherever
// IsAssignable refuses it.
void MonCntlConf::UpdGroupMenu(QMenu* pMenu)
{
    if (!m_pVlGroups || !m_pVlProfParams || pMenu != GroupMenu || !m_pRoot)
        return;
    uint32_t nFormats = 0;
    const CHAN_FRM* pFormats = m_pVlGroups->GetFormats(&nFormats);
    COutlineNode* pClicked = GroupList->ClickedNode();
    if (!pClicked) {
        AddMenuItem(pMenu, QStringLiteral("Add monitor"), &MonCntlConf::AddMonitor, m_pRoot);
        return;
    }
    const std::shared_ptr<GroupObj> pNode = std::static_pointer_cast<GroupObj>(pClicked->shared_from_this());
    GROUP_DEF* pGroup = m_pVlGroups->GetGroup(pNode->nGrID, nullptr);
    if (!pGroup)
        return;
    GroupObj* pParentNode = pNode->GroupParent();
    GROUP_DEF* pParent = pParentNode ? m_pVlGroups->GetGroup(pParentNode->nGrID, nullptr) : nullptr;
    auto existingMenu = [&](const QString& title, uint32_t type, bool bCheckAssignable) {
        QMenu* pSub = new QMenu(title, pMenu);
        pSub->setObjectName(QStringLiteral("ExSetMenu"));
        pMenu->addMenu(pSub);
        uint32_t count = 0;
        GROUP_DEF** ppList = m_pVlGroups->GetGroupList(&count);
        for (uint32_t i = 0; i < count; ++i) {
            if (ppList[i]->type != type)
                continue;
            QAction* pItem =
                AddMenuItem(pSub, ppList[i]->name ? VlString2QString(*ppList[i]->name) : QString(),
                            &MonCntlConf::AddExistingSet, GroupObj::initWithObj(pNode, ppList[i]->grID));
            if (bCheckAssignable)
                pItem->setEnabled(m_pVlGroups->IsAssignable(ppList[i]->grID, 2, 0, pGroup, true));
        }
        return pSub;
    };
    switch (pGroup->type) {
    case GROUP_TYPE_INPUT_SET:
    case GROUP_TYPE_OUTPUT_SET: {
        AddMenuItem(pMenu, QStringLiteral("Rename"), &MonCntlConf::RenameSet, pNode);
        AddMenuItem(pMenu, QStringLiteral("Remove set"), &MonCntlConf::RemoveSet, pNode);
        pMenu->addSeparator();
        // The tags set here are what MoveSet reads back from the action's data.
        AddMenuItem(pMenu, QStringLiteral("Move up"), &MonCntlConf::MoveSet, pNode)->setData(kMoveUp);
        AddMenuItem(pMenu, QStringLiteral("Move down"), &MonCntlConf::MoveSet, pNode)->setData(kMoveDown);
        pMenu->addSeparator();
        AddMenuItem(pMenu, QStringLiteral("Move to top"), &MonCntlConf::MoveSet, pNode)->setData(INT_MIN);
        AddMenuItem(pMenu, QStringLiteral("Move to bottom"), &MonCntlConf::MoveSet, pNode)->setData(INT_MAX);
        pMenu->addSeparator();
        QMenu* pSub = new QMenu(QStringLiteral("Set group format"), pMenu);
        pSub->setObjectName(QStringLiteral("GrpFrmMenu"));
        pMenu->addMenu(pSub);
        for (uint32_t i = 0; pFormats && i < nFormats; ++i) {
            QAction* pItem = AddMenuItem(pSub, VlString2QString(pFormats[i].name), &MonCntlConf::SetGrpFrm,
                                         GroupObj::initWithObj(pNode, pFormats[i].code));
            pItem->setCheckable(true);
            // Only the input format is checked here, since SetGrpFrm sets the input format.
            pItem->setChecked(pFormats[i].code == pGroup->fmtIn);
        }
        if (BassMngtPossible(pNode.get(), pGroup, nullptr)) {
            pMenu->addSeparator();
            const std::shared_ptr<GroupObj> pAll = GroupObj::initWithObj(pNode, 0xFFFFFFFFu);
            AddMenuItem(pMenu, QStringLiteral("Bass management preset…"), &MonCntlConf::BMngtPreset, pAll);
            AddMenuItem(pMenu, QStringLiteral("Remove bass management"), &MonCntlConf::RemBMngt, pAll);
        }
        break;
    }
    case GROUP_TYPE_FOLDDOWN:
        AddMenuItem(pMenu, QStringLiteral("Remove fold down"), &MonCntlConf::RemoveSet, pNode);
        break;
    case GROUP_TYPE_SOURCES: {
        AddMenuItem(pMenu, QStringLiteral("Add new %1").arg(QStringLiteral("source")), &MonCntlConf::AddSet,
                    pNode);
        QMenu* pSub = existingMenu(QStringLiteral("Add existing %1").arg(QStringLiteral("source")),
                                   GROUP_TYPE_INPUT_SET, false);
        // A master monitor can listen to the cue monitors.
        if (static_cast<int>(ProfValue(kPidMonMonitorMode, pGroup->num, 0.0f)) == 1) {
            // Other monitors without the mode parameter read as -1 and are left out. Only monitors
            // whose mode is 0 are listed.
            pSub->addSeparator();
            uint32_t count = 0;
            GROUP_DEF** ppList = m_pVlGroups->GetGroupList(&count);
            for (uint32_t i = 0; i < count; ++i)
                if (ppList[i]->type == GROUP_TYPE_MONITOR &&
                    static_cast<int>(ProfValue(kPidMonMonitorMode, ppList[i]->num, -1.0f)) == 0)
                    AddMenuItem(pSub, ppList[i]->name ? VlString2QString(*ppList[i]->name) : QString(),
                                &MonCntlConf::AddExistingSet, GroupObj::initWithObj(pNode, ppList[i]->grID));
        }
        pMenu->addSeparator();
        QMenu* pModes = new QMenu(QStringLiteral("Set source selection mode"), pMenu);
        pModes->setObjectName(QStringLiteral("SrcModeMenu"));
        pMenu->addMenu(pModes);
        for (const auto& [title, mode] :
             {std::pair<QString, uint32_t>{QStringLiteral("Switched"), GROUP_MODE_SWITCHED},
              std::pair<QString, uint32_t>{QStringLiteral("Summed"), GROUP_MODE_SUMMED}}) {
            QAction* pItem =
                AddMenuItem(pModes, title, &MonCntlConf::SrcSelMode, GroupObj::initWithObj(pNode, mode));
            pItem->setCheckable(true);
            pItem->setChecked(pGroup->mode == mode);
        }
        break;
    }
    // A monitor directly under the root gets the monitor's own actions. A monitor under a sources
    // group can only be removed. Any other monitor takes output sets and a talk back mode.
    case GROUP_TYPE_MONITOR:
        if (pParentNode == m_pRoot.get()) {
            AddMenuItem(pMenu, QStringLiteral("Add monitor"), &MonCntlConf::AddMonitor, m_pRoot);
            pMenu->addSeparator();
            AddMenuItem(pMenu, QStringLiteral("Rename"), &MonCntlConf::RenameSet, pNode);
            AddMenuItem(pMenu, QStringLiteral("Remove monitor"), &MonCntlConf::RemMonitor, pNode);
            pMenu->addSeparator();
            AddModeMenu(pMenu, QStringLiteral("Set monitor mode"), "MonModeMenu", kPidMonMonitorMode,
                        pGroup->num, &MonCntlConf::MonMode, pNode);
            AddModeMenu(pMenu, QStringLiteral("Set EuCon mode"), "EuConModeMenu", kPidMonEuConMode,
                        pGroup->num, &MonCntlConf::EuConMode, pNode);
        } else if (pParent && pParent->type == GROUP_TYPE_SOURCES) {
            AddMenuItem(pMenu, QStringLiteral("Remove set"), &MonCntlConf::RemoveSet, pNode);
        } else {
            AddMenuItem(pMenu, QStringLiteral("Add new %1").arg(QStringLiteral("output")),
                        &MonCntlConf::AddSet, pNode);
            existingMenu(QStringLiteral("Add existing %1").arg(QStringLiteral("output")),
                         GROUP_TYPE_OUTPUT_SET, true);
            pMenu->addSeparator();
            AddModeMenu(pMenu, QStringLiteral("Set talk back mode"), "TBackModeMenu", kPidMonTBackMode,
                        pGroup->num, &MonCntlConf::TBackMode, pNode);
        }
        break;
    case GROUP_TYPE_METERS:
        AddMenuItem(pMenu, QStringLiteral("Add new %1").arg(QStringLiteral("meter")), &MonCntlConf::AddSet,
                    pNode);
        existingMenu(QStringLiteral("Add existing %1").arg(QStringLiteral("meter")), GROUP_TYPE_OUTPUT_SET,
                     true);
        pMenu->addSeparator();
        AddModeMenu(pMenu, QStringLiteral("Set meter mode"), "MeterModeMenu", kPidMonMeterMode, pGroup->num,
                    &MonCntlConf::MeterMode, pNode);
        break;
    case GROUP_TYPE_FOLDDOWNS: {
        // Empty until a matrix exists: the submenu says where one is made.
        QMenu* pSub = existingMenu(QStringLiteral("Add fold down"), GROUP_TYPE_FOLDDOWN, false);
        if (pSub->isEmpty())
            pSub->addAction(FoldDownFirstText())->setEnabled(false);
        break;
    }
    default: break;
    }
}

// Adds the monitor, then its sources, fold-down and meters groups, passing the new monitor's
// number where the monitor itself passes -1. It then gives the monitor the lowest EuCon mode no
// group holds, or 0 when all six are taken. For example, modes 0 and 1 taken gives 2.
void MonCntlConf::AddMonitor(QAction*)
{
    if (!m_pVlGroups)
        return;
    const uint32_t id =
        m_pVlGroups->AddGroup(L"Monitor", GROUP_TYPE_MONITOR, 0, 0, GROUP_MODE_MONITOR, -1, false);
    GROUP_DEF* pMon = id != VL_INVALID_ID ? m_pVlGroups->GetGroup(id, nullptr) : nullptr;
    if (!pMon)
        return;
    const uint32_t n = pMon->num;
    const int32_t num = static_cast<int32_t>(n);
    m_pVlGroups->AddGroup(L"Sources", GROUP_TYPE_SOURCES, 0, 0, GROUP_MODE_SWITCHED, num, false);
    m_pVlGroups->AddGroup(L"Fold down", GROUP_TYPE_FOLDDOWNS, 0, 0, GROUP_MODE_SWITCHED, num, false);
    m_pVlGroups->AddGroup(L"Meters", GROUP_TYPE_METERS, 0, 0, GROUP_MODE_METERS, num, false);
    // Every group's number marks its EuCon mode as taken (number 0 included, as specified).
    bool taken[kEuConModes] = {};
    uint32_t count = 0;
    GROUP_DEF** ppList = m_pVlGroups->GetGroupList(&count);
    for (uint32_t i = 0; i < count; ++i) {
        bool bExists = false;
        const float v = ProfValue(kPidMonEuConMode, ppList[i]->num, 0.0f, &bExists);
        // Adds 0.5 before truncating, so a stored 1.9999 counts as mode 2.
        const int mode = static_cast<int>(v + 0.5f);
        if (bExists && mode >= 0 && mode < kEuConModes)
            taken[mode] = true;
    }
    int mode = 0;
    while (mode < kEuConModes && taken[mode])
        ++mode;
    ProfSet(kPidMonEuConMode, n, static_cast<float>(mode < kEuConModes ? mode : 0));
    // Name editing starts only if the outline already shows the new monitor.
    if (GroupObj* pNode = m_pRoot ? m_pRoot->IsChild(id, false) : nullptr) {
        GroupList->expand(GroupList->Model()->IndexOf(pNode));
        GroupList->EditCell(pNode, QStringLiteral("Groups"));
    }
}

// Only answer 1 removes the group. Any other answer leaves it in place.
void MonCntlConf::RemMonitor(QAction* pSender)
{
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    if (!m_pVlGroups || !pNode || pNode->nGrID == VL_INVALID_ID)
        return;
    const int answer = m_Services.ShowAlert(
        this, QStringLiteral("Do you want to remove the group \"%1\"?").arg(pNode->nsName),
        QStringLiteral("This cannot be undone."), {QStringLiteral("Remove"), QStringLiteral("Cancel")},
        IVlUiServices::ALERT_WARNING);
    if (answer == 1)
        m_pVlGroups->RemoveGroup(pNode->nGrID, false);
}

void MonCntlConf::RenameSet(QAction*)
{
    if (COutlineNode* pNode = GroupList->ClickedNode())
        GroupList->EditCell(pNode, QStringLiteral("Groups"));
}

// Under a sources group, this adds an input set. Under a monitor or meters group, it adds an
// output set, named "New meter set" only when the item's text is exactly "Add new meter", as
// UpdGroupMenu builds it. A reference to the new set is then added to the clicked group, and its
// name cell is opened for editing.
void MonCntlConf::AddSet(QAction* pSender)
{
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    GROUP_DEF* pGroup = pNode && m_pVlGroups ? m_pVlGroups->GetGroup(pNode->nGrID, nullptr) : nullptr;
    if (!pGroup)
        return;
    uint32_t id = VL_INVALID_ID;
    if (pGroup->type == GROUP_TYPE_SOURCES) {
        id = m_pVlGroups->AddGroup(L"New input set", GROUP_TYPE_INPUT_SET, FORMAT_STEREO, 0, GROUP_MODE_NONE,
                                   -1, false);
    } else if (pGroup->type == GROUP_TYPE_MONITOR || pGroup->type == GROUP_TYPE_METERS) {
        const wchar_t* name =
            pSender->text() == QLatin1String("Add new meter") ? L"New meter set" : L"New output set";
        id = m_pVlGroups->AddGroup(name, GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, 0, GROUP_MODE_NONE, -1, false);
    }
    if (id == VL_INVALID_ID)
        return;
    const GROUP_ELEM ref = GroupRef(id);
    m_pVlGroups->AddElement(pNode->nGrID, &ref, false);
    if (GroupObj* pNew = m_pRoot ? m_pRoot->IsChild(id, false) : nullptr) {
        GroupList->expand(GroupList->Model()->IndexOf(pNew->GroupParent()));
        GroupList->EditCell(pNew, QStringLiteral("Groups"));
    }
}

// Adds a reference for each id the item carries, then expands the target group and selects the
// first added set if the outline shows it.
void MonCntlConf::AddExistingSet(QAction* pSender)
{
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    if (!m_pVlGroups || !pNode)
        return;
    for (uint32_t id : pNode->iCmds) {
        const GROUP_ELEM ref = GroupRef(id);
        m_pVlGroups->AddElement(pNode->nGrID, &ref, false);
    }
    GroupObj* pGroupNode = m_pRoot ? m_pRoot->depthFirstDescendantWithGroupID(pNode->nGrID) : nullptr;
    if (!pGroupNode || pNode->iCmds.empty())
        return;
    GroupList->expand(GroupList->Model()->IndexOf(pGroupNode));
    if (GroupObj* pAdded = pGroupNode->breadthFirstDescendantWithGroupID(pNode->iCmds.front()))
        GroupList->SelectNode(pAdded);
}

// Both out pointers are written whenever the node exists. It returns true only if the set and its
// parent are both found, so a node with no parent fails.
bool MonCntlConf::SetAndParent(QAction* pSender, GROUP_DEF** ppSet, GROUP_DEF** ppParent)
{
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    if (!m_pVlGroups || !pNode)
        return false;
    GroupObj* pParentNode = pNode->GroupParent();
    *ppSet = m_pVlGroups->GetGroup(pNode->nGrID, nullptr);
    *ppParent = pParentNode ? m_pVlGroups->GetGroup(pParentNode->nGrID, nullptr) : nullptr;
    return *ppSet && *ppParent;
}

void MonCntlConf::RemoveSet(QAction* pSender)
{
    GROUP_DEF *pSet = nullptr, *pParent = nullptr;
    if (SetAndParent(pSender, &pSet, &pParent))
        m_pVlGroups->RemoveSet(pParent->grID, static_cast<int32_t>(pSet->grID), false);
}

// Moves the set within its parent's elements. Up goes to index - 1, down to index + 1, top to 0
// and bottom to count - 1. For example, with 4 elements, moving index 2 down gives 3, and moving
// index 3 down does nothing.
void MonCntlConf::MoveSet(QAction* pSender)
{
    GROUP_DEF *pSet = nullptr, *pParent = nullptr;
    uint32_t index = 0;
    if (!SetAndParent(pSender, &pSet, &pParent) ||
        m_pVlGroups->FindElement(pParent->grID, static_cast<int32_t>(pSet->grID), &index) != VL_OK)
        return;
    const uint32_t count = pParent->numElems;
    const int tag = pSender->data().toInt();
    uint32_t target = 0;
    if (tag == kMoveUp) {
        if (index == 0)
            return;
        target = index - 1;
    } else if (tag == kMoveDown) {
        if (index + 1 >= count)
            return;
        target = index + 1;
    } else if (tag == INT_MIN) {
        target = 0;
    } else if (tag == INT_MAX) {
        target = count - 1;
    } else {
        return;
    }
    m_pVlGroups->MoveElement(pParent->grID, static_cast<int32_t>(pSet->grID), target, false);
}

// Sets the input format to the chosen code and passes 0 as the output format.
void MonCntlConf::SetGrpFrm(QAction* pSender)
{
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    if (!m_pVlGroups || !pNode)
        return;
    for (uint32_t code : pNode->iCmds)
        m_pVlGroups->SetGroupFormat(pNode->nGrID, static_cast<int32_t>(code), 0, false);
}

// Only switched and summed are accepted as modes.
void MonCntlConf::SrcSelMode(QAction* pSender)
{
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    if (!m_pVlGroups || !pNode)
        return;
    for (uint32_t mode : pNode->iCmds)
        if (mode == GROUP_MODE_SWITCHED || mode == GROUP_MODE_SUMMED)
            m_pVlGroups->SetGroupMode(pNode->nGrID, mode, false);
}

// Writes each value the item carries into parameter id for the group's number. Modes are stored
// per group number in the profile, not in the group itself.
void MonCntlConf::SetModeParam(QAction* pSender, uint32_t id)
{
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    GROUP_DEF* pGroup =
        pNode && m_pVlGroups && m_pVlProfParams ? m_pVlGroups->GetGroup(pNode->nGrID, nullptr) : nullptr;
    if (!pGroup)
        return;
    for (uint32_t v : pNode->iCmds)
        ProfSet(id, pGroup->num, static_cast<float>(v));
}

void MonCntlConf::MeterMode(QAction* pSender)
{
    SetModeParam(pSender, kPidMonMeterMode);
}

void MonCntlConf::MonMode(QAction* pSender)
{
    SetModeParam(pSender, kPidMonMonitorMode);
}

void MonCntlConf::EuConMode(QAction* pSender)
{
    SetModeParam(pSender, kPidMonEuConMode);
}

void MonCntlConf::TBackMode(QAction* pSender)
{
    SetModeParam(pSender, kPidMonTBackMode);
}
