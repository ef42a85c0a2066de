#pragma once
// Velmar's icon, the same pictures the desktop entry shows: for the windows and the tray item.
#include <QIcon>

QIcon VlAppIcon();
