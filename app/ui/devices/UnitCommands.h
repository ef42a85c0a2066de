#pragma once
// The commands a unit accepts in its present state, as the device list's context menu offers
// them. Each test reads the unit record of the device's connection, or of the port's when no
// device is given; a missing connection or record makes it false unless said otherwise.
#include <cstdint>

#include <QString>

#include "shared/VlInvent.h"

class IDeviceListHost;

class UnitCommands {
public:
    // Ready PEN or PENMOD unit in application mode.
    static bool CanIdentify(IDeviceListHost& host, SDevInfo* pDevice);
    // A device that is not connected, or a connected one that responds.
    static bool CanNetwork(IDeviceListHost& host, SDevInfo* pDevice);
    // Link up and responding.
    static bool CanSynchronize(IDeviceListHost& host, SSerialInfo* pPort, SDevInfo* pDevice);
    // Ready; a serial unit also needs device type 2 or 3.
    static bool CanRestoreDef(IDeviceListHost& host, SSerialInfo* pPort, SDevInfo* pDevice);
    // Connected, responding, in application mode.
    static bool CanRestart(IDeviceListHost& host, SDevInfo* pDevice);
    // Connected and responding.
    static bool CanReload(IDeviceListHost& host, SDevInfo* pDevice);
    static bool CanUpdate(IDeviceListHost& host, SDevInfo* pDevice);

    // Menu texts.
    static const QString& IdentifyTitle();
    static const QString& NetworkTitle();
    static const QString& SynchronizeTitle();
    static const QString& RestoreTitle();
    static const QString& RestartTitle();
    static QString ReloadTitle(bool bBoot);
    static const QString& UpdateTitle();
};
