// The root and the engine over the loopback service: the root's answers with and without an
// engine, endpoint lists and binding, modes, configuration callbacks and the unit list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/midi/MidiUniqueId.h"
#include "tests/midi/MidiTestKit.h"
#include "tests/support/RegistryContract.h"

namespace {

// Raw result values the root returns: E_NOTREADY where no engine or no mapper exists and for
// virtual choices, E_INVALIDARG for bad IDs and modes.
constexpr tVlResult E_INVALIDARG = 0x80000003;
constexpr tVlResult E_NOTREADY = 0x80070005;

// ---- the root without an engine ----

TEST(MidiRootWithoutEngine, EveryOperation_AnswersNotReadyAndNoChoice)
{
    CMidiMasterImpl root;  // the real backend; nothing is opened before Initialize
    uint32_t nCount = 7;
    MIDI_DESCRIPTOR* pList = nullptr;
    MIDI_MODE_DESCRIPTOR* pModes = nullptr;
    uint8_t* pData = nullptr;
    uint8_t aData[4] = {};
    CRecordingMidiCallback callback;

    // Without Initialize no engine exists, so each call answers not-ready and leaves the output
    // pointers null.
    EXPECT_EQ(root.ConfigMidi(), E_NOTREADY);
    EXPECT_EQ(root.EnumMidiInputs(&nCount, &pList), E_NOTREADY);
    EXPECT_EQ(root.EnumMidiOutputs(&nCount, &pList), E_NOTREADY);
    EXPECT_EQ(root.EnumMidiModes(&nCount, &pModes), E_NOTREADY);
    EXPECT_EQ(pList, nullptr);
    EXPECT_EQ(pModes, nullptr);
    bool bVirtual = true;
    // The ID getters give -1 and also clear the virtual flag they are handed.
    EXPECT_EQ(root.GetMidiInputID(&bVirtual), -1);
    EXPECT_FALSE(bVirtual);
    EXPECT_EQ(root.GetMidiOutputID(nullptr), -1);
    // 0xFFFFFFFF is the value GetMidiMode gives when no mode is set.
    EXPECT_EQ(root.GetMidiMode(), 0xFFFFFFFFu);
    EXPECT_EQ(root.GetAddMidi(&nCount, &pData), E_NOTREADY);
    EXPECT_EQ(root.SetMidiInputID(5, false), E_NOTREADY);
    EXPECT_EQ(root.SetMidiOutputID(5, false), E_NOTREADY);
    EXPECT_EQ(root.SetMidiMode(0), E_NOTREADY);
    EXPECT_EQ(root.SetAddMidi(4, aData), E_NOTREADY);
    // A callback cannot be registered without an engine: the handle is 0 and releasing handle 1
    // fails.
    EXPECT_EQ(root.SetMidiCallback(&callback), 0u);
    EXPECT_FALSE(root.ReleaseMidiCallback(1));
    // Terminate succeeds even when nothing was initialised.
    EXPECT_TRUE(root.Terminate());
}

TEST(MidiRootWithoutEngine, InitializeWithNullInventory_ReturnsFalseAndMakesNoEngine)
{
    CMidiMasterImpl root;
    // With a null inventory Initialize fails and builds no engine, so the mode stays unset.
    EXPECT_FALSE(root.Initialize(nullptr, nullptr));
    EXPECT_EQ(root.GetMidiMain(), nullptr);
    EXPECT_EQ(root.GetMidiMode(), 0xFFFFFFFFu);
}

// ---- construction and teardown ----

class MidiEngine : public MidiFixture {};

TEST_F(MidiEngine, Construction_OpensClientAndActivatesProToolsMode)
{
    MakeRoot();
    // The engine opens one client under the name "Velmar Midi" and starts in mode 0 with the
    // ProTools mapper initialised; the C4 mapper stays uninitialised.
    EXPECT_EQ(m_pBus->ClientNames(), std::vector<std::string>{"Velmar Midi"});
    EXPECT_EQ(m_pRoot->GetMidiMode(), 0u);
    EXPECT_EQ(Engine()->GetActiveMapper(), m_pPTools);
    EXPECT_EQ(m_pPTools->Count("Initialize"), 1u);
    EXPECT_EQ(m_pC4->Count("Initialize"), 0u);
    EXPECT_EQ(m_pRoot->GetMidiInputID(nullptr), -1);
    EXPECT_EQ(m_pRoot->GetMidiOutputID(nullptr), -1);
    // The engine registers one callback with the inventory.
    EXPECT_EQ(m_Invent.m_Callbacks.Count(), 1u);
    // No port is open and no ID is set until an input or output is bound.
    EXPECT_TRUE(m_pBus->OpenPorts().empty());  // ports exist only while bound
    EXPECT_EQ(m_pRoot->ConfigMidi(), VL_OK);
}

TEST_F(MidiEngine, SecondInitialize_ReturnsFalseAndKeepsTheEngine)
{
    MakeRoot();
    CMidiMain* pFirst = Engine();
    CFakeVlInvent other;
    // A second Initialize is refused even with another inventory, keeps the first engine and
    // registers nothing with the new inventory.
    EXPECT_FALSE(m_pRoot->Initialize(&other, nullptr));
    EXPECT_EQ(Engine(), pFirst);
    EXPECT_EQ(other.m_Callbacks.Count(), 0u);
}

TEST_F(MidiEngine, Terminate_ReleasesInventoryClientAndUnitRegistrations)
{
    CFakeVlParams* pUnit = Keep(MakeMidiUnit(FirstChans(8), FirstChans(8), L"KALO", 1));
    m_Invent.AddUnit(L"A", VL_STATUS_READY, pUnit);
    MakeRoot();
    // Each ready unit gets one listener from the engine at construction.
    EXPECT_EQ(pUnit->m_Listeners.Count(), 1u);
    // Terminate undoes it all: engine, inventory callback, unit listeners, client and timers, and
    // the mode reads as unset.
    EXPECT_TRUE(m_pRoot->Terminate());
    EXPECT_EQ(m_pRoot->GetMidiMain(), nullptr);
    EXPECT_EQ(m_Invent.m_Callbacks.Count(), 0u);
    EXPECT_EQ(pUnit->m_Listeners.Count(), 0u);
    EXPECT_TRUE(m_pBus->ClientNames().empty());
    EXPECT_EQ(m_pLoop->TimerCount(), 0u);
    EXPECT_EQ(m_pRoot->GetMidiMode(), 0xFFFFFFFFu);
}

TEST_F(MidiEngine, Timer_TicksActiveMapperAfterOneSecondThenEveryTenth)
{
    MakeRoot();
    m_pLoop->Advance(0.5);
    EXPECT_EQ(m_pPTools->m_nTicks, 0u);
    m_pLoop->Advance(0.5);
    // The first tick comes at 1.0 s; by 1.35 s further ticks have come at 1.1, 1.2 and 1.3, four
    // in all, and only the active mapper gets them.
    EXPECT_EQ(m_pPTools->m_nTicks, 1u);
    m_pLoop->Advance(0.35);
    EXPECT_EQ(m_pPTools->m_nTicks, 4u);
    EXPECT_EQ(m_pC4->m_nTicks, 0u);
}

// ---- endpoint lists ----

TEST_F(MidiEngine, EnumMidiInputs_ListsSourcesWithVirtualPortAsEmptyRecord)
{
    // The list holds sources only: "Synth" is a destination alone, so it appears only in the
    // output list.
    const int32_t idKeys =
        m_pBus->AddEndpoint("USB Keys", "Port 1", MIDI_ENDPOINT_SOURCE | MIDI_ENDPOINT_DESTINATION);
    m_pBus->AddEndpoint("Other App", "Velmar Virtual MIDI", MIDI_ENDPOINT_SOURCE | MIDI_ENDPOINT_DESTINATION);
    m_pBus->AddEndpoint("Synth", "Out only", MIDI_ENDPOINT_DESTINATION);
    const int32_t idUtf8 = m_pBus->AddEndpoint(
        "Gr\xC3\xBC"
        "n",
        "\xE2\x82\xAC"
        " port",
        MIDI_ENDPOINT_SOURCE);
    MakeRoot();

    uint32_t nCount = 0;
    MIDI_DESCRIPTOR* pList = nullptr;
    ASSERT_EQ(m_pRoot->EnumMidiInputs(&nCount, &pList), VL_OK);
    ASSERT_EQ(nCount, 3u);
    EXPECT_EQ(pList[0].id, idKeys);
    EXPECT_EQ(pList[0].name, L"USB Keys:Port 1");
    EXPECT_FALSE(pList[0].isVirtual);
    // The endpoint whose port carries the virtual-port name keeps its place as a record with ID 0,
    // an empty name and a false virtual flag.
    EXPECT_EQ(pList[1].id, 0);
    EXPECT_EQ(pList[1].name, L"");
    EXPECT_FALSE(pList[1].isVirtual);
    EXPECT_EQ(pList[2].id, idUtf8);
    // Names are "device:port", decoded from UTF-8 to wide characters, so the multi-byte names must
    // come out as the matching single wide characters.
    EXPECT_EQ(pList[2].name, std::wstring(L"Gr\u00FCn:\u20AC port"));  // UTF-8 decoded, not bytewise
    // The caller owns the list and frees it with delete[].
    delete[] pList;

    ASSERT_EQ(m_pRoot->EnumMidiOutputs(&nCount, &pList), VL_OK);
    ASSERT_EQ(nCount, 3u);
    EXPECT_EQ(pList[0].name, L"USB Keys:Port 1");
    EXPECT_EQ(pList[1].id, 0);
    EXPECT_EQ(pList[2].name, L"Synth:Out only");
    delete[] pList;
}

TEST_F(MidiEngine, EnumMidiModes_ListsBothModesInOrder)
{
    MakeRoot();
    uint32_t nCount = 0;
    MIDI_MODE_DESCRIPTOR* pModes = nullptr;
    ASSERT_EQ(m_pRoot->EnumMidiModes(&nCount, &pModes), VL_OK);
    ASSERT_EQ(nCount, 2u);
    // Mode numbers match list positions: 0 for "ProTools PRE", 1 for "Mackie C4".
    EXPECT_EQ(pModes[0].mode, 0u);
    EXPECT_EQ(pModes[0].name, L"ProTools PRE");
    EXPECT_EQ(pModes[1].mode, 1u);
    EXPECT_EQ(pModes[1].name, L"Mackie C4");
    delete[] pModes;
}

TEST_F(MidiEngine, EndpointIds_StayTheSameAcrossReEnumerationAndRestart)
{
    m_pBus->AddEndpoint("Keys", "Port 1", MIDI_ENDPOINT_SOURCE);
    MakeRoot();
    uint32_t nCount = 0;
    MIDI_DESCRIPTOR* pList = nullptr;
    ASSERT_EQ(m_pRoot->EnumMidiInputs(&nCount, &pList), VL_OK);
    ASSERT_EQ(nCount, 1u);
    const int32_t idFirst = pList[0].id;
    delete[] pList;
    EXPECT_GT(idFirst, 0);

    // Another device comes and goes; then the program restarts on a fresh service.
    const int32_t idPad = m_pBus->AddEndpoint("Pad", "Port 1", MIDI_ENDPOINT_SOURCE);
    ASSERT_EQ(m_pRoot->EnumMidiInputs(&nCount, &pList), VL_OK);
    ASSERT_EQ(nCount, 2u);
    // Adding another device leaves the first ID unchanged.
    EXPECT_EQ(pList[0].id, idFirst);
    EXPECT_NE(pList[1].id, idFirst);
    delete[] pList;
    m_pBus->RemoveEndpoint(idPad);

    m_pRoot.reset();
    CLoopbackMidiBus freshBus;
    freshBus.AddEndpoint("Other", "Port 9", MIDI_ENDPOINT_SOURCE);
    const int32_t idAgain = freshBus.AddEndpoint("Keys", "Port 1", MIDI_ENDPOINT_SOURCE);
    // The ID comes from the device and port names (as MidiUniqueId shows below), so a fresh bus
    // with other endpoints before it gives "Keys:Port 1" the same ID.
    EXPECT_EQ(idAgain, idFirst);
}

TEST_F(MidiEngine, NoMidiService_ListsNothingAndRefusesEveryChoice)
{
    m_pBus->AddEndpoint("Keys", "Port 1", MIDI_ENDPOINT_SOURCE | MIDI_ENDPOINT_DESTINATION);
    m_pBus->SetServiceAvailable(false);
    MakeRoot();
    ASSERT_NE(Engine()->GetClient(), nullptr);
    // Without the MIDI service the client still exists but reports that state.
    EXPECT_EQ(Engine()->GetClient()->GetState(), MIDI_CLIENT_NO_SERVICE);
    uint32_t nCount = 9;
    MIDI_DESCRIPTOR* pList = nullptr;
    ASSERT_EQ(m_pRoot->EnumMidiInputs(&nCount, &pList), VL_OK);
    // The count is set to 0 even though it came in as 9.
    EXPECT_EQ(nCount, 0u);
    delete[] pList;
    const int32_t id = MidiUniqueId("Keys", "Port 1");
    // Binding fails for lack of endpoints, yet the requested ID is still kept and reported.
    EXPECT_EQ(m_pRoot->SetMidiInputID(id, false), E_INVALIDARG);
    EXPECT_EQ(m_pRoot->SetMidiOutputID(id, false), E_INVALIDARG);
    EXPECT_EQ(m_pRoot->GetMidiInputID(nullptr), id);
}

// ---- binding ----

enum ID_KIND {
    // Which ID a binding case passes: a known source, a known destination, 4242 (on no endpoint),
    // or -1 for none.
    ID_SOURCE,
    ID_DESTINATION,
    ID_UNKNOWN,
    ID_NONE
};

struct BIND_CASE {
    const char* name;
    // Chooses SetMidiOutputID and GetMidiOutputID over the input pair.
    bool output;
    ID_KIND kind;
    bool isVirtual;
    tVlResult result;
    bool bound;      // a port of ours is open afterwards
    bool reportsId;  // GetMidi...ID gives the requested ID (else -1)
    bool notified;   // MidiConfChanged and Synchronize
};

class MidiBinding : public MidiFixture, public ::testing::WithParamInterface<BIND_CASE> {};

TEST_P(MidiBinding, SetMidiId_ResultReportedIdAndNotification)
{
    const BIND_CASE& c = GetParam();
    const int32_t idSource = m_pBus->AddEndpoint("Keys", "Out", MIDI_ENDPOINT_SOURCE);
    const int32_t idDest = m_pBus->AddEndpoint("Synth", "In", MIDI_ENDPOINT_DESTINATION);
    MakeRoot();
    CRecordingMidiCallback callback;
    ASSERT_EQ(m_pRoot->SetMidiCallback(&callback), 1u);
    // Counts only the Synchronize calls made by the Set below, not those made during construction.
    const size_t nSyncBefore = m_pPTools->Count("Synchronize");

    const int32_t id = c.kind == ID_SOURCE        ? idSource
                       : c.kind == ID_DESTINATION ? idDest
                       : c.kind == ID_UNKNOWN     ? 4242
                                                  : -1;
    const tVlResult r =
        c.output ? m_pRoot->SetMidiOutputID(id, c.isVirtual) : m_pRoot->SetMidiInputID(id, c.isVirtual);
    EXPECT_EQ(r, c.result);
    bool bVirtual = true;
    const int32_t idReported =
        c.output ? m_pRoot->GetMidiOutputID(&bVirtual) : m_pRoot->GetMidiInputID(&bVirtual);
    EXPECT_EQ(idReported, c.reportsId ? id : -1);
    // The reported virtual flag is false in every case.
    EXPECT_FALSE(bVirtual);
    EXPECT_EQ(m_pBus->OpenPorts().size(), c.bound ? 1u : 0u);
    if (c.bound) {
        const CLoopbackMidiBus::PORT_INFO port = m_pBus->OpenPorts()[0];
        EXPECT_EQ(port.client, "Velmar Midi");
        // Each binding opens a port of the engine's own client, named by direction.
        EXPECT_EQ(port.port, c.output ? "Output port" : "Input port");
        EXPECT_EQ(port.endpoint, id);
    }
    const std::vector<uint32_t> vWhat =
        c.notified ? std::vector<uint32_t>{c.output ? 1u : 0u} : std::vector<uint32_t>{};
    EXPECT_EQ(callback.m_vWhat, vWhat);
    EXPECT_EQ(m_pPTools->Count("Synchronize") - nSyncBefore, c.notified ? 1u : 0u);
}

// Wrong kind and unknown IDs are refused with E_INVALIDARG but still reported; a virtual choice is
// refused with E_NOTREADY and reports -1; -1 unbinds and still notifies.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiBinding,
    ::testing::Values(
        BIND_CASE{"InputSource_Binds", false, ID_SOURCE, false, VL_OK, true, true, true},
        BIND_CASE{"InputDestination_WrongKind", false, ID_DESTINATION, false, E_INVALIDARG, false, true,
                  false},
        BIND_CASE{"InputUnknown_KeepsRequestedId", false, ID_UNKNOWN, false, E_INVALIDARG, false, true,
                  false},
        BIND_CASE{"InputNone_UnbindsAndNotifies", false, ID_NONE, false, VL_OK, false, false, true},
        BIND_CASE{"InputVirtual_Refused", false, ID_SOURCE, true, E_NOTREADY, false, false, false},
        BIND_CASE{"OutputDestination_Binds", true, ID_DESTINATION, false, VL_OK, true, true, true},
        BIND_CASE{"OutputSource_WrongKind", true, ID_SOURCE, false, E_INVALIDARG, false, true, false},
        BIND_CASE{"OutputUnknown_KeepsRequestedId", true, ID_UNKNOWN, false, E_INVALIDARG, false, true,
                  false},
        BIND_CASE{"OutputVirtual_Refused", true, ID_DESTINATION, true, E_NOTREADY, false, false, false}),
    [](const ::testing::TestParamInfo<BIND_CASE>& info) { return std::string(info.param.name); });

