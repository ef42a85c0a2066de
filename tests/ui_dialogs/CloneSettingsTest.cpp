// The settings-cloning dialog over a fake inventory and a real settings object with fake units.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/core/settings/CVlSetup.h"
#include "app/core/settings/CVlStream.h"
#include "app/ui/clone/CloneSettings.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/core_settings/SettingsFakes.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/ui_shell/CScriptedUiServices.h"

namespace {

struct SUnitRow {
    const wchar_t* serial;
    const wchar_t* devType;
    int32_t unitId;
    uint32_t linkState;  // 7: ready
};

// The dialog is destroyed in TearDown while the inventory, setup and unit map reached through its
// env lambdas are still alive.
class CloneDialog : public ::testing::Test {
protected:
    void TearDown() override { m_pDialog.reset(); }

    // A connected device of the inventory with its unit record.
    SDevInfo* AddUnit(const SUnitRow& row)
    {
        // The unit name is "U-" plus the serial, which Item() rebuilds for comparisons.
        SDevInfo* pDev =
            m_Invent.AddDevice(row.serial, row.devType, row.unitId, std::wstring(L"U-") + row.serial);
        pDev->connected = true;
        m_vUnits.push_back(
            MakeNetworkUnit(row.serial, static_cast<uint32_t>(row.unitId), pDev->unitName, 4, row.devType));
        m_vUnits.back()->info.nLinkState = row.linkState;
        // fnDeviceUnit answers from this map, so a test can change a unit's link state or swap its
        // record through it.
        m_mUnits[pDev] = &m_vUnits.back()->info;
        return pDev;
    }
    void Open()
    {
        SCloneEnv env;
        env.fnInvent = [this]() -> IVlInvent* { return &m_Invent; };
        env.fnSetup = [this]() -> CVlSetup* { return &m_Setup; };
        env.fnDeviceUnit = [this](SDevInfo* pDev) -> SUnitInfo* {
            auto it = m_mUnits.find(pDev);
            return it == m_mUnits.end() ? nullptr : it->second;
        };
        // Counts each open request and loads m_vFile into m_Setup only when MakeFile has filled
        // it; an empty buffer leaves the setup without a file.
        env.fnOpenCloneFile = [this]() {
            ++m_nOpenFile;
            if (!m_vFile.empty()) {
                CVlStream stream(m_vFile.data(), static_cast<uint32_t>(m_vFile.size()));
                CFakeLoadingStatus sheet;
                ASSERT_EQ(m_Setup.LoadSetup(&stream, &sheet, true), VL_OK);
            }
        };
        m_pDialog = std::make_unique<CloneSettings>(env, m_Services);
        m_pDialog->show();
    }
    // A settings file holding these units' records, as another session saved it.
    void MakeFile(const std::vector<SUnitRow>& vRows)
    {
        // A separate host and setup build the file, so the dialog's own setup sees the records
        // only after they are loaded. Names get "F-" and every unit's mic gain at index 1 is -7.0.
        CFakeSetupHost host;
        host.m_pLayout = &m_Layout;
        std::vector<std::unique_ptr<FAKE_UNIT>> vUnits;
        for (const SUnitRow& row : vRows) {
            vUnits.push_back(MakeNetworkUnit(row.serial, static_cast<uint32_t>(row.unitId),
                                             std::wstring(L"F-") + row.serial, 4, row.devType));
            CFakeVlParams& p = *vUnits.back()->pParams;
            p.Store(p.IndexOf(kPidMicGain, 1), -7.0f);
            host.m_vUnits.push_back(&vUnits.back()->info);
        }
        CVlSetup setup(&host);
        ASSERT_EQ(setup.SaveSetupToBytes(&m_vFile), VL_OK);
    }
    static QStringList Items(const QComboBox* pPopUp)
    {
        QStringList items;
        for (int i = 0; i < pPopUp->count(); ++i)
            items << pPopUp->itemText(i);
        return items;
    }
    // activated is emitted by hand because setCurrentIndex alone emits only currentIndexChanged,
    // and the dialog would not see a user choice.
    static void Choose(QComboBox* pPopUp, const QString& text)
    {
        const int n = pPopUp->findText(text);
        ASSERT_GE(n, 0) << text.toStdString();
        pPopUp->setCurrentIndex(n);
        emit pPopUp->activated(n);
    }
    QStringList Targets() const { return Items(m_pDialog->TargetPopUp()); }
    QStringList Sources() const { return Items(m_pDialog->SourcePopUp()); }

