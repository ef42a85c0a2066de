#pragma once
// A device list over a stand-in core: the fake inventory's devices and list, serial ports and
// connections the test sets up, and units that are recording fakes. Alerts answer from a queue.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QColor>
#include <QString>
#include <QStringList>

#include "app/core/settings/SUnitInfo.h"
#include "app/ui/devices/DeviceList.h"
#include "app/ui/services/IVlUiServices.h"
#include "shared/VlSerialRecords.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/support/CFakeVlParams.h"

class CRecordingUiServices : public IVlUiServices {
public:
    struct SAlert {
        QString title;
        QString text;
        QStringList buttons;
    };
    int ShowAlert(QWidget*, const QString& title, const QString& text, const QStringList& buttons,
                  ALERT_STYLE) override
    {
        m_vAlerts.push_back({title, text, buttons});
        if (m_dAnswers.empty())
            return 0;
        const int n = m_dAnswers.front();
        m_dAnswers.pop_front();
        return n;
    }
    // The open panel answers m_OpenFileName (empty: cancelled) and records its caption.
    QString GetOpenFileName(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        m_vOpenCaptions << caption;
        return m_OpenFileName;
    }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    bool IsSystemTrayAvailable() override { return false; }
    // Colour picks are answered from m_dColours (cancelled when empty).
    bool GetColour(QWidget*, const QColor&, QColor* pChosen) override
    {
        if (m_dColours.empty())
            return false;
        *pChosen = m_dColours.front();
        m_dColours.pop_front();
        return true;
    }

    std::deque<QColor> m_dColours;
    QString m_OpenFileName;
    QStringList m_vOpenCaptions;
    std::deque<int> m_dAnswers;
    std::vector<SAlert> m_vAlerts;
};

class CFakeDeviceListHost : public IDeviceListHost {
public:
    struct CONN {
        bool bConnection = false;
        uint32_t nKind = 1;
        SUnitInfo* pUnit = nullptr;
    };

    IVlInvent* GetInvent() override { return m_bMainWindow ? &m_Invent : nullptr; }
    IVlInventParam* GetInventParam() override { return m_bMainWindow ? &m_Invent : nullptr; }
    uint32_t GetNumSerialPorts() override { return static_cast<uint32_t>(m_vPorts.size()); }
    SSerialInfo* GetSerialInfo(uint32_t index) override
    {
        return index < m_vPorts.size() ? m_vPorts[index].get() : nullptr;
    }
    SUnitInfo* GetPortUnit(SSerialInfo* pPort) override
    {
        auto it = m_mPortUnits.find(pPort);
        return it == m_mPortUnits.end() ? nullptr : it->second;
    }
    SUnitInfo* GetDeviceUnit(SDevInfo* pDevice) override
    {
        auto it = m_mConn.find(pDevice->serial);
        return it == m_mConn.end() || !it->second.bConnection ? nullptr : it->second.pUnit;
    }
    bool HasConnection(SDevInfo* pDevice) override
    {
        auto it = m_mConn.find(pDevice->serial);
        return it != m_mConn.end() && it->second.bConnection;
    }
    uint32_t GetTransportKind(SDevInfo* pDevice) override
    {
        return HasConnection(pDevice) ? m_mConn[pDevice->serial].nKind : 0;
    }
    bool IsThunderboltDevice(const std::wstring& serial) override { return m_sThunderbolt.count(serial) > 0; }
    tVlResult AddUnit(SSerialInfo* pPort, SDevInfo* pDevice, tDoneFn fnDone) override
    {
        m_vCalls.push_back("AddUnit " + Key(pPort, pDevice));
        if (m_nAddResult == VL_OK)
            m_dDone.push_back(std::move(fnDone));
        return m_nAddResult;
    }
    tVlResult RemoveUnit(SSerialInfo* pPort, SDevInfo* pDevice) override
    {
        m_vCalls.push_back("RemoveUnit " + Key(pPort, pDevice));
        return VL_OK;
    }
    void AddSavedDevice(const std::wstring& serial) override { m_sSaved.insert(serial); }
    void RemoveSavedDevice(const std::wstring& serial) override { m_sSaved.erase(serial); }
    bool StartDiscovery() override
    {
        ++m_nDiscoveries;
        return true;
    }
    bool MainWindowExists() override { return m_bMainWindow; }

    static std::string Key(SSerialInfo* pPort, SDevInfo* pDevice)
    {
        const std::wstring& w = pDevice ? pDevice->serial : pPort->name;
        return std::string(w.begin(), w.end());
    }

    CFakeVlInvent m_Invent;
    std::vector<std::unique_ptr<SSerialInfo>> m_vPorts;
    std::map<SSerialInfo*, SUnitInfo*> m_mPortUnits;
    std::map<std::wstring, CONN> m_mConn;
    std::set<std::wstring> m_sThunderbolt;
    std::set<std::wstring> m_sSaved;
    std::vector<std::string> m_vCalls;
    std::deque<tDoneFn> m_dDone;  // completions of started attempts, run by the test
    tVlResult m_nAddResult = VL_OK;
    int m_nDiscoveries = 0;
    bool m_bMainWindow = true;
};

// One fake unit with its record.
struct SFakeUnit {
    std::unique_ptr<CFakeVlParams> pParams;
    SUnitInfo info;
};

class DeviceListFixture : public ::testing::Test {
protected:
    void TearDown() override;

    // A network unit's parameters, as its family's table defines them: device type text, unit
    // ID, name, serial, power supplies, fans and module status per position (enumeration "",
    // "OK", "Error", "Invalid").
    SFakeUnit* MakeNetUnit(const std::wstring& devType, uint32_t linkState);
    // A serial unit from the older family's table: numeric device type (kPidDeviceType, the
    // family), type text (kPidUnitType), ID, name, serial.
    SFakeUnit* MakeSerialUnit(float devType, uint32_t linkState);
    SFakeUnit* Keep(std::unique_ptr<SFakeUnit> pUnit, uint32_t linkState);
    // A device found by discovery; with a unit it is connected (connection, record, connected
    // flag, listed with that status).
    SDevInfo* AddDevice(const std::wstring& serial, const std::wstring& devType, int32_t unitId,
                        SFakeUnit* pUnit = nullptr, VL_STATUS status = VL_STATUS_READY);
    SSerialInfo* AddPort(const std::wstring& name, SFakeUnit* pUnit = nullptr,
                         VL_STATUS status = VL_STATUS_READY);
    DeviceList& List();

    // Cell text of a table by column identifier.
    static QString Cell(DeviceListModel* pModel, int row, const QString& id);
    int DeviceRow(const std::wstring& serial);
    // The context menu for a row: titles in order, "-" for a separator.
    QStringList Menu(DeviceListModel::TABLE eTable, int row);
    // Triggers the item of the menu with that title; false when absent.
    bool Trigger(const QString& title);

    CFakeDeviceListHost m_Host;
    CRecordingUiServices m_Services;
    SDeviceDialogHooks m_Hooks;
    std::vector<std::unique_ptr<SFakeUnit>> m_vUnits;
    std::unique_ptr<DeviceList> m_pList;
};
