/*
 * Linear search of m_FamilyInfo; the first row whose full 16-bit code matches wins.
 */
#include "shared/vocab/VlFamilyInfo.h"

const FAMILY_PROP* FindFamilyInfo(uint16_t code)
{
    for (const FAMILY_PROP& row : m_FamilyInfo) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}
