// MIDI input is outside input: random byte streams, cut into random pieces, go through both
// modes' parsers (with the surface connected, so every path that sends is live). Nothing may
// crash or write past the 512-byte collection buffer (the sanitizer builds watch that), and
// every C4 SysEx sent keeps 7-bit data.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/midi/C4Fixture.h"

namespace {

class MidiModeInput : public C4Fixture {
protected:
    // Bytes biased towards the ones the parsers act on, with long SysEx runs now and then.
    static std::vector<uint8_t> RandomStream(std::mt19937& rng, size_t nLength)
    {
        static const uint8_t kInteresting[] = {0x90, 0xB0, 0xF0, 0xF7, 0xF8, 0xB3,
                                               0x00, 0x66, 0x17, 0x7F, 0x41};
        std::uniform_int_distribution<int> pick(0, 9);
        std::uniform_int_distribution<int> any(0, 255);
        std::uniform_int_distribution<int> data(0, 127);
        std::vector<uint8_t> v;
        while (v.size() < nLength) {
            const int p = pick(rng);
            if (p < 3) {
                v.push_back(kInteresting[static_cast<size_t>(any(rng)) % sizeof kInteresting]);
            } else if (p == 3) {
                v.push_back(0xF0);  // a long SysEx, sometimes past the buffer
                const int n = std::uniform_int_distribution<int>(0, 700)(rng);
                for (int i = 0; i < n; ++i)
                    v.push_back(static_cast<uint8_t>(data(rng)));
                if (any(rng) < 200)
                    v.push_back(0xF7);
            } else if (p < 7) {
                v.push_back(static_cast<uint8_t>(data(rng)));
            } else {
                v.push_back(static_cast<uint8_t>(any(rng)));
            }
        }
        return v;
    }

    void PlayInPieces(std::mt19937& rng, const std::vector<uint8_t>& vStream)
    {
        std::uniform_int_distribution<size_t> piece(1, 64);
        for (size_t i = 0; i < vStream.size();) {
            const size_t n = std::min(piece(rng), vStream.size() - i);
            m_pBus->Feed(m_idSurfaceOut, std::vector<uint8_t>(vStream.begin() + i, vStream.begin() + i + n));
            i += n;
        }
        DeliverInput();
    }
};

TEST_F(MidiModeInput, RandomBytes_ThroughBothParsers)
{
    AddUnits({8, 12});
    MakeLiveRoot();
    std::mt19937 rng(20261213);
    for (int round = 0; round < 6; ++round) {
        ASSERT_EQ(m_pRoot->SetMidiMode(MIDI_COMP_PROTOOLS_PRE), VL_OK);
        Show();  // the C4 surface switched off
        PlayInPieces(rng, RandomStream(rng, 4000));
        for (const Bytes& m : TakeSent())
            ASSERT_EQ(m.size(), 3u);  // echoes only

        Activate();
        Connect();
        PlayInPieces(rng, RandomStream(rng, 4000));
        Tick(5);
        Show();  // checks every message sent
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_GT(m_Surface.m_nLines, 0u);
}

}  // namespace
