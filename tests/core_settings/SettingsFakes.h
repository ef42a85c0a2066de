#pragma once
// Stand-ins for what the settings object reaches through its host: inventory ports, units and
// devices, the MIDI root, the layout parameters, the loading sheet and the message box.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/settings/CVlSetup.h"
#include "app/core/settings/SUnitInfo.h"
#include "shared/VlGuiHost.h"
#include "shared/VlInvent.h"
#include "shared/VlRoots.h"
#include "shared/VlUnit.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlParams.h"

// The fake units' rows come from their family's own table. Settings: kPidMicGain (real, per
// channel, set category 2), kPidInChannelName (text, per channel, set category 2) and
// kPidInputGain (real, set category 0: reported).

class CFakeMidi : public CMidiMaster {
public:
    bool Initialize(IVlInvent*, void*) override { return true; }
    bool Terminate() override { return true; }
    tVlResult ConfigMidi() override { return VL_OK; }
    tVlResult EnumMidiInputs(uint32_t*, MIDI_DESCRIPTOR**) override { return VL_OK; }
    tVlResult EnumMidiOutputs(uint32_t*, MIDI_DESCRIPTOR**) override { return VL_OK; }
    tVlResult EnumMidiModes(uint32_t*, MIDI_MODE_DESCRIPTOR**) override { return VL_OK; }
    int32_t GetMidiInputID(bool* pVirtual) override
    {
        if (pVirtual)
            *pVirtual = m_bInVirtual;
        return m_nIn;
    }
    int32_t GetMidiOutputID(bool* pVirtual) override
    {
        if (pVirtual)
            *pVirtual = m_bOutVirtual;
        return m_nOut;
    }
    uint32_t GetMidiMode() override { return m_nMode; }
    tVlResult GetAddMidi(uint32_t* size, uint8_t** data) override
    {
        if (!m_bHasMapper)
            return VL_E_NOTREADY;
        if (size)
            *size = static_cast<uint32_t>(m_vAdd.size());
        if (data)
            *data = m_vAdd.empty() ? nullptr : m_vAdd.data();
        return VL_OK;
    }
    tVlResult SetMidiInputID(int32_t id, bool bVirtual) override
    {
        m_vCalls.push_back(L"In(" + std::to_wstring(id) + L"," + (bVirtual ? L"v" : L"-") + L")");
        m_nIn = id;
        return VL_OK;
    }
    tVlResult SetMidiOutputID(int32_t id, bool bVirtual) override
    {
        m_vCalls.push_back(L"Out(" + std::to_wstring(id) + L"," + (bVirtual ? L"v" : L"-") + L")");
        m_nOut = id;
        return VL_OK;
    }
    tVlResult SetMidiMode(uint32_t mode) override
    {
        m_vCalls.push_back(L"Mode(" + std::to_wstring(mode) + L")");
        m_nMode = mode;
        return VL_OK;
    }
    tVlResult SetAddMidi(uint32_t size, uint8_t* data) override
    {
        m_vCalls.push_back(L"Add(" + std::to_wstring(size) + L")");
        m_vAdd.assign(data, data + (data ? size : 0));
        return VL_OK;
    }
    uint32_t SetMidiCallback(IMidiCallback*) override { return 1; }
    bool ReleaseMidiCallback(uint32_t) override { return true; }

    int32_t m_nIn = -1, m_nOut = -1;
    bool m_bInVirtual = false, m_bOutVirtual = false;
    uint32_t m_nMode = 0;
    bool m_bHasMapper = true;
    std::vector<uint8_t> m_vAdd;
    std::vector<std::wstring> m_vCalls;
};

// Seven layout parameters (section open states) plus, optionally, a text one.
class CFakeLOParams : public ILOParams {
public:
    explicit CFakeLOParams(uint32_t nCount = 7, bool bWithText = false)
    {
        for (uint32_t i = 0; i < nCount; ++i)
            m_vRows.push_back({PARAM_KIND_ONOFF, 1.0f, L""});
        if (bWithText)
            m_vRows.push_back({PARAM_KIND_TEXT, 0.0f, L"Studio"});
    }
    uint32_t GetNumberParams() override { return static_cast<uint32_t>(m_vRows.size()); }
    PARAM_RESULT GetParamIndex(uint32_t, uint32_t, uint32_t*) override { return PR_NOT_FOUND; }
    PARAM_RESULT GetParamDef(uint32_t index, PARAM_DEF* def) override
    {
        if (index >= m_vRows.size() || !def)
            return PR_BAD_INDEX;
        *def = PARAM_DEF();
        def->id = index;
        def->kind = m_vRows[index].nKind;
        def->max = 1.0f;
        return PR_DONE;
    }
    PARAM_RESULT GetParam(uint32_t index, float* value, std::wstring* text) override
    {
        if (index >= m_vRows.size())
            return PR_BAD_INDEX;
        if (value)
            *value = m_vRows[index].fValue;
        if (text)
            *text = m_vRows[index].sText;
        return PR_DONE;
    }
    PARAM_RESULT SetParam(uint32_t index, float value, std::wstring* text, uint32_t, bool) override
    {
        ++m_nSetCalls;
        if (index >= m_vRows.size())
            return PR_BAD_INDEX;
        m_vRows[index].fValue = value;
        if (text)
            m_vRows[index].sText = *text;
        return PR_DONE;
    }
    PARAM_RESULT CheckCaps(uint32_t, float) override { return PR_DONE; }
    uint32_t SetLOParCallback(ILOParCallback*) override { return 1; }
    bool ReleaseLOParCallback(uint32_t) override { return true; }

