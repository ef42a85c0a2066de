// The unit managers' bookkeeping: admission, surface channel numbers, reorders and departures.
#include "eucon/strips/UnitEuMan.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/eucon/EuConTestKit.h"

namespace {

// Pairs of first surface channel and strip count, one per unit, in list order.
typedef std::vector<std::pair<uint32_t, uint32_t>> tChannels;

struct SAdmitCase {
    const wchar_t* secondType;
    VL_STATUS secondStatus;
};

// Parameterized on the second unit's type and status, and each case expects that unit to get no
// strips.
class EuConChannels : public EuConRootTest, public ::testing::WithParamInterface<SAdmitCase> {};

TEST_P(EuConChannels, UnitsWithoutStripsTakeNoNumbers)
{
    auto a = MakeUnit(L"SABA", 1, 8);
    auto b = MakeUnit(GetParam().secondType, 2, 8);
    auto c = MakeUnit(L"KALO", 3, 16);
    m_Invent.AddUnit(L"A", VL_STATUS_READY, a.get());
    m_Invent.AddUnit(L"B", GetParam().secondStatus, b.get());
    m_Invent.AddUnit(L"C", VL_STATUS_READY, c.get());
    ASSERT_TRUE(Start());
    // A takes channels 1..8. B gets a count of 0 but still reports a first channel of 9, and C
    // also starts at 9 because B adds nothing.
    EXPECT_EQ(Channels(), (tChannels{{1, 8}, {9, 0}, {9, 16}}));
    Stop();  // the units go with this scope
}

// The cases are a SABA unit that is still initializing, and PEN and PENMOD units that are ready
// but, going by the expectation, get no strips.
INSTANTIATE_TEST_SUITE_P(Admission, EuConChannels,
                         ::testing::Values(SAdmitCase{L"SABA", VL_STATUS_INITIALIZING},
                                           SAdmitCase{L"PEN", VL_STATUS_READY},
                                           SAdmitCase{L"PENMOD", VL_STATUS_READY}));

class EuConUnitsTest : public EuConRootTest {
protected:
    // The units are built anew for each test. Their unit IDs 1, 2 and 3 set the list order, and
    // they have 8, 4 and 16 analog inputs.
    void SetUp() override
    {
        EuConRootTest::SetUp();
        m_pA = MakeUnit(L"SABA", 1, 8);
        m_pB = MakeUnit(L"SABA", 2, 4);
        m_pC = MakeUnit(L"KALO", 3, 16);
    }
    void TearDown() override
    {
        // Stop runs first because the managers keep callbacks on these unit objects, which are
        // members of this fixture.
        Stop();  // before the units go
        EuConRootTest::TearDown();
    }
    std::unique_ptr<CFakeVlParams> m_pA, m_pB, m_pC;
};

TEST_F(EuConUnitsTest, AUnitThatBecomesReadyMovesTheLaterNumbersUp)
{
    m_Invent.AddUnit(L"A", VL_STATUS_READY, m_pA.get());
    m_Invent.AddUnit(L"B", VL_STATUS_INITIALIZING, m_pB.get());
    m_Invent.AddUnit(L"C", VL_STATUS_READY, m_pC.get());
    ASSERT_TRUE(Start());
    EXPECT_EQ(Channels(), (tChannels{{1, 8}, {9, 0}, {9, 16}}));
    // Once B is ready it takes channels 9..12, which moves C up to 9 + 4 = 13.
    m_Invent.ReportStatus(L"B", VL_STATUS_READY);
    EXPECT_EQ(Channels(), (tChannels{{1, 8}, {9, 4}, {13, 16}}));
    m_Invent.ReportStatus(L"B", VL_STATUS_NOT_RESPONDING);
    // A unit that stops responding keeps its manager in the list, and that manager is frozen.
    EXPECT_TRUE((*Main()->Units())[1].man->IsFrozen());
}

TEST_F(EuConUnitsTest, AReorderKeepsTheManagersAndRenumbers)
{
    m_Invent.AddUnit(L"A", VL_STATUS_READY, m_pA.get());
    m_Invent.AddUnit(L"C", VL_STATUS_READY, m_pC.get());
    ASSERT_TRUE(Start());
    const CUnitEuMan* pManA = (*Main()->Units())[0].man.get();
    const CUnitEuMan* pManC = (*Main()->Units())[1].man.get();

    // A's unit ID changes from 1 to 9, above C's 3, so C sorts first. Both managers survive under
    // their keys, and the numbers follow the new order: C gets 1..16 and A gets 17..24.
    m_pA->Store(m_pA->IndexOf(kPidUnitId), 9.0f);
    m_Invent.Publish();
    const auto& units = *Main()->Units();
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].key, L"C");
    EXPECT_EQ(units[0].man.get(), pManC);
    EXPECT_EQ(units[1].man.get(), pManA);
    EXPECT_EQ(Channels(), (tChannels{{1, 16}, {17, 8}}));
}

