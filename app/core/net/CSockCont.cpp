/*
 * Drives one unit's connection. Open and Reconnect both go through OpenSocket, which either posts
 * a Thunderbolt open or starts a worker thread running RunOpen (echo probe, TCP connect); the
 * worker's result returns through PostToMain to OnOpenDone. An attempt counter, m_bConnecting and
 * a weak reference to m_pAlive let each queued completion see whether its attempt was cancelled or
 * the object destroyed. Once the stream is open, ReceiveData frames its bytes through the unit
 * object's RxMsg and meter datagrams go to the same object. The 1 s poll timer either drives the
 * protocol timer or probes a silent unit and reconnects it.
 */
#include "app/core/net/CSockCont.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/core/net/CTessaSocket.h"
#include "app/core/net/CThunderboltIF.h"
#include "app/core/net/UDPEchoCheckSocket.h"
#include "app/core/net/UDPListenerSocket.h"
#include "app/core/settings/SUnitInfo.h"
#include "shared/CConversions.h"

namespace {

// The characters a unit-protocol message can begin with; ReceiveData resynchronises on them when
// its buffer passes the cap. The size minus one leaves out the terminating NUL.
constexpr char acStartChars[] = "!%&:?";

// Waits dSeconds or until the cancel descriptor turns readable; true when cancelled.
bool WaitOrCancel(int nCancelFd, double dSeconds)
{
    pollfd p{nCancelFd, POLLIN, 0};
    // Rounded to milliseconds: a dEchoInterval of 0.05 gives 50 ms.
    int nMs = static_cast<int>(dSeconds * 1000.0 + 0.5);
    for (;;) {
        // With no cancel descriptor, poll watches no descriptor and acts as a plain sleep that
        // returns 0, which means not cancelled.
        const int n = poll(&p, nCancelFd >= 0 ? 1 : 0, nMs);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0;
    }
}

}  // namespace

CSockCont::CSockCont(std::function<void(bool)> fnSettingsEdited, const SNetSettings& settings)
    : m_fnSettingsEdited(std::move(fnSettingsEdited)), m_Settings(settings)
{
    m_pSocket = std::make_unique<CTessaSocket>([this](const std::vector<char>& v) { ReceiveData(v); },
                                               m_Settings.nSendQueueCap, m_Settings.dSendStall);
    // EFD_NONBLOCK lets OpenSocket drain leftover signals without blocking; if eventfd fails, the
    // descriptor stays -1 and the waits cannot be cancelled.
    m_nCancelFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Only the lifetime of this object matters: queued completions and ReceiveData hold weak
    // references and check them before touching the connection.
    m_pAlive = std::make_shared<int>(0);
}

CSockCont::~CSockCont()
{
    // Close cancels the attempt and joins the worker before the members its closure refers to are
    // destroyed.
    Close();
    // A completion already posted to the main loop now finds its weak reference expired and does
    // nothing.
    m_pAlive.reset();
    m_pSocket.reset();
    m_pEchoProbe.reset();
    if (m_nCancelFd >= 0)
        close(m_nCancelFd);
}

tVlResult CSockCont::Initialize(SDevInfo* pDevice, SUnitInfo* pUnitInfo, IConnectionListener* pInventory)
{
    if (!pDevice || !pUnitInfo || !pInventory)
        return VL_E_POINTER;
    m_sDevKey = pDevice->serial;
    m_pUnitInfo = pUnitInfo;
    m_pInventory = pInventory;
    // Link state 0 until a StateChanged call, Open (protocol flag 0) or a reconnect sets it.
    m_pUnitInfo->nLinkState = 0;
    return VL_OK;
}

SDevInfo* CSockCont::GetDevInfo()
{
    // The device is looked up by serial each time, so a device removed from the inventory's map
    // yields null rather than a stale record.
    return m_pInventory ? m_pInventory->FindDevInfo(m_sDevKey) : nullptr;
}

