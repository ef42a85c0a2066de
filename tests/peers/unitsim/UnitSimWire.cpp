/*
 * Implements the emulator's side of the text protocol: a table of parameter layouts per command
 * word, splitting a receive buffer into messages, writing replies, and the values a unit reports
 * for fields nobody has set. Layouts() turns the text rows of m_aLayoutRows into a word-to-layout
 * map on first use. It then applies the key-count overrides, adds ghwconf and gswver, and gives
 * list words an empty layout if they have none. UnitSimLayout, UnitSimKnownWord and UnitSimWords
 * only read that map. UnitSimTakeMessage and UnitSimFormat are each other's reverse for one line,
 * and UnitSimDefaultToken checks m_aDefaultOverrides before falling back on the field type.
 */
#include "tests/peers/unitsim/UnitSimWire.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// Parameter layouts of every word the units know (except ghwconf and gswver), in parameter
// order: I integer, U unsigned, D decimal, Sn text field of n bytes, Cn n characters. A query
// word marked ":k" carries its first k fields as the address of what it asks for; a query
// without a mark carries none.
struct SLayoutRow {
    // Space-separated field codes shared by every word of the row, e.g. "I S17" gives an integer
    // and a 17-byte text field.
    const char* fields;
    // Space-separated words; a ":k" suffix sets the layout's key count and is cut from the stored
    // word.
    const char* words;
};
// Each word gets its own copy of its row's fields. If a word appeared in two rows, the later row
// would win, because the map entry is assigned again.
const SLayoutRow m_aLayoutRows[] = {
    {"", "aliverequest error srestart sclear sloadboot"},
    {"I",
     "sprog sloadapp sidentify gsystemdelay galivetime ggenrate gactrate grateadptsrc gwclkout gsyncterm "
     "goptfastmode gaeschstat gtempstatus glogoledint gsinefreq gswmodeip gbklock gsrenaip guniclkip "
     "gautorouteip gmaster gledint grotcount gpciechan gremote gfpppmmode salivetime ssystemdelay sgenrate "
     "srateadptsrc swclkout ssyncterm soptfastmode saeschstat slogoledint ssinefreq sswmodeip ssrenaip "
     "suniclkip sautorouteip smaster sledint sfpppmmode"},
    {"I I I",
     "gtotopertime gcuropertime gphdmode grtpretrgprio:2 gbkdomain gtxflowslot:2 grxflowslot:2 "
     "glevdetstate:2 glevdetstatus:2 gadinpmode:2 gadmute:2 gadphanpow:2 gadphase:2 gadsigdet:2 gadovldet:2 "
     "gadgrp:2 gdamute:2 gdasigdet:2 gdaovldet:2 gdacardet:2 gchpdamute:2 gchpdafilt:2 gaesrxsrcena:2 "
     "gaesinprate:2 gcifred:1 gcifinact:2 gcmadiinmode:2 gcifrate:2 gcifinchan:2 gccross:2 gcdelay:2 "
     "gdlcifrate:2 gkeymode:1 gfpppmch:1 sphdmode srtpretrgprio stxflowslot srxflowslot slevdetstate "
     "sadinpmode sadmute sadphanpow sadphase sadgrp sdamute schpdamute schpdafilt saesrxsrcena scifred "
     "scmadiinmode scdelay skeymode sfpppmch lgain lcsumcross"},
    {"S7 I S17", "gdevinfo sdevinfo"},
    {"I S17", "gdevid giflabel:1 sdevid siflabel"},
    {"I S16 S16 S16 S13", "gip"},
    {"I I",
     "gdevfeature:1 gmaininprate:1 gsyncprio:1 gsyncstat gmadiinmode:1 gmadiinchan:1 goptmode:1 goptred "
     "goptinact:1 ghlinkinmode:1 ghlinkoutmode:1 gcross:1 grtpreena:1 grtpresort:1 grtpretrgmode:1 "
     "grtprelen:1 grtpreactin:1 grtpreactinst:1 grxportrng gcifmode:1 gchlinkinmode:1 gchlinkoutmode:1 "
     "gcswmodeip:1 gcdntlock:1 gcsrenaip:1 gcsrcenaip:1 gcprefmastip:1 gcframeip:1 gclatencyip:1 "
     "gcmaxlatencyip:1 gdcifrate:1 gdcifchan:1 gkeystate:1 gledstate:1 gringledstate:1 gltadinpmode:1 "
     "gltadmute:1 gltadphanpow:1 gltadphase:1 gltdamute:1 ghpdamute:1 ghpdafilt:1 gltdacardet:1 "
     "gadatinmode:1 gcuradatinmode:1 gadatoutmode:1 sctelnet ssyncprio smadiinmode soptmode soptred "
     "shlinkinmode shlinkoutmode srtpreena srtpresort srtpretrgmode srtprelen srtpreactin scifmode "
     "schlinkinmode schlinkoutmode scswmodeip scsrenaip scsrcenaip scprefmastip skeystate sledstate "
     "sringledstate sltadinpmode sltadmute sltadphanpow sltadphase sltdamute shpdamute shpdafilt sadatinmode "
     "sadatoutmode lsumcross"},
    {"I C3", "gmaininpstatus:1 gdcifstatus:1"},
    {"I I I I", "gmadioutmode:1 smadioutmode"},
    {"I I", "gmadidsdmode:1 smadidsdmode"},
    {"I S17 I S17 S7 I S17", "gbrantlinkcon:1"},
    {"I",
     "gpsuconf gfanconf gdprefmastip gdframeip gdlatencyip gdmaxlatencyip gltmiclink gltdagain gmondamute "
     "stelnet spsuconf sfanconf sdprefmastip sltmiclink sltdagain smondamute"},
    {"I I", "gpsustatus:1 gfanstatus:1"},
    {"I S32 S32 S32", "gcrossip:2 scrossip"},
    {"I S17", "grtprename:1 srtprename"},
    {"I I I", "grtpreoutch:2 srtpreoutch"},
    {"I I I I",
     "grtpreinch:3 grtprintrgst:3 gcrrxflow:1 gembmode:3 grxsrcena:3 gsdirxaudrate:3 gcdntdomain:1 "
     "gcphdmode:1 gledcol:1 gswledcol:1 scross srtpreinch scrrxflow sembmode srxsrcena scphdmode sledcol "
     "sswledcol lcbiquad lrtprintrg"},
    {"I I S17",
     "grtpreinname:2 glabel:2 gsdiiflabel:2 gciflabel:2 gdlciflabel:2 srtpreinname slabel ssdiiflabel "
     "sciflabel sdlciflabel"},
    {"I I I I I I", "grtprintrg:3 srtprintrg"},
    {"D", "gsinelev ssinelev"},
    {"I I D I I", "ggain:2 sgain"},
    {"I I I D I I", "gsumcross:1 ssumcross"},
    {"I S16 S16 S16 S16 S13", "gbkip gbksecip"},
    {"S32", "gbkname sbkname"},
    {"S32 I", "gprefmastip:1 gmaxlatencyip:1 gframeip:1 glatencyip:1 sprefmastip"},
    {"I C31", "guniclkstip"},
    {"S32 I I I I", "grtcapsip:1"},
    {"I I S16 I", "gcrtxflow:1 scrtxflow"},
    {"I I D I D I", "glevdetthres:2 slevdetthres"},
    {"U", "gppmid sppmdelete"},
    {"U I I", "gppmchn:2 sppmchn"},
    {"U I I I", "gppmextchn:2 sppmextchn"},
    {"U I", "gppmenable:1 sppmenable"},
    {"U S16 I I I I I", "gppminfo:1"},
    {"I I", "gadbrdtype:1 gdadsdfilter:1 sdadsdfilter"},
    {"I I D",
     "gadmiclevel:2 gadlinelevel:2 gadinstlevel:2 gdaoutlevel:2 gchpdaoutlevel:2 sadmiclevel sadlinelevel "
     "sadinstlevel sdaoutlevel schpdaoutlevel"},
    {"I I I", "gembena:2 gtxsrcrate:2 gcmadirxsrcena:2 sembena stxsrcrate scmadirxsrcena"},
    {"I I I I I", "gsdirxstat:2 gcrtcapsip:1 sccross"},
    {"I I I I I I I I", "gsdirxaudstat:3"},
    {"I I C3", "gaesinpstatus:2 gcifstatus:2 gdlcifstatus:2"},
    {"I I I I I", "gcmadioutmode:2 scmadioutmode"},
    {"I I I", "gcmadidsdmode:2 scmadidsdmode"},
    {"I I I I", "gcmaditxsrcmode:2 scmaditxsrcmode"},
    {"I I I S51", "gcbiquad:3 scbiquad"},
    {"I I I I D I I", "gcsumcross:2 scsumcross"},
    {"I I S16 S16 S16 S16 S13", "gcdntip:1 gcdntsecip:1"},
    {"I S32", "gcdntname:1 scdntname"},
    {"I I S51", "gbiquad:2 sbiquad"},
    {"I I", "gdelay:1 sdelay"},
    {"I I I I", "gdrtcapsip"},
    {"I D",
     "gltadmiclevel:1 gltadinstlevel:1 gltadlinelevel:1 gltdaoutlevel:1 ghpdaoutlevel:1 sltadmiclevel "
     "sltadinstlevel sltadlinelevel sltdaoutlevel shpdaoutlevel"},
    {"D", "gmondaoutlevel smondaoutlevel"},
    {"I I S17 S14 S7 I", "sboardinfo"},
    {"I S16 S16 S16", "sip"},
    {"I S16 S16 S16 S16", "sbkip sbksecip"},
    {"S32 I I", "sperformip"},
    {"S16 I U I I I", "sppmcreate"},
    {"I I S16 S16 S16 S16", "scdntip scdntsecip"},
    {"I I I", "scperformip"},
    {"I I", "sdperformip"},
    {"I I I", "lbiquad"},
    {"C2 C3 C5", "scmd"},
};

