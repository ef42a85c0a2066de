/*
 * Keeps the units as tests add them (m_vUnits), the published list sorted by unit ID with live
 * statuses (m_aPublished), and a copy handed to clients and listeners (m_aHandOut). AddUnit and
 * Publish rebuild the list from m_vUnits, ReportStatus updates statuses in place, and RemoveUnit
 * shifts entries out without resorting. Listeners go through the two callback registries, and
 * devices sit in their own list of owned SDevInfo objects.
 */
#include "tests/support/CFakeVlInvent.h"
#include "shared/vocab/VlParamIds.h"

#include <algorithm>

void CFakeVlInvent::AddUnit(const std::wstring& name, VL_STATUS status, IVlParams* pParams)
{
    // A unit beyond VL_MAX_UNITS is dropped, but the list is still republished.
    if (m_vUnits.size() < VL_MAX_UNITS)
        m_vUnits.push_back({name, status, pParams});
    Publish();
}

void CFakeVlInvent::SetUnit(const std::wstring& name, VL_STATUS status, IVlParams* pParams)
{
    for (UNIT& u : m_vUnits) {
        if (u.name == name) {
            u.status = status;
            u.pParams = pParams;
        }
    }
}

// The sort key: 100 when there are no parameters, no kPidUnitId row, or the read fails.
float CFakeVlInvent::UnitIdOf(IVlParams* pParams)
{
    uint32_t index = 0;
    float value = 100.0f;
    if (!pParams || pParams->GetParamIndex(kPidUnitId, 0, &index) != PR_DONE ||
        pParams->GetParam(index, &value, nullptr) != PR_DONE)
        return 100.0f;
    return value;
}

int CFakeVlInvent::FindListed(const std::wstring& name) const
{
    // Only the first m_nListed slots count; -1 when the name is not listed.
    for (uint32_t i = 0; i < m_nListed; ++i)
        if (m_aPublished[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void CFakeVlInvent::CopyToHandOut()
{
    for (uint32_t i = 0; i < VL_MAX_UNITS; ++i)
        m_aHandOut[i] = m_aPublished[i];
}

void CFakeVlInvent::Publish()
{
    std::vector<INVENT_DESC> vNew;
    for (const UNIT& u : m_vUnits)
        vNew.push_back({u.name, u.status, u.pParams});

    // Statuses are compared with the old published list before it is overwritten, so a unit listed
    // for the first time gets no StatusChanged.
    for (const INVENT_DESC& d : vNew) {
        const int i = FindListed(d.name);
        if (i >= 0 && m_aPublished[i].status != d.status) {
            const std::wstring name = d.name;
            const VL_STATUS status = d.status;
            m_Callbacks.NotifyAll([&](IVlInventCallback* p) { p->StatusChanged(name, status); });
        }
    }

    // Stable: equal unit IDs keep their order.
    std::stable_sort(vNew.begin(), vNew.end(), [](const INVENT_DESC& a, const INVENT_DESC& b) {
        return UnitIdOf(a.params) < UnitIdOf(b.params);
    });

    m_nListed = static_cast<uint32_t>(vNew.size());
    // Slots past the listed count are cleared, so a shorter list leaves no stale units behind.
    for (uint32_t i = 0; i < VL_MAX_UNITS; ++i)
        m_aPublished[i] = i < m_nListed ? vNew[i] : INVENT_DESC{};
    CopyToHandOut();
    m_Callbacks.NotifyAll([&](IVlInventCallback* p) { p->InventoryChanged(m_nListed, m_aHandOut); });
}

void CFakeVlInvent::ReportStatus(const std::wstring& name, VL_STATUS status)
{
    // m_vUnits is updated even for an unlisted name, so the next rebuild uses the new status.
    for (UNIT& u : m_vUnits)
        if (u.name == name)
            u.status = status;
    const int i = FindListed(name);
    if (i < 0)
        return;
    m_aPublished[i].status = status;
    m_Callbacks.NotifyAll([&](IVlInventCallback* p) { p->StatusChanged(name, status); });
}

void CFakeVlInvent::RemoveUnit(const std::wstring& name)
{
    m_vUnits.erase(
        std::remove_if(m_vUnits.begin(), m_vUnits.end(), [&](const UNIT& u) { return u.name == name; }),
        m_vUnits.end());
    const int i = FindListed(name);
    if (i < 0)
        return;
    // Later entries move down one place and the freed last slot is cleared; the others keep their
    // sorted order.
    for (uint32_t k = static_cast<uint32_t>(i); k + 1 < m_nListed; ++k)
        m_aPublished[k] = m_aPublished[k + 1];
    --m_nListed;
    m_aPublished[m_nListed] = INVENT_DESC{};
    CopyToHandOut();
    m_Callbacks.NotifyAll([&](IVlInventCallback* p) { p->InventoryChanged(m_nListed, m_aHandOut); });
}

void CFakeVlInvent::ReportParam(SSerialInfo* port, SDevInfo* device, uint32_t reason, uint32_t index,
                                float value, std::wstring* text)
{
    // Listeners see a set-notify as a plain value change.
    const uint32_t r = reason == PCR_SET_NOTIFY ? PCR_VALUE : reason;
    m_ParamCallbacks.NotifyAll(
        [&](IVlInventParamCB* p) { p->InvParamChanged(port, device, r, index, value, text); });
}

SDevInfo* CFakeVlInvent::AddDevice(const std::wstring& serial, const std::wstring& devType, int32_t unitId,
                                   const std::wstring& unitName)
{
    // Each device is held by its own pointer, so returned pointers stay valid as more are added,
    // until ClearDevices.
    auto pDev = std::make_unique<SDevInfo>();
    pDev->serial = serial;
    pDev->devType = devType;
    pDev->unitId = unitId;
    pDev->unitName = unitName;
    pDev->protocol = 1;
    m_vDevices.push_back(std::move(pDev));
    return m_vDevices.back().get();
}

SDevInfo* CFakeVlInvent::AddConnectedUnit(const std::wstring& serial, const std::wstring& devType,
                                          int32_t unitId, VL_STATUS status, IVlParams* pParams)
{
    // The unit is listed under the serial, and the serial also serves as the device's unit name.
    SDevInfo* pDev = AddDevice(serial, devType, unitId, serial);
    pDev->connected = true;
    AddUnit(serial, status, pParams);
    return pDev;
}

tVlResult CFakeVlInvent::GetUnitStatus(std::wstring name, VL_STATUS* status)
{
    if (!status)
        return VL_E_POINTER;
    const int i = FindListed(name);
    if (i < 0)
        return VL_E_INVALIDARG;
    *status = m_aPublished[i].status;
    return VL_OK;
}

SDevInfo* CFakeVlInvent::GetDeviceByIndex(uint32_t index)
{
    return index < m_vDevices.size() ? m_vDevices[index].get() : nullptr;
}

tVlResult CFakeVlInvent::GetInventory(uint32_t* count, INVENT_DESC** list)
{
    if (!count || !list)
        return VL_E_POINTER;
    // Refreshing here lets a caller see statuses reported since the last InventoryChanged.
    CopyToHandOut();
    *count = m_nListed;
    *list = m_aHandOut;
    return VL_OK;
}

tVlResult CFakeVlInvent::ReleaseInventCallback(int32_t handle)
{
    return m_Callbacks.Release(handle) ? VL_OK : VL_E_INVALIDARG;
}

tVlResult CFakeVlInvent::ReleaseInventParamCallback(int32_t handle)
{
    return m_ParamCallbacks.Release(handle) ? VL_OK : VL_E_INVALIDARG;
}
