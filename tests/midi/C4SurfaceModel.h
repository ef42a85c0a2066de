#pragma once
// What a "Mackie C4" surface shows, rebuilt from the bytes the engine sent it: the eight
// display lines, the 32 LED rings and the button LEDs. Every message is checked on the way in
// (framing, line length, 7-bit data inside SysEx); a malformed one fails the test.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CC4SurfaceModel {
public:
    static constexpr size_t LINE_LEN = 55;

    CC4SurfaceModel();
    // Applies every message in order; counts them by kind.
    void Apply(const std::vector<std::vector<uint8_t>>& vMessages);

    // Display d (0..3), top or bottom line.
    const std::string& Line(uint32_t d, bool bTop) const { return m_aLines[d][bTop ? 0 : 1]; }
    // The 7 columns of knob k's cell (the last of a row has 6; a space is added).
    std::string Cell(uint32_t k, bool bTop) const;
    uint32_t Ring(uint32_t k) const { return m_aRings[k]; }
    uint32_t Led(uint32_t note) const { return m_aLeds[note]; }
    // All four displays as text, for people to read.
    std::string Text() const;
    // Writes Text() to <dir>/<name>.txt; the directory is made when missing.
    void Save(const std::string& sDir, const std::string& sName) const;

    uint32_t m_nLines = 0;
    uint32_t m_nRings = 0;
    uint32_t m_nIdentReplies = 0;
    uint32_t m_nOther = 0;

private:
    std::array<std::array<std::string, 2>, 4> m_aLines;
    std::array<uint32_t, 32> m_aRings{};
    std::array<uint32_t, 128> m_aLeds{};
};
