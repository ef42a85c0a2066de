// Two confirmed streams back to back through a link that drops, duplicates, delays and
// reorders packages, driven by a seeded generator on the manual clock. Whatever the link does,
// each side must receive exactly what the other wrote, in order: across sequence wrap, with
// the ring full and writes waiting for room.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>

#include "bridge/stream/BBSConfirmedPackageStream.h"
#include "platform/log/VlSysLog.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "tests/bridge/BridgeTestLink.h"

namespace {

struct SLinkOdds {
    double drop = 0.08;
    double duplicate = 0.05;
    double reorder = 0.2;  // a package overtakes up to maxOvertake packages queued before it
    int maxOvertake = 6;
    double hold = 0.2;  // the link keeps part of what it carries for a later step
};

// One direction: what a stream wrote waits here until the test moves it across. A package is
// overtaken by a bounded number of others: with 16-bit numbers the far side could not tell an
// acknowledge from one 64 KiB later, and no real link holds a package that long.
class CLossyDirection {
public:
    CLossyDirection(std::mt19937& rng, const SLinkOdds& odds) : m_Rng(rng), m_Odds(odds) {}

    // On the test thread: moves what the sender wrote onto the link, deciding each one's fate.
    void Collect(CPackageLog& written)
    {
        for (const SDataPackage& pkg : written.Take()) {
            if (Chance(m_Odds.drop))
                continue;
            const int nCopies = Chance(m_Odds.duplicate) ? 2 : 1;
            for (int i = 0; i < nCopies; ++i) {
                size_t nAt = m_qOnLink.size();
                if (Chance(m_Odds.reorder)) {
                    const size_t nBack = std::uniform_int_distribution<size_t>(1, m_Odds.maxOvertake)(m_Rng);
                    nAt -= std::min(nAt, nBack);
                }
                m_qOnLink.insert(m_qOnLink.begin() + static_cast<std::ptrdiff_t>(nAt), pkg);
            }
        }
    }
    void Deliver(BBSConfirmedPackageStream& to)
    {
        size_t n = m_qOnLink.size();
        if (Chance(m_Odds.hold))
            n = std::uniform_int_distribution<size_t>(0, n)(m_Rng);
        for (size_t i = 0; i < n; ++i) {
            to.receiveRawPackageData(m_qOnLink.front());
            m_qOnLink.pop_front();
        }
    }

private:
    bool Chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(m_Rng) < p; }

    std::mt19937& m_Rng;
    SLinkOdds m_Odds;
    std::deque<SDataPackage> m_qOnLink;
};

struct SSide {
    CPackageLog written;
    CPayloadLog received;
    std::string sSent;     // everything written, in order
    std::string sArrived;  // everything the other side's writes delivered here
    BBSConfirmedPackageStream stream{[this](const uint8_t* p, size_t n) { received.Add(p, n); },
                                     [this](const SDataPackage& pkg) { written.Add(pkg); }};
};

void RunLossyPair(uint32_t nSeed, const SLinkOdds& odds, size_t nBytesEachWay)
{
    CManualMainLoop loop;
    CCapturedLog log;
    std::mt19937 rng(nSeed);
    SSide a, b;
    CLossyDirection aToB(rng, odds), bToA(rng, odds);
    a.stream.open();
    b.stream.open();
    auto sync = [&] {
        a.stream.Queue().RunSync([] {});
        b.stream.Queue().RunSync([] {});
    };
    sync();
    // The opening close/open pair is not numbered; the streams start in step.

    constexpr double kStepSeconds = 0.005;
    constexpr int kMaxSteps = 20000;  // 100 s on the manual clock
    int nStep = 0;
    for (; nStep < kMaxSteps; ++nStep) {
        for (SSide* pSide : {&a, &b}) {
            if (pSide->sSent.size() < nBytesEachWay && std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
                const size_t n = std::uniform_int_distribution<size_t>(1, 5000)(rng);
                std::string s(n, '\0');
                for (char& c : s)
                    c = static_cast<char>(rng());
                pSide->sSent += s;
                pSide->stream.sendRawPackageWithPayload(reinterpret_cast<const uint8_t*>(s.data()), s.size());
            }
        }
        sync();
        aToB.Collect(a.written);
        bToA.Collect(b.written);
        aToB.Deliver(b.stream);
        bToA.Deliver(a.stream);
        sync();
        loop.Advance(kStepSeconds);
        for (SSide* pSide : {&a, &b}) {
            for (const std::string& s : pSide->received.Take())
                pSide->sArrived += s;
        }
        const bool bDone = a.sSent.size() >= nBytesEachWay && b.sSent.size() >= nBytesEachWay &&
                           b.sArrived.size() >= a.sSent.size() && a.sArrived.size() >= b.sSent.size();
        if (bDone)
            break;
    }
    ASSERT_LT(nStep, kMaxSteps) << "seed " << nSeed << ": the streams did not finish; a got "
                                << a.sArrived.size() << " of " << b.sSent.size() << ", b got "
                                << b.sArrived.size() << " of " << a.sSent.size();
    EXPECT_TRUE(b.sArrived == a.sSent) << "seed " << nSeed << ": a to b differs";
    EXPECT_TRUE(a.sArrived == b.sSent) << "seed " << nSeed << ": b to a differs";
    EXPECT_EQ(log.Count("closing the connection"), 0u) << "seed " << nSeed;
    EXPECT_GT(log.Count("Ring buffer full."), 0u) << "seed " << nSeed << ": the ring never filled";
}

TEST(LossyLink, EachSideReceivesExactlyWhatTheOtherWrote_InOrder)
{
    const SLinkOdds odds;
    for (uint32_t nSeed : {1u, 2u, 3u, 20261213u})
        RunLossyPair(nSeed, odds, 210 * 1024);
}

TEST(LossyLink, HeavyLossAndReorder_StillExact)
{
    SLinkOdds odds;
    odds.drop = 0.25;
    odds.duplicate = 0.15;
    odds.reorder = 0.5;
    odds.maxOvertake = 15;
    odds.hold = 0.5;
    RunLossyPair(77, odds, 210 * 1024);
}

}  // namespace
