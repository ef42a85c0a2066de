#pragma once
// A long array kept in pages of 256 elements, a page made only when one of its elements is first
// written. A unit's table has an entry for every card any slot could hold, and a unit reports and
// offers only those of its own cards: most pages of such a table are never written, and their
// elements read as the value the caller knows they start with.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

template <typename T>
class CPagedArray {
public:
    static constexpr uint32_t kShift = 8;
    static constexpr uint32_t kPage = uint32_t{1} << kShift;

    // count elements, no page made. False when memory runs out.
    bool Reset(uint32_t count)
    {
        Clear();
        try {
            m_vPages.resize((static_cast<size_t>(count) + kPage - 1) >> kShift);
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_nCount = count;
        return true;
    }
    // Gives every page back.
    void Clear()
    {
        std::vector<std::unique_ptr<T[]>>().swap(m_vPages);
        m_nCount = 0;
    }
    uint32_t Count() const { return m_nCount; }
    bool Empty() const { return m_nCount == 0; }

    // The element when its page was made, else null. index < Count().
    const T* Find(uint32_t index) const
    {
        const std::unique_ptr<T[]>& page = m_vPages[index >> kShift];
        return page ? &page[index & (kPage - 1)] : nullptr;
    }
    T* Find(uint32_t index)
    {
        const std::unique_ptr<T[]>& page = m_vPages[index >> kShift];
        return page ? &page[index & (kPage - 1)] : nullptr;
    }

    // The element to write, its page made first when needed: fill(first, page, n) gives the n
    // elements from index first the values they read as so far. Null when memory runs out.
    // index < Count().
    template <typename FILL>
    T* Make(uint32_t index, FILL&& fill)
    {
        std::unique_ptr<T[]>& page = m_vPages[index >> kShift];
        if (!page) {
            const uint32_t first = index & ~(kPage - 1);
            const uint32_t n = m_nCount - first < kPage ? m_nCount - first : kPage;
            page.reset(new (std::nothrow) T[kPage]());
            if (!page)
                return nullptr;
            fill(first, page.get(), n);
        }
        return &page[index & (kPage - 1)];
    }

    // Calls f(index, element) for every element of the made pages, in index order.
    template <typename F>
    void ForEachMade(F&& f) const
    {
        for (size_t p = 0; p < m_vPages.size(); ++p) {
            if (!m_vPages[p])
                continue;
            const uint32_t first = static_cast<uint32_t>(p << kShift);
            const uint32_t n = m_nCount - first < kPage ? m_nCount - first : kPage;
            for (uint32_t k = 0; k < n; ++k)
                f(first + k, m_vPages[p][k]);
        }
    }

    size_t MadePages() const
    {
        size_t n = 0;
        for (const auto& page : m_vPages)
            n += page != nullptr;
        return n;
    }
    // The page list and the made pages.
    size_t MemoryBytes() const
    {
        return m_vPages.capacity() * sizeof(std::unique_ptr<T[]>) + MadePages() * kPage * sizeof(T);
    }

private:
    std::vector<std::unique_ptr<T[]>> m_vPages;
    uint32_t m_nCount = 0;
};
