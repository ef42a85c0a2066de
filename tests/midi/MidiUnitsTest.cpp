// The unit list and the bridges: admission, the global AD/DA numbering, following the
// inventory, and forwarding parameter changes to the active mapper.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/midi/MidiTestKit.h"

namespace {

class MidiUnits : public MidiFixture {
protected:
    CFakeVlParams* Add(const std::wstring& key, VL_STATUS status, std::vector<uint32_t> vAd,
                       std::vector<uint32_t> vDa, const std::wstring& type = L"KALO")
    {
        // The unit ID is the unit's 1-based position in m_vUnits, so units sort in the order they
        // are added: the first gets 1, the second 2.
        m_vUnits.push_back(MakeMidiUnit(vAd, vDa, type, static_cast<float>(m_vUnits.size() + 1)));
        m_Invent.AddUnit(key, status, m_vUnits.back().get());
        return m_vUnits.back().get();
    }
    std::vector<uint32_t> FirstAd(std::initializer_list<const wchar_t*> keys)
    {
        std::vector<uint32_t> v;
        for (const wchar_t* k : keys)
            v.push_back(Bridge(k)->GetAdChan());
        return v;
    }
    std::vector<uint32_t> FirstDa(std::initializer_list<const wchar_t*> keys)
    {
        std::vector<uint32_t> v;
        for (const wchar_t* k : keys)
            v.push_back(Bridge(k)->GetDaChan());
        return v;
    }

