#pragma once
// Text conversions shared by the application and the libraries.
//
// A std::wstring holds UTF-16 code units, one per element: a character beyond U+FFFF takes two
// elements (a surrogate pair). The UTF-8 conversions never fail and never throw: ill-formed UTF-8
// and elements that are not valid UTF-16 (lone surrogates, values above 0xFFFF or negative) become
// U+FFFD. Number conversions ignore the process locale: the decimal separator is always '.'.
// No state; safe from any thread.
#include <cstddef>
#include <string>

class CConversions {
public:
    // Room a caller provides for Float2String/Int2String: "%.1f" of -FLT_MAX is 42 characters.
    static constexpr std::size_t NUMBER_TEXT_SIZE = 48;

    // value as "%.1f" (round to nearest, ties by the exact binary value). Always true.
    static bool Float2String(float value, char* pBuffer);
    // value truncated toward zero to a 32-bit integer, as "%d". NaN writes 0; values beyond
    // the 32-bit range write the nearest limit. Always true.
    static bool Int2String(float value, char* pBuffer);
    // Strict decimal: optional sign, digits with at most one '.', nothing else (no spaces, no
    // exponent). A lone sign reads as 0. On failure *pValue is left alone.
    static bool String2Float(const char* pText, float* pValue);
    // Text-to-value callback of an edit field: parses only when pContext is set; returns whether
    // it was (the parse result itself is not reported).
    static bool String2FloatVst(const char* pText, float& value, void* pContext);

    // UTF-8 copy in a buffer from malloc, released by the caller with free(); null only when
    // memory runs out.
    static char* VlString2Char(std::wstring text);
    // From zero-terminated UTF-8; null gives an empty string.
    static std::wstring Char2VlString(const char* pText);
    // From UTF-8 (every byte, embedded NULs included).
    static std::wstring String2WString(const std::string& text);
    static std::string WString2String(const std::wstring& text);
    // Well-formed UTF-8: no overlong forms, surrogates or values beyond U+10FFFF.
    static bool IsValidUtf8(const char* pText, size_t n);
};
