/*
 * A test double over CKALOParamTable. The capability, limit, slave and send hooks each append a
 * CALL record to m_vCalls, so Count and Hooks can assert how often and in what order the engine
 * called them. CheckDynCaps, GetModParam and SetSlaveParam consult optional std::function members,
 * which let a test script results per index, and SendParam returns m_nSendResult. The network,
 * flash, timer and PPM operations do nothing and return fixed values.
 */
#pragma once
// A network-family table with the adapter's remaining operations stubbed out: it records the
// hook calls the engine makes, in order, and lets a test script the capability results.
#include <functional>
#include <string>
#include <vector>

#include "unit/table/KALOParamTable.h"

class CTestKaloAdapt : public CKALOParamTable {
public:
    explicit CTestKaloAdapt(std::wstring deviceType = L"KALO") : CKALOParamTable(std::move(deviceType)) {}

    struct CALL {
        std::string hook;
        uint32_t index;
        float value;
    };
    // value holds the argument passed, except for two hooks: GenCapsCb stores the previous value
    // and UpdParamLim stores 0. SendParam stores Value(index) at the time of sending.
    std::vector<CALL> m_vCalls;
    // Optional overrides of the default hooks.
    std::function<PARAM_RESULT(uint32_t, float)> m_fnDynCaps;
    // This can rewrite the value through the reference. The recorded CALL keeps the value as it
    // was before the rewrite.
    std::function<void(uint32_t, float&)> m_fnSlave;
    // GetModParam is not recorded. Without an override it returns PR_DONE and leaves value and
    // text untouched.
    std::function<PARAM_RESULT(uint32_t, float*, std::wstring*)> m_fnModParam;
    PARAM_RESULT m_nSendResult = PR_DONE;

    int Count(const std::string& hook) const
    {
        int n = 0;
        for (const CALL& c : m_vCalls)
            n += c.hook == hook;
        return n;
    }
    std::vector<std::string> Hooks() const
    {
        std::vector<std::string> hooks;
        for (const CALL& c : m_vCalls)
            hooks.push_back(c.hook);
        return hooks;
    }
    // Marks an entry present and, for an enumeration, offers every index.
    void Offer(uint32_t index)
    {
        SetPresent(index, true);
        SetAllOffered(index, true);
    }

    PARAM_RESULT CheckDynCaps(uint32_t index, float value) override
    {
        m_vCalls.push_back({"CheckDynCaps", index, value});
        // The call is recorded before the result is chosen, so it is counted even when the result
        // is a failure.
        return m_fnDynCaps ? m_fnDynCaps(index, value) : CKALOParamTable::CheckDynCaps(index, value);
    }
    PARAM_RESULT GenCapsCb(uint32_t index, float previous) override
    {
        m_vCalls.push_back({"GenCapsCb", index, previous});
        return PR_DONE;
    }
    PARAM_RESULT UpdParamLim(uint32_t index) override
    {
        m_vCalls.push_back({"UpdParamLim", index, 0.0f});
        return PR_DONE;
    }
    PARAM_RESULT GetModParam(uint32_t index, float* value, std::wstring* text) override
    {
        return m_fnModParam ? m_fnModParam(index, value, text) : PR_DONE;
    }
    PARAM_RESULT SetSlaveParam(uint32_t index, float& value, std::wstring*, bool, uint32_t) override
    {
        m_vCalls.push_back({"SetSlaveParam", index, value});
        if (m_fnSlave)
            m_fnSlave(index, value);
        return PR_DONE;
    }
    PARAM_RESULT SendParam(uint32_t index) override
    {
        // The recorded value is what the table holds at send time, after any slave or limit
        // changes.
        m_vCalls.push_back({"SendParam", index, Value(index)});
        return m_nSendResult;
    }

    int ProcessIpData(char*, int, bool) override { return 0; }
    tVlResult Restart(bool) override { return VL_OK; }
    tVlResult Reload(bool) override { return VL_OK; }
    tVlResult Identify(uint32_t) override { return VL_OK; }
    tVlResult SetNetwork(NETWORK_PORTS, bool, std::wstring, std::wstring, std::wstring, std::wstring) override
    {
        return VL_OK;
    }
    tVlResult FlashProgram(uint32_t, char*) override { return VL_OK; }
    tVlResult Resync(bool) override { return VL_OK; }
    tVlResult ClearSettings() override { return VL_OK; }
    void ProcessTimer() override {}
    tVlResult SetPpmPort(std::wstring, uint32_t) override { return VL_OK; }
    tVlResult EnaPpmChan(bool, uint32_t) override { return VL_OK; }
    uint32_t SetPpmCallback(IPpmCallback*) override { return 0; }
    bool ReleasePpmCallback(uint32_t) override { return false; }
};
