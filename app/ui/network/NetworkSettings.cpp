/*
 * Loads, shows and keeps current the values of the network settings dialog, with helpers for
 * address fields and Dante names and an environment that reaches the inventory and broadcast
 * through the main window. The constructor builds the widgets, then ViewDidLoad reads the Dante
 * copies from the unit (UpdDante) and fills the controls (UpdControls). The copy arrays, indexed
 * by list entry n with ports at 2n and 2n + 1, are shared: UpdSelDante stores edits before
 * switching interfaces, UpdControls shows the selected entry, and ParamChanged folds in the unit's
 * reports. The enable rules chain from EnableShownDante through the DHCP and switch-mode actions,
 * all gated by the lock flags that UpdDdmLock sets.
 */
#include "app/ui/network/NetworkSettings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/core/CInventoryMaster.h"
#include "app/core/TMainWindow.h"
#include "app/core/net/CSockCont.h"
#include "app/core/settings/SUnitInfo.h"
#include "app/ui/services/IVlUiServices.h"
#include "app/ui/services/StringBridges.h"
#include "shared/CConversions.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// Interface k uses channels 2k + 1 and 2k + 2, so with k below MAX_DANTE (9) the highest is 2 * 8
// + 2 = 18; channel 0 is the main CPU port.
constexpr uint32_t kMaxPortChannel = 18;

// The parameter (id, channel) exists and the unit offers it.
bool Present(IVlParams* pParams, uint32_t id, uint32_t channel, uint32_t* pIndex = nullptr)
{
    uint32_t index = 0;
    if (!pParams || pParams->GetParamIndex(id, channel, &index) != PR_DONE)
        return false;
    // Finding the index is not enough: a parameter the unit defines but reports unavailable
    // through CheckCaps counts as absent, which is how UpdDante skips interfaces the unit lacks.
    // pIndex is written only on success.
    if (ParamUnavailable(pParams->CheckCaps(index, 0.0f, 0)))
        return false;
    if (pIndex)
        *pIndex = index;
    return true;
}

// "Manually" and "Using DHCP", the items of every DHCP pop-up.
void RefillDhcp(QComboBox* pPopUp)
{
    // Blocked so that clear() and addItem do not emit currentIndexChanged and run the DHCP enable
    // actions against a half-filled pop-up.
    const QSignalBlocker block(pPopUp);
    pPopUp->clear();
    // Index 0 means manual and 1 means DHCP; the enable rules and UpdSelDante test exactly these
    // indexes.
    pPopUp->addItem(QStringLiteral("Manually"));
    pPopUp->addItem(QStringLiteral("Using DHCP"));
}

void SetIndex(QComboBox* pPopUp, int index)
{
    const QSignalBlocker block(pPopUp);
    // An index past the items, such as 3 in the two-item DHCP list, clears the selection instead
    // of keeping the old one; the blocker keeps the connected action from running.
    pPopUp->setCurrentIndex(index < pPopUp->count() ? index : -1);
}

QLineEdit* AddressField(QWidget* pParent)
{
    auto* pField = new QLineEdit(pParent);
    pField->setMaxLength(15);
    pField->setMinimumWidth(120);
    return pField;
}

}  // namespace

QString DanteInterfaceTitle(uint32_t k)
{
    // k is the unit's interface number, not the list entry; 2 gives "Card 2".
    return k == 0 ? QStringLiteral("Main") : QStringLiteral("Card %1").arg(k);
}

