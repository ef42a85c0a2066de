#pragma once
// The 64 KiB ring of a confirmed connection's unacknowledged bytes. Its positions are the
// stream's 16-bit byte numbers: the byte numbered s sits at s mod 65536, so acknowledging is a
// move of the read position.
#include <array>
#include <cstdint>
#include <vector>

class CRingBuffer {
public:
    static constexpr uint32_t kCapacity = 65536;
    enum eWrite {
        kWritten = 0,
        kRingFull = 1,
        kNoRoom = 2
    };

    // kWritten, kRingFull when full, kNoRoom when fewer than nCount bytes are free.
    int write(const uint8_t* pBytes, uint32_t nCount);
    // Every unread byte from the read position, wrapping; the read position stays.
    std::vector<uint8_t> peekAll() const;

    // Forgets the nCount oldest bytes (at most Count()).
    void Release(uint32_t nCount);

    uint32_t Count() const { return m_bFull ? kCapacity : (m_nWritePos - m_nReadPos) & (kCapacity - 1); }
    uint32_t Free() const { return kCapacity - Count(); }
    bool IsEmpty() const { return !m_bFull && m_nReadPos == m_nWritePos; }
    bool IsFull() const { return m_bFull; }
    uint32_t ReadPos() const { return m_nReadPos; }
    uint32_t WritePos() const { return m_nWritePos; }

private:
    bool m_bFull = false;
    uint32_t m_nReadPos = 0;
    uint32_t m_nWritePos = 0;
    std::array<uint8_t, kCapacity> m_aBuffer{};
};
