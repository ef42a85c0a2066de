#pragma once
// Codec of the network family's line-oriented text protocol: one message of text <-> one fixed
// binary record (tsROBMsg). The codec knows the command words, the start characters, the value
// syntax and where each word's parameters sit in the record; it knows nothing about unit
// parameters. One codec lives inside each network adapter, used on the main thread only.
//
// No I/O, threads or allocation: decoding works in the caller's buffer (tokens point into it),
// encoding writes into the caller's buffer and never past its size.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "shared/VlResult.h"
#include "unit/codec/TRIProtWords.h"

// Decimal parameter: sign flag, integer part and hundredths. Text "%d.%.2d", '-' in front when
// the sign flag is set (so -0.50 keeps its sign).
struct tsDec {
    uint32_t sign = 0;  // 1 = negative
    uint16_t integer = 0;
    uint16_t hundredths = 0;
};

// Actions of tsROBMsg::action.
enum : uint8_t {
    ROB_ACT_NOTIFY = 0x00,   // '!' received, '%' both ways
    ROB_ACT_PROBE = 0x08,    // added by the decoder to an "aliverequest"
    ROB_ACT_REQUEST = 0x10,  // '&' / '?'
    ROB_ACT_REPLY = 0x20,    // ':'
};

constexpr unsigned ROB_MSG_SIZE = 384;       // every record the codec reads or writes
constexpr unsigned ROB_PARM_POS = 14;        // first byte of the parameter area
constexpr unsigned ROB_MAX_TX = 511;         // longest message a unit accepts, CR included
constexpr unsigned ROB_SPROG_TEXT_POS = 18;  // S-record line of "sprog" 1, a C string

// One decoded message. A packed byte record: parameter positions are byte offsets from its
// start, as the per-word layouts name them (I22 = 32-bit integer at byte 22), in host order.
// The accessors check that a field lies inside the record; outside it they read 0 and write
// nothing. The result sits at byte 10, unaligned for a 32-bit value, so it is reached only
// through GetResult/SetResult (no reference to it can be formed by accident).
#pragma pack(push, 1)
struct alignas(4) tsROBMsg {
    uint16_t totalLen;  // set by the request path; the codec does not touch it
    uint8_t reserved;
    uint8_t action;          // ROB_ACT_*
    uint16_t msgNo;          // 0 = none
    uint16_t len;            // set by the request path; the codec does not touch it
    uint16_t tag;            // teTagTRI; TRI_TAG_NONE marks an undecodable message
    uint8_t resultBytes[4];  // i32 result, meaningful in replies and notifications
    uint8_t parm[ROB_MSG_SIZE - ROB_PARM_POS];

    int32_t GetResult() const
    {
        int32_t v;
        std::memcpy(&v, resultBytes, sizeof v);
        return v;
    }
    void SetResult(int32_t value) { std::memcpy(resultBytes, &value, sizeof value); }

    int32_t GetI(unsigned pos) const;
    void SetI(unsigned pos, int32_t value);
    // U fields are 64 bits wide and carry a 32-bit value.
    uint64_t GetU(unsigned pos) const;
    void SetU(unsigned pos, uint64_t value);
    tsDec GetD(unsigned pos) const;
    void SetD(unsigned pos, const tsDec& value);
    // Text of an S field (NUL-terminated by the decoder); null when pos is outside the record.
    const char* GetS(unsigned pos) const;
    // Copies at most size - 1 bytes of text and a NUL into the size-byte field at pos.
    void SetS(unsigned pos, unsigned size, const char* text);
    // Copies at most size characters of text into the size-byte C field at pos, zero-filling
    // the rest; a full field has no terminator.
    void SetC(unsigned pos, unsigned size, const char* text);
    // Raw bytes of the record (for C fields and the "sprog" line).
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};
#pragma pack(pop)
static_assert(sizeof(tsROBMsg) == ROB_MSG_SIZE && alignof(tsROBMsg) == 4,
              "tsROBMsg is a 384-byte record whose 16-bit header fields are aligned");
static_assert(offsetof(tsROBMsg, action) == 3 && offsetof(tsROBMsg, msgNo) == 4 &&
                  offsetof(tsROBMsg, tag) == 8 && offsetof(tsROBMsg, resultBytes) == 10 &&
                  offsetof(tsROBMsg, parm) == ROB_PARM_POS,
              "tsROBMsg header positions");

// Items of the list store.
struct tsInpSt {
    uint32_t input = 0;
    char status[4] = {};  // up to 3 characters, zero-filled
};
struct tsChnLabel {
    uint32_t group = 0;
    uint32_t channel = 0;
    char label[17] = {};
};
struct tsRoutePreName {
    uint32_t first = 0;
    uint32_t second = 0;
    char name[17] = {};
};

// Capacities of the list store.
enum : int {
    TRI_LST_CROSS = 128,
    TRI_LST_SYNCPRIO = 25,
    TRI_LST_INPST = 14,
    TRI_LST_CHNLABEL = 32,
    TRI_LST_INPRATE = 14,
    TRI_LST_LEVDET = 128,
    TRI_LST_PPMID = 32,
    TRI_LST_DELAY = 128,
    TRI_LST_ROUTEPRE = 128,
    TRI_LST_ROUTEPRENAME = 32,
};

