/*
 * Builds the preferences window from pop-ups filled from fixed choice tables and two check boxes,
 * and writes each user change straight back. Reload fills every control from a freshly loaded
 * record with signals blocked, so filling never writes. The activated and clicked slots go through
 * Apply, which loads the record again, changes one field and passes it to the setter. Without a
 * setter both Reload and Apply return at once, so the controls keep whatever they held.
 */
#include "app/ui/shell/Preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "app/core/VlPreferences.h"
#include "app/ui/shell/PreferenceKeys.h"

using namespace VlPrefs;

namespace {

QComboBox* NewPopUp(const char* pcName, QWidget* pParent)
{
    auto* pPopUp = new QComboBox(pParent);
    pPopUp->setObjectName(QLatin1String(pcName));
    return pPopUp;
}

// Lists the choices in ascending order with their values as item data and selects the stored
// value; a value not in the table leaves no item selected.
template <std::size_t N>
void FillPopUp(QComboBox* pPopUp, const SPrefChoice (&aChoices)[N], uint32_t nValue)
{
    // Silences the signals that clear and setCurrentIndex emit while filling.
    const QSignalBlocker blocker(pPopUp);
    pPopUp->clear();
    int nSelect = -1;
    for (const SPrefChoice& choice : aChoices) {
        if (choice.nValue == nValue)
            nSelect = pPopUp->count();
        pPopUp->addItem(QString::fromUtf8(choice.pcText), QVariant::fromValue(choice.nValue));
    }
    pPopUp->setCurrentIndex(nSelect);
}

}  // namespace

Preferences::Preferences(tSetProgramSettings fnSetProgramSettings, tLoadProgramSettings fnLoadProgramSettings,
                         QWidget* pParent)
    : QDialog(pParent), m_fnSetProgramSettings(std::move(fnSetProgramSettings)),
      m_fnLoadProgramSettings(std::move(fnLoadProgramSettings))
{
    // An empty loader is replaced by one that reads through the core's LoadProgramSettings into a
    // fresh record.
    if (!m_fnLoadProgramSettings)
        m_fnLoadProgramSettings = [] {
            ProgramSettings settings;
            ::LoadProgramSettings(&settings);
            return settings;
        };
    setObjectName(QStringLiteral("Preferences"));
    setWindowTitle(QStringLiteral("Preferences"));

    m_pDockAndMenuPopUp = NewPopUp("DockAndMenuPopUp", this);
    m_pGuiLayoutPopUp = NewPopUp("GuiLayoutPopUp", this);
    m_pMatrixViewSizePopUp = NewPopUp("MatrixViewSizePopUp", this);
    m_pSettingsCheck = new QCheckBox(QStringLiteral("Open last settings file at start"), this);
    m_pSettingsCheck->setObjectName(QStringLiteral("SettingsCheck"));
    m_pSettingsPopUp = NewPopUp("SettingsPopUp", this);
    m_pProfileCheck = new QCheckBox(QStringLiteral("Open last profile at start"), this);
    m_pProfileCheck->setObjectName(QStringLiteral("ProfileCheck"));
    m_pProfilePopUp = NewPopUp("ProfilePopUp", this);

    auto* pAppearance = new QFormLayout;
    pAppearance->addRow(QStringLiteral("Show Velmar in:"), m_pDockAndMenuPopUp);
    pAppearance->addRow(QStringLiteral("Colour scheme:"), m_pGuiLayoutPopUp);
    pAppearance->addRow(QStringLiteral("Largest routing matrix:"), m_pMatrixViewSizePopUp);

    auto* pSettingsBox = new QGroupBox(QStringLiteral("Settings files"), this);
    auto* pSettingsLayout = new QFormLayout(pSettingsBox);
    pSettingsLayout->addRow(m_pSettingsCheck);
    pSettingsLayout->addRow(QStringLiteral("Unsaved changes:"), m_pSettingsPopUp);

    auto* pProfileBox = new QGroupBox(QStringLiteral("Profile files"), this);
    auto* pProfileLayout = new QFormLayout(pProfileBox);
    pProfileLayout->addRow(m_pProfileCheck);
    pProfileLayout->addRow(QStringLiteral("Unsaved changes:"), m_pProfilePopUp);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pAppearance);
    pLayout->addWidget(pSettingsBox);
    pLayout->addWidget(pProfileBox);

    // activated, not currentIndexChanged: only the user's choice writes.
    for (QComboBox* pPopUp :
         {m_pDockAndMenuPopUp, m_pGuiLayoutPopUp, m_pSettingsPopUp, m_pProfilePopUp, m_pMatrixViewSizePopUp})
        connect(pPopUp, &QComboBox::activated, this, &Preferences::comboBoxChanged);
    // clicked fires only for a user click or click(), never for setChecked, so Reload's own
    // changes do not write.
    connect(m_pSettingsCheck, &QCheckBox::clicked, this, &Preferences::OpenLastSetttingCheckAct);
    connect(m_pProfileCheck, &QCheckBox::clicked, this, &Preferences::OpenLastProfileCheckAct);

    // Filled at construction; showEvent refills each time the window is shown, so changes made
    // elsewhere appear.
    Reload();
}

