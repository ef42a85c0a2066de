#pragma once
// Watches the main loop turn: a 10 ms Qt timer notes how many times it ran and the longest gap
// between two runs, so a test can tell that nothing held the loop up. Liveness, not speed: time
// the thread only waited for a processor that other programs held (a loaded machine) is not
// counted, while time it ran or slept (a blocking call) is.
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

class CLoopTurns {
public:
    CLoopTurns()
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            const auto now = std::chrono::steady_clock::now();
            const auto waited = RunQueueWait();
            m_Longest = std::max(m_Longest, (now - m_Last) - (waited - m_Waited));
            m_Last = now;
            m_Waited = waited;
            ++m_nTurns;
        });
        m_Last = std::chrono::steady_clock::now();
        m_Waited = RunQueueWait();
        m_Timer.start(10);
    }
    void Stop() { m_Timer.stop(); }
    int Turns() const { return m_nTurns; }
    long long LongestGapMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_Longest).count();
    }

private:
    // Time this thread has spent runnable but waiting for a processor; zero where the kernel
    // does not tell.
    static std::chrono::nanoseconds RunQueueWait()
    {
        std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
        if (!f)
            return std::chrono::nanoseconds(0);
        unsigned long long ran = 0, waited = 0;
        const int n = std::fscanf(f, "%llu %llu", &ran, &waited);
        std::fclose(f);
        return std::chrono::nanoseconds(n == 2 ? static_cast<long long>(waited) : 0);
    }

    QTimer m_Timer;
    std::chrono::steady_clock::time_point m_Last;
    std::chrono::nanoseconds m_Waited{};
    std::chrono::steady_clock::duration m_Longest{};
    int m_nTurns = 0;
};
