#pragma once
// Texts bound for a unit travel as 8-bit bytes. Everything that narrows a wide text for the
// unit protocol goes through VlNarrowText, so every caller maps the same way.
#include <string>
#include <string_view>

// Narrows UTF-16 text (one code unit per wchar_t) to bytes: characters up to U+00FF keep their
// value (Latin-1), every other character becomes '?' (a surrogate pair, or a lone surrogate,
// is one character and gives one '?'). Writes at most maxChars bytes and a NUL, so out must
// hold maxChars + 1 bytes. Returns the bytes written without the NUL; 0 for a null out.
unsigned VlNarrowText(char* out, unsigned maxChars, std::wstring_view text);

// A text as a unit receives it in a message field, so as the unit keeps it: narrowed to at most
// maxChars bytes, without the bytes the encoder leaves out (VlTextByteSafe), widened back.
std::wstring VlSentText(std::wstring_view text, unsigned maxChars);

// Whether a byte may stand inside a text field of a sent message: a control byte would end or
// split the line, a comma or an apostrophe would split the field.
constexpr bool VlTextByteSafe(unsigned char c)
{
    return c >= 0x20 && c != 0x7F && c != ',' && c != '\'';
}
