#pragma once
// Pieces the serial tests of the application's core share: the core without a view, a network
// or surfaces (the layout-only GUI never draws into its view), and a log of the inventory's
// notices.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/TMainWindow.h"
#include "tests/support/QuietCore.h"

inline SMainWindowEnv SerialCoreEnv(CLayoutOnlyParams* pLayout)
{
    SMainWindowEnv env;
    env.net.nReplyPort = 0;
    env.net.fnInterfaces = [](std::vector<SNetInterface>* pList) {
        pList->clear();
        return true;
    };
    env.fnGuiFactory = [pLayout]() -> CGuiMaster* { return new CLayoutOnlyGui(pLayout); };
    env.fnMidiFactory = []() -> CMidiMaster* { return nullptr; };
    env.fnEuConFactory = []() -> CEuConMaster* { return nullptr; };
    env.fnNetChangeSource = [] { return std::unique_ptr<INetChangeSource>(new CQuietNetChanges); };
    return env;
}

// The inventory's notices, in order: each published list by unit name, and each status.
struct CInventLog : IVlInventCallback {
    std::vector<std::vector<std::wstring>> m_vLists;
    std::vector<std::pair<std::wstring, VL_STATUS>> m_vStatus;
    tVlResult StatusChanged(const std::wstring& name, VL_STATUS status) override
    {
        m_vStatus.emplace_back(name, status);
        return VL_OK;
    }
    tVlResult InventoryChanged(uint32_t count, INVENT_DESC* list) override
    {
        std::vector<std::wstring> names;
        for (uint32_t i = 0; i < count; ++i)
            names.push_back(list[i].name);
        m_vLists.push_back(names);
        return VL_OK;
    }
};
