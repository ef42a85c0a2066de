#pragma once
// Lookup by id in the constant prototype tables of both unit families.
#include <cstddef>
#include <cstdint>

// First row of a table whose id equals id, or null.
template <class Row, size_t N>
const Row* FindRowById(const Row (&rows)[N], uint32_t id)
{
    for (const Row& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}