    // m_Host is declared before m_Setup, which takes its address at construction.
    CFakeVlInvent m_Invent;
    CFakeLOParams m_Layout;
    CFakeSetupHost m_Host;
    CVlSetup m_Setup{&m_Host};
    CScriptedUiServices m_Services;
    // The units live behind unique_ptr, so the info pointers kept in m_mUnits stay valid when the
    // vector grows.
    std::vector<std::unique_ptr<FAKE_UNIT>> m_vUnits;
    std::map<SDevInfo*, SUnitInfo*> m_mUnits;
    std::vector<uint8_t> m_vFile;
    int m_nOpenFile = 0;
    std::unique_ptr<CloneSettings> m_pDialog;
};

// For example, serial K1 and id 2 give "U-K1, ID: 2, SN: K1".
QString Item(const wchar_t* serial, int32_t id)
{
    return QStringLiteral("U-%1, ID: %2, SN: %1").arg(QString::fromWCharArray(serial)).arg(id);
}

}  // namespace

TEST(CloneGroups, DeviceTypesFallIntoThreeGroupsAndPenIntoNone)
{
    // Matching is exact and case-sensitive: "kalo" and the empty type both fall into group 0 with
    // PEN and PENMOD.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"KALO", 1},   {L"MIRA", 1}, {L"TRI", 1},    {L"QUA", 1},  {L"QUAS", 1},   {L"LYRA", 1},
        {L"LYRAST", 2}, {L"SABA", 3}, {L"VOLHUB", 3}, {L"NOVA", 3}, {L"LYRAII", 3}, {L"MIRHUB", 3},
        {L"ZENHUB", 3}, {L"PEN", 0},  {L"PENMOD", 0}, {L"", 0},     {L"kalo", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CloneGroupOf(c.first), c.second) << QString::fromWCharArray(c.first).toStdString();
}

// Which ready units a target lists as sources, by compatibility group.
TEST_F(CloneDialog, SourcesAreTheTargetsCompatibleReadyUnits)
{
    // With Q1 as target the sources are the other group-1 units in inventory order; LS finds only
    // the other LYRAST, and S1 finds nothing because no other group-3 unit is connected.
    const SUnitRow units[] = {
        {L"Q1", L"QUA", 1, 7},  {L"K1", L"KALO", 2, 7}, {L"M1", L"MIRA", 3, 7},    {L"T1", L"TRI", 4, 7},
        {L"QS", L"QUAS", 5, 7}, {L"L1", L"LYRA", 6, 7}, {L"LS", L"LYRAST", 7, 7},  {L"LT", L"LYRAST", 8, 7},
        {L"S1", L"SABA", 9, 7}, {L"P1", L"PEN", 10, 7}, {L"PM", L"PENMOD", 11, 7},
    };
    for (const SUnitRow& u : units)
        AddUnit(u);
    Open();
    // PEN and PENMOD are never targets.
    EXPECT_EQ(Targets(),
              (QStringList{Item(L"Q1", 1), Item(L"K1", 2), Item(L"M1", 3), Item(L"T1", 4), Item(L"QS", 5),
                           Item(L"L1", 6), Item(L"LS", 7), Item(L"LT", 8), Item(L"S1", 9)}));
    ASSERT_EQ(m_pDialog->TargetPopUp()->currentText(), Item(L"Q1", 1));
    EXPECT_EQ(Sources(),
              (QStringList{Item(L"K1", 2), Item(L"M1", 3), Item(L"T1", 4), Item(L"QS", 5), Item(L"L1", 6)}));
    Choose(m_pDialog->TargetPopUp(), Item(L"LS", 7));
    EXPECT_EQ(Sources(), QStringList{Item(L"LT", 8)});
    Choose(m_pDialog->TargetPopUp(), Item(L"S1", 9));
    EXPECT_TRUE(Sources().isEmpty());
}