// The inventory announces a unit's leaving while its parameter object still lives (it is freed
// after the announcement): the manager lets go of its parameter and meter callbacks there, so
// what the object still delivers reaches no manager.
TEST_F(EuConUnitsTest, ADepartedUnitsManagerReleasesItsCallbacksOnTheLeavingObject)
{
    // A gets meters here, so that it holds a meter callback that must be released.
    m_pA->AddUnitRow(kPidPpmFeature, 0, 1.0f);
    m_pA->SetHasMeters(true);
    m_Invent.AddUnit(L"A", VL_STATUS_READY, m_pA.get());
    m_Invent.AddUnit(L"C", VL_STATUS_READY, m_pC.get());
    ASSERT_TRUE(Start());
    ASSERT_EQ(m_pA->m_Listeners.Count(), 1u);
    ASSERT_EQ(m_pA->Ppm().m_Callbacks.Count(), 1u);

    m_Invent.RemoveUnit(L"A");
    EXPECT_EQ(Channels(), (tChannels{{1, 16}}));
    ASSERT_EQ(m_pA->m_Listeners.Count(), 0u);
    ASSERT_EQ(m_pA->Ppm().m_Callbacks.Count(), 0u);
    // After the removal, a parameter report and a meter delivery on A's still-living object reach
    // no manager. C keeps its single listener until Stop.
    m_pA->UnitReports(m_pA->IndexOf(kPidAdPresent, 9), 1.0f);
    m_pA->Ppm().Deliver({SPpmBuffer{.channel = 1, .level = -10.0f}});
    EXPECT_EQ(m_pC->m_Listeners.Count(), 1u);
    Stop();
    EXPECT_EQ(m_pC->m_Listeners.Count(), 0u);
}

TEST_F(EuConUnitsTest, AUnitThatGetsItsParametersAndBecomesReadyInOneChangeGetsStrips)
{
    m_Invent.AddUnit(L"A", VL_STATUS_READY, m_pA.get());
    // B is listed with no parameter object while it initializes, so it gets a count of 0.
    m_Invent.AddUnit(L"B", VL_STATUS_INITIALIZING, nullptr);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Channels(), (tChannels{{1, 8}, {9, 0}}));

    // The parameter object and the ready status arrive together and are announced by a single
    // Publish.
    m_Invent.SetUnit(L"B", VL_STATUS_READY, m_pB.get());
    m_Invent.Publish();
    EXPECT_EQ(Channels(), (tChannels{{1, 8}, {9, 4}}));
}

TEST_F(EuConUnitsTest, ReplacedParameterObject_GetsAFreshManager)
{
    auto metered = [](std::unique_ptr<CFakeVlParams> p) {
        p->AddUnitRow(kPidPpmFeature, 0, 1.0f);
        p->SetHasMeters(true);
        return p;
    };
    // The old and new objects share type and unit ID and differ only in channel count, 8 against
    // 2.
    auto pOld = metered(MakeUnit(L"SABA", 1, 8));
    auto pNew = metered(MakeUnit(L"SABA", 1, 2));
    m_Invent.AddUnit(L"A", VL_STATUS_READY, pOld.get());
    ASSERT_TRUE(Start());
    ASSERT_EQ(Channels(), (tChannels{{1, 8}}));

    m_Invent.SetUnit(L"A", VL_STATUS_READY, pNew.get());
    m_Invent.Publish();
    // Released on the old object while it still lives; it is freed after the change.
    EXPECT_EQ(pOld->m_Listeners.Count(), 0u);
    EXPECT_EQ(pOld->Ppm().m_Callbacks.Count(), 0u);
    pOld.reset();
    // After the change, the manager of the first entry refers to the new object and publishes 2
    // strips. The new object holds exactly one listener and one meter callback.
    const CUnitEuMan* pMan = (*Main()->Units())[0].man.get();
    EXPECT_EQ(pMan->Params(), pNew.get());
    EXPECT_EQ(Channels(), (tChannels{{1, 2}}));
    EXPECT_EQ(LinesWith(m_pClient->Dump(), "a79=1").size(), 2u);
    EXPECT_EQ(pNew->m_Listeners.Count(), 1u);
    EXPECT_EQ(pNew->Ppm().m_Callbacks.Count(), 1u);
    Stop();  // lets go of the new unit only
    EXPECT_EQ(pNew->m_Listeners.Count(), 0u);
    EXPECT_EQ(pNew->Ppm().m_Callbacks.Count(), 0u);
}

TEST_F(EuConUnitsTest, ANewUnitOfAChangedListIsNumberedAfterThoseBeforeIt)
{
    m_Invent.AddUnit(L"A", VL_STATUS_READY, m_pA.get());
    ASSERT_TRUE(Start());
    // The units are added after the start and out of ID order. B, with ID 2, still lands between A
    // and C, so it gets channel 9 and C gets 13.
    m_Invent.AddUnit(L"C", VL_STATUS_READY, m_pC.get());
    m_Invent.AddUnit(L"B", VL_STATUS_READY, m_pB.get());
    EXPECT_EQ(Channels(), (tChannels{{1, 8}, {9, 4}, {13, 16}}));
}

}  // namespace
