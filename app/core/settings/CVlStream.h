#pragma once
// Fixed-size memory stream with a position, in the COM stream style: results are tVlResult,
// counts come back through optional out-parameters. It never grows and no read or write ever
// passes its size; only Seek from the start may place the position past the end, where reads
// and writes move nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "shared/VlResult.h"

class CVlStream {
public:
    enum : uint32_t {
        SEEK_ORIGIN_SET = 0,
        SEEK_ORIGIN_CUR = 1,
        SEEK_ORIGIN_END = 2
    };

    // A zeroed buffer of nSize bytes, position 0.
    explicit CVlStream(uint32_t nSize);
    // A copy of nSize bytes of pData (zeros for null data); the position is at the end, so
    // readers seek to 0 first.
    CVlStream(const void* pData, uint32_t nSize);
    // Takes the bytes over without copying them (the whole settings file: tens of megabytes at
    // many units); position 0. Bytes beyond 4 GiB - 1 give an empty stream.
    explicit CVlStream(std::vector<unsigned char>&& vBytes);
    // A read-only window of nSize bytes from nStart of bytes it shares with other windows (the
    // unit records of one loaded file, which need not each be copied); position 0. Writes move
    // nothing. A window not inside the bytes gives an empty stream.
    CVlStream(std::shared_ptr<const std::vector<unsigned char>> pShared, uint32_t nStart, uint32_t nSize);
    ~CVlStream();

    CVlStream(const CVlStream&) = delete;
    CVlStream& operator=(const CVlStream&) = delete;

    // Copies what fits; 0 when all nCount bytes were written, else 0x80070005.
    tVlResult Write(const void* pData, uint32_t nCount, uint32_t* pWritten);
    // Copies what is there; a short read is not an error (compare the count).
    tVlResult Read(void* pBuffer, uint32_t nCount, uint32_t* pRead);
    // Origin 0: offset must not be negative (may pass the end). Origin 1: held within 0..size.
    // Origin 2: offset must not be positive; (0, 2) lands on the last byte. Other origins keep
    // the position.
    tVlResult Seek(int32_t nOffset, uint32_t nOrigin, uint32_t* pNewPosition);
    // Reads up to nCount bytes here and writes them to pDest; 0 whatever the destination took.
    tVlResult CopyTo(CVlStream* pDest, uint32_t nCount, uint32_t* pRead, uint32_t* pWritten);

    uint32_t GetSize() const { return m_nSize; }
    uint32_t GetPosition() const { return m_nPosition; }
    // The whole buffer (GetSize bytes); null for a stream of size 0.
    const unsigned char* GetData() const { return m_nSize ? Bytes() : nullptr; }
    // Hands the buffer over (a window's bytes as a copy) and leaves the stream empty (size 0).
    std::vector<unsigned char> TakeBytes();

private:
    uint32_t Available() const { return m_nPosition < m_nSize ? m_nSize - m_nPosition : 0; }
    const unsigned char* Bytes() const { return m_pShared ? m_pShared->data() + m_nStart : m_vBuffer.data(); }

    std::vector<unsigned char> m_vBuffer;  // empty when the size is 0 or memory ran out
    std::shared_ptr<const std::vector<unsigned char>> m_pShared;  // a window's bytes, else null
    uint32_t m_nStart = 0;                                        // where the window starts in them
    uint32_t m_nSize = 0;
    uint32_t m_nPosition = 0;
};
