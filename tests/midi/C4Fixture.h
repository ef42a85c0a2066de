#pragma once
// The "Mackie C4" mode over the loopback service: fake converters behind the engine, the
// engine's own mappers, and a surface model rebuilt from what was sent. After each test the four
// displays are written as text to the build tree (c4-displays/) for people to read.
#include <cstdint>
#include <string>
#include <vector>

#include "midi/C4MidiMapper.h"
#include "tests/midi/C4SurfaceModel.h"
#include "tests/midi/MidiTestKit.h"

using Bytes = std::vector<uint8_t>;

inline const Bytes kIdentRequest = {0xF0, 0x00, 0x00, 0x66, 0x17, 0x00, 0xF7};
inline const Bytes kIdentReply = {0xF0, 0x00, 0x00, 0x66, 0x17, 0x21, 0x00, 0xF7};
inline const Bytes kSurfaceAnswer = {0xF0, 0x00, 0x00, 0x66, 0x17, 0x01, 0x02, 0x03, 0xF7};

class C4Fixture : public MidiModeFixture {
protected:
    void TearDown() override;

    // Units "A", "B", ... with n AD channels each (and as many DA channels): network units, or
    // older-family ones (at most 8 channels).
    void AddUnits(const std::vector<uint32_t>& vAdCounts, bool bOlder = false);
    // Mode "Mackie C4"; what that sent is kept in m_vActivation.
    void Activate();
    // The surface answers the identification request; the surface model takes what follows.
    void Connect();
    // The surface model takes everything sent since the last call.
    void Show();
    // A button or a push: note on with velocity v.
    void Note(uint8_t nNote, uint8_t v = 0x7F) { Play({0x90, nNote, v}); }
    CC4MidiMapper* Mapper() const;

    std::vector<CFakeVlParams*> m_vUnits;
    std::vector<Bytes> m_vActivation;
    CC4SurfaceModel m_Surface;
};
