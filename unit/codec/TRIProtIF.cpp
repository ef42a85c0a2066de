/*
 * Converts between the TRI text protocol and fixed-size binary tsROBMsg records. RxMsg finds a
 * start character and a CR in the receive buffer, Tokenise splits the body in place, WordToTag
 * maps the command word to a tag through a hash table built in the constructor, and DecodeParms
 * fills the record from the per-tag layout in g_aTRILayout. List replies go into member stores,
 * which the Get...Lst methods copy out. Encode walks the same layout the other way into a caller
 * buffer through a bounded cursor. Tokens point into the receive buffer, so they stay meaningful
 * only until the caller reuses it.
 */
#include "unit/codec/TRIProtIF.h"

#include <string_view>

#include "unit/codec/TRIProtIF_Layouts.h"
#include "unit/codec/TextNarrow.h"

#define VL_TRI_WORD_STR(name, word) word,
// Built from the same VL_TRI_WORDS list as kWords, so both arrays are indexed by tag. This one
// holds NUL-terminated strings for strcmp in the sorted index; kWords carries lengths for the hash
// lookup.
const char* const _CmdStrTRI[TRI_TAG_COUNT] = {VL_TRI_WORDS(VL_TRI_WORD_STR)};
#undef VL_TRI_WORD_STR

