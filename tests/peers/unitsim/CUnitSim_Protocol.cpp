// What a unit says: discovery and echo answers, the text protocol's replies and reports, meter
// datagrams. Runs on the emulator thread.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <sys/socket.h>

#include "shared/BoardParts.h"
#include "tests/peers/unitsim/CUnitSimImpl.h"

namespace {

// Result code sent in place of 0 when a request is refused, malformed or names an unknown word; it
// is also the only answer a '%' set gets to such a failure.
constexpr int32_t kResultBad = 1;  // the unit could not carry the request out
constexpr uint32_t kMaxStreams = 8;
constexpr uint32_t kMaxListItems = 2048;
// A datagram equal to exactly these ten bytes is sent back unchanged as the echo answer; any other
// length or content is treated as a command.
const char kEchoProbe[10] = {10, 0, 'Z', 'E', 'L', ' ', 'E', 'c', 'h', 'o'};

// The most characters of its name a unit keeps.
constexpr std::size_t kNameChars = 16;

// Matches whole words only and is case-sensitive, so "tri" or "TRI2" is not in {"TRI"}.
bool IsOneOf(const std::string& text, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (text == n)
            return true;
    }
    return false;
}

bool IsTriFamily(const std::string& t)
{
    return IsOneOf(t, {"KALO", "MIRA", "TRI", "QUA", "QUAS", "LYRA"});
}

bool IsSabaGroup(const std::string& t)
{
    return IsOneOf(t, {"SABA", "VOLHUB", "NOVA", "LYRAII", "MIRHUB", "ZENHUB"});
}

// Base 10 with no error check: text that is not a number gives 0 and trailing characters are
// ignored, so "12abc" reads as 12.
long ToLong(const std::string& token)
{
    return std::strtol(token.c_str(), nullptr, 10);
}

// Joins the first `count` tokens with commas to form a store key, stopping early when fewer tokens
// exist: {"1","5","x"} with count 2 gives "1,5".
std::string JoinKeys(const std::vector<std::string>& tokens, std::size_t count)
{
    std::string key;
    for (std::size_t i = 0; i < count && i < tokens.size(); ++i)
        key += (i ? "," : "") + tokens[i];
    return key;
}

// Dotted text of an IPv4 address, used when a unit reports the local address of the connection it
// was reached on.
std::string LocalText(const in_addr& addr)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr, text, sizeof(text));
    return text;
}

// Adds single quotes without escaping, so a quote inside the text passes through as is.
std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

// Builds a present module (hwStatus 1) whose type is the board's part number with "-01" added.
SUnitSimSlot Board(VL_BOARD_KIND kind, const std::string& serial,
                   std::vector<std::pair<std::string, std::string>> versions)
{
    SUnitSimSlot slot;
    slot.hwStatus = 1;
    slot.type = std::string(BoardPart(kind)) + "-01";  // the revision behind the part number
    slot.serial = serial;
    slot.versions = std::move(versions);
    return slot;
}

// The store key of a query word's address; list words name the query word of their items.
uint32_t KeyCountOf(const std::string& word)
{
    // Swaps the first letter for 'g', so "sgain", "ggain" and "lgain" all look up the "ggain"
    // layout; a word with no layout has no key fields (0).
    const SUnitSimLayout* layout = UnitSimLayout("g" + word.substr(1));
    return layout ? layout->keyCount : 0;
}

// How a list request addresses its items. The request carries `group` leading fields that
// stay as they are, then the address of the first item in `radix.size() + 1` fields whose
// inner fields count 1..radix[i]; the last field is the count. Item i is the first item's
// flat position plus i, addressed again in the same fields.
struct SListDef {
    // The list word as the client sends it.
    const char* word;
    const char* itemWord;  // query word whose answer each item is
    // True: each item goes out as its own itemWord answer before the final list reply; false: each
    // item's first non-key field is collected into the list reply itself.
    bool ordinary;         // answered item by item with itemWord messages
    // Number of leading request fields copied unchanged into every item's key.
    uint32_t group;
    // Sizes of the inner address fields; empty means the address is a single counter.
    std::vector<uint32_t> radix;
};
// Looked up by exact word in HandleList; a list word absent from here and not handled earlier
// there is refused.
const SListDef m_aListDefs[] = {
    {"lcross", "gcross", false, 0, {}},
    {"lsyncprio", "gsyncprio", false, 0, {}},
    {"lmaininpstatus", "gmaininpstatus", false, 0, {}},
    {"lmaininprate", "gmaininprate", false, 0, {}},
    {"llabel", "glabel", false, 1, {}},
    {"llevdetstate", "glevdetstate", false, 1, {}},
    {"llevdetstatus", "glevdetstatus", false, 1, {}},
    {"lccross", "gccross", false, 0, {2048}},
    {"lcdelay", "gcdelay", false, 0, {128}},
    {"ldelay", "gdelay", false, 0, {}},
    {"lrtpreena", "grtpreena", false, 0, {}},
    {"lrtpresort", "grtpresort", false, 0, {}},
    {"lrtpretrgmode", "grtpretrgmode", false, 0, {}},
    {"lrtpreactin", "grtpreactin", false, 0, {}},
    {"lrtpreactinst", "grtpreactinst", false, 0, {}},
    {"lrtprename", "grtprename", false, 0, {}},
    {"lrtpreoutch", "grtpreoutch", false, 0, {256}},
    {"lrtpretrgprio", "grtpretrgprio", false, 0, {4}},
    {"lrtpreinname", "grtpreinname", false, 0, {4}},
    {"lrtpreinch", "grtpreinch", false, 0, {4, 256}},
    {"lrtprintrgst", "grtprintrgst", false, 0, {4, 4}},
    {"lgain", "ggain", true, 1, {}},
    {"lsumcross", "gsumcross", true, 0, {}},
    {"lcsumcross", "gcsumcross", true, 0, {256}},
    {"lrtprintrg", "grtprintrg", true, 0, {4, 4}},
};

