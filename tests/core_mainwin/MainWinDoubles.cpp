/*
 * Shared fixture and preference helpers for the main-window tests. A global environment points the
 * per-user QSettings store at a temporary folder. One static QSettings instance then backs
 * StorePreference, StoredPreference and ClearPreferences. MainWindowFixture clears the store
 * around each test, and MakeEnv builds a window environment whose factories create recording
 * doubles that append to m_vLog. Filtered picks log entries by prefix.
 */
#include "tests/core_mainwin/MainWinDoubles.h"

#include <QSettings>
#include <QTemporaryDir>

#include "app/core/VlPreferences.h"

namespace {

// Points the per-user store at a private folder before anything opens it, so parallel test
// binaries never share preferences.
class CPreferencesFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        // Both native and INI formats are redirected, so that neither format reaches the real user
        // store.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_Dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_Dir.path());
    }

private:
    QTemporaryDir m_Dir;
};

// Registering at static-initialisation time makes this environment's SetUp run before any test.
[[maybe_unused]] ::testing::Environment* const g_pFolder =
    ::testing::AddGlobalTestEnvironment(new CPreferencesFolder);

QSettings& Raw()
{
    // This instance is created on first use, which happens after the environment has redirected
    // the paths.
    static QSettings s_Settings(QStringLiteral("Velmar"), QStringLiteral("Velmar"));
    return s_Settings;
}

}  // namespace

void ClearPreferences()
{
    Raw().clear();
    // sync makes the cleared state reach the backing file.
    Raw().sync();
}

void StorePreference(const char* key, const QVariant& value)
{
    Raw().setValue(QString::fromLatin1(key), value);
}

QVariant StoredPreference(const char* key)
{
    return Raw().value(QString::fromLatin1(key));
}

void MainWindowFixture::SetUp()
{
    ClearPreferences();
}

void MainWindowFixture::TearDown()
{
    // The window is destroyed first, because its teardown writes preferences that must be wiped as
    // well.
    Destroy();
    ClearPreferences();
}

SMainWindowEnv MainWindowFixture::MakeEnv()
{
    SMainWindowEnv env;
    env.pShell = &m_Shell;
    // Port 0 lets the system pick a free reply port.
    env.net.nReplyPort = 0;  // any free port
    // Reports success with an empty interface list, so by default nothing is sent on any network.
    env.net.fnInterfaces = [](std::vector<SNetInterface>* pList) {
        pList->clear();
        return true;
    };
    env.fnUnitFactory = [](bool, const std::wstring&) -> CUnitMaster* { return nullptr; };
    // m_pLastGui tracks the most recent root, so tests can inspect the one built by a GUI restart.
    env.fnGuiFactory = [this]() -> CGuiMaster* {
        m_vLog.push_back("gui.new");
        m_pLastGui = new CRecGui(&m_vLog, m_bGuiInitOk, &m_LOParams);
        return m_pLastGui;
    };
    env.fnMidiFactory = [this]() -> CMidiMaster* {
        m_vLog.push_back("midi.new");
        return new CRecMidi(&m_vLog, m_bMidiInitOk);
    };
    env.fnEuConFactory = [this]() -> CEuConMaster* {
        m_vLog.push_back("eucon.new");
        return new CRecEuCon(&m_vLog, m_bEuConInitOk);
    };
    env.fnNetChangeSource = [] { return std::unique_ptr<INetChangeSource>(new CQuietNetChanges); };
    // Trace steps are appended with a "core" prefix, which separates them from the entries made by
    // the doubles.
    env.fnTrace = [this](const char* step) { m_vLog.push_back(std::string("core") + step); };
    return env;
}

void MainWindowFixture::Make(SMainWindowEnv env)
{
    m_pWindow = std::make_unique<TMainWindow>(&m_nDocumentView, std::move(env));
}

void MainWindowFixture::Destroy()
{
    m_pWindow.reset();
}

tEventLog MainWindowFixture::Filtered(const std::vector<std::string>& vPrefixes) const
{
    tEventLog vOut;
    // Log order is kept, and the break stops an entry from being added twice when more than one
    // prefix matches it.
    for (const std::string& entry : m_vLog)
        for (const std::string& prefix : vPrefixes)
            if (entry.rfind(prefix, 0) == 0) {
                vOut.push_back(entry);
                break;
            }
    return vOut;
}
