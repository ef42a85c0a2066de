/*
 * Exercises CSerialQueue end to end: blocks posted from several threads, draining on destruction,
 * RunSync on its own queue, delayed blocks under a manual clock and under the steady clock, and
 * read sources on a pipe. To know that earlier work has finished, the tests call RunSync with an
 * empty block, relying on the queue running blocks one at a time in posting order. In the fixture
 * tests, delayed blocks are driven by CManualMainLoop::Advance, so those results do not depend on
 * wall time. The steady-clock and read-source tests poll with WaitUntil instead.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/mainloop/CManualMainLoop.h"
#include "platform/mainloop/CSerialQueue.h"
#include "platform/mainloop/MainLoop.h"
#include "tests/support/WaitUntil.h"

namespace {

// A pipe closed on scope exit (the read end only after the read source is gone).
struct SPipe {
    // pipe() puts the read end in m_aFd[0] and the write end in m_aFd[1]; -1 marks an end that the
    // destructor must not close.
    int m_aFd[2] = {-1, -1};
    SPipe() { EXPECT_EQ(::pipe(m_aFd), 0); }
    ~SPipe()
    {
        for (int fd : m_aFd)
            if (fd >= 0)
                ::close(fd);
    }
    int Read() const { return m_aFd[0]; }
    void Write(const std::string& s) const
    {
        EXPECT_EQ(::write(m_aFd[1], s.data(), s.size()), static_cast<ssize_t>(s.size()));
    }
};

TEST(SerialQueue, BlocksFromSeveralThreads_RunOneAtATimeOnOneWorkerInPerThreadOrder)
{
    CSerialQueue queue("test");
    ASSERT_TRUE(queue.IsValid());
    constexpr int kThreads = 4;
    constexpr int kPerThread = 1000;
    std::vector<std::vector<int>> vSeen(kThreads);  // touched on the queue only
    // Counts the blocks currently running; a non-zero value seen on entry means two blocks
    // overlapped.
    std::atomic<int> nInside{0};
    bool bOverlap = false;
    bool bOffQueue = false;
    std::vector<std::thread> vThreads;
    for (int t = 0; t < kThreads; ++t) {
        vThreads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                queue.Post([&, t, i] {
                    // These flags are plain bools because only queued blocks write them, and the
                    // joins plus the RunSync below order those writes before the checks.
                    bOverlap = bOverlap || nInside.fetch_add(1) != 0;
                    bOffQueue = bOffQueue || !queue.IsCurrent();
                    vSeen[t].push_back(i);
                    nInside.fetch_sub(1);
                });
            }
        });
    }
    for (auto& thread : vThreads)
        thread.join();
    // Joining only guarantees that every block was posted; this empty RunSync queues behind all of
    // them, so it returns after they have all run.
    ASSERT_TRUE(queue.RunSync([] {}));
    EXPECT_FALSE(bOverlap);
    EXPECT_FALSE(bOffQueue);
    EXPECT_FALSE(queue.IsCurrent());
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(vSeen[t].size(), static_cast<size_t>(kPerThread));
        // Only the order within each posting thread is checked; how blocks from different threads
        // interleave is left open.
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_EQ(vSeen[t][i], i) << "thread " << t;
    }
}

TEST(SerialQueue, Destroyed_RunsBlocksAlreadyQueuedFirst)
{
    std::atomic<int> nRan{0};
    {
        // The queue is destroyed at the closing brace with up to 200 blocks still queued; the
        // count proves that all of them ran before the destructor returned.
        CSerialQueue queue;
        for (int i = 0; i < 200; ++i)
            queue.Post([&] { ++nRan; });
    }
    EXPECT_EQ(nRan.load(), 200);
}

TEST(SerialQueue, RunSyncOnItsOwnQueue_RunsInlineWithoutDeadlock)
{
    CSerialQueue queue;
    bool bInner = false;
    // The inner RunSync is called on the queue's own worker, where waiting for itself would never
    // return, so the block runs inline and bInner is set before the outer call returns.
    ASSERT_TRUE(queue.RunSync([&] { queue.RunSync([&] { bInner = true; }); }));
    EXPECT_TRUE(bInner);
}

class SerialQueueManualClock : public ::testing::Test {
protected:
    // Declared before m_Queue, so the loop is constructed first and destroyed last.
    CManualMainLoop m_Loop;
    CSerialQueue m_Queue{"delayed"};
    std::mutex m_Mutex;
    std::vector<std::string> m_vRan;

    std::function<void()> Record(const std::string& s)
    {
        // Blocks run on the queue's worker while the test reads from its own thread, hence the
        // mutex here and in Ran().
        return [this, s] {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_vRan.push_back(s);
        };
    }
    std::vector<std::string> Ran()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vRan;
    }
};

TEST_F(SerialQueueManualClock, DelayedBlocks_RunWhenTheClockReachesThemInDueOrder)
{
    m_Queue.PostAfter(1.0, Record("late"));
    m_Queue.PostAfter(0.5, Record("early"));
    m_Queue.PostAfter(0.5, Record("early2"));
    m_Queue.Post(Record("now"));
    // Flushes the immediate "now" block so the check does not race the worker; the delayed blocks
    // stay pending.
    m_Queue.RunSync([] {});
    EXPECT_EQ(Ran(), (std::vector<std::string>{"now"}));
    // At 0.5 both blocks due at 0.5 run, in the order they were posted.
    m_Loop.Advance(0.5);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"now", "early", "early2"}));
    // The clock is now at 0.9375, short of 1.0, so "late" still waits; 0.0625 more makes exactly
    // 1.0, since these fractions are exact in binary.
    m_Loop.Advance(0.4375);
    EXPECT_EQ(Ran().size(), 3u);
    m_Loop.Advance(0.0625);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"now", "early", "early2", "late"}));
}

TEST_F(SerialQueueManualClock, CancelledDelayedBlock_NeverRuns)
{
    const auto hDrop = m_Queue.PostAfter(0.3, Record("dropped"));
    m_Queue.PostAfter(0.3, Record("kept"));
    // Cancelling succeeds once; once the handle is spent, a second cancel returns false.
    EXPECT_TRUE(m_Queue.CancelDelayed(hDrop));
    m_Loop.Advance(1.0);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"kept"}));
    EXPECT_FALSE(m_Queue.CancelDelayed(hDrop));
}

TEST_F(SerialQueueManualClock, DelayedBlockPostsToMain_BlockRunsWithinTheSameAdvance)
{
    bool bOnMain = false;
    // The block posted to main from the queue's worker still runs before this Advance returns.
    m_Queue.PostAfter(0.3, [&] { PostToMain([&] { bOnMain = true; }); });
    m_Loop.Advance(0.3);
    EXPECT_TRUE(bOnMain);
}

TEST_F(SerialQueueManualClock, DelayedBlockReschedulingItself_RunsEachPeriod)
{
    // The shape of a resend timer: each run schedules the next one.
    std::atomic<int> nRuns{0};
    std::function<void()> tick;
    // tick refers to itself by reference, so each run posts a copy of the same function for the
    // next period; after the third run nothing more is posted, which the 5.0 advance confirms.
    tick = [&] {
        ++nRuns;
        if (nRuns < 3)
            m_Queue.PostAfter(0.3, tick);
    };
    m_Queue.PostAfter(0.3, tick);
    m_Loop.Advance(0.3);
    EXPECT_EQ(nRuns.load(), 1);
    m_Loop.Advance(0.3);
    EXPECT_EQ(nRuns.load(), 2);
    m_Loop.Advance(5.0);
    EXPECT_EQ(nRuns.load(), 3);
}

TEST(SerialQueue, DelayedBlocksOnTheSteadyClock_RunInDueOrder)
{
    CSerialQueue queue;
    std::mutex m;
    std::vector<int> vOrder;
    // Posted in reverse due order, yet the 0.01 block must run first: order follows due time, not
    // posting order.
    queue.PostAfter(0.04, [&] {
        std::lock_guard<std::mutex> l(m);
        vOrder.push_back(2);
    });
    queue.PostAfter(0.01, [&] {
        std::lock_guard<std::mutex> l(m);
        vOrder.push_back(1);
    });
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> l(m);
        return vOrder.size() == 2;
    }));
    EXPECT_EQ(vOrder, (std::vector<int>{1, 2}));
}

TEST(SerialQueueReadSource, DataWritten_HandlerReadsItOnTheQueue)
{
    SPipe pipe;
    CSerialQueue queue("reader");
    std::mutex m;
    std::string sGot;
    bool bOffQueue = false;
    // Each read takes at most 64 bytes and one write may arrive over several calls, so the handler
    // appends and the test waits for the whole text.
    const auto hSource = queue.AddReadSource(pipe.Read(), [&] {
        char a[64];
        const ssize_t n = ::read(pipe.Read(), a, sizeof(a));
        std::lock_guard<std::mutex> l(m);
        bOffQueue = bOffQueue || !queue.IsCurrent();
        if (n > 0)
            sGot.append(a, static_cast<size_t>(n));
    });
    // A returned 0 means no source was added, as the bad-argument test shows.
    ASSERT_NE(hSource, 0u);
    pipe.Write("abc");
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> l(m);
        return sGot == "abc";
    }));
    pipe.Write("de");
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> l(m);
        return sGot == "abcde";
    }));
    // Locals are destroyed in reverse order, so the queue goes before the pipe and the read end
    // closes only after the source is gone.
    queue.RemoveReadSource(hSource);
    std::lock_guard<std::mutex> l(m);
    EXPECT_FALSE(bOffQueue);
}

TEST(SerialQueueReadSource, BadArguments_GiveNoSource)
{
    CSerialQueue queue;
    SPipe pipe;
    EXPECT_EQ(queue.AddReadSource(-1, [] {}), 0u);
    // Both an invalid descriptor and an empty handler are refused with 0.
    EXPECT_EQ(queue.AddReadSource(pipe.Read(), std::function<void()>()), 0u);
}

TEST(SerialQueueReadSource, RemoveWhileHandlerRuns_ReturnsOnlyAfterItFinished)
{
    SPipe pipe;
    CSerialQueue queue("reader");
    std::mutex m;
    std::condition_variable cv;
    bool bEntered = false;
    bool bRelease = false;
    std::atomic<bool> bRunning{false};
    std::atomic<int> nCalls{0};
    const auto hSource = queue.AddReadSource(pipe.Read(), [&] {
        bRunning = true;
        ++nCalls;
        char a[16];
        (void)::read(pipe.Read(), a, sizeof(a));
        std::unique_lock<std::mutex> l(m);
        bEntered = true;
        cv.notify_all();
        // Holds the handler inside its call until the test sets bRelease, so RemoveReadSource is
        // made while the handler is still running.
        cv.wait(l, [&] { return bRelease; });
        bRunning = false;
    });
    pipe.Write("x");
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return bEntered; });
    }
    std::atomic<bool> bCalling{false};
    std::atomic<bool> bReturned{false};
    std::atomic<bool> bRanAfterReturn{false};
    std::thread remover([&] {
        bCalling = true;
        queue.RemoveReadSource(hSource);
        // Read right after RemoveReadSource returns; true here would mean it came back while the
        // handler was still running.
        bRanAfterReturn = bRunning.load();
        bReturned = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return bCalling.load(); }));
    // Give a remover that does not wait the chance to come back while the handler is held.
    EXPECT_FALSE(WaitUntil([&] { return bReturned.load(); }, std::chrono::milliseconds(50)));
    {
        std::lock_guard<std::mutex> l(m);
        bRelease = true;
        cv.notify_all();
    }
    remover.join();
    EXPECT_FALSE(bRanAfterReturn.load());
    // The source is gone: more data calls nobody, and the fd may be closed now.
    const int nCallsBefore = nCalls.load();
    pipe.Write("y");
    // Two empty RunSyncs give any dispatch already triggered by "y" the chance to run before the
    // count is compared.
    queue.RunSync([] {});
    queue.RunSync([] {});
    EXPECT_EQ(nCalls.load(), nCallsBefore);
}

TEST(SerialQueueReadSource, HandlerRemovesItsOwnSource_NoDeadlockAndNoFurtherCalls)
{
    SPipe pipe;
    CSerialQueue queue;
    std::atomic<int> nCalls{0};
    CSerialQueue::tReadSource hSource = 0;
    std::atomic<bool> bReady{false};
    // The source is added inside a queue block, so hSource is assigned before any handler call on
    // the queue can read it.
    queue.RunSync([&] {
        hSource = queue.AddReadSource(pipe.Read(), [&] {
            ++nCalls;
            queue.RemoveReadSource(hSource);  // leaves the data unread: would fire again if kept
        });
        bReady = true;
    });
    ASSERT_TRUE(bReady.load());
    pipe.Write("z");
    ASSERT_TRUE(WaitUntil([&] { return nCalls.load() >= 1; }));
    queue.RunSync([] {});
    queue.RunSync([] {});
    EXPECT_EQ(nCalls.load(), 1);
}

}  // namespace
