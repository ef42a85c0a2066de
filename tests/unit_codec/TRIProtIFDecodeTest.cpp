/*
 * Table-driven tests of how CTRIProtIF::RxMsg decodes one CR-terminated wire message into a
 * tsROBMsg. Golden cases go through DecodeWire, which zeroes the record and presets its result to
 * -1. Each case then checks the bytes consumed, the tag, action, result and message number, that
 * the CR became a NUL, and optionally fields read back by byte position. Malformed cases require
 * the whole message to be consumed, leaving either the untouched preset or an error record.
 * Framing tests call RxMsg directly on partial or multi-message buffers to pin down what it
 * consumes and what it leaves alone. Start-character tests check the static mappings between start
 * characters and actions in both directions.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>

#include "tests/unit_codec/CodecTestUtil.h"

namespace {

// One received message and its expected header. The header is the tag, the action derived from the
// start character, the result (-1 when the wire carries no result field) and the message number
// taken from a trailing "*n" token, 0 when absent.
struct GOLDEN_RX {
    const char* name;
    std::string wire;
    uint16_t tag;
    uint8_t action;
    int32_t result;
    uint16_t msgNo;
    // Optional per-case field check, run only when set; the alive cases leave it null because the
    // header says everything.
    std::function<void(const tsROBMsg&)> check;
};

// Test names carry the case; print only that.
void PrintTo(const GOLDEN_RX& c, std::ostream* os)
{
    *os << c.name;
}

// Compares a decimal stored at byte offset pos field by field. The sign is kept apart from the
// integer part, so "-6.50" reads back as sign 1, integer 6, hundredths 50.
void ExpectDec(const tsROBMsg& m, unsigned pos, uint32_t sign, uint16_t whole, uint16_t hundredths)
{
    const tsDec d = m.GetD(pos);
    EXPECT_EQ(d.sign, sign);
    EXPECT_EQ(d.integer, whole);
    EXPECT_EQ(d.hundredths, hundredths);
}

// Offsets such as 14, 18 and 22 are byte positions in the record; 14 is the first parameter after
// the result. A decimal takes 8 bytes here, since the field after the one at 22 sits at 30. A
// single fraction digit is taken as hundredths as written: "3.5" gives 5, not 50.
const GOLDEN_RX kGoldenRx[] = {
    {"GainReport_StoresChannelDecimalAndPhase", ":ggain,0,0,3,-6.50,1,0\r", TRI_GGAIN, 0x20, 0, 0,
     [](const tsROBMsg& m) {
         // The gain report's wire order matches its position order: 14, 18, the decimal at 22,
         // then 30 and 34.
         EXPECT_EQ(m.GetI(14), 0);
         EXPECT_EQ(m.GetI(18), 3);
         ExpectDec(m, 22, 1, 6, 50);
         EXPECT_EQ(m.GetI(30), 1);
         EXPECT_EQ(m.GetI(34), 0);
     }},
    {"GainReport_NegativeBelowOneKeepsSign", ":ggain,0,1,2,-0.50,0,1\r", TRI_GGAIN, 0x20, 0, 0,
     [](const tsROBMsg& m) {
         EXPECT_EQ(m.GetI(14), 1);
         EXPECT_EQ(m.GetI(18), 2);
         // "-0.50" keeps sign 1 even though the integer part is 0; a signed integer alone could
         // not carry that.
         ExpectDec(m, 22, 1, 0, 50);
         EXPECT_EQ(m.GetI(30), 0);
         EXPECT_EQ(m.GetI(34), 1);
     }},
    {"Decimal_OneFractionDigitIsHundredths", ":ggain,0,1,2,3.5,0,1\r", TRI_GGAIN, 0x20, 0, 0,
     [](const tsROBMsg& m) { ExpectDec(m, 22, 0, 3, 5); }},
    {"GainReport_MessageNumber", ":ggain,0,0,3,-6.50,1,0,*12\r", TRI_GGAIN, 0x20, 0, 12,
     [](const tsROBMsg& m) { EXPECT_EQ(m.GetI(34), 0); }},
    {"FlashAnswer_ResultAndAction", ":sprog,0,1\r", TRI_SPROG, 0x20, 0, 0,
     [](const tsROBMsg& m) { EXPECT_EQ(m.GetI(14), 1); }},
    {"MeterStreamId_IntoUnsignedField", ":gppmid,0,7\r", TRI_GPPMID, 0x20, 0, 0,
     [](const tsROBMsg& m) { EXPECT_EQ(m.GetU(14), 7u); }},
    {"MeterStreamId_FullUnsignedRange", ":gppmid,0,4294967295\r", TRI_GPPMID, 0x20, 0, 0,
     [](const tsROBMsg& m) { EXPECT_EQ(m.GetU(14), 4294967295u); }},
    {"AliveProbe_Ampersand_ActionProbeResultZero", "&aliverequest\r", TRI_ALIVEREQUEST, 0x18, 0, 0, nullptr},
    {"AliveProbe_Question_ActionProbe", "?aliverequest\r", TRI_ALIVEREQUEST, 0x18, 0, 0, nullptr},
    {"AliveEcho_ReplyBecomesProbeEcho", ":aliverequest,0\r", TRI_ALIVEREQUEST, 0x28, 0, 0, nullptr},
    {"AliveProbe_WithMessageNumber", "&aliverequest,*7\r", TRI_ALIVEREQUEST, 0x18, 0, 7, nullptr},
    {"UnitId_TextCutToFieldSize", ":gdevid,0,5,'ABCDEFGHIJKLMNOPQRST'\r", TRI_GDEVID, 0x20, 0, 0,
     [](const tsROBMsg& m) {
         // The 17-byte text field keeps at most 16 characters, so the 20-letter text is cut to
         // "ABCDEFGHIJKLMNOP" and a NUL still fits.
         EXPECT_EQ(m.GetI(14), 5);
         EXPECT_EQ(FieldText(m, 18, 17), "ABCDEFGHIJKLMNOP");
     }},
    {"Text_WithoutClosingQuote_RunsToTokenEnd", ":gdevid,0,5,'Studio A\r", TRI_GDEVID, 0x20, 0, 0,
     [](const tsROBMsg& m) { EXPECT_EQ(FieldText(m, 18, 17), "Studio A"); }},
    {"Text_WithoutOpeningQuote_IsEmpty", ":gdevid,0,5,Studio\r", TRI_GDEVID, 0x20, 0, 0,
     [](const tsROBMsg& m) { EXPECT_EQ(FieldText(m, 18, 17), ""); }},
    {"Text_StartCharactersInsideAreOrdinary", ":gdevid,0,5,'A:B?!%&'\r", TRI_GDEVID, 0x20, 0, 0,
     [](const tsROBMsg& m) { EXPECT_EQ(FieldText(m, 18, 17), "A:B?!%&"); }},
    {"Text_CommaInsideQuotesSplits", ":gdevid,0,5,'A,B'\r", TRI_GDEVID, 0x20, 0, 0,
     [](const tsROBMsg& m) { EXPECT_EQ(FieldText(m, 18, 17), "A"); }},
    {"DeviceInfo_MixedTextAndInteger", ":gdevinfo,0,'KALO',123,'123456'\r", TRI_GDEVINFO, 0x20, 0, 0,
     [](const tsROBMsg& m) {
         // The 7-byte text at 14 is followed by an integer at 22, not at 21, so positions are not
         // simply the running sum of sizes.
         EXPECT_EQ(FieldText(m, 14, 7), "KALO");
         EXPECT_EQ(m.GetI(22), 123);
         EXPECT_EQ(FieldText(m, 26, 17), "123456");
     }},
    {"HwConf_CardInRange_BoardFields", ":ghwconf,0,2,1,'BRD0001','SN12345'\r", TRI_GHWCONF, 0x20, 0, 0,
     [](const tsROBMsg& m) {
         // For card 2 the board text lands at 22 and the serial at 39 (22 + 17), in a 14-byte
         // field.
         EXPECT_EQ(m.GetI(14), 2);
         EXPECT_EQ(m.GetI(18), 1);
         EXPECT_EQ(FieldText(m, 22, 17), "BRD0001");
         EXPECT_EQ(FieldText(m, 39, 14), "SN12345");
     }},
    {"HwConf_CardOne_OtherFieldsStayZero", ":ghwconf,0,1,1,'BRD0001','SN1'\r", TRI_GHWCONF, 0x20, 0, 0,
     [](const tsROBMsg& m) {
         // For card 1 the tokens after the card number are not decoded, so the field at 18 and the
         // text at 22 keep the zeroed preset even though the wire carries them.
         EXPECT_EQ(m.GetI(14), 1);
         EXPECT_EQ(m.GetI(18), 0);
         EXPECT_EQ(FieldText(m, 22, 17), "");
     }},
    {"HwConf_CardBeyond23_FieldsMayBeAbsent", ":ghwconf,0,24\r", TRI_GHWCONF, 0x20, 0, 0,
     [](const tsROBMsg& m) { EXPECT_EQ(m.GetI(14), 24); }},
    {"SwVer_PairsIntoNameAndVersionTexts", ":gswver,0,2,'cpufw','1.5.2.12','recovery','1.1.0.1'\r",
     TRI_GSWVER, 0x20, 0, 0,
     [](const tsROBMsg& m) {
         EXPECT_EQ(m.GetI(14), 2);
         EXPECT_EQ(FieldText(m, 18, 17), "cpufw");
         EXPECT_EQ(FieldText(m, 103, 17), "1.5.2.12");
         EXPECT_EQ(FieldText(m, 35, 17), "recovery");
         EXPECT_EQ(FieldText(m, 120, 17), "1.1.0.1");
         EXPECT_EQ(FieldText(m, 52, 17), "");
     }},
    {"SwVer_OddTokenDropsLastHalfPair", ":gswver,0,3,'a','1','b'\r", TRI_GSWVER, 0x20, 0, 0,
     [](const tsROBMsg& m) {
         // With an odd token count the trailing "b" has no version, so the whole pair is dropped
         // and the second name stays empty.
         EXPECT_EQ(FieldText(m, 18, 17), "a");
         EXPECT_EQ(FieldText(m, 35, 17), "");
     }},
    {"SwVer_AtMostFivePairs", ":gswver,0,2,'a','1','b','2','c','3','d','4','e','5','f','6'\r", TRI_GSWVER,
     0x20, 0, 0,
     [](const tsROBMsg& m) {
         // The fifth pair lands at 18 + 68 = 86 and 103 + 68 = 171. Byte 188 (171 + 17) lies just
         // past the version block and stays 0, so the sixth pair wrote nothing.
         EXPECT_EQ(FieldText(m, 18 + 17 * 4, 17), "e");
         EXPECT_EQ(FieldText(m, 103 + 17 * 4, 17), "5");
         EXPECT_EQ(m.Bytes()[188], 0);
     }},
    {"PsuStatus_FirstParameterAtPosition18", "!gpsustatus,0,1,2\r", TRI_GPSUSTATUS, 0x00, 0, 0,
     [](const tsROBMsg& m) {
         // For this word the first wire parameter goes to 18 and the second to 14, the reverse of
         // position order.
         EXPECT_EQ(m.GetI(18), 1);
         EXPECT_EQ(m.GetI(14), 2);
     }},
    {"MeterInfo_FieldsOutOfPositionOrder", ":gppminfo,0,7,'10.0.0.1',5000,64,33,1,9\r", TRI_GPPMINFO, 0x20, 0,
     0,
     [](const tsROBMsg& m) {
         // Wire order is id, address, port and so on, but the fields land at 14, 38, 34, 22, 26,
         // 30 and 54; the layout, not the token order, decides the position.
         EXPECT_EQ(m.GetU(14), 7u);
         EXPECT_EQ(FieldText(m, 38, 16), "10.0.0.1");
         EXPECT_EQ(m.GetI(34), 5000);
         EXPECT_EQ(m.GetI(22), 64);
         EXPECT_EQ(m.GetI(26), 33);
         EXPECT_EQ(m.GetI(30), 1);
         EXPECT_EQ(m.GetI(54), 9);
     }},
    {"InputStatus_CharactersTakenAsTheyStand", ":gmaininpstatus,0,3,aSEX\r", TRI_GMAININPSTATUS, 0x20, 0, 0,
     [](const tsROBMsg& m) {
         // A 3-byte character field takes the token unquoted and cut to its width: "aSEX" gives
         // "aSE".
         EXPECT_EQ(m.GetI(14), 3);
         EXPECT_EQ(FieldText(m, 18, 3), "aSE");
     }},
    {"SineLevel_DecimalAtFirstPosition", ":gsinelev,0,-12.05\r", TRI_GSINELEV, 0x20, 0, 0,
     [](const tsROBMsg& m) { ExpectDec(m, 14, 1, 12, 5); }},
    {"Integer_SevenDigitsAtTheLimit", ":gmaster,0,-9999999\r", TRI_GMASTER, 0x20, 0, 0,
     [](const tsROBMsg& m) { EXPECT_EQ(m.GetI(14), -9999999); }},
    {"Result_NegativeAtTheLimit_NotDecoded", ":ggain,-32767\r", TRI_GGAIN, 0x20, -32767, 0,
     [](const tsROBMsg& m) { EXPECT_EQ(m.GetI(14), 0); }},
    {"Result_NonZero_ParametersNotDecoded", ":ggain,5,0,3,-6.50,1,0\r", TRI_GGAIN, 0x20, 5, 0,
     [](const tsROBMsg& m) {
         // A non-zero result stops parameter decoding, so these fields keep the zeroed preset
         // while the result itself is stored.
         EXPECT_EQ(m.GetI(18), 0);
         ExpectDec(m, 22, 0, 0, 0);
     }},
    {"Result_NonZero_MessageNumberStillRead", ":sgain,3,*9\r", TRI_SGAIN, 0x20, 3, 9, nullptr},
    {"NoResultField_KeepsPresetAndSkipsParameters", "%scmd,c,0,10020\r", TRI_SCMD, 0x00, -1, 0,
     [](const tsROBMsg& m) { EXPECT_EQ(FieldText(m, 14, 2), ""); }},
    {"SurplusParametersIgnored", ":gmaster,0,1,99,100\r", TRI_GMASTER, 0x20, 0, 0,
     [](const tsROBMsg& m) {
         EXPECT_EQ(m.GetI(14), 1);
         EXPECT_EQ(m.GetI(18), 0);
     }},
    {"ConsecutiveCommas_NoEmptyTokens", ":,gmaster,,0,,,1,\r", TRI_GMASTER, 0x20, 0, 0,
     [](const tsROBMsg& m) { EXPECT_EQ(m.GetI(14), 1); }},
    {"Notification_ResultField", "!gmaster,0,1\r", TRI_GMASTER, 0x00, 0, 0,
     [](const tsROBMsg& m) { EXPECT_EQ(m.GetI(14), 1); }},
    {"ListReplyHeader_OrdinaryList", ":lgain,0,1,2,3\r", TRI_LGAIN, 0x20, 0, 0,
     [](const tsROBMsg& m) {
         EXPECT_EQ(m.GetI(14), 1);
         EXPECT_EQ(m.GetI(18), 2);
         EXPECT_EQ(m.GetI(22), 3);
     }},
    {"Layout_FieldsLandAtTheirOwnPositions", ":gcmaditxsrcmode,0,1,2,3,4\r", TRI_GCMADITXSRCMODE, 0x20, 0, 0,
     [](const tsROBMsg& m) {
         EXPECT_EQ(m.GetI(46), 3);
         EXPECT_EQ(m.GetI(50), 4);
     }},
};

class CodecGoldenRx : public ::testing::TestWithParam<GOLDEN_RX> {};

TEST_P(CodecGoldenRx, DecodesFieldsFromWire)
{
    const GOLDEN_RX& c = GetParam();
    CTRIProtIF codec;
    const DECODED d = DecodeWire(codec, c.wire);
    EXPECT_EQ(d.consumed, static_cast<int>(c.wire.size()));
    EXPECT_EQ(d.msg.tag, c.tag);
    EXPECT_EQ(d.msg.action, c.action);
    EXPECT_EQ(d.msg.GetResult(), c.result);
    EXPECT_EQ(d.msg.msgNo, c.msgNo);
    EXPECT_EQ(d.bytes.back(), '\0') << "the CR becomes a NUL";
    if (c.check)
        c.check(d.msg);
}

INSTANTIATE_TEST_SUITE_P(Wire, CodecGoldenRx, ::testing::ValuesIn(kGoldenRx),
                         [](const auto& info) { return std::string(info.param.name); });

// --- malformed input -----------------------------------------------------------------------

enum class OUTCOME {
    UNTOUCHED,     // consumed, record left as preset
    ERROR_RECORD,  // consumed, tag TRI_TAG_NONE with the error fields
};

// One malformed message and which of the two outcomes it must produce.
struct MALFORMED {
    const char* name;
    std::string wire;
    OUTCOME outcome;
    uint16_t errorTag;  // second error field: the tag being decoded, TRI_TAG_NONE for an unknown word
};

// Test names carry the case; print only that.
void PrintTo(const MALFORMED& c, std::ostream* os)
{
    *os << c.name;
}

// Builds ":gmaster,0" followed by n tokens of "1". The word and result are not counted, so n is
// the parameter-token count: 160 still decodes, 161 leaves the record untouched.
std::string ManyParams(int n)
{
    std::string s = ":gmaster,0";
    for (int i = 0; i < n; ++i)
        s += ",1";
    return s + "\r";
}

// The boundaries pinned here include the word (24 characters is looked up and unknown, 25 is
// rejected before lookup), integers (7 digits at most, no plus sign), the result (at most 5 digits
// and within short range), decimals (need digits on both sides of one point and at most 2 fraction
// digits) and message numbers (1 to 65535, at most 5 digits).
const MALFORMED kMalformed[] = {
    {"EmptyWord", "?\r", OUTCOME::UNTOUCHED, 0},
    {"OnlyCommas", "?,,,\r", OUTCOME::UNTOUCHED, 0},
    {"WordOf25Characters", "?gaaaaaaaaaaaaaaaaaaaaaaaa\r", OUTCOME::UNTOUCHED, 0},
    {"ParameterToken161", ManyParams(161), OUTCOME::UNTOUCHED, 0},
    {"UnknownWord", "?gfoo\r", OUTCOME::ERROR_RECORD, TRI_TAG_NONE},
    {"UnknownWordOf24Characters", "?gaaaaaaaaaaaaaaaaaaaaaaa\r", OUTCOME::ERROR_RECORD, TRI_TAG_NONE},
    {"UnknownWord_PrefixOfKnown", ":ggai,0\r", OUTCOME::ERROR_RECORD, TRI_TAG_NONE},
    {"UnknownWord_CaseDiffers", ":GGAIN,0\r", OUTCOME::ERROR_RECORD, TRI_TAG_NONE},
    {"Result_NotANumber", ":gmaster,x,1\r", OUTCOME::ERROR_RECORD, TRI_GMASTER},
    {"Result_SixDigits", ":gmaster,000000,1\r", OUTCOME::ERROR_RECORD, TRI_GMASTER},
    {"Result_AboveShortRange", ":gmaster,32768,1\r", OUTCOME::ERROR_RECORD, TRI_GMASTER},
    {"Result_PlusSign", ":gmaster,+0,1\r", OUTCOME::ERROR_RECORD, TRI_GMASTER},
    {"Integer_MissingParameter", ":ggain,0,0,3\r", OUTCOME::ERROR_RECORD, TRI_GGAIN},
    {"Integer_PlusSign", ":gmaster,0,+1\r", OUTCOME::ERROR_RECORD, TRI_GMASTER},
    {"Integer_TrailingLetter", ":gmaster,0,1a\r", OUTCOME::ERROR_RECORD, TRI_GMASTER},
    {"Integer_LoneMinus", ":gmaster,0,-\r", OUTCOME::ERROR_RECORD, TRI_GMASTER},
    {"Integer_EightDigits", ":gmaster,0,00000001\r", OUTCOME::ERROR_RECORD, TRI_GMASTER},
    {"Integer_Quoted", ":gmaster,0,'1'\r", OUTCOME::ERROR_RECORD, TRI_GMASTER},
    {"Integer_SpaceInside", ":gmaster,0, 1\r", OUTCOME::ERROR_RECORD, TRI_GMASTER},
    {"Decimal_NoPoint", ":gsinelev,0,3\r", OUTCOME::ERROR_RECORD, TRI_GSINELEV},
    {"Decimal_NothingBeforePoint", ":gsinelev,0,.5\r", OUTCOME::ERROR_RECORD, TRI_GSINELEV},
    {"Decimal_MinusThenPoint", ":gsinelev,0,-.5\r", OUTCOME::ERROR_RECORD, TRI_GSINELEV},
    {"Decimal_NothingAfterPoint", ":gsinelev,0,3.\r", OUTCOME::ERROR_RECORD, TRI_GSINELEV},
    {"Decimal_ThreeFractionDigits", ":gsinelev,0,3.125\r", OUTCOME::ERROR_RECORD, TRI_GSINELEV},
    {"Decimal_SignedFraction", ":gsinelev,0,3.-5\r", OUTCOME::ERROR_RECORD, TRI_GSINELEV},
    {"Decimal_IntegerAboveShortRange", ":gsinelev,0,32768.00\r", OUTCOME::ERROR_RECORD, TRI_GSINELEV},
    {"Decimal_TwoPoints", ":gsinelev,0,1.2.3\r", OUTCOME::ERROR_RECORD, TRI_GSINELEV},
    {"Unsigned_Negative", ":gppmid,0,-1\r", OUTCOME::ERROR_RECORD, TRI_GPPMID},
    {"Unsigned_Above32Bits", ":gppmid,0,4294967296\r", OUTCOME::ERROR_RECORD, TRI_GPPMID},
    {"Unsigned_ElevenDigits", ":gppmid,0,00000000001\r", OUTCOME::ERROR_RECORD, TRI_GPPMID},
    {"MessageNumber_Zero", ":gmaster,0,1,*0\r", OUTCOME::ERROR_RECORD, TRI_GMASTER},
    {"MessageNumber_Above16Bits", ":gmaster,0,1,*65536\r", OUTCOME::ERROR_RECORD, TRI_GMASTER},
    {"MessageNumber_SixDigits", ":gmaster,0,1,*000001\r", OUTCOME::ERROR_RECORD, TRI_GMASTER},
    {"MessageNumber_Empty", ":gmaster,0,1,*\r", OUTCOME::ERROR_RECORD, TRI_GMASTER},
    {"MessageNumber_NotDigits", ":gmaster,0,1,*7x\r", OUTCOME::ERROR_RECORD, TRI_GMASTER},
    {"MessageNumber_InPlaceOfParameter", ":gmaster,0,*7\r", OUTCOME::ERROR_RECORD, TRI_GMASTER},
    {"HwConf_CardInRangeMissingFields", ":ghwconf,0,2,1\r", OUTCOME::ERROR_RECORD, TRI_GHWCONF},
    {"ListCount_AboveLimit", ":lcross,0,1,129\r", OUTCOME::ERROR_RECORD, TRI_LCROSS},
};

class CodecMalformed : public ::testing::TestWithParam<MALFORMED> {};

TEST_P(CodecMalformed, ConsumedWithoutUsableRecord)
{
    const MALFORMED& c = GetParam();
    CTRIProtIF codec;
    const DECODED d = DecodeWire(codec, c.wire);
    EXPECT_EQ(d.consumed, static_cast<int>(c.wire.size())) << "a bad message is dropped whole";
    // UNTOUCHED compares the whole record byte for byte against a fresh preset, so any stray write
    // fails, not just a changed tag.
    if (c.outcome == OUTCOME::UNTOUCHED) {
        const tsROBMsg preset = PresetRecord();
        EXPECT_EQ(std::memcmp(&d.msg, &preset, sizeof preset), 0);
    } else {
        // The error record carries TRI_TAG_NONE, the integer 1 at 14, the tag being decoded at 18
        // and message number 0. It is recognisable without the original wire.
        EXPECT_EQ(d.msg.tag, TRI_TAG_NONE);
        EXPECT_EQ(d.msg.GetI(14), 1);
        EXPECT_EQ(d.msg.GetI(18), c.errorTag);
        EXPECT_EQ(d.msg.msgNo, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Wire, CodecMalformed, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

// The upper edge next to ParameterToken161: 160 parameter tokens still decode normally.
TEST(CodecLimits, ParameterTokens160_Decoded)
{
    CTRIProtIF codec;
    const DECODED d = DecodeWire(codec, ManyParams(160));
    EXPECT_EQ(d.msg.tag, TRI_GMASTER);
    EXPECT_EQ(d.msg.GetI(14), 1);
}

TEST(CodecLimits, UnknownWordWithResult_ResultNotTaken)
{
    // The word is looked up before the result: an unknown word keeps the preset result, so
    // the adapter drops the record.
    CTRIProtIF codec;
    // "gnothing" is not a known word, so the result token "0" is never read and the preset -1
    // stays.
    const DECODED d = DecodeWire(codec, ":gnothing,0\r");
    EXPECT_EQ(d.msg.tag, TRI_TAG_NONE);
    EXPECT_NE(d.msg.GetResult(), 0);
}

// --- framing -------------------------------------------------------------------------------

TEST(CodecFraming, JunkBeforeStart_IncompleteMessage_ReportsOnlyJunk)
{
    // RxMsg returns 2 for the bytes before '?' and decodes nothing while no CR has arrived. It
    // also leaves the buffer bytes unchanged, so the partial message is intact for the next call.
    CTRIProtIF codec;
    std::string buf = "xy?gip";
    tsROBMsg msg = PresetRecord();
    const tsROBMsg preset = msg;
    EXPECT_EQ(codec.RxMsg(buf.data(), static_cast<int>(buf.size()), msg), 2);
    EXPECT_EQ(std::memcmp(&msg, &preset, sizeof msg), 0) << "nothing is decoded while incomplete";
    EXPECT_EQ(buf, "xy?gip") << "an incomplete message is left as it is";

    // The caller drops the two bytes; the CR arrives and the message decodes.
    std::string rest = buf.substr(2) + "\r";
    // After the caller drops the 2 junk bytes, "?gip\r" is 5 bytes and decodes in full.
    EXPECT_EQ(codec.RxMsg(rest.data(), static_cast<int>(rest.size()), msg), 5);
    EXPECT_EQ(msg.tag, TRI_GIP);
    // '?' maps to action 0x10, the same value SOMToROBAction gives it below.
    EXPECT_EQ(msg.action, 0x10);
}

TEST(CodecFraming, StartFirst_NoCR_Waits)
{
    CTRIProtIF codec;
    std::string buf = ":ggain,0,0,3,-6.50,1";
    tsROBMsg msg = PresetRecord();
    // A start character with no CR yet yields 0: nothing consumed, and the caller must wait for
    // more bytes.
    EXPECT_EQ(codec.RxMsg(buf.data(), static_cast<int>(buf.size()), msg), 0);
}

TEST(CodecFraming, NoStartCharacter_Waits)
{
    CTRIProtIF codec;
    std::string buf = "garbage\r\nmore";
    tsROBMsg msg = PresetRecord();
    // Without any start character nothing is consumed, even though a CR is present. A null buffer,
    // a zero length and a negative length all return 0 as well.
    EXPECT_EQ(codec.RxMsg(buf.data(), static_cast<int>(buf.size()), msg), 0);
    EXPECT_EQ(codec.RxMsg(nullptr, 5, msg), 0);
    EXPECT_EQ(codec.RxMsg(buf.data(), 0, msg), 0);
    EXPECT_EQ(codec.RxMsg(buf.data(), -3, msg), 0);
}

TEST(CodecFraming, CRBeforeStart_SkippedWithLeadingBytes)
{
    CTRIProtIF codec;
    // CR and LF before the start character count as leading junk. Since a full message follows,
    // one call consumes the junk and the message together, unlike the incomplete case above.
    const std::string wire = "\r\n\r:gmaster,0,1\r";
    const DECODED d = DecodeWire(codec, wire);
    EXPECT_EQ(d.consumed, static_cast<int>(wire.size()));
    EXPECT_EQ(d.msg.tag, TRI_GMASTER);
    EXPECT_EQ(d.msg.GetI(14), 1);
}

TEST(CodecFraming, TwoMessages_FirstConsumedThroughItsCR_SecondNext)
{
    CTRIProtIF codec;
    std::string buf = ":gmaster,0,1\r:gremote,0,2\r:gle";
    tsROBMsg msg = PresetRecord();
    // Only the first message is consumed, through its CR (13 bytes). The caller must erase the
    // consumed bytes before calling again, because RxMsg always starts at the buffer head.
    int n = codec.RxMsg(buf.data(), static_cast<int>(buf.size()), msg);
    ASSERT_EQ(n, 13);
    EXPECT_EQ(msg.tag, TRI_GMASTER);
    EXPECT_EQ(std::string(buf.data() + 13), ":gremote,0,2\r:gle") << "bytes after the message untouched";

    buf.erase(0, static_cast<size_t>(n));
    msg = PresetRecord();
    n = codec.RxMsg(buf.data(), static_cast<int>(buf.size()), msg);
    ASSERT_EQ(n, 13);
    EXPECT_EQ(msg.tag, TRI_GREMOTE);
    EXPECT_EQ(msg.GetI(14), 2);

    buf.erase(0, static_cast<size_t>(n));
    // The leftover ":gle" has no CR, so the third call consumes nothing.
    EXPECT_EQ(codec.RxMsg(buf.data(), static_cast<int>(buf.size()), msg), 0);
}

TEST(CodecFraming, ConsumedMessage_CommasAndCRBecomeNul)
{
    CTRIProtIF codec;
    // Decoding works in place: each comma and the CR become NULs. The leading "ab" and the ':'
    // stay as they were, for 15 bytes in all.
    const DECODED d = DecodeWire(codec, "ab:gmaster,0,1\r");
    const std::string expect(
        "ab:gmaster\0"
        "0\0"
        "1\0",
        15);
    EXPECT_EQ(std::string(d.bytes.begin(), d.bytes.end()), expect);
}

TEST(CodecFraming, LineFeedAfterCR_IsLeadingJunkOfNext)
{
    CTRIProtIF codec;
    // The LF after the first CR is not part of the first message. It becomes the leading junk of
    // the second and is consumed along with it.
    std::string buf = ":gmaster,0,1\r\n:gremote,0,1\r";
    tsROBMsg msg = PresetRecord();
    ASSERT_EQ(codec.RxMsg(buf.data(), static_cast<int>(buf.size()), msg), 13);
    buf.erase(0, 13);
    msg = PresetRecord();
    EXPECT_EQ(codec.RxMsg(buf.data(), static_cast<int>(buf.size()), msg), static_cast<int>(buf.size()));
    EXPECT_EQ(msg.tag, TRI_GREMOTE);
}

TEST(CodecFraming, NulByteInsideText_CutsTheText)
{
    CTRIProtIF codec;
    // The wire string is built with an explicit length of 20 so that the NUL is kept; text fields
    // stop at it, giving "ab".
    const DECODED d = DecodeWire(codec, std::string(":gdevid,0,5,'ab\0cd'\r", 20));
    EXPECT_EQ(d.msg.tag, TRI_GDEVID);
    EXPECT_EQ(FieldText(d.msg, 18, 17), "ab");
}

// --- start characters ----------------------------------------------------------------------

TEST(CodecStartCharacters, ReceivedActions)
{
    // Received start characters map to actions: '&' and '?' give 0x10, ':' gives 0x20, '!' and '%'
    // give 0x00, and anything else gives 0xFF.
    const struct {
        char som;
        unsigned char action;
    } rows[] = {{'&', 0x10}, {'?', 0x10}, {':', 0x20}, {'!', 0x00}, {'%', 0x00}, {'x', 0xFF}, {'\r', 0xFF}};
    for (const auto& r : rows)
        EXPECT_EQ(CTRIProtIF::SOMToROBAction(r.som), r.action) << r.som;
}

TEST(CodecStartCharacters, SentStartCharacterByActionAndWord)
{
    // The start character sent depends on both word and action. Action 0x10 gives '&' for set
    // words and '?' for get, list and alive-probe words. Actions 0x20 and 0x28 give ':', while
    // 0x00, 0x08 and 0x30 give '%'.
    const struct {
        teTagTRI tag;
        unsigned char action;
        char som;
    } rows[] = {
        {TRI_GGAIN, 0x20, ':'},        {TRI_ALIVEREQUEST, 0x28, ':'}, {TRI_SGAIN, 0x10, '&'},
        {TRI_SRESTART, 0x10, '&'},     {TRI_GGAIN, 0x10, '?'},        {TRI_LCROSS, 0x10, '?'},
        {TRI_ALIVEREQUEST, 0x18, '?'}, {TRI_SGAIN, 0x00, '%'},        {TRI_GGAIN, 0x00, '%'},
        {TRI_SGAIN, 0x08, '%'},        {TRI_SGAIN, 0x30, '%'},
    };
    for (const auto& r : rows)
        EXPECT_EQ(CTRIProtIF::ROBActionToSOM(r.tag, r.action), r.som)
            << _CmdStrTRI[r.tag] << " action " << int(r.action);
}

}  // namespace
