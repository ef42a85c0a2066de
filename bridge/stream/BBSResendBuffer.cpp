/*
 * Runs one confirmed connection on the stream's queue. Payloads are cut into pieces. A piece that
 * fits the ring is numbered, copied into the ring and written at once; otherwise it waits in
 * m_qWaiting until acknowledges free room. Each received confirmed package moves the receive
 * number when it is in sequence, applies its acknowledge to release ring bytes and stop or restart
 * the resend timer, is acknowledged if it carried data, lets waiting pieces go, and hands an
 * in-sequence payload to the callback. One delayed block drives the timer: on expiry every
 * unacknowledged byte is resent, and after kNoProgressCloseSeconds without progress the buffer
 * closes itself and calls onGaveUp.
 */
#include "bridge/stream/BBSResendBuffer.h"

#include <algorithm>

#include "platform/log/VlSysLog.h"
#include "platform/mainloop/MainLoop.h"

namespace {
using tClock = std::chrono::steady_clock;

// Converts fractional seconds to steady-clock ticks, truncating; kResendSeconds 0.3 becomes 300 ms
// worth of ticks.
tClock::duration Seconds(double d)
{
    return std::chrono::duration_cast<tClock::duration>(std::chrono::duration<double>(d));
}

// A deadline this close counts as reached: the manual test clock rounds seconds to ticks.
constexpr auto kTimerSlack = std::chrono::microseconds(1);
}  // namespace

// Private, so every buffer comes from Create and is owned by a shared_ptr, which PostTimerBlock
// needs for weak_from_this.
BBSResendBuffer::BBSResendBuffer(tCallback callback, tWriter writer, CSerialQueue& queue,
                                 std::function<void()> onGaveUp)
    : m_Callback(std::move(callback)), m_Writer(std::move(writer)), m_Queue(queue),
      m_OnGaveUp(std::move(onGaveUp))
{}

std::shared_ptr<BBSResendBuffer> BBSResendBuffer::Create(tCallback callback, tWriter writer,
                                                         CSerialQueue& queue, std::function<void()> onGaveUp)
{
    // Plain new rather than make_shared, because make_shared cannot reach the private constructor.
    std::shared_ptr<BBSResendBuffer> p(
        new BBSResendBuffer(std::move(callback), std::move(writer), queue, std::move(onGaveUp)));
    // Both commands go out with send number 0 and acknowledge 0xFFFF, because m_nRxSequenceNo is
    // still 0 and 0 - 1 wraps to 0xFFFF.
    p->sendCloseCommand();
    p->sendOpenCommand();
    return p;
}

// A pending timer block holds only a weak pointer and would find nothing; cancelling it here also
// takes it off the queue, so the queue must still live when the buffer goes.
BBSResendBuffer::~BBSResendBuffer()
{
    if (m_hDelayed != 0)
        m_Queue.CancelDelayed(m_hDelayed);
}

// Commands carry no payload, so they never advance m_nTxSequenceNumber. Their acknowledge field is
// the last byte received in sequence.
void BBSResendBuffer::sendOpenCommand()
{
    BuildConfirmedPackage(m_Package, kSubCodeOpen, m_nTxSequenceNumber,
                          static_cast<uint16_t>(m_nRxSequenceNo - 1), nullptr, 0);
    m_Writer(m_Package);
}

void BBSResendBuffer::sendCloseCommand()
{
    BuildConfirmedPackage(m_Package, kSubCodeClose, m_nTxSequenceNumber,
                          static_cast<uint16_t>(m_nRxSequenceNo - 1), nullptr, 0);
    m_Writer(m_Package);
}

// An empty data package carries only the acknowledge; with no payload the send number stays where
// it is.
void BBSResendBuffer::sendAcknowledge()
{
    BuildConfirmedPackage(m_Package, kSubCodeData, m_nTxSequenceNumber,
                          static_cast<uint16_t>(m_nRxSequenceNo - 1), nullptr, 0);
    m_Writer(m_Package);
}

void BBSResendBuffer::transmitPayload(const uint8_t* pPayload, size_t nSize)
{
    // After the buffer gave up, data is dropped without a log.
    if (m_bClosed)
        return;
    // A null or empty payload still passes once through the loop below. It sends one empty data
    // package, or queues an empty piece if others are waiting.
    if (pPayload == nullptr)
        nSize = 0;
    size_t nDone = 0;
    bool bLogged = false;
    do {
        // For example, 5000 bytes become pieces of 2032, 2032 and 936.
        const size_t nPiece = std::min(nSize - nDone, kPackageMaxPayload);
        // A piece is sent directly only while nothing waits, so a small piece cannot overtake an
        // earlier one that is still waiting for room.
        if (m_qWaiting.empty() && m_RingBuffer.Count() + nPiece <= kMostOutstanding) {
            SendPiece(pPayload + nDone, nPiece);
        } else {
            // One log line per call, however many pieces wait.
            if (!bLogged)
                VlSysLog(kVlLogNotice, "Ring buffer full.");
            bLogged = true;
            m_qWaiting.emplace_back(pPayload + nDone, pPayload + nDone + nPiece);
        }
        nDone += nPiece;
    } while (nDone < nSize);
}