// Only a link state of exactly 7 counts; a unit that becomes ready joins at the next notice,
// and the chosen units stay chosen across the rebuild.
TEST_F(CloneDialog, OnlyReadyUnitsAreListedAndSelectionsSurviveARebuild)
{
    AddUnit({L"A", L"KALO", 1, 7});
    AddUnit({L"B", L"KALO", 2, 7});
    AddUnit({L"C", L"KALO", 3, 7});
    struct SState {
        const char* name;
        uint32_t linkState;
    };
    // Each of these values keeps D out; only 7 makes a unit ready.
    const SState notReady[] = {{"Initialising", 3},
                               {"Restarting", 0x1007},
                               {"Recovery", 0x407},
                               {"NotResponding", 0x10007},
                               {"NoLink", 0}};
    SDevInfo* pLate = AddUnit({L"D", L"KALO", 4, 7});
    Open();
    Choose(m_pDialog->TargetPopUp(), Item(L"B", 2));
    Choose(m_pDialog->SourcePopUp(), Item(L"C", 3));
    // Each Publish rebuilds both lists while B stays the target and C the source.
    for (const SState& s : notReady) {
        SCOPED_TRACE(s.name);
        m_mUnits[pLate]->nLinkState = s.linkState;
        m_Invent.Publish();
        EXPECT_FALSE(Targets().contains(Item(L"D", 4)));
        EXPECT_FALSE(Sources().contains(Item(L"D", 4)));
        EXPECT_EQ(m_pDialog->TargetPopUp()->currentText(), Item(L"B", 2));
        EXPECT_EQ(m_pDialog->SourcePopUp()->currentText(), Item(L"C", 3));
    }
    m_mUnits[pLate]->nLinkState = ULS_READY;
    m_Invent.Publish();
    // B is the target and is left out, so the ready D joins A and C.
    EXPECT_EQ(Sources(), (QStringList{Item(L"A", 1), Item(L"C", 3), Item(L"D", 4)}));
    EXPECT_EQ(m_pDialog->TargetPopUp()->currentText(), Item(L"B", 2));
    EXPECT_EQ(m_pDialog->SourcePopUp()->currentText(), Item(L"C", 3));

    // A hidden dialog no longer follows the inventory.
    m_pDialog->hide();
    m_mUnits[pLate]->nLinkState = 3;
    m_Invent.Publish();
    // Hidden, the dialog ignores the Publish, so D stays listed although it is no longer ready.
    EXPECT_TRUE(Sources().contains(Item(L"D", 4)));
}

TEST_F(CloneDialog, ConnectedSourceSettingsReachTheTarget)
{
    AddUnit({L"A", L"KALO", 1, 7});
    AddUnit({L"B", L"MIRA", 2, 7});
    // The source's gain at index 2 is set to -11.5 so the copy can be told apart from the target's
    // own value.
    CFakeVlParams& src = *m_vUnits[1]->pParams;
    src.Store(src.IndexOf(kPidMicGain, 2), -11.5f);
    Open();
    ASSERT_EQ(m_pDialog->TargetPopUp()->currentText(), Item(L"A", 1));
    ASSERT_EQ(m_pDialog->SourcePopUp()->currentText(), Item(L"B", 2));
    m_pDialog->CloneButton()->click();
    CFakeVlParams& dst = *m_vUnits[0]->pParams;
    EXPECT_EQ(dst.Value(dst.IndexOf(kPidMicGain, 2)), -11.5f);
    // The target's unit name is not overwritten by the source's.
    EXPECT_EQ(dst.Text(dst.IndexOf(kPidUnitName)), L"U-A");  // identity stays
    EXPECT_TRUE(m_Services.m_vAlerts.empty());
}

TEST_F(CloneDialog, FileRecordsIncludeTheTargetsOwn)
{
    AddUnit({L"A", L"KALO", 1, 7});
    AddUnit({L"B", L"KALO", 2, 7});
    // The file holds the target's own record, a SABA and a TRI; the SABA is left out by group,
    // while the target's own record counts as a source.
    MakeFile({{L"A", L"KALO", 1, 7}, {L"X", L"SABA", 5, 7}, {L"Y", L"TRI", 6, 7}});
    Open();
    m_pDialog->CloneFromFileButton()->click();
    EXPECT_TRUE(m_pDialog->OpenFileButton()->isEnabled());
    // Without a loaded file there is nothing to clone from, and Clone does nothing.
    EXPECT_TRUE(Sources().isEmpty());
    m_pDialog->CloneButton()->click();
    EXPECT_TRUE(m_vUnits[0]->pParams->m_vSetCalls.empty());

    m_pDialog->OpenFileButton()->click();
    EXPECT_EQ(m_nOpenFile, 1);
    EXPECT_EQ(Sources(),
              (QStringList{QStringLiteral("F-A, ID: 1, SN: A"), QStringLiteral("F-Y, ID: 6, SN: Y")}));
    m_pDialog->CloneButton()->click();
    CFakeVlParams& dst = *m_vUnits[0]->pParams;
    // The -7.0 written by MakeFile reaches the target.
    EXPECT_EQ(dst.Value(dst.IndexOf(kPidMicGain, 1)), -7.0f);
    EXPECT_TRUE(m_Services.m_vAlerts.empty());

    m_pDialog->CloneConnectedButton()->click();
    EXPECT_FALSE(m_pDialog->OpenFileButton()->isEnabled());
    // Back in connected mode the file records are gone and only the other connected KALO remains.
    EXPECT_EQ(Sources(), QStringList{Item(L"B", 2)});
}