// Store-filling list words: their replies carry the header fields and then the items.
const char* const m_aListWords[] = {
    "lcross",        "lccross",       "lsyncprio",     "lmaininpstatus", "lmaininprate",  "llabel",
    "llevdetstate",  "llevdetstatus", "lcdelay",       "ldelay",         "lrtpreena",     "lrtpresort",
    "lrtpretrgmode", "lrtpreactin",   "lrtpreactinst", "lrtpreoutch",    "lrtpretrgprio", "lrtpreinch",
    "lrtprintrgst",  "lrtprename",    "lrtpreinname",  "lppmid",
};

// Query words whose address differs from the count the layouts suggest: the biquad queries
// also carry a rate code, which is part of the answer, not of the address.
struct SKeyOverride {
    // Query word whose key count replaces the one from its ":k" mark.
    const char* word;
    // Number of leading fields that form the query's address.
    uint32_t keys;
};
// Applied after all rows are read, so gbiquad goes from the row's :2 to 1 and gcbiquad from :3 to
// 2.
const SKeyOverride m_aKeyOverrides[] = {{"gbiquad", 1}, {"gcbiquad", 2}};

// Values a unit reports before anybody set them, where 0 would lie outside the parameter's
// range: rate codes and a few selectors count from 1, channel counts, Dante latencies and frame
// sizes, the sine frequency, clip levels and trigger priorities have factory settings.
struct SDefaultOverride {
    // Query word the default belongs to.
    const char* word;
    // Zero-based position among all the word's fields, address fields included.
    std::size_t index;
    // Token sent as it stands, quotes included for text fields.
    const char* token;
};
// Searched in order and the first entry matching both word and index wins. Words and indexes not
// listed fall back to the type-based default.
const SDefaultOverride m_aDefaultOverrides[] = {
    {"ggenrate", 0, "2"},
    {"gactrate", 0, "2"},
    {"gmaininprate", 1, "2"},
    {"gcifrate", 2, "2"},
    {"gdlcifrate", 2, "2"},
    {"gaesinprate", 2, "1"},
    {"gsinefreq", 0, "1000"},
    {"gpciechan", 0, "64"},
    {"gmadiinchan", 1, "64"},
    {"gcifinchan", 2, "64"},
    {"gdcifchan", 1, "128"},
    {"grtpretrgprio", 2, "1"},
    {"grtprintrg", 5, "1"},
    {"gbrantlinkcon", 2, "1"},
    {"gbrantlinkcon", 5, "1"},
    {"gadlinelevel", 2, "18.00"},
    {"gltadlinelevel", 1, "18.00"},
    {"gframeip", 1, "16"},
    {"gdframeip", 0, "16"},
    {"gcframeip", 1, "16"},
    {"glatencyip", 1, "1000"},
    {"gdlatencyip", 0, "1000"},
    {"gclatencyip", 1, "1000"},
    {"gmaxlatencyip", 1, "100000"},
    {"gdmaxlatencyip", 0, "100000"},
    {"gcmaxlatencyip", 1, "100000"},
    {"grtcapsip", 1, "64"},
    {"grtcapsip", 2, "64"},
    {"grtcapsip", 3, "64"},
    {"grtcapsip", 4, "64"},
    {"gdrtcapsip", 0, "64"},
    {"gdrtcapsip", 1, "64"},
    {"gdrtcapsip", 2, "64"},
    {"gdrtcapsip", 3, "64"},
    {"gcrtcapsip", 1, "64"},
    {"gcrtcapsip", 2, "64"},
    {"gcrtcapsip", 3, "64"},
    {"gcrtcapsip", 4, "64"},
    {"gdcifrate", 1, "1"},
    {"grateadptsrc", 0, "1"},
    {"gledint", 0, "1"},
    {"gkeymode", 1, "1"},
    {"gcmaditxsrcmode", 3, "1"},
    {"grtprintrg", 3, "1"},
    {"gmaininpstatus", 1, "a"},
    {"gdcifstatus", 1, "a"},
    {"gcifstatus", 2, "a"},
    {"gdlcifstatus", 2, "a"},
    {"gaesinpstatus", 2, "a"},
    // The emulated analog input cards are Mic/Line cards.
    {"gadbrdtype", 1, "1"},
    // An equaliser band that passes everything.
    {"gbiquad", 2, "'3f800000000000000000000000000080000000008000000000'"},
    {"gcbiquad", 3, "'3f800000000000000000000000000080000000008000000000'"},
};

