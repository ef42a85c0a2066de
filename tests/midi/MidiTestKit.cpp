/*
 * Builds fake converter units and the fixtures that run the MIDI engine over them. MakePresence
 * lays down a unit's identity rows and one AD and one DA presence row per channel. MakeMidiUnit
 * then adds a single gain row, while MakeConverter adds each MIDI-driven parameter through AddFor,
 * so rows shared by a channel pair or a whole unit appear once. MidiFixture owns a hand-driven
 * main loop and a loopback bus, and MakeRoot builds the engine with recording mappers.
 * MidiModeFixture builds it with the library's own mode mappers bound to a surface, and Play,
 * TakeSent and Tick feed bytes, collect sends and fire timers.
 */
#include "tests/midi/MidiTestKit.h"

#include <algorithm>

#include "shared/vocab/VlParamIds.h"

#include "midi/ModeMappers.h"

namespace {

// Older units get presence rows for only this many channels in MakePresence, against
// CMidiUnit::MAX_CHANS for the others.
constexpr uint32_t kOlderChans = 8;  // a TARVO's channels

// c is the instance asked of the family's table, not necessarily a unit channel; AddFor maps
// channels to instances first.
FAKE_PARAM_ROW Row(bool bOlder, uint32_t id, uint32_t c)
{
    return bOlder ? CFakeVlParams::OlderRow(id, c) : CFakeVlParams::UnitRow(id, c);
}

// The row of id that serves unit channel c, added unless the unit has it already: the low flag
// bits group a parameter's instances (1 one per unit, 3 one per channel pair, else per channel).
uint32_t AddFor(CFakeVlParams& unit, bool bOlder, uint32_t id, uint32_t c,
                const std::optional<std::vector<std::wstring>>& labels = std::nullopt)
{
    FAKE_PARAM_ROW row = Row(bOlder, id, 0);
    const uint32_t grouping = row.flags & 0x0F;
    // Grouping 1 gives instance 0 for every channel, grouping 3 gives channel 5 instance 2 (shared
    // with channel 4), and any other value gives instance 5.
    const uint32_t instance = grouping == 1 ? 0 : grouping == 3 ? c / 2 : c;
    // An index at or past GetNumberParams means the row is absent, so calling AddFor for every
    // channel adds one row per group and returns the same index to the channels that share it.
    const uint32_t index = unit.IndexOf(id, instance);
    if (index < unit.GetNumberParams())
        return index;
    // The instance-0 row fetched above is reused; other instances are fetched again with their own
    // instance.
    if (instance != 0)
        row = Row(bOlder, id, instance);
    // Labels are set only when a row is added, so on a shared row they come from the first channel
    // that creates it.
    if (labels)
        row.labels = *labels;
    return unit.AddRow(row);
}

// Identity and channel presence only.
std::unique_ptr<CFakeVlParams> MakePresence(const std::vector<uint32_t>& vAd,
                                            const std::vector<uint32_t>& vDa, const std::wstring& sDevType,
                                            float fUnitId, bool bOlder)
{
    auto pUnit = std::make_unique<CFakeVlParams>();
    if (bOlder)
        pUnit->AddOlderRow(kPidDeviceType, 0, 1.0f);  // the family number, no text
    else
        pUnit->AddUnitText(kPidDeviceType, 0, sDevType);
    // The unit ID row is what the inventory orders units by.
    pUnit->Store(pUnit->AddRow(Row(bOlder, kPidUnitId, 0)), fUnitId);
    const uint32_t nChans = bOlder ? kOlderChans : CMidiUnit::MAX_CHANS;
    for (uint32_t c = 0; c < nChans; ++c) {
        // Channel numbers outside 0..nChans-1 in vAd or vDa are ignored, and duplicates add
        // nothing.
        const bool bAd = std::find(vAd.begin(), vAd.end(), c) != vAd.end();
        const bool bDa = std::find(vDa.begin(), vDa.end(), c) != vDa.end();
        // Every channel gets both presence rows, absent ones storing 0, so the bridge can count
        // what is present and react when a later change turns a channel on.
        pUnit->Store(pUnit->AddRow(Row(bOlder, kPidAdPresent, c)), bAd ? 1.0f : 0.0f);
        pUnit->Store(pUnit->AddRow(Row(bOlder, kPidDaPresent, c)), bDa ? 1.0f : 0.0f);
    }
    return pUnit;
}

}  // namespace

std::unique_ptr<CFakeVlParams> MakeMidiUnit(const std::vector<uint32_t>& vAd,
                                            const std::vector<uint32_t>& vDa, const std::wstring& sDevType,
                                            float fUnitId)
{
    auto pUnit = MakePresence(vAd, vDa, sDevType, fUnitId, false);
    // A bare gain row, so tests can report gain changes on a unit that has no per-channel analog
    // parameters.
    pUnit->AddRow(CFakeVlParams::UnitRow(kPidMicGain));
    return pUnit;
}

std::unique_ptr<CFakeVlParams> MakeConverter(const CONVERTER_SHAPE& shape)
{
    const bool o = shape.bOlder;
    auto pUnit = MakePresence(shape.ad, shape.da, shape.devType, shape.unitId, o);
    CFakeVlParams& u = *pUnit;
    for (uint32_t c : shape.ad) {
        // The store goes to the row AddFor returns, so on a per-pair source both channels of a
        // pair store into the same row.
        u.Store(AddFor(u, o, kPidAdInput, c, shape.inputLabels), 1.0f);  // "Mic"
        AddFor(u, o, kPidMicGain, c);
        if (shape.bInstGain)
            AddFor(u, o, kPidInstGain, c);
        for (uint32_t id :
             {kPidPhantomPower, kPidPhaseInversion, kPidAdMute, kPidAdOverload, kPidLineClipLevel})
            AddFor(u, o, id, c);
        if (o)
            for (uint32_t id : {kPidAdDelay, kPidLowCut})
                AddFor(u, o, id, c);
    }
    for (uint32_t c : shape.da) {
        AddFor(u, o, kPidDaMute, c);
        // Each DA channel gets a source row on older units and a maximum output level row on the
        // others.
        AddFor(u, o, o ? kPidDaSource : kPidMaxOutputLevel, c);
    }
    return pUnit;
}

