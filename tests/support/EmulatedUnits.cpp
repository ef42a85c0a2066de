/*
 * Starts one in-process emulator per described unit and aims the core's network settings at them,
 * then offers small reads of an emulator's state for assertions. Start order matters: the first
 * emulator binds free ports, and each later one is given the first one's ports, so all units share
 * one query port and one data port. The settings are written only after every emulator has
 * started.
 */
#include "tests/support/EmulatedUnits.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cmath>
#include <cstdio>

::testing::AssertionResult StartEmulatedUnits(const std::vector<SEmulatedUnit>& vUnits,
                                              std::vector<std::unique_ptr<CUnitSim>>* pSims,
                                              SNetSettings* pSettings)
{
    if (!pSims || !pSettings)
        return ::testing::AssertionFailure() << "no emulator list or settings";
    const size_t nFirst = pSims->size();
    // Zero lets the first emulator pick free ports; later units get the first one's ports, set at
    // the loop's end.
    int udpPort = 0, tcpPort = 0;
    for (const SEmulatedUnit& unit : vUnits) {
        SUnitSimConfig config;
        config.devType = unit.devType;
        config.serial = unit.serial;
        config.name = unit.name;
        config.unitId = unit.unitId;
        config.address = unit.address;
        config.udpPort = udpPort;
        config.tcpPort = tcpPort;
        config.meterIntervalMs = 0;
        config.moduleSlots = unit.moduleSlots;
        config.firmware = unit.firmware;
        config.restartMs = unit.restartMs;
        config.protocolFlag = unit.protocolFlag;
        config.replyPort = unit.replyPort;
        pSims->push_back(std::make_unique<CUnitSim>());
        pSims->back()->AddUnit(config);
        const tVlResult r = pSims->back()->Start();
        if (r != VL_OK) {
            char code[16];
            std::snprintf(code, sizeof(code), "0x%08X", static_cast<unsigned>(r));
            return ::testing::AssertionFailure()
                   << "the emulator at " << config.address << " did not start: " << code;
        }
        // Reads the ports from the first emulator this call appended (nFirst), not from any
        // earlier entries of *pSims, so later units reuse its ports.
        udpPort = (*pSims)[nFirst]->GetUdpPort(0);
        tcpPort = (*pSims)[nFirst]->GetTcpPort(0);
    }
    pSettings->nQueryPort = static_cast<uint16_t>(udpPort);
    pSettings->nDataPort = static_cast<uint16_t>(tcpPort);
    pSettings->nReplyPort = 0;
    // Loopback as the only interface, because the emulators' addresses lie in 127.0.0.x.
    pSettings->fnInterfaces = [](std::vector<SNetInterface>* pList) {
        pList->assign(1, SNetInterface{"lo", if_nametoindex("lo"), htonl(INADDR_LOOPBACK), "127.0.0.1"});
        return true;
    };
    return ::testing::AssertionSuccess();
}

SDevInfo DiscoveryReplyOf(const SEmulatedUnit& unit)
{
    SDevInfo reply;
    // Each char is widened to one wide char, with no decoding.
    reply.serial = std::wstring(unit.serial.begin(), unit.serial.end());
    reply.protocol = static_cast<int32_t>(unit.protocolFlag);
    reply.devType = std::wstring(unit.devType.begin(), unit.devType.end());
    reply.address = std::wstring(unit.address.begin(), unit.address.end());
    reply.unitId = static_cast<int32_t>(unit.unitId);
    reply.unitName = std::wstring(unit.name.begin(), unit.name.end());
    return reply;
}

float SimOutputGain(const CUnitSim& sim, uint32_t port)
{
    // An answer such as "1,3,-6.0" parses to a=1, b=3, g=-6.0; any answer without all three fields
    // gives NaN.
    const std::string v = sim.GetValue(0, "ggain", "1," + std::to_string(port));
    int a = 0, b = 0;
    float g = 0.0f;
    return std::sscanf(v.c_str(), "%d,%d,%f", &a, &b, &g) == 3 ? g : NAN;
}

size_t AliveAnswers(const CUnitSim& sim)
{
    size_t n = 0;
    for (const SUnitSimReceived& r : sim.GetReceived(0))
        n += !r.udp && r.text.rfind(":aliverequest", 0) == 0 ? 1 : 0;
    return n;
}