QString UnitText2QString(const std::wstring& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    // Each element is taken as one byte of the unit's UTF-8. L"\xC3\xA9" gives "é", while L"\xE9"
    // alone is not valid UTF-8 and falls back to VlString2QString.
    for (wchar_t c : text) {
        if (static_cast<uint32_t>(c) > 0xFF)
            return VlString2QString(text);  // no unit bytes: UTF-16 already
        bytes.push_back(static_cast<char>(c));
    }
    if (!CConversions::IsValidUtf8(bytes.data(), bytes.size()))
        return VlString2QString(text);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::wstring QString2UnitText(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::wstring result;
    result.reserve(static_cast<std::size_t>(bytes.size()));
    // Widening through unsigned char keeps bytes from 0x80 up from becoming negative wchar_t
    // values; "é" becomes the two elements 0xC3, 0xA9, which UnitText2QString turns back.
    for (char c : bytes)
        result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return result;
}

SNetworkSettingsEnv NetworkSettingsEnvForMainWindow(std::function<TMainWindow*()> fnMainWindow)
{
    SNetworkSettingsEnv env;
    // Each lambda calls fnMainWindow anew instead of capturing the window, so once it is gone
    // every call falls back: no device, VL_E_NOTREADY from the broadcast, false from removal.
    env.fnDevice = [fnMainWindow](const std::wstring& serial) -> SDevInfo* {
        TMainWindow* pMain = fnMainWindow();
        CInventoryMaster* pInvent = pMain ? pMain->GetInventory() : nullptr;
        return pInvent ? pInvent->FindDevInfo(serial) : nullptr;
    };
    env.fnDeviceUnit = [](SDevInfo* pDevice) -> SUnitInfo* {
        // A device without a connection object has no unit record.
        return pDevice && pDevice->connection ? pDevice->connection->GetUnitInfo() : nullptr;
    };
    env.fnMainWindow = [fnMainWindow] { return fnMainWindow() != nullptr; };
    env.fnBroadcastIPConfig = [fnMainWindow](const std::wstring& serial, bool dhcp,
                                             const std::wstring& address, const std::wstring& mask,
                                             const std::wstring& gateway, bool flag) -> tVlResult {
        TMainWindow* pMain = fnMainWindow();
        return pMain ? pMain->BroadcastIPConfig(serial, dhcp, address, mask, gateway, flag) : VL_E_NOTREADY;
    };
    env.fnRemoveDevice = [fnMainWindow](SDevInfo* pDevice) {
        TMainWindow* pMain = fnMainWindow();
        CInventoryMaster* pInvent = pMain ? pMain->GetInventory() : nullptr;
        if (!pInvent)
            return false;
        pInvent->RemoveDevice(pDevice);
        return true;
    };
    return env;
}

// ---------------------------------------------------------------------------------------------

NetworkSettings::NetworkSettings(SNetworkSettingsEnv env, IVlUiServices& services, const std::wstring& serial,
                                 QWidget* pParent)
    : QDialog(pParent), m_Env(std::move(env)), m_Services(services), m_sSerial(serial)
{
    setObjectName(QStringLiteral("NetworkSettings"));
    setWindowTitle(QStringLiteral("Network Settings"));
    // The unit name joins the title only when set; without a device the plain title stays.
    if (SDevInfo* pDevice = Device()) {
        const QString serial = VlString2QString(pDevice->serial);
        const QString name = VlString2QString(pDevice->unitName);
        setWindowTitle(name.isEmpty() ? QStringLiteral("Network Settings - %1").arg(serial)
                                      : QStringLiteral("Network Settings - %1 (%2)").arg(name, serial));
    }
    // BuildWidgets must come first, since ViewDidLoad fills and shows the widgets it creates.
    BuildWidgets();
    ViewDidLoad();
}

NetworkSettings::~NetworkSettings() = default;

bool NetworkSettings::ReadValue(IVlParams* pParams, uint32_t id, uint32_t channel, float* pValue)
{
    uint32_t index = 0;
    // GetParam runs only when the index is found, so a missing parameter leaves *pValue untouched
    // and callers keep the defaults they set.
    return pParams && pParams->GetParamIndex(id, channel, &index) == PR_DONE &&
           pParams->GetParam(index, pValue, nullptr) == PR_DONE;
}

bool NetworkSettings::ReadText(IVlParams* pParams, uint32_t id, uint32_t channel, std::wstring* pText)
{
    uint32_t index = 0;
    // A null value pointer asks the unit for the text alone.
    return pParams && pParams->GetParamIndex(id, channel, &index) == PR_DONE &&
           pParams->GetParam(index, nullptr, pText) == PR_DONE;
}

void NetworkSettings::BuildWidgets()
{
    auto* pMainPart = new QGroupBox(QStringLiteral("Main CPU port"), this);
    // Narrower than the dialog so the group fits inside the WIDTH_MAIN_ONLY width ViewDidLoad
    // fixes.
    pMainPart->setFixedWidth(WIDTH_MAIN_ONLY - 24);
    auto* pMainForm = new QFormLayout(pMainPart);
    m_pMainCpuDhcp = new QComboBox(pMainPart);
    m_pMainCpuIpAdd = AddressField(pMainPart);
    m_pMainCpuMask = AddressField(pMainPart);
    m_pMainCpuGate = AddressField(pMainPart);
    pMainForm->addRow(QStringLiteral("Configure:"), m_pMainCpuDhcp);
    pMainForm->addRow(QStringLiteral("IP address:"), m_pMainCpuIpAdd);
    pMainForm->addRow(QStringLiteral("Subnet mask:"), m_pMainCpuMask);
    pMainForm->addRow(QStringLiteral("Gateway:"), m_pMainCpuGate);

    m_pDantePart = new QWidget(this);
    auto* pDanteLayout = new QVBoxLayout(m_pDantePart);
    pDanteLayout->setContentsMargins(0, 0, 0, 0);
    auto* pTop = new QHBoxLayout;
    m_pSelectDnt = new QComboBox(m_pDantePart);
    m_pSwitchMode = new QComboBox(m_pDantePart);
    m_pSwitchMode->setMinimumWidth(140);
    m_pDanteName = new QLineEdit(m_pDantePart);
    pTop->addWidget(new QLabel(QStringLiteral("Dante interface:"), m_pDantePart));
    pTop->addWidget(m_pSelectDnt);
    pTop->addWidget(new QLabel(QStringLiteral("Switch mode:"), m_pDantePart));
    pTop->addWidget(m_pSwitchMode);
    pTop->addWidget(new QLabel(QStringLiteral("Dante name:"), m_pDantePart));
    pTop->addWidget(m_pDanteName, 1);
    pDanteLayout->addLayout(pTop);

    // Builds one port group and hands its controls back through the out pointers, so both Dante
    // ports share one layout; only these ports get a DNS field.
    auto makePort = [this](const QString& title, QComboBox** ppDhcp, QLineEdit** ppIp, QLineEdit** ppMask,
                           QLineEdit** ppGate, QLineEdit** ppDns) {
        auto* pBox = new QGroupBox(title, m_pDantePart);
        auto* pForm = new QFormLayout(pBox);
        *ppDhcp = new QComboBox(pBox);
        *ppIp = AddressField(pBox);
        *ppMask = AddressField(pBox);
        *ppGate = AddressField(pBox);
        *ppDns = AddressField(pBox);
        pForm->addRow(QStringLiteral("Configure:"), *ppDhcp);
        pForm->addRow(QStringLiteral("IP address:"), *ppIp);
        pForm->addRow(QStringLiteral("Subnet mask:"), *ppMask);
        pForm->addRow(QStringLiteral("Gateway:"), *ppGate);
        pForm->addRow(QStringLiteral("DNS server:"), *ppDns);
        return pBox;
    };
    auto* pPorts = new QHBoxLayout;
    pPorts->addWidget(makePort(QStringLiteral("Primary port"), &m_pDantePriDhcp, &m_pDantePriIpAdd,
                               &m_pDantePriMask, &m_pDantePriGate, &m_pDantePriDns));
    pPorts->addWidget(makePort(QStringLiteral("Secondary port"), &m_pDanteSecDhcp, &m_pDanteSecIpAdd,
                               &m_pDanteSecMask, &m_pDanteSecGate, &m_pDanteSecDns));
    pDanteLayout->addLayout(pPorts);

    m_pDdmLockBox = new QGroupBox(QStringLiteral("Domain manager"), m_pDantePart);
    auto* pLockLayout = new QVBoxLayout(m_pDdmLockBox);
    m_pDdmLockStat = new QLabel(m_pDdmLockBox);
    m_pDdmLockStat->setWordWrap(true);
    // Reserves two lines for the wrapped lock status text.
    m_pDdmLockStat->setMinimumHeight(m_pDdmLockStat->fontMetrics().lineSpacing() * 2);
    pLockLayout->addWidget(m_pDdmLockStat);
    pDanteLayout->addWidget(m_pDdmLockBox);
    pDanteLayout->addStretch(1);

    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pApply = new QPushButton(QStringLiteral("Apply"), this);
    // With autoDefault off, Enter in an address field presses neither Cancel nor Apply.
    m_pCancel->setAutoDefault(false);
    m_pApply->setAutoDefault(false);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(m_pCancel);
    pButtons->addWidget(m_pApply);

    auto* pLeft = new QVBoxLayout;
    pLeft->addWidget(pMainPart);
    pLeft->addStretch(1);
    auto* pColumns = new QHBoxLayout;
    pColumns->addLayout(pLeft);
    pColumns->addWidget(m_pDantePart, 1);
    auto* pOuter = new QVBoxLayout(this);
    pOuter->addLayout(pColumns, 1);
    pOuter->addLayout(pButtons);

    // These index-changed connections are why every programmatic refill goes through
    // QSignalBlocker.
    connect(m_pCancel, &QPushButton::clicked, this, &NetworkSettings::CancelAct);
    connect(m_pApply, &QPushButton::clicked, this, &NetworkSettings::ApplyAct);
    connect(m_pSelectDnt, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &NetworkSettings::SelectDanteAct);
    connect(m_pSwitchMode, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &NetworkSettings::SwitchModeAct);
    connect(m_pMainCpuDhcp, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &NetworkSettings::MainCpuDhcpAct);
    connect(m_pDantePriDhcp, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &NetworkSettings::DantePriDhcpAct);
    connect(m_pDanteSecDhcp, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &NetworkSettings::DanteSecDhcpAct);
}

void NetworkSettings::ViewDidLoad()
{
    m_bDante = false;
    m_bDanteSec = false;
    m_nNumDnt = 0;
    m_iSelDnt = 0;
    m_pDntPort.fill(0);
    m_pbDntDhcp.fill(false);
    m_pbDanteLocked.fill(false);
    // Must run first: it sets m_bDante and the entry count that UpdControls, the visibility and
    // the interface pop-up depend on.
    UpdDante();
    // Bit 1 loads the main CPU port, bit 2 the shown Dante entry.
    UpdControls(3);
    m_pDantePart->setVisible(m_bDante);
    if (m_bDante) {
        const QSignalBlocker block(m_pSelectDnt);
        m_pSelectDnt->clear();
        for (uint32_t n = 0; n < m_nNumDnt; ++n)
            m_pSelectDnt->addItem(DanteInterfaceTitle(m_pDntPort[n]));
        m_pSelectDnt->setCurrentIndex(0);
    }
    // The height is what the contents need; the width is fixed by whether there is a Dante part.
    layout()->activate();
    const int width = m_bDante ? WIDTH_DANTE : WIDTH_MAIN_ONLY;
    setFixedWidth(width);
    resize(width, sizeHint().height());
}

void NetworkSettings::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // Run after the base class so the focus lands once the dialog is shown.
    m_pCancel->setFocus();
}

