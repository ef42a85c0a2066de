#pragma once
// A delegate with scripted desktop services, a core without GUI, MIDI, EuCon, units or network
// notices, and a preference store emptied before and after each test. A test that sets
// m_oUnitNet gets the unit library's own unit objects, reaching units over those settings.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QByteArray>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

#include "app/core/VlPreferences.h"
#include "app/core/settings/CVlSetup.h"
#include "app/ui/services/ProgramSettingsStore.h"
#include "app/ui/shell/AppDelegate.h"
#include "tests/support/PrivateConfigHome.h"
#include "tests/support/QuietCore.h"
#include "tests/ui_shell/CScriptedUiServices.h"

// Scripted services that can also act when an alert comes up (as the user would between tries).
class CHookedUiServices : public CScriptedUiServices {
public:
    std::function<void(const QString& title)> m_fnOnAlert;

    int ShowAlert(QWidget* pParent, const QString& title, const QString& text, const QStringList& buttons,
                  ALERT_STYLE eStyle) override
    {
        if (m_fnOnAlert)
            m_fnOnAlert(title);
        return CScriptedUiServices::ShowAlert(pParent, title, text, buttons, eStyle);
    }
};

class AppDelegateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        ClearStore();
    }
    void TearDown() override
    {
        m_pDelegate.reset();
        ClearStore();
    }

    static void ClearStore()
    {
        const std::unique_ptr<QSettings> pStore(NewVlPreferences());
        pStore->clear();
        pStore->sync();
    }
    static void StoreValue(const char* pcKey, const QVariant& value)
    {
        const std::unique_ptr<QSettings> pStore(NewVlPreferences());
        pStore->setValue(QLatin1String(pcKey), value);
        pStore->sync();
    }
    static QVariant ReadValue(const char* pcKey)
    {
        const std::unique_ptr<QSettings> pStore(NewVlPreferences());
        return pStore->value(QLatin1String(pcKey));
    }

    AppDelegate::SEnv MakeEnv()
    {
        AppDelegate::SEnv env;
        env.pServices = &m_Services;
        env.core.net.nReplyPort = 0;
        env.core.net.fnInterfaces = [](std::vector<SNetInterface>* pList) {
            pList->clear();
            return true;
        };
        if (m_oUnitNet)
            env.core.net = *m_oUnitNet;
        else
            env.core.fnUnitFactory = [](bool, const std::wstring&) -> CUnitMaster* { return nullptr; };
        env.core.fnGuiFactory = [this]() -> CGuiMaster* { return new CLayoutOnlyGui(&m_Layout); };
        env.core.fnMidiFactory = []() -> CMidiMaster* { return nullptr; };
        env.core.fnEuConFactory = []() -> CEuConMaster* { return nullptr; };
        env.core.fnNetChangeSource = [] { return std::unique_ptr<INetChangeSource>(new CQuietNetChanges); };
        env.core.fnTrace = [this](const char* step) { m_vTrace.push_back(std::string("core") + step); };
        env.fnTrace = [this](const char* step) { m_vTrace.push_back(step); };
        return env;
    }

    // Start as far as the window and the main-window object (before the last files reopen).
    void Launch()
    {
        m_pDelegate = std::make_unique<AppDelegate>(MakeEnv());
        m_pDelegate->WillFinishLaunching();
    }
    void LaunchFully()
    {
        Launch();
        m_pDelegate->DidFinishLaunching();
    }

    // The menu entry with this text, anywhere in the main window's menu bar.
    QAction* MenuEntry(const QString& text) const
    {
        auto* pWindow = qobject_cast<QMainWindow*>(m_pDelegate->GetMainWindowWidget());
        for (QAction* pMenu : pWindow ? pWindow->menuBar()->actions() : QList<QAction*>())
            for (QAction* pAction : pMenu->menu() ? pMenu->menu()->actions() : QList<QAction*>())
                if (pAction->text() == text)
                    return pAction;
        return nullptr;
    }

    QString PathOf(const QString& name) const { return m_Dir.filePath(name); }
    static QString UrlTextOf(const QString& path)
    {
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    }

    static void WriteFile(const QString& path, const QByteArray& data)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(data), data.size());
    }
    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The bytes that the settings object writes now.
    QByteArray CurrentSettingsBytes() const
    {
        std::vector<uint8_t> bytes;
        if (m_pDelegate->GetMainWindow()->GetVlSetup()->SaveSetupToBytes(&bytes) != 0)
            return QByteArray();
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
    // The title as the desktop shows it (the edited mark's placeholder resolved).
    QString ShownTitle() const
    {
        QWindow* pHandle = m_pDelegate->GetMainWindowWidget()->windowHandle();
        return pHandle ? pHandle->title() : QString();
    }
    // Alerts whose message is the given title.
    std::vector<CScriptedUiServices::SAlert> AlertsTitled(const QString& title) const
    {
        std::vector<CScriptedUiServices::SAlert> result;
        for (const auto& alert : m_Services.m_vAlerts)
            if (alert.title == title)
                result.push_back(alert);
        return result;
    }

    QTemporaryDir m_Dir;
    std::optional<SNetSettings> m_oUnitNet;
    CLayoutOnlyParams m_Layout;
    CHookedUiServices m_Services;
    std::vector<std::string> m_vTrace;
    std::unique_ptr<AppDelegate> m_pDelegate;
};
