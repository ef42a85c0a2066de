#pragma once
// Watches the main loop turn: a 10 ms Qt timer notes how many times it ran and the longest gap
// between two runs, so a test can tell that nothing held the loop up. Liveness, not speed.
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

class CLoopTurns {
public:
    CLoopTurns()
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            const auto now = std::chrono::steady_clock::now();
            m_Longest = std::max(m_Longest, now - m_Last);
            m_Last = now;
            ++m_nTurns;
        });
        m_Last = std::chrono::steady_clock::now();
        m_Timer.start(10);
    }
    void Stop() { m_Timer.stop(); }
    int Turns() const { return m_nTurns; }
    long long LongestGapMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_Longest).count();
    }

private:
    QTimer m_Timer;
    std::chrono::steady_clock::time_point m_Last;
    std::chrono::steady_clock::duration m_Longest{};
    int m_nTurns = 0;
};
