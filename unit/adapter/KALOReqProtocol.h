#pragma once
// The unit's protocol as one table: per row a parameter, its set word and its get word, the rule
// that turns the word's leading parameters into the parameter's instance, and the form its value
// takes in the word. Sending reads a row from the parameter to the word (SendMsg), dispatch from
// the word to the parameter (DispatchMsg); the same row serves both.
//
// Words whose effect depends on the unit, on a card in a slot or on the configuration collection
// are handled beside the table, in the request engine.
#include <cstdint>

#include "unit/codec/TRIProtIF.h"

// Which units and instances a row is sent for. A parameter's rows are tried in table order and
// the first that matches is sent; dispatch does not look at it.
enum : uint8_t {
    W_ANY,
    W_N0,      // instance 0
    W_N1,      // instance 1
    W_N2,      // instance 2
    W_NGE1,    // instance 1 and up
    W_NLE1,    // instances 0 and 1
    W_NLE2,    // instances 0 to 2
    W_ODD,     // odd instances
    W_EVEN,    // even instances
    W_LYRAST,  // the LYRAST, which addresses its channels directly
    W_UPPER,   // the types from LYRAST on (rows 8 - 14 of the type table)
};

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
    PF_FORCED = 0x01,  // stored even where the capabilities have not marked the entry present
    PF_ASK = 0x02,     // the set path asks with the get word too (written by other means)
    PF_QUIET = 0x04,   // sends nothing by itself: travels with its word's other parameters
    PF_SEND = 0x08,    // sending only: the word's reports are handled beside the table
    PF_REPORT = 0x10,  // dispatch only
    PF_BESIDE = 0x20,  // sent beside the table (CKALOReq::SendBeside), or only partly by it
};

struct PROTO_ROW {
    uint32_t id;
    uint16_t setTag;  // TRI_TAG_NONE: the set path sends the get word
    uint16_t getTag;  // TRI_TAG_NONE with no set word: the parameter is not sent
    uint8_t when;
    uint8_t ch;
    int16_t mul;
    int16_t mul2;
    int16_t k;
    uint8_t val;
    uint8_t pv;
    uint8_t flags = 0;
    uint8_t len = 0;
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
// The leading parameters that give instance n under a row's rule; their count.
unsigned ProtoParams(const PROTO_ROW& row, uint32_t n, int64_t (&p)[3]);

// The instance a row gives for the leading parameters; -1 when the row does not apply.
inline int64_t ProtoChannel(const PROTO_ROW& row, int64_t p1, int64_t p2, int64_t p3)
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
    default: return -1;
    }
}