// The caller has checked the room, so the ring write fits and each byte lands at the ring position
// equal to its number. Example: 100 bytes sent at number 2032 move the send number to 2132.
void BBSResendBuffer::SendPiece(const uint8_t* pPayload, size_t nSize)
{
    const bool bWasEmpty = m_RingBuffer.IsEmpty();
    BuildConfirmedPackage(m_Package, kSubCodeData, m_nTxSequenceNumber,
                          static_cast<uint16_t>(m_nRxSequenceNo - 1), pPayload, nSize);
    if (nSize > 0)
        m_RingBuffer.write(pPayload, static_cast<uint32_t>(nSize));
    m_nTxSequenceNumber = static_cast<uint16_t>(m_nTxSequenceNumber + nSize);
    // Only the first outstanding byte starts the progress clock and the timer; later pieces must
    // not push back the resend deadline of older bytes.
    if (bWasEmpty) {
        m_tLastProgress = SteadyNow();
        updateTimer();
    }
    // The package is written last, after the ring and the numbers are updated.
    m_Writer(m_Package);
}

// Moves waiting pieces into the ring in order. It stops at the first piece that does not fit, so
// order is kept.
void BBSResendBuffer::SendWaiting()
{
    while (!m_bClosed && !m_qWaiting.empty() &&
           m_RingBuffer.Count() + m_qWaiting.front().size() <= kMostOutstanding) {
        const std::vector<uint8_t> vPiece = std::move(m_qWaiting.front());
        m_qWaiting.pop_front();
        SendPiece(vPiece.data(), vPiece.size());
    }
}

void BBSResendBuffer::receiveRawPackageData(const SDataPackage& pkg)
{
    // Packages of other types, malformed ones and anything after giving up are ignored.
    if (m_bClosed || pkg.Type() != kPackageConfirmed || !IsPackageWellFormed(pkg))
        return;
    const size_t nSize = pkg.PayloadLength();
    // Only the exact expected number counts. Expecting 100, a 50-byte package numbered 100 moves
    // the expectation to 150. Any other number keeps its acknowledge but loses its payload.
    const bool bInSequence = pkg.Sequence() == m_nRxSequenceNo;
    if (bInSequence)
        m_nRxSequenceNo = static_cast<uint16_t>(m_nRxSequenceNo + nSize);
    else
        VlSysLog(kVlLogNotice, "Package out of sequence. (Expected %u, received %u)", m_nRxSequenceNo,
                 pkg.Sequence());
    ApplyAcknowledge(pkg.Acknowledge());
    // ApplyAcknowledge can close the connection through GiveUpWhenStuck; after that nothing more
    // is sent or delivered.
    if (m_bClosed)
        return;
    // Every package with payload is answered, even out of sequence, so the far side learns the
    // last byte received in order. Pure acknowledges are not answered.
    if (nSize > 0)
        sendAcknowledge();
    // The acknowledge may have freed ring room for waiting pieces.
    SendWaiting();
    // The payload is delivered last, once all state is settled.
    if (bInSequence)
        m_Callback(pkg.Payload(), nSize);
}

// nAdvance is how many outstanding bytes the acknowledge covers, modulo 65536. With read position
// 1000 and 500 bytes out, acknowledge 1199 gives 200 and releases bytes 1000 to 1199. A stale
// acknowledge 899 gives 65436, which exceeds 500 and is rejected.
void BBSResendBuffer::ApplyAcknowledge(uint16_t nAcknowledge)
{
    const uint32_t nOutstanding = m_RingBuffer.Count();
    const uint32_t nAdvance =
        (uint32_t(nAcknowledge) + 1 - m_RingBuffer.ReadPos()) & (CRingBuffer::kCapacity - 1);
    // With nothing outstanding, only an acknowledge of exactly the last byte sent is recorded, and
    // the timer stops either way.
    if (nOutstanding == 0) {
        if (nAdvance == 0)
            m_nRxAckNo = nAcknowledge;
        cancelTimer();
        return;
    }
    if (nAdvance > nOutstanding) {
        // Older than what is acknowledged already, or beyond what was sent.
        KeepTimerArmed();
        return;
    }
    m_nRxAckNo = nAcknowledge;
    // A repeated acknowledge with bytes still outstanding is no progress.
    if (nAdvance == 0) {
        KeepTimerArmed();  // a full ring that got no progress stays full
        return;
    }
    // Real progress resets the no-progress clock, and the resend deadline runs from now for the
    // bytes that remain.
    m_RingBuffer.Release(nAdvance);
    m_tLastProgress = SteadyNow();
    if (m_RingBuffer.IsEmpty())
        cancelTimer();
    else
        updateTimer();
}

