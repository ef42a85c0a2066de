#pragma once
// Configuration of the remote control units: 16 Pult places (0..15) and the LYRAST front panel
// (place 256). Each place with a client keeps its switch layers in the client; the manager
// normalises and stores switches, fills default presets, tells its IVlPultConfCallbacks and
// the profile of every change, and keeps the remotes' lamps in step with the monitor
// processing, whose parameters it listens to. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/profile/remotes/CLyraStFpClient.h"
#include "app/profile/remotes/CPultClient.h"
#include "shared/CallbackRegistry.h"
#include "shared/IVlParams.h"
#include "shared/VlProfile.h"
#include "shared/VlPult.h"

class CPultManager : public IVlGrpCallback, public IVlParCallback, public IVlPultConfig {
public:
    CPultManager(IVlProfMan* pProfMan, std::function<void(bool)> onModified);
    ~CPultManager();
    CPultManager(const CPultManager&) = delete;
    CPultManager& operator=(const CPultManager&) = delete;

    // attach: creates the place's client when missing and attaches it to pUnit; detach: an
    // existing client lets pUnit go and keeps its layers (a null pUnit: the unit is gone).
    // 0x80000003 for a place other than 0..15 and 256.
    tVlResult AttachPlace(uint32_t place, bool attach, IVlParams* pUnit);
    // create: makes the place's client when missing; otherwise an existing client lets pUnit
    // go and is deleted with its layers.
    tVlResult SetPlaceClient(uint32_t place, bool create, IVlParams* pUnit);

    bool HasClient(uint32_t place) const;
    // The client holds a unit.
    bool IsClientActive(uint32_t place) const { return ClientUnit(place) != nullptr; }
    IVlParams* ClientUnit(uint32_t place) const;
    CPultClient* PultClient(uint32_t place) const
    {
        return place < PULT_PLACES ? m_apClients[place].get() : nullptr;
    }
    CLyraStFpClient* FrontClient() const { return m_pFront.get(); }

    // IVlGrpCallback: nothing to do.
    tVlResult GroupChanged(uint32_t, int32_t, int32_t) override { return VL_OK; }
    tVlResult ProfileChanged(uint32_t, tProfiles) override { return VL_OK; }
    // IVlParCallback of the monitor processing.
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override;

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
    void Changed(uint32_t what, uint32_t place, uint32_t layer, uint32_t sw, const SPultSwitch& rec);
    // An unbound switch gets mode "None"; a bound one, with pickMode, the mode of its parameter
    // when it has none, and the mode value of its mode.
    void Normalise(SPultSwitch& rec, bool pickMode) const;
    // Stores, notifies and answers the bound parameter's value (0 unbound).
    float Store(SPultSwitch* pLayer, uint32_t place, uint32_t layer, uint32_t sw, const SPultSwitch& rec);
    int32_t MonIndex(uint32_t id, uint32_t channel) const;
    int32_t ElemActiveIndex(uint32_t type, uint32_t monitor, uint32_t elem) const;
    tVlResult PultPreset(uint32_t place, uint32_t layer, uint32_t monitor);
    tVlResult FrontPreset(uint32_t layer, uint32_t monitor);
    void ClearFrontLayers(uint32_t layer);
    void FollowEuConMode(uint32_t monitor, float value);

    IVlProfMan* m_pProfMan;
    std::function<void(bool)> m_fnOnModified;
    IVlGroups* m_pGroups = nullptr;
    IVlParams* m_pMonitor = nullptr;
    CCallbackHandles m_Handles;
    std::array<std::wstring, PULT_PLACES> m_aPultUnits{};
    std::array<std::unique_ptr<CPultClient>, PULT_PLACES> m_apClients{};
    std::unique_ptr<CLyraStFpClient> m_pFront;
    CCallbackRegistry<IVlPultConfCallback> m_ConfCallbacks;
};
