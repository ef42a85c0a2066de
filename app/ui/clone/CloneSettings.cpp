/*
 * Dialog that copies one unit's settings onto another connected unit. The target list holds ready,
 * connected units whose device type belongs to a clone group. The source list is rebuilt whenever
 * the target, the method or the inventory changes. It holds either other ready units of the same
 * group or compatible unit records of the loaded settings file. Each item keeps its inventory or
 * record index in the tag role and its serial in the serial role, and a rebuild reselects the item
 * whose serial was selected before. Clone turns the source into a preset stream and reads it into
 * the target; the inventory listener exists only while the dialog is shown.
 */
#include "app/ui/clone/CloneSettings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/core/TMainWindow.h"
#include "app/core/net/CSockCont.h"
#include "app/core/settings/CVlSetup.h"
#include "app/core/settings/CVlSetup_IO.h"
#include "app/core/settings/CVlStream.h"
#include "app/core/settings/SUnitInfo.h"
#include "app/ui/services/IVlUiServices.h"
#include "app/ui/services/StringBridges.h"
#include "app/ui/services/WidgetFit.h"
#include "shared/VlUnit.h"

namespace {

struct SCloneGroup {
    const wchar_t* pwcDevType;
    int nGroup;
};

// Units clone only between types of the same group number; a type not listed gets group 0 and
// never takes part.
const SCloneGroup kCloneGroups[] = {
    {L"KALO", 1},   {L"MIRA", 1},   {L"TRI", 1},    {L"QUA", 1},    {L"QUAS", 1},
    {L"LYRA", 1},   {L"LYRAST", 2}, {L"SABA", 3},   {L"VOLHUB", 3}, {L"NOVA", 3},
    {L"LYRAII", 3}, {L"MIRHUB", 3}, {L"ZENHUB", 3},
};

bool Compatible(const std::wstring& a, const std::wstring& b)
{
    // Group 0 never matches, even two unlisted types of the same name. LYRAST, alone in group 2,
    // matches only itself.
    const int nGroup = CloneGroupOf(a);
    return nGroup != 0 && nGroup == CloneGroupOf(b);
}

constexpr int kTagRole = Qt::UserRole;
constexpr int kSerialRole = Qt::UserRole + 1;

QString SelectedSerial(const QComboBox* pPopUp)
{
    // With nothing selected this gives a null QString, which AddUnitItem treats as nothing to
    // reselect.
    return pPopUp->currentIndex() < 0 ? QString() : pPopUp->currentData(kSerialRole).toString();
}

}  // namespace

int CloneGroupOf(const std::wstring& devType)
{
    for (const SCloneGroup& g : kCloneGroups)
        if (devType == g.pwcDevType)
            return g.nGroup;
    return 0;
}

SCloneEnv CloneEnvForMainWindow(std::function<TMainWindow*()> fnMainWindow,
                                std::function<void()> fnOpenCloneFile)
{
    SCloneEnv env;
    // Each lambda asks for the main window on every call, so it follows a window that appears
    // later; no window gives null.
    env.fnInvent = [fnMainWindow]() -> IVlInvent* {
        TMainWindow* pMain = fnMainWindow();
        return pMain ? pMain->GetInventory() : nullptr;
    };
    env.fnSetup = [fnMainWindow]() -> CVlSetup* {
        TMainWindow* pMain = fnMainWindow();
        return pMain ? pMain->GetVlSetup() : nullptr;
    };
    env.fnDeviceUnit = [](SDevInfo* pDevice) -> SUnitInfo* {
        return pDevice && pDevice->connection ? pDevice->connection->GetUnitInfo() : nullptr;
    };
    env.fnOpenCloneFile = std::move(fnOpenCloneFile);
    return env;
}

// ---------------------------------------------------------------------------------------------

