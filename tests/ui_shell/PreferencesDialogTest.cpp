/*
 * Tests how the program settings record is read from the preferences store and written back, and
 * how the Preferences dialog shows and edits it. Load parses the record, and SortedKeys lists
 * exactly which keys the store holds. Together they let tests see both the values read and the
 * keys written. Reading turns values outside each field's accepted list into defaults. Writing
 * through the main-window setter stores only keys whose value, as it would be read back, changed.
 * The dialog fills its pop-ups and check boxes from the store and sends a whole record to its
 * setter for each user change.
 */
#include <functional>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include "app/core/TMainWindow.h"
#include "app/core/VlPreferences.h"
#include "app/ui/services/ProgramSettingsStore.h"
#include "app/ui/shell/Preferences.h"
#include "tests/core_mainwin/MainWinDoubles.h"
#include "tests/ui_shell/UiShellFixture.h"

namespace {

// The record as the program reads it.
ProgramSettings Load()
{
    ProgramSettings settings;
    LoadProgramSettings(&settings);
    return settings;
}

QStringList SortedKeys()
{
    // A fresh QSettings object on each call sees the store as it stands now; the unique_ptr owns
    // what NewVlPreferences returns.
    const std::unique_ptr<QSettings> pSettings(NewVlPreferences());
    QStringList keys = pSettings->allKeys();
    keys.sort();
    return keys;
}

struct SLoadCase {
    const char* pcName;
    const char* pcKey;
    QVariant stored;
    std::function<uint32_t(const ProgramSettings&)> fnField;
    uint32_t nExpected;
};

// Lets gtest print a case by its name in failure messages instead of its raw bytes.
void PrintTo(const SLoadCase& c, std::ostream* pOut)
{
    *pOut << c.pcName;
}

// There is one accessor per record field, so each load case can name the field it checks as a
// plain function.
uint32_t Layout(const ProgramSettings& s)
{
    return s.guiLayout;
}
uint32_t Matrix(const ProgramSettings& s)
{
    return s.maxMatrixSize;
}
uint32_t Dock(const ProgramSettings& s)
{
    return s.dockAndMenuBar;
}
uint32_t SaveSettings(const ProgramSettings& s)
{
    return s.saveSettings;
}
uint32_t SaveProfile(const ProgramSettings& s)
{
    return s.saveProfile;
}
uint32_t OpenLast(const ProgramSettings& s)
{
    return s.openLast;
}
uint32_t OpenProfile(const ProgramSettings& s)
{
    return s.openProfile;
}

// Each case stores one raw value under its key, then reads the whole record and checks only the
// field that key maps to.
class LoadProgramSettingsCases : public UiShellFixture, public ::testing::WithParamInterface<SLoadCase> {};

TEST_P(LoadProgramSettingsCases, StoredValueOutsideAcceptedListGivesDefault)
{
    const SLoadCase& c = GetParam();
    StoreRaw(c.pcKey, c.stored);
    EXPECT_EQ(c.fnField(Load()), c.nExpected);
}

// The cases pin the read rules. GuiLayout keeps 0 to 2 and reads anything else as 1.
// MaximumMatrixSize keeps only listed sizes and reads others, including 48 and 0, as 32.
// DockAndMenuBar keeps 0 to 2, else 0, and 4294967297 (2^32+1) reads as 0, not as a cut-down 1.
// SaveSettings passes 5 through. Numbers stored as text, and words such as "YES" or "false", are
// read by value. The name generator uses pcName, so each case runs under its own name.
INSTANTIATE_TEST_SUITE_P(
    Stored, LoadProgramSettingsCases,
    ::testing::Values(
        SLoadCase{"GuiLayout7ReadsGrey", "GuiLayout", 7, Layout, 1},
        SLoadCase{"GuiLayoutLightGreyKept", "GuiLayout", 2, Layout, 2},
        SLoadCase{"GuiLayoutDarkGreyKept", "GuiLayout", 0, Layout, 0},
        SLoadCase{"GuiLayoutNegativeReadsGrey", "GuiLayout", -1, Layout, 1},
        SLoadCase{"GuiLayoutAsTextRead", "GuiLayout", QStringLiteral("2"), Layout, 2},
        SLoadCase{"Matrix48ReadsDefault32", "MaximumMatrixSize", 48, Matrix, 32},
        SLoadCase{"Matrix64Kept", "MaximumMatrixSize", 64, Matrix, 64},
        SLoadCase{"Matrix256Kept", "MaximumMatrixSize", 256, Matrix, 256},
        SLoadCase{"Matrix512ReadsDefault", "MaximumMatrixSize", 512, Matrix, 32},
        SLoadCase{"Matrix0ReadsDefault", "MaximumMatrixSize", 0, Matrix, 32},
        SLoadCase{"Dock3ReadsDockOnly", "DockAndMenuBar", 3, Dock, 0},
        SLoadCase{"DockMenuBarOnlyKept", "DockAndMenuBar", 2, Dock, 2},
        SLoadCase{"Dock4294967297ReadsDockOnly", "DockAndMenuBar", 4294967297LL, Dock, 0},
        SLoadCase{"SaveSettings5PassesOn", "SaveSettings", 5, SaveSettings, 5},
        SLoadCase{"SaveProfileDontSaveKept", "SaveProfile", 2, SaveProfile, 2},
        SLoadCase{"SaveProfileTextNumberRead", "SaveProfile", QStringLiteral("1"), SaveProfile, 1},
        SLoadCase{"OpenLastTrue", "OpenLast", true, OpenLast, 1},
        SLoadCase{"OpenLastNumberOne", "OpenLast", 1, OpenLast, 1},
        SLoadCase{"OpenLastYesWord", "OpenLast", QStringLiteral("YES"), OpenLast, 1},
        SLoadCase{"OpenProfileFalseText", "OpenProfile", QStringLiteral("false"), OpenProfile, 0},
        SLoadCase{"OpenProfileZero", "OpenProfile", 0, OpenProfile, 0}),
    [](const auto& info) { return std::string(info.param.pcName); });

// The writer is the main-window object's setter; the store starts empty for each test.
class ProgramSettingsStoreTest : public MainWindowFixture {
protected:
    // Make creates m_pWindow and needs the base fixture's setup to have run first.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Make();
    }
    // Routes the record through the main-window object's setter, the writer these tests check.
    void Set(const ProgramSettings& settings) { m_pWindow->SetProgramSettings(settings); }
};

