// The channel table's context menu and its actions, and the two bass-management actions of the
// groups menu.
#include "app/ui/monconf/MonCntlConf.h"

void MonCntlConf::UpdChanMenu(QMenu*) {}
void MonCntlConf::RenChannel(QAction*) {}
void MonCntlConf::RemChannel(QAction*) {}
void MonCntlConf::TrimChannel(QAction*) {}
void MonCntlConf::SelChannel(QAction*) {}
void MonCntlConf::FiltType(QAction*) {}
void MonCntlConf::FiltSlope(QAction*) {}
void MonCntlConf::FiltFreq(QAction*) {}
void MonCntlConf::BmMix(QAction*) {}
void MonCntlConf::BMngtPreset(QAction*) {}
void MonCntlConf::RemBMngt(QAction*) {}
