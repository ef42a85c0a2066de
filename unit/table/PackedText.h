#pragma once
// One stored text in as few bytes as its characters need: a single pointer, null for an empty
// text, else one heap block of the length, the width (1 byte per character for Latin-1 texts,
// which is what units send, 2 or 4 otherwise) and the characters. A unit keeps tens of
// thousands of these (labels, equaliser states), so std::wstring's 32 bytes plus 4 bytes per
// character would dominate its table.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CPackedText {
public:
    // False when memory runs out; the old text is then kept.
    bool Assign(const std::wstring& text);
    std::wstring Get() const;
    // False when memory runs out.
    bool GetInto(std::wstring* text) const;
    bool Equals(const std::wstring& text) const;
    bool Empty() const { return m_pData == nullptr; }
    size_t HeapBytes() const;

private:
    static constexpr size_t kHeader = 5;  // u32 length, u8 width
    uint32_t Length() const;
    uint32_t Width() const { return m_pData ? m_pData[4] : 1; }
    uint32_t At(uint32_t i) const;

    std::unique_ptr<uint8_t[]> m_pData;
};