// n = 3 gives {0, 1, 2}; n = 0 gives an empty list.
std::vector<uint32_t> FirstChans(uint32_t n)
{
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < n; ++i)
        v.push_back(i);
    return v;
}

void MidiFixture::SetUp()
{
    m_pLoop = std::make_unique<CManualMainLoop>();
    m_pBus = std::make_unique<CLoopbackMidiBus>();
}

void MidiFixture::TearDown()
{
    // The root goes first so its bridges and mappers are torn down while the bus and the loop
    // still exist; RunPending then runs whatever that teardown posted before the loop is
    // destroyed.
    m_pRoot.reset();
    m_pLoop->RunPending();
    m_pBus.reset();
    m_pLoop.reset();
}

void MidiFixture::MakeRoot()
{
    MIDI_ENGINE_ENV env;
    CLoopbackMidiBus* pBus = m_pBus.get();
    // Captures the raw bus pointer, which stays valid because TearDown releases the root before
    // the bus.
    env.fnOpenClient = [pBus](const std::string& sName) { return pBus->CreateClient(sName); };
    env.fnCreateMapper = [this](MIDI_COMP_MODE eMode) -> IMidiMapper* {
        auto* p = new CRecordingMapper(eMode);
        (eMode == MIDI_COMP_PROTOOLS_PRE ? m_pPTools : m_pC4) = p;
        return p;
    };
    m_pRoot = std::make_unique<CMidiMasterImpl>(env);
    // A failing ASSERT returns only from MakeRoot, so the test body still runs after it with
    // whatever state was reached.
    ASSERT_TRUE(m_pRoot->Initialize(&m_Invent, nullptr));
    // Both mappers must have been created during Initialize, or later tests would dereference
    // null.
    ASSERT_NE(m_pPTools, nullptr);
    ASSERT_NE(m_pC4, nullptr);
}

CMidiUnit* MidiFixture::Bridge(const std::wstring& key) const
{
    CMidiMain* pMain = Engine();
    // A linear search by key that gives null when there is no engine or no unit with that key.
    for (uint32_t i = 0; pMain && i < pMain->GetNumUnits(); ++i)
        if (pMain->GetUnit(i)->key == key)
            return pMain->GetUnit(i)->pUnit.get();
    return nullptr;
}

void MidiFixture::DeliverInput()
{
    // Input arrives on the bus's own delivery, so the test waits for it, then runs the posted work
    // on the manual loop, where the engine handles it.
    ASSERT_TRUE(m_pBus->WaitDelivered());
    m_pLoop->RunPending();
}

void MidiModeFixture::SetUp()
{
    MidiFixture::SetUp();
    m_idSurfaceOut = m_pBus->AddEndpoint("Surface", "Out", MIDI_ENDPOINT_SOURCE);
    m_idSurfaceIn = m_pBus->AddEndpoint("Surface", "In", MIDI_ENDPOINT_DESTINATION);
}

CFakeVlParams* MidiModeFixture::AddUnit(const std::wstring& key, const CONVERTER_SHAPE& shape)
{
    // Kept in m_vKept so the unit outlives the root.
    CFakeVlParams* pUnit = Keep(MakeConverter(shape));
    m_Invent.AddUnit(key, VL_STATUS_READY, pUnit);
    return pUnit;
}

void MidiModeFixture::MakeLiveRoot()
{
    MIDI_ENGINE_ENV env;
    CLoopbackMidiBus* pBus = m_pBus.get();
    env.fnOpenClient = [pBus](const std::string& sName) { return pBus->CreateClient(sName); };
    env.fnCreateMapper = [](MIDI_COMP_MODE eMode) { return CreateModeMapper(eMode); };
    m_pRoot = std::make_unique<CMidiMasterImpl>(env);
    ASSERT_TRUE(m_pRoot->Initialize(&m_Invent, nullptr));
    ASSERT_EQ(m_pRoot->SetMidiInputID(m_idSurfaceOut, false), VL_OK);
    ASSERT_EQ(m_pRoot->SetMidiOutputID(m_idSurfaceIn, false), VL_OK);
    // Drops whatever binding the ports sent, so the first TakeSent returns only messages caused by
    // the test.
    m_pBus->ClearSent();
}

void MidiModeFixture::Play(const std::vector<uint8_t>& vBytes)
{
    m_pBus->Feed(m_idSurfaceOut, vBytes);
    DeliverInput();
}

std::vector<std::vector<uint8_t>> MidiModeFixture::TakeSent()
{
    std::vector<std::vector<uint8_t>> v = m_pBus->Sent(m_idSurfaceIn);
    // Clearing after copying makes successive calls return disjoint batches.
    m_pBus->ClearSent();
    return v;
}

void MidiModeFixture::Tick(uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) {
        const double dDue = m_pLoop->NextDue();
        // A negative due time fails the test, so Tick requires an armed timer for every step.
        ASSERT_GE(dDue, 0.0);
        // Advances by exactly the gap to the due time, landing on it; n = 3 fires three successive
        // due timers.
        m_pLoop->Advance(dDue - m_pLoop->NowSeconds());
    }
}