tVlResult CSockCont::Open(tDoneFn fnDone)
{
    SDevInfo* pDevice = GetDevInfo();
    if (!m_pSocket || !pDevice)
        return VL_E_FAIL;
    if (m_pInventory && m_pUnitInfo) {
        // A device with protocol flag 0 is marked as in recovery before the attempt starts; the
        // listener is told of the state in either case.
        if (pDevice->protocol == 0)
            m_pUnitInfo->nLinkState = ULS_RECOVERY;
        m_pInventory->OnUnitStatus(nullptr, pDevice);
    }
    return OpenSocket([this, fnDone](tVlResult result) {
        // Installed only once and only after a successful attempt, firing every second; after a
        // failed first Open no supervision runs.
        if (result == VL_OK && !m_hPollTimer)
            m_hPollTimer = InstallMainTimer(1.0, 1.0, [this](tVlTimer) { PollTimerProc(); });
        if (fnDone)
            fnDone(result);
    });
}

// Runs on the worker thread and reads no member, since every input arrives by value. The probe
// makes up to nEchoChecks checks and stops at the first echo. With 22 checks 0.05 s apart, the 21
// waits between them add up to about 1.05 s.
CSockCont::SOpenResult CSockCont::RunOpen(std::wstring address, uint16_t nPort, bool bProbe,
                                          SNetSettings settings, int nCancelFd)
{
    SOpenResult res;
    if (bProbe) {
        UDPEchoCheckSocket probe(CConversions::WString2String(address), settings.nQueryPort, settings);
        bool bEchoed = false;
        for (unsigned i = 0; i < settings.nEchoChecks && !bEchoed; ++i) {
            // The first check runs at once, and each later one follows a wait; a cancel during a
            // wait ends the attempt with ECANCELED.
            if (i > 0 && WaitOrCancel(nCancelFd, settings.dEchoInterval)) {
                res.result = VlErrno(ECANCELED);
                return res;
            }
            bEchoed = probe.Check();
        }
        if (!bEchoed) {
            res.result = VL_E_NOANSWER;
            return res;
        }
    }
    // Connect's own wait watches the same cancel descriptor, so CancelAttempt ends either phase.
    const int err =
        CTessaSocket::Connect(address, nPort, settings.dConnectTimeout, nCancelFd, &res.fd, &res.local);
    res.result = err == 0 ? VL_OK : VlErrno(err);
    return res;
}

tVlResult CSockCont::OpenSocket(tDoneFn fnDone)
{
    if (!m_pSocket)
        return VL_E_FAIL;
    m_nKind = KIND_NONE;
    SDevInfo* pDevice = GetDevInfo();
    if (!pDevice)
        return VL_E_FAIL;
    // Refuses while an attempt runs or a stream is open; Reconnect calls CloseStream before it for
    // this reason.
    if (m_bConnecting || m_pSocket->IsOpen())
        return VL_E_FAIL;  // the caller closes first

    if (GetThunderboltDevice(m_sDevKey))
        return OpenThunderbolt(std::move(fnDone));
    // Only protocol flag 1 gets the echo probe. Flag 0 connects to the recovery port and any other
    // flag to the data port, both without a probe.
    const bool bProbe = pDevice->protocol == 1;
    m_bRecoveryPort = pDevice->protocol == 0;
    const uint16_t nPort = m_bRecoveryPort ? m_Settings.nRecoveryPort : m_Settings.nDataPort;

    // A worker whose attempt already ended can still be joinable, and assigning a new thread to a
    // joinable std::thread would call std::terminate.
    if (m_Worker.joinable())
        m_Worker.join();
    uint64_t nDrain = 0;
    // Drains a signal left by an earlier CancelAttempt so the new attempt's waits do not end at
    // once; the non-blocking read returns -1 once the counter is 0.
    if (m_nCancelFd >= 0)
        while (read(m_nCancelFd, &nDrain, sizeof(nDrain)) > 0) {}
    const uint64_t nAttempt = ++m_nAttempt;
    std::weak_ptr<int> wpAlive = m_pAlive;
    try {
        // The device address and the settings are copied into the thread, so the worker reads
        // nothing the main thread may change meanwhile.
        m_Worker = std::thread([this, wpAlive, nAttempt, fnDone, address = pDevice->address, nPort, bProbe,
                                settings = m_Settings, nCancelFd = m_nCancelFd]() {
            SOpenResult res = RunOpen(address, nPort, bProbe, settings, nCancelFd);
            // The connection may be closed or gone by the time this runs on the main thread.
            PostToMain([this, wpAlive, nAttempt, fnDone, res]() {
                // All three checks are needed, because the object may be gone, a newer attempt may
                // have started, or Close may have cancelled this one. In any of these cases a
                // connected descriptor is closed here so that nothing keeps it.
                if (wpAlive.lock() && m_nAttempt == nAttempt && m_bConnecting)
                    OnOpenDone(res, fnDone);
                else if (res.fd >= 0)
                    close(res.fd);
            });
        });
    } catch (...) {
        return VL_E_FAIL;
    }
    // Set only once the thread exists; if std::thread throws, m_bConnecting stays false and there
    // is nothing to join.
    m_bConnecting = true;
    return VL_OK;
}

