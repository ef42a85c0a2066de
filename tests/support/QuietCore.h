#pragma once
// Stand-ins for a core that runs without drawing and without the system's network notices: a GUI
// root that only hands out the layout parameters the settings document records, and a network
// change source that never reports.
#include <array>
#include <functional>
#include <string>

#include "platform/netwatch/INetChangeSource.h"
#include "shared/VlGuiHost.h"
#include "shared/VlRoots.h"

class CLayoutOnlyParams : public ILOParams {
public:
    // Indexed from 0, and every value starts at zero.
    std::array<float, 7> m_aValues{};

    uint32_t GetNumberParams() override { return static_cast<uint32_t>(m_aValues.size()); }
    // Index lookup and parameter definitions always fail with these fixed codes, so only GetParam
    // and SetParam reach the values.
    PARAM_RESULT GetParamIndex(uint32_t, uint32_t, uint32_t*) override { return 12; }
    PARAM_RESULT GetParamDef(uint32_t, PARAM_DEF*) override { return 11; }
    PARAM_RESULT GetParam(uint32_t index, float* value, std::wstring*) override
    {
        // An index of 7 or more, or a null out pointer, returns 11 and leaves the caller's float
        // untouched.
        if (index >= m_aValues.size() || !value)
            return 11;
        *value = m_aValues[index];
        return 0;
    }
    PARAM_RESULT SetParam(uint32_t index, float value, std::wstring*, uint32_t, bool) override
    {
        if (index >= m_aValues.size())
            return 11;
        m_aValues[index] = value;
        return 0;
    }
    PARAM_RESULT CheckCaps(uint32_t, float) override { return 0; }
    uint32_t SetLOParCallback(ILOParCallback*) override { return 0; }
    bool ReleaseLOParCallback(uint32_t) override { return false; }
};

class CLayoutOnlyGui : public CGuiMaster {
public:
    explicit CLayoutOnlyGui(CLayoutOnlyParams* pLayout) : m_pLayout(pLayout) {}
    bool Initialize(IVlInvent*, IVlProfMan*, void* pView, IGuiCont*, const ProgramSettings&) override
    {
        // A later Initialize with a null view clears the flag again.
        m_bInit = pView != nullptr;
        return m_bInit;
    }
    bool IsInitialized() override { return m_bInit; }
    bool Terminate() override
    {
        m_bInit = false;
        return true;
    }
    void DoIdle() override {}
    void TimerTick() override {}
    ILOParams* GetLOParamsIntf() override { return m_bInit ? m_pLayout : nullptr; }
    void SetScrollOffset(int32_t, int32_t) override {}

private:
    CLayoutOnlyParams* m_pLayout;
    bool m_bInit = false;
};

class CQuietNetChanges : public INetChangeSource {
public:
    // The callback is dropped, so the core never hears of a network change.
    bool Start(std::function<void()>) override { return true; }
    void Stop() override {}
};
