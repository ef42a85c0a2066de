#pragma once
// An inventory listener that removes one unit the first time the published list shows it, as a
// listener of the application may: through the inventory's own removal, inside the notice.
#include <functional>
#include <string>
#include <utility>

#include "shared/VlInvent.h"

class CRemoveOnListing : public IVlInventCallback {
public:
    CRemoveOnListing(std::wstring name, std::function<tVlResult()> fnRemove)
        : m_sName(std::move(name)), m_fnRemove(std::move(fnRemove))
    {}
    tVlResult StatusChanged(const std::wstring&, VL_STATUS) override { return VL_OK; }
    tVlResult InventoryChanged(uint32_t count, INVENT_DESC* list) override
    {
        for (uint32_t i = 0; i < count && m_nRemoved == 0; ++i) {
            if (list[i].name == m_sName) {
                ++m_nRemoved;
                m_Result = m_fnRemove();
            }
        }
        return VL_OK;
    }

    int m_nRemoved = 0;
    tVlResult m_Result = 0xFFFFFFFF;

private:
    std::wstring m_sName;
    std::function<tVlResult()> m_fnRemove;
};