tVlResult CSockCont::OpenThunderbolt(tDoneFn fnDone)
{
    // No echo probe and no wait: the stream opens at once. The outcome still arrives later, on
    // the main loop, as for a network unit.
    m_bRecoveryPort = false;
    const uint64_t nAttempt = ++m_nAttempt;
    std::weak_ptr<int> wpAlive = m_pAlive;
    m_bConnecting = true;
    // Posting rather than opening at once keeps Open's contract that fnDone runs later on the main
    // loop, and lets Close drop the attempt through the counter.
    PostToMain([this, wpAlive, nAttempt, fnDone]() {
        if (!wpAlive.lock() || m_nAttempt != nAttempt || !m_bConnecting)
            return;
        m_bConnecting = false;
        std::shared_ptr<CThunderboltIF> pInterface = GetThunderboltDevice(m_sDevKey);
        SDevInfo* pDevice = GetDevInfo();
        const int err = !pInterface || !pDevice ? ENODEV : m_pSocket->OpenThunderbolt(pInterface);
        if (err != 0) {
            m_nKind = KIND_NONE;
            if (fnDone)
                fnDone(VlErrno(err));
            return;
        }
        m_vReceive.clear();
        m_nKind = KIND_THUNDERBOLT;
        // The client re-sends the unit's datagrams from this host.
        StartMeters(*pDevice, "127.0.0.1");
        // Tells the client the local meter port so it can forward the unit's datagrams there.
        if (m_pMeterListener)
            pInterface->SetMeterPort(m_pMeterListener->GetPort());
        if (fnDone)
            fnDone(VL_OK);
    });
    return VL_OK;
}

void CSockCont::StartMeters(const SDevInfo& device, const std::string& sSender)
{
    // Units with protocol flag 0, and connections without a unit record, get no meter listener.
    if (device.protocol == 0 || !m_pUnitInfo)
        return;
    // Meter datagrams are taken only from the unit's own address.
    m_pMeterListener.reset();
    // The previous listener is destroyed before the new one is created.
    m_pMeterListener = std::make_unique<UDPListenerSocket>(
        [this, sSender](const std::vector<char>& vData, const std::string& sender) {
            if (sender == sSender)
                OnMeterDatagram(vData, sender);
        },
        UDPListenerSocket::Params{2048, 0, 0});
    // Announces the stream's local address and the listener's port to the unit, when its parameter
    // object offers a GetPpmCntl.
    IPpmCntl* pPpm = m_pUnitInfo->pVlParams ? m_pUnitInfo->pVlParams->GetPpmCntl() : nullptr;
    if (pPpm)
        pPpm->SetPpmPort(m_pSocket->GetLocalAddress(), m_pMeterListener->GetPort());
}

void CSockCont::OnOpenDone(SOpenResult res, const tDoneFn& fnDone)
{
    // The worker has already posted this result, so the join only waits for the thread to return.
    if (m_Worker.joinable())
        m_Worker.join();
    m_bConnecting = false;
    SDevInfo* pDevice = GetDevInfo();
    // A device removed from the map during the attempt makes it fail; no socket has adopted the
    // descriptor, so it is closed here.
    if (res.result == VL_OK && !pDevice) {
        close(res.fd);
        res.result = VL_E_FAIL;
    }
    if (res.result == VL_OK) {
        m_vReceive.clear();  // a new stream starts with its own first byte
        const int err = m_pSocket->Adopt(res.fd, res.local);
        if (err != 0) {
            close(res.fd);
            res.result = VlErrno(err);
        }
    }
    if (res.result != VL_OK) {
        m_nKind = KIND_NONE;
        if (fnDone)
            fnDone(res.result);
        return;
    }
    m_nKind = KIND_TCP;
    // For TCP, meter datagrams are accepted only from the device's address text.
    StartMeters(*pDevice, CConversions::WString2String(pDevice->address));
    if (fnDone)
        fnDone(VL_OK);
}

