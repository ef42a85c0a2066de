#pragma once
// Emulated network units for end-to-end tests: one in-process emulator per unit, each bound to
// its own address and all answering on the same UDP and TCP ports, as units on one segment do,
// and the core's network settings that reach them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/net/CNetInterfaces.h"
#include "shared/VlInvent.h"
#include "tests/peers/unitsim/CUnitSim.h"

// Who an emulated unit is; everything else is the emulator's default, except that it sends
// meters only when a test asks (SendMetersNow).
struct SEmulatedUnit {
    std::string devType;
    std::string serial;
    std::string name;
    uint32_t unitId = 1;
    std::string address;  // its own: 127.0.0.x
    // Module slots; empty: the emulator's typical set for the device type.
    std::vector<std::pair<uint32_t, SUnitSimSlot>> moduleSlots{};
    std::string firmware{};     // main board "cpufw"; empty: the type's default
    int restartMs = 1000;       // how long a restart keeps it away
    uint32_t protocolFlag = 1;  // 0: TCP port 23 and no meters
    int replyPort = 10004;      // its discovery replies go to this port of the asker
};

// Starts one emulator per unit, in order, and appends each to *pSims, one that fails to start
// too (stop everything *pSims holds either way). The first emulator takes free ports, the others
// the first one's. Then aims the settings at them: their query and data ports, any free reply
// port, loopback as the only interface (the echo probe goes out from there). Fails at the first
// emulator that does not start, naming its address; the settings are left alone then.
::testing::AssertionResult StartEmulatedUnits(const std::vector<SEmulatedUnit>& vUnits,
                                              std::vector<std::unique_ptr<CUnitSim>>* pSims,
                                              SNetSettings* pSettings);

// The output gain (dB) the emulated unit holds for a port (from 1) of its first unit, as its
// "ggain" answer "1,port,gain" carries it; NaN when it holds none.
float SimOutputGain(const CUnitSim& sim, uint32_t port);

// The inventory's record of the unit as its discovery reply announces it.
SDevInfo DiscoveryReplyOf(const SEmulatedUnit& unit);

// How many answers to its alive probes (CUnitSim::ProbeClients) the emulated unit received.
// A probe answered is a round trip: what either side sent the other before has arrived.
size_t AliveAnswers(const CUnitSim& sim);
