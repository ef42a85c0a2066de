#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "shared/SectionOrder.h"
#include "shared/VlColour.h"
#include "shared/VlPult.h"
#include "shared/VlUnit.h"

// What a stand-in record owns (the unit library has its own; this binary does not link it).
struct CUnitMaster::Impl {
    // The deleter set up in StandInUnit writes "delete objects" through this pointer before
    // freeing the Impl.
    std::vector<std::string>* pLog;
};

namespace {

TEST(VlColour, ToUint24_ScalesEachChannelAndTruncates)
{
    struct CASE {
        const char* name;
        CVlColour colour;
        CVlColour scale;
        uint32_t expected;
    };
    // toUint24 packs colour × scale / 255 per channel and drops the fraction. In "half scale", 100
    // × 128 / 255 = 50.2 gives 50, 255 × 128 / 255 gives 128 and 1 × 128 / 255 = 0.5 gives 0.
    const CASE cases[] = {
        {"full scale packs unchanged", {0x12, 0x34, 0x56, 0x00}, {255, 255, 255, 255}, 0x123456},
        {"alpha plays no part", {1, 2, 3, 0}, {255, 255, 255, 0}, 0x010203},
        {"half scale truncates", {100, 255, 1, 255}, {128, 128, 128, 255}, (50u << 16) | (128u << 8) | 0u},
        {"zero scale channel packs 0", {200, 200, 200, 255}, {0, 255, 255, 255}, 0x00C8C8},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(c.scale.toUint24(c.colour), c.expected) << c.name;
}

TEST(VlColour, FromUint24_FullScaleRoundTripIsExactForEveryByte)
{
    const CVlColour full{255, 255, 255, 255};
    for (uint32_t b = 0; b < 256; ++b) {
        // Red and blue take b and green takes 255 - b, so across the loop every byte value passes
        // through each channel.
        const uint32_t packed = (b << 16) | ((255 - b) << 8) | b;
        CVlColour c;
        c.fromUint24(packed, full);
        const CVlColour expected{static_cast<uint8_t>(b), static_cast<uint8_t>(255 - b),
                                 static_cast<uint8_t>(b), 255};
        ASSERT_EQ(c, expected) << "byte " << b;
        ASSERT_EQ(full.toUint24(c), packed) << "byte " << b;
    }
}

TEST(VlColour, FromUint24_SaturatesAboveTheScale_AndKeepsBytesOfAZeroScale)
{
    CVlColour c;
    // Unpacking divides by the scale. Red gives 255 × 255 / 128 ≈ 508 and must saturate at 255.
    // Green has scale 0 and keeps its byte 0x40. Blue is 0, and alpha comes out 255.
    c.fromUint24(0xFF4000, CVlColour{128, 0, 255, 255});
    EXPECT_EQ(c.r, 255) << "255 / 128 x 255 must saturate, not wrap";
    EXPECT_EQ(c.g, 0x40);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.a, 255);
}

TEST(PultSwitch, DefaultRecord_IsTheEmptySwitch)
{
    const SPultSwitch s;
    EXPECT_EQ(s.mode, PULT_MODE_NONE);
    EXPECT_EQ(s.param, -1);
    EXPECT_EQ(s.onColour, (CVlColour{255, 255, 255, 255}));
    EXPECT_EQ(s.offColour, (CVlColour{255, 255, 255, 255}));
}

TEST(SectionOrder, EachOrderNamesEverySectionOnce_AndTheMapsNeverCollide)
{
    // The set of each order's entries must have SECTION_COUNT members, and the two orders must
    // differ.
    for (const auto& order : {kSectionFanOutOrder, kSectionScreenOrder}) {
        std::set<VL_SECTION> seen(order.begin(), order.end());
        EXPECT_EQ(seen.size(), static_cast<size_t>(SECTION_COUNT));
    }
    EXPECT_NE(kSectionFanOutOrder, kSectionScreenOrder)
        << "the fan-out and the stacking order are different orders";
    std::set<int> classes;
    std::set<uint32_t> layout;
    // Every section needs its own view class strictly between VC_NONE and VC_ALL, and its own
    // layout index below LO_PARAM_COUNT that is never LO_PARAM_UNUSED.
    for (uint32_t s = 0; s < SECTION_COUNT; ++s) {
        const VIEW_CLASS vc = SectionViewClass(static_cast<VL_SECTION>(s));
        EXPECT_TRUE(vc > VC_NONE && vc < VC_ALL) << s;
        classes.insert(vc);
        layout.insert(SectionLayoutIndex(static_cast<VL_SECTION>(s)));
    }
    EXPECT_EQ(classes.size(), static_cast<size_t>(SECTION_COUNT));
    EXPECT_EQ(layout.size(), static_cast<size_t>(SECTION_COUNT));
    EXPECT_EQ(layout.count(LO_PARAM_UNUSED), 0u) << "layout index 1 belongs to no section";
    EXPECT_TRUE(std::all_of(layout.begin(), layout.end(), [](uint32_t i) { return i < LO_PARAM_COUNT; }));
}

// An IIpCom that only counts buffering levels.
class CountingIpCom : public IIpCom {
public:
    void SetSendCallback(tVlSendFunc) override {}
    void StartBuffering() override
    {
        ++m_nStarts;
        ++m_nLevel;
    }
    void StopBuffering() override
    {
        ++m_nStops;
        // The level never drops below zero, even if more stops than starts arrive.
        if (m_nLevel > 0)
            --m_nLevel;
    }
    tVlResult TxMsg(const char*, int) override { return 0; }
    int RxMsg(char*, int, bool) override { return 0; }
    tVlResult ProcessTimer() override { return 0; }