namespace {

#define VL_TRI_WORD_VIEW(name, word) std::string_view(word),
constexpr std::string_view kWords[TRI_TAG_COUNT] = {VL_TRI_WORDS(VL_TRI_WORD_VIEW)};
#undef VL_TRI_WORD_VIEW

// Marks a free hash slot. It must differ from every real tag, and probing stops at it, so the
// table needs more slots than there are tags.
constexpr uint16_t kHashEmpty = 0xFFFF;

// Hash of a word from its first and last eight bytes and its length: two independent
// multiplies instead of a chain over every byte. Words are 1..24 bytes.
inline uint32_t WordHash(const char* p, size_t n)
{
    uint64_t a = 0;
    uint64_t b = 0;
    if (n >= 8) {
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n - 8, 8);
    } else {
        // Short words are packed little-end first into a, and b stays zero. For example, "ab"
        // gives a = 0x6261 and n = 2.
        for (size_t i = 0; i < n; ++i)
            a |= uint64_t(static_cast<uint8_t>(p[i])) << (8 * i);
    }
    const uint64_t h =
        (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ (n * 0x165667B19E3779F9ull);
    // Keeps the top 24 bits of the mixed product. Callers mask the result down to the table size.
    return static_cast<uint32_t>(h >> 40);
}

// Words are short: a plain loop beats a call to memcmp.
inline bool SameBytes(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Start characters: '!', '%', '&', ':', '?'.
struct SOM_TABLE {
    // Indexed through uint8_t casts, so bytes at or above 0x80 look up entries 128..255 instead of
    // a negative index.
    bool is[256];
    constexpr SOM_TABLE() : is()
    {
        is[static_cast<uint8_t>('!')] = is[static_cast<uint8_t>('%')] = true;
        is[static_cast<uint8_t>('&')] = is[static_cast<uint8_t>(':')] = true;
        is[static_cast<uint8_t>('?')] = true;
    }
};
// Constant-initialised, so RxMsg's per-byte scan costs one array read.
constexpr SOM_TABLE kSom;

// Optional '-', then 1..maxDigits decimal digits to the end of the token, magnitude at most
// maxMag (maxDigits <= 7 keeps the sum inside 32 bits).
bool ParseSigned(const char* p, int n, int maxDigits, int32_t maxMag, int32_t& out)
{
    int i = 0;
    // The sign is not counted as a digit. "-1234567" passes with maxDigits 7, but "-" alone fails
    // because digits is 0.
    const bool neg = n > 0 && p[0] == '-';
    if (neg)
        i = 1;
    const int digits = n - i;
    if (digits < 1 || digits > maxDigits)
        return false;
    int32_t v = 0;
    for (; i < n; ++i) {
        // Bytes below '0' wrap to a large unsigned value, so a single d > 9 test rejects every
        // non-digit, including a second '-'.
        const unsigned d = static_cast<unsigned>(static_cast<uint8_t>(p[i])) - '0';
        if (d > 9)
            return false;
        v = v * 10 + static_cast<int32_t>(d);
    }
    if (v > maxMag)
        return false;
    out = neg ? -v : v;
    return true;
}

// 1..maxDigits decimal digits, no sign, at most maxVal.
bool ParseUnsigned(const char* p, int n, int maxDigits, uint64_t maxVal, uint64_t& out)
{
    // With at most 10 digits the value stays below 10^10, far inside 64 bits. The range check
    // against maxVal therefore happens after the loop without overflow.
    if (n < 1 || n > maxDigits)
        return false;
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned d = static_cast<unsigned>(static_cast<uint8_t>(p[i])) - '0';
        if (d > 9)
            return false;
        v = v * 10 + d;
    }
    if (v > maxVal)
        return false;
    out = v;
    return true;
}

// kInt* bounds 'I' fields and list items at 7 digits, kShort* bounds results and the whole part of
// decimals, and kULong* bounds 'U' fields and stream ids at 32 bits.
constexpr int kIntDigits = 7;
constexpr int32_t kIntMax = 9999999;
constexpr int kShortDigits = 5;
constexpr int32_t kShortMax = 32767;
constexpr int kULongDigits = 10;
constexpr uint64_t kULongMax = 4294967295u;

// Needs exactly one '.' split: the whole part is signed with 1..5 digits up to 32767, and the
// fraction has 1..2 digits. "12.34" gives sign 0, integer 12, hundredths 34. "-0.50" gives sign 1,
// integer 0, hundredths 50, so the sign survives a zero whole part.
bool ParseDec(const char* p, int n, tsDec& out)
{
    int nInt = 0;
    while (nInt < n && p[nInt] != '.')
        ++nInt;
    // A decimal without a point is rejected outright, even if it is otherwise a valid integer.
    if (nInt == n)
        return false;
    const int nFrac = n - nInt - 1;
    int32_t whole = 0;
    if (!ParseSigned(p, nInt, kShortDigits, kShortMax, whole))
        return false;
    uint64_t frac = 0;
    if (!ParseUnsigned(p + nInt + 1, nFrac, 2, 99, frac))
        return false;
    // The sign is read from the text, not from whole, because whole is 0 for "-0.xx".
    out.sign = p[0] == '-' ? 1u : 0u;
    out.integer = static_cast<uint16_t>(whole < 0 ? -whole : whole);
    out.hundredths = static_cast<uint16_t>(frac);
    return true;
}

inline void PutI32(uint8_t* rec, unsigned pos, int32_t v)
{
    std::memcpy(rec + pos, &v, 4);
}
inline void PutU64(uint8_t* rec, unsigned pos, uint64_t v)
{
    std::memcpy(rec + pos, &v, 8);
}
inline int32_t ReadI32(const uint8_t* rec, unsigned pos)
{
    int32_t v;
    std::memcpy(&v, rec + pos, 4);
    return v;
}

// The characters after the first apostrophe, up to the closing one or the token's end, at most
// size - 1 of them; a token without an apostrophe gives an empty text. dst is already zero.
void CopyText(const char* p, int n, uint8_t* dst, unsigned size)
{
    // Example: the token 'AB C' with size 17 copies the four bytes between the apostrophes. A
    // 20-character text keeps 16, so the zeroed last byte still terminates it.
    int i = 0;
    while (i < n && p[i] != '\'')
        ++i;
    if (i == n)
        return;
    ++i;
    int end = i;
    while (end < n && p[end] != '\'')
        ++end;
    size_t k = static_cast<size_t>(end - i);
    if (k > size - 1)
        k = size - 1;
    std::memcpy(dst, p + i, k);
}

// Copies min(n, size) raw bytes. When the token fills the field no terminator remains, which is
// why the encoder reads 'C' fields with a length limit.
void CopyChars(const char* p, int n, uint8_t* dst, unsigned size)
{
    std::memcpy(dst, p, static_cast<unsigned>(n) < size ? static_cast<size_t>(n) : size);
}

// Dispatches on the layout field type. An unknown type fails the decode, and 'S' and 'C' zero the
// whole field first so shorter text leaves no old bytes behind.
bool DecodeField(uint8_t* rec, const TRI_FIELD& f, const char* p, int n)
{
    switch (f.type) {
    case 'I': {
        int32_t v;
        if (!ParseSigned(p, n, kIntDigits, kIntMax, v))
            return false;
        PutI32(rec, f.pos, v);
        return true;
    }
    case 'U': {
        uint64_t v;
        if (!ParseUnsigned(p, n, kULongDigits, kULongMax, v))
            return false;
        PutU64(rec, f.pos, v);
        return true;
    }
    case 'D': {
        tsDec d;
        if (!ParseDec(p, n, d))
            return false;
        std::memcpy(rec + f.pos, &d, sizeof d);
        return true;
    }
    case 'S':
        std::memset(rec + f.pos, 0, f.size);
        CopyText(p, n, rec + f.pos, f.size);
        return true;
    case 'C':
        std::memset(rec + f.pos, 0, f.size);
        CopyChars(p, n, rec + f.pos, f.size);
        return true;
    }
    return false;
}

// Encoding cursor over the caller's buffer: never writes past cap bytes; once something did
// not fit the message is void.
struct CURSOR {
    char* p;
    int pos;
    int cap;
    bool over;

