/*
 * Decides which unit commands the device list's context menu offers and carries them out.
 * OnContextMenu raises the deferral depth, has MenuNeedsUpdate rebuild the menu for the clicked
 * row, runs the menu, then ends the deferral. Each menu action holds a shared MenuObj that names
 * its target by serial number or port name, not by pointer. When an action fires, GuiParamsOf
 * looks the unit up again, so a unit that vanished while the menu or a confirmation was open turns
 * the command into a no-op. The predicates test link-state bits and parameters of the unit record
 * that the host returns.
 */
#include "app/ui/devices/UnitCommands.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

#include "app/core/settings/SUnitInfo.h"
#include "app/ui/devices/DeviceList.h"
#include "app/ui/services/IVlUiServices.h"
#include "shared/VlUnit.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// The top four bits carry the serial family's invalid-unit flag, which identify ignores.
constexpr uint32_t LINK_STATE_LOW_BITS = 0x0FFFFFFF;
constexpr uint32_t IDENTIFY_VALUE = 10;

// The unit record through the device's connection, or through the port's without a device.
SUnitInfo* RecordOf(IDeviceListHost& host, SSerialInfo* pPort, SDevInfo* pDevice)
{
    // When a device is given, the port is ignored; a device without a connection yields null even
    // if a port was passed.
    if (pDevice)
        return host.HasConnection(pDevice) ? host.GetDeviceUnit(pDevice) : nullptr;
    return pPort ? host.GetPortUnit(pPort) : nullptr;
}

bool Responding(SUnitInfo* pUnit)
{
    // A missing record counts as not responding.
    return pUnit && !(pUnit->nLinkState & ULS_NOT_RESPONDING);
}

}  // namespace

// --- Predicates -----------------------------------------------------------------------------

bool UnitCommands::CanIdentify(IDeviceListHost& host, SDevInfo* pDevice)
{
    // Protocol 0 rules the device out before any record is read.
    if (!pDevice || !host.HasConnection(pDevice) || pDevice->protocol == 0)
        return false;
    SUnitInfo* pUnit = host.GetDeviceUnit(pDevice);
    // The mask drops the top four bits before comparing with ULS_READY, so a ready unit carrying
    // the invalid-unit flag still passes here, unlike CanRestoreDef's exact comparison.
    if (!pUnit || (pUnit->nLinkState & LINK_STATE_LOW_BITS) != ULS_READY || !pUnit->pVlParams)
        return false;
    uint32_t index = 0;
    // Any result other than PR_DONE from the lookup or the read means no Identify item.
    if (pUnit->pVlParams->GetParamIndex(kPidDeviceType, 0, &index) != PR_DONE)
        return false;
    std::wstring type;
    float value = 0.0f;
    if (pUnit->pVlParams->GetParam(index, &value, &type) != PR_DONE)
        return false;
    // The text form of the device-type parameter is compared, exactly and case-sensitively; the
    // float value is ignored.
    return type == L"PEN" || type == L"PENMOD";
}

bool UnitCommands::CanNetwork(IDeviceListHost& host, SDevInfo* pDevice)
{
    if (!pDevice)
        return false;
    // A device that is not connected always gets network settings; for a port click pDevice is
    // null and the test fails.
    if (!pDevice->connected)
        return true;
    return Responding(RecordOf(host, nullptr, pDevice));
}

bool UnitCommands::CanSynchronize(IDeviceListHost& host, SSerialInfo* pPort, SDevInfo* pDevice)
{
    SUnitInfo* pUnit = RecordOf(host, pPort, pDevice);
    // Both bits are tested under one mask: ULS_LINK_UP must be set and ULS_NOT_RESPONDING clear; a
    // state with both bits set fails.
    return pUnit && (pUnit->nLinkState & (ULS_NOT_RESPONDING | ULS_LINK_UP)) == ULS_LINK_UP;
}

