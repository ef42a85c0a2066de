#pragma once
// The bass-management preset dialog: sets the filters and sub sends of every channel of one
// output set in one step.
#include <cstdint>

#include <QDialog>

#include "shared/VlProfile.h"

class BassMngtPreset : public QDialog {
    Q_OBJECT
public:
    explicit BassMngtPreset(QWidget* pParent = nullptr);
    // The profile and the output set; the set is looked up again when the settings are applied.
    void setReference(IVlProfMan* pProfMan, GROUP_DEF* pGroup);

private:
    IVlProfMan* m_pVlProfMan = nullptr;
    uint32_t m_nGrID = VL_INVALID_ID;
};
