/*
 * Each lock and unlock follows a successful exchange of the held flag, so a null mutex is never
 * unlocked and nothing unlocks twice.
 */
#include "shared/CVlLock.h"

CVlLock::CVlLock(pthread_mutex_t* pMutex) : m_pMutex(pMutex)
{
    unsigned char nExpected = 0;
    if (m_pMutex && m_nHeld.compare_exchange_strong(nExpected, 1))
        pthread_mutex_lock(m_pMutex);
}

CVlLock::~CVlLock()
{
    Unlock();
}

void CVlLock::Unlock()
{
    unsigned char nExpected = 1;
    if (m_nHeld.compare_exchange_strong(nExpected, 0))
        pthread_mutex_unlock(m_pMutex);
}
