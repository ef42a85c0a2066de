/*
 * Runs the monitor-profile editor window. The constructor builds every tab, list and context menu,
 * then loads the profile's parameters, groups and remote-unit configuration from the host and
 * fills the outlines. The main-unit popup lists connected devices of main-unit types, and most
 * controls are enabled only while the profile's main unit is among them and ready. Context menus
 * are rebuilt each time they open; their actions carry outline-node copies through a named child
 * object. Teardown runs once, from closeEvent or the destructor.
 */
#include "app/ui/monconf/MonCntlConf.h"
#include "app/ui/monconf/folddown/FoldDownMatrix.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ui/monconf/BassMngtPreset.h"
#include "app/ui/monconf/CMonCntlCBack.h"
#include "app/ui/monconf/MonCntlHost.h"
#include "app/ui/monconf/import/ImpProf.h"
#include "app/ui/services/IVlUiServices.h"
#include "app/ui/services/ProgramSettingsStore.h"
#include "platform/qt/VlQtStrings.h"
#include "shared/CConversions.h"
#include "shared/VlAppIds.h"
#include "shared/VlParamWrite.h"
#include "shared/VlUnit.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// Device types that may be the main unit: every type but "PEN" and "PENMOD".
const wchar_t* const pwcMainUnitTypes[] = {L"KALO",   L"MIRA",   L"TRI",   L"QUA",    L"QUAS",
                                           L"LYRA",   L"LYRAST", L"SABA",  L"VOLHUB", L"NOVA",
                                           L"LYRAII", L"MIRHUB", L"ZENHUB"};

bool IsMainUnitType(const std::wstring& type)
{
    // Exact, case-sensitive comparison against each listed type.
    for (const wchar_t* p : pwcMainUnitTypes)
        if (type == p)
            return true;
    return false;
}

// Holds a node for a QAction as a child object of the action, so the node lives as long as the
// action does. The fixed object name is how RepresentedOf finds it again.
class CRepresented : public QObject {
public:
    CRepresented(std::shared_ptr<COutlineNode> p, QObject* pParent) : QObject(pParent), m_p(std::move(p))
    {
        setObjectName(QStringLiteral("VlRepresented"));
    }
    std::shared_ptr<COutlineNode> m_p;
};

CRepresented* RepresentedOf(QAction* pAction)
{
    // Searches only the action's direct children, and returns null for a null action or one
    // without a wrapper.
    return pAction ? dynamic_cast<CRepresented*>(pAction->findChild<QObject*>(QStringLiteral("VlRepresented"),
                                                                              Qt::FindDirectChildrenOnly))
                   : nullptr;
}

std::vector<SViewColumn> ChanColumns()
{
    std::vector<SViewColumn> v = {
        {QStringLiteral("Role"), QStringLiteral("Role"), false, 110},
        {QStringLiteral("Channel"), QStringLiteral("Channel"), false, 170},
        {QStringLiteral("Label"), QStringLiteral("Label"), true, 110},
        {QStringLiteral("Trim"), QStringLiteral("Trim"), true, 60},
        {QStringLiteral("HpType"), QStringLiteral("HP Type"), false, 120},
        {QStringLiteral("HpFreq"), QStringLiteral("HP Freq"), true, 60},
        {QStringLiteral("HpSlope"), QStringLiteral("HP Slope"), false, 80},
        {QStringLiteral("LpType"), QStringLiteral("LP Type"), false, 120},
        {QStringLiteral("LpFreq"), QStringLiteral("LP Freq"), true, 60},
        {QStringLiteral("LpSlope"), QStringLiteral("LP Slope"), false, 80},
    };
    // Adds eight sub-level columns after the ten fixed ones, with keys BmLev0 to BmLev7 and titles
    // Sub 1 to Sub 8, giving 18 columns.
    for (int k = 0; k < 8; ++k)
        v.push_back({QStringLiteral("BmLev%1").arg(k), QStringLiteral("Sub %1").arg(k + 1), true, 60});
    return v;
}

}  // namespace

// Column sets of the tables whose contents other files build.
std::vector<SViewColumn> MonCntlFDownColumns();
std::vector<SViewColumn> MonCntlRoleColumns();
std::vector<SViewColumn> MonCntlPultSwitchColumns();
std::vector<SViewColumn> MonCntlLyraStSwitchColumns();

QString MonCntlGroupObjMimeType()
{
    // Names the drag data of the groups outline, so drops are accepted only when they carry this
    // type.
    return QString::fromLatin1(kVlReverseDomain) + QStringLiteral(".MonCntlConf.GroupObj");
}