// Each item's first character is the type and the digits after it the size: "S17" gives {'S', 17},
// "I" gives {'I', 0}. An empty row text gives no fields.
std::vector<SUnitSimField> ParseFields(const char* text)
{
    std::vector<SUnitSimField> fields;
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        SUnitSimField field;
        field.type = item[0];
        field.size = item.size() > 1 ? static_cast<uint32_t>(std::strtoul(item.c_str() + 1, nullptr, 10)) : 0;
        fields.push_back(field);
    }
    return fields;
}

// Built once, on first use; read-only afterwards.
const std::map<std::string, SUnitSimLayout>& Layouts()
{
    // A function-local static is initialised once, even with several threads. The order matters:
    // rows first, then key overrides, then ghwconf and gswver, which replace any row entry, and
    // list words last.
    static const std::map<std::string, SUnitSimLayout> layouts = [] {
        std::map<std::string, SUnitSimLayout> map;
        for (const SLayoutRow& row : m_aLayoutRows) {
            const std::vector<SUnitSimField> fields = ParseFields(row.fields);
            std::istringstream in(row.words);
            std::string item;
            while (in >> item) {
                SUnitSimLayout layout;
                layout.fields = fields;
                const std::size_t colon = item.find(':');
                if (colon != std::string::npos) {
                    layout.keyCount =
                        static_cast<uint32_t>(std::strtoul(item.c_str() + colon + 1, nullptr, 10));
                    item.resize(colon);
                }
                map[item] = layout;
            }
        }
        // operator[] would add an empty layout for a missing word, but both override words appear
        // in the rows.
        for (const SKeyOverride& o : m_aKeyOverrides)
            map[o.word].keyCount = o.keys;
        // Card number, then status, part number and serial number of the module.
        map["ghwconf"] = SUnitSimLayout{{{'I', 0}, {'I', 0}, {'S', 17}, {'S', 14}}, 1};
        // Card number, then up to five (name, version) pairs.
        SUnitSimLayout swver{{{'I', 0}}, 1};
        // Ten text fields after the card number make five (name, version) pairs; key count 1 makes
        // the card number the address.
        for (int i = 0; i < 10; ++i)
            swver.fields.push_back({'S', 17});
        map["gswver"] = swver;
        // List words get an empty layout (no fields, no keys) only if the rows do not already give
        // one. lgain, lbiquad and the other list words named in the rows keep their layouts.
        for (const char* word : m_aListWords) {
            if (map.find(word) == map.end())
                map[word] = SUnitSimLayout{};
        }
        return map;
    }();
    return layouts;
}

