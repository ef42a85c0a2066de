/*
 * Stores a text as a 5-byte header followed by the characters. The header holds the 32-bit length
 * in native byte order, then the width byte. Each character is written in width bytes, lowest byte
 * first, and width is the smallest of 1, 2 and 4 that holds every character. Reads decode
 * character by character, so Equals compares without building a std::wstring.
 */
#include "unit/table/PackedText.h"

#include <cstring>
#include <limits>
#include <new>

bool CPackedText::Assign(const std::wstring& text)
{
    if (text.empty()) {
        m_pData.reset();
        return true;
    }
    // Keeps length times the widest width within 32 bits. A longer text fails and the old text
    // stays.
    if (text.size() > std::numeric_limits<uint32_t>::max() / 4)
        return false;
    uint32_t width = 1;
    // The first character above 0xFFFF settles width 4 and ends the scan. L"Aé" stays at width 1
    // (é is 0xE9), while L"A€" needs width 2 (0x20AC).
    for (wchar_t c : text) {
        const uint32_t u = static_cast<uint32_t>(c);
        if (u > 0xFFFF) {
            width = 4;
            break;
        }
        if (u > 0xFF)
            width = 2;
    }
    const uint32_t length = static_cast<uint32_t>(text.size());
    // The old block is replaced only after the new one is filled, so a failed allocation keeps the
    // old text.
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[kHeader + size_t{length} * width]);
    if (!data)
        return false;
    std::memcpy(data.get(), &length, sizeof(length));
    data[4] = static_cast<uint8_t>(width);
    uint8_t* out = data.get() + kHeader;
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t u = static_cast<uint32_t>(text[i]);
        uint8_t* p = out + size_t{i} * width;
        for (uint32_t b = 0; b < width; ++b)
            p[b] = static_cast<uint8_t>(u >> (8 * b));
    }
    m_pData = std::move(data);
    return true;
}

uint32_t CPackedText::Length() const
{
    if (!m_pData)
        return 0;
    uint32_t length = 0;
    std::memcpy(&length, m_pData.get(), sizeof(length));
    return length;
}

uint32_t CPackedText::At(uint32_t i) const
{
    const uint32_t width = Width();
    const uint8_t* p = m_pData.get() + kHeader + size_t{i} * width;
    uint32_t u = 0;
    for (uint32_t b = 0; b < width; ++b)
        u |= static_cast<uint32_t>(p[b]) << (8 * b);
    return u;
}

// An empty text has length 0 and resizes the target to empty. A failed resize returns false before
// any character is written.
bool CPackedText::GetInto(std::wstring* text) const
{
    const uint32_t length = Length();
    try {
        text->resize(length);
    } catch (const std::exception&) {
        return false;
    }
    for (uint32_t i = 0; i < length; ++i)
        (*text)[i] = static_cast<wchar_t>(At(i));
    return true;
}

std::wstring CPackedText::Get() const
{
    std::wstring text;
    GetInto(&text);
    return text;
}

bool CPackedText::Equals(const std::wstring& text) const
{
    const uint32_t length = Length();
    if (text.size() != length)
        return false;
    for (uint32_t i = 0; i < length; ++i)
        if (static_cast<uint32_t>(text[i]) != At(i))
            return false;
    return true;
}

size_t CPackedText::HeapBytes() const
{
    return m_pData ? kHeader + size_t{Length()} * Width() : 0;
}
