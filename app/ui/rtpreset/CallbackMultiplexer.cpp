/*
 * Fans one unit parameter callback out to std::function entries kept in two multimaps, one keyed
 * by flat index and one by parameter id, and folds both inventory callbacks into one plain
 * function call. Each Add call returns a Subscription whose release lambda erases exactly its own
 * entry, found by that entry's address, so several functions under one key never get mixed up. A
 * handle of 0 means no registration, and both destructors release only a nonzero handle.
 */
#include "app/ui/rtpreset/CallbackMultiplexer.h"

namespace IVlParamsHelper {

CallbackMultiplexer::CallbackMultiplexer(IVlParams* pParams) : m_pParams(pParams)
{
    // A null pParams leaves the handle at 0, so the destructor releases nothing.
    if (m_pParams)
        m_nHandle = m_pParams->SetVlParCallback(this);
}

CallbackMultiplexer::~CallbackMultiplexer()
{
    if (m_pParams && m_nHandle)
        m_pParams->ReleaseVlParCallback(m_nHandle);
    m_nHandle = 0;
}

template <class MAP>
void CallbackMultiplexer::Erase(MAP& map, uint32_t key, const typename MAP::mapped_type* pFn)
{
    // std::function cannot be compared, so the entry is matched by address among the entries of
    // its key; at most one entry is erased.
    auto range = map.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        if (&it->second == pFn) {
            map.erase(it);
            return;
        }
    }
}

std::unique_ptr<CallbackMultiplexer::Subscription> CallbackMultiplexer::AddIndexCallback(uint32_t index,
                                                                                         tIndexFn fn)
{
    // multimap inserts after the equal keys and never moves an element: its address names it.
    auto it = m_mIndexCallbacks.insert({index, std::move(fn)});
    const tIndexFn* pFn = &it->second;
    return std::make_unique<Subscription>([this, index, pFn] { Erase(m_mIndexCallbacks, index, pFn); });
}

std::unique_ptr<CallbackMultiplexer::Subscription> CallbackMultiplexer::AddPrototypeCallback(uint32_t id,
                                                                                             tPrototypeFn fn)
{
    auto it = m_mPrototypeCallbacks.insert({id, std::move(fn)});
    const tPrototypeFn* pFn = &it->second;
    return std::make_unique<Subscription>([this, id, pFn] { Erase(m_mPrototypeCallbacks, id, pFn); });
}

tVlResult CallbackMultiplexer::UnitParamChanged(uint32_t reason, uint32_t index, float value,
                                                std::wstring* text)
{
    // These run even when the definition read below fails.
    auto range = m_mIndexCallbacks.equal_range(index);
    for (auto it = range.first; it != range.second; ++it)
        it->second(reason, value, text);
    // def is a local: prototype functions get a pointer that is valid only during their call.
    PARAM_DEF def;
    if (!m_pParams || m_pParams->GetParamDef(index, &def) != PR_DONE)
        return VL_OK;
    auto protos = m_mPrototypeCallbacks.equal_range(def.id);
    for (auto it = protos.first; it != protos.second; ++it)
        it->second(reason, &def, value, text);
    return VL_OK;
}

}  // namespace IVlParamsHelper

InventoryHelper::InventoryHelper(IVlInvent* pInvent, std::function<void()> fnChanged)
    : m_pInvent(pInvent), m_fnChanged(std::move(fnChanged))
{
    if (m_pInvent)
        m_nHandle = m_pInvent->SetInventCallback(this);
}

InventoryHelper::~InventoryHelper()
{
    if (m_pInvent && m_nHandle)
        m_pInvent->ReleaseInventCallback(static_cast<int32_t>(m_nHandle));
    m_nHandle = 0;
}

tVlResult InventoryHelper::StatusChanged(const std::wstring&, VL_STATUS)
{
    // The change function gets no arguments, so it learns neither which unit nor which status
    // changed.
    if (m_fnChanged)
        m_fnChanged();
    return VL_OK;
}

tVlResult InventoryHelper::InventoryChanged(uint32_t, INVENT_DESC*)
{
    if (m_fnChanged)
        m_fnChanged();
    return VL_OK;
}