// The dialog's inventory listener: every notice rebuilds both lists. It releases its place on
// the inventory it registered with, when that inventory is still the application's.
class CloneSettings::CCloneCBack : public IVlInventCallback {
public:
    CCloneCBack(CloneSettings* pOwner, IVlInvent* pInvent) : m_pOwner(pOwner), m_pInvent(pInvent)
    {
        // Registers only with both an owner and an inventory; otherwise the handle stays 0 and the
        // destructor releases nothing.
        if (m_pOwner && m_pInvent)
            m_nHandle = m_pInvent->SetInventCallback(this);
    }
    ~CCloneCBack()
    {
        IVlInvent* pCurrent = m_pOwner && m_pOwner->m_Env.fnInvent ? m_pOwner->m_Env.fnInvent() : nullptr;
        // The handle is released only when the owner still reports this same inventory. Otherwise
        // the release is skipped and the handle is dropped.
        if (m_nHandle != 0 && pCurrent && pCurrent == m_pInvent)
            m_pInvent->ReleaseInventCallback(m_nHandle);
    }
    CCloneCBack(const CCloneCBack&) = delete;
    CCloneCBack& operator=(const CCloneCBack&) = delete;

    // Every notice rebuilds the target list, and through it the source list.
    tVlResult StatusChanged(const std::wstring&, VL_STATUS) override { return Update(); }
    tVlResult InventoryChanged(uint32_t, INVENT_DESC*) override { return Update(); }

private:
    tVlResult Update()
    {
        if (!m_pOwner)
            return VL_E_NOTREADY;
        m_pOwner->UpdateTargetList();
        return VL_OK;
    }

    CloneSettings* m_pOwner;
    IVlInvent* m_pInvent;
    uint32_t m_nHandle = 0;
};

// ---------------------------------------------------------------------------------------------