// Accepts an optional '-' followed by digits only: no '+', no spaces, and "-" alone is rejected.
// The cap of 11 characters, a sign and ten digits, keeps the accumulation in int64 from
// overflowing.
bool ParseSigned(const std::string& text, int32_t& value)
{
    if (text.empty() || text.size() > 11)
        return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
    }
    value = static_cast<int32_t>(text[0] == '-' ? -v : v);
    return true;
}

}  // namespace

// Every word with a layout counts: the rows, ghwconf, gswver and the list words.
bool UnitSimKnownWord(const std::string& word)
{
    return Layouts().count(word) != 0;
}

// Sorted because std::map keeps its keys in order.
std::vector<std::string> UnitSimWords()
{
    std::vector<std::string> words;
    for (const auto& entry : Layouts())
        words.push_back(entry.first);
    return words;
}

// The pointer refers into the static map and stays valid for the rest of the program.
const SUnitSimLayout* UnitSimLayout(const std::string& word)
{
    const auto& map = Layouts();
    auto it = map.find(word);
    return it == map.end() ? nullptr : &it->second;
}

// "gain,,1," gives {"gain", "1"}, so an empty parameter cannot be sent. Quotes are not treated
// specially, so a comma inside quoted text also splits it.
std::vector<std::string> UnitSimTokens(const std::string& body)
{
    std::vector<std::string> tokens;
    std::string current;
    for (char c : body) {
        if (c == ',') {
            if (!current.empty())
                tokens.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        tokens.push_back(current);
    return tokens;
}

bool UnitSimTakeMessage(const std::string& buf, std::size_t& pos, SUnitSimMsg& msg, bool& decoded)
{
    static const char* const starts = "!%&:?";
    // Bytes in front of the first start character are skipped by the pos update below, whether or
    // not a message follows.
    const std::size_t first = buf.find_first_of(starts, pos);
    if (first == std::string::npos) {
        pos = buf.size();
        return false;
    }
    pos = first;
    const std::size_t cr = buf.find('\r', first);
    // pos now points at the start character, so the next call, after more bytes have arrived,
    // scans again from there.
    if (cr == std::string::npos)
        return false;
    // Reset so no field from an earlier message remains when decoding stops early.
    msg = SUnitSimMsg{};
    msg.raw = buf.substr(first, cr - first);
    // Moved behind the CR before decoding, so a malformed message is consumed and cannot block the
    // buffer.
    pos = cr + 1;
    decoded = false;

    msg.start = msg.raw[0];
    std::string body = msg.raw.substr(1);
    // Only a programming line carries a '#' text; names may hold a '#' of their own.
    if (body.compare(0, 6, "sprog,") == 0) {
        // "%sprog,1#data" gives text "data" and leaves "sprog,1" to be split into tokens.
        const std::size_t hash = body.find('#');
        if (hash != std::string::npos) {
            msg.hasText = true;
            msg.text = body.substr(hash + 1);
            body.resize(hash);
        }
    }
    std::vector<std::string> tokens = UnitSimTokens(body);
    // An empty body or a word over 24 characters is taken but left undecoded.
    if (tokens.empty() || tokens[0].size() > 24)
        return true;
    msg.word = tokens[0];
    std::size_t next = 1;
    // Replies and reports carry the result as the second token; if it is missing or not a plain
    // integer, decoding stops.
    if (msg.start == ':' || msg.start == '!') {
        if (tokens.size() < 2 || !ParseSigned(tokens[1], msg.result))
            return true;
        msg.hasResult = true;
        next = 2;
    }
    msg.params.assign(tokens.begin() + static_cast<std::ptrdiff_t>(next), tokens.end());
    // A last parameter starting with '*' must be a message number from 1 to 65535. "*0" or "*x"
    // leaves the whole message undecoded. back()[0] is valid because tokens are never empty.
    if (!msg.params.empty() && msg.params.back()[0] == '*') {
        int32_t number = 0;
        if (!ParseSigned(msg.params.back().substr(1), number) || number <= 0 || number > 65535)
            return true;
        msg.msgNo = static_cast<uint32_t>(number);
        msg.params.pop_back();
    }
    decoded = true;
    return true;
}

std::string UnitSimFormat(char start, const std::string& word, int32_t result,
                          const std::vector<std::string>& params, uint32_t msgNo)
{
    // UnitSimFormat(':', "gdevid", 0, {"1", "'X'"}, 7) gives ":gdevid,0,1,'X',*7\r". For '?', '&'
    // and '%' the result is left out, and msgNo 0 writes no number.
    std::string out(1, start);
    out += word;
    if (start == ':' || start == '!')
        out += "," + std::to_string(result);
    for (const std::string& p : params)
        out += "," + p;
    if (msgNo != 0)
        out += ",*" + std::to_string(msgNo);
    out += '\r';
    return out;
}

std::string UnitSimDefaultToken(const std::string& word, std::size_t index, const SUnitSimField& field)
{
    for (const SDefaultOverride& o : m_aDefaultOverrides) {
        // Index is checked first so most entries are skipped without a string comparison.
        if (o.index == index && word == o.word)
            return o.token;
    }
    switch (field.type) {
    case 'D': return "0.00";
    // An empty quoted text. 'I', 'U' and 'C' fields all fall to "0".
    case 'S': return "''";
    default: return "0";
    }
}

std::string UnitSimUnquote(const std::string& token)
{
    // "x'abc'y" gives "abc". A token with no quote gives an empty string.
    const std::size_t open = token.find('\'');
    if (open == std::string::npos)
        return std::string();
    // Without a closing quote the text runs to the end: "'abc" gives "abc".
    const std::size_t close = token.find('\'', open + 1);
    return token.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

std::string UnitSimDecimal(double value)
{
    // The sign is kept apart and written only if the rounded value is nonzero, so -0.004 gives
    // "0.00", not "-0.00".
    const bool negative = value < 0.0;
    // lround rounds half away from zero: -6.505 becomes 651 hundredths, written "-6.51".
    const long hundredths = std::lround(std::fabs(value) * 100.0);
    char text[32];
    std::snprintf(text, sizeof(text), "%s%ld.%02ld", negative && hundredths != 0 ? "-" : "", hundredths / 100,
                  hundredths % 100);
    return text;
}

uint32_t UnitSimVersionNumber(const std::string& text)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
    return a * 1000000u + b * 10000u + c * 100u + d;
}