TEST_F(MidiEngine, VirtualChoiceOnBoundInput_NeitherUnbindsNorNotifies)
{
    const int32_t idSource = m_pBus->AddEndpoint("Keys", "Out", MIDI_ENDPOINT_SOURCE);
    MakeRoot();
    ASSERT_EQ(m_pRoot->SetMidiInputID(idSource, false), VL_OK);
    CRecordingMidiCallback callback;
    m_pRoot->SetMidiCallback(&callback);
    // The refused virtual choice leaves the bound port, its ID and the callbacks untouched.
    EXPECT_EQ(m_pRoot->SetMidiInputID(-1, true), E_NOTREADY);
    EXPECT_EQ(m_pRoot->GetMidiInputID(nullptr), idSource);
    EXPECT_EQ(m_pBus->OpenPorts().size(), 1u);
    EXPECT_TRUE(callback.m_vWhat.empty());
}

TEST_F(MidiEngine, UnbindingBoundInput_ClosesPortAndStillSynchronizes)
{
    const int32_t idSource = m_pBus->AddEndpoint("Keys", "Out", MIDI_ENDPOINT_SOURCE);
    MakeRoot();
    ASSERT_EQ(m_pRoot->SetMidiInputID(idSource, false), VL_OK);
    const size_t nSync = m_pPTools->Count("Synchronize");
    EXPECT_EQ(m_pRoot->SetMidiInputID(-1, false), VL_OK);
    EXPECT_TRUE(m_pBus->OpenPorts().empty());
    // Unbinding goes through Synchronize once, as binding does.
    EXPECT_EQ(m_pPTools->Count("Synchronize"), nSync + 1);
}

