#pragma once
// Where each command word's parameters sit in tsROBMsg. Private to the codec and its tests.
#include <cstdint>

#include "unit/codec/TRIProtWords.h"

// One parameter field: type 'I' (i32, text: signed, at most 7 digits), 'U' (64-bit field with a
// 32-bit value, text: unsigned, at most 10 digits), 'D' (tsDec), 'S' (size-byte NUL-terminated
// text, quoted on the wire), 'C' (size characters, unquoted, no terminator of its own).
struct TRI_FIELD {
    char type;
    uint8_t pos;   // byte offset in tsROBMsg
    uint8_t size;  // bytes
};

enum : uint8_t {
    TRI_LAY_PLAIN = 0,  // fields in parameter order
    TRI_LAY_HWCONF,     // I14; the other fields only for card numbers 2..23
    TRI_LAY_SWVER,      // I14, then up to five (name, version) text pairs
    TRI_LAY_LIST,       // header fields, then a run of items into the list store
};

// Fields in parameter order; a received message fills the first nFields, a request carries
// the first nReqFields (the leading fields of a get word, all fields of a set or list word).
struct TRI_LAYOUT {
    uint16_t tag;  // the word the row belongs to: row i is word i
    uint8_t kind;
    uint8_t nFields;
    uint8_t nReqFields;
    TRI_FIELD field[8];
};

// Row i is word i's, one row per word (checked where the table is defined).
extern const TRI_LAYOUT g_aTRILayout[];

// Which list store a list reply fills and how its items are read.
enum : uint8_t {
    TRI_STORE_CROSS = 0,
    TRI_STORE_SYNCPRIO,
    TRI_STORE_INPST,
    TRI_STORE_CHNLABEL,
    TRI_STORE_INPRATE,
    TRI_STORE_LEVDET,
    TRI_STORE_PPMID,
    TRI_STORE_DELAY,
    TRI_STORE_ROUTEPRE,
    TRI_STORE_ROUTEPRENAME,
};

enum : uint8_t {
    TRI_ITEMS_PLAIN = 0,  // item i -> entry i
    TRI_ITEMS_INPUT,      // {first + i, ...}; also first + count <= 15
    TRI_ITEMS_LABEL,      // {group, first channel + i, text}
    TRI_ITEMS_PRENAME,    // {first + i, 0, text}
    TRI_ITEMS_PREINNAME,  // {a + (b + i - 1) / 4, (b + i - 1) % 4 + 1, text}
    TRI_ITEMS_PPMID,      // every token an item, up to a '*' token or 32 items
};

struct TRI_LIST {
    uint16_t tag;
    uint8_t store;
    uint8_t countPos;  // position of the count field in the record
    uint8_t firstTok;  // parameter token of item 0
    char itemType;     // 'I', 'U', 'C' (3 characters) or 'S' (17 bytes)
    uint8_t limit;
    uint8_t items;  // TRI_ITEMS_*
};

// The list reply of a tag, null for every other tag.
const TRI_LIST* TRIListOf(uint16_t tag);