// Every acknowledge that frees nothing also checks the no-progress limit, so a side that keeps
// talking without acknowledging still gets closed.
void BBSResendBuffer::KeepTimerArmed()
{
    // Packages that acknowledge nothing new do not put the resend off: a far side that keeps
    // talking would otherwise hold back the resend of a lost package for as long as it talks.
    if (!GiveUpWhenStuck() && !m_bTimerArmed)
        updateTimer();
}

// m_tLastProgress is set when the ring stops being empty and on each release, so this measures
// time since bytes last left the ring.
bool BBSResendBuffer::GiveUpWhenStuck()
{
    if (SteadyNow() - m_tLastProgress < Seconds(kNoProgressCloseSeconds))
        return false;
    VlSysLog(kVlLogError,
             "No acknowledge progress for %.f s with %u bytes outstanding, closing the connection.",
             kNoProgressCloseSeconds, m_RingBuffer.Count());
    // The ring keeps its bytes, but every entry point checks m_bClosed. onGaveUp runs inside this
    // call; the stream only posts the buffer's removal for later.
    sendCloseCommand();
    m_bClosed = true;
    cancelTimer();
    m_qWaiting.clear();
    if (m_OnGaveUp)
        m_OnGaveUp();
    return true;
}

// Go-back-N: all outstanding bytes are resent from the acknowledged position, recut into pieces
// and given the current acknowledge. With acknowledge 1199 and 3000 bytes out, pieces go at 1200
// (2032 bytes) and 3232 (968 bytes), and the send number ends at 4200, the ring's write position
// again.
void BBSResendBuffer::retransmitUnAckedData()
{
    if (m_bClosed || m_RingBuffer.IsEmpty())
        return;
    if (GiveUpWhenStuck())
        return;
    const std::vector<uint8_t> vBytes = m_RingBuffer.peekAll();
    m_nTxSequenceNumber = static_cast<uint16_t>(m_nRxAckNo + 1);
    for (size_t nDone = 0; nDone < vBytes.size();) {
        const size_t nPiece = std::min(vBytes.size() - nDone, kPackageMaxPayload);
        const uint16_t nAck = static_cast<uint16_t>(m_nRxSequenceNo - 1);
        BuildConfirmedPackage(m_Package, kSubCodeData, m_nTxSequenceNumber, nAck, vBytes.data() + nDone,
                              nPiece);
        m_Writer(m_Package);
        VlSysLog(kVlLogNotice, "Resend package (sequence %u, acknowledge %u, length %u)", m_nTxSequenceNumber,
                 nAck, static_cast<unsigned>(nPiece));
        m_nTxSequenceNumber = static_cast<uint16_t>(m_nTxSequenceNumber + nPiece);
        nDone += nPiece;
    }
    // Resends do not count as progress; only the timer is rearmed for the next round.
    updateTimer();
}

// Only moves the deadline. A block already pending looks at the deadline when it runs, so at most
// one delayed block is outstanding.
void BBSResendBuffer::updateTimer()
{
    m_bTimerArmed = true;
    m_tDeadline = SteadyNow() + Seconds(kResendSeconds);
    if (m_hDelayed == 0)
        PostTimerBlock(Seconds(kResendSeconds));
}

// Only disarms; a pending block finds the flag cleared and returns.
void BBSResendBuffer::cancelTimer()
{
    m_bTimerArmed = false;
}

// The block holds a weak pointer so it never keeps the buffer alive. PostAfter takes the wait in
// seconds.
void BBSResendBuffer::PostTimerBlock(tClock::duration wait)
{
    std::weak_ptr<BBSResendBuffer> wpSelf = weak_from_this();
    m_hDelayed = m_Queue.PostAfter(std::chrono::duration<double>(wait).count(), [wpSelf] {
        if (auto p = wpSelf.lock())
            p->OnTimerBlock();
    });
}

// The handle is cleared first, so updateTimer inside the resend posts a new block. Armed at 0 s
// (deadline 0.3 s) and moved at 0.2 s to 0.5 s, the block at 0.3 s waits another 0.2 s.
void BBSResendBuffer::OnTimerBlock()
{
    m_hDelayed = 0;
    if (!m_bTimerArmed)
        return;
    const tClock::duration wait = m_tDeadline - SteadyNow();
    if (wait > kTimerSlack) {
        PostTimerBlock(wait);
        return;
    }
    // Disarmed before the resend, which arms it again through updateTimer.
    m_bTimerArmed = false;
    retransmitUnAckedData();
}