TEST_F(MidiEngine, FailedRebind_LeavesThePreviousPortClosed)
{
    const int32_t idSource = m_pBus->AddEndpoint("Keys", "Out", MIDI_ENDPOINT_SOURCE);
    MakeRoot();
    ASSERT_EQ(m_pRoot->SetMidiInputID(idSource, false), VL_OK);
    // The old port closes before the new ID is tried, so the failure leaves no port open while 777
    // is still reported.
    EXPECT_EQ(m_pRoot->SetMidiInputID(777, false), E_INVALIDARG);
    EXPECT_TRUE(m_pBus->OpenPorts().empty());
    EXPECT_EQ(m_pRoot->GetMidiInputID(nullptr), 777);
}

TEST_F(MidiEngine, SynchronizeResult_BecomesTheBindingResult)
{
    const int32_t idDest = m_pBus->AddEndpoint("Synth", "In", MIDI_ENDPOINT_DESTINATION);
    MakeRoot();
    m_pPTools->m_nSyncResult = 0x80004005;
    // SetMidiOutputID returns the mapper's Synchronize result, and the binding stays in place.
    EXPECT_EQ(m_pRoot->SetMidiOutputID(idDest, false), 0x80004005u);
    EXPECT_EQ(m_pRoot->GetMidiOutputID(nullptr), idDest);
}