bool UnitCommands::CanRestoreDef(IDeviceListHost& host, SSerialInfo* pPort, SDevInfo* pDevice)
{
    SUnitInfo* pUnit = RecordOf(host, pPort, pDevice);
    // Exact equality, so any extra bit, including the top flag bits, rules the command out.
    if (!pUnit || pUnit->nLinkState != ULS_READY)
        return false;
    // Devices need only the ready state; the type check applies only to port units.
    if (pDevice)
        return true;
    // Only two serial-family types take the command.
    if (!pUnit->pVlParams)
        return false;
    uint32_t index = 0;
    float value = 0.0f;
    if (pUnit->pVlParams->GetParamIndex(kPidDeviceType, 0, &index) != PR_DONE ||
        pUnit->pVlParams->GetParam(index, &value, nullptr) != PR_DONE)
        return false;
    // The float is truncated, so 2.0 and 3.9 both pass as types 2 and 3, while 1.9 becomes 1 and
    // fails.
    const int type = static_cast<int>(value);
    return type == 2 || type == 3;
}

bool UnitCommands::CanRestart(IDeviceListHost& host, SDevInfo* pDevice)
{
    if (!pDevice || !pDevice->connected || pDevice->protocol == 0)
        return false;
    return Responding(RecordOf(host, nullptr, pDevice));
}

bool UnitCommands::CanReload(IDeviceListHost& host, SDevInfo* pDevice)
{
    if (!pDevice || !pDevice->connected)
        return false;
    return Responding(RecordOf(host, nullptr, pDevice));
}

bool UnitCommands::CanUpdate(IDeviceListHost& host, SDevInfo* pDevice)
{
    // Same rule as Reload: connected and responding.
    return CanReload(host, pDevice);
}

const QString& UnitCommands::IdentifyTitle()
{
    // Built once on first call; the returned reference stays valid for the life of the program.
    static const QString s = QStringLiteral("Identify");
    return s;
}

const QString& UnitCommands::NetworkTitle()
{
    static const QString s = QStringLiteral("Network Settings");
    return s;
}

const QString& UnitCommands::SynchronizeTitle()
{
    static const QString s = QStringLiteral("Synchronize");
    return s;
}

const QString& UnitCommands::RestoreTitle()
{
    static const QString s = QStringLiteral("Restore Defaults");
    return s;
}

const QString& UnitCommands::RestartTitle()
{
    static const QString s = QStringLiteral("Restart");
    return s;
}

QString UnitCommands::ReloadTitle(bool bBoot)
{
    // Unlike the other titles, a new string is returned on each call because the text depends on
    // bBoot.
    return bBoot ? QStringLiteral("Load recovery mode") : QStringLiteral("Load application mode");
}

const QString& UnitCommands::UpdateTitle()
{
    static const QString s = QStringLiteral("Firmware Update\u2026");
    return s;
}

// --- The context menu -----------------------------------------------------------------------

void DeviceList::OnContextMenu(TABLE eTable, const QPoint& pos)
{
    // Any table other than the serial one maps to the device table.
    QTableView* pTable = eTable == DeviceListModel::TABLE_SERIAL ? m_pSerialList : m_pDeviceTable;
    // A click outside any row gives an invalid index, passed on as row -1, which selects no
    // target.
    const QModelIndex index = pTable->indexAt(pos);
    // Inventory changes while the menu is up wait until it has closed.
    ++m_nDeferDepth;
    MenuNeedsUpdate(eTable, index.isValid() ? index.row() : -1);
    // An empty menu is not shown; exec blocks until the menu closes, which is why the deferral can
    // only end afterwards.
    if (!m_pContextMenu->isEmpty())
        m_pContextMenu->exec(pTable->viewport()->mapToGlobal(pos));
    // Pairs with the increment above and runs whether or not the menu was shown.
    EndDeferral();
}

