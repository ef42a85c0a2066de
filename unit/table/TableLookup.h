#pragma once
// Lookup by id in the constant prototype tables of both unit families.
#include <cstddef>
#include <cstdint>
#include <span>

// First row of a table whose id equals id, or null.
template <class Row, size_t N>
const Row* FindRowById(const Row (&rows)[N], uint32_t id)
{
    for (const Row& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}
template <class Row>
const Row* FindRowById(std::span<const Row> rows, uint32_t id)
{
    for (const Row& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}