TEST_F(ProgramSettingsStoreTest, EmptyStoreReadsDefaults)
{
    const ProgramSettings settings = Load();
    // An empty store reads exactly as a default record. The checks after it pin the default values
    // themselves, so a change to the struct's defaults shows up here.
    EXPECT_EQ(settings, ProgramSettings());
    EXPECT_FALSE(settings.openLast);
    EXPECT_EQ(settings.guiLayout, 1u);
    EXPECT_EQ(settings.maxMatrixSize, 32u);
    EXPECT_EQ(settings.dockAndMenuBar, 0u);
}

TEST_F(ProgramSettingsStoreTest, UnchangedRecordWritesNothing)
{
    // A foreign key is present to show that writing an unchanged record neither adds nor removes
    // keys.
    StorePreference("RecentFiles", QStringList{QStringLiteral("file:///tmp/a.vls")});
    Set(Load());
    EXPECT_EQ(SortedKeys(), QStringList{QStringLiteral("RecentFiles")});
}

TEST_F(ProgramSettingsStoreTest, ChangeWritesOnlyChangedKeys)
{
    ProgramSettings settings;
    // Only the layout differs from the defaults, so GuiLayout is the only key written; default
    // values are not written out.
    settings.guiLayout = ProgramSettings::LAYOUT_LIGHT_GREY;
    Set(settings);
    EXPECT_EQ(SortedKeys(), QStringList{QStringLiteral("GuiLayout")});

    // The second write adds the two newly changed keys. GuiLayout stays stored, though it is
    // unchanged in this call.
    settings.dockAndMenuBar = ProgramSettings::MENU_BAR_ONLY;
    settings.openProfile = true;
    Set(settings);
    EXPECT_EQ(SortedKeys(), (QStringList{QStringLiteral("DockAndMenuBar"), QStringLiteral("GuiLayout"),
                                         QStringLiteral("OpenProfile")}));
    EXPECT_EQ(Load(), settings);
}

