#pragma once
// Configuration of the remote control units. This is the part the profile manager drives: the
// 16 place keys and, per place (0..15, 256 the front panel), whether a client exists, whether
// it is active and which unit it serves. Switch layers and the clients that talk to the
// remote units are not here yet: the switch operations answer as for a place without client.
// Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "shared/CallbackRegistry.h"
#include "shared/VlPult.h"

class IVlParams;
class IVlProfMan;

class CPultManager : public IVlPultConfig {
public:
    CPultManager(IVlProfMan* pProfMan, std::function<void(bool)> onModified);
    ~CPultManager();
    CPultManager(const CPultManager&) = delete;
    CPultManager& operator=(const CPultManager&) = delete;

    // active: creates the place's client when missing and connects it to pUnit as active;
    // inactive: an existing client is connected to pUnit as inactive. 0x80000003 for a place
    // other than 0..15 and 256.
    tVlResult AttachPlace(uint32_t place, bool active, IVlParams* pUnit);
    // create: makes the place's client when missing; otherwise an existing client is
    // connected to pUnit as inactive and deleted.
    tVlResult SetPlaceClient(uint32_t place, bool create, IVlParams* pUnit);

    bool HasClient(uint32_t place) const;
    bool IsClientActive(uint32_t place) const;
    IVlParams* ClientUnit(uint32_t place) const;

    // IVlPultConfig
    std::wstring* GetPultUnits() override { return m_aPultUnits.data(); }
    tVlResult SetSwitch(uint32_t place, uint32_t layer, uint32_t sw, SPultSwitch rec) override;
    tVlResult GetSwitch(uint32_t place, uint32_t layer, uint32_t sw, SPultSwitch* rec) override;
    tVlResult SetDefaultSwitches(uint32_t place, int32_t layer, int32_t monitor) override;
    tVlResult SetLayerActive(uint32_t place, uint32_t layer, bool active) override;
    bool IsLayerActive(uint32_t place, uint32_t layer) override;
    SPultSwitch* CopyLayer(uint32_t place, uint32_t layer, uint32_t* count) override;
    tVlResult PasteLayer(uint32_t place, uint32_t layer, uint32_t count, const SPultSwitch* recs) override;
    uint32_t SetPultConfCallback(IVlPultConfCallback* callback) override
    {
        return m_ConfCallbacks.Add(callback);
    }
    bool ReleasePultConfCallback(int32_t handle) override { return m_ConfCallbacks.Release(handle); }

private:
    struct CLIENT {
        bool exists = false;
        bool active = false;
        IVlParams* pUnit = nullptr;  // borrowed from the inventory
    };

    CLIENT* Client(uint32_t place);
    const CLIENT* Client(uint32_t place) const;

    [[maybe_unused]] IVlProfMan* m_pProfMan;
    [[maybe_unused]] std::function<void(bool)> m_fnOnModified;
    std::array<std::wstring, PULT_PLACES> m_aPultUnits{};
    std::array<CLIENT, PULT_PLACES> m_aClients{};
    CLIENT m_Front{};
    CCallbackRegistry<IVlPultConfCallback> m_ConfCallbacks;
};
