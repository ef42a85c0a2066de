#include <gtest/gtest.h>

#include <pthread.h>
#include <cerrno>
#include <thread>

#include "shared/CVlLock.h"

namespace {

class VlLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        // Error checking: a second unlock fails instead of corrupting the mutex, and trylock by
        // the owner reports EBUSY.
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
        pthread_mutex_init(&m_Mutex, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    void TearDown() override { pthread_mutex_destroy(&m_Mutex); }

    // Whether another thread finds the mutex taken.
    bool HeldElsewhere()
    {
        bool bHeld = false;
        std::thread probe([&] {
            const int rc = pthread_mutex_trylock(&m_Mutex);
            bHeld = (rc == EBUSY);
            if (rc == 0)
                pthread_mutex_unlock(&m_Mutex);
        });
        probe.join();
        return bHeld;
    }

    pthread_mutex_t m_Mutex;
};

TEST_F(VlLock, HoldsTheMutexForItsScope)
{
    {
        CVlLock guard(&m_Mutex);
        EXPECT_TRUE(HeldElsewhere());
    }
    EXPECT_FALSE(HeldElsewhere());
}

TEST_F(VlLock, EarlyUnlockReleasesOnceAndTheDestructorDoesNotReleaseAgain)
{
    {
        CVlLock guard(&m_Mutex);
        guard.Unlock();
        EXPECT_FALSE(HeldElsewhere());
        guard.Unlock();
        // Taken again by hand; the guard's destructor must leave this hold alone.
        ASSERT_EQ(pthread_mutex_lock(&m_Mutex), 0);
    }
    EXPECT_TRUE(HeldElsewhere());
    EXPECT_EQ(pthread_mutex_unlock(&m_Mutex), 0);
}

TEST_F(VlLock, NullMutexIsHarmless)
{
    CVlLock guard(nullptr);
    guard.Unlock();
}

TEST_F(VlLock, TwoThreadsNeverLoseAnIncrement)
{
    constexpr int kRounds = 100000;
    long nCounter = 0;  // deliberately not atomic: only the guard protects it
    auto work = [&] {
        for (int i = 0; i < kRounds; ++i) {
            CVlLock guard(&m_Mutex);
            const long n = nCounter;
            nCounter = n + 1;
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(nCounter, 2L * kRounds);
}

}  // namespace