CloneSettings::CloneSettings(SCloneEnv env, IVlUiServices& services, QWidget* pParent)
    : QDialog(pParent), m_Env(std::move(env)), m_Services(services)
{
    setObjectName(QStringLiteral("CloneSettings"));
    setWindowTitle(QStringLiteral("Clone Settings"));

    m_pSelTargetPopUp = new QComboBox(this);
    m_pSelTargetPopUp->setObjectName(QStringLiteral("SelTargetPopUp"));
    m_pSelSourcePopUp = new QComboBox(this);
    m_pSelSourcePopUp->setObjectName(QStringLiteral("SelSourcePopUp"));
    // Both lists size to their contents but are never narrower than 28 characters.
    for (QComboBox* pPopUp : {m_pSelTargetPopUp, m_pSelSourcePopUp}) {
        pPopUp->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        pPopUp->setMinimumContentsLength(28);
    }
    m_pCloneConnected = new QRadioButton(QStringLiteral("From a connected unit"), this);
    m_pCloneConnected->setObjectName(QStringLiteral("CloneConnected"));
    m_pCloneConnected->setChecked(true);
    m_pCloneFromFile = new QRadioButton(QStringLiteral("From a unit of a settings file"), this);
    m_pCloneFromFile->setObjectName(QStringLiteral("CloneFromFile"));
    auto* pMethods = new QButtonGroup(this);
    pMethods->addButton(m_pCloneConnected);
    pMethods->addButton(m_pCloneFromFile);
    m_pOpenFileButton = new QPushButton(QStringLiteral("Open File..."), this);
    m_pOpenFileButton->setObjectName(QStringLiteral("OpenFileButton"));
    m_pCloneButton = new QPushButton(QStringLiteral("Clone"), this);
    m_pCloneButton->setObjectName(QStringLiteral("CloneButton"));
    auto* pClose = new QPushButton(QStringLiteral("Close"), this);

    auto* pForm = new QFormLayout();
    pForm->addRow(QStringLiteral("Clone to:"), m_pSelTargetPopUp);
    auto* pFileRow = new QHBoxLayout();
    pFileRow->addWidget(m_pCloneFromFile);
    pFileRow->addStretch(1);
    pFileRow->addWidget(m_pOpenFileButton);
    auto* pMethodBox = new QVBoxLayout();
    pMethodBox->addWidget(m_pCloneConnected);
    pMethodBox->addLayout(pFileRow);
    pForm->addRow(QStringLiteral("Settings:"), pMethodBox);
    pForm->addRow(QStringLiteral("Clone from:"), m_pSelSourcePopUp);
    m_pSourceNote = new QLabel(this);
    m_pSourceNote->setObjectName(QStringLiteral("SourceNote"));
    m_pSourceNote->hide();
    pForm->addRow(QString(), m_pSourceNote);
    auto* pButtons = new QDialogButtonBox(this);
    pButtons->addButton(pClose, QDialogButtonBox::RejectRole);
    pButtons->addButton(m_pCloneButton, QDialogButtonBox::ActionRole);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addWidget(pButtons);

    // The two radios share an exclusive group, so switching either way unchecks or checks this
    // one, and a single toggled connection covers both methods.
    connect(m_pCloneConnected, &QRadioButton::toggled, this, [this]() { CloneMethodChanged(); });
    connect(m_pOpenFileButton, &QPushButton::clicked, this, [this]() { OpenFile(); });
    connect(m_pCloneButton, &QPushButton::clicked, this, [this]() { Clone(); });
    connect(pClose, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only on a user choice, not on the clear or setCurrentIndex calls of a
    // rebuild, so rebuilds do not trigger themselves.
    connect(m_pSelTargetPopUp, &QComboBox::activated, this, [this]() { UpdateSourceList(); });
    m_pOpenFileButton->setEnabled(m_pCloneFromFile->isChecked());
}

CloneSettings::~CloneSettings()
{
    // The listener's destructor reads m_Env through its owner. Resetting it here runs that while
    // every member still exists.
    m_pCloneCBack.reset();
}

void CloneSettings::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // The lists are rebuilt on each show because the inventory may have changed while the dialog
    // was hidden.
    UpdateTargetList();
    m_pOpenFileButton->setEnabled(m_pCloneFromFile->isChecked());
    // The old listener is released before a new one registers with the inventory current now.
    m_pCloneCBack.reset();
    m_pCloneCBack = std::make_unique<CCloneCBack>(this, m_Env.fnInvent ? m_Env.fnInvent() : nullptr);
}

void CloneSettings::hideEvent(QHideEvent* pEvent)
{
    QDialog::hideEvent(pEvent);
    // A hidden dialog stops listening; showEvent registers again.
    m_pCloneCBack.reset();
}

bool CloneSettings::IsReady(SDevInfo* pDevice) const
{
    const SUnitInfo* pUnit = pDevice && m_Env.fnDeviceUnit ? m_Env.fnDeviceUnit(pDevice) : nullptr;
    // Only a unit whose link state is ULS_READY counts; a device without unit info does not.
    return pUnit && pUnit->nLinkState == ULS_READY;
}

void CloneSettings::AddUnitItem(QComboBox* pPopUp, const std::wstring& name, uint32_t unitId,
                                const std::wstring& serial, int tag, const QString& keep)
{
    const QString qSerial = VlString2QString(serial);
    pPopUp->addItem(
        QStringLiteral("%1, ID: %2, SN: %3").arg(VlString2QString(name)).arg(unitId).arg(qSerial));
    // Adding the first item to an empty list makes it current in Qt. So when keep matches nothing,
    // the first unit ends up selected; when several match, the last one does.
    const int nItem = pPopUp->count() - 1;
    pPopUp->setItemData(nItem, tag, kTagRole);
    pPopUp->setItemData(nItem, qSerial, kSerialRole);
    if (!keep.isNull() && qSerial == keep)
        pPopUp->setCurrentIndex(nItem);
}

