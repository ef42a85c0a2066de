#pragma once
// The application's core over emulated network units, as every test over the unit emulator sets
// it up: the emulators (tests/support/EmulatedUnits.h), the real inventory with the unit
// library's unit objects (or the inventory of a core the test makes), the profile when asked
// for, and the waits: on the Qt event loop, or driving a manual clock.
// It also brings units into the states that are awkward to reach: a unit still starting, a unit
// that stops answering, a port that goes and comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/CInventoryMaster.h"
#include "app/core/settings/SUnitInfo.h"
#include "app/profile/model/CProfileManager.h"
#include "tests/support/EmulatedUnits.h"

class CManualMainLoop;

class CUnitRig {
public:
    // How long a unit may take to connect and synchronise, or to change its state.
    static constexpr std::chrono::milliseconds kLinkBound{30000};

    CUnitRig() = default;
    ~CUnitRig() { StopRig(); }
    CUnitRig(const CUnitRig&) = delete;
    CUnitRig& operator=(const CUnitRig&) = delete;

    // Starts one emulator per unit (once per test) and aims m_Settings at them (see
    // StartEmulatedUnits); a test may change m_Settings before the inventory is made.
    ::testing::AssertionResult StartUnits(const std::vector<SEmulatedUnit>& vUnits);
    // The real inventory over m_Settings, and the profile over it when bProfile.
    void MakeInventory(bool bProfile = false);
    // Serves the inventory of a core the test makes (the application's own) instead; that core
    // goes before StopRig.
    void UseInventory(std::function<CInventoryMaster*()> fnInvent) { m_fnInvent = std::move(fnInvent); }
    // The core's timers run on this clock: waits run its posted work and move it with the time
    // that really passes, or leave it standing (bClockStands). fnTurn runs at every turn of a
    // wait (an editor's idle step).
    void UseManualLoop(CManualMainLoop* pLoop, bool bClockStands = false, std::function<void()> fnTurn = {});

    CInventoryMaster* Invent() const { return m_fnInvent ? m_fnInvent() : m_pInvent.get(); }
    CProfileManager* Prof() const { return m_pProf.get(); }
    CUnitSim& Sim(size_t i) const { return *m_vSims.at(i); }
    const SEmulatedUnit& Unit(size_t i) const { return m_vUnits.at(i); }
    static std::wstring Key(const SEmulatedUnit& u) { return std::wstring(u.serial.begin(), u.serial.end()); }
    std::wstring Key(size_t i) const { return Key(Unit(i)); }
    // A UDP port free now: for units that answer the discovery broadcast, the port their replies
    // go to and the inventory listens on (the unit's replyPort and m_Settings.nReplyPort).
    static uint16_t FreeUdpPort();

    // The inventory hears unit i's discovery reply; its record.
    SDevInfo* Announce(size_t i);
    // Announces unit i and starts its connection, without waiting for it.
    ::testing::AssertionResult StartConnect(size_t i);
    // Announces and connects unit i and waits until it is ready.
    ::testing::AssertionResult Connect(size_t i);
    // Every unit, one after the other; then waits until all are ready (a unit connected later
    // may cost an earlier one its first connection).
    ::testing::AssertionResult ConnectAll();
    // Removes unit i's connection, as unticking "Connect" does.
    ::testing::AssertionResult Disconnect(size_t i);

    SDevInfo* DeviceOf(size_t i) const;
    SUnitInfo* UnitOf(size_t i) const;
    IVlParams* ParamsOf(size_t i) const;
    bool Ready(size_t i) const;
    // The status the inventory reports for unit i (0 when it has none).
    VL_STATUS StatusOf(size_t i) const;
    ::testing::AssertionResult WaitForStatus(size_t i, VL_STATUS wanted);

    // --- Awkward states ---
    // Still starting: the unit holds back its answer to one question of the status poll that
    // follows the configuration, so the unit object stays connected but not ready (it keeps
    // answering everything else, the liveness probes too). ReleaseStart reports that value.
    void HoldStart(size_t i);
    void ReleaseStart(size_t i);
    // Stops answering: the unit reads and drops everything, its connections stay open.
    void StopAnswering(size_t i);
    void AnswerAgain(size_t i);
    // The unit's data port goes: its connections close and new ones are refused until PortBack.
    void PortGone(size_t i);
    void PortBack(size_t i);

    // The unit asks the library for a sign of life and the answer comes back: everything the
    // library sent unit i before has arrived there, and everything the unit sent before has been
    // handled. What did not arrive by then was not sent.
    ::testing::AssertionResult RoundTrip(size_t i);
    // Runs the loop until cond holds or the bound passes.
    bool Wait(const std::function<bool()>& cond, std::chrono::milliseconds bound = kLinkBound);
    // What unit i received lately, for a failure message.
    std::string Diagnose(size_t i) const;
    // The messages unit i received over its connections that start with prefix (start
    // character included).
    std::vector<std::string> ReceivedOf(size_t i, const std::string& prefix) const;

    // Every connection removed, the profile and the inventory gone; the emulators still answer.
    void DropCore();
    // DropCore, and the emulators stopped.
    void StopRig();

    SNetSettings m_Settings;
    std::vector<SEmulatedUnit> m_vUnits;
    std::vector<std::unique_ptr<CUnitSim>> m_vSims;

private:
    void RunPending();

    std::function<CInventoryMaster*()> m_fnInvent;
    std::unique_ptr<CInventoryMaster> m_pInvent;
    std::unique_ptr<CProfileManager> m_pProf;
    CManualMainLoop* m_pLoop = nullptr;
    bool m_bClockStands = false;
    std::function<void()> m_fnTurn;
};

// The rig as a test fixture: everything goes after each test. A fixture that adds objects over
// the inventory removes them in its own TearDown before this one runs.
class UnitRigTest : public ::testing::Test, public CUnitRig {
protected:
    void TearDown() override { StopRig(); }
};
