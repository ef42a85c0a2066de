#pragma once
// One IVlParCallback registration on a unit that hands each change on to functions registered
// per flat index or per parameter id, and the inventory's callback turned into one function.
// A function is registered for as long as its Subscription lives. Main thread only; a function
// must not add or destroy subscriptions of the multiplexer that is calling it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "shared/IVlParams.h"
#include "shared/VlInvent.h"

namespace IVlParamsHelper {

class CallbackMultiplexer : private IVlParCallback {
public:
    typedef std::function<void(uint32_t reason, float value, std::wstring* text)> tIndexFn;
    typedef std::function<void(uint32_t reason, const PARAM_DEF* def, float value, std::wstring* text)>
        tPrototypeFn;

    // Calls its release function when destroyed.
    class Subscription {
    public:
        explicit Subscription(std::function<void()> fnRelease) : m_fnRelease(std::move(fnRelease)) {}
        ~Subscription()
        {
            if (m_fnRelease)
                m_fnRelease();
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

    private:
        std::function<void()> m_fnRelease;
    };

    // Registers with the unit; with all 16 places taken the multiplexer hears nothing.
    explicit CallbackMultiplexer(IVlParams* pParams);
    // Every subscription must be gone before.
    ~CallbackMultiplexer();
    CallbackMultiplexer(const CallbackMultiplexer&) = delete;
    CallbackMultiplexer& operator=(const CallbackMultiplexer&) = delete;

    IVlParams* GetParams() const { return m_pParams; }
    uint32_t GetHandle() const { return m_nHandle; }

    // Functions of one key run in the order they were added.
    std::unique_ptr<Subscription> AddIndexCallback(uint32_t index, tIndexFn fn);
    std::unique_ptr<Subscription> AddPrototypeCallback(uint32_t id, tPrototypeFn fn);

private:
    // Index functions first; then, when the definition can be read, the functions of its id.
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override;

    template <class MAP>
    static void Erase(MAP& map, uint32_t key, const typename MAP::mapped_type* pFn);

    IVlParams* m_pParams;
    uint32_t m_nHandle = 0;
    std::multimap<uint32_t, tIndexFn> m_mIndexCallbacks;
    std::multimap<uint32_t, tPrototypeFn> m_mPrototypeCallbacks;
};

}  // namespace IVlParamsHelper

// The inventory's status and list changes, both as one call of the change function.
class InventoryHelper : private IVlInventCallback {
public:
    InventoryHelper(IVlInvent* pInvent, std::function<void()> fnChanged);
    ~InventoryHelper();
    InventoryHelper(const InventoryHelper&) = delete;
    InventoryHelper& operator=(const InventoryHelper&) = delete;

    uint32_t GetHandle() const { return m_nHandle; }

private:
    tVlResult StatusChanged(const std::wstring& name, VL_STATUS status) override;
    tVlResult InventoryChanged(uint32_t count, INVENT_DESC* list) override;

    IVlInvent* m_pInvent;
    std::function<void()> m_fnChanged;
    uint32_t m_nHandle = 0;
};
