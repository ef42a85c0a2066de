/*
 * Keeps one client record per remote place and answers the switch-layer calls of its config
 * interface. Every lookup goes through Client, which maps the numbered places to the array, the
 * front-panel place to its own record and any other place to null, so each call rejects or answers
 * false for an unknown place. AttachPlace and SetPlaceClient write the records, and the three
 * queries report a flag or unit only while exists is set.
 */
#include "app/profile/CPultManager.h"

#include <utility>

CPultManager::CPultManager(IVlProfMan* pProfMan, std::function<void(bool)> onModified)
    : m_pProfMan(pProfMan), m_fnOnModified(std::move(onModified))
{}

CPultManager::~CPultManager() = default;

CPultManager::CLIENT* CPultManager::Client(uint32_t place)
{
    if (place < PULT_PLACES)
        return &m_aClients[place];
    return place == PULT_FRONT_PLACE ? &m_Front : nullptr;
}

const CPultManager::CLIENT* CPultManager::Client(uint32_t place) const
{
    return const_cast<CPultManager*>(this)->Client(place);
}

tVlResult CPultManager::AttachPlace(uint32_t place, bool active, IVlParams* pUnit)
{
    CLIENT* c = Client(place);
    if (!c)
        return VL_E_INVALIDARG;
    if (active) {
        c->exists = true;
        c->active = true;
        c->pUnit = pUnit;
    } else if (c->exists) {
        c->active = false;
        c->pUnit = pUnit;
    }
    return VL_OK;
}

tVlResult CPultManager::SetPlaceClient(uint32_t place, bool create, IVlParams* pUnit)
{
    CLIENT* c = Client(place);
    if (!c)
        return VL_E_INVALIDARG;
    // Deleting resets the whole record, so a later create starts inactive with no unit; creating
    // only sets exists, so an attached client keeps its active flag and unit.
    if (create) {
        c->exists = true;
    } else if (c->exists) {
        *c = CLIENT{};
    }
    (void)pUnit;  // the client it would be handed to is deleted at once
    return VL_OK;
}

bool CPultManager::HasClient(uint32_t place) const
{
    const CLIENT* c = Client(place);
    return c && c->exists;
}

bool CPultManager::IsClientActive(uint32_t place) const
{
    const CLIENT* c = Client(place);
    return c && c->exists && c->active;
}

IVlParams* CPultManager::ClientUnit(uint32_t place) const
{
    const CLIENT* c = Client(place);
    return c && c->exists ? c->pUnit : nullptr;
}

// No switch layers are kept yet: every place answers as one without a client.
tVlResult CPultManager::SetSwitch(uint32_t, uint32_t, uint32_t, SPultSwitch)
{
    return VL_E_INVALIDARG;
}

tVlResult CPultManager::GetSwitch(uint32_t, uint32_t, uint32_t, SPultSwitch*)
{
    return VL_E_INVALIDARG;
}

tVlResult CPultManager::SetDefaultSwitches(uint32_t, int32_t, int32_t)
{
    return VL_E_INVALIDARG;
}

tVlResult CPultManager::SetLayerActive(uint32_t, uint32_t, bool)
{
    return VL_E_INVALIDARG;
}

bool CPultManager::IsLayerActive(uint32_t, uint32_t)
{
    return false;
}

SPultSwitch* CPultManager::CopyLayer(uint32_t, uint32_t, uint32_t* count)
{
    // count, when given, is zeroed so a caller sees an empty layer beside the null pointer.
    if (count)
        *count = 0;
    return nullptr;
}

tVlResult CPultManager::PasteLayer(uint32_t, uint32_t, uint32_t, const SPultSwitch*)
{
    return VL_E_INVALIDARG;
}