// Address fields of flat position pos, counting from 1 in every field.
std::vector<std::string> Unflatten(uint64_t pos, const std::vector<uint32_t>& radix)
{
    // Fills fields from the last one backwards, each taking pos modulo its radix; whatever is left
    // goes to the first field. With radix {4, 256} and pos 300: last field 300 % 256 + 1 = 45, pos
    // 1; middle 1 % 4 + 1 = 2, pos 0; first 1, giving {"1","2","45"}.
    std::vector<std::string> fields(radix.size() + 1);
    for (std::size_t i = radix.size(); i > 0; --i) {
        fields[i] = std::to_string(pos % radix[i - 1] + 1);
        pos /= radix[i - 1];
    }
    // The first field has no radix, so it is never wrapped and only grows with pos.
    fields[0] = std::to_string(pos + 1);
    return fields;
}

// Set words that carry the values of two query words: the performance settings of the
// Dante interface (frames per packet, then latency), with the host text or card number first.
struct SSplitSet {
    // A set word may appear in several rows; StoreSet handles each of them and stores one query
    // entry per row.
    const char* setWord;
    const char* queryWord;
    // Indexes into the set's parameters, in the order the query entry wants them; a row whose
    // indexes are not all present is not stored.
    std::vector<std::size_t> fields;  // the set's parameters that make the query's answer
};
// Example: "sperformip" with {host, 4, 1} stores {host, 4} as "gframeip" and {host, 1} as
// "glatencyip"; "sdperformip" has no host, so it stores {p0} and {p1}.
const SSplitSet m_aSplitSets[] = {
    {"sperformip", "gframeip", {0, 1}},   {"sperformip", "glatencyip", {0, 2}},
    {"sdperformip", "gdframeip", {0}},    {"sdperformip", "gdlatencyip", {1}},
    {"scperformip", "gcframeip", {0, 1}}, {"scperformip", "gclatencyip", {0, 2}},
};

// The fast gain word: side "c" inputs or "d" outputs, channel and gain word in hexadecimal.
// The word is a 14-bit signed mantissa in 1/1024 over a 6-bit exponent biased by 32; 0 mutes.
// Gives the "ggain" parameters it stands for, keeping what the word does not carry.
bool FastGain(const std::vector<std::string>& p, std::vector<std::string>& gain)
{
    // Anything but "c" or "d" on the side, or fewer than three parameters, is refused and the
    // caller keeps its old entry.
    if (p.size() < 3 || (p[0] != "c" && p[0] != "d"))
        return false;
    const unsigned long channel = std::strtoul(p[1].c_str(), nullptr, 16);
    // Only the low 20 bits count: 14 bits of mantissa over 6 bits of exponent.
    const unsigned long word = std::strtoul(p[2].c_str(), nullptr, 16) & 0xFFFFFu;
    const std::string side = p[0] == "c" ? "0" : "1";
    // An entry that is empty or short starts from defaults of 0.00 gain, not inverted, not muted.
    if (gain.size() < 5)
        gain.assign({side, "", "0.00", "0", "0"});
    gain[0] = side;
    // The channel in the word counts from 0; the stored entry counts from 1, so "c", "4" becomes
    // side "0", channel "5".
    gain[1] = std::to_string(channel + 1);
    if (word == 0) {
        // A zero word mutes and leaves the stored gain and polarity as they were.
        gain[4] = "1";
        return true;
    }
    long mantissa = static_cast<long>(word >> 6);
    // Sign-extends bit 13, so 0x3C00 reads as -1024.
    if (mantissa & 0x2000)
        mantissa -= 0x4000;
    const long exponent = static_cast<long>(word & 0x3F) - 32;
    const double m = std::fabs(static_cast<double>(mantissa)) / 1024.0;
    // A nonzero word whose mantissa is 0 has no gain in decibels and is refused.
    if (m <= 0.0)
        return false;
    // 6.0206 times the base-2 logarithm is 20·log10 of m·2^exponent. Word 0x10020 gives mantissa
    // 1024 (m = 1.0) and exponent 0, so 0 dB; word 0x10021 gives exponent 1, so about 6.02 dB.
    gain[2] = UnitSimDecimal(6.0206 * (static_cast<double>(exponent) + std::log10(m) / 0.30103));
    // The mantissa's sign becomes the polarity field, and a nonzero word always clears the mute.
    gain[3] = mantissa < 0 ? "1" : "0";
    gain[4] = "0";
    return true;
}

// Scales and rounds to the nearest integer, then clamps to [lo, hi] before narrowing to 16 bits.
int16_t Fixed(float value, float scale, int32_t lo, int32_t hi)
{
    const long v = std::lround(static_cast<double>(value) * scale);
    return static_cast<int16_t>(std::clamp<long>(v, lo, hi));
}

}  // namespace

// ---------------------------------------------------------------- unit model

uint32_t CUnitSim::CardSlotCount(const std::string& devType)
{
    // Counts are chosen by device type alone; any type not named here gets 22.
    if (IsOneOf(devType, {"PEN", "PENMOD"}))
        return 1;
    if (IsTriFamily(devType) || devType == "LYRAST")
        return 19;
    return 22;
}