void CSockCont::OnMeterDatagram(const std::vector<char>& vData, const std::string&)
{
    if (!m_pUnitInfo || !m_pUnitInfo->pIpCom || vData.empty())
        return;
    std::vector<char> vCopy(vData);
    // The copy gives RxMsg a mutable buffer; the last argument is true here, where the stream path
    // passes false.
    m_pUnitInfo->pIpCom->RxMsg(vCopy.data(), static_cast<int>(vCopy.size()), true);
}

uint16_t CSockCont::GetMeterPort() const
{
    return m_pMeterListener ? m_pMeterListener->GetPort() : 0;
}

void CSockCont::CancelAttempt()
{
    // The counter is bumped before the join, so a completion the worker posted just before it
    // still finds a mismatch.
    ++m_nAttempt;  // a completion already queued is dropped
    if (m_Worker.joinable()) {
        const uint64_t one = 1;
        // The eventfd becomes readable, which wakes the poll in WaitOrCancel or WaitConnected, and
        // the join then returns promptly.
        if (m_nCancelFd >= 0)
            (void)!write(m_nCancelFd, &one, sizeof(one));
        m_Worker.join();
    }
    m_bConnecting = false;
}

void CSockCont::Close()
{
    m_pMeterListener.reset();
    if (m_pUnitInfo && m_pUnitInfo->pDataCom)
        m_pUnitInfo->pDataCom->SetDataCallback(nullptr);
    if (m_hPollTimer) {
        RemoveMainTimer(m_hPollTimer);
        m_hPollTimer = 0;
    }
    CancelAttempt();
    CloseStream();
}

void CSockCont::CloseStream()
{
    if (m_pSocket)
        m_pSocket->Close();
    // A message cut by the link's end never completes.
    m_vReceive.clear();
}

tVlResult CSockCont::Send(const char* pBytes, int nCount)
{
    if (!m_pSocket)
        return VL_E_FAIL;
    // Counts as a failure unless CTessaSocket::Send reports every byte as sent or queued.
    return m_pSocket->Send(pBytes, nCount) == nCount ? VL_OK : VL_E_FAIL;
}

void CSockCont::ReceiveData(const std::vector<char>& vBytes)
{
    try {
        m_vReceive.insert(m_vReceive.end(), vBytes.begin(), vBytes.end());
    } catch (...) {
        m_vReceive.clear();
        return;
    }
    // RxMsg can reach the listener, which may delete this connection; the weak reference is what
    // shows afterwards whether any member may still be touched.
    std::weak_ptr<int> wpAlive = m_pAlive;
    for (;;) {
        while (!m_vReceive.empty() && m_pUnitInfo && m_pUnitInfo->pIpCom) {
            // RxMsg returns the bytes it consumed. Zero means an incomplete message (wait for
            // more), and a negative value or the whole buffer clears it. Otherwise the prefix is
            // erased and the rest is tried: with 10 bytes held and 4 consumed, the remaining 6 go
            // back to RxMsg.
            const int n =
                m_pUnitInfo->pIpCom->RxMsg(m_vReceive.data(), static_cast<int>(m_vReceive.size()), false);
            if (wpAlive.expired())
                return;  // a listener removed this connection
            if (n == 0)
                break;
            if (n < 0 || static_cast<size_t>(n) >= m_vReceive.size())
                m_vReceive.clear();
            else
                m_vReceive.erase(m_vReceive.begin(), m_vReceive.begin() + n);
        }
        if (m_vReceive.size() <= RECEIVE_CAP)
            return;
        // No message completes within the cap: drop the stale start up to the next start
        // character and try again.
        auto it = std::find_first_of(m_vReceive.begin() + 1, m_vReceive.end(), acStartChars,
                                     acStartChars + sizeof(acStartChars) - 1);
        m_vReceive.erase(m_vReceive.begin(), it);
    }
}

