// Remote units and the LYRAST front panel: the Pult and front-panel outlines, their switch
// tables and menus are still to come: their builders below are the places to fill.
#include "app/ui/monconf/MonCntlConf.h"

std::vector<SViewColumn> MonCntlPultSwitchColumns()
{
    return {{QStringLiteral("Switch"), QStringLiteral("Switch"), false, 80},
            {QStringLiteral("Mode"), QStringLiteral("Mode"), false, 80},
            {QStringLiteral("Param"), QStringLiteral("Function"), false, 200}};
}

std::vector<SViewColumn> MonCntlLyraStSwitchColumns()
{
    return MonCntlPultSwitchColumns();
}

void MonCntlConf::UpdPultList(bool)
{
    if (!m_pPultRoot) {
        m_pPultRoot = PultObj::initWithData(nullptr, -1, 0);
        PultList->Model()->SetRoot(m_pPultRoot);
    }
}

void MonCntlConf::UpdLyraStList(bool)
{
    if (!m_pLyraStRoot) {
        m_pLyraStRoot = PultObj::initWithData(nullptr, static_cast<int>(PULT_FRONT_PLACE), 0);
        LyraStList->Model()->SetRoot(m_pLyraStRoot);
    }
}

void MonCntlConf::UpdateSwitchList(uint32_t, int, bool) {}

void MonCntlConf::UpdPultMenu(QMenu*) {}

void MonCntlConf::UpdSwitchMenu(QMenu*) {}