std::vector<std::pair<uint32_t, SUnitSimSlot>> CUnitSim::DefaultSlots(const std::string& devType,
                                                                      const std::string& firmware,
                                                                      const std::string& serial)
{
    std::vector<std::pair<uint32_t, SUnitSimSlot>> list;
    // Module serials are the unit serial's first eight characters plus a suffix naming the board.
    const std::string s = serial.substr(0, 8);
    if (IsOneOf(devType, {"PEN", "PENMOD"})) {
        list.push_back(
            {0, Board(BOARD_MAIN_PEN, s + "M", {{"cpufw", firmware.empty() ? "0.0.0.12" : firmware}})});
        return list;
    }
    const std::string fw = firmware.empty() ? "2.3.1.5" : firmware;
    const std::vector<std::pair<std::string, std::string>> main = {{"cpufw", fw}, {"recovery", "1.1.0.1"}};
    const std::vector<std::pair<std::string, std::string>> card = {{"cardfw", "1.0.0.7"}};
    if (devType == "LYRAST") {
        list.push_back({0, Board(BOARD_MAIN_LYRAST, s + "M", main)});
        return list;
    }
    if (IsSabaGroup(devType)) {
        // Slot indexes are positions in the module list, reported as card numbers two higher by
        // HwConfParams.
        list.push_back({0, Board(devType == "LYRAII" ? BOARD_MAIN_LYRAII : BOARD_MAIN_SABA, s + "M", main)});
        list.push_back({7, Board(BOARD_AD_MIC, s + "C1", card)});
        list.push_back({8, Board(BOARD_DA, s + "C2", card)});
        return list;
    }
    // TRI family and unknown types.
    list.push_back({0, Board(BOARD_MAIN_KALO, s + "M", main)});
    list.push_back({2, Board(BOARD_FRONT_PANEL, s + "F", {{"fpfw", "1.0.0.3"}})});
    list.push_back({7, Board(BOARD_AD_MIC, s + "C1", card)});
    list.push_back({8, Board(BOARD_DA, s + "C2", card)});
    // The network module is built by hand because its part number comes from kDanteModulePart
    // rather than a board kind.
    SUnitSimSlot dante;
    dante.hwStatus = 1;
    dante.type = std::string(kDanteModulePart) + "-01";
    dante.serial = s + "D";
    dante.versions = {{"swtessa", "3.10.2.4"}};
    list.push_back({16, dante});
    return list;
}

std::string CUnitSim::CImpl::DiscoveryReply(const SSimUnit& u) const
{
    // The seven fields in order: 0, protocol flag, unit id, quoted name, quoted type, field5,
    // quoted serial; the reply ends in '\r'.
    return ":edev,0," + std::to_string(u.cfg.protocolFlag) + "," + std::to_string(u.cfg.unitId) + "," +
           Quote(u.cfg.name) + "," + Quote(u.cfg.devType) + "," + std::to_string(u.cfg.field5) + "," +
           Quote(u.cfg.serial) + "\r";
}

std::vector<std::string> CUnitSim::CImpl::HwConfParams(const SSimUnit& u, int32_t card) const
{
    std::vector<std::string> p{std::to_string(card)};
    // Only cards 2 to 23 have modules; any other card number is answered with the card number
    // alone.
    if (card < 2 || card > 23)
        return p;
    const std::size_t slot = static_cast<std::size_t>(card - 2);
    // A card inside that range with no module behind it reports status 0 and empty type and
    // serial.
    if (slot >= u.modules.size()) {
        p.insert(p.end(), {"0", "''", "''"});
        return p;
    }
    const SUnitSimSlot& s = u.modules[slot];
    p.insert(p.end(), {std::to_string(s.hwStatus), Quote(s.type), Quote(s.serial)});
    return p;
}

std::vector<std::string> CUnitSim::CImpl::SwVerParams(const SSimUnit& u, int32_t card) const
{
    std::vector<std::string> p{std::to_string(card)};
    // Unlike HwConfParams there is no upper card limit here; the module list's size alone bounds
    // it.
    if (card < 2 || static_cast<std::size_t>(card - 2) >= u.modules.size())
        return p;
    const SUnitSimSlot& s = u.modules[static_cast<std::size_t>(card - 2)];
    // At most five name/version pairs, each name and version quoted.
    for (std::size_t i = 0; i < s.versions.size() && i < 5; ++i) {
        p.push_back(Quote(s.versions[i].first));
        p.push_back(Quote(s.versions[i].second));
    }
    return p;
}

// ---------------------------------------------------------------- output

void CUnitSim::CImpl::Reply(SSimConn& c, const std::string& bytes)
{
    // Output to a closed connection is dropped.
    if (c.fd < 0)
        return;
    // Appends to the pending output first so that FlushConn sends it after anything queued
    // earlier.
    c.out += bytes;
    FlushConn(c);
}

void CUnitSim::CImpl::SendAll(SSimUnit& u, const std::string& bytes, const SSimConn* except)
{
    for (SSimConn& c : u.conns) {
        // Skips the connection that caused the report and any connection that is closing for a
        // restart.
        if (&c != except && !c.closeAfterFlush)
            Reply(c, bytes);
    }
}

// ---------------------------------------------------------------- UDP

void CUnitSim::CImpl::HandleDatagram(std::size_t ui, const SSimEndpoint& ep, const std::string& data,
                                     const sockaddr_in& from, const in_addr* localDst, bool& echoed)
{
    SSimUnit& u = units[ui];
    // The probe is matched on exact size and bytes before any other command is tried.
    if (data.size() == sizeof(kEchoProbe) && std::memcmp(data.data(), kEchoProbe, sizeof(kEchoProbe)) == 0) {
        // One echo per datagram, whichever unit of the address answers.
        if (u.answerEcho && !echoed) {
            SendUdp(ep, u, from.sin_addr, ntohs(from.sin_port), data, localDst);
            echoed = true;
        }
        return;
    }
    // Discovery is answered only when nothing follows "?edev" except an optional "\r" or "\r\0".
    if (data.compare(0, 5, "?edev") == 0) {
        const std::string rest = data.substr(5);
        // The reply goes to the unit's configured reply port on the sender's address, not to the
        // port the request came from, and a reply port of 0 or less turns discovery off.
        if ((rest.empty() || rest == "\r" || rest == std::string("\r\0", 2)) && u.answerDiscovery &&
            u.cfg.replyPort > 0)
            SendUdp(ep, u, from.sin_addr, static_cast<uint16_t>(u.cfg.replyPort), DiscoveryReply(u),
                    localDst);
        return;
    }
    // Network settings for one serial number: the unit takes them (it keeps its sockets).
    if (data.compare(0, 5, "%eip,") == 0 && !data.empty() && data.back() == '\r') {
        const std::vector<std::string> t = UnitSimTokens(data.substr(1, data.size() - 2));
        // The second token must name this unit's serial once unquoted; tokens 2 to 5 are stored as
        // an "sip" set.
        if (t.size() >= 6 && UnitSimUnquote(t[1]) == u.cfg.serial)
            StoreSet(u, "sip", {t[2], t[3], t[4], t[5]});
    }
}