void CloneSettings::UpdateTargetList()
{
    IVlInvent* pInvent = m_Env.fnInvent ? m_Env.fnInvent() : nullptr;
    const QString keep = SelectedSerial(m_pSelTargetPopUp);
    m_pSelTargetPopUp->clear();
    const uint32_t nCount = pInvent ? pInvent->GetNumDevices() : 0;
    for (uint32_t i = 0; i < nCount; ++i) {
        SDevInfo* pDev = pInvent->GetDeviceByIndex(i);
        // The tag is the inventory index, so it is valid only until the inventory changes, when a
        // notice rebuilds the list.
        if (!pDev || !pDev->connected || CloneGroupOf(pDev->devType) == 0 || !IsReady(pDev))
            continue;
        AddUnitItem(m_pSelTargetPopUp, pDev->unitName, static_cast<uint32_t>(pDev->unitId), pDev->serial,
                    static_cast<int>(i), keep);
    }
    // The source list depends on the selected target, so it is rebuilt after every target rebuild.
    UpdateSourceList();
}

void CloneSettings::UpdateSourceList()
{
    FillSourceList();
    // Without a target or a source "Clone" would do nothing: it is off, and the dialog says why.
    QString why;
    const CVlSetup* pSetup = m_Env.fnSetup ? m_Env.fnSetup() : nullptr;
    // The order matters: no target is checked first, and any selected source enables Clone. Only
    // then is the empty source list explained for each method.
    if (m_pSelTargetPopUp->currentIndex() < 0)
        why = QStringLiteral("No connected unit to clone to.");
    else if (m_pSelSourcePopUp->currentIndex() >= 0)
        why.clear();
    else if (m_pCloneConnected->isChecked())
        why = QStringLiteral("No other unit of this type is connected.");
    else if (!pSetup || pSetup->GetNumFileUnits() == 0)
        why = QStringLiteral("Open a settings file to clone from.");
    else
        why = QStringLiteral("The settings file holds no unit of this type.");
    m_pCloneButton->setEnabled(why.isEmpty());
    m_pSourceNote->setText(why);
    m_pSourceNote->setVisible(!why.isEmpty());
    GrowToSizeHint(this);
}

void CloneSettings::FillSourceList()
{
    IVlInvent* pInvent = m_Env.fnInvent ? m_Env.fnInvent() : nullptr;
    CVlSetup* pSetup = m_Env.fnSetup ? m_Env.fnSetup() : nullptr;
    const QString keep = SelectedSerial(m_pSelSourcePopUp);
    m_pSelSourcePopUp->clear();
    // A missing inventory, setup or target leaves the source list empty, which UpdateSourceList
    // reports.
    if (!pInvent || !pSetup || m_pSelTargetPopUp->currentIndex() < 0)
        return;
    SDevInfo* pTarget = pInvent->GetDeviceByIndex(m_pSelTargetPopUp->currentData(kTagRole).toUInt());
    if (!pTarget)
        return;
    if (m_pCloneConnected->isChecked()) {
        const uint32_t nCount = pInvent->GetNumDevices();
        for (uint32_t i = 0; i < nCount; ++i) {
            SDevInfo* pDev = pInvent->GetDeviceByIndex(i);
            // The target itself is left out by serial, so the same unit can never be both source
            // and target.
            if (!pDev || !pDev->connected || pDev->serial == pTarget->serial ||
                !Compatible(pDev->devType, pTarget->devType) || !IsReady(pDev))
                continue;
            AddUnitItem(m_pSelSourcePopUp, pDev->unitName, static_cast<uint32_t>(pDev->unitId), pDev->serial,
                        static_cast<int>(i), keep);
        }
        return;
    }
    // The records of the settings file loaded last, the target's own among them.
    const uint32_t nRecords = pSetup->GetNumFileUnits();
    for (uint32_t i = 0; i < nRecords; ++i) {
        uint32_t nUnitId = 0;
        std::wstring serial, devType, name;
        // The unique_ptr owns and frees each returned stream; a record that yields no stream is
        // not offered. The tag is the record index.
        std::unique_ptr<CVlStream> pStream(
            pSetup->GetFileUnit(i, &nUnitId, &serial, &devType, &name, nullptr));
        if (pStream && Compatible(devType, pTarget->devType))
            AddUnitItem(m_pSelSourcePopUp, name, nUnitId, serial, static_cast<int>(i), keep);
    }
}

