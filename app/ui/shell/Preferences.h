#pragma once
// The preferences window. It keeps no state: every action re-reads the stored record, changes
// one field and hands the record to the setter (the main-window object's SetProgramSettings,
// which writes only the changed keys and applies them). Without a setter (no main-window
// object) the controls keep their contents and the actions do nothing.
#include <functional>

#include <QDialog>

#include "shared/VlGuiHost.h"

class QCheckBox;
class QComboBox;

class Preferences : public QDialog {
    Q_OBJECT
public:
    typedef std::function<void(const ProgramSettings&)> tSetProgramSettings;
    typedef std::function<ProgramSettings()> tLoadProgramSettings;

    // fnLoadProgramSettings reads the stored record (empty: the core's LoadProgramSettings);
    // fnSetProgramSettings is the main-window object's setter.
    explicit Preferences(tSetProgramSettings fnSetProgramSettings,
                         tLoadProgramSettings fnLoadProgramSettings = {}, QWidget* pParent = nullptr);

    // Fills the controls from the stored preferences (also done when the window is shown).
    void Reload();

public slots:
    // The action of all five pop-ups; the sender names the field.
    void comboBoxChanged();
    void OpenLastSetttingCheckAct();
    void OpenLastProfileCheckAct();

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void Apply(const std::function<void(ProgramSettings&)>& fnChange);

    tSetProgramSettings m_fnSetProgramSettings;
    tLoadProgramSettings m_fnLoadProgramSettings;
    QComboBox* m_pDockAndMenuPopUp = nullptr;
    QComboBox* m_pGuiLayoutPopUp = nullptr;
    QCheckBox* m_pSettingsCheck = nullptr;
    QComboBox* m_pSettingsPopUp = nullptr;
    QCheckBox* m_pProfileCheck = nullptr;
    QComboBox* m_pProfilePopUp = nullptr;
    QComboBox* m_pMatrixViewSizePopUp = nullptr;
};