// ---------------------------------------------------------------- TCP

void CUnitSim::CImpl::StoreSet(SSimUnit& u, const std::string& word, const std::vector<std::string>& params)
{
    // The store key drops the first letter, so a one-letter word has no name to store under.
    if (word.size() < 2)
        return;
    if (word == "sdevinfo") {
        if (!params.empty())
            u.cfg.devType = UnitSimUnquote(params[0]);
        if (params.size() > 1)
            u.cfg.modelNumber = static_cast<uint32_t>(ToLong(params[1]));
        if (params.size() > 2)
            u.cfg.serial = UnitSimUnquote(params[2]);
        return;
    }
    // A "gdevid" answer (received as a set) updates the same fields as "sdevid".
    if (word == "sdevid" || word == "gdevid") {
        if (!params.empty())
            u.cfg.unitId = static_cast<uint32_t>(ToLong(params[0]));
        // A unit keeps as much of its name as its "gdevid" and discovery replies carry.
        if (params.size() > 1)
            u.cfg.name = UnitSimUnquote(params[1]).substr(0, kNameChars);
        return;
    }
    bool split = false;
    // Split set words are stored only as their query words, never under their own name.
    for (const SSplitSet& row : m_aSplitSets) {
        if (word != row.setWord)
            continue;
        split = true;
        std::vector<std::string> part;
        for (std::size_t f : row.fields) {
            if (f < params.size())
                part.push_back(params[f]);
        }
        // Recurses with a query word; StoreSet drops its first letter as for any word.
        if (part.size() == row.fields.size())
            StoreSet(u, row.queryWord, part);
    }
    if (split)
        return;
    if (word == "scmd") {
        if (params.size() < 3)
            return;
        // Any side but "c" counts as outputs here; FastGain still refuses sides other than "c" and
        // "d".
        const std::string side = params[0] == "c" ? "0" : "1";
        const std::string channel = std::to_string(std::strtoul(params[1].c_str(), nullptr, 16) + 1);
        // Looked up under "gain", the same entry name "sgain" and "ggain" use, keyed as side then
        // channel from 1, e.g. "0,5". Indexing creates the entry even when FastGain then refuses
        // the word.
        std::vector<std::string>& gain = u.store["gain"][side + "," + channel];
        // The word is decoded into a copy so a refused word leaves the stored gain unchanged.
        std::vector<std::string> next = gain;
        if (FastGain(params, next))
            gain = next;
        return;
    }
    // A set word with fewer parameters than its query word's key fields is ignored.
    const uint32_t keys = KeyCountOf(word);
    if (params.size() < keys)
        return;
    // Keyed by the first `keys` parameters, so "sgain 0,5,-3.00" and "sgain 0,6,..." are separate
    // entries.
    std::vector<std::string>& stored = u.store[word.substr(1)][JoinKeys(params, keys)];
    // Grows but never shrinks: a shorter set overwrites only the leading fields and keeps the rest
    // from an earlier, longer set.
    if (stored.size() < params.size())
        stored.resize(params.size());
    std::copy(params.begin(), params.end(), stored.begin());
}

std::vector<std::string> CUnitSim::CImpl::QueryAnswer(const SSimUnit& u, const std::string& word,
                                                      const std::vector<std::string>& request) const
{
    // Words without a layout answer with no parameters.
    const SUnitSimLayout* layout = UnitSimLayout(word);
    if (!layout)
        return {};
    const std::vector<std::string>* stored = nullptr;
    // Set and query words share store entries because both drop their first letter.
    auto w = u.store.find(word.substr(1));
    if (w != u.store.end()) {
        auto e = w->second.find(JoinKeys(request, layout->keyCount));
        if (e != w->second.end())
            stored = &e->second;
    }
    std::vector<std::string> answer;
    // Each field is chosen in turn: key fields echo the request; other fields take a non-empty
    // stored value, then a value the request happens to carry, then the layout's default. E.g. key
    // 1 of 1 with stored {"1","","x"} and request {"1","y"} gives {"1","y","x"}.
    for (std::size_t i = 0; i < layout->fields.size(); ++i) {
        if (i < layout->keyCount && i < request.size())
            answer.push_back(request[i]);
        else if (i >= layout->keyCount && stored && i < stored->size() && !(*stored)[i].empty())
            answer.push_back((*stored)[i]);
        else if (i < request.size())
            answer.push_back(request[i]);
        else
            answer.push_back(UnitSimDefaultToken(word, i, layout->fields[i]));
    }
    return answer;
}

