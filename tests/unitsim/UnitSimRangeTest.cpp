// Every value the emulator reports before anybody set it lies inside the range of the parameter
// it carries, after the conversion the application applies on receipt (rate codes, "minus one"
// selectors, decimals, status letters). A zero where the range starts at 1 would let the
// application's tests pass on values no unit sends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "tests/peers/unitsim/CUnitSim.h"
#include "tests/peers/unitsim/UnitSimWire.h"
#include "tests/unitsim/UnitSimTestLink.h"

namespace {

// One query and the check of each parameter of its answer, in order: "-" unchecked (address
// or text), else a conversion letter and lo:hi. i as it stands, m minus one, p plus one,
// r rate code, d decimal, g 3 - decimal, h -3 - decimal, s status letters.
struct SRangeRow {
    const char* word;
    const char* keys;
    const char* checks;
};

const SRangeRow m_aRangeRows[] = {
    {"gsystemdelay", "", "i0:31"},
    {"ggenrate", "", "r0:9"},
    {"gactrate", "", "r0:9"},
    {"grateadptsrc", "", "m0:25"},
    {"gwclkout", "", "i0:1"},
    {"gsyncterm", "", "i0:1"},
    {"goptfastmode", "", "i0:1"},
    {"gaeschstat", "", "i0:1"},
    {"gsinefreq", "", "i20:20000"},
    {"gsinelev", "", "d-60:0"},
    {"gswmodeip", "", "i0:1"},
    {"gbklock", "", "i0:1"},
    {"gsrenaip", "", "i0:2"},
    {"gmaster", "", "i0:1"},
    {"gremote", "", "i0:1"},
    {"gledint", "", "m0:2"},
    {"grotcount", "", "i0:65535"},
    {"gpciechan", "", "i1:256"},
    {"gphdmode", "", "i0:1 i0:7 i0:7"},
    {"gcphdmode", "1", "- i0:1 i0:7 i0:7"},
    {"gbkdomain", "", "i0:3 i0:3 i0:3"},
    {"gcdntdomain", "1", "- i0:3 i0:3 i0:3"},
    {"gdevinfo", "", "- i0:255 -"},
    {"gdevid", "", "i1:99 -"},
    {"gdevfeature", "1", "- i0:1"},
    {"ghwconf", "2", "- i0:3 - -"},
    {"gip", "", "i0:1 - - - -"},
    {"gbkip", "", "i0:1 - - - - -"},
    {"gbksecip", "", "i0:1 - - - - -"},
    {"gcdntip", "1", "- i0:1 - - - - -"},
    {"gcdntsecip", "1", "- i0:1 - - - - -"},
    {"gsyncprio", "1", "- i0:31"},
    {"gsyncstat", "", "- i0:1"},
    {"gmaininpstatus", "1", "- s0:3"},
    {"gmaininprate", "1", "- r0:9"},
    {"gpsustatus", "1", "- i0:1"},
    {"gfanstatus", "1", "- i0:1"},
    // Dante: the unit's own interface (with and without the host text) and a card.
    {"gprefmastip", "'localhost'", "- i0:1"},
    {"gframeip", "'localhost'", "- i4:32"},
    {"glatencyip", "'localhost'", "- i250:100000"},
    {"gmaxlatencyip", "'localhost'", "- i1:100000"},
    {"grtcapsip", "'localhost'", "- i1:512 i1:512 i1:512 i1:512"},
    {"gdprefmastip", "", "i0:1"},
    {"gdframeip", "", "i4:32"},
    {"gdlatencyip", "", "i250:100000"},
    {"gdmaxlatencyip", "", "i1:100000"},
    {"gdrtcapsip", "", "i1:512 i1:512 i1:512 i1:512"},
    {"gcprefmastip", "1", "- i0:1"},
    {"gcframeip", "1", "- i4:32"},
    {"gclatencyip", "1", "- i250:100000"},
    {"gcmaxlatencyip", "1", "- i1:100000"},
    {"gcrtcapsip", "1", "- i1:512 i1:512 i1:512 i1:512"},
    {"gcswmodeip", "1", "- i0:1"},
    {"gcdntlock", "1", "- i0:1"},
    {"gcsrenaip", "1", "- i0:2"},
    {"gcsrcenaip", "1", "- i0:1"},
    {"gdcifstatus", "1", "- s0:3"},
    {"gdcifrate", "1", "- m0:9"},
    {"gdcifchan", "1", "- i1:128"},
    // Option slots, MADI, DigiLink, ADAT, AES, BrantLink.
    {"goptmode", "1", "- i0:3"},
    {"gcifmode", "1", "- i0:3"},
    {"goptred", "", "i0:1 i0:2"},
    {"gcifred", "1", "- i0:1 i0:2"},
    {"goptinact", "1", "- i0:1"},
    {"gcifinact", "1,1", "- - i0:1"},
    {"gmadiinmode", "1", "- i0:1"},
    {"gcmadiinmode", "1,1", "- - i0:1"},
    {"gmadioutmode", "1", "- i0:1 - i0:1"},
    {"gcmadioutmode", "1,1", "- - i0:1 - i0:1"},
    {"gmadidsdmode", "1", "- i0:1"},
    {"gcmadidsdmode", "1,1", "- - i0:1"},
    {"gmadiinchan", "1", "- i1:64"},
    {"gcifinchan", "1,1", "- - i1:64"},
    {"gcmadirxsrcena", "1,1", "- - i0:1"},
    {"gcmaditxsrcmode", "1,1", "- - i0:2 m0:9"},
    {"gcifstatus", "1,1", "- - s0:3"},
    {"gcifrate", "1,1", "- - r0:9"},
    {"gdlcifstatus", "1,1", "- - s0:3"},
    {"gdlcifrate", "1,1", "- - r0:9"},
    {"gadatinmode", "1", "- i0:2"},
    {"gadatoutmode", "1", "- i0:1"},
    {"gcuradatinmode", "1", "- i0:1"},
    {"gaesrxsrcena", "1,1", "- - i0:1"},
    {"gaesinpstatus", "1,1", "- - s0:3"},
    {"gaesinprate", "1,1", "- - m0:5"},
    {"gbrantlinkcon", "1", "- - i1:99 - - i1:2 -"},
    // SDI.
    {"gembena", "1,1", "- - i0:1"},
    {"gtxsrcrate", "1,1", "- - i0:2"},
    {"gembmode", "1,1,1", "- - - i0:4"},
    {"grxsrcena", "1,1,1", "- - - i0:1"},
    {"gsdirxstat", "1,1", "- - i0:1 i0:3 i0:7"},
    {"gsdirxaudstat", "1,1,1", "- - - i0:1 i0:1 i0:1 i0:1 i0:1"},
    {"gsdirxaudrate", "1,1,1", "- - - i0:7"},
    // Analog inputs and outputs, by card and channel and on the LYRAST.
    {"gadbrdtype", "1", "- i0:1"},
    {"gadinpmode", "1,1", "- - i0:2"},
    {"gadmiclevel", "1,1", "- - g-18:72"},
    {"gadinstlevel", "1,1", "- - g-18:72"},
    {"gadlinelevel", "1,1", "- - d9:30"},
    {"gadmute", "1,1", "- - i0:1"},
    {"gadphanpow", "1,1", "- - i0:1"},
    {"gadphase", "1,1", "- - i0:1"},
    {"gadsigdet", "1,1", "- - i0:1"},
    {"gadovldet", "1,1", "- - i0:1"},
    {"gadgrp", "1,1", "- - i0:32"},
    {"gdaoutlevel", "1,1", "- - d-60:24"},
    {"gdamute", "1,1", "- - i0:1"},
    {"gdasigdet", "1,1", "- - i0:1"},
    {"gdaovldet", "1,1", "- - i0:1"},
    {"gdacardet", "1,1", "- - i0:1"},
    {"gdadsdfilter", "1", "- i0:1"},
    {"gchpdaoutlevel", "1,1", "- - d-60:24"},
    {"gchpdamute", "1,1", "- - i0:1"},
    {"gchpdafilt", "1,1", "- - i0:1"},
    {"gltadinpmode", "1", "- p0:2"},
    {"gltmiclink", "", "i0:1"},
    {"gltadmiclevel", "1", "- g-18:72"},
    {"gltadinstlevel", "1", "- h-18:72"},
    {"gltadlinelevel", "1", "- d9:30"},
    {"gltadmute", "1", "- i0:1"},
    {"gltadphanpow", "1", "- i0:1"},
    {"gltadphase", "1", "- i0:1"},
    {"gltdaoutlevel", "1", "- d-60:24"},
    {"gltdamute", "1", "- i0:1"},
    {"gltdagain", "", "i0:1"},
    {"gltdacardet", "1", "- i0:1"},
    {"gmondaoutlevel", "", "d-60:24"},
    {"gmondamute", "", "i0:1"},
    {"ghpdaoutlevel", "1", "- d-60:24"},
    {"ghpdamute", "1", "- i0:1"},
    {"ghpdafilt", "1", "- i0:1"},
    // Routing, mixer, equaliser delays (thousandths of a millisecond, at most 1300 ms).
    {"gcross", "1", "- i0:4096"},
    {"gccross", "1,1", "- - i0:2048"},
    {"ggain", "0,1", "- - d-128:127 i0:1 i0:1"},
    {"gsumcross", "1", "- i0:4096 i0:64 d-128:127 i0:1 i0:1"},
    {"gcsumcross", "1,1", "- - i0:2048 i0:32 d-128:127 i0:1 i0:1"},
    {"gdelay", "1", "- i0:1300000"},
    {"gcdelay", "1,1", "- - i0:1300000"},
    // Routing presets and the remote control surface.
    {"grtpreena", "1", "- i0:1"},
    {"grtpresort", "1", "- i0:32"},
    {"grtpreactin", "1", "- i0:4"},
    {"grtpreactinst", "1", "- i0:4"},
    {"grtpreoutch", "1,1", "- - i0:2048"},
    {"grtpreinch", "1,1,1", "- - - i0:2048"},
    {"grtpretrgprio", "1,1", "- - i1:4"},
    {"grtprintrg", "1,1,1", "- - - m0:3 i0:8 i1:2048"},
    {"grtprintrgst", "1,1,1", "- - - i0:1"},
    {"gkeymode", "1", "- m0:3 i0:100"},
    {"gkeystate", "1", "- i0:20"},
    {"gledstate", "1", "- i0:1"},
    {"gringledstate", "1", "- i0:3"},
    {"gledcol", "1", "- i0:255 i0:255 i0:255"},
    {"gswledcol", "1", "- i0:255 i0:255 i0:255"},
    {"gfpppmch", "1", "- i0:1 i0:2049"},
};

// Query words whose answers carry no parameter with a range: texts, words the application
// ignores, the meter-stream words and the equaliser coefficient texts.
const char* const m_aUncheckedWords[] = {
    "galivetime",    "gtempstatus",    "glogoledint",   "guniclkip",     "gautorouteip", "gfpppmmode",
    "gtotopertime",  "gcuropertime",   "gtxflowslot",   "grxflowslot",   "glevdetstate", "glevdetstatus",
    "giflabel",      "ghlinkinmode",   "ghlinkoutmode", "grtpretrgmode", "grtprelen",    "grxportrng",
    "gchlinkinmode", "gchlinkoutmode", "gpsuconf",      "gfanconf",      "gcrossip",     "grtprename",
    "gcrrxflow",     "grtpreinname",   "glabel",        "gsdiiflabel",   "gciflabel",    "gdlciflabel",
    "gbkname",       "guniclkstip",    "gcrtxflow",     "glevdetthres",  "gppmid",       "gppmchn",
    "gppmextchn",    "gppmenable",     "gppminfo",      "gcbiquad",      "gbiquad",      "gcdntname",
    "gswver",
};

long RateValue(long code)
{
    switch (code) {
    case 7: return 8;
    case 8: return 9;
    case 9: return 6;
    case 10: return 7;
    default: return code - 1;
    }
}

// The value the application stores for one answer token, or false when the token cannot be
// read the way the check says.
bool Convert(char conversion, const std::string& token, double& value)
{
    if (conversion == 's') {
        int code = 0;
        for (char c : token)
            code = c == 'E' ? 3 : c == 'S' ? 2 : c == 'a' ? 1 : code;
        value = code;
        return true;
    }
    char* end = nullptr;
    if (conversion == 'd' || conversion == 'g' || conversion == 'h') {
        const std::size_t point = token.find('.');
        if (point == std::string::npos || point == 0 || point + 1 == token.size())
            return false;
        const double dec = std::strtod(token.c_str(), &end);
        value = conversion == 'd' ? dec : conversion == 'g' ? 3.0 - dec : -3.0 - dec;
        return *end == 0;
    }
    const long v = std::strtol(token.c_str(), &end, 10);
    if (token.empty() || *end != 0)
        return false;
    switch (conversion) {
    case 'm': value = static_cast<double>(v - 1); break;
    case 'p': value = static_cast<double>(v + 1); break;
    case 'r': value = static_cast<double>(RateValue(v)); break;
    default: value = static_cast<double>(v); break;
    }
    return true;
}

// Checks the parameters of one answer ("word", result, parameters) against a row's checks.
void ExpectInRange(const std::string& answer, const std::string& word, const char* checks)
{
    SCOPED_TRACE(answer);
    const std::vector<std::string> tokens = TestTokens(answer);
    ASSERT_GE(tokens.size(), 2u);
    ASSERT_EQ(tokens[0], word);
    ASSERT_EQ(tokens[1], "0");
    std::istringstream in(checks);
    std::string check;
    std::size_t p = 2;
    for (; in >> check; ++p) {
        ASSERT_LT(p, tokens.size()) << "parameter " << p - 1 << " missing";
        if (check == "-")
            continue;
        const std::size_t colon = check.find(':', 2);
        const double lo = std::strtod(check.c_str() + 1, nullptr);
        const double hi = std::strtod(check.c_str() + colon + 1, nullptr);
        double value = 0.0;
        ASSERT_TRUE(Convert(check[0], tokens[p], value)) << "parameter " << p - 1 << ": " << tokens[p];
        EXPECT_GE(value, lo) << "parameter " << p - 1 << ": " << tokens[p];
        EXPECT_LE(value, hi) << "parameter " << p - 1 << ": " << tokens[p];
    }
}

class UnitSimRanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        SUnitSimConfig cfg;
        cfg.udpPort = 0;
        cfg.tcpPort = 0;
        cfg.meterIntervalMs = 0;
        m_Sim.AddUnit(cfg);
        ASSERT_EQ(m_Sim.Start(), VL_OK);
        ASSERT_TRUE(m_Client.Connect("127.0.0.1", m_Sim.GetTcpPort(0)));
    }

    CUnitSim m_Sim;
    CTestTcp m_Client;
};

