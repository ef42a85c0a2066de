#include "tests/ui_devlist/DeviceListFixture.h"

#include <QAction>
#include <QMenu>

#include "platform/qt/VlQtStrings.h"
#include "shared/vocab/VlParamIds.h"

void DeviceListFixture::TearDown()
{
    m_pList.reset();
}

SFakeUnit* DeviceListFixture::MakeNetUnit(const std::wstring& devType, uint32_t linkState, uint32_t hwKind)
{
    auto pUnit = std::make_unique<SFakeUnit>();
    std::vector<FAKE_PARAM_ROW> rows = {
        {.id = kPidDeviceType, .kind = PARAM_KIND_TEXT, .text = devType, .name = L"Device Type"},
        {.id = kPidUnitId, .kind = PARAM_KIND_INT, .max = 255, .value = 1, .name = L"Unit ID"},
        {.id = kPidUnitName, .kind = PARAM_KIND_TEXT, .text = L"Unit", .name = L"Unit Name"},
        {.id = kPidSerialNumber, .kind = PARAM_KIND_TEXT, .text = L"SN", .name = L"Serial"},
    };
    for (uint32_t i = 0; i < 2; ++i)
        rows.push_back({.id = kPidPsuStatus, .channel = i, .kind = PARAM_KIND_ONOFF, .name = L"PSU"});
    for (uint32_t i = 0; i < 3; ++i)
        rows.push_back({.id = kPidFanStatus, .channel = i, .kind = PARAM_KIND_ONOFF, .name = L"Fan"});
    for (uint32_t i = 0; i < 22; ++i)
        rows.push_back({.id = kPidModuleHwStatus,
                        .channel = i,
                        .kind = hwKind,
                        .max = 3,
                        .name = L"HW Status",
                        .labels = {L"Empty", L"OK", L"Error", L"Invalid"}});
    pUnit->pParams = std::make_unique<CFakeVlParams>(rows);
    pUnit->info.pVlParams = pUnit->pParams.get();
    pUnit->info.pGuiParams = pUnit->pParams.get();
    pUnit->info.nLinkState = linkState;
    m_vUnits.push_back(std::move(pUnit));
    return m_vUnits.back().get();
}

SFakeUnit* DeviceListFixture::MakeSerialUnit(float devType, uint32_t linkState)
{
    auto pUnit = std::make_unique<SFakeUnit>();
    pUnit->pParams = std::make_unique<CFakeVlParams>(std::vector<FAKE_PARAM_ROW>{
        {.id = kPidDeviceType, .kind = PARAM_KIND_INT, .max = 10, .value = devType, .name = L"Type"},
        {.id = kPidUnitType, .kind = PARAM_KIND_TEXT, .text = L"TARVO", .name = L"Unit Type"},
        {.id = kPidUnitId, .kind = PARAM_KIND_INT, .max = 255, .value = 3, .name = L"Unit ID"},
        {.id = kPidUnitName, .kind = PARAM_KIND_TEXT, .text = L"Serial unit", .name = L"Unit Name"},
        {.id = kPidSerialNumber, .kind = PARAM_KIND_TEXT, .text = L"T-0042", .name = L"Serial"},
    });
    pUnit->info.pVlParams = pUnit->pParams.get();
    pUnit->info.pGuiParams = pUnit->pParams.get();
    pUnit->info.nLinkState = linkState;
    m_vUnits.push_back(std::move(pUnit));
    return m_vUnits.back().get();
}

SDevInfo* DeviceListFixture::AddDevice(const std::wstring& serial, const std::wstring& devType,
                                       int32_t unitId, SFakeUnit* pUnit, VL_STATUS status)
{
    SDevInfo* pDevice = m_Host.m_Invent.AddDevice(serial, devType, unitId, L"Name " + serial);
    pDevice->address = L"10.77.0." + std::to_wstring(m_Host.m_Invent.GetNumDevices() + 10);
    if (pUnit) {
        pDevice->connected = true;
        m_Host.m_mConn[serial] = {true, 1, &pUnit->info};
        m_Host.m_Invent.AddUnit(serial, status, pUnit->pParams.get());
    }
    return pDevice;
}

SSerialInfo* DeviceListFixture::AddPort(const std::wstring& name, SFakeUnit* pUnit, VL_STATUS status)
{
    auto pPort = std::make_unique<SSerialInfo>();
    pPort->path = name;
    pPort->name = name;
    pPort->description = name.substr(name.rfind(L'/') + 1);
    pPort->ttyName = pPort->description;
    pPort->available = true;
    SSerialInfo* p = pPort.get();
    m_Host.m_vPorts.push_back(std::move(pPort));
    if (pUnit) {
        m_Host.m_mPortUnits[p] = &pUnit->info;
        m_Host.m_Invent.AddUnit(name, status, pUnit->pParams.get());
    }
    return p;
}

DeviceList& DeviceListFixture::List()
{
    if (!m_pList)
        m_pList = std::make_unique<DeviceList>(m_Host, m_Services, m_Hooks);
    return *m_pList;
}

QString DeviceListFixture::Cell(DeviceListModel* pModel, int row, const QString& id)
{
    const int column = pModel->ColumnOf(id);
    if (column < 0)
        return pModel->Value(row, id).toString();
    return pModel->data(pModel->index(row, column), Qt::DisplayRole).toString();
}

int DeviceListFixture::DeviceRow(const std::wstring& serial)
{
    DeviceListModel* pModel = List().DevModel();
    for (int r = 0; r < pModel->rowCount(); ++r)
        if (Cell(pModel, r, QStringLiteral("SNumber")) == VlString2QString(serial))
            return r;
    return -1;
}

QStringList DeviceListFixture::Menu(DeviceListModel::TABLE eTable, int row)
{
    List().MenuNeedsUpdate(eTable, row);
    QStringList titles;
    for (QAction* pAction : List().ContextMenu()->actions())
        titles << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    return titles;
}

bool DeviceListFixture::Trigger(const QString& title)
{
    for (QAction* pAction : List().ContextMenu()->actions())
        if (!pAction->isSeparator() && pAction->text() == title) {
            pAction->trigger();
            return true;
        }
    return false;
}