void CUnitSim::CImpl::HandleMessage(std::size_t ui, SSimConn& c, const SUnitSimMsg& msg)
{
    SSimUnit& u = units[ui];
    // Answers of the client (to our probes) and its own reports need nothing.
    if (msg.start == ':' || msg.start == '!') {
        if (msg.start == ':' && msg.word == "aliverequest")
            c.probeOutstanding = false;
        return;
    }
    const bool isSet = msg.start == '%';
    const char answerStart = isSet ? '!' : ':';
    if (!UnitSimKnownWord(msg.word)) {
        // Unknown words are refused with ':' even when they came as '%' sets.
        Reply(c, UnitSimFormat(':', msg.word, kResultBad, {}, msg.msgNo));
        return;
    }
    // Rules are checked in list order and only the first matching rule acts; "*" matches every '%'
    // set but no query.
    for (auto it = u.refusals.begin(); it != u.refusals.end(); ++it) {
        if (it->word == msg.word || (it->word == "*" && isSet)) {
            // A rule with a countdown lets this request through unchanged and counts down; it
            // refuses once the countdown reaches 0.
            if (it->after > 0) {
                --it->after;
                break;
            }
            if (!it->silent)
                Reply(c, UnitSimFormat(answerStart, msg.word, it->result, {}, msg.msgNo));
            // A remaining count of 0 never runs out; a positive one removes the rule when it
            // reaches 0. The loop returns at once, so erasing the iterator is not used again.
            if (it->remaining > 0 && --it->remaining == 0)
                u.refusals.erase(it);
            return;
        }
    }
    const std::string& w = msg.word;
    if (w == "aliverequest") {
        Reply(c, UnitSimFormat(':', w, 0, {}, msg.msgNo));
        return;
    }
    // An "error" from the client gets no answer.
    if (w == "error")
        return;
    if (w == "scmd") {
        StoreSet(u, w, msg.params);  // "sgain" follows with the full value, and is reported
        return;
    }
    // Order matters: module words first, then stream words (any containing "ppm" not excluded
    // there), then list words; each returns false when a word is not its own.
    if (HandleModules(u, c, msg) || HandleMeters(u, c, msg) || HandleList(u, c, msg))
        return;

    if (w == "srestart" || w == "sloadboot" || w == "sloadapp") {
        // The answer is queued and flushed before BeginRestart marks the connections for closing.
        Reply(c, UnitSimFormat(':', w, 0, {}, msg.msgNo));
        BeginRestart(ui);
        return;
    }
    if (w == "sclear") {
        // Clears stored settings and meter streams; meter levels, refusal rules and identity
        // fields stay.
        u.store.clear();
        u.streams.clear();
        Reply(c, UnitSimFormat(':', w, 0, {}, msg.msgNo));
        return;
    }
    if (w == "sidentify") {
        ++u.identifyCount;
        Reply(c, UnitSimFormat(':', w, 0, msg.params, msg.msgNo));
        return;
    }
    if (w == "sprog") {
        const long action = msg.params.empty() ? -1 : ToLong(msg.params[0]);
        // Action 0 resets the programmed line count, 1 must carry text and adds a line, 2 is only
        // acknowledged; any other value or a missing action is refused.
        if (action < 0 || action > 2 || (action == 1 && !msg.hasText)) {
            Reply(c, UnitSimFormat(':', w, kResultBad, {}, msg.msgNo));
            return;
        }
        if (action == 0)
            u.programmedLines = 0;
        else if (action == 1)
            ++u.programmedLines;
        Reply(c, UnitSimFormat(':', w, 0, {std::to_string(action)}, msg.msgNo));
        return;
    }
    // Any other set word is stored generically; a '%' set gets no answer of its own and is
    // reported to the other connections only when reportSets is on.
    if (w[0] == 's') {
        const uint32_t keys = KeyCountOf(w);
        if (msg.params.size() < keys) {
            Reply(c, UnitSimFormat(answerStart, w, kResultBad, {}, msg.msgNo));
            return;
        }
        StoreSet(u, w, msg.params);
        if (!isSet) {
            // A set that did not come as '%' is answered with ':' and its parameters echoed.
            Reply(c, UnitSimFormat(':', w, 0, msg.params, msg.msgNo));
        } else if (u.cfg.reportSets) {
            SendAll(u, UnitSimFormat('!', w, 0, msg.params), &c);
        }
        return;
    }
    if (w[0] == 'g') {
        const SUnitSimLayout* layout = UnitSimLayout(w);
        // A query needs a layout and at least its key fields.
        if (!layout || msg.params.size() < layout->keyCount) {
            Reply(c, UnitSimFormat(':', w, kResultBad, {}, msg.msgNo));
            return;
        }
        Reply(c, UnitSimFormat(':', w, 0, QueryAnswer(u, w, msg.params), msg.msgNo));
        return;
    }
}

// Identity, network port and module reports.
bool CUnitSim::CImpl::HandleModules(SSimUnit& u, SSimConn& c, const SUnitSimMsg& msg)
{
    const std::string& w = msg.word;
    std::vector<std::string> p;
    if (w == "gdevinfo") {
        p = {Quote(u.cfg.devType), std::to_string(u.cfg.modelNumber), Quote(u.cfg.serial)};
    } else if (w == "gdevid") {
        // The name here is already cut to kNameChars by StoreSet.
        p = {std::to_string(u.cfg.unitId), Quote(u.cfg.name)};
    } else if (w == "sdevid") {
        // Both id and name are required; the refusal uses '!' for '%' sets.
        if (msg.params.size() < 2) {
            Reply(c, UnitSimFormat(msg.start == '%' ? '!' : ':', w, kResultBad, {}, msg.msgNo));
            return true;
        }
        StoreSet(u, w, msg.params);
        p = {std::to_string(u.cfg.unitId), Quote(u.cfg.name)};
        // A '%' set gets no answer of its own, only a report to the other connections when
        // reportSets is on; otherwise the new id and name are answered below.
        if (msg.start == '%') {
            if (u.cfg.reportSets)
                SendAll(u, UnitSimFormat('!', w, 0, p), &c);
            return true;
        }
    } else if (w == "ghwconf" || w == "gswver") {
        if (msg.params.empty()) {
            Reply(c, UnitSimFormat(':', w, kResultBad, {}, msg.msgNo));
            return true;
        }
        const int32_t card = static_cast<int32_t>(ToLong(msg.params[0]));
        p = w == "ghwconf" ? HwConfParams(u, card) : SwVerParams(u, card);
    } else if (w == "gdevfeature") {
        const long which = msg.params.empty() ? 0 : ToLong(msg.params[0]);
        // Features 1 to 3 read the configured values; any other number, and a missing one (read as
        // 0), report 0.
        const uint32_t value = (which >= 1 && which <= 3) ? u.cfg.features[which - 1] : 0;
        p = {std::to_string(which), std::to_string(value)};
    } else if (w == "gip") {
        // Stored values come first, so only fields left empty get the live values below.
        p = QueryAnswer(u, w, msg.params);
        if (p.size() >= 5) {
            // Unless a client set them, the unit reports the address it lives on.
            if (p[1] == "''")
                p[1] = Quote(u.addr.s_addr != INADDR_ANY ? u.cfg.address : LocalText(c.local));
            if (p[2] == "''")
                p[2] = "'255.255.255.0'";
            if (p[4] == "''") {
                char mac[16];
                // The last 24 bits of the serial read as decimal follow a fixed six-digit prefix:
                // serial "1234567" is 0x12d687, giving "0050c212d687", twelve characters that fit
                // the buffer.
                std::snprintf(mac, sizeof(mac), "0050c2%06x",
                              static_cast<unsigned>(ToLong(u.cfg.serial)) & 0xFFFFFFu);
                p[4] = Quote(mac);
            }
        }
    } else {
        return false;
    }
    Reply(c, UnitSimFormat(':', w, 0, p, msg.msgNo));
    return true;
}

