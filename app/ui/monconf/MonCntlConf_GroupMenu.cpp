// The groups outline's context menu and its actions.
#include "app/ui/monconf/MonCntlConf.h"

void MonCntlConf::UpdGroupMenu(QMenu*) {}
void MonCntlConf::AddMonitor(QAction*) {}
void MonCntlConf::RemMonitor(QAction*) {}
void MonCntlConf::RenameSet(QAction*) {}
void MonCntlConf::AddSet(QAction*) {}
void MonCntlConf::AddExistingSet(QAction*) {}
void MonCntlConf::RemoveSet(QAction*) {}
void MonCntlConf::MoveSet(QAction*) {}
void MonCntlConf::SetGrpFrm(QAction*) {}
void MonCntlConf::SrcSelMode(QAction*) {}
void MonCntlConf::MeterMode(QAction*) {}
void MonCntlConf::MonMode(QAction*) {}
void MonCntlConf::EuConMode(QAction*) {}
void MonCntlConf::TBackMode(QAction*) {}
