#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/mainloop/MainLoop.h"
#include "platform/mainloop/RunOnMainQueue.h"
#include "tests/support/WaitUntil.h"

namespace {

bool OnQtMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

TEST(PostToMain, BlocksFromSeveralThreads_RunOnceEachOnMainInPerThreadOrder)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<int>> vSeen(kThreads);  // main thread only
    int nOffMain = 0;
    int nTotal = 0;

    std::vector<std::thread> vThreads;
    for (int t = 0; t < kThreads; ++t) {
        vThreads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                PostToMain([&, t, i] {
                    if (!OnQtMainThread())
                        ++nOffMain;
                    vSeen[t].push_back(i);
                    ++nTotal;
                });
            }
        });
    }
    for (auto& thread : vThreads)
        thread.join();
    ASSERT_TRUE(WaitUntil([&] { return nTotal >= kThreads * kPerThread; }));
    // A fence posted last runs after every earlier block: nothing may run twice behind it.
    bool bFence = false;
    PostToMain([&] { bFence = true; });
    ASSERT_TRUE(WaitUntil([&] { return bFence; }));

    EXPECT_EQ(nOffMain, 0);
    EXPECT_EQ(nTotal, kThreads * kPerThread);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(vSeen[t].size(), static_cast<size_t>(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_EQ(vSeen[t][i], i) << "thread " << t << " ran out of order";
    }
}

// What a thread wrote before posting is what its block reads on the main thread. The thread
// posts each block once the one before has run, so most blocks arrive while the main thread is
// still taking blocks and nothing else (no wake-up of the loop) orders the two threads: under
// ThreadSanitizer the hand-over itself must.
TEST(PostToMain, BlocksPostedWhileMainRunsBlocks_ReadWhatTheThreadWroteBeforePosting)
{
    constexpr int kBlocks = 500;
    int nRight = 0;  // main thread only
    std::atomic<int> nRan{0};
    std::atomic<bool> bGiveUp{false};
    std::thread worker([&] {
        for (int i = 0; i < kBlocks && !bGiveUp.load(); ++i) {
            auto pData = std::make_shared<std::vector<int>>(16, i);
            PostToMain([pData, i, &nRight, &nRan] {
                nRight += (*pData)[15] == i ? 1 : 0;
                nRan.fetch_add(1);
            });
            while (nRan.load() <= i && !bGiveUp.load())
                std::this_thread::yield();
        }
    });
    const bool bAllRan = WaitUntil([&] { return nRan.load() == kBlocks; });
    bGiveUp = true;
    worker.join();
    ASSERT_TRUE(bAllRan);
    EXPECT_EQ(nRight, kBlocks);
}

// Blocks wait in a queue of their own; each must still keep its place among the other calls a
// thread queues on the main thread.
TEST(PostToMain, BlocksAndOtherQueuedCallsFromOneThread_RunInPostingOrder)
{
    constexpr int kSteps = 1000;
    std::vector<int> vSeen;  // main thread only
    std::thread worker([&] {
        for (int i = 0; i < kSteps; ++i) {
            auto record = [&vSeen, i] { vSeen.push_back(i); };
            if (i % 3 == 0)
                QMetaObject::invokeMethod(QCoreApplication::instance(), record, Qt::QueuedConnection);
            else
                PostToMain(record);
        }
    });
    worker.join();
    ASSERT_TRUE(WaitUntil([&] { return vSeen.size() >= kSteps; }));
    for (int i = 0; i < kSteps; ++i)
        ASSERT_EQ(vSeen[i], i) << "out of posting order";
}

TEST(PostToMain, BlockPostedOnMain_RunsOnlyAfterThePostingCallReturned)
{
    std::vector<int> vOrder;
    PostToMain([&] { vOrder.push_back(2); });
    vOrder.push_back(1);
    ASSERT_TRUE(WaitUntil([&] { return vOrder.size() == 2; }));
    EXPECT_EQ(vOrder, (std::vector<int>{1, 2}));
}

TEST(PostToMain, EmptyBlock_IsIgnored)
{
    PostToMain(std::function<void()>());
    bool bRan = false;
    PostToMain([&] { bRan = true; });
    EXPECT_TRUE(WaitUntil([&] { return bRan; }));
}

TEST(PostToMain, IsMainThread_TrueOnlyOnTheMainThread)
{
    EXPECT_TRUE(IsMainThread());
    bool bOther = true;
    std::thread([&] { bOther = IsMainThread(); }).join();
    EXPECT_FALSE(bOther);
}

TEST(RunOnMainQueue, WorkFromBackgroundThread_RunsOnMainAfterTheCallReturned)
{
    std::atomic<bool> bReturned{false};
    std::atomic<bool> bRanBeforeReturn{false};
    bool bRan = false;
    bool bOnMain = false;
    std::thread worker([&] {
        RunOnMainQueue([&] {
            bRanBeforeReturn = !bReturned.load();
            bOnMain = OnQtMainThread();
            bRan = true;
        });
        bReturned = true;
    });
    worker.join();
    ASSERT_TRUE(WaitUntil([&] { return bRan; }));
    EXPECT_TRUE(bOnMain);
    EXPECT_FALSE(bRanBeforeReturn);
}

TEST(RunOnMainQueue, CallersFunctionDestroyedAfterTheCall_QueuedWorkStillRunsOnceAndIsFreed)
{
    auto pToken = std::make_shared<int>(0);
    std::weak_ptr<int> wToken = pToken;
    int nRuns = 0;
    {
        std::function<void()> work = [pToken, &nRuns] {
            ++(*pToken);
            ++nRuns;
        };
        pToken.reset();
        RunOnMainQueue(work);
        work = nullptr;  // the caller's own object is gone; the queue holds its own copy
    }
    EXPECT_FALSE(wToken.expired());
    ASSERT_TRUE(WaitUntil([&] { return nRuns == 1; }));
    bool bFence = false;
    PostToMain([&] { bFence = true; });
    ASSERT_TRUE(WaitUntil([&] { return bFence; }));
    EXPECT_EQ(nRuns, 1);
    EXPECT_TRUE(wToken.expired()) << "the queued function object was not destroyed after it ran";
}

}  // namespace
