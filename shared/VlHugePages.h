#pragma once

// Large buffers in huge pages where the system gives them on request. On a virtual machine a
// page fault costs microseconds, and a buffer of tens of megabytes is tens of thousands of pages.

#include <cstddef>
#include <cstdint>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

inline constexpr size_t kVlHugePage = size_t(2) << 20;

// Asks for huge pages over the whole 2 MB pages inside [p, p + n), before anything touches them:
// a huge page made for a partial stretch at either end would hold memory nothing uses.
inline void VlAdviseHugePages(void* p, size_t n)
{
#ifdef __linux__
    const auto begin = reinterpret_cast<uintptr_t>(p);
    const uintptr_t first = (begin + kVlHugePage - 1) / kVlHugePage * kVlHugePage;
    const uintptr_t end = (begin + n) / kVlHugePage * kVlHugePage;
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)n;
#endif
}

// Gives v room for n bytes without copying what it held; room it must newly take is asked in huge
// pages. May throw std::bad_alloc as reserve does.
inline void VlReserveLarge(std::vector<unsigned char>& v, size_t n)
{
    if (v.capacity() >= n)
        return;
    v = {};
    v.reserve(n);
    VlAdviseHugePages(v.data(), n);
}
