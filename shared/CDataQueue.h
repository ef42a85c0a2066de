#pragma once
// Fixed byte buffer handed between a producing thread and the consumer: producers append, the
// consumer copies everything out and empties it at once with Reset. Not a ring, and not locked
// itself: callers guard it with their own mutex (CVlLock). Appending never allocates.
#include <memory>

#include "shared/VlResult.h"

class CDataQueue {
public:
    static constexpr int UNIT_CAPACITY = 0x200;  // serial link queues of the unit library
    static constexpr int MIDI_CAPACITY = 0x800;  // MIDI input queue

    // A new empty queue holding up to nCapacity bytes, owned by the caller (delete it);
    // null for a capacity below 1 or when memory runs out.
    static CDataQueue* Create(int nCapacity);
    virtual ~CDataQueue();

    CDataQueue(const CDataQueue&) = delete;
    CDataQueue& operator=(const CDataQueue&) = delete;

    // 0, or 0x80004005 when full (the byte is not added).
    tVlResult Add(const unsigned char& byte);
    // 0, or 0x80004003 for a null pointer.
    tVlResult GetCount(int* pCount) const;
    // 0; 0x80004003 for a null pointer, 0x80000003 for an index outside 0..count-1.
    tVlResult GetAt(int nIndex, unsigned char* pByte) const;
    tVlResult Reset();

    int GetCapacity() const { return m_nCapacity; }

private:
    CDataQueue(std::unique_ptr<unsigned char[]> pBuffer, int nCapacity);

    std::unique_ptr<unsigned char[]> m_pBuffer;
    int m_nCapacity;
    int m_nCount = 0;
};
