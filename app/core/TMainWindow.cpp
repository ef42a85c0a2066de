#include "app/core/TMainWindow.h"

#include <new>

#include "app/core/ShowMessageBox.h"
#include "app/core/VlPreferences.h"
#include "app/core/net/CDiscoveryCycle.h"
#include "app/core/net/NetworkInterfaceWatcher.h"
#include "app/core/settings/CVlSetup.h"
#include "app/core/settings/IVlSetupHost.h"
#include "app/core/settings/SUnitInfo.h"
#include "app/profile/model/CProfileManager.h"
#include "platform/netwatch/INetChangeSource.h"
#if defined(VELMAR_CORE_HAVE_VLGUI5) || defined(VELMAR_CORE_HAVE_VLMIDI) || defined(VELMAR_CORE_HAVE_VLEUCON)
#include "shared/VlLibraries.h"
#endif

// --- What the settings object reaches of this object ---------------------------------------

class TMainWindow::CSetupHost final : public IVlSetupHost {
public:
    explicit CSetupHost(TMainWindow* pOwner) : m_pOwner(pOwner) {}

    bool HasInventory() override { return Inventory() != nullptr; }
    uint32_t GetNumSerialPorts() override { return Inventory() ? Inventory()->GetNumSerialPorts() : 0; }
    SSerialInfo* GetSerialInfo(uint32_t index) override
    {
        return Inventory() ? Inventory()->GetSerialInfo(index) : nullptr;
    }
    uint32_t GetNumConnectedUnits() override { return Inventory() ? Inventory()->GetNumConnectedUnits() : 0; }
    SUnitInfo* GetConnectedUnit(uint32_t index) override
    {
        return Inventory() ? Inventory()->GetConnectedUnit(index) : nullptr;
    }
    SDevInfo* FindDevInfo(const std::wstring& serial) override
    {
        return Inventory() ? Inventory()->FindDevInfo(serial) : nullptr;
    }
    tVlResult AddUnit(SSerialInfo* pPort, SDevInfo* pDevice) override
    {
        return Inventory() ? Inventory()->AddUnit(pPort, pDevice) : VL_E_NOTREADY;
    }
    CMidiMaster* GetMidiMaster() override { return m_pOwner->m_pMidiMaster.get(); }
    bool IsEuConOn() override { return m_pOwner->m_pEuConMaster != nullptr; }
    void EnableEuCon(bool bOn) override { m_pOwner->EnableEuCon(bOn); }
    ILOParams* GetLOParams() override { return m_pOwner->m_pLOParams; }
    void StartDiscovery() override { m_pOwner->StartDiscovery(); }
    void SetSettingsEdited(bool bEdited) override { m_pOwner->SetSettingsEdited(bEdited); }
    bool IsSettingsEdited() override { return m_pOwner->IsSettingsEdited(); }
    uint16_t ShowMessageBox(const std::wstring& title, const std::wstring& text, int nButtonSet) override
    {
        uint16_t nPressed = 0;
        ::ShowMessageBox(title, text, nButtonSet, &nPressed);
        return nPressed;
    }

private:
    CInventoryMaster* Inventory() const { return m_pOwner->m_pInventory.get(); }

    TMainWindow* m_pOwner;
};

