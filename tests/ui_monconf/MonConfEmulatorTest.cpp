// The editor over the real inventory, unit library and profile, with the main unit played by the
// unit emulator: the unit is listed but disabled until it is ready, then it is the main unit and
// the controls come on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMenu>

#include "app/core/CInventoryMaster.h"
#include "app/profile/model/CProfileManager.h"
#include "app/ui/monconf/MonCntlConf.h"
#include "app/ui/monconf/MonCntlHost.h"
#include "tests/peers/unitsim/CUnitSim.h"
#include "tests/support/EmulatedUnits.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui_devlist/DeviceListFixture.h"
#include "tests/ui_monconf/EditorUser.h"

namespace {

TEST(MonConfEmulator, MainUnitIsDisabledUntilReadyThenTheEditorWorks)
{
    // Loopback is the only interface the core looks at: the test needs nothing of the namespace
    // but loopback.
    const SEmulatedUnit unit{"KALO", "EMU101", "Control", 7, "127.0.0.1"};
    std::vector<std::unique_ptr<CUnitSim>> sims;
    SNetSettings settings;
    ASSERT_TRUE(StartEmulatedUnits({unit}, &sims, &settings));
    auto pInventory = std::make_unique<CInventoryMaster>([] {}, [](bool) {}, settings);
    auto pProfile = std::make_unique<CProfileManager>(
        pInventory.get(), pInventory.get(), [] {}, [](bool) {});
    CMonCntlCoreHost host([&] { return pInventory.get(); }, [&] { return pProfile.get(); });
    CRecordingUiServices services;
    auto pEditor = std::make_unique<MonCntlConf>(host, services);
    QStringList seen;
    QObject::connect(
        pEditor->SelectUnitPopUp->model(), &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int first, int) { seen << pEditor->SelectUnitPopUp->itemText(first); });
    EXPECT_EQ(pEditor->SelectUnitPopUp->count(), 0);

    SDevInfo reply = DiscoveryReplyOf(unit);
    ASSERT_EQ(pInventory->UpdateDevice(&reply), VL_OK);
    SDevInfo* pDev = pInventory->GetDeviceByIndex(0);
    ASSERT_TRUE(pDev);
    ASSERT_EQ(pInventory->AddUnit(nullptr, pDev), VL_OK);
    ASSERT_TRUE(
        WaitUntil([&] { return pEditor->SelectUnitPopUp->count() == 1; }, std::chrono::milliseconds(20000)));
    std::wstring key = L"EMU101";
    ASSERT_EQ(pProfile->GetGroups()->SetMainUnit(key, false, 0), VL_OK);
    ASSERT_TRUE(WaitUntil([&] { return pEditor->m_bSelReady; }, std::chrono::milliseconds(20000)))
        << pEditor->SelectUnitPopUp->currentText().toStdString();
    EXPECT_EQ(pEditor->SelectUnitPopUp->currentText(), QStringLiteral("Control, ID: 7, SN: EMU101"));
    EXPECT_TRUE(seen.contains(QStringLiteral("Control, ID: 7, SN: EMU101, Disabled")))
        << seen.join('|').toStdString();
    EXPECT_TRUE(pEditor->GroupList->isEnabled());
    EXPECT_TRUE(pEditor->ChanList->isEnabled());

    pEditor.reset();
    pProfile.reset();
    pInventory.reset();
    for (auto& pSim : sims)
        pSim->Stop();
}

// A Pult remote played by the emulator: attached from the editor's menu, then identified, given
// an LED intensity, a new ID and a new name, each reaching that unit on the wire.
TEST(MonConfEmulator, PultRemoteIsAttachedIdentifiedDimmedAndRenamed)
{
    const std::vector<SEmulatedUnit> units = {{"KALO", "EMU101", "Control", 7, "127.0.0.1"},
                                              {"PEN", "EMU201", "Desk", 9, "127.0.0.2"}};
    std::vector<std::unique_ptr<CUnitSim>> sims;
    SNetSettings settings;
    ASSERT_TRUE(StartEmulatedUnits(units, &sims, &settings));
    auto pInventory = std::make_unique<CInventoryMaster>([] {}, [](bool) {}, settings);
    auto pProfile = std::make_unique<CProfileManager>(
        pInventory.get(), pInventory.get(), [] {}, [](bool) {});
    for (const SEmulatedUnit& u : units) {
        SDevInfo reply = DiscoveryReplyOf(u);
        ASSERT_EQ(pInventory->UpdateDevice(&reply), VL_OK);
        ASSERT_EQ(pInventory->AddUnit(nullptr, pInventory->FindDevInfo(reply.serial)), VL_OK);
    }
    CMonCntlCoreHost host([&] { return pInventory.get(); }, [&] { return pProfile.get(); });
    CRecordingUiServices services;
    auto pEditor = std::make_unique<MonCntlConf>(host, services);
    auto ready = [&](const wchar_t* serial) {
        uint32_t link = 0;
        IVlParams* pParams = nullptr;
        return host.GetDeviceUnit(pInventory->FindDevInfo(serial), &pParams, &link) && pParams && link == 7;
    };
    ASSERT_TRUE(
        WaitUntil([&] { return ready(L"EMU101") && ready(L"EMU201"); }, std::chrono::milliseconds(20000)));
    std::wstring key = L"EMU101";
    ASSERT_EQ(pProfile->GetGroups()->SetMainUnit(key, false, 0), VL_OK);
    ASSERT_TRUE(WaitUntil([&] { return pEditor->m_bSelReady; }, std::chrono::milliseconds(20000)));

    ASSERT_TRUE(PickIn(pEditor->PultList, -1, QStringLiteral("Desk, ID: 9, SN: EMU201")));
    EXPECT_EQ(pProfile->GetPultConfig()->GetPultUnits()[0], L"EMU201");
    auto* pRow = static_cast<PultObj*>(pEditor->PultList->NodeAtRow(0));
    ASSERT_TRUE(pRow);
    EXPECT_EQ(pRow->nsName, QStringLiteral("Desk"));
    EXPECT_EQ(pRow->nsID, QStringLiteral("9"));

    ASSERT_TRUE(PickIn(pEditor->PultList, 0, QStringLiteral("Identify")));
    EXPECT_TRUE(
        WaitUntil([&] { return sims[1]->GetIdentifyCount(0) > 0; }, std::chrono::milliseconds(20000)));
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
        EXPECT_TRUE(WaitUntil([&] { return received().find(edit.wire) != std::string::npos; },
                              std::chrono::milliseconds(20000)))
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

    pEditor.reset();
    pProfile.reset();
    pInventory.reset();
    for (auto& pSim : sims)
        pSim->Stop();
}

}  // namespace