    std::vector<std::unique_ptr<CFakeVlParams>> m_vUnits;
};

TEST_F(MidiUnits, ThreeUnits_ChannelsNumberedConsecutivelyInListOrder)
{
    Add(L"A", VL_STATUS_READY, FirstChans(8), FirstChans(2));
    Add(L"B", VL_STATUS_READY, {}, FirstChans(4));
    Add(L"C", VL_STATUS_READY, FirstChans(16), {});
    MakeRoot();
    // A has 8 AD channels, so B starts at 8; B has none, so C starts at 8 too.
    EXPECT_EQ(FirstAd({L"A", L"B", L"C"}), (std::vector<uint32_t>{0, 8, 8}));
    // DA: A takes 0..1, so B starts at 2; B takes 2..5, so C starts at 6.
    EXPECT_EQ(FirstDa({L"A", L"B", L"C"}), (std::vector<uint32_t>{0, 2, 6}));
    EXPECT_EQ(Bridge(L"C")->GetNumAdChans(), 16u);
    // At least one, because building the list can announce the layout more than once.
    EXPECT_GE(m_pPTools->Count("ChanAllocChngd"), 1u);
}

TEST_F(MidiUnits, ChannelList_HoldsPresentChannelsInAscendingOrder)
{
    std::vector<uint32_t> vAd = FirstChans(8);
    for (uint32_t c = 16; c < 24; ++c)
        vAd.push_back(c);
    // A gap between 7 and 16 checks that the list holds channel numbers, not a dense range.
    Add(L"A", VL_STATUS_READY, vAd, {63});
    MakeRoot();
    CMidiUnit* pBridge = Bridge(L"A");
    ASSERT_EQ(pBridge->GetNumAdChans(), 16u);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(pBridge->GetAdChanAt(i), vAd[i]);
    // An index past the last present channel gives MAX_CHANS as the end marker.
    EXPECT_EQ(pBridge->GetAdChanAt(16), CMidiUnit::MAX_CHANS);
    EXPECT_EQ(pBridge->GetNumDaChans(), 1u);
    EXPECT_EQ(pBridge->GetDaChanAt(0), 63u);
}

TEST_F(MidiUnits, UnitsNotReady_KeepBridgesWithoutChannelsOrMapper)
{
    CFakeVlParams* pA = Add(L"A", VL_STATUS_INITIALIZING, FirstChans(8), FirstChans(8));
    Add(L"B", VL_STATUS_READY, FirstChans(4), {});
    MakeRoot();
    ASSERT_NE(Bridge(L"A"), nullptr);
    EXPECT_EQ(Bridge(L"A")->GetNumAdChans(), 0u);
    EXPECT_EQ(Bridge(L"A")->GetNumDaChans(), 0u);
    EXPECT_EQ(Bridge(L"A")->GetMidiMapper(), nullptr);
    // No listener on the unit means the bridge never registered with it.
    EXPECT_EQ(pA->m_Listeners.Count(), 0u);
    // A unit that is not ready takes no channels, so B still starts at 0.
    EXPECT_EQ(FirstAd({L"A", L"B"}), (std::vector<uint32_t>{0, 0}));
    // Changes of a unit without a bridge registration are not forwarded.
    pA->UnitReports(pA->IndexOf(kPidMicGain), 10.0f);
    EXPECT_EQ(m_pPTools->Count("UnitParamChanged"), 0u);
}

TEST_F(MidiUnits, RemoteControlUnits_AreNotAdmitted)
{
    Add(L"P", VL_STATUS_READY, FirstChans(8), FirstChans(8), L"PEN");
    Add(L"M", VL_STATUS_READY, FirstChans(8), FirstChans(8), L"PENMOD");
    Add(L"K", VL_STATUS_READY, FirstChans(8), {}, L"KALO");
    MakeRoot();
    for (const wchar_t* key : {L"P", L"M"}) {
        CMidiUnit* pBridge = Bridge(key);
        ASSERT_NE(pBridge, nullptr);
        EXPECT_EQ(pBridge->GetParams(), nullptr) << key;
        EXPECT_EQ(pBridge->GetNumAdChans(), 0u) << key;
        // The two remote-control device types are refused parameters and channels but still keep a
        // bridge that is handed the active mapper.
        EXPECT_EQ(pBridge->GetMidiMapper(), m_pPTools) << key;  // given the mapper all the same
    }
    // m_vUnits[0] is the first refused unit; no registration was made on it.
    EXPECT_EQ(m_vUnits[0]->m_Listeners.Count(), 0u);
    EXPECT_EQ(Bridge(L"K")->GetAdChan(), 0u);
}

TEST_F(MidiUnits, UnitReadyLater_IsInitialisedAndMovesLaterUnits)
{
    Add(L"A", VL_STATUS_INITIALIZING, FirstChans(8), FirstChans(2));
    Add(L"B", VL_STATUS_READY, FirstChans(4), FirstChans(4));
    MakeRoot();
    EXPECT_EQ(FirstAd({L"A", L"B"}), (std::vector<uint32_t>{0, 0}));
    const size_t nLayouts = m_pPTools->Count("ChanAllocChngd");

    m_Invent.ReportStatus(L"A", VL_STATUS_READY);
    EXPECT_EQ(Bridge(L"A")->GetNumAdChans(), 8u);
    EXPECT_EQ(Bridge(L"A")->GetMidiMapper(), m_pPTools);
    // Once A is ready its 8 AD channels push B to 8, and its 2 DA channels push B's DA start to 2.
    EXPECT_EQ(FirstAd({L"A", L"B"}), (std::vector<uint32_t>{0, 8}));
    EXPECT_EQ(FirstDa({L"A", L"B"}), (std::vector<uint32_t>{0, 2}));
    EXPECT_GT(m_pPTools->Count("ChanAllocChngd"), nLayouts);
}

TEST_F(MidiUnits, UnitConnectedAndReadyInOneChange_IsInitialised)
{
    CFakeVlParams* pUnit = Keep(MakeMidiUnit(FirstChans(8), FirstChans(8), L"KALO", 1));
    m_Invent.AddUnit(L"A", VL_STATUS_INITIALIZING, nullptr);
    MakeRoot();
    // The unit's parameters appear and it becomes ready in the same rebuild.
    m_Invent.SetUnit(L"A", VL_STATUS_READY, pUnit);
    m_Invent.Publish();
    ASSERT_NE(Bridge(L"A"), nullptr);
    EXPECT_EQ(Bridge(L"A")->GetParams(), pUnit);
    EXPECT_EQ(Bridge(L"A")->GetNumAdChans(), 8u);
    EXPECT_EQ(pUnit->m_Listeners.Count(), 1u);
}

TEST_F(MidiUnits, KeptReadyUnit_IsNotInitialisedTwice)
{
    CFakeVlParams* pA = Add(L"A", VL_STATUS_READY, FirstChans(8), {});
    MakeRoot();
    CMidiUnit* pBridge = Bridge(L"A");
    // A marker that only a fresh Initialize would clear.
    pBridge->PadFlags()[0] = 1;
    // Adding B rebuilds the list; A's bridge must survive it unchanged.
    Add(L"B", VL_STATUS_READY, FirstChans(2), {});
    EXPECT_EQ(Bridge(L"A"), pBridge);
    EXPECT_EQ(pBridge->PadFlags()[0], 1);  // a fresh Initialize would clear it
    EXPECT_EQ(pA->m_Listeners.Count(), 1u);
}

TEST_F(MidiUnits, ReorderedInventory_KeepsBridgesAndRenumbers)
{
    CFakeVlParams* pA = Add(L"A", VL_STATUS_READY, FirstChans(8), {});
    CFakeVlParams* pB = Add(L"B", VL_STATUS_READY, FirstChans(4), {});
    MakeRoot();
    CMidiUnit* pBridgeA = Bridge(L"A");
    CMidiUnit* pBridgeB = Bridge(L"B");
    EXPECT_EQ(FirstAd({L"A", L"B"}), (std::vector<uint32_t>{0, 8}));

    // B's unit ID drops below A's: the inventory lists B first.
    pB->Store(pB->IndexOf(kPidUnitId), 0.0f);
    m_Invent.Publish();
    EXPECT_EQ(Engine()->GetUnit(0)->key, L"B");
    EXPECT_EQ(Bridge(L"A"), pBridgeA);
    EXPECT_EQ(Bridge(L"B"), pBridgeB);
    EXPECT_EQ(FirstAd({L"B", L"A"}), (std::vector<uint32_t>{0, 4}));
    EXPECT_EQ(pA->m_Listeners.Count(), 1u);
    EXPECT_EQ(pB->m_Listeners.Count(), 1u);
}

// The inventory announces a unit's leaving while its parameter object still lives (it is freed
// after the announcement): the bridge lets go of it there, so a change the object still reports
// reaches no bridge and no mapper.
TEST_F(MidiUnits, DepartedUnit_ReleasesItsRegistrationOnTheLeavingObject)
{
    CFakeVlParams* pA = Add(L"A", VL_STATUS_READY, FirstChans(8), {});
    Add(L"B", VL_STATUS_READY, FirstChans(4), {});
    MakeRoot();
    ASSERT_EQ(pA->m_Listeners.Count(), 1u);
    m_Invent.RemoveUnit(L"A");
    EXPECT_EQ(Engine()->GetNumUnits(), 1u);
    EXPECT_EQ(Bridge(L"A"), nullptr);
    EXPECT_EQ(Bridge(L"B")->GetAdChan(), 0u);
    ASSERT_EQ(pA->m_Listeners.Count(), 0u);
    m_pPTools->m_vCalls.clear();
    // Reported after removal; the cleared call log must stay empty.
    pA->UnitReports(pA->IndexOf(kPidMicGain, 0), 30.0f);
    EXPECT_TRUE(m_pPTools->m_vCalls.empty());
}

TEST_F(MidiUnits, ReplacedParameterObject_GetsAFreshBridgeAndTheOldOneIsReleased)
{
    // Both objects share unit ID 1, so only the parameter object differs when A is replaced.
    CFakeVlParams* pOld = Keep(MakeMidiUnit(FirstChans(8), {}, L"KALO", 1));
    CFakeVlParams* pNew = Keep(MakeMidiUnit(FirstChans(2), {}, L"KALO", 1));
    m_Invent.AddUnit(L"A", VL_STATUS_READY, pOld);
    MakeRoot();
    ASSERT_EQ(Bridge(L"A")->GetNumAdChans(), 8u);
    m_Invent.SetUnit(L"A", VL_STATUS_READY, pNew);
    m_Invent.Publish();
    EXPECT_EQ(Bridge(L"A")->GetParams(), pNew);
    EXPECT_EQ(Bridge(L"A")->GetNumAdChans(), 2u);
    EXPECT_EQ(pNew->m_Listeners.Count(), 1u);
    ASSERT_EQ(pOld->m_Listeners.Count(), 0u);
    m_pPTools->m_vParamUnits.clear();
    // The old object, no longer registered, must reach no mapper.
    pOld->UnitReports(pOld->IndexOf(kPidMicGain, 0), 30.0f);
    EXPECT_TRUE(m_pPTools->m_vParamUnits.empty());
}

TEST_F(MidiUnits, InventoryChangedWithNullList_IsRefused)
{
    MakeRoot();
    // A nonzero count with a null list is refused, and this error value is returned.
    EXPECT_EQ(Engine()->InventoryChanged(3, nullptr), 0x80004003u);
}

TEST_F(MidiUnits, ParameterChange_ForwardedToActiveMapperWithItsBridge)
{
    CFakeVlParams* pA = Add(L"A", VL_STATUS_READY, FirstChans(2), {});
    MakeRoot();
    const uint32_t nGain = pA->IndexOf(kPidMicGain);
    pA->UnitReports(nGain, 30.0f);
    ASSERT_EQ(m_pPTools->m_vParamUnits.size(), 1u);
    EXPECT_EQ(m_pPTools->m_vParamUnits[0], Bridge(L"A"));
    EXPECT_EQ(m_pPTools->m_vParamIndexes[0], nGain);

    // Mode 1 makes m_pC4's mapper the active one, so the next change reaches it and m_pPTools
    // stays at one.
    ASSERT_EQ(m_pRoot->SetMidiMode(1), VL_OK);
    pA->UnitReports(nGain, 31.0f);
    EXPECT_EQ(m_pPTools->m_vParamUnits.size(), 1u);
    EXPECT_EQ(m_pC4->m_vParamUnits.size(), 1u);
}

TEST_F(MidiUnits, ChannelEquipmentChange_RenumbersLaterUnitsBeforeForwarding)
{
    CFakeVlParams* pA = Add(L"A", VL_STATUS_READY, FirstChans(8), FirstChans(8));
    Add(L"B", VL_STATUS_READY, FirstChans(4), FirstChans(4));
    MakeRoot();
    EXPECT_EQ(FirstAd({L"A", L"B"}), (std::vector<uint32_t>{0, 8}));
    m_pPTools->m_vCalls.clear();

    // Channel 12 turning present gives A 9 AD channels, so B moves from 8 to 9, and the layout is
    // announced before the change itself is forwarded.
    pA->UnitReports(pA->IndexOf(kPidAdPresent, 12), 1.0f);
    EXPECT_EQ(FirstAd({L"A", L"B"}), (std::vector<uint32_t>{0, 9}));
    EXPECT_EQ(m_pPTools->m_vCalls, (std::vector<std::string>{"ChanAllocChngd", "UnitParamChanged"}));

    // Channel 0 turning absent leaves A 7 DA channels, so B's DA start drops from 8 to 7.
    pA->UnitReports(pA->IndexOf(kPidDaPresent, 0), 0.0f);
    EXPECT_EQ(FirstDa({L"A", L"B"}), (std::vector<uint32_t>{0, 7}));
}

// ---- the bridge on its own ----

TEST(MidiBridge, NeverInitialised_HasNoChannelsAndForwardsNothing)
{
    CMidiUnit bridge(nullptr);
    CRecordingMapper mapper(MIDI_COMP_PROTOOLS_PRE);
    bridge.SetMidiMapper(&mapper);
    EXPECT_EQ(bridge.GetNumAdChans(), 0u);
    EXPECT_EQ(bridge.GetNumDaChans(), 0u);
    EXPECT_FALSE(bridge.UpdNumAdChans());
    // Without parameters the change is refused with this result and the mapper is never called.
    EXPECT_EQ(bridge.UnitParamChanged(0, 0, 1.0f, nullptr), 11u);
    EXPECT_TRUE(mapper.m_vCalls.empty());
}

TEST(MidiBridge, SecondParameterObject_IsRefusedAndTheFirstKept)
{
    auto pFirst = MakeMidiUnit(FirstChans(8), {}, L"KALO", 1);
    auto pSecond = MakeMidiUnit(FirstChans(2), {}, L"KALO", 2);
    {
        CMidiUnit bridge(nullptr);
        // A null object is refused outright.
        EXPECT_FALSE(bridge.Initialize(nullptr));
        EXPECT_TRUE(bridge.Initialize(pFirst.get()));
        EXPECT_FALSE(bridge.Initialize(pSecond.get()));
        EXPECT_EQ(bridge.GetParams(), pFirst.get());
        EXPECT_EQ(bridge.GetNumAdChans(), 8u);
        // Repeating the same object succeeds without adding a second registration.
        EXPECT_TRUE(bridge.Initialize(pFirst.get()));  // the same again: one registration
        EXPECT_EQ(pFirst->m_Listeners.Count(), 1u);
        EXPECT_EQ(pSecond->m_Listeners.Count(), 0u);
    }
    // Destroying the bridge releases its registration.
    EXPECT_EQ(pFirst->m_Listeners.Count(), 0u);  // released by the destructor
}

TEST(MidiBridge, FullCallbackTable_ChannelsStillCount)
{
    auto pUnit = MakeMidiUnit(FirstChans(4), {}, L"KALO", 1);
    std::vector<std::unique_ptr<CMidiUnit>> vFill;
    // Sixteen bridges registered on one unit fill its callback table.
    for (int i = 0; i < 16; ++i) {
        vFill.push_back(std::make_unique<CMidiUnit>(nullptr));
        ASSERT_TRUE(vFill.back()->Initialize(pUnit.get()));
    }
    CMidiUnit bridge(nullptr);
    EXPECT_TRUE(bridge.Initialize(pUnit.get()));
    // The seventeenth bridge still initialises, with handle 0, and still counts the unit's 4 AD
    // channels.
    EXPECT_EQ(bridge.GetParHandle(), 0u);
    EXPECT_EQ(bridge.GetNumAdChans(), 4u);
}

}  // namespace