    // Put writes single bytes one at a time while room remains. The block Put below is
    // all-or-nothing, so a number or word never appears half written.
    void Put(char c)
    {
        if (pos < cap)
            p[pos++] = c;
        else
            over = true;
    }
    void Put(const char* s, size_t n)
    {
        if (n > static_cast<size_t>(cap - pos)) {
            over = true;
            return;
        }
        std::memcpy(p + pos, s, n);
        pos += static_cast<int>(n);
    }
    void PutUnsigned(uint64_t v)
    {
        // Digits are produced backwards from the end. 24 bytes holds the 20 digits of the largest
        // uint64_t.
        char tmp[24];
        int i = sizeof tmp;
        do {
            tmp[--i] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        Put(tmp + i, sizeof tmp - static_cast<size_t>(i));
    }
    void PutSigned(int64_t v)
    {
        if (v < 0) {
            Put('-');
            // Negating v + 1 first keeps the negation in range even for the most negative int64_t.
            // For v = -5 it computes 4 + 1 = 5.
            PutUnsigned(static_cast<uint64_t>(-(v + 1)) + 1);
        } else {
            PutUnsigned(static_cast<uint64_t>(v));
        }
    }
    // Text bytes of a field: up to max bytes or a NUL; unsafe bytes are left out.
    void PutSafe(const uint8_t* s, unsigned max)
    {
        // The NUL test stops at the field's terminator, and max bounds fields that are filled to
        // the end.
        for (unsigned i = 0; i < max && s[i]; ++i)
            if (VlTextByteSafe(s[i]))
                Put(static_cast<char>(s[i]));
    }
};

void EncodeField(CURSOR& c, const uint8_t* rec, const TRI_FIELD& f)
{
    switch (f.type) {
    case 'I': c.PutSigned(ReadI32(rec, f.pos)); break;
    case 'U': {
        uint64_t v;
        std::memcpy(&v, rec + f.pos, 8);
        // The 8-byte slot is printed as its low 32 bits, matching the 32-bit range ParseUnsigned
        // allows on decode.
        c.PutUnsigned(static_cast<uint32_t>(v));
        break;
    }
    case 'D': {
        tsDec d;
        std::memcpy(&d, rec + f.pos, sizeof d);
        if (d.sign)
            c.Put('-');
        c.PutUnsigned(d.integer);
        c.Put('.');
        // The fraction is always two digits: hundredths 5 prints as ".05" and 50 as ".50", the
        // inverse of ParseDec.
        if (d.hundredths < 10)
            c.Put('0');
        c.PutUnsigned(d.hundredths);
        break;
    }
    case 'S':
        c.Put('\'');
        // f.size - 1 leaves out the terminator byte that SetS and CopyText reserve.
        c.PutSafe(rec + f.pos, f.size - 1u);
        c.Put('\'');
        break;
    case 'C': c.PutSafe(rec + f.pos, f.size); break;
    }
}

}  // namespace

// --- tsROBMsg field access -------------------------------------------------------------------

int32_t tsROBMsg::GetI(unsigned pos) const
{
    // Each accessor checks that the whole value lies inside the record. Out-of-range reads give 0
    // and out-of-range writes are ignored.
    return pos <= ROB_MSG_SIZE - 4 ? ReadI32(Bytes(), pos) : 0;
}

void tsROBMsg::SetI(unsigned pos, int32_t value)
{
    if (pos <= ROB_MSG_SIZE - 4)
        PutI32(Bytes(), pos, value);
}

uint64_t tsROBMsg::GetU(unsigned pos) const
{
    uint64_t v = 0;
    if (pos <= ROB_MSG_SIZE - 8)
        std::memcpy(&v, Bytes() + pos, 8);
    return v;
}

void tsROBMsg::SetU(unsigned pos, uint64_t value)
{
    if (pos <= ROB_MSG_SIZE - 8)
        PutU64(Bytes(), pos, value);
}

tsDec tsROBMsg::GetD(unsigned pos) const
{
    tsDec d;
    if (pos <= ROB_MSG_SIZE - sizeof d)
        std::memcpy(&d, Bytes() + pos, sizeof d);
    return d;
}

void tsROBMsg::SetD(unsigned pos, const tsDec& value)
{
    if (pos <= ROB_MSG_SIZE - sizeof value)
        std::memcpy(Bytes() + pos, &value, sizeof value);
}

const char* tsROBMsg::GetS(unsigned pos) const
{
    // Returns a pointer into the record, not a copy. Whether it is terminated depends on how the
    // field was written.
    return pos < ROB_MSG_SIZE ? reinterpret_cast<const char*>(Bytes() + pos) : nullptr;
}

void tsROBMsg::SetS(unsigned pos, unsigned size, const char* text)
{
    // Rejects a zero size as well as overruns, because size - 1 below would wrap for zero.
    if (size == 0 || pos >= ROB_MSG_SIZE || size > ROB_MSG_SIZE - pos)
        return;
    size_t n = 0;
    if (text)
        while (n < size - 1 && text[n])
            ++n;
    // Keeps at most size - 1 bytes and always writes a NUL after them. A null text becomes an
    // empty string.
    std::memcpy(Bytes() + pos, text ? text : "", n);
    Bytes()[pos + n] = 0;
}

void tsROBMsg::SetC(unsigned pos, unsigned size, const char* text)
{
    if (pos >= ROB_MSG_SIZE || size > ROB_MSG_SIZE - pos)
        return;
    // Zero-fills the full field, then copies up to size bytes. A text of size bytes or more leaves
    // no terminator.
    std::memset(Bytes() + pos, 0, size);
    for (unsigned i = 0; text && i < size && text[i]; ++i)
        Bytes()[pos + i] = static_cast<uint8_t>(text[i]);
}

// --- construction and word lookup ------------------------------------------------------------

CTRIProtIF::CTRIProtIF()
{
    // The index is built by insertion, so a word listed twice would keep its first tag.
    for (uint16_t tag = 0; tag < TRI_TAG_COUNT; ++tag) {
        // Insertion sort by strcmp: GetStrIxToTag gives the slot where the word belongs, and
        // memmove opens it. After the loop, m_aTagIx lists tags in word order for TagAt and binary
        // search.
        int pos = 0;
        if (GetStrIxToTag(_CmdStrTRI[tag], pos))
            continue;
        std::memmove(m_aTagIx + pos + 1, m_aTagIx + pos,
                     static_cast<size_t>(m_nTagIx - pos) * sizeof m_aTagIx[0]);
        m_aTagIx[pos] = tag;
        ++m_nTagIx;
    }
    // Every slot is marked free before insertion, because probing treats any other value as
    // occupied.
    for (auto& slot : m_aHash)
        slot = kHashEmpty;
    for (int i = 0; i < m_nTagIx; ++i) {
        const uint16_t tag = m_aTagIx[i];
        // Linear probing from the hashed slot. The mask only maps onto the whole table when
        // HASH_SLOTS is a power of two.
        unsigned h = WordHash(kWords[tag].data(), kWords[tag].size()) & (HASH_SLOTS - 1);
        while (m_aHash[h] != kHashEmpty)
            h = (h + 1) & (HASH_SLOTS - 1);
        m_aHash[h] = tag;
    }
    // Starts every list store empty, so Get...Lst calls before any list reply copy zeros.
    for (uint8_t store = TRI_STORE_CROSS; store <= TRI_STORE_ROUTEPRENAME; ++store)
        ClearStore(store);
}

// Binary search over the sorted index. On a miss, position is the insertion point: for words b and
// d, looking up c gives 1. A null word reports position 0 and no match.
bool CTRIProtIF::GetStrIxToTag(const char* word, int& position) const
{
    int lo = 0;
    int hi = m_nTagIx;
    if (!word) {
        position = 0;
        return false;
    }
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int cmp = std::strcmp(_CmdStrTRI[m_aTagIx[mid]], word);
        if (cmp == 0) {
            position = mid;
            return true;
        }
        if (cmp < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    position = lo;
    return false;
}

uint16_t CTRIProtIF::WordToTag(const char* word, size_t len) const
{
    // Checking the length against MAX_WORD first means a long token cannot match. It also bounds
    // the hashing work.
    if (!word || len == 0 || len > MAX_WORD)
        return TRI_TAG_NONE;
    unsigned h = WordHash(word, len) & (HASH_SLOTS - 1);
    for (;;) {
        const uint16_t tag = m_aHash[h];
        if (tag == kHashEmpty)
            return TRI_TAG_NONE;
        // Both length and bytes must match, since different words can land in the same probe
        // chain.
        if (kWords[tag].size() == len && SameBytes(kWords[tag].data(), word, len))
            return tag;
        h = (h + 1) & (HASH_SLOTS - 1);
    }
}

uint16_t CTRIProtIF::TagAt(int position) const
{
    return position >= 0 && position < m_nTagIx ? m_aTagIx[position] : uint16_t(TRI_TAG_NONE);
}

char CTRIProtIF::ROBActionToSOM(teTagTRI tag, unsigned char action)
{
    // Only the high nibble selects the start character, so low flag bits such as a probe mark do
    // not change it.
    switch (action & 0xF0) {
    case ROB_ACT_REPLY: return ':';
    // Requests whose word begins with 's' use '&', other requests use '?'. Every action that is
    // neither a reply nor a request is sent as '%'.
    case ROB_ACT_REQUEST: return tag < TRI_TAG_COUNT && _CmdStrTRI[tag][0] == 's' ? '&' : '?';
    default: return '%';
    }
}

unsigned char CTRIProtIF::SOMToROBAction(char som)
{
    // '&'/'?' and '!'/'%' both collapse to one action, so re-encoding a '!' notification yields
    // '%'. Any other byte maps to 0xFF.
    switch (som) {
    case '&':
    case '?': return ROB_ACT_REQUEST;
    case ':': return ROB_ACT_REPLY;
    case '!':
    case '%': return ROB_ACT_NOTIFY;
    default: return 0xFF;
    }
}

// --- decoding --------------------------------------------------------------------------------

int CTRIProtIF::RxMsg(char* data, int length, tsROBMsg& msg)
{
    // The return value is the number of leading bytes the caller may drop. It is 0 when the buffer
    // holds no start character, and som when a message has started without its CR yet.
    if (!data || length <= 0)
        return 0;
    int som = 0;
    while (som < length && !kSom.is[static_cast<uint8_t>(data[som])])
        ++som;
    if (som == length)
        return 0;
    // The search begins after the start character and covers only length, so the buffer need not
    // be terminated.
    const void* cr = std::memchr(data + som + 1, '\r', static_cast<size_t>(length - som - 1));
    if (!cr)
        return som;  // incomplete: only the bytes in front of it may go
    const int crPos = static_cast<int>(static_cast<const char*>(cr) - data);
    // Turning the CR into a NUL makes the body a C string. Tokenise then limits itself by length
    // anyway.
    data[crPos] = '\0';
    const int consumed = crPos + 1;

    m_cSom = data[som];
    // A body that cannot be tokenised is dropped silently: the bytes count as consumed and msg is
    // left untouched.
    if (!Tokenise(data + som + 1, crPos - som - 1))
        return consumed;

    const uint16_t tag = WordToTag(m_Word.p, static_cast<size_t>(m_Word.n));
    // action and msgNo are set before the word is checked, so an unknown-word error record still
    // carries the direction from the start character.
    msg.action = SOMToROBAction(m_cSom);
    msg.msgNo = 0;
    if (tag == TRI_TAG_NONE) {
        ErrorRecord(msg, TRI_TAG_NONE);
        return consumed;
    }
    msg.tag = tag;

    if (m_Result.p) {
        int32_t result;
        // Only ':' and '!' messages have a result token. A result outside -32767..32767 or with
        // non-digits turns the whole message into an error record.
        if (!ParseSigned(m_Result.p, m_Result.n, kShortDigits, kShortMax, result)) {
            ErrorRecord(msg, tag);
            return consumed;
        }
        msg.SetResult(result);
    }
    if (tag == TRI_ALIVEREQUEST) {
        // An alive request gets the probe flag and a zero result whatever its text, so its
        // parameters are still decoded.
        msg.action |= ROB_ACT_PROBE;
        msg.SetResult(0);
    }

    // A trailing "*n" token is the message number, not a parameter.
    const bool hasMsgNo = m_nTokens > 0 && m_aTok[m_nTokens - 1].n > 0 && m_aTok[m_nTokens - 1].p[0] == '*';
    m_nParms = hasMsgNo ? m_nTokens - 1 : m_nTokens;

    // A decoded plain layout writes every one of its fields; anything else is cleared first.
    const uint8_t kind = g_aTRILayout[tag].kind;
    // A non-zero result skips parameter decoding, so clearing here keeps stale fields out of the
    // record. Hardware and version layouts may stop early or fill only some pair slots, so they
    // are cleared too.
    if (msg.GetResult() != 0 || kind == TRI_LAY_HWCONF || kind == TRI_LAY_SWVER)
        ClearFields(msg, tag);
    if (msg.GetResult() == 0 && !DecodeParms(msg, tag)) {
        ErrorRecord(msg, tag);
        return consumed;
    }
    if (hasMsgNo) {
        const TOKEN& t = m_aTok[m_nTokens - 1];
        uint64_t no = 0;
        // The number token is '*' plus 1..5 digits in 1..65535. "*0" is rejected because msgNo 0
        // means "no number" to Encode.
        if (!ParseUnsigned(t.p + 1, t.n - 1, 5, 65535, no) || no == 0) {
            ErrorRecord(msg, tag);
            return consumed;
        }
        msg.msgNo = static_cast<uint16_t>(no);
    }
    return consumed;
}

// Splits the message body at commas (which become NULs); empty tokens are skipped. The first
// token is the word, for ':' and '!' the next one the result, the rest parameters.
bool CTRIProtIF::Tokenise(char* body, int length)
{
    // Locals, not members, inside the loop: stores through body may alias this object, so
    // members would be written back on every byte.
    TOKEN word = {nullptr, 0};
    TOKEN result = {nullptr, 0};
    TOKEN* const tokens = m_aTok;
    int nTokens = 0;
    // For ':' and '!' the second non-empty token becomes the result even if it is not numeric;
    // RxMsg validates it later.
    bool wantResult = m_cSom == ':' || m_cSom == '!';
    bool ok = true;
    int start = 0;
    // Running to i == length flushes the last token, which has no comma after it. Consecutive
    // commas give i == start and are skipped.
    for (int i = 0; i <= length; ++i) {
        if (i < length) {
            if (body[i] != ',')
                continue;
            body[i] = '\0';
        }
        if (i > start) {
            const TOKEN tok = {body + start, i - start};
            if (!word.p) {
                word = tok;
            } else if (wantResult) {
                result = tok;
                wantResult = false;
            } else if (nTokens == MAX_TOKENS) {
                ok = false;
                break;
            } else {
                tokens[nTokens++] = tok;
            }
        }
        start = i + 1;
    }
    m_Word = word;
    m_Result = result;
    m_nTokens = ok ? nTokens : 0;
    m_nParms = 0;
    // Fails on overflow, on an empty body with no word, or on a word longer than the hash lookup
    // accepts.
    return ok && word.p && word.n <= MAX_WORD;
}

void CTRIProtIF::ClearFields(tsROBMsg& msg, uint16_t tag)
{
    const TRI_LAYOUT& lay = g_aTRILayout[tag];
    uint8_t* rec = msg.Bytes();
    for (unsigned f = 0; f < lay.nFields; ++f)
        std::memset(rec + lay.field[f].pos, 0, lay.field[f].size);
    // Version replies also carry the name and version pair area, which lies outside the layout's
    // field list.
    if (lay.kind == TRI_LAY_SWVER)
        std::memset(rec + kSwVerFirst, 0, kSwVerEnd - kSwVerFirst);
}

bool CTRIProtIF::DecodeParms(tsROBMsg& msg, uint16_t tag)
{
    const TRI_LAYOUT& lay = g_aTRILayout[tag];
    uint8_t* rec = msg.Bytes();
    unsigned nFields = lay.nFields;
    if (lay.kind == TRI_LAY_HWCONF) {
        // Only cards 2..23 report their board; the other fields stay zero.
        if (m_nParms < 1 || !DecodeField(rec, lay.field[0], m_aTok[0].p, m_aTok[0].n))
            return false;
        // Example: card 1 or 24 decodes only field 0 and succeeds, leaving the board fields zero
        // from ClearFields. Card 5 goes on to require every field.
        const int32_t card = ReadI32(rec, lay.field[0].pos);
        if (card < 2 || card > 23)
            return true;
    }
    for (unsigned f = 0; f < nFields; ++f) {
        // Fewer tokens than layout fields fails the decode. Extra tokens are left for the version
        // and list handlers.
        if (static_cast<int>(f) >= m_nParms)
            return false;
        if (!DecodeField(rec, lay.field[f], m_aTok[f].p, m_aTok[f].n))
            return false;
    }
    if (lay.kind == TRI_LAY_SWVER)
        return DecodeSwVer(msg);
    if (lay.kind == TRI_LAY_LIST)
        return DecodeList(msg, tag);
    return true;
}

// After the card number, (name, version) pairs: names at 18 + 17k, versions at 103 + 17k.
bool CTRIProtIF::DecodeSwVer(tsROBMsg& msg)
{
    // The first parameter is the card number, so 7 parameters give 3 pairs. An odd leftover token
    // is ignored.
    int pairs = (m_nParms - 1) / 2;
    if (pairs > kSwVerPairs)
        pairs = kSwVerPairs;
    uint8_t* rec = msg.Bytes();
    for (int k = 0; k < pairs; ++k) {
        const TOKEN& name = m_aTok[1 + 2 * k];
        const TOKEN& version = m_aTok[2 + 2 * k];
        // Each name and version gets a 17-byte slot holding at most 16 characters plus the zero
        // ClearFields left.
        CopyText(name.p, name.n, rec + kSwVerFirst + 17 * k, 17);
        CopyText(version.p, version.n, rec + kSwVerFirst + 17 * kSwVerPairs + 17 * k, 17);
    }
    return true;
}

bool CTRIProtIF::DecodeList(tsROBMsg& msg, uint16_t tag)
{
    const TRI_LIST* list = TRIListOf(tag);
    if (!list)
        return true;
    // The store is emptied before refilling, so a shorter reply leaves zeros, not older entries,
    // past its count.
    ClearStore(list->store);

    if (list->items == TRI_ITEMS_PPMID) {
        // The stream ids are the whole message: 1..33 tokens, a message number among them.
        if (m_nTokens < 1 || m_nTokens > TRI_LST_PPMID + 1)
            return true;
        for (int i = 0; i < m_nTokens && i < TRI_LST_PPMID; ++i) {
            const TOKEN& t = m_aTok[i];
            if (t.p[0] == '*')
                break;
            if (!ParseUnsigned(t.p, t.n, kULongDigits, kULongMax, m_aPpmId[i]))
                return false;
        }
        return true;
    }

    // count comes from the record field the list names, and first from the first parameter, both
    // already written by the field loop.
    const int32_t count = msg.GetI(list->countPos);
    const int32_t first = msg.GetI(ROB_PARM_POS);
    if (count < 0 || count > list->limit)
        return false;
    // Input lists must stay within 15 inputs: first 10 with count 5 passes, and count 6 fails.
    if (list->items == TRI_ITEMS_INPUT && first + count > 15)
        return false;
    if (list->firstTok + count > m_nParms)
        return false;

    for (int i = 0; i < count; ++i) {
        const TOKEN& t = m_aTok[list->firstTok + i];
        int32_t v = 0;
        // Only 'I' items are parsed. For other item types v stays 0 and just the text copies below
        // are meaningful.
        if (list->itemType == 'I' && !ParseSigned(t.p, t.n, kIntDigits, kIntMax, v))
            return false;
        switch (list->store) {
        case TRI_STORE_CROSS: m_aCross[i] = v; break;
        case TRI_STORE_SYNCPRIO: m_aSyncPrio[i] = v; break;
        case TRI_STORE_INPRATE: m_aInpRate[i] = v; break;
        case TRI_STORE_LEVDET: m_aLevDet[i] = v; break;
        case TRI_STORE_DELAY: m_aDelay[i] = v; break;
        case TRI_STORE_ROUTEPRE: m_aRoutePre[i] = v; break;
        case TRI_STORE_INPST:
            m_aInpSt[i].input = static_cast<uint32_t>(first + i);
            CopyChars(t.p, t.n, reinterpret_cast<uint8_t*>(m_aInpSt[i].status), 3);
            break;
        case TRI_STORE_CHNLABEL:
            m_aChnLabel[i].group = static_cast<uint32_t>(first);
            m_aChnLabel[i].channel = static_cast<uint32_t>(msg.GetI(18) + i);
            CopyText(t.p, t.n, reinterpret_cast<uint8_t*>(m_aChnLabel[i].label), 17);
            break;
        case TRI_STORE_ROUTEPRENAME: {
            tsRoutePreName& e = m_aRoutePreName[i];
            if (list->items == TRI_ITEMS_PREINNAME) {
                const int32_t k = msg.GetI(18) + i - 1;  // truncating division, as the unit counts
                // Example: record field 18 holding 6 and i = 0 give k = 5, so first + 1 and second
                // 2. Four names share each first value.
                e.first = static_cast<uint32_t>(first + k / 4);
                e.second = static_cast<uint32_t>(k % 4 + 1);
            } else {
                e.first = static_cast<uint32_t>(first + i);
                e.second = 0;
            }
            CopyText(t.p, t.n, reinterpret_cast<uint8_t*>(e.name), 17);
            break;
        }
        }
    }
    return true;
}

void CTRIProtIF::ErrorRecord(tsROBMsg& msg, uint16_t tag)
{
    // The error record reports failure in field 14 and the failing tag in field 18, TRI_TAG_NONE
    // for an unknown word. tag and msgNo are cleared so nothing downstream treats it as a normal
    // reply.
    std::memset(msg.parm, 0, sizeof msg.parm);
    msg.tag = TRI_TAG_NONE;
    msg.msgNo = 0;
    msg.SetI(14, 1);
    msg.SetI(18, tag);
}

namespace {
template <typename T, int N>
void Zero(T (&store)[N])
{
    // Value-initialises each element, which zeroes both plain integers and the structs with text
    // arrays.
    for (T& e : store)
        e = T{};
}
}  // namespace

void CTRIProtIF::ClearStore(uint8_t store)
{
    // An unknown store id is ignored, so DecodeList and the constructor never fail on it.
    switch (store) {
    case TRI_STORE_CROSS: Zero(m_aCross); break;
    case TRI_STORE_SYNCPRIO: Zero(m_aSyncPrio); break;
    case TRI_STORE_INPST: Zero(m_aInpSt); break;
    case TRI_STORE_CHNLABEL: Zero(m_aChnLabel); break;
    case TRI_STORE_INPRATE: Zero(m_aInpRate); break;
    case TRI_STORE_LEVDET: Zero(m_aLevDet); break;
    case TRI_STORE_PPMID: Zero(m_aPpmId); break;
    case TRI_STORE_DELAY: Zero(m_aDelay); break;
    case TRI_STORE_ROUTEPRE: Zero(m_aRoutePre); break;
    case TRI_STORE_ROUTEPRENAME: Zero(m_aRoutePreName); break;
    }
}

// --- encoding --------------------------------------------------------------------------------

int CTRIProtIF::TxMsg(const tsROBMsg& msg, char* buffer, int size)
{
    // written stays 0 on every failure and for tags that are not command words, so a zero return
    // means nothing to send.
    int written = 0;
    Encode(msg, buffer, size, written);
    return written;
}

tVlResult CTRIProtIF::Encode(const tsROBMsg& msg, char* buffer, int size, int& written)
{
    written = 0;
    if (!buffer || size < 1)
        return VL_E_POINTER;
    // Records whose tag is not a command word, such as error records, encode to nothing and still
    // report success.
    if (msg.tag >= TRI_TAG_COUNT)
        return VL_OK;  // not a command word: nothing to send
    const auto tag = static_cast<teTagTRI>(msg.tag);
    const TRI_LAYOUT& lay = g_aTRILayout[tag];
    const uint8_t* rec = msg.Bytes();

    // One byte of the buffer is held back so the terminator written for TRI_SCROSSIP always fits.
    CURSOR c = {buffer, 0, size - 1, false};
    c.Put(ROBActionToSOM(tag, msg.action));
    c.Put(kWords[tag].data(), kWords[tag].size());
    // Replies carry the result right after the word, matching where Tokenise expects it on decode.
    if (msg.action & ROB_ACT_REPLY) {
        c.Put(',');
        c.PutSigned(msg.GetResult());
    }
    // Only the layout's first nReqFields fields are sent. Fields beyond them exist only in
    // received records.
    for (unsigned f = 0; f < lay.nReqFields; ++f) {
        c.Put(',');
        EncodeField(c, rec, lay.field[f]);
    }
    if (msg.msgNo != 0) {
        c.Put(",*", 2);
        c.PutUnsigned(msg.msgNo);
    }
    // A program message whose field 14 holds 1 gets '#' and its text from ROB_SPROG_TEXT_POS to
    // the record end, minus one byte.
    if (tag == TRI_SPROG && msg.GetI(14) == 1) {
        c.Put('#');
        c.PutSafe(rec + ROB_SPROG_TEXT_POS, ROB_MSG_SIZE - ROB_SPROG_TEXT_POS - 1);
    }
    c.Put('\r');
    // An overflow discards the whole message: written stays 0 even though some bytes were stored.
    if (c.over)
        return VL_E_INVALIDARG;  // never a message cut without its CR
    if (tag == TRI_SCROSSIP)
        buffer[c.pos] = '\0';  // c.pos <= size - 1
    written = c.pos;
    return VL_OK;
}

// --- list store ------------------------------------------------------------------------------

namespace {
template <typename T, int N>
void CopyStore(const T (&store)[N], int count, T* out)
{
    // When count is at most the store's size, all N entries are copied, so out must hold N
    // elements. A larger count or a null out copies nothing.
    if (out && count <= N)
        std::memcpy(out, store, sizeof store);
}
}  // namespace

void CTRIProtIF::GetCrossLst(int count, int* out) const
{
    // Each getter copies one member store in the same way; only the store and element type differ.
    CopyStore(m_aCross, count, out);
}
void CTRIProtIF::GetSyncPrioLst(int count, int* out) const
{
    CopyStore(m_aSyncPrio, count, out);
}
void CTRIProtIF::GetInpStLst(int count, tsInpSt* out) const
{
    CopyStore(m_aInpSt, count, out);
}
void CTRIProtIF::GetInpRateLst(int count, int* out) const
{
    CopyStore(m_aInpRate, count, out);
}
void CTRIProtIF::GetChnLabelLst(int count, tsChnLabel* out) const
{
    CopyStore(m_aChnLabel, count, out);
}
void CTRIProtIF::GetLevDetLst(int count, int* out) const
{
    CopyStore(m_aLevDet, count, out);
}
void CTRIProtIF::GetPPMIdLst(int count, uint64_t* out) const
{
    CopyStore(m_aPpmId, count, out);
}
void CTRIProtIF::GetCardDelayLst(int count, int* out) const
{
    CopyStore(m_aDelay, count, out);
}
void CTRIProtIF::GetRoutePreChns(int count, int* out) const
{
    CopyStore(m_aRoutePre, count, out);
}
void CTRIProtIF::GetRoutePreNameLst(int count, tsRoutePreName* out) const
{
    CopyStore(m_aRoutePreName, count, out);
}