void NetworkSettings::done(int result)
{
    // The base call hides the dialog before the callback runs.
    QDialog::done(result);
    if (m_fnOnDisappear)
        m_fnOnDisappear();
}

void NetworkSettings::CancelAct()
{
    close();
}

SDevInfo* NetworkSettings::Device() const
{
    // Looked up by serial on each call; null when the environment has no lookup or the device left
    // the inventory.
    return m_Env.fnDevice ? m_Env.fnDevice(m_sSerial) : nullptr;
}

bool NetworkSettings::UnitOf(IVlParams** ppParams, IGuiParams** ppGui) const
{
    SDevInfo* pDevice = Device();
    // A device found but not connected yields false, so Params() is null and UpdControls leaves
    // the fields empty.
    if (!pDevice || !pDevice->connected || !m_Env.fnDeviceUnit)
        return false;
    SUnitInfo* pInfo = m_Env.fnDeviceUnit(pDevice);
    if (!pInfo || !pInfo->pVlParams || !pInfo->pGuiParams)
        return false;
    *ppParams = pInfo->pVlParams;
    *ppGui = pInfo->pGuiParams;
    return true;
}

IVlParams* NetworkSettings::Params() const
{
    IVlParams* pParams = nullptr;
    IGuiParams* pGui = nullptr;
    return UnitOf(&pParams, &pGui) ? pParams : nullptr;
}

