#pragma once
// Rows keyed by parameter id, as the capability tables of both families keep them: added in any
// order, then sorted by id once (Done) so a walk finds an id's rows in the order they were added.
// ROW has a uint32_t member id.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

template <typename ROW>
class CRowTable {
public:
    // Rows as given.
    CRowTable& Add(std::vector<ROW> rows)
    {
        for (ROW& r : rows)
            m_vRows.push_back(std::move(r));
        return *this;
    }
    // The same rows for each of ids.
    CRowTable& Each(std::initializer_list<uint32_t> ids, const std::vector<ROW>& rows)
    {
        for (uint32_t id : ids)
            for (const ROW& r : rows) {
                m_vRows.push_back(r);
                m_vRows.back().id = id;
            }
        return *this;
    }
    // The rows as added, to be added to another table.
    std::vector<ROW> Take() { return std::move(m_vRows); }
    CRowTable& Done()
    {
        std::stable_sort(m_vRows.begin(), m_vRows.end(),
                         [](const ROW& a, const ROW& b) { return a.id < b.id; });
        return *this;
    }
    // The rows of id, in order.
    std::pair<const ROW*, const ROW*> Rows(uint32_t id) const
    {
        const auto range = std::equal_range(m_vRows.begin(), m_vRows.end(), id, Less{});
        return {m_vRows.data() + (range.first - m_vRows.begin()),
                m_vRows.data() + (range.second - m_vRows.begin())};
    }

private:
    struct Less {
        bool operator()(const ROW& r, uint32_t id) const { return r.id < id; }
        bool operator()(uint32_t id, const ROW& r) const { return id < r.id; }
    };
    std::vector<ROW> m_vRows;
};