// With nothing to clone from "Clone" is off and the dialog says why; once there is a source it
// is on again and the reason goes.
TEST_F(CloneDialog, NothingToCloneFrom_CloneIsOffAndTheDialogSaysWhy)
{
    // Each state must turn Clone off, show the note and give exactly this reason.
    auto expectOff = [this](const char* pWhy) {
        EXPECT_FALSE(m_pDialog->CloneButton()->isEnabled());
        EXPECT_TRUE(m_pDialog->SourceNote()->isVisible());
        EXPECT_EQ(m_pDialog->SourceNote()->text(), QString::fromUtf8(pWhy));
    };
    Open();
    {
        SCOPED_TRACE("no unit at all");
        expectOff("No connected unit to clone to.");
    }
    AddUnit({L"A", L"KALO", 1, 7});
    AddUnit({L"S", L"SABA", 2, 7});
    // Units added after Open appear only once the inventory publishes.
    m_Invent.Publish();
    ASSERT_EQ(m_pDialog->TargetPopUp()->currentText(), Item(L"A", 1));
    {
        SCOPED_TRACE("only a unit of another type");
        expectOff("No other unit of this type is connected.");
    }
    m_pDialog->CloneFromFileButton()->click();
    {
        SCOPED_TRACE("no settings file");
        expectOff("Open a settings file to clone from.");
    }
    // The file holds only a group-3 unit, so a KALO target finds nothing in it.
    MakeFile({{L"X", L"SABA", 5, 7}});
    m_pDialog->OpenFileButton()->click();
    ASSERT_EQ(m_nOpenFile, 1);
    {
        SCOPED_TRACE("a file without a unit of the type");
        expectOff("The settings file holds no unit of this type.");
    }
    m_pDialog->CloneButton()->click();
    // A disabled Clone that is clicked anyway must still write nothing.
    EXPECT_TRUE(m_vUnits[0]->pParams->m_vSetCalls.empty());

    m_pDialog->CloneConnectedButton()->click();
    AddUnit({L"B", L"MIRA", 3, 7});
    m_Invent.Publish();
    ASSERT_EQ(Sources(), QStringList{Item(L"B", 3)});
    EXPECT_TRUE(m_pDialog->CloneButton()->isEnabled());
    EXPECT_FALSE(m_pDialog->SourceNote()->isVisible());
    m_pDialog->CloneButton()->click();
    EXPECT_FALSE(m_vUnits[0]->pParams->m_vSetCalls.empty());
    EXPECT_TRUE(m_Services.m_vAlerts.empty());
}

// An older-family record offered to a parameter-list unit is refused before anything is
// written, and the dialog says so.
TEST_F(CloneDialog, ARefusedRecordShowsItsCode)
{
    // B's record is replaced by a serial unit set ready, so B is still listed but its record is of
    // the other kind. Clone must then write nothing and raise one alert with the code.
    AddUnit({L"A", L"KALO", 1, 7});
    SDevInfo* pOld = AddUnit({L"B", L"KALO", 2, 7});
    auto pSerial = MakeSerialUnit(20.0f, 195);
    pSerial->info.nLinkState = ULS_READY;
    m_mUnits[pOld] = &pSerial->info;
    Open();
    ASSERT_EQ(m_pDialog->SourcePopUp()->currentText(), Item(L"B", 2));
    m_pDialog->CloneButton()->click();
    EXPECT_TRUE(m_vUnits[0]->pParams->m_vSetCalls.empty());
    ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
    EXPECT_EQ(m_Services.m_vAlerts[0].title, QStringLiteral("Unable to clone the settings."));
    EXPECT_EQ(m_Services.m_vAlerts[0].text, QStringLiteral("Error code: 0x80004005"));
    // Destroyed here while pSerial, whose info m_mUnits still points to, is alive; TearDown would
    // run only after pSerial has gone.
    m_pDialog.reset();
}