void NetworkSettings::UpdDante()
{
    // Entries are rebuilt from zero; m_bDante is only ever set here, so ViewDidLoad clears it
    // first.
    m_nNumDnt = 0;
    IVlParams* pParams = Params();
    if (!pParams)
        return;
    for (uint32_t k = 0; k < MAX_DANTE; ++k) {
        // The name parameter on channel k marks an interface; absent ones are skipped, so with
        // interfaces 0 and 2 present entry 0 is k = 0 and entry 1 is k = 2.
        if (!Present(pParams, kPidDanteName, k))
            continue;
        const uint32_t n = m_nNumDnt;
        m_pDntPort[n] = k;
        m_bDante = true;
        ReadText(pParams, kPidDanteName, k, &m_pwcDntName[n]);
        // Copies one port's DHCP flag and four texts into slot j; a failed read keeps the previous
        // copy.
        auto readPort = [&](uint32_t channel, uint32_t j) {
            float value = 0.0f;
            if (ReadValue(pParams, kPidDhcpEnable, channel, &value))
                m_pbDntDhcp[j] = value > 0.5f;
            ReadText(pParams, kPidIpAddress, channel, &m_pwcDntIpAdd[j]);
            ReadText(pParams, kPidSubnetMask, channel, &m_pwcDntSubNet[j]);
            ReadText(pParams, kPidGatewayAddress, channel, &m_pwcDntGateway[j]);
            ReadText(pParams, kPidDnsAddress, channel, &m_pwcDntDns[j]);
        };
        // Interface k's primary port is channel 2k + 1 in slot 2n; for k = 2, n = 1 that is
        // channel 5, slot 2.
        readPort(2 * k + 1, 2 * n);
        uint32_t modeIndex = 0;
        if (pParams->GetParamIndex(kPidDanteSwitchMode, k, &modeIndex) == PR_DONE) {
            // Once one interface's switch mode passes CheckCaps, m_bDanteSec stays true for every
            // later interface; only then is the mode copied.
            if (pParams->CheckCaps(modeIndex, 0.0f, 0) == PR_DONE)
                m_bDanteSec = true;
            PARAM_DEF def;
            float value = 0.0f;
            if (m_bDanteSec && pParams->GetParamDef(modeIndex, &def) == PR_DONE &&
                pParams->GetParam(modeIndex, &value, nullptr) == PR_DONE)
                m_pSwMode[n] = static_cast<uint32_t>(value);
        }
        // The secondary port is channel 2k + 2 in slot 2n + 1, read only with secondary support.
        if (m_bDanteSec)
            readPort(2 * k + 2, 2 * n + 1);
        // Only present interfaces advance the entry count.
        ++m_nNumDnt;
    }
}

