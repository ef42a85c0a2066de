#pragma once
// The bass-management preset dialog: sets the high- and low-pass filters of every channel of one
// output set and the sends of every channel into every sub of the set in one step. It keeps the
// set's group ID and looks the set up again when the settings are applied, so a set removed or
// changed while the dialog is open is never written.
#include <cstdint>

#include <QDialog>

#include "shared/VlProfile.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class BassMngtPreset : public QDialog {
    Q_OBJECT
public:
    explicit BassMngtPreset(QWidget* pParent = nullptr);
    void setReference(IVlProfMan* pProfMan, GROUP_DEF* pGroup);

    // Fills the six pop-ups and the three fields with their start values.
    void UpdControls();
    // A type pop-up changed: its slope pop-up and frequency field start again.
    void TypeAct(QComboBox* pSender);
    // A frequency field was left: a value outside 20 to 200 Hz returns to the default.
    void FreqAct(QLineEdit* pSender);
    void Apply();
    void Cancel();

    QPushButton* CancelButton = nullptr;
    QPushButton* ApplyButton = nullptr;
    QComboBox* SatLpType = nullptr;
    QComboBox* SatLpSlope = nullptr;
    QComboBox* SatHptype = nullptr;
    QComboBox* SatHpSlope = nullptr;
    QComboBox* LfeLptype = nullptr;
    QComboBox* LfeLpSlope = nullptr;
    QLineEdit* SatLpFreq = nullptr;
    QLineEdit* SatHpFreq = nullptr;
    QLineEdit* LfeLpFreq = nullptr;
    QCheckBox* LfeGain = nullptr;

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    IVlProfMan* m_pVlProfMan = nullptr;
    uint32_t m_nGrID = VL_INVALID_ID;
};