class CTRIProtIF {
public:
    static constexpr int MAX_WORD = 24;     // longest command word accepted
    static constexpr int MAX_TOKENS = 160;  // parameter tokens of one received message

    CTRIProtIF();

    // Decodes at most one message from data. Returns the bytes the caller may drop: through
    // the first complete message's CR (which becomes a NUL; the message's commas become NULs
    // too), or, when no complete message is there, the bytes in front of the first start
    // character (0 when there is none: wait for more). The record is written only for a
    // tokenised message: tag, action and message number, the result when a result field was
    // decoded, the layout's fields. The caller presets the record (zeroes, result -1), so an
    // undecoded record keeps a non-zero result.
    int RxMsg(char* data, int length, tsROBMsg& msg);

    // Encodes msg into buffer; returns the bytes written, 0 when nothing was written (null
    // buffer, size below 1, a tag that is no command word, or a message that would not fit in
    // size - 1 bytes: a message is never cut).
    int TxMsg(const tsROBMsg& msg, char* buffer, int size);
    // As TxMsg, with the reason: VL_OK (written may be 0 for a tag that is no command word,
    // which is nothing to send), VL_E_INVALIDARG when the message would not fit, VL_E_POINTER
    // for a null buffer or a size below 1.
    tVlResult Encode(const tsROBMsg& msg, char* buffer, int size, int& written);

    // Binary search of the tag index: true and the index position when word is known, false
    // and the insertion position otherwise.
    bool GetStrIxToTag(const char* word, int& position) const;
    // Tag of a word of len bytes (not NUL-terminated), TRI_TAG_NONE when unknown.
    uint16_t WordToTag(const char* word, size_t len) const;
    // Tag at a position of the index (0 .. TRI_TAG_COUNT - 1).
    uint16_t TagAt(int position) const;

    static char ROBActionToSOM(teTagTRI tag, unsigned char action);
    // Action of a start character; 0xFF for a byte that is no start character.
    static unsigned char SOMToROBAction(char som);
    static bool IsSOM(char c) { return c == '!' || c == '%' || c == '&' || c == ':' || c == '?'; }

    // List accessors: when out is non-null and count does not exceed the store's capacity,
    // copy the whole store (every capacity entry) to out; otherwise do nothing.
    void GetCrossLst(int count, int* out) const;
    void GetSyncPrioLst(int count, int* out) const;
    void GetInpStLst(int count, tsInpSt* out) const;
    void GetInpRateLst(int count, int* out) const;
    void GetChnLabelLst(int count, tsChnLabel* out) const;
    void GetLevDetLst(int count, int* out) const;
    void GetPPMIdLst(int count, uint64_t* out) const;
    void GetCardDelayLst(int count, int* out) const;
    void GetRoutePreChns(int count, int* out) const;
    void GetRoutePreNameLst(int count, tsRoutePreName* out) const;

private:
    struct TOKEN {
        const char* p;
        int n;
    };

    bool Tokenise(char* body, int length);
    bool DecodeParms(tsROBMsg& msg, uint16_t tag);
    bool DecodeList(tsROBMsg& msg, uint16_t tag);
    bool DecodeSwVer(tsROBMsg& msg);
    static void ClearFields(tsROBMsg& msg, uint16_t tag);
    void ClearStore(uint8_t store);
    static void ErrorRecord(tsROBMsg& msg, uint16_t tag);

    // "gswver": up to five (name, version) pairs of 17-byte texts, names from byte 18,
    // versions from byte 103.
    static constexpr int kSwVerPairs = 5;
    static constexpr unsigned kSwVerFirst = 18;
    static constexpr unsigned kSwVerEnd = kSwVerFirst + 2 * 17 * kSwVerPairs;

    // Tag index: every tag, sorted by strcmp of its word.
    uint16_t m_aTagIx[TRI_TAG_COUNT];
    int m_nTagIx = 0;
    // Open-addressed hash from word to tag, the decoder's fast road to the same answer.
    static constexpr unsigned HASH_SLOTS = 1024;
    uint16_t m_aHash[HASH_SLOTS];

    // Decoding scratch (pointers into the caller's buffer).
    char m_cSom = 0;
    TOKEN m_Word = {nullptr, 0};
    TOKEN m_Result = {nullptr, 0};
    int m_nTokens = 0;  // parameter tokens, a trailing message-number token included
    int m_nParms = 0;   // parameter tokens without it
    TOKEN m_aTok[MAX_TOKENS];

    // The list store, filled by list replies.
    int m_aCross[TRI_LST_CROSS];
    int m_aSyncPrio[TRI_LST_SYNCPRIO];
    tsInpSt m_aInpSt[TRI_LST_INPST];
    tsChnLabel m_aChnLabel[TRI_LST_CHNLABEL];
    int m_aInpRate[TRI_LST_INPRATE];
    int m_aLevDet[TRI_LST_LEVDET];
    uint64_t m_aPpmId[TRI_LST_PPMID];
    int m_aDelay[TRI_LST_DELAY];
    int m_aRoutePre[TRI_LST_ROUTEPRE];
    tsRoutePreName m_aRoutePreName[TRI_LST_ROUTEPRENAME];
};