void NetworkSettings::UpdSelDante()
{
    const uint32_t n = m_iSelDnt;
    // Without a valid entry there is nowhere to store the edits.
    if (n >= MAX_DANTE || n >= m_nNumDnt)
        return;
    // Stored as UTF-8 bytes, the form the unit sends and takes.
    m_pwcDntName[n] = QString2UnitText(m_pDanteName->text());
    // No selection (-1) is kept as a value above 2, which is never sent.
    m_pSwMode[n] = static_cast<uint32_t>(m_pSwitchMode->currentIndex());
    m_pbDntDhcp[2 * n] = m_pDantePriDhcp->currentIndex() == 1;
    m_pwcDntIpAdd[2 * n] = String2IPVlString(m_pDantePriIpAdd->text());
    m_pwcDntSubNet[2 * n] = String2IPVlString(m_pDantePriMask->text());
    m_pwcDntGateway[2 * n] = String2IPVlString(m_pDantePriGate->text());
    m_pwcDntDns[2 * n] = String2IPVlString(m_pDantePriDns->text());
    m_pbDntDhcp[2 * n + 1] = m_pDanteSecDhcp->currentIndex() == 1;
    m_pwcDntIpAdd[2 * n + 1] = String2IPVlString(m_pDanteSecIpAdd->text());
    m_pwcDntSubNet[2 * n + 1] = String2IPVlString(m_pDanteSecMask->text());
    m_pwcDntGateway[2 * n + 1] = String2IPVlString(m_pDanteSecGate->text());
    m_pwcDntDns[2 * n + 1] = String2IPVlString(m_pDanteSecDns->text());
}

