#pragma once
// A serial queue: one worker thread runs blocks one at a time in FIFO order, delayed blocks
// when they fall due (on the SteadyNow clock, so a test's manual loop drives them), and the
// handlers of read sources when their descriptor is readable. Blocks, delayed blocks and read
// handlers of one queue never run concurrently.
//
// Blocks hand results to the main thread with PostToMain; nothing here touches model state.
// Blocks and handlers must not throw: an exception that leaves one ends the program.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CSerialQueue {
public:
    typedef uint64_t tDelayed;     // 0 is never a handle
    typedef uint64_t tReadSource;  // 0 is never a handle

    explicit CSerialQueue(std::string sName = std::string());
    // Runs the blocks already queued, drops delayed ones and read sources, joins the worker.
    // Never call it from one of the queue's own blocks.
    ~CSerialQueue();
    CSerialQueue(const CSerialQueue&) = delete;
    CSerialQueue& operator=(const CSerialQueue&) = delete;

    // False when the worker could not be started; nothing queued then ever runs.
    bool IsValid() const;
    const std::string& Name() const { return m_sName; }
    // True on the queue's worker thread.
    bool IsCurrent() const;

    // Queues fn behind everything queued before. Any thread.
    void Post(std::function<void()> fn);
    // Queues fn to run dSeconds from now (dispatch-after). Returns a handle for CancelDelayed.
    tDelayed PostAfter(double dSeconds, std::function<void()> fn);
    // Drops a delayed block that has not started; returns whether it was dropped.
    bool CancelDelayed(tDelayed hDelayed);
    // Runs fn on the queue and waits for it (inline when called on the queue itself).
    // Returns false when the queue is not valid and fn did not run.
    bool RunSync(std::function<void()> fn);

    // Calls handler on the queue whenever fd is readable (level-triggered: a handler that
    // leaves data unread is called again). Returns 0 for a bad fd, an empty handler or an
    // invalid queue. The descriptor stays the caller's.
    tReadSource AddReadSource(int fd, std::function<void()> handler);
    // After this returns the handler is not running and never runs again, so the caller may
    // close the descriptor. From the queue itself (a handler cancelling its own source) it does
    // not wait, since the running handler is the caller.
    void RemoveReadSource(tReadSource hSource);

    // The clock may have moved (a manual loop advanced, or one was installed or removed):
    // every queue of this copy re-reads it and runs the delayed blocks now due before this
    // returns (except a queue calling it from its own worker).
    static void ClockChanged();

    struct SState;

private:
    std::string m_sName;
    std::shared_ptr<SState> m_pState;
};
