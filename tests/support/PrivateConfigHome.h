#pragma once
// The preference store that tests write and empty must never be the user's own: a program that
// includes this keeps its store in a folder of its own, set before anything opens the store.
#include <QTemporaryDir>
#include <QtGlobal>

struct SPrivateConfigHome {
    QTemporaryDir dir;
    SPrivateConfigHome() { qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit()); }
};
inline const SPrivateConfigHome g_PrivateConfigHome;