bool CUnitSim::CImpl::HandleList(SSimUnit& u, SSimConn& c, const SUnitSimMsg& msg)
{
    const std::string& w = msg.word;
    if (w.empty() || w[0] != 'l')
        return false;
    // Lists the ids of all streams, oldest first, in one reply.
    if (w == "lppmid") {
        std::vector<std::string> ids;
        for (const SSimStream& s : u.streams)
            ids.push_back(std::to_string(s.info.id));
        Reply(c, UnitSimFormat(':', w, 0, ids, msg.msgNo));
        return true;
    }
    auto bad = [&] {
        Reply(c, UnitSimFormat(':', w, kResultBad, {}, msg.msgNo));
        return true;
    };
    const std::vector<std::string>& rq = msg.params;
    if (w == "lbiquad" || w == "lcbiquad") {
        // lbiquad: rate, first filter, count; lcbiquad: card, rate, first filter, count.
        const bool card = w == "lcbiquad";
        // The last field is the count whatever the length, and must be 0 to kMaxListItems.
        if (rq.size() < (card ? 4u : 3u))
            return bad();
        const long count = ToLong(rq.back());
        if (count < 0 || count > static_cast<long>(kMaxListItems))
            return bad();
        const std::string rate = rq[card ? 1 : 0];
        // Card and filter number are flattened at 1024 filters per card: card 2, filter 3 gives
        // 1026, and item i is unflattened back to card and filter with the rate added last.
        const uint64_t first = card ? (ToLong(rq[0]) - 1) * 1024 + ToLong(rq[2]) - 1 : ToLong(rq[1]) - 1;
        for (long i = 0; i < count; ++i) {
            std::vector<std::string> key;
            if (card) {
                key = Unflatten(first + static_cast<uint64_t>(i), {1024});
                key.push_back(rate);
                // Item messages carry no message number; only the closing reply repeats the
                // request's.
                Reply(c, UnitSimFormat(':', "gcbiquad", 0, QueryAnswer(u, "gcbiquad", key)));
            } else {
                key = {std::to_string(first + static_cast<uint64_t>(i) + 1), rate};
                Reply(c, UnitSimFormat(':', "gbiquad", 0, QueryAnswer(u, "gbiquad", key)));
            }
        }
        // The closing reply echoes the whole request, count included.
        Reply(c, UnitSimFormat(':', w, 0, rq, msg.msgNo));
        return true;
    }
    const SListDef* def = nullptr;
    for (const SListDef& d : m_aListDefs) {
        // The last matching row would win, but each word appears once.
        if (w == d.word)
            def = &d;
    }
    if (!def)
        return bad();
    const std::size_t addrFields = def->radix.size() + 1;
    // Needs the group fields, every address field and the count.
    if (rq.size() < def->group + addrFields + 1)
        return bad();
    const long count = ToLong(rq[def->group + addrFields]);
    if (count < 0 || count > static_cast<long>(kMaxListItems))
        return bad();
    uint64_t first = 0;
    for (std::size_t f = 0; f < addrFields; ++f) {
        const long v = ToLong(rq[def->group + f]);
        // Every address field counts from 1, so 0, a negative or non-numeric field is refused.
        if (v < 1)
            return bad();
        // Inverse of Unflatten: for "lrtpreinch" with radix {4, 256} and fields 1, 2, 45: 0, then
        // 0·4 + 1 = 1, then 1·256 + 44 = 300.
        first = first * (f == 0 ? 1 : def->radix[f - 1]) + static_cast<uint64_t>(v - 1);
    }
    // The first non-key field of an item answer is what a collected list carries; a missing layout
    // makes that field 0.
    const uint32_t itemKeys = UnitSimLayout(def->itemWord) ? UnitSimLayout(def->itemWord)->keyCount : 0;
    std::vector<std::string> items;
    for (long i = 0; i < count; ++i) {
        // Each item key is the group fields followed by the item's address; e.g. "lccross" 1,5,3
        // has first 4 and asks "gccross" for keys 1,5 then 1,6 then 1,7.
        std::vector<std::string> key(rq.begin(), rq.begin() + def->group);
        const std::vector<std::string> addr = Unflatten(first + static_cast<uint64_t>(i), def->radix);
        key.insert(key.end(), addr.begin(), addr.end());
        const std::vector<std::string> answer = QueryAnswer(u, def->itemWord, key);
        if (def->ordinary)
            Reply(c, UnitSimFormat(':', def->itemWord, 0, answer));
        else
            items.push_back(itemKeys < answer.size() ? answer[itemKeys] : "0");
    }
    // The reply repeats the request up to and including the count, then appends collected items,
    // if any.
    std::vector<std::string> reply(rq.begin(),
                                   rq.begin() + static_cast<std::ptrdiff_t>(def->group + addrFields + 1));
    reply.insert(reply.end(), items.begin(), items.end());
    Reply(c, UnitSimFormat(':', w, 0, reply, msg.msgNo));
    return true;
}

