/*
 * Builds the setup that device-list tests share. Make*Unit fill a parameter table for one family
 * and pass the unit to Keep, which holds it in m_vUnits and points its SUnitInfo at that table.
 * AddDevice and AddPort then wire the unit's record into m_Host's connection and port maps and
 * into its inventory. List() creates the DeviceList over m_Host, m_Services and m_Hooks on first
 * use. Cell, DeviceRow, Menu and Trigger read back what the list shows.
 */
#include "tests/ui_devlist/DeviceListFixture.h"

#include <QAction>
#include <QMenu>

#include "platform/qt/VlQtStrings.h"
#include "shared/vocab/VlParamIds.h"

void DeviceListFixture::TearDown()
{
    // Destroys the list inside TearDown, while the host, services, hooks and units it refers to
    // are all still alive.
    m_pList.reset();
}

SFakeUnit* DeviceListFixture::MakeNetUnit(const std::wstring& devType, uint32_t linkState)
{
    auto pUnit = std::make_unique<SFakeUnit>();
    pUnit->pParams = std::make_unique<CFakeVlParams>();
    CFakeVlParams& p = *pUnit->pParams;
    p.AddUnitText(kPidDeviceType, 0, devType);
    p.AddUnitRow(kPidUnitId, 0, 1);
    p.AddUnitText(kPidUnitName, 0, L"Unit");
    p.AddUnitText(kPidSerialNumber, 0, L"SN");
    // Two supply rows, three fan rows and 22 module positions, all 0, which the hardware cell
    // reads as no failure; tests Store over the positions they need.
    for (uint32_t i = 0; i < 2; ++i)
        p.AddUnitRow(kPidPsuStatus, i, 0);
    for (uint32_t i = 0; i < 3; ++i)
        p.AddUnitRow(kPidFanStatus, i, 0);
    for (uint32_t i = 0; i < 22; ++i)
        p.AddUnitRow(kPidModuleHwStatus, i, 0);
    return Keep(std::move(pUnit), linkState);
}

SFakeUnit* DeviceListFixture::MakeSerialUnit(float devType, uint32_t linkState)
{
    auto pUnit = std::make_unique<SFakeUnit>();
    pUnit->pParams = std::make_unique<CFakeVlParams>();
    CFakeVlParams& p = *pUnit->pParams;
    // The older family keeps its device type as a number and its type text under kPidUnitType, so
    // it uses the Older rows instead of the Unit ones.
    p.AddOlderRow(kPidDeviceType, 0, devType);
    p.AddOlderText(kPidUnitType, 0, L"TARVO");
    p.AddOlderRow(kPidUnitId, 0, 3);
    p.AddOlderText(kPidUnitName, 0, L"Serial unit");
    p.AddOlderText(kPidSerialNumber, 0, L"T-0042");
    return Keep(std::move(pUnit), linkState);
}

SFakeUnit* DeviceListFixture::Keep(std::unique_ptr<SFakeUnit> pUnit, uint32_t linkState)
{
    // Both interfaces point at the one params object that the unit owns through pParams, so they
    // stay valid as long as m_vUnits holds the unit.
    pUnit->info.pVlParams = pUnit->pParams.get();
    pUnit->info.pGuiParams = pUnit->pParams.get();
    pUnit->info.nLinkState = linkState;
    m_vUnits.push_back(std::move(pUnit));
    // The returned pointer survives later push_backs because the vector moves the unique_ptr, not
    // the SFakeUnit.
    return m_vUnits.back().get();
}

SDevInfo* DeviceListFixture::AddDevice(const std::wstring& serial, const std::wstring& devType,
                                       int32_t unitId, SFakeUnit* pUnit, VL_STATUS status)
{
    SDevInfo* pDevice = m_Host.m_Invent.AddDevice(serial, devType, unitId, L"Name " + serial);
    // The inventory's device count at this point plus 10 forms the last octet, so each added
    // device gets a different address.
    pDevice->address = L"10.77.0." + std::to_wstring(m_Host.m_Invent.GetNumDevices() + 10);
    if (pUnit) {
        pDevice->connected = true;
        // Marks the device as connected in all three places the list can ask: the device's flag,
        // the host's connection map (kind 1) and the inventory's unit listing with the given
        // status.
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
    // Keeps the text after the last '/': "/dev/ttyS1" gives "ttyS1"; with no slash, rfind gives
    // npos and npos + 1 wraps to 0, so the whole name is kept.
    pPort->description = name.substr(name.rfind(L'/') + 1);
    pPort->ttyName = pPort->description;
    pPort->available = true;
    SSerialInfo* p = pPort.get();
    m_Host.m_vPorts.push_back(std::move(pPort));
    if (pUnit) {
        // Keyed by the port's address, which is stable because m_vPorts holds it through a
        // unique_ptr.
        m_Host.m_mPortUnits[p] = &pUnit->info;
        m_Host.m_Invent.AddUnit(name, status, pUnit->pParams.get());
    }
    return p;
}

DeviceList& DeviceListFixture::List()
{
    // Built on first use, so a test can set up the host before the list reads it, and after
    // m_pList.reset() the next call builds a fresh list.
    if (!m_pList)
        m_pList = std::make_unique<DeviceList>(m_Host, m_Services, m_Hooks);
    return *m_pList;
}

QString DeviceListFixture::Cell(DeviceListModel* pModel, int row, const QString& id)
{
    const int column = pModel->ColumnOf(id);
    // A negative column means the identifier is not shown in the view, so the value comes straight
    // from the model.
    if (column < 0)
        return pModel->Value(row, id).toString();
    return pModel->data(pModel->index(row, column), Qt::DisplayRole).toString();
}

int DeviceListFixture::DeviceRow(const std::wstring& serial)
{
    DeviceListModel* pModel = List().DevModel();
    // Linear search over the rows in their current, possibly sorted, order; -1 when no row has
    // that serial.
    for (int r = 0; r < pModel->rowCount(); ++r)
        if (Cell(pModel, r, QStringLiteral("SNumber")) == VlString2QString(serial))
            return r;
    return -1;
}

QStringList DeviceListFixture::Menu(DeviceListModel::TABLE eTable, int row)
{
    // The list rebuilds the context menu for that table and row before its actions are read.
    List().MenuNeedsUpdate(eTable, row);
    QStringList titles;
    for (QAction* pAction : List().ContextMenu()->actions())
        titles << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    return titles;
}

bool DeviceListFixture::Trigger(const QString& title)
{
    // The first enabled title match wins; separators are skipped because their text is empty.
    for (QAction* pAction : List().ContextMenu()->actions())
        if (!pAction->isSeparator() && pAction->text() == title) {
            pAction->trigger();
            return true;
        }
    return false;
}