    int m_nStarts = 0;
    int m_nStops = 0;
    int m_nLevel = 0;
};

TEST(IpComScopedBuffering, LevelStaysOpenUntilTheLastCopyIsReleased)
{
    CountingIpCom com;
    // The guard is copied and reset like a shared pointer, and StopBuffering runs once, only when
    // the last copy goes.
    auto guard = com.StartScopedBuffering();
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(com.m_nLevel, 1);
    auto copy = guard;
    guard.reset();
    EXPECT_EQ(com.m_nStops, 0) << "a copy still holds the level";
    copy.reset();
    EXPECT_EQ(com.m_nStops, 1);
    EXPECT_EQ(com.m_nLevel, 0);
}

TEST(IpComScopedBuffering, NestedGuards_EachClosesExactlyItsOwnLevel)
{
    CountingIpCom com;
    {
        auto outer = com.StartScopedBuffering();
        {
            // Each guard opens its own level, so the inner one's end takes 2 back to 1 without
            // closing the outer level.
            auto inner = com.StartScopedBuffering();
            EXPECT_EQ(com.m_nLevel, 2);
        }
        EXPECT_EQ(com.m_nLevel, 1);
    }
    EXPECT_EQ(com.m_nStarts, 2);
    EXPECT_EQ(com.m_nStops, 2);
}

// A stand-in unit record: terminating the port is the record's first act on deletion.
class PortControlLog : public IComControl {
public:
    explicit PortControlLog(std::vector<std::string>* pLog) : m_pLog(pLog) {}
    tVlResult OpenPort(SComCont*, void*) override { return 0; }
    tVlResult Terminate() override
    {
        m_pLog->push_back("terminate");
        return 0;
    }
    tVlResult DataInReady() override { return 0; }
    tVlResult ProcessTimer() override { return 0; }

private:
    std::vector<std::string>* m_pLog;
};

class StandInUnit : public CUnitMaster {
public:
    // Sets the base's port control and gives m_pImpl a deleter that logs before it frees the Impl,
    // so the test can see the order in which CUnitMaster's deletion does its steps.
    StandInUnit(IComControl* pCom, std::vector<std::string>* pLog)
    {
        m_pComControl = pCom;
        m_pImpl = {new Impl{pLog}, [](Impl* p) {
                       p->pLog->push_back("delete objects");
                       delete p;
                   }};
    }
};

TEST(UnitMaster, Deletion_TerminatesThePortBeforeDeletingTheObjects)
{
    std::vector<std::string> log;
    PortControlLog port(&log);
    // Deleted through the base pointer: Terminate must be logged before the Impl's deleter runs.
    CUnitMaster* pUnit = new StandInUnit(&port, &log);
    delete pUnit;
    EXPECT_EQ(log, (std::vector<std::string>{"terminate", "delete objects"}));
}

TEST(UnitMaster, NetworkRecord_WithoutPortControl_OnlyDeletesTheObjects)
{
    std::vector<std::string> log;
    // With no port control there is nothing to terminate, so only the objects are deleted.
    CUnitMaster* pUnit = new StandInUnit(nullptr, &log);
    delete pUnit;
    EXPECT_EQ(log, (std::vector<std::string>{"delete objects"}));
}

}  // namespace