std::shared_ptr<GroupObj> MonCntlConf::RepresentedObject(QAction* pAction)
{
    CRepresented* p = RepresentedOf(pAction);
    // The cast yields null when the action carries a node of the other kind.
    return p ? std::dynamic_pointer_cast<GroupObj>(p->m_p) : nullptr;
}

std::shared_ptr<PultObj> MonCntlConf::RepresentedPult(QAction* pAction)
{
    CRepresented* p = RepresentedOf(pAction);
    return p ? std::dynamic_pointer_cast<PultObj>(p->m_p) : nullptr;
}

void MonCntlConf::SetRepresentedObject(QAction* pAction, const std::shared_ptr<COutlineNode>& pNode)
{
    // Qt's parent ownership deletes the wrapper, and releases its hold on the node, when the
    // action is deleted. Nothing is attached when either argument is null.
    if (pAction && pNode)
        new CRepresented(pNode, pAction);
}

MonCntlConf::MonCntlConf(IMonCntlHost& host, IVlUiServices& services, QWidget* pParent)
    : QWidget(pParent, Qt::Window), m_Host(host), m_Services(services)
{
    setObjectName(QStringLiteral("MonCntlConf"));
    // The title is set first, then BuildWindow creates every widget that viewDidLoad fills.
    SetDocument({}, false);
    BuildWindow();
    viewDidLoad();
}

MonCntlConf::~MonCntlConf()
{
    // A grid field losing its focus while the window goes must not call back into it.
    if (FoldDownMatrix)
        FoldDownMatrix->SetParent({});
    // Teardown is guarded by a flag, so it does nothing here if closeEvent already ran it.
    viewDidDisappear();
}

void MonCntlConf::AddPage(QWidget* pPage, const QString& title)
{
    MainTabView->addTab(pPage, title);
}

