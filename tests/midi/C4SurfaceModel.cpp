/*
 * Rebuilds the C4 surface state from raw MIDI messages: display line SysEx, ring controllers and
 * note LEDs are stored, while identification replies and anything else are only counted. Cell and
 * Text read the stored lines back as knob cells or as a readable dump, and Save writes that dump
 * to disk.
 */
#include "tests/midi/C4SurfaceModel.h"

#include <filesystem>
#include <fstream>

namespace {

const std::vector<uint8_t> kHead = {0xF0, 0x00, 0x00, 0x66, 0x17};

}  // namespace

CC4SurfaceModel::CC4SurfaceModel()
{
    // Lines start as 55 spaces, so Cell and Text work before any display message arrives.
    for (auto& display : m_aLines)
        for (std::string& line : display)
            line.assign(LINE_LEN, ' ');
}

void CC4SurfaceModel::Apply(const std::vector<std::vector<uint8_t>>& vMessages)
{
    for (const std::vector<uint8_t>& m : vMessages) {
        ASSERT_FALSE(m.empty());
        if (m[0] == 0xF0) {
            ASSERT_GE(m.size(), 7u);
            ASSERT_TRUE(std::equal(kHead.begin(), kHead.end(), m.begin()));
            ASSERT_EQ(m.back(), 0xF7);
            // The F0 header and F7 trailer are excluded; every byte between them must be 7-bit.
            for (size_t i = 1; i + 1 < m.size(); ++i)
                ASSERT_LT(m[i], 0x80) << "SysEx data byte " << i;
            // Bytes 0x30..0x33 select display 0..3; the 63 bytes are 5 of header, the command, the
            // line selector (0x00 top, 0x38 bottom), 55 characters and F7.
            if (m[5] >= 0x30 && m[5] <= 0x33) {
                ASSERT_EQ(m.size(), 63u);
                ASSERT_TRUE(m[6] == 0x00 || m[6] == 0x38);
                m_aLines[m[5] - 0x30][m[6] == 0x00 ? 0 : 1].assign(m.begin() + 7, m.end() - 1);
                ++m_nLines;
            } else if (m.size() == 8 && m[5] == 0x21 && m[6] == 0x00) {
                ++m_nIdentReplies;
            } else {
                ++m_nOther;
            }
        } else if (m.size() == 3 && m[0] == 0xB0 && m[1] >= 0x20 && m[1] < 0x40) {
            ASSERT_LT(m[2], 0x80);
            m_aRings[m[1] - 0x20] = m[2];
            ++m_nRings;
        } else if (m.size() == 3 && m[0] == 0x90) {
            // The mask keeps the index within the 128 LEDs.
            m_aLeds[m[1] & 0x7F] = m[2];
        } else {
            ++m_nOther;
        }
    }
}

std::string CC4SurfaceModel::Cell(uint32_t k, bool bTop) const
{
    // Knob k sits on display k/8 at column 7*(k%8): knob 13 is display 1, columns 35..41, while
    // knob 7 starts at 49, where only 6 of the 55 columns remain, so resize pads a seventh.
    const size_t p = 7 * (k % 8);
    std::string s = Line(k / 8, bTop).substr(p, 7);
    s.resize(7, ' ');
    return s;
}

std::string CC4SurfaceModel::Text() const
{
    std::string s;
    for (uint32_t d = 0; d < 4; ++d) {
        s += "+" + std::string(LINE_LEN, '-') + "+ display " + std::to_string(d) + "\n";
        s += "|" + Line(d, true) + "|\n|" + Line(d, false) + "|\n";
        s += " rings:";
        for (uint32_t k = 8 * d; k < 8 * d + 8; ++k) {
            char a[8];
            std::snprintf(a, sizeof a, " %02X", m_aRings[k]);
            s += a;
        }
        s += "\n";
    }
    return s;
}

void CC4SurfaceModel::Save(const std::string& sDir, const std::string& sName) const
{
    std::error_code ec;
    // The error_code overload keeps an existing or uncreatable directory from throwing.
    std::filesystem::create_directories(sDir, ec);
    std::ofstream out(std::filesystem::path(sDir) / (sName + ".txt"));
    out << Text();
}
