// The editor over the real inventory, unit library and profile, with the main unit played by the
// unit emulator: the unit is listed but disabled until it is ready, then it is the main unit and
// the controls come on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMenu>

#include "app/ui/monconf/MonCntlConf.h"
#include "app/ui/monconf/MonCntlHost.h"
#include "tests/support/UnitRig.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui_devlist/DeviceListFixture.h"
#include "tests/ui_monconf/EditorUser.h"

namespace {

// The inventory and the profile over emulated units, and the editor over them.
class MonConfEmulator : public UnitRigTest {
protected:
    void Open()
    {
        MakeInventory(true);
        m_pHost = std::make_unique<CMonCntlCoreHost>([this] { return Invent(); }, [this] { return Prof(); });
        m_pEditor = std::make_unique<MonCntlConf>(*m_pHost, m_Services);
    }
    void TearDown() override
    {
        m_pEditor.reset();
        UnitRigTest::TearDown();
    }

    std::unique_ptr<CMonCntlCoreHost> m_pHost;
    CRecordingUiServices m_Services;
    std::unique_ptr<MonCntlConf> m_pEditor;
};

// The main unit is listed but disabled while it is still starting; once ready it is the main
// unit and the controls come on.
TEST_F(MonConfEmulator, MainUnitIsDisabledUntilReadyThenTheEditorWorks)
{
    ASSERT_TRUE(StartUnits({{"KALO", "EMU101", "Control", 7, "127.0.0.1"}}));
    Open();
    MonCntlConf* pEditor = m_pEditor.get();
    QStringList seen;
    QObject::connect(
        pEditor->SelectUnitPopUp->model(), &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int first, int) { seen << pEditor->SelectUnitPopUp->itemText(first); });
    EXPECT_EQ(pEditor->SelectUnitPopUp->count(), 0);

    HoldStart(0);
    ASSERT_TRUE(StartConnect(0));
    ASSERT_TRUE(Wait([&] { return pEditor->SelectUnitPopUp->count() == 1; }));
    std::wstring key = L"EMU101";
    ASSERT_EQ(Prof()->GetGroups()->SetMainUnit(key, false, 0), VL_OK);
    EXPECT_EQ(pEditor->SelectUnitPopUp->itemText(0), QStringLiteral("Control, ID: 7, SN: EMU101, Disabled"));
    EXPECT_FALSE(pEditor->m_bSelReady);
    ReleaseStart(0);
    ASSERT_TRUE(Wait([&] { return pEditor->m_bSelReady; }))
        << pEditor->SelectUnitPopUp->currentText().toStdString();
    EXPECT_EQ(pEditor->SelectUnitPopUp->currentText(), QStringLiteral("Control, ID: 7, SN: EMU101"));
    EXPECT_TRUE(seen.contains(QStringLiteral("Control, ID: 7, SN: EMU101, Disabled")))
        << seen.join('|').toStdString();
    EXPECT_TRUE(pEditor->GroupList->isEnabled());
    EXPECT_TRUE(pEditor->ChanList->isEnabled());
}

