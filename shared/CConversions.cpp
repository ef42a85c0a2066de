/*
 * Converts between UTF-8 and wide strings holding UTF-16 units, always through code points. UTF-8
 * input goes through DecodeUtf8 and then AppendUtf16, and wide input pairs its surrogates and goes
 * through AppendUtf8. Ill-formed input becomes U+FFFD rather than failing, and an allocation
 * failure yields an empty string. IsValidUtf8 applies the same byte ranges strictly, accepting or
 * rejecting the whole text. Float2String, Int2String and String2Float format and parse numbers
 * without consulting the process locale.
 */
#include "shared/CConversions.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char b)
{
    // A continuation byte has the bit pattern 10xxxxxx.
    return (b & 0xC0) == 0x80;
}

// Decodes one character at s[i], advancing i. Ill-formed input yields U+FFFD for each maximal
// subpart (the longest prefix of a well-formed sequence, or one byte), so decoding resumes at
// the first byte that could not belong to the sequence.
char32_t DecodeUtf8(const unsigned char* s, std::size_t n, std::size_t& i)
{
    // The caller guarantees i < n.
    const unsigned char b0 = s[i++];
    if (b0 < 0x80)
        return b0;

    unsigned nMore;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    char32_t cp;
    // C0 and C1 are excluded because they could only start overlong two-byte forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        nMore = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        nMore = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0;  // overlong below U+0800
        else if (b0 == 0xED)
            hi = 0x9F;  // UTF-16 surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        nMore = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;  // overlong below U+10000
        else if (b0 == 0xF4)
            hi = 0x8F;  // above U+10FFFF
    } else {
        return kReplacement;  // continuation byte, C0/C1 or F5..FF: never a lead
    }

    for (unsigned k = 0; k < nMore; ++k) {
        // A sequence cut off by the end of input gives one U+FFFD for the bytes already taken: E2
        // 82 at the end becomes a single U+FFFD.
        if (i >= n)
            return kReplacement;
        const unsigned char b = s[i];
        // Only the second byte has a narrowed range. For E0 80, 80 is below A0, so E0 alone yields
        // U+FFFD and i stays on 80, which then decodes as a second U+FFFD.
        if (k == 0 ? (b < lo || b > hi) : !IsContinuation(b))
            return kReplacement;
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    return cp;
}

void AppendUtf16(std::wstring& out, char32_t cp)
{
    // U+1F600 minus 0x10000 is 0xF600, giving D800+0x3D = D83D and DC00+0x200 = DE00.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<wchar_t>(cp));
    }
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::wstring Utf8ToUtf16(const char* p, std::size_t n)
{
    try {
        std::wstring out;
        // Each UTF-8 byte yields at most one UTF-16 unit (four bytes yield two), so n units always
        // suffice.
        out.reserve(n);
        const auto* s = reinterpret_cast<const unsigned char*>(p);
        std::size_t i = 0;
        while (i < n)
            AppendUtf16(out, DecodeUtf8(s, n, i));
        return out;
    } catch (...) {
        return std::wstring();
    }
}

// wchar_t is signed on Linux: look at each element as a 32-bit value so negatives count as
// invalid units rather than wrapping into the surrogate range.
uint32_t Unit(wchar_t w)
{
    return static_cast<uint32_t>(w);
}

std::string Utf16ToUtf8(const std::wstring& text)
{
    try {
        std::string out;
        // This is only a hint: a BMP unit can take up to 3 bytes, so the string may still grow.
        out.reserve(text.size() + text.size() / 2);
        const std::size_t n = text.size();
        for (std::size_t i = 0; i < n; ++i) {
            const uint32_t u = Unit(text[i]);
            if (u < 0xD800 || (u > 0xDFFF && u <= 0xFFFF)) {
                AppendUtf8(out, u);
            } else if (u <= 0xDBFF && i + 1 < n && Unit(text[i + 1]) >= 0xDC00 &&
                       Unit(text[i + 1]) <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (Unit(text[i + 1]) - 0xDC00));
                ++i;
            } else {
                // A lone surrogate becomes U+FFFD, as does any value above 0xFFFF, which includes
                // negatives.
                AppendUtf8(out, kReplacement);
            }
        }
        return out;
    } catch (...) {
        return std::string();
    }
}

}  // namespace

