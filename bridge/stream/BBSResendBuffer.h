#pragma once
// The state of one open confirmed connection: 16-bit byte numbers both ways, the ring of bytes
// sent and not yet acknowledged, the resend timer and the payloads waiting for ring space.
//
// Everything runs on the stream's serial queue. The writer and the callback must not call
// back into the buffer synchronously (the device queue and the listener are asynchronous).
//
// Kept invariant: a byte's ring position is its number. A payload is numbered, buffered and sent
// in one step, and only when the ring has room for it; until then it waits, in order, behind
// any earlier waiting payload.
//
// At most half the number space (32767 bytes) is outstanding. Numbers are modulo 65536, so an
// acknowledge k bytes behind the read position reads as 65536 - k bytes of progress: with more
// than half outstanding a delayed or repeated acknowledge would free bytes the far side never
// got (and with 65536 a full acknowledge would read as none). Half keeps any acknowledge up to
// 32768 bytes stale outside the window.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "bridge/package/DataPackage.h"
#include "bridge/stream/CRingBuffer.h"
#include "platform/mainloop/CSerialQueue.h"

class BBSResendBuffer : public std::enable_shared_from_this<BBSResendBuffer> {
public:
    typedef std::function<void(const uint8_t* pPayload, size_t nSize)> tCallback;
    typedef std::function<void(const SDataPackage&)> tWriter;

    static constexpr double kResendSeconds = 0.3;
    // With bytes outstanding and no acknowledge progress for this long the connection is
    // closed; the application's link supervision notices and opens it again.
    static constexpr double kNoProgressCloseSeconds = 10.0;
    static constexpr uint32_t kMostOutstanding = CRingBuffer::kCapacity / 2 - 1;

    // Sends the close and then the open command. onGaveUp runs on the queue after the buffer
    // closed the connection itself (no progress); the owner then drops the buffer.
    static std::shared_ptr<BBSResendBuffer> Create(tCallback callback, tWriter writer, CSerialQueue& queue,
                                                   std::function<void()> onGaveUp = {});
    ~BBSResendBuffer();
    BBSResendBuffer(const BBSResendBuffer&) = delete;
    BBSResendBuffer& operator=(const BBSResendBuffer&) = delete;

    void sendOpenCommand();
    void sendCloseCommand();
    // Any length: cut into packages of at most 2032 bytes.
    void transmitPayload(const uint8_t* pPayload, size_t nSize);
    void receiveRawPackageData(const SDataPackage& pkg);
    void retransmitUnAckedData();
    void sendAcknowledge();
    void updateTimer();
    void cancelTimer();

    uint16_t TxSequence() const { return m_nTxSequenceNumber; }
    uint16_t RxAck() const { return m_nRxAckNo; }
    uint16_t RxSequence() const { return m_nRxSequenceNo; }
    uint32_t Outstanding() const { return m_RingBuffer.Count(); }
    size_t WaitingPayloads() const { return m_qWaiting.size(); }
    bool IsClosed() const { return m_bClosed; }

private:
    BBSResendBuffer(tCallback callback, tWriter writer, CSerialQueue& queue, std::function<void()> onGaveUp);

    // Numbers, buffers and sends one piece of at most 2032 bytes that fits the ring.
    void SendPiece(const uint8_t* pPayload, size_t nSize);
    void SendWaiting();
    void ApplyAcknowledge(uint16_t nAcknowledge);
    void KeepTimerArmed();
    // True when the connection was closed for lack of progress.
    bool GiveUpWhenStuck();
    void PostTimerBlock(std::chrono::steady_clock::duration wait);
    void OnTimerBlock();

    CRingBuffer m_RingBuffer;
    uint16_t m_nTxSequenceNumber = 0;
    uint16_t m_nRxAckNo = 0xFFFF;
    uint16_t m_nRxSequenceNo = 0;
    tCallback m_Callback;
    tWriter m_Writer;
    CSerialQueue& m_Queue;
    std::function<void()> m_OnGaveUp;

    std::deque<std::vector<uint8_t>> m_qWaiting;  // pieces waiting for ring space, in order
    std::chrono::steady_clock::time_point m_tLastProgress;
    bool m_bClosed = false;

    // One-shot resend timer: a moved deadline does not move the delayed block; the block
    // looks at the deadline when it runs and waits on if it moved.
    bool m_bTimerArmed = false;
    std::chrono::steady_clock::time_point m_tDeadline;
    CSerialQueue::tDelayed m_hDelayed = 0;
    SDataPackage m_Package;  // built in place, handed to the writer
};