void NetworkSettings::UpdControls(uint32_t mask)
{
    // Refilled even without a device, so the pop-up always has its two items.
    if (mask & 1)
        RefillDhcp(m_pMainCpuDhcp);
    if (!Device())
        return;
    IVlParams* pParams = Params();
    // Once hidden, the lock group stays hidden while the dialog is open.
    auto hideLockBox = [this] { m_pDdmLockBox->hide(); };
    if (!pParams) {
        hideLockBox();
        return;
    }
    if (mask & 1) {
        float value = 0.0f;
        if (ReadValue(pParams, kPidDhcpEnable, 0, &value))
            SetIndex(m_pMainCpuDhcp, static_cast<int>(value));
        std::wstring text;
        if (ReadText(pParams, kPidIpAddress, 0, &text))
            m_pMainCpuIpAdd->setText(VlString2QString(text));
        if (ReadText(pParams, kPidSubnetMask, 0, &text))
            m_pMainCpuMask->setText(VlString2QString(text));
        if (ReadText(pParams, kPidGatewayAddress, 0, &text))
            m_pMainCpuGate->setText(VlString2QString(text));
        // Called directly because SetIndex blocked the signal; it syncs the address fields'
        // enabled state.
        MainCpuDhcpAct();
    }
    const uint32_t n = m_iSelDnt;
    // Without bit 2 or a valid entry the lock box is hidden as well.
    if (!(mask & 2) || n >= MAX_DANTE || n >= m_nNumDnt) {
        hideLockBox();
        return;
    }
    {
        const QSignalBlocker block(m_pSwitchMode);
        m_pSwitchMode->clear();
        uint32_t modeIndex = 0;
        PARAM_DEF def;
        // One label per value 0..def.max, so max 2 gives three items; with no labels the pop-up
        // stays empty and SetIndex clears the selection.
        if (pParams->GetParamIndex(kPidDanteSwitchMode, 0, &modeIndex) == PR_DONE &&
            pParams->GetParamDef(modeIndex, &def) == PR_DONE && def.labels) {
            const int last = static_cast<int>(def.max);
            for (int v = 0; v <= last; ++v)
                m_pSwitchMode->addItem(VlString2QString(def.labels[v]));
        }
        // A stored mode past the items leaves no selection.
        SetIndex(m_pSwitchMode, static_cast<int>(m_pSwMode[n]));
    }
    // The name goes through UnitText2QString because the copy holds unit bytes.
    m_pDanteName->setText(UnitText2QString(m_pwcDntName[n]));
    RefillDhcp(m_pDantePriDhcp);
    SetIndex(m_pDantePriDhcp, m_pbDntDhcp[2 * n] ? 1 : 0);
    m_pDantePriIpAdd->setText(VlString2QString(m_pwcDntIpAdd[2 * n]));
    m_pDantePriMask->setText(VlString2QString(m_pwcDntSubNet[2 * n]));
    m_pDantePriGate->setText(VlString2QString(m_pwcDntGateway[2 * n]));
    m_pDantePriDns->setText(VlString2QString(m_pwcDntDns[2 * n]));
    RefillDhcp(m_pDanteSecDhcp);
    SetIndex(m_pDanteSecDhcp, m_pbDntDhcp[2 * n + 1] ? 1 : 0);
    m_pDanteSecIpAdd->setText(VlString2QString(m_pwcDntIpAdd[2 * n + 1]));
    m_pDanteSecMask->setText(VlString2QString(m_pwcDntSubNet[2 * n + 1]));
    m_pDanteSecGate->setText(VlString2QString(m_pwcDntGateway[2 * n + 1]));
    m_pDanteSecDns->setText(VlString2QString(m_pwcDntDns[2 * n + 1]));

    // Must precede EnableShownDante, because it sets the lock flag ShownLocked reads.
    const bool bVisible = UpdDdmLock(pParams, n);
    m_bDante = true;
    EnableShownDante();
    if (!bVisible)
        hideLockBox();
}

bool NetworkSettings::ShownLocked() const
{
    // An out-of-range selection counts as locked, so the Dante controls are disabled without a
    // valid entry.
    return m_iSelDnt >= MAX_DANTE || m_iSelDnt >= m_nNumDnt || m_pbDanteLocked[m_iSelDnt];
}

void NetworkSettings::EnableShownDante()
{
    const bool bEnabled = !ShownLocked();
    m_pSwitchMode->setEnabled(bEnabled);
    m_pDanteName->setEnabled(bEnabled);
    m_pDantePriDhcp->setEnabled(bEnabled);
    // Called directly; the address fields and the secondary port follow the enable rules, which
    // test the lock too. SwitchModeAct comes last so the secondary port follows the current mode.
    DantePriDhcpAct();
    SwitchModeAct();
}