void DeviceList::MenuNeedsUpdate(TABLE eTable, int row)
{
    // Cleared first so that actions from the previous opening are gone even when one of the early
    // returns below is taken.
    m_pContextMenu->clear();
    // A new MenuObj for every opening; each action's lambda holds its own reference, so the target
    // survives as long as the actions do.
    auto pObj = std::make_shared<MenuObj>();
    m_pMenuObj = pObj;
    // Without an inventory the menu stays empty and OnContextMenu shows nothing.
    if (!m_pInventMaster)
        return;

    SSerialInfo* pPort = nullptr;
    SDevInfo* pDevice = nullptr;
    bool bUnitCommands = false;
    bool bSeparator = false;
    // The row is bounds-checked against the serial model and then passed to the host as the
    // serial-port index.
    SSerialInfo* pClickedPort = eTable == DeviceListModel::TABLE_SERIAL && row >= 0 &&
                                        row < static_cast<int>(m_pSerModel->Rows().size())
                                    ? m_Host.GetSerialInfo(static_cast<uint32_t>(row))
                                    : nullptr;
    if (pClickedPort) {
        // A port without a unit record gets no menu at all.
        if (!m_Host.GetPortUnit(pClickedPort))
            return;
        pPort = pClickedPort;
        pObj->bPort = true;
        pObj->sPortName = pPort->name;
        // Port targets always carry bBoot as true.
        pObj->bBoot = true;
        bUnitCommands = true;
    } else if (eTable == DeviceListModel::TABLE_DEVICE && row >= 0 &&
               row < static_cast<int>(m_pDevModel->Rows().size()) && (pDevice = DeviceOfRow(row))) {
        pObj->bDevice = true;
        pObj->sSerial = pDevice->serial;
        // A device's bBoot follows its protocol, and it selects both the Reload title and its
        // confirmation text.
        pObj->bBoot = pDevice->protocol != 0;
        // A device without a connected unit record gets no unit commands, though Network Settings
        // may still appear.
        if (m_Host.HasConnection(pDevice) && m_Host.GetDeviceUnit(pDevice)) {
            bUnitCommands = true;
            bSeparator = true;
        }
    }

    // Adds an item whose triggered signal calls the given member with the shared MenuObj; the
    // object name lets items be found by name.
    auto add = [this, pObj](const QString& title, const QString& name,
                            void (DeviceList::*pfnAction)(const MenuObj&)) {
        QAction* pAction = m_pContextMenu->addAction(title);
        pAction->setObjectName(name);
        connect(pAction, &QAction::triggered, this, [this, pObj, pfnAction] { (this->*pfnAction)(*pObj); });
        return pAction;
    };
    auto separator = [this](const QString& name) { m_pContextMenu->addSeparator()->setObjectName(name); };

    // pDevice is null for port clicks, so ports never get Identify.
    if (UnitCommands::CanIdentify(m_Host, pDevice)) {
        add(UnitCommands::IdentifyTitle(), QStringLiteral("IdentifyItem"), &DeviceList::Identify);
        separator(QStringLiteral("IdentifySeparator"));
    }
    // Shown whenever allowed, but disabled when no network-settings hook is installed; SetNetwork
    // checks the hook again.
    if (UnitCommands::CanNetwork(m_Host, pDevice))
        add(UnitCommands::NetworkTitle(), QStringLiteral("NetworkSettingsItem"), &DeviceList::SetNetwork)
            ->setEnabled(bool(m_Hooks.fnOpenNetworkSettings));
    // bUnitCommands gates every command from here on, so only targets with a unit record reach
    // these predicates.
    if (bUnitCommands && UnitCommands::CanSynchronize(m_Host, pPort, pDevice))
        add(UnitCommands::SynchronizeTitle(), QStringLiteral("SynchronizeItem"), &DeviceList::Synchronize);
    if (bUnitCommands && UnitCommands::CanRestoreDef(m_Host, pPort, pDevice))
        add(UnitCommands::RestoreTitle(), QStringLiteral("RestoreDefaultsItem"), &DeviceList::Restore);
    if (bUnitCommands && UnitCommands::CanRestart(m_Host, pDevice))
        add(UnitCommands::RestartTitle(), QStringLiteral("RestartItem"), &DeviceList::Restart);
    if (bSeparator)
        separator(QStringLiteral("UnitCommandSeparator"));
    if (bUnitCommands && UnitCommands::CanReload(m_Host, pDevice))
        add(UnitCommands::ReloadTitle(pObj->bBoot), QStringLiteral("ReloadItem"), &DeviceList::Reload);
    if (bUnitCommands && UnitCommands::CanUpdate(m_Host, pDevice))
        add(UnitCommands::UpdateTitle(), QStringLiteral("FirmwareUpdateItem"), &DeviceList::Update)
            ->setEnabled(bool(m_Hooks.fnOpenFirmwareUpdate));
}

