/*
 * Starts a driver watch that delivers each appearing and terminating service to the owner's queue,
 * and finds a service's device UID among its properties.
 */
#include "bridge/device/BBSDeviceMonitor.h"

namespace {
const char kDeviceUid[] = "device UID";
}

BBSDeviceMonitor::BBSDeviceMonitor(ILaneDriver& driver, tCallback addedCallback, tCallback removedCallback,
                                   CSerialQueue& targetQueue)
{
    m_pWatch =
        driver.Watch(kLaneServiceName, targetQueue, std::move(addedCallback), std::move(removedCallback));
}

BBSDeviceMonitor::~BBSDeviceMonitor() = default;

std::string deviceUidOfService(ILaneDriver& driver, tLaneService hService)
{
    std::vector<SLaneProperty> vProps;
    if (!driver.ReadProperties(hService, vProps))
        return {};
    SLaneProperty root;
    root.m_bDict = true;
    // The properties read are wrapped in a dictionary, so the same Find serves both the top level
    // and the nested entry.
    root.m_vDict = std::move(vProps);
    // An entry whose value is a dictionary gives an empty UID without trying the later sources.
    if (const SLaneProperty* p = root.Find(kDeviceUid))
        return p->m_bDict ? std::string() : p->m_sText;
    const SLaneProperty* pUser = root.Find("IOUserServiceProperties");
    if (!pUser || !pUser->m_bDict)
        return {};
    if (const SLaneProperty* p = pUser->Find(kDeviceUid))
        return p->m_bDict ? std::string() : p->m_sText;
    SLaneProperty single;
    if (driver.SearchProperty(hService, kDeviceUid, false, single) && !single.m_bDict)
        return single.m_sText;
    return {};
}