bool CConversions::Float2String(float value, char* pBuffer)
{
    // A null buffer returns true with nothing written.
    if (!pBuffer)
        return true;
    // to_chars with a precision rounds like printf in the C locale, whatever the process locale.
    // Formatted locally first: the caller's buffer is only as long as the result.
    char acText[64];
    // The end is one short of the buffer, so the terminator always fits. 3.14159f gives "3.1".
    const auto res = std::to_chars(acText, acText + sizeof(acText) - 1, value, std::chars_format::fixed, 1);
    // A to_chars error leaves an empty string.
    const std::size_t nLen = res.ec == std::errc() ? static_cast<std::size_t>(res.ptr - acText) : 0;
    std::memcpy(pBuffer, acText, nLen);
    pBuffer[nLen] = '\0';
    return true;
}

bool CConversions::Int2String(float value, char* pBuffer)
{
    if (!pBuffer)
        return true;
    int32_t n = 0;
    // NaN gives 0, and out-of-range values clamp: 3e9f gives 2147483647, and -7.9f truncates to
    // -7.
    if (std::isnan(value))
        n = 0;
    else if (value >= 2147483648.0f)
        n = INT32_MAX;
    else if (value < -2147483648.0f)
        n = INT32_MIN;
    else
        n = static_cast<int32_t>(value);  // truncates toward zero
    char acText[16];
    // "-2147483648" is 11 characters, so it fits with its terminator.
    const auto res = std::to_chars(acText, acText + sizeof(acText) - 1, n);
    const std::size_t nLen = static_cast<std::size_t>(res.ptr - acText);
    std::memcpy(pBuffer, acText, nLen);
    pBuffer[nLen] = '\0';
    return true;
}

bool CConversions::String2Float(const char* pText, float* pValue)
{
    // On any failure *pValue is left unchanged.
    if (!pText || !pValue || *pText == '\0')
        return false;

    const char* p = pText;
    bool bNegative = false;
    if (*p == '+' || *p == '-') {
        bNegative = (*p == '-');
        ++p;
    }

    // Digit by digit in single precision (not a correctly rounded decimal parse); the whole
    // text is read even after it turned out invalid.
    float fResult = 0.0f;
    float fDivisor = 1.0f;
    bool bFraction = false;
    bool bValid = true;
    for (; *p; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            const float fDigit = static_cast<float>(c - '0');
            if (bFraction) {
                // "12.5": 12 before the point, the point makes the divisor 10, then 5/10 is added,
                // giving 12.5.
                fResult = fResult + fDigit / fDivisor;
                fDivisor = fDivisor * 10.0f;
            } else {
                fResult = fResult * 10.0f + fDigit;
            }
        } else if (c == '.' && !bFraction) {
            bFraction = true;
            fDivisor = fDivisor * 10.0f;
        } else {
            // A second point, an exponent or any other character makes the text invalid.
            bValid = false;
        }
    }
    if (!bValid)
        return false;
    *pValue = bNegative ? -fResult : fResult;
    return true;
}

bool CConversions::String2FloatVst(const char* pText, float& value, void* pContext)
{
    if (!pContext)
        return false;
    // Returns true whenever pContext is set. If the text does not parse, value keeps what it held.
    String2Float(pText, &value);
    return true;
}

char* CConversions::VlString2Char(std::wstring text)
{
    const std::string utf8 = Utf16ToUtf8(text);
    // strdup allocates with malloc, so the caller releases the result with free.
    return strdup(utf8.c_str());
}

std::wstring CConversions::Char2VlString(const char* pText)
{
    // A null text gives an empty string.
    if (!pText)
        return std::wstring();
    return Utf8ToUtf16(pText, std::strlen(pText));
}

std::wstring CConversions::String2WString(const std::string& text)
{
    return Utf8ToUtf16(text.data(), text.size());
}

std::string CConversions::WString2String(const std::wstring& text)
{
    return Utf16ToUtf8(text);
}

bool CConversions::IsValidUtf8(const char* pText, size_t n)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pText);
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t nMore = 0;
        uint32_t cp = 0;
        uint32_t minCp = 0;
        // The lead byte's pattern gives the count of continuation bytes and the smallest code
        // point that length may encode.
        if ((c & 0xE0) == 0xC0) {
            nMore = 1, cp = c & 0x1F, minCp = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            nMore = 2, cp = c & 0x0F, minCp = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            nMore = 3, cp = c & 0x07, minCp = 0x10000;
        } else {
            return false;
        }
        // All nMore following bytes must exist. With n = 3 and a three-byte lead at i = 1, 1 + 2
        // >= 3, so the text is rejected.
        if (i + nMore >= n)
            return false;
        for (size_t k = 1; k <= nMore; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // C0 80 decodes to 0, below 0x80, so it is overlong. ED A0 80 is the surrogate D800. F4 90
        // 80 80 is 0x110000, above the range.
        if (cp < minCp || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += nMore + 1;
    }
    return true;
}
