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
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

#include "app/core/VlPreferences.h"
#include "app/core/settings/CVlSetup.h"
#include "app/ui/shell/AppDelegate.h"
#include "app/ui/shell/ProgramSettingsStore.h"
#include "platform/netwatch/INetChangeSource.h"
#include "shared/VlGuiHost.h"
#include "shared/VlRoots.h"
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

// The GUI root's stand-in: it exists only to hand out the layout parameters the settings
// document records.
class CLayoutOnlyParams : public ILOParams {
public:
    std::array<float, 7> m_aValues{};

    uint32_t GetNumberParams() override { return static_cast<uint32_t>(m_aValues.size()); }
    PARAM_RESULT GetParamIndex(uint32_t, uint32_t, uint32_t*) override { return 12; }
    PARAM_RESULT GetParamDef(uint32_t, PARAM_DEF*) override { return 11; }
    PARAM_RESULT GetParam(uint32_t index, float* value, std::wstring*) override
    {
        if (index >= m_aValues.size() || !value)
            return 11;
        *value = m_aValues[index];
        return 0;
    }
    PARAM_RESULT SetParam(uint32_t index, float value, std::wstring*, uint32_t, bool) override
    {
        if (index >= m_aValues.size())
            return 11;
        m_aValues[index] = value;
        return 0;
    }
    PARAM_RESULT CheckCaps(uint32_t, float) override { return 0; }
    uint32_t SetLOParCallback(ILOParCallback*) override { return 0; }
    bool ReleaseLOParCallback(uint32_t) override { return false; }
};

class CLayoutOnlyGui : public CGuiMaster {
public:
    explicit CLayoutOnlyGui(CLayoutOnlyParams* pLayout) : m_pLayout(pLayout) {}
    bool Initialize(IVlInvent*, IVlProfMan*, void* pView, IGuiCont*, const ProgramSettings&) override
    {
        m_bInit = pView != nullptr;
        return m_bInit;
    }
    bool IsInitialized() override { return m_bInit; }
    bool Terminate() override
    {
        m_bInit = false;
        return true;
    }
    void DoIdle() override {}
    void TimerTick() override {}
    ILOParams* GetLOParamsIntf() override { return m_bInit ? m_pLayout : nullptr; }
    void SetScrollOffset(int32_t, int32_t) override {}

private:
    CLayoutOnlyParams* m_pLayout;
    bool m_bInit = false;
};

class CQuietNetChanges : public INetChangeSource {
public:
    bool Start(std::function<void()>) override { return true; }
    void Stop() override {}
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