// ---- modes ----

struct MODE_CASE {
    const char* name;
    uint32_t mode;
    tVlResult result;
    uint32_t modeAfter;
    // Which mapper is active afterwards: 0 ProTools, 1 C4, -1 none.
    int active;  // 0 ProTools, 1 C4, -1 none
    bool notified;
};

class MidiModes : public MidiFixture, public ::testing::WithParamInterface<MODE_CASE> {};

TEST_P(MidiModes, SetMidiMode_ResultModeAndActiveMapper)
{
    const MODE_CASE& c = GetParam();
    // A unit with two AD channels and no DA channels gives the engine a bridge whose mapper can be
    // checked.
    m_Invent.AddUnit(L"A", VL_STATUS_READY, Keep(MakeMidiUnit(FirstChans(2), {}, L"KALO", 1)));
    MakeRoot();
    CRecordingMidiCallback callback;
    m_pRoot->SetMidiCallback(&callback);

    EXPECT_EQ(m_pRoot->SetMidiMode(c.mode), c.result);
    EXPECT_EQ(m_pRoot->GetMidiMode(), c.modeAfter);
    IMidiMapper* pExpected = c.active == 0   ? static_cast<IMidiMapper*>(m_pPTools)
                             : c.active == 1 ? static_cast<IMidiMapper*>(m_pC4)
                                             : nullptr;
    EXPECT_EQ(Engine()->GetActiveMapper(), pExpected);
    // The unit's bridge follows the engine's active mapper.
    EXPECT_EQ(Bridge(L"A")->GetMidiMapper(), pExpected);
    // A mode change is reported as 2.
    EXPECT_EQ(callback.m_vWhat, c.notified ? std::vector<uint32_t>{2} : std::vector<uint32_t>{});
    // A refused mode leaves the active mapper untouched.
    EXPECT_EQ(m_pPTools->Count("Terminate"), c.result == VL_OK ? 1u : 0u);
}

