#pragma once
// One flag per table entry with a running count of the flags set, for the status poll: each
// received value clears its entry's flag, and the poll is complete when the count reaches 0,
// so nothing walks the whole table per received value. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

class CAwaitedFlags {
public:
    // A fresh array of count cleared flags; false when memory runs out (the flags are then gone).
    bool Reset(uint32_t count);
    // Releases the flags; Active() is false afterwards.
    void Free();
    bool Active() const { return !m_vBits.empty(); }
    uint32_t Size() const { return m_nSize; }
    // Indices at or above Size() are ignored.
    void Set(uint32_t index);
    // True when the flag was set.
    bool Clear(uint32_t index);
    bool IsSet(uint32_t index) const;
    uint32_t Remaining() const { return m_nSet; }
    size_t MemoryBytes() const { return m_vBits.capacity() * sizeof(uint64_t); }

private:
    std::vector<uint64_t> m_vBits;
    uint32_t m_nSize = 0;
    uint32_t m_nSet = 0;
};
