/*
 * Drives the application's inventory over emulated units for tests. StartUnits launches the
 * emulators, and MakeInventory or UseInventory supplies the inventory. The connect helpers
 * announce a unit, add its connection and wait on Ready. Every wait goes through Wait, which spins
 * the Qt event loop or, after UseManualLoop, runs the manual loop's posted work and moves its
 * clock. Teardown keeps an order: DropCore removes connections and destroys the profile before the
 * inventory, and StopRig stops the emulators only after that.
 */
#include "tests/support/UnitRig.h"

#include <QCoreApplication>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "app/core/net/CSockCont.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "tests/support/WaitUntil.h"

namespace {

// The word the status poll of a unit asks first, held back for a unit still starting.
constexpr const char* kHeldWord = "gsyncterm";

}  // namespace

::testing::AssertionResult CUnitRig::StartUnits(const std::vector<SEmulatedUnit>& vUnits)
{
    // m_vUnits grows in call order; Unit(i), Key(i) and Sim(i) all use the same index i.
    m_vUnits.insert(m_vUnits.end(), vUnits.begin(), vUnits.end());
    return StartEmulatedUnits(vUnits, &m_vSims, &m_Settings);
}

void CUnitRig::MakeInventory(bool bProfile)
{
    // Both callbacks do nothing. The profile manager gets the inventory pointer twice, so it must
    // go before the inventory, as DropCore does.
    m_pInvent = std::make_unique<CInventoryMaster>([] {}, [](bool) {}, m_Settings);
    if (bProfile)
        m_pProf = std::make_unique<CProfileManager>(
            m_pInvent.get(), m_pInvent.get(), [] {}, [](bool) {});
}

void CUnitRig::UseManualLoop(CManualMainLoop* pLoop, bool bClockStands, std::function<void()> fnTurn)
{
    // The loop is not owned; StopRig only forgets it.
    m_pLoop = pLoop;
    m_bClockStands = bClockStands;
    m_fnTurn = std::move(fnTurn);
}

// Binding to port 0 lets the kernel pick a free port, which getsockname reads back. The socket
// closes at once, so the port stays free only until something else takes it. Returns 0 when the
// socket cannot be made or bound.
uint16_t CUnitRig::FreeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    socklen_t n = sizeof(a);
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// Feeds the inventory the discovery reply unit i would send, then finds the record by serial;
// nullptr when there is no inventory or the update fails.
SDevInfo* CUnitRig::Announce(size_t i)
{
    CInventoryMaster* pInvent = Invent();
    if (!pInvent)
        return nullptr;
    SDevInfo reply = DiscoveryReplyOf(Unit(i));
    if (pInvent->UpdateDevice(&reply) != VL_OK)
        return nullptr;
    return pInvent->FindDevInfo(reply.serial);
}

