#pragma once
// The unit's protocol as one table: per row a parameter, its set word and its get word, the rule
// that turns the word's leading parameters into the parameter's instance, and the form its value
// takes in the word. Sending reads a row from the parameter to the word (SendMsg), dispatch from
// the word to the parameter (DispatchMsg); the same row serves both.
//
// List words have rows of their own (LIST_ROW): the status poll's questions for runs of
// instances and their replies read the same row.
//
// Words whose effect depends on the unit, on a card in a slot or on the configuration collection
// are handled beside the table, in the request engine.
#include <cstdint>

#include "unit/codec/TRIProtIF.h"

// Which units and instances a row is sent for: an instance condition, alone or combined with a
// unit condition (W_LYRAST | W_N0). A parameter's rows are tried in table order and the first
// that matches is sent; dispatch does not look at it.
enum : uint16_t {
    W_ANY,
    W_N0,     // instance 0
    W_N1,     // instance 1
    W_N2,     // instance 2
    W_NGE1,   // instance 1 and up
    W_NLE1,   // instances 0 and 1
    W_NLE2,   // instances 0 to 2
    W_ODD,    // odd instances
    W_EVEN,   // even instances
    W_1_16,   // instances 1 to 16
    W_17_18,  // instances 17 and 18
    W_2_18,   // instances 2 to 18
    W_19_24,  // instances 19 to 24
    W_25_57,  // instances 25 to 57
    W_58_74,  // instances 58 to 74

    W_LYRAST = 0x100,    // the LYRAST, which addresses its channels directly
    W_UPPER = 0x200,     // the types from LYRAST on (rows 8 - 14 of the type table)
    W_OWNEQ = 0x300,     // the unit's own equaliser block: the LYRAST's, or block 8 (of mul) of
                         // the SABA group
    W_MAINIF = 0x400,    // the types whose first two interfaces are the unit's own ports
    W_ANALOG = 0x500,    // an analog base card in the instance's slot (eight a card, slot 7 first)
    W_HPANALOG = 0x600,  // an analog base card's headphone outputs (channels 5 to 8 of the slot)
    W_HPAES = 0x700,     // an AES card with headphone outputs in the instance's slot
};
constexpr uint16_t kWhenInstance = 0xFF;

// How the instance follows from the word's leading parameters p1, p2, p3 (counted from 1), and
// back: sending writes the parameters that give the entry's instance.
enum : uint8_t {
    CH_K,      // k; no parameter
    CH_HOST,   // 0; p1 is the host text of the unit's own Dante interface
    CH_P1,     // p1 + k
    CH_2P1,    // 2 p1 + k
    CH_P2,     // 2 p1 + p2 + k (ports of the option cards)
    CH_BLK,    // (p1 - 1) mul + p2 - 1 + k
    CH_BLK3,   // (p1 - 1) mul + (p2 - 1) mul2 + p3 - 1
    CH_SEL,    // k when p1 is mul; p1 selects the parameter
    CH_SELP2,  // p2 - 1 when p1 is mul
    CH_MOD,    // p1 - 1 + k; sent as the instance modulo mul, plus 1 (the unit's own block)
    CH_INBLK,  // (p1 - 1) mul + p2 - 1 + k: channel p2 + k of block p1
};

// How the value stands in parameter pv.
enum : uint8_t {
    V_INT,      // as it is (sent truncated)
    V_MINUS1,   // p - 1
    V_PLUS1,    // p + 1
    V_HALF,     // as it is; sent as 1 above 0.5, else 0
    V_RATE,     // the unit's sample-rate code for the table's rate index
    V_DEC,      // decimal
    V_3_DEC,    // 3 - decimal (microphone and instrument gains of the cards)
    V_M3_DEC,   // -3 - decimal (instrument gain of LYRAST)
    V_DIV1000,  // thousandths of a millisecond
    V_XPOINT,   // as it is; sent with two zero fields after it
    V_STATUS,   // status letters as a code; reported only
    V_TEXT,     // text, sent cut to len characters
    V_NAME,     // the unit's name: text, sent cut to 15 characters by older firmware, else 16
    V_MAC,      // text of the get word; the set word's answer carries none (empty)
    V_ISZERO,   // 1 when p is 0, else 0
    V_COLOUR,   // p, p + 1, p + 2 packed into 24 bits
    V_FPPPM,    // p selects the set, p + 1 the channel: 2048 + p + 1 in the second set
};

enum : uint8_t {
    PF_FORCED = 0x01,   // stored even where the capabilities have not marked the entry present
    PF_ASK = 0x02,      // the set path asks with the get word too (written by other means)
    PF_QUIET = 0x04,    // sends nothing by itself: travels with its word's other parameters
    PF_SEND = 0x08,     // sending only: the word's reports are handled beside the table
    PF_REPORT = 0x10,   // dispatch only
    PF_BESIDE = 0x20,   // sent beside the table (CKALOReq::SendBeside), or only partly by it
    PF_GETONLY = 0x40,  // the set path sends nothing (written by other means)
};

struct PROTO_ROW {
    uint32_t id;
    uint16_t setTag;  // TRI_TAG_NONE: the set path sends the get word
    uint16_t getTag;  // TRI_TAG_NONE with no set word: the parameter is not sent
    uint16_t when;
    uint8_t ch;
    int16_t mul;
    int16_t mul2;
    int16_t k;
    uint8_t val;
    uint8_t pv;
    uint8_t flags = 0;
    uint8_t len = 0;
    uint8_t fixed = 0;  // a field after the leading parameters when not 0 (the biquads' rate code)
};

