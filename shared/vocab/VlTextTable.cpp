/*
 * Searches a constant text table in order and returns the first row equal to the text, or -1.
 */
#include "shared/vocab/VlTextTable.h"

int VlFindText(const std::wstring* table, size_t count, const std::wstring& text)
{
    if (table == nullptr || text.empty())
        return -1;
    for (size_t i = 0; i < count; ++i) {
        if (table[i] == text)
            return static_cast<int>(i);
    }
    return -1;
}
