// The editor window: the main-unit list and selection, the enabled state, the LYRAST tab, the
// removal of unused groups, the registrations and a screenshot.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>

#include "app/ui/monconf/CMonCntlCBack.h"
#include "tests/ui_monconf/MonConfFixture.h"

namespace {

// Reads the enabled flag through the pop-up's model. Only a QStandardItemModel carries per-item
// flags here, so any other model, or an index with no item, counts as disabled.
bool ItemEnabled(QComboBox* pBox, int i)
{
    auto* pModel = qobject_cast<QStandardItemModel*>(pBox->model());
    return pModel && pModel->item(i) && pModel->item(i)->isEnabled();
}

// Renders every entry as its text, plus " [off]" when it cannot be picked. One list comparison
// then checks both the titles and which entries are selectable.
QStringList Items(QComboBox* pBox)
{
    QStringList v;
    for (int i = 0; i < pBox->count(); ++i)
        v << pBox->itemText(i) + (ItemEnabled(pBox, i) ? QString() : QStringLiteral(" [off]"));
    return v;
}

// The ten editor controls that the main-unit state switches together. Callers check them as one
// set and print each control's objectName when a check fails.
std::vector<QWidget*> TenControls(MonCntlConf* p)
{
    return {p->GroupList, p->ChanList, p->EnableMonitorBox, p->FDownList,  p->FDownIn,
            p->FDownOut,  p->PultList, p->LyraStList,       p->PultSwitch, p->LyraStSwitch};
}

}  // namespace

// Of the six devices, the two of types that are never a main unit and the one that is not
// connected are absent from the pop-up. The still-initialising unit is listed with ", Disabled"
// and the one without a unit record with ", Not supported", and both are off. The bound, ready
// unit comes first and is selected, so the editor reports itself ready.
TEST_F(MonConf, MainUnitList_TitlesSuffixesAndWhoIsListed)
{
    AddUnit(L"100001", L"KALO", 3);            // ready
    AddUnit(L"100002", L"SABA", 4, 3);         // connected, still initialising
    AddUnit(L"100003", L"MIRA", 5, 7, false);  // no unit record
    AddUnit(L"100004", L"PEN", 6);             // never a main unit
    AddUnit(L"100005", L"PENMOD", 7);          // never a main unit
    AddDevice(L"100006", L"KALO", 8);          // not connected
    Bind(L"100001");
    Open();
    // Titles take the form "Unit <serial>, ID: <id>, SN: <serial>". For example,
    // AddUnit(L"100001", L"KALO", 3) yields "Unit 100001, ID: 3, SN: 100001".
    EXPECT_EQ(Items(m_pEditor->SelectUnitPopUp),
              (QStringList{QStringLiteral("Unit 100001, ID: 3, SN: 100001"),
                           QStringLiteral("Unit 100002, ID: 4, SN: 100002, Disabled [off]"),
                           QStringLiteral("Unit 100003, ID: 5, SN: 100003, Not supported [off]")}));
    EXPECT_EQ(m_pEditor->SelectUnitPopUp->currentIndex(), 0);
    EXPECT_TRUE(m_pEditor->m_bSelReady);
    for (QWidget* p : TenControls(m_pEditor.get()))
        EXPECT_TRUE(p->isEnabled()) << p->objectName().toStdString();
}

