/*
 * Golden tests of how CTRIProtIF encodes a tsROBMsg into wire text. Each case starts from
 * RequestRecord, which fills every byte with 0xAA and sets tag, action and message number 0. A
 * fill lambda then sets fields by byte position, and the result must equal an exact wire string.
 * Encode reports a status and writes the length through an out parameter; TxMsg returns only the
 * length, and both must agree. Further groups check that text cannot break out of its quotes or
 * end the message early, that a short buffer gets nothing, and that every full plain layout
 * survives an encode–decode round trip field by field.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>

#include "tests/unit_codec/CodecTestUtil.h"
#include "unit/codec/TRIProtIF_Layouts.h"

namespace {

// Builds a tsROBMsg decimal value; sign 1 is written as a leading minus, as the "-3.46" case
// shows.
tsDec Dec(uint32_t sign, uint16_t whole, uint16_t hundredths)
{
    tsDec d;
    d.sign = sign;
    d.integer = whole;
    d.hundredths = hundredths;
    return d;
}

struct GOLDEN_TX {
    const char* name;
    uint16_t tag;
    uint8_t action;
    // Optional; fields it does not set stay 0xAA, so a correct wire proves the encoder reads only
    // the fields the word and action call for.
    std::function<void(tsROBMsg&)> fill;
    std::string wire;
};

// Test names carry the case; print only that.
void PrintTo(const GOLDEN_TX& c, std::ostream* os)
{
    *os << c.name;
}

// Queries (action 0x10 on get words) send only their leading fields: "?ggain,1,2" carries two
// parameters even though the record holds more.
const GOLDEN_TX kGoldenTx[] = {
    {"DeviceIdQuery", TRI_GDEVID, 0x10, nullptr, "?gdevid\r"},
    {"HwConfQuery_CardNumber", TRI_GHWCONF, 0x10, [](tsROBMsg& m) { m.SetI(14, 2); }, "?ghwconf,2\r"},
    {"SwVerQuery_CardNumber", TRI_GSWVER, 0x10, [](tsROBMsg& m) { m.SetI(14, 20); }, "?gswver,20\r"},
    {"GainQuery_TwoLeadingFields", TRI_GGAIN, 0x10,
     [](tsROBMsg& m) {
         m.SetI(14, 1);
         m.SetI(18, 2);
     },
     "?ggain,1,2\r"},
    {"PsuStatusQuery_LeadingFieldAt18", TRI_GPSUSTATUS, 0x10,
     [](tsROBMsg& m) {
         // The gpsustatus query sends only the field at 18; the 5 at 14 is not on the wire.
         m.SetI(18, 1);
         m.SetI(14, 5);
     },
     "?gpsustatus,1\r"},
    {"ListQuery_FirstAndCount", TRI_LCROSS, 0x10,
     [](tsROBMsg& m) {
         m.SetI(14, 1);
         m.SetI(18, 128);
     },
     "?lcross,1,128\r"},
    {"AliveRequest_Probe", TRI_ALIVEREQUEST, 0x18, nullptr, "?aliverequest\r"},
    {"AliveEcho_ResultZero", TRI_ALIVEREQUEST, 0x28, [](tsROBMsg& m) { m.SetResult(0); },
     ":aliverequest,0\r"},
    {"AliveEcho_MessageNumberBeforeCR", TRI_ALIVEREQUEST, 0x28,
     [](tsROBMsg& m) {
         // The message number goes out as ",*7" just before the CR, after the result.
         m.SetResult(0);
         m.msgNo = 7;
     },
     ":aliverequest,0,*7\r"},
    {"RestartRun", TRI_SRESTART, 0x10, [](tsROBMsg& m) { m.SetI(14, 0); }, "&srestart,0\r"},
    {"RestartOther", TRI_SRESTART, 0x10, [](tsROBMsg& m) { m.SetI(14, 1); }, "&srestart,1\r"},
    {"ClearSettings", TRI_SCLEAR, 0x10, nullptr, "&sclear\r"},
    {"Identify", TRI_SIDENTIFY, 0x10, [](tsROBMsg& m) { m.SetI(14, 1); }, "&sidentify,1\r"},
    {"NetworkSettings", TRI_SIP, 0x10,
     [](tsROBMsg& m) {
         m.SetI(14, 0);
         m.SetS(18, 16, "10.0.0.5");
         m.SetS(34, 16, "255.255.255.0");
         m.SetS(50, 16, "10.0.0.1");
     },
     "&sip,0,'10.0.0.5','255.255.255.0','10.0.0.1'\r"},
    {"FlashBegin", TRI_SPROG, 0x10, [](tsROBMsg& m) { m.SetI(14, 0); }, "&sprog,0\r"},
    {"FlashLine_TextAfterHash", TRI_SPROG, 0x10,
     [](tsROBMsg& m) {
         m.SetI(14, 1);
         // A flash line follows a '#' instead of a comma and goes out unquoted.
         m.SetS(18, 366, "S30D0000100048656C6C6F0A");
     },
     "&sprog,1#S30D0000100048656C6C6F0A\r"},
    {"FlashLine_MessageNumberBeforeHash", TRI_SPROG, 0x10,
     [](tsROBMsg& m) {
         // With a message number, ",*3" comes before the '#', so the flash text stays last.
         m.SetI(14, 1);
         m.SetS(18, 366, "S1130000");
         m.msgNo = 3;
     },
     "&sprog,1,*3#S1130000\r"},
    {"FlashEnd_NoText", TRI_SPROG, 0x10,
     [](tsROBMsg& m) {
         // Action value 2 sends no flash text, even though the record holds some.
         m.SetI(14, 2);
         m.SetS(18, 366, "ignored");
     },
     "&sprog,2\r"},
    {"ShortGainCommand_CharacterFields", TRI_SCMD, 0x00,
     [](tsROBMsg& m) {
         m.SetC(14, 2, "c");
         m.SetC(17, 3, "0");
         m.SetC(21, 5, "10020");
     },
     "%scmd,c,0,10020\r"},
    {"ShortGainCommand_FieldsCutToWidth", TRI_SCMD, 0x00,
     [](tsROBMsg& m) {
         // These raw copies carry no NULs. Each character field is sent cut to its width (2, 3 and
         // 5 bytes), so "456789" goes out as "45678".
         std::memcpy(m.Bytes() + 14, "cx", 2);
         std::memcpy(m.Bytes() + 17, "123", 3);
         std::memcpy(m.Bytes() + 21, "456789", 6);  // runs into the byte behind the field
     },
     "%scmd,cx,123,45678\r"},
    {"GainSet_ZeroDecimal", TRI_SGAIN, 0x00,
     [](tsROBMsg& m) {
         m.SetI(14, 0);
         m.SetI(18, 1);
         m.SetD(22, Dec(0, 0, 0));
         m.SetI(30, 0);
         m.SetI(34, 0);
     },
     "%sgain,0,1,0.00,0,0\r"},
    {"GainSet_NegativeDecimal", TRI_SGAIN, 0x00,
     [](tsROBMsg& m) {
         m.SetI(14, 1);
         m.SetI(18, 1);
         // Sign 1 with integer 3 and hundredths 46 gives "-3.46"; hundredths always take two
         // digits, so Dec(1, 0, 5) gives "-0.05".
         m.SetD(22, Dec(1, 3, 46));
         m.SetI(30, 0);
         m.SetI(34, 0);
     },
     "%sgain,1,1,-3.46,0,0\r"},
    {"Decimal_HundredthsBelowTenPadded", TRI_SSINELEV, 0x00, [](tsROBMsg& m) { m.SetD(14, Dec(1, 0, 5)); },
     "%ssinelev,-0.05\r"},
    {"SampleRate", TRI_SGENRATE, 0x00, [](tsROBMsg& m) { m.SetI(14, 9); }, "%sgenrate,9\r"},
    {"Integer_Negative", TRI_SMASTER, 0x00, [](tsROBMsg& m) { m.SetI(14, -2147483647 - 1); },
     "%smaster,-2147483648\r"},
    {"MeterIdQuery", TRI_GPPMID, 0x10, nullptr, "?gppmid\r"},
    {"MeterCreate_FieldOrder", TRI_SPPMCREATE, 0x10,
     [](tsROBMsg& m) {
         // The fields are filled in position order, but the wire order is address, port, id and
         // the rest, as the layout dictates.
         m.SetS(38, 16, "127.0.0.1");
         m.SetI(34, 5000);
         m.SetU(14, 7);
         m.SetI(22, 64);
         m.SetI(26, 33);
         m.SetI(30, 0);
     },
     "&sppmcreate,'127.0.0.1',5000,7,64,33,0\r"},
    {"MeterChannel", TRI_SPPMCHN, 0x10,
     [](tsROBMsg& m) {
         m.SetU(14, 7);
         m.SetI(22, 1);
         m.SetI(26, 5);
     },
     "&sppmchn,7,1,5\r"},
    {"MeterEnable", TRI_SPPMENABLE, 0x10,
     [](tsROBMsg& m) {
         m.SetU(14, 7);
         m.SetI(22, 1);
     },
     "&sppmenable,7,1\r"},
    {"MeterDelete", TRI_SPPMDELETE, 0x10, [](tsROBMsg& m) { m.SetU(14, 7); }, "&sppmdelete,7\r"},
    {"Unsigned_Above31BitsNotNegative", TRI_SPPMDELETE, 0x10, [](tsROBMsg& m) { m.SetU(14, 4294967295u); },
     "&sppmdelete,4294967295\r"},
    {"Unsigned_OnlyLow32Bits", TRI_SPPMDELETE, 0x10, [](tsROBMsg& m) { m.SetU(14, 0x500000007ull); },
     "&sppmdelete,7\r"},
    {"UnitId_TextInQuotes", TRI_SDEVID, 0x00,
     [](tsROBMsg& m) {
         m.SetI(14, 5);
         m.SetS(18, 17, "Studio A");
     },
     "%sdevid,5,'Studio A'\r"},
    {"Text_NoTerminatorReadOnlyToFieldSize", TRI_SDEVID, 0x00,
     [](tsROBMsg& m) {
         m.SetI(14, 5);
         // The 17-byte field has no NUL, yet only 16 'x' are sent: at most size − 1 bytes of a
         // text field are read.
         std::memset(m.Bytes() + 18, 'x', 40);  // no NUL inside the 17-byte field
     },
     "%sdevid,5,'xxxxxxxxxxxxxxxx'\r"},
    {"Reply_ResultThenLeadingFields", TRI_GGAIN, 0x20,
     [](tsROBMsg& m) {
         // A reply (0x20) puts the result first, then the leading fields.
         m.SetResult(-5);
         m.SetI(14, 1);
         m.SetI(18, 2);
     },
     ":ggain,-5,1,2\r"},
    {"ResultWrittenForBit20Only", TRI_SGENRATE, 0x30,
     [](tsROBMsg& m) {
         // Action 0x30 has bit 0x20 set, so the result 4 is written even though the start
         // character is '%'.
         m.SetResult(4);
         m.SetI(14, 1);
     },
     "%sgenrate,4,1\r"},
};

class CodecGoldenTx : public ::testing::TestWithParam<GOLDEN_TX> {};

TEST_P(CodecGoldenTx, EncodesExactWire)
{
    const GOLDEN_TX& c = GetParam();
    CTRIProtIF codec;
    tsROBMsg msg = RequestRecord(c.tag, c.action);
    if (c.fill)
        c.fill(msg);
    char buf[512];
    int written = -1;
    // Encode and TxMsg must produce the same length for the same record.
    EXPECT_EQ(codec.Encode(msg, buf, sizeof buf, written), VL_OK);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(written)), c.wire);
    EXPECT_EQ(codec.TxMsg(msg, buf, sizeof buf), static_cast<int>(c.wire.size()));
}

INSTANTIATE_TEST_SUITE_P(Wire, CodecGoldenTx, ::testing::ValuesIn(kGoldenTx),
                         [](const auto& info) { return std::string(info.param.name); });

// --- text fields are made safe ---------------------------------------------------------------

struct SAFE_TEXT {
    // A text as stored in the record and the text expected on the wire after unsafe characters are
    // removed.
    const char* name;
    std::string text;
    std::string sent;
};

// Test names carry the case; print only that.
void PrintTo(const SAFE_TEXT& c, std::ostream* os)
{
    *os << c.name;
}

// Comma, apostrophe, CR, LF, tab and DEL are removed. Bytes above 0x7F and the start characters
// pass through unchanged.
const SAFE_TEXT kSafeText[] = {
    {"Plain", "Studio A", "Studio A"},
    {"Comma_WouldSplitField", "Mix,Left", "MixLeft"},
    {"Apostrophe_WouldCloseQuote", "Bob's", "Bobs"},
    {"CR_WouldEndMessage", "A\r%sclear", "A%sclear"},
    {"LineFeedAndTab", "A\nB\tC", "ABC"},
    {"Delete",
     "A\x7f"
     "B",
     "AB"},
    {"Latin1Kept", "Caf\xe9", "Caf\xe9"},
    {"StartCharactersKept", "a:b?c&d!e%f", "a:b?c&d!e%f"},
};

class CodecSafeText : public ::testing::TestWithParam<SAFE_TEXT> {};

TEST_P(CodecSafeText, TextFieldCannotEscapeItsQuotes)
{
    CTRIProtIF codec;
    tsROBMsg msg = RequestRecord(TRI_SDEVID, 0x00);
    msg.SetI(14, 1);
    msg.SetS(18, 17, GetParam().text.c_str());
    EXPECT_EQ(EncodeToString(codec, msg), "%sdevid,1,'" + GetParam().sent + "'\r");
}

TEST_P(CodecSafeText, CharacterFieldMadeSafeToo)
{
    CTRIProtIF codec;
    tsROBMsg msg = RequestRecord(TRI_SCMD, 0x00);
    // The expected 5-byte field is the first five characters of the text with any character absent
    // from the sent text filtered out. For example, "Mix,Left" is cut to "Mix,L" and gives "MixL".
    msg.SetS(14, 2, "c");
    msg.SetS(17, 3, "0");
    char five[6] = {};
    std::strncpy(five, GetParam().text.c_str(), 5);
    std::memcpy(msg.Bytes() + 21, five, 5);
    std::string expect;
    for (char ch : std::string(five, strnlen(five, 5)))
        if (GetParam().sent.find(ch) != std::string::npos)
            expect += ch;
    EXPECT_EQ(EncodeToString(codec, msg), "%scmd,c,0," + expect + "\r");
}

TEST_P(CodecSafeText, FlashLineCannotEndTheMessage)
{
    // The flash line is filtered like quoted text, so an embedded CR cannot end the message early.
    CTRIProtIF codec;
    tsROBMsg msg = RequestRecord(TRI_SPROG, 0x10);
    msg.SetI(14, 1);
    msg.SetS(18, 366, GetParam().text.c_str());
    EXPECT_EQ(EncodeToString(codec, msg), "&sprog,1#" + GetParam().sent + "\r");
}

INSTANTIATE_TEST_SUITE_P(Texts, CodecSafeText, ::testing::ValuesIn(kSafeText),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodecSafeTextWire, EncodedMessage_HasOneCRAtTheEnd)
{
    // Texts made only of removed characters leave empty quotes, and the message ends in exactly
    // one CR.
    CTRIProtIF codec;
    tsROBMsg msg = RequestRecord(TRI_SCROSSIP, 0x00);
    msg.SetI(14, 1);
    msg.SetS(18, 32, "a\rb,c'd");
    msg.SetS(50, 32, "\r\r\r");
    msg.SetS(82, 32, ",,,");
    const std::string wire = EncodeToString(codec, msg);
    EXPECT_EQ(wire, "%scrossip,1,'abcd','',''\r");
}

// --- bounded encoding ------------------------------------------------------------------------

TEST(CodecBounded, MessageThatDoesNotFit_NothingWritten)
{
    // The full message is len bytes, but Encode needs len + 1 bytes of buffer. Anything smaller
    // gives VL_E_INVALIDARG, writes 0 bytes and leaves the 8 '#' guard bytes past size untouched.
    CTRIProtIF codec;
    tsROBMsg msg = RequestRecord(TRI_SIP, 0x10);
    msg.SetI(14, 0);
    msg.SetS(18, 16, "10.0.0.5");
    msg.SetS(34, 16, "255.255.255.0");
    msg.SetS(50, 16, "10.0.0.1");
    const std::string full = "&sip,0,'10.0.0.5','255.255.255.0','10.0.0.1'\r";
    const int len = static_cast<int>(full.size());

    const struct {
        int size;
        int written;
        tVlResult result;
    } rows[] = {
        {len + 1, len, VL_OK},      // size - 1 bytes are room enough
        {len, 0, VL_E_INVALIDARG},  // one byte short: the CR would not fit
        {len - 1, 0, VL_E_INVALIDARG}, {10, 0, VL_E_INVALIDARG},
        {2, 0, VL_E_INVALIDARG},       {1, 0, VL_E_INVALIDARG},
    };
    for (const auto& r : rows) {
        std::string buf(static_cast<size_t>(r.size) + 8, '#');
        int written = -1;
        EXPECT_EQ(codec.Encode(msg, buf.data(), r.size, written), r.result) << r.size;
        EXPECT_EQ(written, r.written) << r.size;
        EXPECT_EQ(codec.TxMsg(msg, buf.data(), r.size), r.written) << r.size;
        EXPECT_EQ(buf.substr(static_cast<size_t>(r.size)), std::string(8, '#'))
            << "nothing past the buffer's size, size " << r.size;
        if (r.written) {
            // On success the buffer holds exactly the full message.
            EXPECT_EQ(buf.substr(0, static_cast<size_t>(r.written)), full);
        }
    }
}

TEST(CodecBounded, NothingToEncode)
{
    CTRIProtIF codec;
    char buf[64];
    int written = -1;
    tsROBMsg msg = RequestRecord(TRI_GDEVID, 0x10);
    // A null buffer or a zero size gives VL_E_POINTER and sets written to 0; TxMsg with size -1
    // returns 0.
    EXPECT_EQ(codec.Encode(msg, nullptr, 64, written), VL_E_POINTER);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(codec.Encode(msg, buf, 0, written), VL_E_POINTER);
    EXPECT_EQ(codec.TxMsg(msg, buf, -1), 0);

    // A record the request path never gave a tag (still 0xAAAA) is refused: nothing to send.
    for (uint16_t tag : {uint16_t(TRI_TAG_NONE), uint16_t(0xAAAA), uint16_t(0xFFFF)}) {
        msg.tag = tag;
        // A tag with no word, such as TRI_TAG_NONE or the 0xAA filler, is not an error: VL_OK with
        // 0 bytes written.
        EXPECT_EQ(codec.Encode(msg, buf, sizeof buf, written), VL_OK);
        EXPECT_EQ(written, 0);
    }
}

TEST(CodecBounded, LongestFlashLine_FitsTheUnitLimit)
{
    CTRIProtIF codec;
    tsROBMsg msg = RequestRecord(TRI_SPROG, 0x10);
    msg.SetI(14, 1);
    msg.msgNo = 65535;
    // The flash text is filled with 'F' right to the end of the record with no NUL. The wire still
    // holds 365 'F' and fits a buffer of ROB_MAX_TX + 1 bytes even with the 5-digit message
    // number.
    std::memset(msg.Bytes() + ROB_SPROG_TEXT_POS, 'F', ROB_MSG_SIZE - ROB_SPROG_TEXT_POS);
    const std::string wire = EncodeToString(codec, msg, ROB_MAX_TX + 1);
    ASSERT_FALSE(wire.empty());
    EXPECT_EQ(wire, "&sprog,1,*65535#" + std::string(365, 'F') + "\r")
        << "the line is read only inside the record";
}

TEST(CodecBounded, CrossPointAddress_NulAfterMessageNotCounted)
{
    CTRIProtIF codec;
    tsROBMsg msg = RequestRecord(TRI_SCROSSIP, 0x00);
    msg.SetI(14, 1);
    msg.SetS(18, 32, "a");
    msg.SetS(50, 32, "b");
    msg.SetS(82, 32, "c");
    const std::string full = "%scrossip,1,'a','b','c'\r";
    std::string buf(full.size() + 1, '#');
    // One byte is left spare after the message; a NUL is written there, but it is not counted in
    // the returned length.
    EXPECT_EQ(codec.TxMsg(msg, buf.data(), static_cast<int>(buf.size())), static_cast<int>(full.size()));
    EXPECT_EQ(buf, full + std::string(1, '\0'));
}

// --- every layout both ways ------------------------------------------------------------------

// For every word whose request carries all its fields, fill each field with a distinct value,
// encode it as a reply and decode it again: each field must come back at its own position.
TEST(CodecLayouts, EveryFullLayout_ReplyRoundTrip)
{
    // Only plain layouts whose request carries every field are tested, so an encoded reply can be
    // compared with a decoded one field for field.
    CTRIProtIF codec;
    int tested = 0;
    for (uint16_t tag = 0; tag < TRI_TAG_COUNT; ++tag) {
        const TRI_LAYOUT& lay = g_aTRILayout[tag];
        if (lay.kind != TRI_LAY_PLAIN || lay.nFields == 0 || lay.nReqFields != lay.nFields)
            continue;
        if (tag == TRI_SPROG)
            continue;  // its line is no layout field
        tsROBMsg sent;
        std::memset(&sent, 0, sizeof sent);
        sent.tag = tag;
        sent.action = 0x20;
        sent.SetResult(0);
        for (unsigned f = 0; f < lay.nFields; ++f) {
            const TRI_FIELD& fd = lay.field[f];
            const int v = static_cast<int>(tag * 10 + f);
            switch (fd.type) {
            // The values are chosen to stress the encoding: integers alternate between 1000000 + v
            // and −v, unsigned values exceed 2^31, and decimal signs alternate. Text fields get
            // size − 1 letters, with their NUL left by the memset, while character fields are
            // filled to full width.
            case 'I': sent.SetI(fd.pos, (f % 2) ? -v : v + 1000000); break;
            case 'U': sent.SetU(fd.pos, 4000000000u + static_cast<unsigned>(v)); break;
            case 'D':
                sent.SetD(fd.pos, Dec(f % 2, static_cast<uint16_t>(v % 32768), static_cast<uint16_t>(f + 3)));
                break;
            case 'S':
                for (unsigned k = 0; k + 1 < fd.size; ++k)
                    sent.Bytes()[fd.pos + k] = static_cast<uint8_t>('A' + (k + f) % 26);
                break;
            case 'C':
                for (unsigned k = 0; k < fd.size; ++k)
                    sent.Bytes()[fd.pos + k] = static_cast<uint8_t>('a' + (k + f) % 26);
                break;
            }
        }
        // Encoded as a reply (action 0x20, result 0) so that decoding reads the parameters back.
        const std::string wire = EncodeToString(codec, sent);
        ASSERT_FALSE(wire.empty()) << _CmdStrTRI[tag];
        const DECODED d = DecodeWire(codec, wire);
        ASSERT_EQ(d.msg.tag, tag) << wire;
        for (unsigned f = 0; f < lay.nFields; ++f) {
            const TRI_FIELD& fd = lay.field[f];
            EXPECT_EQ(std::memcmp(d.msg.Bytes() + fd.pos, sent.Bytes() + fd.pos, fd.size), 0)
                << _CmdStrTRI[tag] << " field " << f << " at " << int(fd.pos) << ": " << wire;
        }
        ++tested;
    }
    // Requires more than 100 layouts to have been exercised, so a filter that skips everything
    // cannot pass silently.
    EXPECT_GT(tested, 100);
}

}  // namespace