// A stored value that already reads as the record's value is not rewritten: the change test
// compares what the program would read.
TEST_F(ProgramSettingsStoreTest, OutOfListStoredValueThatReadsTheSameIsLeftAlone)
{
    // 48 is not a listed size and reads as 32, which equals the default record's value, so the
    // first Set leaves 48 stored. 128 differs from the read value and is written.
    StorePreference("MaximumMatrixSize", 48);
    ProgramSettings settings;
    Set(settings);
    EXPECT_EQ(StoredPreference("MaximumMatrixSize").toInt(), 48);
    settings.maxMatrixSize = 128;
    Set(settings);
    EXPECT_EQ(StoredPreference("MaximumMatrixSize").toInt(), 128);
    EXPECT_EQ(Load().maxMatrixSize, 128u);
}

TEST_F(ProgramSettingsStoreTest, EveryFieldRoundTrips)
{
    // The expected result lists all seven keys: each field is set so that it is written.
    ProgramSettings settings;
    settings.openLast = true;
    settings.saveSettings = 7;
    settings.openProfile = true;
    settings.saveProfile = 2;
    settings.guiLayout = 0;
    settings.maxMatrixSize = 256;
    settings.dockAndMenuBar = 1;
    Set(settings);
    EXPECT_EQ(SortedKeys(), (QStringList{QStringLiteral("DockAndMenuBar"), QStringLiteral("GuiLayout"),
                                         QStringLiteral("MaximumMatrixSize"), QStringLiteral("OpenLast"),
                                         QStringLiteral("OpenProfile"), QStringLiteral("SaveProfile"),
                                         QStringLiteral("SaveSettings")}));
    EXPECT_EQ(Load(), settings);
    StorePreference("GuiLayout", 0);  // an unchanged record leaves even an equal value alone
    Set(settings);
    EXPECT_EQ(Load(), settings);
}

// The dialog, with a setter that records what the main-window object would receive.
class PreferencesDialogTest : public UiShellFixture {
protected:
    // The setter only records each record the dialog sends, so a test can count the writes and
    // compare their contents.
    std::unique_ptr<Preferences> MakeDialog()
    {
        return std::make_unique<Preferences>(
            [this](const ProgramSettings& settings) { m_vSet.push_back(settings); });
    }
    template <class T>
    static T* Find(Preferences& dialog, const char* pcName)
    {
        T* pWidget = dialog.findChild<T*>(QLatin1String(pcName));
        EXPECT_NE(pWidget, nullptr) << pcName;
        return pWidget;
    }
    // setCurrentIndex alone does not emit activated, which Qt emits only on user interaction, so
    // the signal is emitted by hand as a user's choice would.
    static void Choose(QComboBox* pPopUp, int nIndex)
    {
        pPopUp->setCurrentIndex(nIndex);
        emit pPopUp->activated(nIndex);
    }

    std::vector<ProgramSettings> m_vSet;
};

struct SPopUpCase {
    const char* pcName;
    std::vector<std::pair<uint32_t, const char*>> vItems;
};

