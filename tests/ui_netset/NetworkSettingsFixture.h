#pragma once
// The network settings dialog over one recording fake unit: the main CPU port and the Dante
// interfaces a test asks for, with their ports, switch mode and lock parameters. The device
// goes away when the dialog removes it; the broadcast is checked by the core's own rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/core/TMainWindow.h"
#include "app/core/settings/SUnitInfo.h"
#include "app/ui/network/NetworkSettings.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlParams.h"
#include "tests/ui_devlist/DeviceListFixture.h"

// One Dante interface of the fake unit; its rows are the network family's.
struct SFakeDante {
    uint32_t k = 0;
    std::wstring name = L"Dante-1";
    uint32_t switchMode = 0;
    // Lock parameters (PIN lock on/off; enrolment, connection and access policy as the unit's
    // labels number them); a negative value leaves the parameter out.
    int pin = -1;
    int enrolment = -1;
    int connection = -1;
    int access = -1;
};

class NetworkSettingsFixture : public ::testing::Test {
protected:
    void TearDown() override { m_pDialog.reset(); }

    // A connected unit with the main CPU port and these Dante interfaces; primary port of
    // interface k at 10.1.k.2, secondary at 10.2.k.2, both manual.
    void MakeUnit(const std::vector<SFakeDante>& vDante)
    {
        m_pParams = std::make_unique<CFakeVlParams>();
        AddPort(0, false, L"192.168.1.10", L"255.255.255.0", L"192.168.1.1", false);
        for (const SFakeDante& d : vDante) {
            m_pParams->AddUnitText(kPidDanteName, d.k, d.name);
            m_pParams->AddUnitRow(kPidDanteSwitchMode, d.k, static_cast<float>(d.switchMode));
            const std::wstring k = std::to_wstring(d.k);
            AddPort(2 * d.k + 1, false, L"10.1." + k + L".2", L"255.255.0.0", L"10.1.0.1", true);
            AddPort(2 * d.k + 2, false, L"10.2." + k + L".2", L"255.255.0.0", L"10.2.0.1", true);
            const std::pair<uint32_t, int> locks[] = {{kPidDanteLock, d.pin},
                                                      {kPidDdmEnrollment, d.enrolment},
                                                      {kPidDdmConnection, d.connection},
                                                      {kPidDdmPolicy, d.access}};
            for (const auto& [id, value] : locks)
                if (value >= 0)
                    m_pParams->AddUnitRow(id, d.k, static_cast<float>(value));
        }
        m_Info.pVlParams = m_pParams.get();
        m_Info.pGuiParams = m_pParams.get();
        m_Device.connected = true;
    }
    void AddPort(uint32_t channel, bool bDhcp, const std::wstring& ip, const std::wstring& mask,
                 const std::wstring& gate, bool bDns)
    {
        m_pParams->AddUnitRow(kPidDhcpEnable, channel, bDhcp ? 1.0f : 0.0f);
        m_pParams->AddUnitText(kPidIpAddress, channel, ip);
        m_pParams->AddUnitText(kPidSubnetMask, channel, mask);
        m_pParams->AddUnitText(kPidGatewayAddress, channel, gate);
        if (bDns)
            m_pParams->AddUnitText(kPidDnsAddress, channel, gate);
    }

    SNetworkSettingsEnv Env()
    {
        SNetworkSettingsEnv env;
        env.fnDevice = [this](const std::wstring& serial) -> SDevInfo* {
            return m_bDeviceListed && serial == m_Device.serial ? &m_Device : nullptr;
        };
        env.fnDeviceUnit = [this](SDevInfo* pDevice) -> SUnitInfo* {
            return pDevice == &m_Device && m_Device.connected ? &m_Info : nullptr;
        };
        env.fnMainWindow = [] { return true; };
        env.fnBroadcastIPConfig = [this](const std::wstring& serial, bool dhcp, const std::wstring& address,
                                         const std::wstring& mask, const std::wstring& gateway,
                                         bool flag) -> tVlResult {
            std::string bytes;
            if (!TMainWindow::BuildIPConfigMessage(serial, dhcp, address, mask, gateway, flag, &bytes))
                return VL_E_INVALIDARG;
            m_vBroadcasts.push_back(bytes);
            return VL_OK;
        };
        env.fnRemoveDevice = [this](SDevInfo* pDevice) {
            EXPECT_EQ(pDevice, &m_Device);
            m_bDeviceListed = false;
            return true;
        };
        return env;
    }

    NetworkSettings& Open()
    {
        m_pDialog = std::make_unique<NetworkSettings>(Env(), m_Services, m_Device.serial);
        m_pDialog->show();
        return *m_pDialog;
    }

    // Types into a field as the user would: the field's whole text replaced.
    static void Type(QLineEdit* pField, const QString& text)
    {
        pField->selectAll();
        pField->insert(text);
    }
    void Choose(QComboBox* pPopUp, int index) { pPopUp->setCurrentIndex(index); }

    uint32_t Index(uint32_t id, uint32_t channel) const { return m_pParams->IndexOf(id, channel); }
    // The SetParam calls made on the unit as "index:value:text".
    std::vector<std::string> SetCalls() const
    {
        std::vector<std::string> calls;
        for (const auto& c : m_pParams->m_vSetCalls) {
            std::string text(c.text.begin(), c.text.end());
            calls.push_back(std::to_string(c.index) + ":" + std::to_string(static_cast<int>(c.value)) + ":" +
                            text);
        }
        return calls;
    }

    std::unique_ptr<CFakeVlParams> m_pParams;
    SUnitInfo m_Info;
    SDevInfo m_Device{.address = L"192.168.1.10", .devType = L"KALO", .serial = L"123456"};
    bool m_bDeviceListed = true;
    std::vector<std::string> m_vBroadcasts;
    CRecordingUiServices m_Services;
    std::unique_ptr<NetworkSettings> m_pDialog;
};