// Setting mode 0 again still counts as a change and terminates the ProTools mapper; 2 and
// 0x7FFFFFFF are refused and keep mode 0; 0xFFFFFFFF is accepted and leaves no mapper.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiModes,
    ::testing::Values(MODE_CASE{"ProToolsAgain", 0, VL_OK, 0, 0, true},
                      MODE_CASE{"MackieC4", 1, VL_OK, 1, 1, true},
                      MODE_CASE{"Two_Refused", 2, E_INVALIDARG, 0, 0, false},
                      MODE_CASE{"Large_Refused", 0x7FFFFFFF, E_INVALIDARG, 0, 0, false},
                      MODE_CASE{"Negative_NoMapper", 0xFFFFFFFF, VL_OK, 0xFFFFFFFF, -1, true}),
    [](const ::testing::TestParamInfo<MODE_CASE>& info) { return std::string(info.param.name); });

TEST_F(MidiEngine, MackieModeTwice_TerminatesAndReinitialisesTheMapper)
{
    MakeRoot();
    ASSERT_EQ(m_pRoot->SetMidiMode(1), VL_OK);
    ASSERT_EQ(m_pRoot->SetMidiMode(1), VL_OK);
    // Setting the same mode again terminates the mapper and initialises it anew, with the engine
    // passed each time.
    EXPECT_EQ(m_pC4->m_vCalls, (std::vector<std::string>{"Initialize", "Terminate", "Initialize"}));
    EXPECT_EQ(m_pC4->m_pMidiMain, Engine());
}

