/*
 * Tests CRunLoopSignal, which runs its perform callback on the Qt main thread after Signal is
 * called from any thread. Signals that arrive before a pending perform runs merge into one
 * perform, while a signal that arrives during a perform causes another one. A CSender taken from
 * Sender() can keep signalling after the CRunLoopSignal is destroyed, and no perform may follow
 * that destruction. Posted blocks act as fences: once such a block runs, the tests treat earlier
 * queued work as delivered.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/mainloop/CRunLoopSignal.h"
#include "platform/mainloop/MainLoop.h"
#include "tests/support/WaitUntil.h"

namespace {

// Posts a block and waits for it to run, so main-thread work queued before it has had its turn.
void WaitForPostedFence()
{
    bool bFence = false;
    PostToMain([&] { bFence = true; });
    ASSERT_TRUE(WaitUntil([&] { return bFence; }));
}

// The hand-over the readers use: producers queue under a lock and signal, the perform drains.
TEST(RunLoopSignal, FourThreadsSignalling_NoItemLostAndPerformsCoalesce)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 5000;
    std::mutex queueMutex;
    std::vector<int> vQueue;
    int nConsumed = 0;
    int nPerforms = 0;
    bool bOffMain = false;
    // Drains the whole queue under the same lock the producers use, so an item pushed before a
    // Signal is either taken by the perform already running or left for the one that Signal
    // causes.
    CRunLoopSignal signal([&] {
        ++nPerforms;
        bOffMain = bOffMain || QThread::currentThread() != QCoreApplication::instance()->thread();
        std::lock_guard<std::mutex> lock(queueMutex);
        nConsumed += static_cast<int>(vQueue.size());
        vQueue.clear();
    });

    std::vector<std::thread> vThreads;
    for (int t = 0; t < kThreads; ++t) {
        vThreads.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i) {
                {
                    std::lock_guard<std::mutex> lock(queueMutex);
                    vQueue.push_back(i);
                }
                // Signal comes after the push, so the perform it causes sees the item.
                signal.Signal();
            }
        });
    }
    // Keep the main loop turning while the producers run, so performs interleave with signals.
    const bool bAll =
        WaitUntil([&] { return nConsumed == kThreads * kPerThread; }, std::chrono::milliseconds(30000));
    for (auto& thread : vThreads)
        thread.join();
    // An item queued after the last perform started must have produced another perform.
    ASSERT_TRUE(bAll || WaitUntil([&] { return nConsumed == kThreads * kPerThread; }));
    EXPECT_EQ(nConsumed, kThreads * kPerThread);
    EXPECT_GE(nPerforms, 1);
    // At least one perform, and at most one per Signal (20000 here), since coalescing can only
    // lower the count.
    EXPECT_LE(nPerforms, kThreads * kPerThread);
    EXPECT_FALSE(bOffMain);
}

TEST(RunLoopSignal, SignalsBeforeThePerformRuns_CoalesceIntoOne)
{
    int nPerforms = 0;
    CRunLoopSignal signal([&] { ++nPerforms; });
    // The test body holds the main thread, so no perform can run until the fence wait turns the
    // loop, and these three signals merge into one.
    signal.Signal();
    signal.Signal();
    std::thread([&] { signal.Signal(); }).join();
    WaitForPostedFence();
    EXPECT_EQ(nPerforms, 1);
}

TEST(RunLoopSignal, SignalDuringPerform_YieldsAnotherPerform)
{
    int nPerforms = 0;
    std::unique_ptr<CRunLoopSignal> pSignal;
    // A signal raised inside the first perform must bring exactly one further perform, and the
    // fence then shows there is no third.
    pSignal = std::make_unique<CRunLoopSignal>([&] {
        if (++nPerforms == 1)
            pSignal->Signal();
    });
    pSignal->Signal();
    ASSERT_TRUE(WaitUntil([&] { return nPerforms == 2; }));
    WaitForPostedFence();
    EXPECT_EQ(nPerforms, 2);
}

TEST(RunLoopSignal, SignalledFromThreadWhileModalLoopRuns_PerformsInsideIt)
{
    bool bInside = false;
    bool bPerformedInside = false;
    bool bDone = false;
    QEventLoop* pNested = nullptr;
    CRunLoopSignal signal([&] {
        // True only if the perform ran while the nested loop below was executing.
        bPerformedInside = bInside;
        if (pNested != nullptr)
            pNested->quit();
    });
    PostToMain([&] {
        QEventLoop nested;
        pNested = &nested;
        bInside = true;
        std::thread signaller([&] { signal.Signal(); });
        // Quits the nested loop if no perform ever arrives, so the test fails instead of hanging.
        const tVlTimer hGuard = InstallMainTimer(10.0, 0.0, [&](tVlTimer) { nested.quit(); });
        nested.exec();
        signaller.join();
        RemoveMainTimer(hGuard);
        bInside = false;
        // Cleared so that a later perform does not call quit on a loop that no longer exists.
        pNested = nullptr;
        bDone = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return bDone; }, std::chrono::milliseconds(20000)));
    EXPECT_TRUE(bPerformedInside);
}

TEST(RunLoopSignal, DestroyedWhileAThreadKeepsSignalling_NoPerformAfterwards)
{
    std::atomic<bool> bStop{false};
    int nPerforms = 0;
    bool bDestroyed = false;
    int nAfterDestroy = 0;
    auto pSignal = std::make_unique<CRunLoopSignal>([&] {
        ++nPerforms;
        if (bDestroyed)
            ++nAfterDestroy;
    });
    // The sender is a copy and outlives pSignal, so the thread below keeps signalling after
    // destruction.
    CRunLoopSignal::CSender sender = pSignal->Sender();
    std::thread hammer([&] {
        while (!bStop.load())
            sender.Signal();
    });
    ASSERT_TRUE(WaitUntil([&] { return nPerforms >= 20; }));
    pSignal.reset();
    // Set on the main thread straight after reset. No perform can run in between, so any perform
    // counted after this came after destruction.
    bDestroyed = true;
    // Let signals sent after destruction reach the main thread before stopping the hammer.
    WaitForPostedFence();
    // Two fences give signals sent after destruction time to reach the main thread while the
    // hammer is still running.
    WaitForPostedFence();
    bStop = true;
    hammer.join();
    WaitForPostedFence();
    EXPECT_EQ(nAfterDestroy, 0);
}

TEST(RunLoopSignal, PerformDestroysItsOwnSignal_NoFurtherPerform)
{
    int nPerforms = 0;
    std::unique_ptr<CRunLoopSignal> pSignal;
    // Default-constructed here and assigned from the new signal below, because the perform
    // captures it by reference first.
    CRunLoopSignal::CSender sender;
    pSignal = std::make_unique<CRunLoopSignal>([&] {
        ++nPerforms;
        // Signals itself before destroying itself. That pending signal must not bring a second
        // perform once the object is gone.
        sender.Signal();
        pSignal.reset();
    });
    sender = pSignal->Sender();
    sender.Signal();
    ASSERT_TRUE(WaitUntil([&] { return !pSignal; }));
    WaitForPostedFence();
    WaitForPostedFence();
    EXPECT_EQ(nPerforms, 1);
}

}  // namespace