// ---------------------------------------------------------------- meters

bool CUnitSim::CImpl::HandleMeters(SSimUnit& u, SSimConn& c, const SUnitSimMsg& msg)
{
    const std::string& w = msg.word;
    // These words contain "ppm" but are not stream words: "lppmid" is handled in HandleList and
    // the other four fall through to the generic set and query handling.
    if (w.find("ppm") == std::string::npos || w == "lppmid" || w == "gfpppmch" || w == "sfpppmch" ||
        w == "gfpppmmode" || w == "sfpppmmode")
        return false;
    const char start = msg.start == '%' ? '!' : ':';
    const std::vector<std::string>& p = msg.params;
    // A refusal to a '%' set uses '!', other requests ':', and a refused answer drops its
    // parameters.
    auto answer = [&](int32_t result, const std::vector<std::string>& params) {
        // A '%' set that worked needs no answer.
        if (msg.start != '%' || result != 0)
            Reply(c, UnitSimFormat(start, w, result, result == 0 ? params : std::vector<std::string>{},
                                   msg.msgNo));
        return true;
    };
    auto find = [&](const std::string& token) -> SSimStream* {
        const uint32_t id = static_cast<uint32_t>(std::strtoul(token.c_str(), nullptr, 10));
        for (SSimStream& s : u.streams) {
            if (s.info.id == id)
                return &s;
        }
        return nullptr;
    };
    // A unit whose first feature value is 0 refuses every stream word.
    if (u.cfg.features[0] == 0)
        return answer(kResultBad, {});
    if (w == "gppmid") {
        // A unit keeps eight streams; a ninth request takes over the oldest.
        if (u.streams.size() >= kMaxStreams)
            u.streams.erase(u.streams.begin());
        SSimStream s;
        s.info.id = u.nextStreamId++;
        s.owner = c.id;
        // The connection's local address is kept as the source address of this stream's datagrams.
        s.local = c.local;
        u.streams.push_back(s);
        return answer(0, {std::to_string(s.info.id)});
    }
    if (w == "sppmcreate") {
        // host, port, id, channel maximum, 33, 2 x 16-bit flag; the id travels third.
        if (p.size() < 6)
            return answer(kResultBad, {});
        SSimStream* s = find(p[2]);
        if (!s)
            return answer(kResultBad, {});
        const long max = ToLong(p[3]);
        // A stream carries 1 to 510 channel slots, all unassigned (0) after creation, even on a
        // repeat create.
        if (max < 1 || max > 510)
            return answer(kResultBad, {});
        s->info.host = UnitSimUnquote(p[0]);
        s->info.port = static_cast<uint32_t>(ToLong(p[1]));
        s->info.maxChannels = static_cast<uint32_t>(max);
        s->info.sixteenBit = ToLong(p[5]) != 0;
        s->info.channels.assign(static_cast<std::size_t>(max), 0);
        s->info.created = true;
        // Due at once, so the first datagram goes out on the next send pass once enabled.
        s->nextSend = tSimClock::now();
        return answer(0, p);
    }
    // Every other stream word starts with the stream id.
    if (p.empty())
        return answer(kResultBad, {});
    SSimStream* s = find(p[0]);
    if (!s)
        return answer(kResultBad, {});
    auto slotOf = [&](const std::string& token) -> long {
        const long slot = ToLong(token);
        // Slots count from 1; 0 means out of range and is refused by every caller.
        return (slot >= 1 && slot <= static_cast<long>(s->info.channels.size())) ? slot : 0;
    };
    if (w == "sppmchn" || w == "sppmextchn") {
        const bool ext = w == "sppmextchn";
        if (p.size() < (ext ? 4u : 3u) || !s->info.created || slotOf(p[1]) == 0)
            return answer(kResultBad, {});
        // An extended channel is card·2048 + channel, e.g. 3 and 17 give 6161; gppmextchn splits
        // it back with / and %.
        const long value = ext ? ToLong(p[2]) * 2048 + ToLong(p[3]) : ToLong(p[2]);
        s->info.channels[static_cast<std::size_t>(slotOf(p[1]) - 1)] =
            static_cast<uint32_t>(std::max<long>(value, 0));
        return answer(0, p);
    }
    if (w == "sppmenable") {
        if (p.size() < 2 || !s->info.created)
            return answer(kResultBad, {});
        s->info.enabled = ToLong(p[1]) != 0;
        s->nextSend = tSimClock::now();
        return answer(0, p);
    }
    if (w == "sppmdelete") {
        const uint32_t id = s->info.id;
        // Captures the id first, because erasing invalidates `s`; every stream with that id is
        // removed.
        u.streams.erase(std::remove_if(u.streams.begin(), u.streams.end(),
                                       [id](const SSimStream& k) { return k.info.id == id; }),
                        u.streams.end());
        return answer(0, p);
    }
    if (w == "gppmchn" || w == "gppmextchn") {
        if (p.size() < 2 || slotOf(p[1]) == 0)
            return answer(kResultBad, {});
        const uint32_t v = s->info.channels[static_cast<std::size_t>(slotOf(p[1]) - 1)];
        if (w == "gppmchn")
            return answer(0, {p[0], p[1], std::to_string(v)});
        // 6161 is answered as 3 and 17.
        return answer(0, {p[0], p[1], std::to_string(v / 2048), std::to_string(v % 2048)});
    }
    if (w == "gppmenable")
        return answer(0, {p[0], s->info.enabled ? "1" : "0"});
    if (w == "gppminfo") {
        // Counts slots with a channel assigned.
        const auto used = std::count_if(s->info.channels.begin(), s->info.channels.end(),
                                        [](uint32_t v) { return v != 0; });
        return answer(
            0, {p[0], Quote(s->info.host), std::to_string(s->info.port), std::to_string(s->info.maxChannels),
                "33", s->info.sixteenBit ? "2" : "0", std::to_string(used)});
    }
    return false;
}