TEST_F(PreferencesDialogTest, PopUpsListTheirChoicesInAscendingOrderWithValuesAsTags)
{
    // Tags are the stored values. The matrix pop-up's tags are the sizes themselves, while the
    // others count up from 0 in list order.
    const std::vector<SPopUpCase> vCases = {
        {"DockAndMenuPopUp",
         {{0, "Window Only (default)"}, {1, "Window and Tray Icon"}, {2, "Tray Icon Only"}}},
        {"GuiLayoutPopUp", {{0, "Dark grey"}, {1, "Grey"}, {2, "Light grey"}}},
        {"SettingsPopUp", {{0, "Ask before saving file"}, {1, "Always save file"}, {2, "Don't save file"}}},
        {"ProfilePopUp", {{0, "Ask before saving file"}, {1, "Always save file"}, {2, "Don't save file"}}},
        {"MatrixViewSizePopUp", {{32, "32 x 32"}, {64, "64 x 64"}, {128, "128 x 128"}, {256, "256 x 256"}}},
    };
    auto pDialog = MakeDialog();
    for (const SPopUpCase& c : vCases) {
        SCOPED_TRACE(c.pcName);
        QComboBox* pPopUp = Find<QComboBox>(*pDialog, c.pcName);
        ASSERT_NE(pPopUp, nullptr);
        ASSERT_EQ(pPopUp->count(), static_cast<int>(c.vItems.size()));
        for (int i = 0; i < pPopUp->count(); ++i) {
            EXPECT_EQ(pPopUp->itemText(i), QString::fromUtf8(c.vItems[i].second));
            EXPECT_EQ(pPopUp->itemData(i).toUInt(), c.vItems[i].first);
        }
    }
}

TEST_F(PreferencesDialogTest, ShowsSanitisedValuesAndSelectsNothingForUnknownPolicy)
{
    // Layout 7 reads as 1 (Grey), and matrix size 48 reads as 32. SaveSettings 5 passes through
    // and matches no tag, so its pop-up selects nothing. SaveProfile 1 selects "Always save file".
    StoreRaw("GuiLayout", 7);
    StoreRaw("MaximumMatrixSize", 48);
    StoreRaw("SaveSettings", 5);
    StoreRaw("SaveProfile", 1);
    StoreRaw("OpenProfile", true);
    auto pDialog = MakeDialog();
    EXPECT_EQ(Find<QComboBox>(*pDialog, "GuiLayoutPopUp")->currentText(), QStringLiteral("Grey"));
    EXPECT_EQ(Find<QComboBox>(*pDialog, "MatrixViewSizePopUp")->currentText(), QStringLiteral("32 x 32"));
    EXPECT_EQ(Find<QComboBox>(*pDialog, "SettingsPopUp")->currentIndex(), -1);
    EXPECT_EQ(Find<QComboBox>(*pDialog, "ProfilePopUp")->currentText(), QStringLiteral("Always save file"));
    EXPECT_EQ(Find<QComboBox>(*pDialog, "DockAndMenuPopUp")->currentText(),
              QStringLiteral("Window Only (default)"));
    EXPECT_FALSE(Find<QCheckBox>(*pDialog, "SettingsCheck")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(*pDialog, "ProfileCheck")->isChecked());
    EXPECT_TRUE(m_vSet.empty()) << "filling the controls must not write";
}

