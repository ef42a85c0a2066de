#pragma once
// Row lookup in the constant text tables. Tables are compared by their text; a row number is
// only meaningful inside the table it came from.
#include <cstddef>
#include <string>

// Row of the first entry equal to text, or -1. Empty rows are never matched by an empty text,
// so the unused tail of a label table does not answer for "no text".
int VlFindText(const std::wstring* table, size_t count, const std::wstring& text);

template <size_t N>
inline int VlFindText(const std::wstring (&table)[N], const std::wstring& text)
{
    return VlFindText(table, N, text);
}