void CUnitSim::CImpl::SendMeters(SSimUnit& u, SSimStream& s)
{
    const SUnitSimStream& info = s.info;
    in_addr to{};
    // Nothing is sent before creation, to port 0 or above 65535, to a host that is not a dotted
    // IPv4 address, or when the unit's endpoint index is out of range.
    if (!info.created || info.port == 0 || info.port > 65535 ||
        inet_pton(AF_INET, info.host.c_str(), &to) != 1 || u.endpoint >= endpoints.size())
        return;
    const auto now = tSimClock::now();
    auto level = [&](uint32_t channel) {
        // A channel with no level of its own uses the entry for channel 0; with neither, both
        // values are -20.
        auto it = u.meterLevels.find(channel);
        if (it == u.meterLevels.end())
            it = u.meterLevels.find(0);
        if (it == u.meterLevels.end())
            return std::pair<float, float>(-20.0f, -20.0f);
        const SSimMeter& m = it->second;
        // A period of 0 or less gives a steady level pair.
        if (m.periodMs <= 0)
            return std::pair<float, float>(m.level, m.second);
        // Up and down once a period; channels start apart so that a bank of them moves.
        const int64_t ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        // Channel offsets of 97 ms spread the phases: with a 1000 ms period, a phase of 0.25 puts
        // the value halfway between level and high, and 0.5 puts it at high.
        const double phase =
            static_cast<double>((ms + static_cast<int64_t>(channel) * 97) % m.periodMs) / m.periodMs;
        const double up = phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase;
        const float v = static_cast<float>(m.level + (m.high - m.level) * up);
        return std::pair<float, float>(v, v);
    };
    // Index bytes: 16-bit values address one slot each, packed values a pair of slots.
    std::vector<uint8_t> index;
    std::vector<uint32_t> words;
    // 16-bit streams give one slot per index byte; packed streams give two consecutive slots per
    // index byte.
    const std::size_t step = info.sixteenBit ? 1 : 2;
    // At most 256 index values, so each fits in one byte.
    for (std::size_t j = 0; j * step < info.channels.size() && j < 256; ++j) {
        const uint32_t a = info.channels[j * step];
        const uint32_t b = step == 2 && j * 2 + 1 < info.channels.size() ? info.channels[j * 2 + 1] : 0;
        // Index values whose slots are all unassigned are left out entirely.
        if (a == 0 && b == 0)
            continue;
        index.push_back(static_cast<uint8_t>(j));
        if (info.sixteenBit) {
            const auto [l1, l2] = level(a);
            // Two 8.8 fixed-point values, the first in the low half: -20 dB becomes -5120, 0xEC00.
            words.push_back(static_cast<uint16_t>(Fixed(l1, 256.0f, -32768, 32767)) |
                            static_cast<uint32_t>(static_cast<uint16_t>(Fixed(l2, 256.0f, -32768, 32767)))
                                << 16);
        } else {
            // An unassigned half of a pair is sent as -128, the lowest value the 12-bit field
            // holds.
            const float la = a ? level(a).first : -128.0f;
            const float lb = b ? level(b).first : -128.0f;
            // 12-bit two's complement at 1/16 dB: -20 becomes -320, 0xEC0 after masking.
            const uint32_t va = static_cast<uint32_t>(Fixed(la, 16.0f, -2048, 2047)) & 0xFFFu;
            const uint32_t vb = static_cast<uint32_t>(Fixed(lb, 16.0f, -2048, 2047)) & 0xFFFu;
            words.push_back(va | vb << 12);
        }
    }
    if (index.empty())
        return;
    const std::size_t n = index.size();
    // Values start on a 4-byte boundary after the 5-byte header and the index bytes: with n = 3
    // values start at 8, with n = 4 at 12 (bytes 9 to 11 stay zero).
    const std::size_t valuesAt = 4 * (2 + n / 4);
    std::string dgram(valuesAt + 4 * n, '\0');
    // Stream id, most significant byte first.
    dgram[0] = static_cast<char>(info.id >> 24);
    dgram[1] = static_cast<char>(info.id >> 16);
    dgram[2] = static_cast<char>(info.id >> 8);
    dgram[3] = static_cast<char>(info.id);
    dgram[4] = static_cast<char>(n);
    for (std::size_t j = 0; j < n; ++j)
        dgram[5 + j] = static_cast<char>(index[j]);
    for (std::size_t j = 0; j < n; ++j) {
        for (int b = 0; b < 4; ++b)
            dgram[valuesAt + 4 * j + static_cast<std::size_t>(b)] = static_cast<char>(words[j] >> (8 * b));
    }
    // Sent from the stream's recorded local address through the unit's endpoint.
    SendUdp(endpoints[u.endpoint], u, to, static_cast<uint16_t>(info.port), dgram, &s.local);
    // Counts each datagram handed to SendUdp.
    ++s.info.sent;
}

void CUnitSim::CImpl::BeginRestart(std::size_t ui)
{
    SSimUnit& u = units[ui];
    for (SSimConn& c : u.conns)
        c.closeAfterFlush = true;
    CloseListener(u);
    u.streams.clear();
    u.restarting = true;
    // A negative restart time counts as 0.
    u.restartEnd = tSimClock::now() + std::chrono::milliseconds(std::max(0, u.cfg.restartMs));
}