// --- Commands -------------------------------------------------------------------------------

IGuiParams* DeviceList::GuiParamsOf(const MenuObj& obj)
{
    // Looked up again at each use: the unit may have gone since the menu opened.
    SUnitInfo* pUnit = nullptr;
    // Devices are found again by serial and ports by name; a device whose connection has gone
    // yields no record.
    if (obj.bDevice) {
        if (SDevInfo* pDevice = FindDevice(obj.sSerial))
            pUnit = m_Host.HasConnection(pDevice) ? m_Host.GetDeviceUnit(pDevice) : nullptr;
    } else if (obj.bPort) {
        if (SSerialInfo* pPort = FindPort(obj.sPortName))
            pUnit = m_Host.GetPortUnit(pPort);
    }
    // Null when the target or its record has gone, making each command a no-op.
    return pUnit ? pUnit->pGuiParams : nullptr;
}

bool DeviceList::Confirm(const QString& title, const QString& text)
{
    // Only a result of 1 counts as consent; any other result declines.
    return ShowMessageBox(m_Services, this, title, text, 2) == 1;
}

void DeviceList::Identify(const MenuObj& obj)
{
    if (IGuiParams* pGui = GuiParamsOf(obj))
        pGui->Identify(IDENTIFY_VALUE);
}

void DeviceList::Synchronize(const MenuObj& obj)
{
    if (IGuiParams* pGui = GuiParamsOf(obj))
        pGui->Synchronize(true);
}

void DeviceList::Restore(const MenuObj& obj)
{
    // The confirmation comes before the lookup, so a unit that disappears while the dialog is open
    // is simply skipped.
    if (!Confirm(QStringLiteral("Confirm restore defaults"),
                 QStringLiteral("This will return all settings in your unit to the factory "
                                "defaults.\n\nAre you sure you want to continue?")))
        return;
    if (IGuiParams* pGui = GuiParamsOf(obj))
        pGui->RestoreDefaults();
}

void DeviceList::Restart(const MenuObj& obj)
{
    if (!Confirm(QStringLiteral("Confirm restart"),
                 QStringLiteral("This will restart your unit.\n\nAre you sure you want to continue?")))
        return;
    if (IGuiParams* pGui = GuiParamsOf(obj))
        pGui->Restart(false);
}

void DeviceList::Reload(const MenuObj& obj)
{
    // bBoot was fixed when the menu was built, so the text matches the item title the user chose.
    const QString text = obj.bBoot ? QStringLiteral(
                                         "This will restart your unit in recovery mode.\n\n"
                                         "Are you sure you want to continue?")
                                   : QStringLiteral(
                                         "This will restart your unit in normal application mode.\n\n"
                                         "Are you sure you want to continue?");
    if (!Confirm(QStringLiteral("Confirm reload"), text))
        return;
    if (IGuiParams* pGui = GuiParamsOf(obj))
        pGui->Reload(obj.bBoot);
}

void DeviceList::SetNetwork(const MenuObj& obj)
{
    // Port targets never open network settings.
    if (!m_Hooks.fnOpenNetworkSettings || !obj.bDevice)
        return;
    QWidget* pDialog = m_Hooks.fnOpenNetworkSettings(this, obj.sSerial);
    m_pNetSetViewCntl = pDialog;
    // The serial is kept only when a dialog was returned; otherwise both the pointer and the
    // serial are cleared together.
    m_sNetSetSerial = pDialog ? obj.sSerial : std::wstring();
}

void DeviceList::Update(const MenuObj& obj)
{
    if (!m_Hooks.fnOpenFirmwareUpdate || !obj.bDevice)
        return;
    QWidget* pDialog = m_Hooks.fnOpenFirmwareUpdate(this, obj.sSerial);
    m_pFlashProgViewCntl = pDialog;
    // Same pairing as SetNetwork: a null dialog also clears the remembered serial.
    m_sFlashProgSerial = pDialog ? obj.sSerial : std::wstring();
}