tVlResult CSockCont::StateChanged(UNIT_LINK_STATE linkState)
{
    if (!m_pUnitInfo)
        return VL_E_FAIL;
    // The link is torn down only on entering restarting or not responding; the same state reported
    // again does not close it a second time.
    if ((linkState & (ULS_RESTARTING | ULS_NOT_RESPONDING)) && linkState != m_pUnitInfo->nLinkState) {
        // The poll timer reconnects later.
        CancelAttempt();
        CloseStream();
    }
    // Stored before the listener is told, as OnUnitStatus expects.
    m_pUnitInfo->nLinkState = linkState;
    if (m_pInventory)
        if (SDevInfo* pDevice = GetDevInfo())
            m_pInventory->OnUnitStatus(nullptr, pDevice);
    return VL_OK;
}

tVlResult CSockCont::UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text)
{
    // Without a parameter object or an inventory, the call returns PR_BAD_INDEX and marks nothing
    // as edited.
    if (!m_pUnitInfo || !m_pUnitInfo->pVlParams || !m_pInventory)
        return PR_BAD_INDEX;
    if (SDevInfo* pDevice = GetDevInfo())
        m_pInventory->OnUnitParam(nullptr, pDevice, reason, index, text, value);
    // Every change of a unit marks the open settings document as edited.
    if (m_fnSettingsEdited)
        m_fnSettingsEdited(true);
    return VL_OK;
}

void CSockCont::PollTimerProc()
{
    // No supervision while an attempt is in flight.
    if (!m_pUnitInfo || m_bConnecting)
        return;
    // A responding unit only gets its protocol timer driven each tick.
    if (!(m_pUnitInfo->nLinkState & ULS_NOT_RESPONDING)) {
        if (m_pUnitInfo->pIpCom)
            m_pUnitInfo->pIpCom->ProcessTimer();
        return;
    }
    if (!m_pSocket)
        return;
    if (GetThunderboltDevice(m_sDevKey)) {
        Reconnect();  // no probe: the service tells whether the unit is there
        return;
    }
    // After a probe is made, m_nEchoTick is 0. Ticks raise it to 1 through 5 and check for the
    // echo each time; at 5 a new probe replaces the old one. With 1 s ticks: probe at 0 s, checks
    // at 1 to 5 s, new probe at 6 s.
    if (m_nEchoTick != 5 && m_pEchoProbe) {
        ++m_nEchoTick;
        if (m_pEchoProbe->Check())
            Reconnect();
        return;
    }
    SDevInfo* pDevice = GetDevInfo();
    if (!pDevice)
        return;
    // A silent unit is probed anew every sixth tick; the ticks between check for its echo.
    m_pEchoProbe.reset();
    m_pEchoProbe = std::make_shared<UDPEchoCheckSocket>(CConversions::WString2String(pDevice->address),
                                                        m_Settings.nQueryPort, m_Settings);
    m_nEchoTick = 0;
}

void CSockCont::Reconnect()
{
    CloseStream();
    // On success the state becomes link up, with recovery for flag 0, the listener is told and the
    // GUI parameters are synchronised. With no pGuiParams the state is left as it was. On failure
    // the stream is closed again, and because not responding stays set, later ticks keep probing.
    const tVlResult started = OpenSocket([this](tVlResult result) {
        if (result != VL_OK) {
            CloseStream();
            return;
        }
        if (!m_pUnitInfo || !m_pUnitInfo->pGuiParams)
            return;
        // A unit reached on the recovery port stays marked as such.
        m_pUnitInfo->nLinkState = ULS_LINK_UP | (m_bRecoveryPort ? uint32_t(ULS_RECOVERY) : 0u);
        if (m_pInventory)
            if (SDevInfo* pDevice = GetDevInfo())
                m_pInventory->OnUnitStatus(nullptr, pDevice);
        m_pUnitInfo->pGuiParams->Synchronize(true);
    });
    if (started != VL_OK)
        CloseStream();
}