void MonCntlConf::BuildWindow()
{
    auto* pTop = new QVBoxLayout(this);
    auto* pBar = new QHBoxLayout();
    pBar->addWidget(new QLabel(QStringLiteral("Main unit:"), this));
    SelectUnitPopUp = new QComboBox(this);
    SelectUnitPopUp->setObjectName(QStringLiteral("SelectUnit"));
    SelectUnitPopUp->setMinimumWidth(320);
    pBar->addWidget(SelectUnitPopUp, 1);
    EnableMonitorBox = new QCheckBox(QStringLiteral("Monitor enabled"), this);
    EnableMonitorBox->setObjectName(QStringLiteral("EnableMonitor"));
    pBar->addWidget(EnableMonitorBox);
    RemoveButton = new QPushButton(QStringLiteral("Remove unused groups"), this);
    RemoveButton->setObjectName(QStringLiteral("Remove"));
    pBar->addWidget(RemoveButton);
    ImportButton = new QPushButton(QStringLiteral("Import…"), this);
    ImportButton->setObjectName(QStringLiteral("Import"));
    pBar->addWidget(ImportButton);
    pTop->addLayout(pBar);

    MainTabView = new QTabWidget(this);
    MainTabView->setObjectName(QStringLiteral("MainTabView"));
    pTop->addWidget(MainTabView, 1);

    auto makeMenu = [this](const char* name) {
        QMenu* p = new QMenu(this);
        p->setObjectName(QString::fromLatin1(name));
        // Each menu is emptied and rebuilt every time it is about to show, so its items always
        // match the current selection.
        connect(p, &QMenu::aboutToShow, this, [this, p] { MenuNeedsUpdate(p); });
        return p;
    };
    GroupMenu = makeMenu("GroupMenu");
    FormatMenu = makeMenu("FormatMenu");
    RoleMenu = makeMenu("RoleMenu");
    ChanMenu = makeMenu("ChanMenu");
    FDownMenu = makeMenu("FDownMenu");
    PultMenu = makeMenu("PultMenu");
    SwitchMenu = makeMenu("SwitchMenu");

    auto splitPage = [this](const char* name, QWidget* pLeft, QWidget* pRight) {
        QWidget* pPage = new QWidget();
        pPage->setObjectName(QString::fromLatin1(name));
        auto* pLayout = new QHBoxLayout(pPage);
        auto* pSplit = new QSplitter(Qt::Horizontal, pPage);
        pSplit->addWidget(pLeft);
        pSplit->addWidget(pRight);
        // Index 1 is the right pane, which takes any extra width.
        pSplit->setStretchFactor(1, 1);
        pLayout->addWidget(pSplit);
        return pPage;
    };

    // Groups: the groups outline and the channels of the selected set.
    GroupList = new COutlineView(QStringLiteral("GroupList"),
                                 {{QStringLiteral("Groups"), QStringLiteral("Groups"), true, 170},
                                  {QStringLiteral("Mode"), QStringLiteral("Mode"), false, 90},
                                  {QStringLiteral("EuCon"), QStringLiteral("EuCon"), false, 100}},
                                 nullptr);
    GroupList->Model()->SetMimeType(MonCntlGroupObjMimeType());
    GroupList->setDragEnabled(true);
    GroupList->setAcceptDrops(true);
    GroupList->setDropIndicatorShown(true);
    GroupList->setDragDropMode(QAbstractItemView::DragDrop);
    GroupList->setMinimumWidth(380);
    GroupList->SetMenu(GroupMenu);
    ChanList = new CRowTableView(QStringLiteral("ChanList"), ChanColumns(), nullptr);
    ChanList->SetMenu(ChanMenu);
    ChanList->SetMenuColumn(QStringLiteral("Channel"));
    GroupsTab = splitPage("GroupsTab", GroupList, ChanList);
    AddPage(GroupsTab, QStringLiteral("Groups"));

    // Fold-down matrices.
    FDownList = new CRowTableView(QStringLiteral("FDownList"), MonCntlFDownColumns(), nullptr);
    FDownList->SetMenu(FDownMenu);
    QWidget* pFRight = new QWidget();
    auto* pFLayout = new QVBoxLayout(pFRight);
    auto* pFBar = new QHBoxLayout();
    FDownIn = new QComboBox(pFRight);
    FDownIn->setObjectName(QStringLiteral("FDownIn"));
    FDownOut = new QComboBox(pFRight);
    FDownOut->setObjectName(QStringLiteral("FDownOut"));
    pFBar->addWidget(new QLabel(QStringLiteral("Input format:"), pFRight));
    pFBar->addWidget(FDownIn, 1);
    pFBar->addWidget(new QLabel(QStringLiteral("Output format:"), pFRight));
    pFBar->addWidget(FDownOut, 1);
    pFLayout->addLayout(pFBar);
    FoldDownMatrix = new ::FoldDownMatrix(pFRight);
    FoldDownMatrix->setObjectName(QStringLiteral("FoldDownMatrix"));
    // The matrix reports each edited field, with its row and column, back to this window.
    FoldDownMatrix->SetParent(
        [this](FoldDownField* f, int r, int c) { return FoldDownFieldChanged(f, r, c); });
    FoldDownMatrix->setShowBorders(false);
    pFLayout->addWidget(FoldDownMatrix, 1);
    FoldDownTab = splitPage("FoldDownTab", FDownList, pFRight);
    AddPage(FoldDownTab, QStringLiteral("Fold down"));

    // Group formats and their roles.
    FrmtList = new COutlineView(QStringLiteral("FrmtList"),
                                {{QStringLiteral("Format"), QStringLiteral("Format"), true, 200}}, nullptr);
    FrmtList->SetMenu(FormatMenu);
    QWidget* pRRight = new QWidget();
    auto* pRLayout = new QVBoxLayout(pRRight);
    RoleList = new CRowTableView(QStringLiteral("RoleList"), MonCntlRoleColumns(), pRRight);
    RoleList->SetMenu(RoleMenu);
    pRLayout->addWidget(RoleList, 1);
    auto* pRBar = new QHBoxLayout();
    MoveUp = new QPushButton(QStringLiteral("Move up"), pRRight);
    MoveUp->setObjectName(QStringLiteral("MoveUp"));
    MoveDown = new QPushButton(QStringLiteral("Move down"), pRRight);
    MoveDown->setObjectName(QStringLiteral("MoveDown"));
    UnAssTxt = new QLabel(pRRight);
    UnAssTxt->setObjectName(QStringLiteral("UnAssTxt"));
    // Enabled once a role of a custom format is selected.
    MoveUp->setEnabled(false);
    MoveDown->setEnabled(false);
    pRBar->addWidget(MoveUp);
    pRBar->addWidget(MoveDown);
    pRBar->addWidget(UnAssTxt, 1);
    pRLayout->addLayout(pRBar);
    GroupFormatsTab = splitPage("GroupFormatsTab", FrmtList, pRRight);
    AddPage(GroupFormatsTab, QStringLiteral("Group formats"));

    // Remote units.
    std::vector<SViewColumn> pultColumns = {{QStringLiteral("Name"), QStringLiteral("Name"), true, 140},
                                            {QStringLiteral("ID"), QStringLiteral("ID"), true, 50},
                                            {QStringLiteral("SN"), QStringLiteral("SN"), false, 90}};
    PultList = new COutlineView(QStringLiteral("PultList"), pultColumns, nullptr);
    PultList->SetMenu(PultMenu);
    PultList->setMinimumWidth(300);
    PultList->setItemsExpandable(false);
    PultList->setRootIsDecorated(false);
    PultSwitch = new CRowTableView(QStringLiteral("PultSwitch"), MonCntlPultSwitchColumns(), nullptr);
    PultSwitch->SetMenu(SwitchMenu);
    PultTab = splitPage("PultTab", PultList, PultSwitch);
    AddPage(PultTab, QStringLiteral("Remote units"));

    // The LYRAST outline reuses the remote-unit columns with a wider name column.
    pultColumns[0].width = 190;  // "Control Room 4 (Inactive)"
    LyraStList = new COutlineView(QStringLiteral("LyraStList"), pultColumns, nullptr);
    LyraStList->SetMenu(PultMenu);
    LyraStList->setMinimumWidth(350);
    LyraStList->setRootIsDecorated(false);
    LyraStSwitch = new CRowTableView(QStringLiteral("LyraStSwitch"), MonCntlLyraStSwitchColumns(), nullptr);
    LyraStSwitch->SetMenu(SwitchMenu);
    m_pViewBasedTableHandler = new ViewBasedTableHandler(this);
    LyraStudioTab = splitPage("LyraStudioTab", LyraStList, LyraStSwitch);
    m_LyraStudioTitle = QStringLiteral("LYRAST front panel");
    m_pLyraStudioPage = LyraStudioTab;
    AddPage(LyraStudioTab, m_LyraStudioTitle);

    // Every view gets this window as its source, and each lambda passes its own view, so one
    // handler serves all outlines and one serves all tables.
    for (COutlineView* p : {GroupList, FrmtList, PultList, LyraStList}) {
        p->SetSource(this);
        connect(p, &COutlineView::SelectionChanged, this, [this, p] { OutlineSelectionDidChange(p); });
    }
    for (CRowTableView* p : {ChanList, FDownList, RoleList, PultSwitch, LyraStSwitch}) {
        p->SetSource(this);
        connect(p, &CRowTableView::SelectionChanged, this, [this, p] { TableSelectionDidChange(p); });
    }
    // The bool passed is true on collapse and false on expand.
    connect(FrmtList, &COutlineView::ItemCollapsed, this,
            [this](COutlineNode* n) { FormatFolderToggled(n, true); });
    connect(FrmtList, &COutlineView::ItemExpanded, this,
            [this](COutlineNode* n) { FormatFolderToggled(n, false); });
    connect(MoveUp, &QPushButton::clicked, this, [this] { RoleMove(true); });
    connect(MoveDown, &QPushButton::clicked, this, [this] { RoleMove(false); });
    for (QComboBox* p : {FDownIn, FDownOut})
        connect(p, QOverload<int>::of(&QComboBox::activated), this, [this, p] { FDownFormatAct(p); });
    // activated fires only on a user choice, so the setCurrentIndex call in UpdateDevList does not
    // come back here.
    connect(SelectUnitPopUp, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { SelectUnit(i); });
    connect(EnableMonitorBox, &QCheckBox::clicked, this, [this](bool b) { EnableMonitor(b); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { Remove(); });
    connect(ImportButton, &QPushButton::clicked, this, [this] { Import(); });
    resize(1200, 640);
}

void MonCntlConf::viewDidLoad()
{
    // The flag is set before the checks below, so a load that stops early is not tried again.
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    m_IsLyraStudio = false;
    m_bSelReady = false;
    m_pVlProfMan = m_Host.GetProfMan();
    if (!m_pVlProfMan)
        return;
    m_pVlProfParams = m_pVlProfMan->GetProfParams(VL_PROFILE_MAIN);
    m_pVlGroups = m_pVlProfMan->GetGroups();
    m_pVlPultConf = m_pVlProfMan->GetPultConfig();
    // If any profile object is missing, the views stay empty and the callback object is never
    // created.
    if (!m_pVlProfParams || !m_pVlGroups || !m_pVlPultConf)
        return;
    ChanListContents().clear();
    EnableMonitorBox->setChecked(m_pVlProfMan->IsMonitorEnabled(VL_PROFILE_MAIN));
    m_pRoot = GroupObj::initWithData(nullptr, 0x8000, {}, {}, {});
    // The root goes to the model before UpdGrView fills it, and ReloadData then refreshes the
    // whole view.
    GroupList->Model()->SetRoot(m_pRoot);
    UpdGrView();
    GroupList->Model()->ReloadData();
    GroupList->expandAll();
    UpdateDevList();
    m_IsLyraStudio = IsLyraStudioUnit();
    // The LYRAST front-panel tab is kept only when the chosen main unit is of that type.
    if (!m_IsLyraStudio)
        MainTabView->removeTab(MainTabView->indexOf(LyraStudioTab));
    UpdFoldDownView();
    UpdFoldDownMatrix();
    FDownIn->clear();
    FDownOut->clear();
    UpdFormatView(true);
    const std::unique_ptr<QSettings> pStore(NewVlPreferences());
    // Collapsed format folders are stored by name. Every folder whose name is not in the list is
    // expanded, so folders open by default.
    const QStringList collapsed = pStore->value(QLatin1String(kCollapsedKey)).toStringList();
    if (m_pFrmtRoot)
        for (int i = 0; i < m_pFrmtRoot->ChildCount(); ++i) {
            GroupObj* pFolder = m_pFrmtRoot->GroupChild(i);
            if (!collapsed.contains(pFolder->nsName))
                FrmtList->expand(FrmtList->Model()->IndexOf(pFolder));
        }
    UpdPultList(true);
    UpdLyraStList(true);
    LyraStList->Model()->ReloadData();
    // Created last, after every view has its contents.
    m_pMonCntlCBack = std::make_unique<CMonCntlCBack>(this);
}

void MonCntlConf::viewDidDisappear()
{
    if (m_bDisappeared)
        return;
    m_bDisappeared = true;
    // The callback object goes first, then the models let go of their roots before the trees are
    // emptied.
    m_pMonCntlCBack.reset();
    for (COutlineView* p : {GroupList, FrmtList, PultList, LyraStList})
        if (p)
            p->Model()->SetRoot(nullptr);
    if (m_pRoot)
        m_pRoot->removeChildren();
    if (m_pFrmtRoot)
        m_pFrmtRoot->removeChildren();
    if (m_pPultRoot)
        m_pPultRoot->removeChildren();
    if (m_pLyraStRoot)
        m_pLyraStRoot->removeChildren();
    m_pCopyLayer.reset();
    m_nCopyLayer = 0;
}

void MonCntlConf::closeEvent(QCloseEvent* pEvent)
{
    viewDidDisappear();
    QWidget::closeEvent(pEvent);
}

void MonCntlConf::keyPressEvent(QKeyEvent* pEvent)
{
    // Escape aborts an edit in progress instead of going to the default handling.
    if (pEvent->key() == Qt::Key_Escape) {
        cancelOperation();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

void MonCntlConf::UpdateDevList()
{
    IVlInvent* pInvent = m_Host.GetInvent();
    if (!pInvent || !m_pVlGroups)
        return;
    SelectUnitPopUp->clear();
    int selection = -1;
    bool bSelReady = false;
    int count = 0;
    const std::wstring mainKey = m_pVlGroups->GetMainUnit();
    // Item data holds the inventory index, not the popup row. For example, with device 0 a PEN and
    // device 1 a MIRA, popup row 0 carries data 1.
    for (uint32_t i = 0; i < pInvent->GetNumDevices(); ++i) {
        SDevInfo* pDev = pInvent->GetDeviceByIndex(i);
        if (!pDev || !pDev->connected || !IsMainUnitType(pDev->devType))
            continue;
        IVlParams* pParams = nullptr;
        uint32_t linkState = 0;
        const bool bUsable = m_Host.GetDeviceUnit(pDev, &pParams, &linkState) && pParams;
        const bool bReady = bUsable && linkState == ULS_READY;
        // No suffix when ready, ", Disabled" when the unit has parameters but its link is not
        // ready, and ", Not supported" when no parameters are available.
        const QString suffix =
            bUsable ? (bReady ? QString() : QStringLiteral(", Disabled")) : QStringLiteral(", Not supported");
        const QString title = QStringLiteral("%1, ID: %2, SN: %3%4")
                                  .arg(VlString2QString(pDev->unitName))
                                  .arg(static_cast<uint32_t>(pDev->unitId))
                                  .arg(VlString2QString(pDev->serial), suffix);
        SelectUnitPopUp->addItem(title, static_cast<int>(i));
        if (!bReady)
            SelectUnitPopUp->setItemData(count, 0, Qt::UserRole - 1);  // the item cannot be chosen
        // The profile's main unit is found by serial number. When none matches, selection stays -1
        // and the popup shows no choice.
        if (mainKey == pDev->serial) {
            selection = count;
            bSelReady = bReady;
        }
        ++count;
    }
    m_bSelReady = bSelReady;
    UpdPlaceholders();
    // These controls follow only whether the profile's main unit is present and ready, not
    // whichever item the user clicked.
    for (QWidget* p :
         std::initializer_list<QWidget*>{GroupList, ChanList, EnableMonitorBox, FDownList, FDownIn, FDownOut,
                                         PultList, LyraStList, PultSwitch, LyraStSwitch})
        p->setEnabled(m_bSelReady);
    SelectUnitPopUp->setCurrentIndex(selection);
    if (GroupObj* pNode = SelectedGroupNode())
        UpdateChanList(pNode, true, -1);
}

int MonCntlConf::GetCurrentUnit(SDevInfo** ppDevice, IVlParams** ppParams)
{
    IVlInvent* pInvent = m_Host.GetInvent();
    if (!pInvent)
        return -1;
    // Returns -1 with both outputs nulled when nothing is selected; otherwise it returns the
    // inventory index stored in the item.
    const int k = SelectUnitPopUp->currentIndex();
    if (k < 0) {
        if (ppDevice)
            *ppDevice = nullptr;
        if (ppParams)
            *ppParams = nullptr;
        return k;
    }
    const int tag = SelectUnitPopUp->itemData(k).toInt();
    if (ppDevice) {
        SDevInfo* pDev = pInvent->GetDeviceByIndex(static_cast<uint32_t>(tag));
        *ppDevice = pDev;
        // Parameters are looked up only when the device is also asked for and exists, and only for
        // a connected device.
        if (ppParams && pDev) {
            *ppParams = nullptr;
            IVlParams* pParams = nullptr;
            if (pDev->connected && m_Host.GetDeviceUnit(pDev, &pParams, nullptr))
                *ppParams = pParams;
        }
    }
    return tag;
}

void MonCntlConf::SelectUnit(int item)
{
    if (!m_pVlGroups || !m_Host.GetInvent())
        return;
    // An out-of-range item leaves the current choice as it is.
    if (item >= 0 && item < SelectUnitPopUp->count())
        SelectUnitPopUp->setCurrentIndex(item);
    SDevInfo* pDev = nullptr;
    GetCurrentUnit(&pDev, nullptr);
    if (!pDev)
        return;
    std::wstring key = pDev->serial;
    const tVlResult result = m_pVlGroups->SetMainUnit(key, false, -1);
    if (result == VL_E_INVALIDARG)
        m_Services.ShowAlert(this, QStringLiteral("Invalid unit selection"),
                             QStringLiteral("The selected unit is incompatible with the current profile.\n\n"
                                            "Returning to previous selection."),
                             {}, IVlUiServices::ALERT_WARNING);
    // The popup is rebuilt from the profile's main unit, so a rejected choice returns to the
    // previous selection.
    UpdateDevList();
}

bool MonCntlConf::IsLyraStudioUnit()
{
    SDevInfo* pDev = nullptr;
    GetCurrentUnit(&pDev, nullptr);
    return pDev && pDev->devType == L"LYRAST";
}

void MonCntlConf::EnableMonitor(bool bOn)
{
    // The box follows the profile's report, so it always shows the profile's state.
    if (m_pVlProfMan)
        m_pVlProfMan->EnableMonitor(VL_PROFILE_MAIN, bOn, false);
    // Reads back the profile's state, which may differ from the clicked state.
    if (m_pVlProfMan)
        EnableMonitorBox->setChecked(m_pVlProfMan->IsMonitorEnabled(VL_PROFILE_MAIN));
}

void MonCntlConf::Remove()
{
    if (!m_pVlGroups)
        return;
    const std::vector<int32_t> ids = m_pVlGroups->GetUnusedGroups();
    if (ids.empty())
        return;
    QString list;
    // Groups with no definition or no name are left out of the text but still counted in the
    // title.
    for (int32_t id : ids) {
        GROUP_DEF* pGroup = m_pVlGroups->GetGroup(static_cast<uint32_t>(id), nullptr);
        if (!pGroup || !pGroup->name)
            continue;
        if (!list.isEmpty())
            list += QStringLiteral(", ");
        list += QStringLiteral("'%1'").arg(VlString2QString(*pGroup->name));
        // The list stops growing once it reaches 1501 characters, ending with ", ...".
        if (list.size() >= 1501) {
            list += QStringLiteral(", ...");
            break;
        }
    }
    const int answer = m_Services.ShowAlert(
        this,
        QStringLiteral("Do you want to remove %1 unused groups?").arg(static_cast<qlonglong>(ids.size())),
        QStringLiteral("This cannot be undone.\n\nThese groups will be removed: \n") + list,
        {QStringLiteral("Remove"), QStringLiteral("Cancel")}, IVlUiServices::ALERT_WARNING);
    // Only an answer of 1 removes the groups; any other answer leaves them.
    if (answer == 1)
        m_pVlGroups->RemoveUnusedGroups();
}

void MonCntlConf::SetDocument(const QString& fileName, bool bEdited)
{
    const QString title = QStringLiteral("Monitor Profile");
    // "[*]" is Qt's placeholder for the modified mark, shown while setWindowModified is true.
    setWindowTitle((fileName.isEmpty() ? title : title + QStringLiteral(" - ") + fileName) +
                   QStringLiteral("[*]"));
    setWindowModified(bEdited);
}

void MonCntlConf::Import()
{
    PerformSegue(QStringLiteral("ImportSegue"), nullptr);
}

void MonCntlConf::PerformSegue(const QString& identifier, const std::shared_ptr<GroupObj>& pSender)
{
    if (!m_pVlGroups)
        return;
    if (identifier == QLatin1String("BMngtPresetSegue")) {
        if (!pSender)
            return;
        auto* pDialog = new BassMngtPreset(this);
        // Each dialog deletes itself on close. The editor keeps only a pointer to the most recent
        // one.
        pDialog->setAttribute(Qt::WA_DeleteOnClose);
        m_pBMngtPreViewCntl = pDialog;
        pDialog->setReference(m_pVlProfMan, m_pVlGroups->GetGroup(pSender->nGrID, nullptr));
        pDialog->show();
    } else if (identifier == QLatin1String("GrpFrmtGenSegue")) {
        OpenFormatGenerator();
    } else if (identifier == QLatin1String("ImportSegue")) {
        // One dialog at a time works on the one import copy.
        if (m_pImportViewCntl && m_pImportViewCntl->isVisible()) {
            m_pImportViewCntl->raise();
            m_pImportViewCntl->activateWindow();
            return;
        }
        auto* pDialog = new ImpProf(m_Host, m_Services, this);
        pDialog->setAttribute(Qt::WA_DeleteOnClose);
        // The QPointer makes the callback do nothing once the editor is gone.
        pDialog->SetPresenter([pSelf = QPointer<MonCntlConf>(this)] {
            if (pSelf)
                pSelf->NewFormatCreated();
        });
        m_pImportViewCntl = pDialog;
        pDialog->open();  // modal to the editor
    }
}

void MonCntlConf::MenuNeedsUpdate(QMenu* pMenu)
{
    pMenu->clear();
    // The submenus from the previous showing are deleted along with the actions.
    qDeleteAll(pMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    // With no ready main unit or no groups object, the menu opens empty.
    if (!m_bSelReady || !m_pVlGroups)
        return;
    if (pMenu == GroupMenu)
        UpdGroupMenu(pMenu);
    else if (pMenu == ChanMenu)
        UpdChanMenu(pMenu);
    else if (pMenu == FDownMenu)
        UpdFDownMenu(pMenu);
    else if (pMenu == FormatMenu)
        UpdGroupFormatMenu(pMenu);
    else if (pMenu == RoleMenu)
        UpdRoleMenu(pMenu);
    else if (pMenu == PultMenu)
        UpdPultMenu(pMenu);
    else if (pMenu == SwitchMenu)
        UpdSwitchMenu(pMenu);
}

void MonCntlConf::UpdPlaceholders()
{
    // Without a ready main unit the menus are empty: the line says what comes first.
    const QString first = QStringLiteral("Choose a ready main unit above");
    auto line = [&](bool bEmpty, const char* pcText) {
        // Returns no text when the list has content, the hint when a ready unit is chosen, and the
        // choose-a-unit line otherwise.
        return !bEmpty ? QString() : m_bSelReady ? QString::fromLatin1(pcText) : first;
    };
    // The talkback line is always there; monitors are the nodes with parts.
    bool bMonitor = false;
    // Stops at the first top-level node with a child list.
    for (int i = 0; m_pRoot && i < m_pRoot->ChildCount() && !bMonitor; ++i)
        bMonitor = m_pRoot->GroupChild(i)->HasChildList();
    GroupList->SetPlaceholder(line(!bMonitor, "Right-click to add a monitor"));
    FDownList->SetPlaceholder(line(FDownListContents().isEmpty(), "Right-click to add a fold-down matrix"));
    PultList->SetPlaceholder(
        line(!m_pPultRoot || m_pPultRoot->ChildCount() == 0, "Right-click to attach a remote unit"));
}

QString MonCntlConf::FoldDownFirstText()
{
    return QStringLiteral("Add a fold-down matrix on the Fold down tab");
}

void MonCntlConf::cancelOperation()
{
    // Stops at the first view whose edit was aborted, so one Escape ends one edit.
    for (QAbstractItemView* p :
         std::initializer_list<QAbstractItemView*>{GroupList, ChanList, FDownList, PultList, LyraStList})
        if (AbortEditing(p))
            return;
}

void MonCntlConf::PostAlert(const QString& title, const QString& text)
{
    QPointer<MonCntlConf> pSelf(this);
    // The alert is shown from the event loop after the current handler returns, and not at all if
    // the window is gone by then.
    QTimer::singleShot(0, this, [pSelf, title, text] {
        if (pSelf)
            pSelf->m_Services.ShowAlert(pSelf, title, text, {}, IVlUiServices::ALERT_WARNING);
    });
}

// ---------------------------------------------------------------------------------------------
// Helpers.

GroupObj* MonCntlConf::SelectedGroupNode() const
{
    return GroupList ? static_cast<GroupObj*>(GroupList->SelectedNode()) : nullptr;
}

int MonCntlConf::ProfIndex(uint32_t id, uint32_t channel)
{
    uint32_t index = 0;
    // Returns -1 when there are no profile parameters or the ID and channel pair has no index.
    if (!m_pVlProfParams || m_pVlProfParams->GetParamIndex(id, channel, &index) != PR_DONE)
        return -1;
    return static_cast<int>(index);
}

float MonCntlConf::ProfValue(uint32_t id, uint32_t channel, float fallback, bool* pbExists)
{
    const int index = ProfIndex(id, channel);
    float v = fallback;
    // The fallback is returned whenever the index or the read fails; pbExists reports which case
    // happened and is optional.
    const bool bOk =
        index >= 0 && m_pVlProfParams->GetParam(static_cast<uint32_t>(index), &v, nullptr) == PR_DONE;
    if (pbExists)
        *pbExists = bOk;
    return bOk ? v : fallback;
}

void MonCntlConf::ProfSet(uint32_t id, uint32_t channel, float value)
{
    const int index = ProfIndex(id, channel);
    if (index >= 0)
        WriteParam(m_pVlProfParams, static_cast<uint32_t>(index), value);
}

QString MonCntlConf::EnumText(uint32_t id, uint32_t channel)
{
    uint32_t index = 0;
    PARAM_DEF def;
    float v = 0.0f;
    if (!m_pVlProfParams || m_pVlProfParams->GetParamIndex(id, channel, &index) != PR_DONE ||
        m_pVlProfParams->GetParamDef(index, &def) != PR_DONE ||
        m_pVlProfParams->GetParam(index, &v, nullptr) != PR_DONE)
        return {};
    // The stored value is truncated to a label index. A value of 2.0 with def.max 3 gives
    // labels[2]; negative values, values above max, or a missing label table give empty text.
    const int n = static_cast<int>(v);
    if (n < 0 || static_cast<float>(n) > def.max || !def.labels)
        return {};
    return VlString2QString(def.labels[n]);
}

bool MonCntlConf::EqAvailable(IVlParams* pUnit)
{
    uint32_t index = 0;
    // The unit's support is probed by checking its capability for the value 1.0 on the
    // EQ-available parameter.
    return pUnit && pUnit->GetParamIndex(kPidEqAvailable, 0, &index) == PR_DONE &&
           !ParamUnavailable(pUnit->CheckCaps(index, 1.0f, 0));
}

bool MonCntlConf::ParseNumber(const QString& text, float* pValue)
{
    // A sign or a point alone is no number (the shared parser reads it as 0).
    const QString t = text.trimmed();
    // At least one digit must be present, so "-" and "." fail here while "-3.5" goes on to the
    // parser.
    if (std::none_of(t.begin(), t.end(),
                     [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return false;
    return CConversions::String2Float(t.toUtf8().constData(), pValue);
}

bool MonCntlConf::WriteClamped(IVlParams* pParams, uint32_t index, const QString& text)
{
    float v = 0.0f;
    PARAM_DEF def;
    if (!pParams || !ParseNumber(text, &v) || pParams->GetParamDef(index, &def) != PR_DONE)
        return false;
    // The value is clamped into the usable range; with usableMin -20 and usableMax 10, the text
    // "15" writes 10. Text that is no number, or a missing definition, writes nothing and returns
    // false.
    v = std::min(std::max(v, def.usableMin), def.usableMax);
    WriteParam(pParams, index, v);
    return true;
}