void CloneSettings::CloneMethodChanged()
{
    UpdateSourceList();
    m_pOpenFileButton->setEnabled(m_pCloneFromFile->isChecked());
}

void CloneSettings::OpenFile()
{
    // Without a setup nothing is opened, so the callback runs only when a file could be loaded
    // into it.
    if (!(m_Env.fnSetup ? m_Env.fnSetup() : nullptr))
        return;
    if (m_Env.fnOpenCloneFile)
        m_Env.fnOpenCloneFile();
    // The file may hold other records, so the source list is rebuilt.
    UpdateSourceList();
}

void CloneSettings::Clone()
{
    IVlInvent* pInvent = m_Env.fnInvent ? m_Env.fnInvent() : nullptr;
    CVlSetup* pSetup = m_Env.fnSetup ? m_Env.fnSetup() : nullptr;
    if (!pInvent || !pSetup || m_pSelTargetPopUp->currentIndex() < 0)
        return;
    SDevInfo* pTarget = pInvent->GetDeviceByIndex(m_pSelTargetPopUp->currentData(kTagRole).toUInt());
    SUnitInfo* pTargetUnit = pTarget && m_Env.fnDeviceUnit ? m_Env.fnDeviceUnit(pTarget) : nullptr;
    // These early returns leave silently; only stream and preset failures show an alert.
    if (!pTargetUnit || m_pSelSourcePopUp->currentIndex() < 0)
        return;
    const uint32_t nSource = m_pSelSourcePopUp->currentData(kTagRole).toUInt();

    std::unique_ptr<CVlStream> pStream;
    if (!m_pCloneConnected->isChecked()) {
        pStream.reset(pSetup->GetFileUnit(nSource, nullptr, nullptr, nullptr, nullptr, nullptr));
        if (!pStream)
            return;
    } else {
        SDevInfo* pSource = pInvent->GetDeviceByIndex(nSource);
        SUnitInfo* pSourceUnit = pSource && m_Env.fnDeviceUnit ? m_Env.fnDeviceUnit(pSource) : nullptr;
        if (!pSourceUnit)
            return;
        // The stream starts with its own total size as a 32-bit value, then the preset. A preset
        // of 1000 bytes gives a stream of 1004 whose first four bytes hold 1004.
        const uint32_t n = pSetup->GetPresetSize(pSourceUnit) + 4;
        pStream = std::make_unique<CVlStream>(n);
        tVlResult r = VlSetupIO::WriteU32(pStream.get(), n);
        if (r == VL_OK)
            r = pSetup->WritePreset(pStream.get(), pSourceUnit);
        if (r != VL_OK) {
            ShowCloneError(r);
            return;
        }
    }
    // Writing left the position at the end; both paths rewind so ReadPreset starts at the size
    // field.
    pStream->Seek(0, CVlStream::SEEK_ORIGIN_SET, nullptr);
    const tVlResult r = pSetup->ReadPreset(pStream.get(), pTargetUnit);
    if (r != VL_OK)
        ShowCloneError(r);
}

void CloneSettings::ShowCloneError(tVlResult nResult)
{
    // The result is shown as eight hex digits, e.g. 0x80000003 reads "Error code: 0x80000003".
    m_Services.ShowAlert(this, QStringLiteral("Unable to clone the settings."),
                         QString::asprintf("Error code: 0x%08X", static_cast<unsigned>(nResult)), {},
                         IVlUiServices::ALERT_WARNING);
}