::testing::AssertionResult CUnitRig::StartConnect(size_t i)
{
    SDevInfo* pDevice = Announce(i);
    if (!pDevice)
        return ::testing::AssertionFailure() << Unit(i).serial << " was not listed";
    // AddUnit only starts the connection; Connect waits for readiness.
    const tVlResult r = Invent()->AddUnit(nullptr, pDevice);
    if (r != VL_OK)
        return ::testing::AssertionFailure() << Unit(i).serial << " did not connect: " << std::hex << r;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CUnitRig::Connect(size_t i)
{
    ::testing::AssertionResult started = StartConnect(i);
    if (!started)
        return started;
    // The wait is bounded by kLinkBound, 30 seconds.
    if (!Wait([&] { return Ready(i); }))
        return ::testing::AssertionFailure() << Unit(i).serial << " never became ready; " << Diagnose(i);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CUnitRig::ConnectAll()
{
    // A later connection may knock an earlier unit out of ready, so a second pass waits on every
    // unit again rather than trusting the first pass.
    for (size_t i = 0; i < m_vUnits.size(); ++i) {
        ::testing::AssertionResult connected = Connect(i);
        if (!connected)
            return connected;
    }
    for (size_t i = 0; i < m_vUnits.size(); ++i)
        if (!Wait([&] { return Ready(i); }))
            return ::testing::AssertionFailure() << Unit(i).serial << " did not stay ready; " << Diagnose(i);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CUnitRig::Disconnect(size_t i)
{
    SDevInfo* pDevice = DeviceOf(i);
    if (!pDevice)
        return ::testing::AssertionFailure() << Unit(i).serial << " is not listed";
    if (Invent()->RemoveUnit(nullptr, pDevice) != VL_OK)
        return ::testing::AssertionFailure() << Unit(i).serial << " was not removed";
    return ::testing::AssertionSuccess();
}

SDevInfo* CUnitRig::DeviceOf(size_t i) const
{
    CInventoryMaster* pInvent = Invent();
    return pInvent ? pInvent->FindDevInfo(Key(i)) : nullptr;
}

SUnitInfo* CUnitRig::UnitOf(size_t i) const
{
    // Each lookup in this chain returns nullptr at the first missing link: no inventory, no device
    // record, no connection or no unit info.
    SDevInfo* pDevice = DeviceOf(i);
    return pDevice && pDevice->connection ? pDevice->connection->GetUnitInfo() : nullptr;
}

IVlParams* CUnitRig::ParamsOf(size_t i) const
{
    SUnitInfo* pInfo = UnitOf(i);
    return pInfo ? pInfo->pVlParams : nullptr;
}

bool CUnitRig::Ready(size_t i) const
{
    const SUnitInfo* pInfo = UnitOf(i);
    // Ready needs the params object as well as ULS_READY.
    return pInfo && pInfo->pVlParams && pInfo->nLinkState == ULS_READY;
}

VL_STATUS CUnitRig::StatusOf(size_t i) const
{
    // 0 also covers a missing inventory or a failed query, so WaitForStatus with wanted 0 is
    // satisfied by those too.
    VL_STATUS status = 0;
    CInventoryMaster* pInvent = Invent();
    if (!pInvent || pInvent->GetUnitStatus(Key(i), &status) != VL_OK)
        return 0;
    return status;
}

::testing::AssertionResult CUnitRig::WaitForStatus(size_t i, VL_STATUS wanted)
{
    if (Wait([&] { return StatusOf(i) == wanted; }))
        return ::testing::AssertionSuccess();
    const SUnitInfo* pInfo = UnitOf(i);
    return ::testing::AssertionFailure() << Unit(i).serial << " status " << StatusOf(i) << ", not " << wanted
                                         << "; link 0x" << std::hex << (pInfo ? pInfo->nLinkState : 0);
}

void CUnitRig::HoldStart(size_t i)
{
    // The emulator ignores the held word, so the poll's request for it goes unanswered and the
    // unit stays not ready.
    Sim(i).IgnoreWord(0, kHeldWord);
}

void CUnitRig::ReleaseStart(size_t i)
{
    // Refusals are cleared first so later polls are answered. The held value is then reported
    // unasked under the word with its first letter replaced: "gsyncterm" becomes "ssyncterm".
    Sim(i).ClearRefusals(0);
    // The answer the unit held back, as its own report of the value.
    const std::string value = Sim(i).GetValue(0, kHeldWord, "");
    Sim(i).ReportValue(0, std::string("s") + (kHeldWord + 1), value);
}

void CUnitRig::StopAnswering(size_t i)
{
    Sim(i).SetSilent(0, true);
}

void CUnitRig::AnswerAgain(size_t i)
{
    Sim(i).SetSilent(0, false);
}

void CUnitRig::PortGone(size_t i)
{
    // Refusing comes before dropping, so no reconnect is accepted between the two steps.
    Sim(i).SetAcceptConnections(0, false);
    Sim(i).DropConnections(0);
}

void CUnitRig::PortBack(size_t i)
{
    Sim(i).SetAcceptConnections(0, true);
}

::testing::AssertionResult CUnitRig::RoundTrip(size_t i)
{
    auto answers = [&] { return AliveAnswers(Sim(i)); };
    // Answers are counted before the probe, so only an answer that arrives after ProbeClients
    // passes the wait.
    const size_t nBefore = answers();
    Sim(i).ProbeClients(0);
    if (!Wait([&] { return answers() > nBefore; }))
        return ::testing::AssertionFailure()
               << Unit(i).serial << " got no answer to its probe; " << Diagnose(i);
    return ::testing::AssertionSuccess();
}

bool CUnitRig::Wait(const std::function<bool()>& cond, std::chrono::milliseconds bound)
{
    if (!m_pLoop)
        return WaitUntil(cond, bound);
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + bound;
    auto last = Clock::now();
    for (;;) {
        if (cond())
            return true;
        // cond is tested before the deadline on each turn, so a cond that holds just at the bound
        // still succeeds.
        if (Clock::now() > end)
            return false;
        size_t nRan = m_pLoop->RunPending();
        // The core's timers (coalesced sends, liveness probes) follow the time that really
        // passed, as in the program.
        const auto now = Clock::now();
        const double dElapsed = std::chrono::duration<double>(now - last).count();
        // The clock moves in steps of at least 1 ms and at most 0.1 s. A 250 ms stall advances it
        // by only 0.1 s. A 0.4 ms turn advances nothing and keeps last, so the time adds up into a
        // later step.
        if (!m_bClockStands && dElapsed >= 0.001) {
            m_pLoop->Advance(std::min(dElapsed, 0.1));
            last = now;
            // An advance counts as work, so that turn does not yield.
            ++nRan;
        }
        if (m_fnTurn)
            m_fnTurn();
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        // The thread yields only when nothing ran, leaving the emulator threads time to answer.
        if (nRan == 0)
            std::this_thread::yield();
    }
}

void CUnitRig::RunPending()
{
    // Runs the manual loop's posted work, or Qt events when there is no manual loop.
    if (m_pLoop)
        m_pLoop->RunPending();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

std::string CUnitRig::Diagnose(size_t i) const
{
    const CUnitSim& sim = Sim(i);
    const SUnitInfo* pInfo = UnitOf(i);
    char link[16];
    std::snprintf(link, sizeof link, "0x%X", pInfo ? pInfo->nLinkState : 0u);
    std::string s = std::string("link ") + link + ", connections " +
                    std::to_string(sim.GetConnectionCount(0)) + ", received:";
    const std::vector<SUnitSimReceived> v = sim.GetReceived(0);
    // Shows the last 12 received messages, each cut to 48 characters, then the total: with 30
    // received, entries 18 to 29 and "(30)".
    for (size_t n = v.size() > 12 ? v.size() - 12 : 0; n < v.size(); ++n)
        s += " [" + v[n].text.substr(0, 48) + "]";
    return s + " (" + std::to_string(v.size()) + ")";
}

std::vector<std::string> CUnitRig::ReceivedOf(size_t i, const std::string& prefix) const
{
    std::vector<std::string> vOut;
    // Only messages not flagged udp count. An empty prefix matches every one of them.
    for (const SUnitSimReceived& r : Sim(i).GetReceived(0))
        if (!r.udp && r.text.compare(0, prefix.size(), prefix) == 0)
            vOut.push_back(r.text);
    return vOut;
}

void CUnitRig::DropCore()
{
    // The units go before the inventory.
    if (m_pInvent) {
        for (uint32_t i = 0; i < m_pInvent->GetNumDevices(); ++i)
            m_pInvent->RemoveUnit(nullptr, m_pInvent->GetDeviceByIndex(i));
        // Work posted by the removals runs while the inventory still exists.
        RunPending();
    }
    // The profile goes first because it holds pointers into the inventory.
    m_pProf.reset();
    m_pInvent.reset();
    // Work posted while the inventory was destroyed runs before the loop is forgotten.
    if (m_pLoop)
        m_pLoop->RunPending();
}

void CUnitRig::StopRig()
{
    // The inventory goes before the emulators stop answering.
    DropCore();
    // The emulators stop only after the inventory is gone, so the removals still reach answering
    // units.
    for (auto& pSim : m_vSims)
        pSim->Stop();
    // With these cleared, Invent() returns nullptr and Wait falls back to WaitUntil.
    m_fnInvent = nullptr;
    m_pLoop = nullptr;
    m_fnTurn = nullptr;
}
