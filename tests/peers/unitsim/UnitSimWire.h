#pragma once
// The emulator's own reading and writing of the units' text protocol: framing, tokens, the
// parameter layouts of the command words and the key fields of each query. Written from what a
// unit does, independent of libVlUnit, so that a test against the emulator proves something.
//
// A message: start character, word, [ ',' result ], { ',' parameter }, [ ",*" number ],
// [ '#' text ], CR. Start characters: '?' query, '&' unit command (both expect a reply, ':'),
// '%' parameter set (no reply requested), '!' report from the unit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SUnitSimMsg {
    char start = 0;
    std::string word;
    bool hasResult = false;
    int32_t result = 0;
    std::vector<std::string> params;  // without the message-number token
    uint32_t msgNo = 0;               // 0: none
    bool hasText = false;             // '#' text ("sprog" lines)
    std::string text;
    std::string raw;  // the message as received, without its CR
};

// Takes the first complete message of buf from position pos on and moves pos behind its CR.
// Returns false while no complete message is there (pos then skips the bytes in front of the
// first start character, which can never belong to a message). When a message was taken,
// decoded tells whether it could be read (word present, result and message number well formed).
bool UnitSimTakeMessage(const std::string& buf, std::size_t& pos, SUnitSimMsg& msg, bool& decoded);

// Splits a message body (after the start character, before the CR) at commas; consecutive
// commas give no empty token.
std::vector<std::string> UnitSimTokens(const std::string& body);

// ":word,result,p1,...[,*n]\r" and the like. result is written when start is ':' or '!'.
std::string UnitSimFormat(char start, const std::string& word, int32_t result,
                          const std::vector<std::string>& params, uint32_t msgNo = 0);

// One parameter field: 'I' integer, 'U' unsigned, 'D' decimal, 'S' quoted text of at most
// size - 1 characters, 'C' characters without quotes.
struct SUnitSimField {
    char type = 'I';
    uint32_t size = 0;
};

struct SUnitSimLayout {
    std::vector<SUnitSimField> fields;
    uint32_t keyCount = 0;  // leading fields a query carries (its address)
};

// The layout of a command word, or null for a word the units do not know. ghwconf and gswver
// have layouts of their own (card number, then board fields / name-version pairs) and are
// answered by the emulator's module handling.
const SUnitSimLayout* UnitSimLayout(const std::string& word);
bool UnitSimKnownWord(const std::string& word);
// Every word the units know, sorted.
std::vector<std::string> UnitSimWords();

// A unit's value for a field nobody set: 0, 0.00, '' and the like; a few query words get a
// value inside their enumeration instead (rate codes count from 1).
std::string UnitSimDefaultToken(const std::string& word, std::size_t index, const SUnitSimField& field);

// Text of a quoted token: what stands between the first quote and the next one.
std::string UnitSimUnquote(const std::string& token);

// Decimal token of a level ("-6.50"), as units write decimals.
std::string UnitSimDecimal(double value);

// Version number of a.b.c.d: a*1000000 + b*10000 + c*100 + d.
uint32_t UnitSimVersionNumber(const std::string& text);