    struct ROW {
        uint32_t nKind;
        float fValue;
        std::wstring sText;
    };
    std::vector<ROW> m_vRows;
    int m_nSetCalls = 0;
};

// Counts buffering levels so a test sees that settings go out in one burst.
class CFakeIpCom : public IIpCom {
public:
    void SetSendCallback(tVlSendFunc) override {}
    void StartBuffering() override
    {
        ++m_nLevel;
        ++m_nStarts;
    }
    void StopBuffering() override { --m_nLevel; }
    tVlResult TxMsg(const char*, int) override { return VL_OK; }
    int RxMsg(char*, int, bool) override { return 0; }
    tVlResult ProcessTimer() override { return VL_OK; }
    int m_nLevel = 0;
    int m_nStarts = 0;
};

class CFakeLoadingStatus : public IVlLoadingStatus {
public:
    void AddStatusCallback(tVlLoadStatusFn fnStatus) override { m_vCallbacks.push_back(std::move(fnStatus)); }
    std::vector<tVlLoadStatusFn> m_vCallbacks;
};

// One unit as the inventory holds it: the fake parameters and the record pointing at them.
// MakeNetworkUnit and MakeSerialUnit live in SettingsUnits.cpp.
struct FAKE_UNIT {
    std::unique_ptr<CFakeVlParams> pParams;
    SUnitInfo info;
};

// A network unit with identity (device type, model 12, serial, unit ID, name, address; the
// family has no series or run number), four gain channels, two channel names and a reported value.
std::unique_ptr<FAKE_UNIT> MakeNetworkUnit(const std::wstring& sSerial, uint32_t nUnitId,
                                           const std::wstring& sName, uint32_t nChannels = 4,
                                           const std::wstring& sDevType = L"KALO");
// An older-family unit: numeric device type (its family byte), no type text, one gain and a
// preset block of nPresetSize bytes.
std::unique_ptr<FAKE_UNIT> MakeSerialUnit(float fDevType, uint32_t nPresetSize);

class CFakeSetupHost : public IVlSetupHost {
public:
    bool HasInventory() override { return m_bHasInventory; }
    uint32_t GetNumSerialPorts() override { return static_cast<uint32_t>(m_vPorts.size()); }
    SSerialInfo* GetSerialInfo(uint32_t index) override
    {
        return index < m_vPorts.size() ? m_vPorts[index].get() : nullptr;
    }
    uint32_t GetNumConnectedUnits() override { return static_cast<uint32_t>(m_vUnits.size()); }
    SUnitInfo* GetConnectedUnit(uint32_t index) override
    {
        return index < m_vUnits.size() ? m_vUnits[index] : nullptr;
    }
    SDevInfo* FindDevInfo(const std::wstring& serial) override
    {
        auto it = m_mDevices.find(serial);
        return it == m_mDevices.end() ? nullptr : it->second.get();
    }
    tVlResult AddUnit(SSerialInfo* pPort, SDevInfo* pDevice) override
    {
        if (pPort) {
            m_vAddedPorts.push_back(pPort->path);
            if (m_nPortResults.empty())
                return VL_OK;
            const tVlResult r = m_nPortResults.front();
            m_nPortResults.pop_front();
            return r;
        }
        if (pDevice)
            m_vAddedDevices.push_back(pDevice->serial);
        return VL_OK;
    }
    CMidiMaster* GetMidiMaster() override { return m_pMidi; }
    bool IsEuConOn() override { return m_bEuCon; }
    void EnableEuCon(bool bOn) override
    {
        m_vEuConCalls.push_back(bOn);
        m_bEuCon = bOn;
    }
    ILOParams* GetLOParams() override { return m_pLayout; }
    void StartDiscovery() override { ++m_nDiscoveries; }
    void SetSettingsEdited(bool bEdited) override { m_vEdited.push_back(bEdited); }
    bool IsSettingsEdited() override { return !m_vEdited.empty() && m_vEdited.back(); }
    uint16_t ShowMessageBox(const std::wstring& title, const std::wstring& text, int nButtonSet) override
    {
        m_vMessages.push_back({title, text, nButtonSet});
        if (m_nAnswers.empty())
            return IVlSetupHost::BUTTON_CONTINUE;
        const uint16_t n = m_nAnswers.front();
        m_nAnswers.pop_front();
        return n;
    }

    // A serial port of the machine; its connection pointer marks it as connected.
    SSerialInfo* AddPort(const std::wstring& sPath, const std::wstring& sTty);
    SDevInfo* AddDevice(const std::wstring& sSerial, const std::wstring& sAddress);

    struct MESSAGE {
        std::wstring sTitle;
        std::wstring sText;
        int nButtonSet;
    };

    bool m_bHasInventory = true;
    std::vector<std::unique_ptr<SSerialInfo>> m_vPorts;
    std::vector<SUnitInfo*> m_vUnits;  // null entries are holes
    std::map<std::wstring, std::unique_ptr<SDevInfo>> m_mDevices;
    CMidiMaster* m_pMidi = nullptr;
    bool m_bEuCon = false;
    ILOParams* m_pLayout = nullptr;
    int m_nDiscoveries = 0;
    std::vector<bool> m_vEdited;
    std::vector<bool> m_vEuConCalls;
    std::deque<tVlResult> m_nPortResults;  // AddUnit answers for ports, in order (then 0)
    std::deque<uint16_t> m_nAnswers;       // message box answers, in order (then Continue)
    std::vector<MESSAGE> m_vMessages;
    std::vector<std::wstring> m_vAddedPorts;
    std::vector<std::wstring> m_vAddedDevices;
};
