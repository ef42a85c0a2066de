#include "app/ui/monconf/BassMngtPreset.h"

BassMngtPreset::BassMngtPreset(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("BassMngtPreset"));
}

void BassMngtPreset::setReference(IVlProfMan* pProfMan, GROUP_DEF* pGroup)
{
    m_pVlProfMan = pProfMan;
    m_nGrID = pGroup ? pGroup->grID : VL_INVALID_ID;
}