TEST_F(MonConf, NoUsableMainUnit_TenControlsOffAndMenusEmpty)
{
    // Each case is one way of lacking a usable main unit. The link state only matters when bDevice
    // is set; the second case uses the same state as the initialising unit in the first test.
    struct CASE {
        const char* what;
        bool bDevice;
        uint32_t linkState;
    };
    const CASE cases[] = {{"no devices", false, 7}, {"main unit not ready", true, 3}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // The editor is dropped before the profile manager it was opened on is replaced. The
        // inventory and the host's units are emptied too, so the second case sees nothing left
        // over from the first.
        m_pEditor.reset();
        m_pProf = std::make_unique<CProfileManager>(
            &m_Invent, &m_Invent, [] {}, [](bool) {});
        // The host must point at the new manager, or Open would build the editor over the
        // destroyed one.
        m_Host.m_pProfMan = m_pProf.get();
        m_Invent.ClearDevices();
        m_Host.m_Units.clear();
        if (c.bDevice) {
            AddUnit(L"200001", L"KALO", 1, c.linkState);
            Bind(L"200001");
        }
        // A set and a monitor give the outline rows, so the empty menus below are not explained by
        // an empty outline.
        const uint32_t set = AddSet(L"Main", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {17, 18});
        AddMonitor(L"Control", {set});
        Open();
        EXPECT_FALSE(m_pEditor->m_bSelReady);
        // With no devices the pop-up has no current item (-1). The unready unit is listed and
        // current at 0, yet the editor still reports not ready.
        EXPECT_EQ(m_pEditor->SelectUnitPopUp->currentIndex(), c.bDevice ? 0 : -1);
        for (QWidget* p : TenControls(m_pEditor.get()))
            EXPECT_FALSE(p->isEnabled()) << p->objectName().toStdString();
        // The outline is filled, but no menu offers anything.
        EXPECT_GT(m_pEditor->GroupList->RowCount(), 0);
        for (int row : {-1, 0, 1})
            EXPECT_TRUE(MenuTitles(m_pEditor->GroupList, row).isEmpty()) << row;
        EXPECT_TRUE(MenuTitles(m_pEditor->ChanList, 0).isEmpty());
    }
}

// The second unit is connected but has no boards reported, so the profile cannot map the stereo
// set's channels 17 and 18 onto it, and choosing it is refused.
TEST_F(MonConf, RefusedUnit_AlertsAndReturnsToThePreviousOne)
{
    AddUnit(L"300001", L"KALO", 1);
    Bind(L"300001");
    AddSet(L"Out", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {17, 18});
    // A unit still starting that has not told its boards yet: the profile cannot map the
    // set's channels onto it.
    m_vUnits.push_back(MakeEditorUnit(L"", L"SABA", 2));
    SDevInfo* pDev =
        m_Invent.AddConnectedUnit(L"300002", L"SABA", 2, VL_STATUS_INITIALIZING, m_vUnits.back().get());
    m_Host.m_Units[pDev] = {m_vUnits.back().get(), 7};
    Open();
    ASSERT_EQ(m_pEditor->SelectUnitPopUp->count(), 2);
    // SelectUnit is the pop-up's own path. After the refusal the previous main unit stays bound,
    // one alert explains it, and the pop-up index is put back to 0 rather than left on the refused
    // entry.
    m_pEditor->SelectUnit(1);
    EXPECT_EQ(Groups().GetMainUnit(), L"300001");
    ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
    EXPECT_EQ(m_Services.m_vAlerts[0].title, QStringLiteral("Invalid unit selection"));
    EXPECT_EQ(m_Services.m_vAlerts[0].text,
              QStringLiteral("The selected unit is incompatible with the current "
                             "profile.\n\nReturning to previous selection."));
    EXPECT_EQ(m_pEditor->SelectUnitPopUp->currentIndex(), 0);
}

TEST_F(MonConf, LyraStudioTab_FollowsTheMainUnit)
{
    AddUnit(L"400001", L"KALO", 1);
    AddUnit(L"400002", L"LYRAST", 2);
    Bind(L"400001");
    Open();
    QTabWidget* pTabs = m_pEditor->MainTabView;
    // With an ordinary main unit there are four tabs, and indexOf returning a negative value shows
    // the LyraStudio tab is not among them.
    EXPECT_EQ(pTabs->count(), 4);
    EXPECT_LT(pTabs->indexOf(m_pEditor->LyraStudioTab), 0);
    // Rebinding while the editor is open is enough: the LYRAST main unit appends the tab as the
    // fifth (index 4) and sets the flag, and rebinding the first unit takes both away again.
    Bind(L"400002");
    EXPECT_TRUE(m_pEditor->m_IsLyraStudio);
    EXPECT_EQ(pTabs->indexOf(m_pEditor->LyraStudioTab), 4);
    Bind(L"400001");
    EXPECT_FALSE(m_pEditor->m_IsLyraStudio);
    EXPECT_LT(pTabs->indexOf(m_pEditor->LyraStudioTab), 0);
}