void Preferences::Reload()
{
    // Returns before loading, so without a setter the loader is never called.
    if (!m_fnSetProgramSettings)
        return;
    const ProgramSettings settings = m_fnLoadProgramSettings();
    FillPopUp(m_pDockAndMenuPopUp, aDockAndMenuBarChoices, settings.dockAndMenuBar);
    FillPopUp(m_pGuiLayoutPopUp, aGuiLayoutChoices, settings.guiLayout);
    {
        const QSignalBlocker blocker(m_pSettingsCheck);
        m_pSettingsCheck->setChecked(settings.openLast);
    }
    FillPopUp(m_pSettingsPopUp, aSavePolicyChoices, settings.saveSettings);
    {
        const QSignalBlocker blocker(m_pProfileCheck);
        m_pProfileCheck->setChecked(settings.openProfile);
    }
    FillPopUp(m_pProfilePopUp, aSavePolicyChoices, settings.saveProfile);
    FillPopUp(m_pMatrixViewSizePopUp, aMatrixSizeChoices, settings.maxMatrixSize);
}

void Preferences::showEvent(QShowEvent* pEvent)
{
    Reload();
    QDialog::showEvent(pEvent);
}

void Preferences::Apply(const std::function<void(ProgramSettings&)>& fnChange)
{
    if (!m_fnSetProgramSettings)
        return;
    // Loaded again on every change rather than cached, so a field changed elsewhere since Reload
    // is not overwritten by a stale copy; only the field fnChange sets differs.
    ProgramSettings settings = m_fnLoadProgramSettings();
    fnChange(settings);
    m_fnSetProgramSettings(settings);
}

void Preferences::comboBoxChanged()
{
    auto* pPopUp = qobject_cast<QComboBox*>(sender());
    // Skips a sender that is not a combo box or has no item selected.
    if (!pPopUp || pPopUp->currentIndex() < 0)
        return;
    // The item data FillPopUp stored, which is the table's value, for example 2 for "Tray Icon
    // Only".
    const uint32_t nTag = pPopUp->currentData().toUInt();
    Apply([&](ProgramSettings& settings) {
        // Matched by pointer because all five pop-ups share this slot; an unmatched pop-up changes
        // no field, yet the record is still passed to the setter.
        if (pPopUp == m_pSettingsPopUp)
            settings.saveSettings = nTag;
        else if (pPopUp == m_pProfilePopUp)
            settings.saveProfile = nTag;
        else if (pPopUp == m_pDockAndMenuPopUp)
            settings.dockAndMenuBar = nTag;
        else if (pPopUp == m_pGuiLayoutPopUp)
            settings.guiLayout = nTag;
        else if (pPopUp == m_pMatrixViewSizePopUp)
            settings.maxMatrixSize = nTag;
    });
}

void Preferences::OpenLastSetttingCheckAct()
{
    // Reads the box after the click, which already holds the new state.
    Apply([&](ProgramSettings& settings) { settings.openLast = m_pSettingsCheck->isChecked(); });
}

void Preferences::OpenLastProfileCheckAct()
{
    Apply([&](ProgramSettings& settings) { settings.openProfile = m_pProfileCheck->isChecked(); });
}
