/*
 * Matches device-type texts against the pwcDevType rows.
 */
#include "shared/vocab/VlDevType.h"

#include "shared/vocab/VlTextTable.h"

int DevTypeRow(const std::wstring& text)
{
    return VlFindText(pwcDevType, text);
}

bool DevTypeIsOneOf(const std::wstring& text, std::initializer_list<VL_DEV_TYPE> rows)
{
    for (VL_DEV_TYPE row : rows) {
        // Rows at or past DEVTYPE_COUNT are skipped instead of indexing past the table.
        if (row < DEVTYPE_COUNT && pwcDevType[row] == text)
            return true;
    }
    return false;
}
