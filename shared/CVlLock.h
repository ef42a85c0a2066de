#pragma once
// Scoped guard over a POSIX mutex it does not own. Locks on construction; Unlock releases early;
// the destructor unlocks if still held. The held flag changes only by compare-and-exchange, so a
// second Unlock (or the destructor after one) never unlocks twice.
#include <pthread.h>
#include <atomic>

class CVlLock {
public:
    explicit CVlLock(pthread_mutex_t* pMutex);
    ~CVlLock();

    CVlLock(const CVlLock&) = delete;
    CVlLock& operator=(const CVlLock&) = delete;

    void Unlock();

private:
    pthread_mutex_t* m_pMutex;  // not owned; null makes the guard do nothing
    std::atomic<unsigned char> m_nHeld{0};
};