bool NetworkSettings::UpdDdmLock(IVlParams* pParams, uint32_t n)
{
    if (!pParams || n >= MAX_DANTE)
        return false;
    // The unit's parameters are addressed by interface number k, the results stored by entry n.
    const uint32_t k = m_pDntPort[n];
    bool bVisible = false;
    bool bLocked = false;
    QString text;
    uint32_t lockIndex = 0;
    float pin = 0.0f;
    if (pParams->GetParamIndex(kPidDanteLock, k, &lockIndex) == PR_DONE) {
        // The box shows only while the lock parameter exists and is available; a failed read
        // counts as no pin.
        bVisible = !ParamUnavailable(pParams->CheckCaps(lockIndex, 0.0f, 0));
        if (pParams->GetParam(lockIndex, &pin, nullptr) != PR_DONE)
            pin = 0.0f;
    }
    // A nonzero pin locks the interface whatever its domain state.
    if (static_cast<int32_t>(pin) != 0) {
        text = QStringLiteral("The Dante interface is locked with a pin code.");
        bLocked = true;
    } else {
        auto intOf = [&](uint32_t id) {
            float value = 0.0f;
            return ReadValue(pParams, id, k, &value) ? static_cast<int32_t>(value) : 0;
        };
        const int32_t enrolment = intOf(kPidDdmEnrollment);
        const int32_t connection = intOf(kPidDdmConnection);
        const int32_t access = intOf(kPidDdmPolicy);
        // Any other enrolment value, including 0 from a failed read, gives the unknown state.
        if (enrolment == 2) {
            text = QStringLiteral("The Dante interface is not enrolled in a domain.");
        } else if (enrolment == 3) {
            const char* pcConnection = connection == 1   ? "and is connecting"
                                       : connection == 2 ? "but not connected"
                                       : connection == 3 ? "and connected"
                                                         : "with unknown connection status";
            const char* pcAccess = access == 1   ? "no"
                                   : access == 2 ? "read only"
                                   : access == 3 ? "full"
                                                 : "unknown";
            // Only no or read-only access locks: access 2 reads "read only" and locks, while full
            // or unknown access leaves the controls editable.
            bLocked = access == 1 || access == 2;
            text = QStringLiteral(
                       "The Dante interface is enrolled %1 to a domain manager. The local controller "
                       "has %2 access.")
                       .arg(QLatin1String(pcConnection), QLatin1String(pcAccess));
        } else {
            text = QStringLiteral("The Dante interface is in an unknown enrollment state.");
        }
    }
    // The label changes only for the shown entry; the flag is kept for every entry.
    if (n == m_iSelDnt)
        m_pDdmLockStat->setText(text);
    m_pbDanteLocked[n] = bLocked;
    return bVisible;
}

// --- Enable rules ---

void NetworkSettings::MainCpuDhcpAct()
{
    // DHCP or no selection (-1) disables the address fields.
    const bool bManual = m_pMainCpuDhcp->currentIndex() == 0;
    m_pMainCpuIpAdd->setEnabled(bManual);
    m_pMainCpuMask->setEnabled(bManual);
    m_pMainCpuGate->setEnabled(bManual);
}

void NetworkSettings::DantePriDhcpAct()
{
    // Editable only in manual mode and when not locked.
    const bool bEnabled = m_pDantePriDhcp->currentIndex() == 0 && !ShownLocked();
    for (QLineEdit* pField : {m_pDantePriIpAdd, m_pDantePriMask, m_pDantePriGate, m_pDantePriDns})
        pField->setEnabled(bEnabled);
}

void NetworkSettings::DanteSecDhcpAct()
{
    // Also needs the pop-up enabled, which SwitchModeAct sets, so the secondary fields follow the
    // switch mode as well.
    const bool bEnabled =
        m_pDanteSecDhcp->currentIndex() == 0 && m_pDanteSecDhcp->isEnabled() && !ShownLocked();
    for (QLineEdit* pField : {m_pDanteSecIpAdd, m_pDanteSecMask, m_pDanteSecGate, m_pDanteSecDns})
        pField->setEnabled(bEnabled);
}