TEST_F(MonConf, RemoveUnused_ListsNamesUpTo1501CharactersThenRemoves)
{
    AddUnit(L"500001", L"KALO", 1);
    Bind(L"500001");
    // 40 unused sets with 48-character names: the list passes 1501 characters at the 30th.
    for (int i = 0; i < 40; ++i) {
        // Each name is 44 copies of one letter, cycling a to z, followed by 1000+i. For example,
        // i=0 gives 44 'a' then "1000", 48 characters in all. The number keeps names apart once
        // the letter repeats at i=26.
        const std::wstring name =
            std::wstring(44, L'a' + static_cast<wchar_t>(i % 26)) + std::to_wstring(1000 + i);
        AddSet(name.c_str(), GROUP_TYPE_INPUT_SET, FORMAT_STEREO);
    }
    // The monitor uses this set, so 40 of the 41 sets are unused.
    const uint32_t used = AddSet(L"Used", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO);
    AddMonitor(L"Control", {used});
    Open();
    m_Services.m_dAnswers.push_back(2);  // Cancel
    // Cancel removes nothing: the 40 groups are still there at the end of this step.
    m_pEditor->RemoveButton->click();
    ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
    const CRecordingUiServices::SAlert& a = m_Services.m_vAlerts[0];
    EXPECT_EQ(a.title, QStringLiteral("Do you want to remove 40 unused groups?"));
    EXPECT_EQ(a.buttons, (QStringList{QStringLiteral("Remove"), QStringLiteral("Cancel")}));
    const QString head = QStringLiteral("This cannot be undone.\n\nThese groups will be removed: \n");
    ASSERT_TRUE(a.text.startsWith(head));
    const QString list = a.text.mid(head.size());
    EXPECT_TRUE(list.endsWith(QStringLiteral(", ...")));
    // Entries are 50 characters joined by ", ": the 29th reaches 1501.
    EXPECT_EQ(list.count(QLatin1Char('\'')), 2 * 29);
    EXPECT_GE(list.size() - 5, 1501);
    EXPECT_EQ(Groups().GetUnusedGroups().size(), 40u);

    // Answer 1 accepts the question, and every unused group goes.
    m_Services.m_dAnswers.push_back(1);  // Remove
    m_pEditor->RemoveButton->click();
    EXPECT_TRUE(Groups().GetUnusedGroups().empty());
    // Nothing unused: no question.
    m_pEditor->RemoveButton->click();
    EXPECT_EQ(m_Services.m_vAlerts.size(), 2u);
}