TEST_F(PreferencesDialogTest, EachControlChangesOnlyItsOwnField)
{
    StoreRaw("SaveSettings", 5);  // passed on unchanged by every other control
    struct SChange {
        const char* pcControl;
        int nIndex;  // -1: a check box click
        std::function<void(ProgramSettings&)> fnExpect;
    };
    const std::vector<SChange> vChanges = {
        {"DockAndMenuPopUp", 2, [](ProgramSettings& s) { s.dockAndMenuBar = 2; }},
        {"GuiLayoutPopUp", 0, [](ProgramSettings& s) { s.guiLayout = 0; }},
        {"SettingsPopUp", 1, [](ProgramSettings& s) { s.saveSettings = 1; }},
        {"ProfilePopUp", 2, [](ProgramSettings& s) { s.saveProfile = 2; }},
        {"MatrixViewSizePopUp", 3, [](ProgramSettings& s) { s.maxMatrixSize = 256; }},
        {"SettingsCheck", -1, [](ProgramSettings& s) { s.openLast = true; }},
        {"ProfileCheck", -1, [](ProgramSettings& s) { s.openProfile = true; }},
    };
    // Each change gets a fresh dialog and an empty log. Exactly one record must be sent, equal to
    // the stored record with only that field changed.
    for (const SChange& change : vChanges) {
        SCOPED_TRACE(change.pcControl);
        m_vSet.clear();
        auto pDialog = MakeDialog();
        if (change.nIndex >= 0) {
            Choose(Find<QComboBox>(*pDialog, change.pcControl), change.nIndex);
        } else {
            QCheckBox* pCheck = Find<QCheckBox>(*pDialog, change.pcControl);
            ASSERT_NE(pCheck, nullptr);
            QTest::mouseClick(pCheck, Qt::LeftButton);
        }
        // The expected record is the store's read-back, which carries SaveSettings 5 unchanged,
        // plus the one edit.
        ProgramSettings expected = Load();
        change.fnExpect(expected);
        ASSERT_EQ(m_vSet.size(), 1u);
        EXPECT_EQ(m_vSet[0], expected);
    }
}

TEST_F(PreferencesDialogTest, UncheckingWritesFalse)
{
    // OpenLast stored as true checks the box, so one click unchecks it.
    StoreRaw("OpenLast", true);
    auto pDialog = MakeDialog();
    QCheckBox* pCheck = Find<QCheckBox>(*pDialog, "SettingsCheck");
    ASSERT_TRUE(pCheck->isChecked());
    QTest::mouseClick(pCheck, Qt::LeftButton);
    ASSERT_EQ(m_vSet.size(), 1u);
    EXPECT_FALSE(m_vSet[0].openLast);
}

// With the main-window object's setter behind the dialog, one choice leaves one key in the file.
TEST_F(ProgramSettingsStoreTest, DialogChoiceThroughSetterWritesOnlyThatKey)
{
    // The dialog's callback goes to the real setter, so the test sees what the store actually
    // receives.
    Preferences dialog([this](const ProgramSettings& s) { Set(s); });
    QComboBox* pPopUp = dialog.findChild<QComboBox*>(QStringLiteral("MatrixViewSizePopUp"));
    ASSERT_NE(pPopUp, nullptr);
    // Index 1 of the matrix pop-up has tag 64. As a non-default value, it is the only key written.
    pPopUp->setCurrentIndex(1);
    emit pPopUp->activated(1);
    EXPECT_EQ(SortedKeys(), QStringList{QStringLiteral("MaximumMatrixSize")});
    EXPECT_EQ(Load().maxMatrixSize, 64u);
}

TEST_F(PreferencesDialogTest, WithoutMainWindowObjectControlsStayEmptyAndActionsDoNothing)
{
    StoreRaw("GuiLayout", 2);
    // With an empty setter function the pop-ups stay unfilled, and a check-box click writes
    // nothing, so only the raw GuiLayout key remains.
    Preferences dialog(Preferences::tSetProgramSettings{});
    QComboBox* pPopUp = dialog.findChild<QComboBox*>(QStringLiteral("GuiLayoutPopUp"));
    ASSERT_NE(pPopUp, nullptr);
    EXPECT_EQ(pPopUp->count(), 0);
    QTest::mouseClick(dialog.findChild<QCheckBox*>(QStringLiteral("SettingsCheck")), Qt::LeftButton);
    EXPECT_EQ(AllKeys(), QStringList{QStringLiteral("GuiLayout")});
}

TEST_F(PreferencesDialogTest, ShowingRereadsStoreChangedElsewhere)
{
    auto pDialog = MakeDialog();
    // The store changes after the dialog was built, so showing it must re-read the store to
    // display 0 as "Dark grey".
    StoreRaw("GuiLayout", 0);
    pDialog->show();
    EXPECT_EQ(Find<QComboBox>(*pDialog, "GuiLayoutPopUp")->currentText(), QStringLiteral("Dark grey"));
}

}  // namespace