void NetworkSettings::SwitchModeAct()
{
    // The secondary port is usable only in switch mode index 1; DanteSecDhcpAct is called because
    // setEnabled emits no index change.
    m_pDanteSecDhcp->setEnabled(m_pSwitchMode->currentIndex() == 1 && !ShownLocked());
    DanteSecDhcpAct();
}

void NetworkSettings::SelectDanteAct()
{
    const int i = m_pSelectDnt->currentIndex();
    // Reselecting the current entry, as when SetIndex restores it below, does nothing.
    if (i == static_cast<int>(m_iSelDnt))
        return;
    QString message;
    // The current entry's edits are validated before leaving them; on failure the pop-up goes back
    // with signals blocked, so this does not re-enter.
    if (!ValidateCtrl(&message, true)) {
        ShowValidationAlert(message);
        SetIndex(m_pSelectDnt, static_cast<int>(m_iSelDnt));
        return;
    }
    // Stores the edits under the old m_iSelDnt before it changes.
    UpdSelDante();
    // An index of -1 keeps the old selection, but the controls are still reloaded.
    if (i >= 0 && static_cast<uint32_t>(i) < MAX_DANTE)
        m_iSelDnt = static_cast<uint32_t>(i);
    UpdControls(2);
}

// --- The unit's reports ---

uint32_t NetworkSettings::ParamChanged(uint32_t, uint32_t index, float value, std::wstring* text)
{
    IVlParams* pParams = Params();
    PARAM_DEF def;
    // PR_BAD_INDEX without unit or definition.
    if (!pParams || pParams->GetParamDef(index, &def) != PR_DONE)
        return PR_BAD_INDEX;
    const uint32_t id = def.id;
    const uint32_t channel = def.channel;
    // Maps an interface number to its list entry, -1 when not listed.
    auto entryOf = [this](uint32_t k) {
        for (uint32_t n = 0; n < m_nNumDnt; ++n)
            if (m_pDntPort[n] == k)
                return static_cast<int>(n);
        return -1;
    };
    // Reloads the controls from the copies only when the change is to the shown entry.
    auto refreshIfShown = [this](int n) {
        if (n >= 0 && static_cast<uint32_t>(n) == m_iSelDnt)
            UpdControls(2);
    };
    if (id == kPidDanteName && text) {
        const int n = entryOf(channel);
        if (n >= 0) {
            m_pwcDntName[n] = *text;
            refreshIfShown(n);
        }
    } else if (id == kPidDanteSwitchMode) {
        const int n = entryOf(channel);
        if (n >= 0) {
            m_pSwMode[n] = static_cast<uint32_t>(value);
            refreshIfShown(n);
        }
    } else if (id == kPidDhcpEnable || id == kPidIpAddress || id == kPidSubnetMask ||
               id == kPidGatewayAddress || id == kPidDnsAddress) {
        // Channel 0 is the main CPU port, reloaded straight from the unit.
        if (channel == 0) {
            UpdControls(1);
        } else if (channel <= kMaxPortChannel) {
            // Channel c belongs to interface (c - 1) / 2, port (c - 1) % 2; channel 5 is interface
            // 2's primary port, slot 2n.
            const int n = entryOf((channel - 1) / 2);
            if (n >= 0) {
                const uint32_t j = 2 * static_cast<uint32_t>(n) + (channel - 1) % 2;
                // Text parameters need a text; without one the copy stays, yet the entry is still
                // refreshed.
                if (id == kPidDhcpEnable)
                    m_pbDntDhcp[j] = value > 0.5f;
                else if (text)
                    (id == kPidIpAddress        ? m_pwcDntIpAdd[j]
                     : id == kPidSubnetMask     ? m_pwcDntSubNet[j]
                     : id == kPidGatewayAddress ? m_pwcDntGateway[j]
                                                : m_pwcDntDns[j]) = *text;
                refreshIfShown(n);
            }
        }
    } else if (id == kPidDanteLock || id == kPidDdmEnrollment || id == kPidDdmConnection ||
               id == kPidDdmPolicy) {
        // Recomputed for every entry of that interface, then the shown one is re-enabled by its
        // new lock flag.
        for (uint32_t n = 0; n < m_nNumDnt; ++n)
            if (m_pDntPort[n] == channel)
                UpdDdmLock(pParams, n);
        if (m_iSelDnt < m_nNumDnt && m_pDntPort[m_iSelDnt] == channel)
            EnableShownDante();
    }
    return PR_DONE;
}