TEST_F(MonConf, Closing_ReleasesAllFiveRegistrations)
{
    AddUnit(L"600001", L"KALO", 1);
    Bind(L"600001");
    // Snapshot of the two inventory registries' listener counts, taken before Open so the effect
    // of Open and Close can be compared against it.
    auto counts = [this] {
        CFakeVlInvent& inv = m_Invent;
        return std::vector<size_t>{inv.m_Callbacks.Count(), inv.m_ParamCallbacks.Count()};
    };
    const std::vector<size_t> before = counts();
    Open();
    CMonCntlCBack* pBack = m_pEditor->m_pMonCntlCBack.get();
    ASSERT_TRUE(pBack);
    for (uint32_t h : {pBack->GroupHandle(), pBack->ParamHandle(), pBack->InventHandle(),
                       pBack->InventParamHandle(), pBack->PultHandle()})
        EXPECT_NE(h, 0u);
    // Opening adds exactly one listener to each inventory registry, and Close must bring both
    // counts back to the snapshot.
    EXPECT_EQ(counts()[0], before[0] + 1);
    EXPECT_EQ(counts()[1], before[1] + 1);
    // The group, parameter and Pult registries take a new listener in the freed place.
    const uint32_t grpHandle = pBack->GroupHandle(), parHandle = pBack->ParamHandle(),
                   pultHandle = pBack->PultHandle();
    Close();
    EXPECT_EQ(counts(), before);
    // A do-nothing listener implementing all three interfaces, so one object can probe the group,
    // parameter and Pult registries in turn.
    struct CNull : IVlGrpCallback, IVlParCallback, IVlPultConfCallback {
        tVlResult GroupChanged(uint32_t, int32_t, int32_t) override { return 0; }
        tVlResult ProfileChanged(uint32_t, tProfiles) override { return 0; }
        tVlResult UnitParamChanged(uint32_t, uint32_t, float, std::wstring*) override { return 0; }
        void PultConfChanged(uint32_t, uint32_t, uint32_t, uint32_t, SPultSwitch) override {}
    } probe;
    // Each registry hands the probe the very handle the editor held. For example, if the editor's
    // group handle was 1, the probe gets 1, which proves Close released it.
    EXPECT_EQ(Groups().SetGrpCallback(&probe), grpHandle);
    EXPECT_EQ(m_pProf->GetProfParams(0)->SetVlParCallback(&probe), parHandle);
    EXPECT_EQ(m_pProf->GetPultConfig()->SetPultConfCallback(&probe), pultHandle);
    // The probe is a local, so it is released before it goes out of scope, leaving the registries
    // as the test found them.
    Groups().ReleaseGrpCallback(static_cast<int32_t>(grpHandle));
    m_pProf->GetProfParams(0)->ReleaseVlParCallback(parHandle);
    m_pProf->GetPultConfig()->ReleasePultConfCallback(static_cast<int32_t>(pultHandle));
}

TEST_F(MonConf, Screenshot_EditorWithAProfile)
{
    AddUnit(L"700001", L"KALO", 1);
    Bind(L"700001");
    // Monitor 0 is enabled in the profile before the editor opens, so the picture shows an active
    // monitor.
    ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
    const uint32_t in = AddSet(L"DAW", GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {1, 2});
    const uint32_t main = AddSet(L"Main speakers", GROUP_TYPE_OUTPUT_SET, 80, {17, 18, 19, 20, 21, 22});
    const uint32_t nf = AddSet(L"Nearfield", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {23, 24});
    AddMonitor(L"Control Room", {main, nf}, {in});
    Open();
    m_pEditor->resize(1280, 560);
    m_pEditor->GroupList->expandAll();
    // Every outline row is taken as a GroupObj. The row whose group id is the six-channel main set
    // is selected, so the channel list fills with its six channels.
    for (int r = 0; r < m_pEditor->GroupList->RowCount(); ++r)
        if (static_cast<GroupObj*>(m_pEditor->GroupList->NodeAtRow(r))->nGrID == main)
            m_pEditor->GroupList->SelectNode(m_pEditor->GroupList->NodeAtRow(r));
    // Lets pending layout and selection events run before the channel list is read and the window
    // is grabbed.
    ProcessEvents();
    EXPECT_EQ(m_pEditor->ChanListContents().size(), 6);
    Shoot(m_pEditor.get(), "monconf-editor.png");
    // The outline's text is drawn: dark pixels inside the groups outline.
    const QRect r = m_pEditor->GroupList->viewport()->geometry();
    const QImage outline = m_pEditor->GroupList->viewport()->grab().toImage();
    // Counts pixels with a grey level below 100 in the outline's own grab. More than 50 shows text
    // was drawn; the viewport width is printed on failure to help read a too-narrow outline.
    int dark = 0;
    for (int y = 0; y < outline.height(); ++y)
        for (int x = 0; x < outline.width(); ++x)
            if (qGray(outline.pixel(x, y)) < 100)
                ++dark;
    EXPECT_GT(dark, 50) << r.width();
}