TEST_F(MidiEngine, AdditionalData_GoesToActiveMapperAndNotifies)
{
    MakeRoot();
    ASSERT_EQ(m_pRoot->SetMidiMode(1), VL_OK);
    CRecordingMidiCallback callback;
    m_pRoot->SetMidiCallback(&callback);
    uint8_t aData[4] = {1, 1, 0, 2};
    m_pC4->m_nSetAddResult = E_INVALIDARG;
    // The root passes the bytes to the active mapper and returns its answer, yet still reports
    // change 3.
    EXPECT_EQ(m_pRoot->SetAddMidi(4, aData), E_INVALIDARG);  // the mapper's answer
    EXPECT_EQ(m_pC4->m_vAddData, (std::vector<uint8_t>{1, 1, 0, 2}));
    EXPECT_EQ(callback.m_vWhat, std::vector<uint32_t>{3});

    uint32_t nSize = 0;
    uint8_t* pData = nullptr;
    EXPECT_EQ(m_pRoot->GetAddMidi(&nSize, &pData), VL_OK);
    EXPECT_EQ(nSize, 4u);
    // Only the active mapper is asked; the ProTools mapper gets no SetAddMidi.
    EXPECT_EQ(m_pPTools->Count("SetAddMidi"), 0u);

    ASSERT_EQ(m_pRoot->SetMidiMode(0xFFFFFFFF), VL_OK);
    // Without a mapper, additional data can be neither read nor set.
    EXPECT_EQ(m_pRoot->GetAddMidi(&nSize, &pData), E_NOTREADY);
    EXPECT_EQ(m_pRoot->SetAddMidi(4, aData), E_NOTREADY);
}

