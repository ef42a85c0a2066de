#pragma once
// The confirmed connection of one device: an ordered, acknowledged and resent byte stream (the
// application carries the unit text protocol over it). Every call only queues a block on the
// stream's own serial queue; while the connection is closed, received packages are ignored and
// data to send is dropped.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "bridge/stream/BBSResendBuffer.h"

class BBSConfirmedPackageStream {
public:
    typedef BBSResendBuffer::tCallback tCallback;
    typedef BBSResendBuffer::tWriter tWriter;

    // Both run on the stream's queue.
    BBSConfirmedPackageStream(tCallback callback, tWriter writer);
    // Waits for blocks already queued; no callback or write runs after it returns.
    ~BBSConfirmedPackageStream();
    BBSConfirmedPackageStream(const BBSConfirmedPackageStream&) = delete;
    BBSConfirmedPackageStream& operator=(const BBSConfirmedPackageStream&) = delete;

    // A new connection (close, then open command, numbers from 0), replacing any open one.
    void open();
    void close();
    void receiveRawPackageData(const SDataPackage& pkg);
    void sendRawPackageWithPayload(const uint8_t* pPayload, size_t nSize);

    // The stream's queue, for those who must wait until it has done its work.
    CSerialQueue& Queue() { return *m_pQueue; }

private:
    tCallback m_Callback;
    tWriter m_Writer;
    std::shared_ptr<BBSResendBuffer> m_pResendBuffer;  // on the queue only; null while closed
    std::unique_ptr<CSerialQueue> m_pQueue;            // declared last: gone before the rest
};
