#pragma once
// A main unit for the monitor processing: the routing matrix, output and input stages, the
// summing mixer and the equaliser rows of one model class, over the recording fake, each row as
// the network family's table defines it. Writes are compare-and-set (an unchanged value answers
// 1 unless forced). Changes() reads the recorded writes back as the unit would receive them: a
// held write (noSend) waits until the commit of its own stage (same output, same sum input)
// closes it; the commit goes out when it changed something or was forced, with the held writes
// that changed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/CFakeVlParams.h"

struct MAIN_UNIT_SPEC {
    std::wstring type = L"SABA";  // "SABA" class A, "LYRAST" class B, anything else class C
    std::wstring serial = L"700001";
    uint32_t unitId = 1;
    uint32_t ports = 32;  // inputs and outputs 1..ports, each routable
    // Destination indexes with a "Route Dest. Type" of their own (55 equaliser channel, 57
    // biquad); their blocks get the equaliser rows.
    std::vector<std::pair<uint32_t, uint32_t>> destTypes{};
    bool eqAvailable = true;  // false: "Eq. Available" answers 10
    float systemDelay = 0.0f;
};

class CFakeMainUnit : public CFakeVlParams {
public:
    explicit CFakeMainUnit(const MAIN_UNIT_SPEC& spec = MAIN_UNIT_SPEC());

    // Where the next write will be recorded; Changes(from) reads from there.
    size_t Mark() const { return m_vSetCalls.size(); }
    // The changes that reached the unit, in order: "Output[2] Gain=-29 Mute=0 Phase=0",
    // "Cross point[2]=5", "Sum[0] Input=5 Output=1 Mute=0 Gain=0 Phase=0".
    std::vector<std::string> Changes(size_t from = 0) const;
    // Held writes no commit of their stage closed (should be none).
    std::vector<std::string> Dangling(size_t from = 0) const;

    float Get(uint32_t id, uint32_t channel) const { return Value(IndexOf(id, channel)); }
    float OutGain(uint32_t port) const;
    float OutMute(uint32_t port) const;
    float Cross(uint32_t port) const;
    // Writes recorded for a row since from.
    size_t WritesTo(uint32_t id, uint32_t channel, size_t from = 0) const;

    const MAIN_UNIT_SPEC& Spec() const { return m_Spec; }

private:
    MAIN_UNIT_SPEC m_Spec;
};