TEST_F(MidiEngine, EngineWithoutMappers_RunsEveryModeWithoutOne)
{
    MIDI_ENGINE_ENV env;
    CLoopbackMidiBus* pBus = m_pBus.get();
    env.fnOpenClient = [pBus](const std::string& sName) { return pBus->CreateClient(sName); };
    // The factory gives no mapper for any mode, so every mode runs with none.
    env.fnCreateMapper = [](MIDI_COMP_MODE) -> IMidiMapper* { return nullptr; };
    const int32_t idSource = m_pBus->AddEndpoint("Keys", "Out", MIDI_ENDPOINT_SOURCE);
    CMidiMasterImpl root(env);
    ASSERT_TRUE(root.Initialize(&m_Invent, nullptr));
    EXPECT_EQ(root.SetMidiMode(1), VL_OK);
    EXPECT_EQ(root.SetMidiInputID(idSource, false), VL_OK);
    m_pBus->Feed(idSource, {0xB0, 0x09, 0x0A});
    // Fed bytes arrive off the loop; WaitDelivered waits for them and RunPending handles them,
    // then the timer passes its first tick with no mapper to receive it.
    ASSERT_TRUE(m_pBus->WaitDelivered());
    m_pLoop->RunPending();
    m_pLoop->Advance(1.5);
    uint32_t nSize = 0;
    // Even with a null data pointer, the missing mapper answers not-ready first.
    EXPECT_EQ(root.GetAddMidi(&nSize, nullptr), E_NOTREADY);
}

// ---- configuration callbacks ----

TEST_F(MidiEngine, MidiCallbacks_FollowTheRegistryContract)
{
    struct CTagged : IMidiCallback, TAGGED_LISTENER {
        void MidiConfChanged(uint32_t what) override
        {
            // Only mode changes trigger the listeners here, so each notification must carry 2.
            EXPECT_EQ(what, 2u) << "a change of mode";
            Heard();
        }
    };
    MakeRoot();
    TAGGED_SET<CTagged> tagged;
    uint32_t nMode = 0;
    // The contract gets the registry's name, a way to add listener k, a way to release a handle,
    // and a trigger that returns which listeners heard it.
    ExpectRegistryContract({"MIDI configuration", [&](int k) { return m_pRoot->SetMidiCallback(tagged(k)); },
                            [&](int64_t h) { return m_pRoot->ReleaseMidiCallback(static_cast<uint32_t>(h)); },
                            [&] {
                                tagged.log.clear();
                                // The trigger alternates modes 1 and 0, and each switch notifies
                                // every registered listener.
                                nMode ^= 1;
                                EXPECT_EQ(m_pRoot->SetMidiMode(nMode), VL_OK);
                                return tagged.log;
                            }});
}

}  // namespace
