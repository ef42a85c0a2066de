/*
 * Turns wide text into the 8-bit bytes a unit stores: VlNarrowText keeps Latin-1 characters and
 * writes '?' for any other, and VlSentText narrows a text, then drops every byte VlTextByteSafe
 * rejects, giving the text as a unit would keep it.
 */
#include "unit/codec/TextNarrow.h"

#include <cstdint>
#include <vector>

unsigned VlNarrowText(char* out, unsigned maxChars, std::wstring_view text)
{
    if (!out)
        return 0;
    unsigned n = 0;
    for (size_t i = 0; i < text.size() && n < maxChars; ++i) {
        const auto c = static_cast<uint32_t>(text[i]);
        if (c <= 0xFF) {
            out[n++] = static_cast<char>(c);
            continue;
        }
        // A high surrogate followed by a low one is a single character beyond the BMP.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const auto next = static_cast<uint32_t>(text[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF)
                ++i;
        }
        out[n++] = '?';
    }
    out[n] = '\0';
    return n;
}

std::wstring VlSentText(std::wstring_view text, unsigned maxChars)
{
    std::vector<char> narrow(maxChars + 1u);
    const unsigned n = VlNarrowText(narrow.data(), maxChars, text);
    std::wstring sent;
    for (unsigned i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(narrow[i]);
        if (VlTextByteSafe(c))
            sent.push_back(static_cast<wchar_t>(c));
    }
    return sent;
}