// A Pult remote played by the emulator: attached from the editor's menu, then identified, given
// an LED intensity, a new ID and a new name, each reaching that unit on the wire.
TEST_F(MonConfEmulator, PultRemoteIsAttachedIdentifiedDimmedAndRenamed)
{
    ASSERT_TRUE(StartUnits(
        {{"KALO", "EMU101", "Control", 7, "127.0.0.1"}, {"PEN", "EMU201", "Desk", 9, "127.0.0.2"}}));
    MakeInventory(true);
    for (size_t i = 0; i < m_vUnits.size(); ++i)
        ASSERT_TRUE(StartConnect(i));
    m_pHost = std::make_unique<CMonCntlCoreHost>([this] { return Invent(); }, [this] { return Prof(); });
    m_pEditor = std::make_unique<MonCntlConf>(*m_pHost, m_Services);
    MonCntlConf* pEditor = m_pEditor.get();
    CMonCntlCoreHost& host = *m_pHost;
    auto ready = [&](const wchar_t* serial) {
        uint32_t link = 0;
        IVlParams* pParams = nullptr;
        return host.GetDeviceUnit(Invent()->FindDevInfo(serial), &pParams, &link) && pParams && link == 7;
    };
    ASSERT_TRUE(Wait([&] { return ready(L"EMU101") && ready(L"EMU201"); }));
    std::wstring key = L"EMU101";
    ASSERT_EQ(Prof()->GetGroups()->SetMainUnit(key, false, 0), VL_OK);
    ASSERT_TRUE(Wait([&] { return pEditor->m_bSelReady; }));
    auto& sims = m_vSims;

    ASSERT_TRUE(PickIn(pEditor->PultList, -1, QStringLiteral("Desk, ID: 9, SN: EMU201")));
    EXPECT_EQ(Prof()->GetPultConfig()->GetPultUnits()[0], L"EMU201");
    auto* pRow = static_cast<PultObj*>(pEditor->PultList->NodeAtRow(0));
    ASSERT_TRUE(pRow);
    EXPECT_EQ(pRow->nsName, QStringLiteral("Desk"));
    EXPECT_EQ(pRow->nsID, QStringLiteral("9"));

    ASSERT_TRUE(PickIn(pEditor->PultList, 0, QStringLiteral("Identify")));
    EXPECT_TRUE(Wait([&] { return sims[1]->GetIdentifyCount(0) > 0; }));
    EXPECT_EQ(sims[0]->GetIdentifyCount(0), 0u);

    // The brightest LED intensity the menu offers; the unit counts its steps from 1.
    pEditor->PultList->ContextClickRow(0);
    QApplication::processEvents();
    auto* pLedMenu = pEditor->PultMenu->findChild<QMenu*>(QStringLiteral("LedIntMenu"));
    ASSERT_TRUE(pLedMenu && !pLedMenu->actions().isEmpty()) << "no LED intensity for the remote";
    const auto nSteps = pLedMenu->actions().size();
    EXPECT_FALSE(pLedMenu->actions().back()->isChecked());
    sims[1]->ClearReceived(0);
    pLedMenu->actions().back()->trigger();
    pEditor->PultMenu->hide();
    const std::string word = "%sledint," + std::to_string(nSteps);
    EXPECT_TRUE(sims[1]->WaitForReceived(0, word, 20000)) << word;
    EXPECT_EQ(sims[1]->GetValue(0, "gledint", ""), std::to_string(nSteps));
    for (const auto& r : sims[0]->GetReceived(0))
        EXPECT_EQ(r.text.find("sledint"), std::string::npos) << "the main unit was dimmed: " << r.text;

    // The row's ID and name cells, typed in, reach the remote; the row then shows what it reports.
    struct SCellEdit {
        const char* item;
        const char* text;
        const char* wire;
        QString PultObj::*shown;
    };
    for (const SCellEdit& edit : {SCellEdit{"Change ID", "12", "%sdevid,12,'Desk'", &PultObj::nsID},
                                  SCellEdit{"Rename", "Booth", "%sdevid,12,'Booth'", &PultObj::nsName}}) {
        SCOPED_TRACE(edit.item);
        sims[1]->ClearReceived(0);
        ASSERT_TRUE(PickIn(pEditor->PultList, 0, QString::fromLatin1(edit.item)));
        ASSERT_TRUE(TypeIntoOpenEditor(pEditor->PultList, QString::fromLatin1(edit.text)))
            << "no cell open for typing";
        // The unit library sends the name and ID together from its loop: keep the loop turning.
        const auto received = [&] {
            std::string all;
            for (const auto& r : sims[1]->GetReceived(0))
                all += r.text + " ";
            return all;
        };
        EXPECT_TRUE(Wait([&] { return received().find(edit.wire) != std::string::npos; }))
            << edit.wire << " not in: " << received();
        EXPECT_TRUE(WaitUntil([&] {
            auto* pShown = static_cast<PultObj*>(pEditor->PultList->NodeAtRow(0));
            return pShown && pShown->*edit.shown == QString::fromLatin1(edit.text);
        }));
    }

    // Text with no digit, or a number no unit ID can be, is refused: nothing reaches the remote and
    // the cell shows the ID again. The next number goes through (and after everything refused).
    auto* pUnitRow = static_cast<PultObj*>(pEditor->PultList->NodeAtRow(0));
    ASSERT_TRUE(pUnitRow);
    const QModelIndex idCell = pEditor->PultList->Model()->IndexOf(pUnitRow, 1);
    sims[1]->ClearReceived(0);
    for (const char* text : {"-", "+", ".", "99999999999", "-3000000000"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(PickIn(pEditor->PultList, 0, QStringLiteral("Change ID")));
        ASSERT_TRUE(TypeIntoOpenEditor(pEditor->PultList, QString::fromLatin1(text)));
        EXPECT_EQ(pEditor->PultList->Model()->data(idCell, Qt::DisplayRole).toString(), QStringLiteral("12"));
    }
    ASSERT_TRUE(PickIn(pEditor->PultList, 0, QStringLiteral("Change ID")));
    ASSERT_TRUE(TypeIntoOpenEditor(pEditor->PultList, QStringLiteral("13")));
    EXPECT_TRUE(sims[1]->WaitForReceived(0, "%sdevid,13,'Booth'", 20000));
    for (const auto& r : sims[1]->GetReceived(0)) {
        if (r.text.find("devid") != std::string::npos) {
            EXPECT_NE(r.text.find("%sdevid,13,'Booth'"), std::string::npos) << r.text;
        }
    }
}

}  // namespace