// Rows of one word (either of its two words) or of one parameter, each in table order.
struct PROTO_SPAN {
    const PROTO_ROW* const* row;
    uint16_t count;
};

// Rows that dispatch applies for a word (sending-only rows left out).
PROTO_SPAN ProtoRowsOfTag(uint16_t tag);
// Rows that sending may choose for a parameter (dispatch-only rows left out); none for an id
// without mapping.
PROTO_SPAN ProtoRowsOfId(uint32_t id);

// The instance a row gives for the leading parameters; -1 when the row does not apply.
template <class ROW>
int64_t ProtoChannel(const ROW& row, int64_t p1, int64_t p2, int64_t p3)
{
    switch (row.ch) {
    case CH_K:
    case CH_HOST: return row.k;
    case CH_P1: return p1 + row.k;
    case CH_2P1: return 2 * p1 + row.k;
    case CH_P2: return 2 * p1 + p2 + row.k;
    case CH_BLK: return (p1 - 1) * row.mul + p2 - 1 + row.k;
    case CH_BLK3: return (p1 - 1) * row.mul + (p2 - 1) * row.mul2 + p3 - 1;
    case CH_SEL: return p1 == row.mul ? row.k : -1;
    case CH_SELP2: return p1 == row.mul ? p2 - 1 : -1;
    case CH_MOD: return p1 - 1 + row.k;
    case CH_INBLK: return (p1 - 1) * row.mul + p2 - 1 + row.k;
    default: return -1;
    }
}

// Whether the row's selector, if it has one, is p1.
template <class ROW>
bool ProtoSelects(const ROW& row, int64_t p1)
{
    return (row.ch != CH_SEL && row.ch != CH_SELP2) || p1 == row.mul;
}

// The leading parameters that give instance n under a row's rule; their count.
template <class ROW>
unsigned ProtoParams(const ROW& row, uint32_t n, int64_t (&p)[3])
{
    const int64_t x = static_cast<int64_t>(n) - row.k;
    switch (row.ch) {
    case CH_P1: p[0] = x; return 1;
    case CH_2P1: p[0] = x / 2; return 1;
    case CH_P2:
        p[0] = (x - 1) / 2;
        p[1] = x - 2 * p[0];
        return 2;
    case CH_BLK:
        p[0] = x / row.mul + 1;
        p[1] = x % row.mul + 1;
        return 2;
    case CH_BLK3:
        p[0] = x / row.mul + 1;
        p[1] = x % row.mul / row.mul2 + 1;
        p[2] = x % row.mul2 + 1;
        return 3;
    case CH_SEL: p[0] = row.mul; return 1;
    case CH_SELP2:
        p[0] = row.mul;
        p[1] = static_cast<int64_t>(n) + 1;
        return 2;
    case CH_MOD: p[0] = static_cast<int64_t>(n % static_cast<uint32_t>(row.mul)) + 1; return 1;
    case CH_INBLK:
        p[0] = static_cast<int64_t>(n) / row.mul + 1;
        p[1] = static_cast<int64_t>(n) % row.mul + 1 - row.k;
        return 2;
    default: return 0;  // CH_K; CH_HOST writes its text itself
    }
}

// How many leading parameters a rule reads.
constexpr unsigned ProtoLeading(uint8_t ch)
{
    switch (ch) {
    case CH_K:
    case CH_HOST: return 0;
    case CH_P2:
    case CH_BLK:
    case CH_SELP2:
    case CH_INBLK: return 2;
    case CH_BLK3: return 3;
    default: return 1;
    }
}

// How the items of a list reply reach the table.
enum : uint8_t {
    LI_NONE,    // none: the unit answers the question with one ordinary reply per entry
    LI_CROSS,   // integers of the cross-point store
    LI_DELAY,   // integers of the delay store, thousandths of a millisecond
    LI_PRESET,  // integers of the routing-preset store
    LI_LABEL,   // channel labels
    LI_NAME,    // preset names
    LI_INNAME,  // preset input names: each item carries the two parameters of its instance
};

// A list word: the question for a run of one parameter's instances, and the reply that carries
// them. Its leading parameters follow the row's instance rule for the run's first instance, with
// a fixed field among them where fixedAt says (the biquad lists' rate code); the count follows.
// A parameter's rows are tried in table order when asking, as single rows are; a reply is
// applied by every row of its word whose selector it names.
struct LIST_ROW {
    uint32_t id;
    uint16_t tag;
    uint16_t when;
    uint8_t ch;
    int16_t mul;
    int16_t mul2;
    int16_t k;
    uint8_t item;
    uint16_t limit;       // most instances one question asks for
    uint16_t block;       // a run stays inside its block of this many instances (0: none)
    uint8_t fixedAt = 0;  // place of the fixed field among the parameters, from 1 (0: none)
    uint8_t fixed = 0;
};

struct LIST_SPAN {
    const LIST_ROW* row;
    uint16_t count;
};

// The list rows of a parameter, in table order; none when no list word asks for it.
LIST_SPAN ListRowsOfId(uint32_t id);
// The list rows of a list word, in table order.
LIST_SPAN ListRowsOfTag(uint16_t tag);