namespace {

// Factories run foreign code: a throw there leaves the feature off.
template <typename T>
T* MakeRoot(const std::function<T*()>& fnFactory, T* (*fnDefault)())
{
    try {
        if (fnFactory)
            return fnFactory();
        return fnDefault ? fnDefault() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

CGuiMaster* DefaultGuiRoot()
{
#ifdef VELMAR_CORE_HAVE_VLGUI5
    return VlGuiMain();
#else
    return nullptr;
#endif
}

CMidiMaster* DefaultMidiRoot()
{
#ifdef VELMAR_CORE_HAVE_VLMIDI
    return VlMidiMain();
#else
    return nullptr;
#endif
}

CEuConMaster* DefaultEuConRoot()
{
#ifdef VELMAR_CORE_HAVE_VLEUCON
    return VlEuConMain();
#else
    return nullptr;
#endif
}

}  // namespace

// --- Construction and teardown --------------------------------------------------------------

TMainWindow::TMainWindow(void* pDocumentView, SMainWindowEnv env)
    : m_pDocumentView(pDocumentView), m_Env(std::move(env))
{
    m_pSetupHost = std::make_unique<CSetupHost>(this);
    m_pInventory = std::make_unique<CInventoryMaster>([this] { StartDiscovery(); },
                                                      [this](bool bEdited) { SetSettingsEdited(bEdited); },
                                                      m_Env.net, m_Env.fnUnitFactory);
    if (m_Env.fnThunderboltLookup)
        m_pInventory->SetThunderboltLookup(m_Env.fnThunderboltLookup);
    Trace("+inventory");
    m_pDiscovery =
        std::make_unique<CDiscoveryCycle>(m_pInventory.get(), m_Env.net, m_Env.fnThunderboltBroadcast);
    m_pVlSetup = std::make_unique<CVlSetup>(m_pSetupHost.get());
    Trace("+setup");
    m_pProfileManager = std::make_unique<CProfileManager>(
        m_pInventory.get(), m_pInventory.get(), [this] { StartDiscovery(); },
        [this](bool bEdited) { SetProfileEdited(bEdited); });
    m_pProfileManager->SetConnectUnit([this](SDevInfo* pDevice) { m_pInventory->AddUnit(nullptr, pDevice); });
    Trace("+profile");
    std::unique_ptr<INetChangeSource> pSource;
    if (m_Env.fnNetChangeSource)
        pSource = m_Env.fnNetChangeSource();
    m_pNetWatcher = std::make_unique<NetworkInterfaceWatcher>([this] { BroadcastDiscovery(); },
                                                              NETWORK_QUIET_SECONDS, std::move(pSource));
    Trace("+watcher");
}

TMainWindow::~TMainWindow()
{
    Close();
    m_pNetWatcher.reset();
    m_pEuConMaster.reset();
}

// The one teardown order. Each step lets go of what a later one would still reach:
//  1. the saved devices and ports, the EuCon preference and the view states, while the roots
//     and the inventory still answer;
//  2. EuCon, then the GUI root, then the MIDI root (with its choices stored): the libraries
//     hold the inventory and the profile manager;
//  3. the network watcher, so no rediscovery starts;
//  4. every unit, while the profile manager still listens and lets go of them;
//  5. the profile manager, which is registered on the inventory;
//  6. the inventory with its connection objects;
//  7. the settings object (its host answers nothing once the inventory is gone);
//  8. the discovery cycle, which removes a pending sweep timer.
void TMainWindow::Close()
{
    // A quit before OnStart (while an alert of the start was open) keeps what is stored: none of
    // it was taken from the store yet.
    if (m_bStarted) {
        if (m_pInventory)
            SaveDevicesAndPorts();
        VlPref::WriteBool(VlPref::kEuCon, m_pEuConMaster != nullptr);
    }
    EnableEuCon(false);
    SaveViewStates();
    VlPref::Synchronize();

    EnableGui(false);
    if (m_pGuiMaster) {
        m_pGuiMaster->Terminate();
        m_pGuiMaster.reset();
    }

    if (m_pMidiMaster) {
        StoreMidiChoices();
        m_pMidiMaster->Terminate();
        m_pMidiMaster.reset();
    }
    // The MIDI choices come after the synchronisation above; keep them too.
    VlPref::Synchronize();

    if (m_pNetWatcher) {
        m_pNetWatcher.reset();
        Trace("-watcher");
    }

    if (m_pInventory) {
        for (uint32_t i = 0; i < m_pInventory->GetNumSerialPorts(); ++i)
            m_pInventory->RemoveUnit(m_pInventory->GetSerialInfo(i), nullptr);
        for (uint32_t i = 0; i < m_pInventory->GetNumDevices(); ++i)
            m_pInventory->RemoveUnit(nullptr, m_pInventory->GetDeviceByIndex(i));
        Trace("-units");
    }

    if (m_pProfileManager) {
        m_pProfileManager.reset();
        Trace("-profile");
    }
    if (m_pInventory) {
        m_pInventory.reset();
        Trace("-inventory");
    }
    if (m_pVlSetup) {
        m_pVlSetup.reset();
        Trace("-setup");
    }
    if (m_pDiscovery) {
        m_pDiscovery.reset();  // removes a pending sweep timer
        Trace("-discovery");
    }
}

void TMainWindow::Trace(const char* step) const
{
    if (m_Env.fnTrace)
        m_Env.fnTrace(step);
}

// --- Library roots --------------------------------------------------------------------------

int TMainWindow::EnableGui(bool bOn)
{
    if (!bOn) {
        if (m_hGuiTimer) {
            RemoveMainTimer(m_hGuiTimer);
            m_hGuiTimer = 0;
        }
        if (m_pGuiMaster)
            m_pGuiMaster->Terminate();  // the root stays until teardown or the next start
        m_pLOParams = nullptr;
        return 0;
    }
    if (!m_pDocumentView || !m_pInventory)
        return 0;
    if (m_pGuiMaster && m_hGuiTimer && m_pGuiMaster->IsInitialized())
        return 0;  // already on
    if (m_pGuiMaster) {
        // A root switched off earlier is replaced by a fresh one, which reads the settings anew.
        m_pGuiMaster->Terminate();
        m_pGuiMaster.reset();
    }
    m_pGuiMaster.reset(MakeRoot<CGuiMaster>(m_Env.fnGuiFactory, &DefaultGuiRoot));
    if (!m_pGuiMaster)
        return 0;
    if (!m_pGuiMaster->IsInitialized()) {
        ProgramSettings settings;
        LoadProgramSettings(&settings);
        if (!m_pGuiMaster->Initialize(m_pInventory.get(), m_pProfileManager.get(), m_pDocumentView, this,
                                      settings)) {
            m_pGuiMaster->Terminate();
            m_pGuiMaster.reset();
            return 0;
        }
    }
    m_pLOParams = m_pGuiMaster->GetLOParamsIntf();
    m_nTickCount = 0;
    if (!m_hGuiTimer)
        m_hGuiTimer =
            InstallMainTimer(GUI_TIMER_FIRST, GUI_TIMER_INTERVAL, [this](tVlTimer) { GuiTimerProc(); });
    return 0;
}

void TMainWindow::GuiTimerProc()
{
    if (!m_pGuiMaster)
        return;
    if (++m_nTickCount >= TICKS_PER_TIMER_TICK) {
        m_pGuiMaster->TimerTick();
        m_nTickCount = 0;
    }
    m_pGuiMaster->DoIdle();
}

int TMainWindow::EnableMidi(bool bOn)
{
    if (!bOn || m_pMidiMaster || !m_pInventory)
        return 0;
    m_pMidiMaster.reset(MakeRoot<CMidiMaster>(m_Env.fnMidiFactory, &DefaultMidiRoot));
    if (m_pMidiMaster && !m_pMidiMaster->Initialize(m_pInventory.get(), nullptr)) {
        m_pMidiMaster->Terminate();
        m_pMidiMaster.reset();
    }
    return 0;
}

int TMainWindow::EnableEuCon(bool bOn)
{
    if (m_Env.pShell)
        m_Env.pShell->SetEuConMenuState(false);
    if (!bOn) {
        if (m_pProfileManager)
            m_pProfileManager->SetEuConMaster(std::shared_ptr<CEuConMaster>());
        if (m_pEuConMaster) {
            m_pEuConMaster->Terminate();
            m_pEuConMaster.reset();
        }
    } else if (!m_pEuConMaster && m_pInventory) {
        m_pEuConMaster.reset(MakeRoot<CEuConMaster>(m_Env.fnEuConFactory, &DefaultEuConRoot));
        if (!m_pEuConMaster)
            return 0;
        if (!m_pEuConMaster->Initialize(m_pInventory.get(), m_pProfileManager.get(), nullptr)) {
            m_pEuConMaster->Terminate();
            m_pEuConMaster.reset();
            return 0;
        }
        if (m_pProfileManager)
            m_pProfileManager->SetEuConMaster(m_pEuConMaster);
    }
    if (m_pEuConMaster && m_Env.pShell)
        m_Env.pShell->SetEuConMenuState(true);
    return 0;
}

// --- Start and discovery --------------------------------------------------------------------

int TMainWindow::OnStart()
{
    m_bStarted = true;
    EnableMidi(true);
    if (m_pMidiMaster) {
        m_pMidiMaster->SetMidiInputID(
            VlPref::ReadInt(VlPref::kMidiInID).value_or(VlPref::DefaultOf(VlPref::kMidiInID)), false);
        m_pMidiMaster->SetMidiOutputID(
            VlPref::ReadInt(VlPref::kMidiOutID).value_or(VlPref::DefaultOf(VlPref::kMidiOutID)), false);
        m_pMidiMaster->SetMidiMode(static_cast<uint32_t>(
            VlPref::ReadInt(VlPref::kMidiMode).value_or(VlPref::DefaultOf(VlPref::kMidiMode))));
    }
    const uint32_t nDevices = RestoreDevices();
    StartDiscovery();
    const uint32_t nPorts = RestorePorts();
    IVlMainShell* pShell = m_Env.pShell;
    if (pShell && !pShell->HasCurrentSettingsFile() && !pShell->HasCurrentProfileFile() && nDevices == 0 &&
        nPorts == 0)
        pShell->OpenDeviceList();
    EnableEuCon(VlPref::ReadBool(VlPref::kEuCon).value_or(VlPref::DefaultOf(VlPref::kEuCon) != 0));
    return 0;
}

int TMainWindow::StartDiscovery()
{
    // After teardown began nothing is left to discover for.
    if (m_pInventory && m_pDiscovery)
        m_pDiscovery->StartDiscovery();
    return 0;
}

int TMainWindow::BroadcastDiscovery()
{
    if (m_pInventory && m_pDiscovery)
        m_pDiscovery->BroadcastDiscovery();
    return 0;
}

bool TMainWindow::IsDiscoverySweepPending() const
{
    return m_pDiscovery && m_pDiscovery->IsSweepPending();
}

// --- Edited marks and the host view ---------------------------------------------------------

int TMainWindow::SetSettingsEdited(bool bEdited)
{
    const bool bOld = m_bSettingsEdited;
    // Without an open settings file there is nothing to save.
    m_bSettingsEdited = bEdited && m_Env.pShell && m_Env.pShell->HasCurrentSettingsFile();
    if (bOld == bEdited)
        return 0;
    if (m_Env.pShell)
        m_Env.pShell->SetDocumentEdited(m_bSettingsEdited || m_bProfileEdited);
    return 0;
}

int TMainWindow::SetProfileEdited(bool bEdited)
{
    const bool bOld = m_bProfileEdited;
    m_bProfileEdited = bEdited;
    if (bOld == bEdited)
        return 0;
    if (m_Env.pShell)
        m_Env.pShell->SetDocumentEdited(m_bSettingsEdited || m_bProfileEdited);
    return 0;
}

void TMainWindow::SetSize(uint32_t width, uint32_t height)
{
    if (m_Env.pShell && m_pDocumentView)
        m_Env.pShell->SetDocumentViewSize(m_pDocumentView, width, height);
}
