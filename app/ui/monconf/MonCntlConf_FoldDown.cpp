// Fold-down matrices: the matrix table, the format pop-ups, the coefficient grid and the
// fold-down menu are still to come: their builders below are the places to fill.
#include "app/ui/monconf/MonCntlConf.h"

std::vector<SViewColumn> MonCntlFDownColumns()
{
    return {{QStringLiteral("FDown"), QStringLiteral("Fold down"), true, 200}};
}

void MonCntlConf::UpdFoldDownView()
{
    FDownList->Model()->ReloadData();
}

void MonCntlConf::UpdFoldDownMatrix() {}

void MonCntlConf::UpdFoldDownDropList() {}

void MonCntlConf::UpdFDownMenu(QMenu*) {}

void MonCntlConf::SetFoldDownFieldStr(uint32_t, const QString&) {}
