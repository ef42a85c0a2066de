#pragma once
// A scripted stand-in for the unit object of one network unit: parameters and unit operations
// (CFakeVlParams), a transport that frames CR-ended messages and records them, and the
// link-state registration, so tests can report link states and watch what reaches the unit.
#include <functional>
#include <string>
#include <vector>

#include "shared/VlUnit.h"
#include "tests/support/CFakeVlParams.h"

class CFakeIpCom : public IIpCom {
public:
    void SetSendCallback(tVlSendFunc fnSend) override { m_fnSend = std::move(fnSend); }
    void StartBuffering() override {}
    void StopBuffering() override {}
    tVlResult TxMsg(const char* pBytes, int nCount) override
    {
        return m_fnSend ? m_fnSend(pBytes, nCount) : VL_E_POINTER;
    }
    // Drops bytes before the first start character; consumes one message through its CR.
    int RxMsg(char* pBytes, int nCount, bool bMeter) override;
    tVlResult ProcessTimer() override
    {
        ++m_nTimerCalls;
        return VL_OK;
    }

    tVlSendFunc m_fnSend;
    std::vector<std::string> m_vMessages;  // without the CR
    std::vector<std::string> m_vMeters;    // meter datagrams
    int m_nTimerCalls = 0;
};

class CFakeDataCom : public IDataCom {
public:
    tVlResult SetDataCallback(IDataCallback* pCallback) override
    {
        m_pCallback = pCallback;
        return VL_OK;
    }
    IDataCallback* m_pCallback = nullptr;
};

class CFakeNetUnit : public CUnitMaster {
public:
    // unitId < 0: a unit without parameters.
    CFakeNetUnit(const std::wstring& devType, int unitId, std::function<void(CFakeNetUnit*)> fnGone = {});
    ~CFakeNetUnit() override;

    // Reports a link state as the unit library would.
    tVlResult Report(UNIT_LINK_STATE state)
    {
        return m_DataCom.m_pCallback ? m_DataCom.m_pCallback->StateChanged(state) : VL_E_POINTER;
    }

    std::wstring m_sDevType;
    CFakeVlParams m_Params;
    CFakeIpCom m_IpCom;
    CFakeDataCom m_DataCom;
    uint32_t m_nUnitIdIndex = 0;
    uint32_t m_nNameIndex = 0;
    std::function<void(CFakeNetUnit*)> m_fnGone;
};