TEST_F(UnitSimRanges, EveryQueryIsAnsweredInsideItsParametersRange)
{
    for (const SRangeRow& row : m_aRangeRows) {
        SCOPED_TRACE(row.word);
        const std::string keys = row.keys[0] ? std::string(",") + row.keys : std::string();
        ASSERT_TRUE(m_Client.Send(std::string("?") + row.word + keys + "\r"));
        ExpectInRange(m_Client.Next(), row.word, row.checks);
    }
}

// The list replies carry the same values: a run of trigger priorities, and trigger settings
// that come back as single answers.
TEST_F(UnitSimRanges, ListRepliesStayInsideTheRangesToo)
{
    ASSERT_TRUE(m_Client.Send("?lrtpretrgprio,1,1,8\r"));
    const std::vector<std::string> tokens = TestTokens(m_Client.Next());
    ASSERT_EQ(tokens.size(), 2u + 3u + 8u);
    for (std::size_t i = 5; i < tokens.size(); ++i) {
        const long priority = std::strtol(tokens[i].c_str(), nullptr, 10);
        EXPECT_GE(priority, 1);
        EXPECT_LE(priority, 4);
    }
    ASSERT_TRUE(m_Client.Send("?lrtprintrg,1,1,1,6\r"));
    for (int i = 0; i < 6; ++i)
        ExpectInRange(m_Client.Next(), "grtprintrg", "- - - m0:3 i0:8 i1:2048");
    EXPECT_EQ(m_Client.Next().substr(0, 12), ":lrtprintrg,");
}

// Every query word the emulator knows is either checked above or carries nothing with a range,
// so a word added later cannot slip past with a zero.
TEST(UnitSimRangeTable, CoversEveryQueryWord)
{
    std::set<std::string> covered;
    for (const SRangeRow& row : m_aRangeRows)
        covered.insert(row.word);
    for (const char* word : m_aUncheckedWords)
        covered.insert(word);
    for (const std::string& word : UnitSimWords()) {
        if (word[0] == 'g') {
            EXPECT_TRUE(covered.count(word)) << word;
        }
    }
}

}  // namespace
