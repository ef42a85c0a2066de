// The platform layer: endpoint IDs, the loopback service, and the ALSA sequencer client (its
// no-sequencer state here; the real sequencer where this machine has one, with the "Mackie C4"
// SysEx round trip).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "midi/ModeMappers.h"
#include "platform/midi/CLoopbackMidiBus.h"
#include "platform/midi/IMidiClient.h"
#include "platform/midi/MidiUniqueId.h"
#include "shared/VlRoots.h"
#include "tests/midi/MidiTestKit.h"
#include "tests/support/WaitUntil.h"

#if VELMAR_TEST_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace {

// The ALSA tests split on this check. If the sequencer device node can be both read and written,
// the no-sequencer tests skip. If it cannot, the real-sequencer tests skip instead.
bool HaveSequencer()
{
    return access("/dev/snd/seq", R_OK | W_OK) == 0;
}

// ---- unique IDs ----

TEST(MidiUniqueIds, SameNameGivesSameIdAndIdsArePositive)
{
    // The pairs include near-duplicates (a trailing space, a case change, a different port), empty
    // strings and multi-byte UTF-8. The set check at the end makes each of these hash to its own
    // value.
    const std::vector<std::pair<std::string, std::string>> vNames = {{"USB Keys", "Port 1"},
                                                                     {"USB Keys", "Port 2"},
                                                                     {"USB Keys ", "Port 1"},
                                                                     {"Midi Through", "Midi Through Port-0"},
                                                                     {"", ""},
                                                                     {"Gr\xC3\xBCn", "\xE2\x82\xAC"},
                                                                     {"A", "B"},
                                                                     {"a", "B"}};
    std::set<int32_t> ids;
    for (const auto& [client, port] : vNames) {
        const int32_t id = MidiUniqueId(client, port);
        EXPECT_GT(id, 0) << client << ":" << port;
        EXPECT_EQ(id, MidiUniqueId(client, port));
        ids.insert(id);
    }
    // A set keeps only distinct IDs, so matching sizes mean none of the eight pairs collided.
    EXPECT_EQ(ids.size(), vNames.size());
}

// The expected numbers are literal results of the hash. Any change to the hash function, even one
// that keeps IDs unique, fails this test.
TEST(MidiUniqueIds, HashIsPinnedSoSavedChoicesSurviveNewBuilds)
{
    // Saved settings hold these numbers: the hash must never change.
    EXPECT_EQ(MidiUniqueId("USB Keys", "Port 1"), 759569903);
    EXPECT_EQ(MidiUniqueId("Velmar Midi", "Input port"), 1073397830);
}

// Entries 0 and 2 share client "Pad" and port "Out". The first in list order keeps the plain hash.
// The second is hashed as if its port were "Out#2". "Keys" in between is unaffected.
TEST(MidiUniqueIds, IdenticalDevices_GetDistinctIdsByRank)
{
    std::vector<MIDI_ENDPOINT> v(3);
    v[0].client = "Pad";
    v[0].port = "Out";
    v[1].client = "Keys";
    v[1].port = "Out";
    v[2].client = "Pad";
    v[2].port = "Out";
    AssignMidiUniqueIds(v);
    EXPECT_EQ(v[0].id, MidiUniqueId("Pad", "Out"));
    EXPECT_EQ(v[1].id, MidiUniqueId("Keys", "Out"));
    EXPECT_NE(v[2].id, v[0].id);
    EXPECT_EQ(v[2].id, MidiUniqueId("Pad", "Out#2"));
}

// ---- loopback service ----

TEST(MidiLoopback, PortsBindOnlyMatchingRolesAndDeliverPerPacket)
{
    // Endpoints added to the loopback bus are the only ones its clients can find and open.
    CLoopbackMidiBus bus;
    const int32_t idIn = bus.AddEndpoint("Keys", "Out", MIDI_ENDPOINT_SOURCE);
    const int32_t idOut = bus.AddEndpoint("Synth", "In", MIDI_ENDPOINT_DESTINATION);
    auto pClient = bus.CreateClient("Test");
    ASSERT_EQ(pClient->GetState(), MIDI_CLIENT_READY);
    // FindEndpoint returns the role bits of a known endpoint and 0 for an ID the bus never issued.
    EXPECT_EQ(pClient->FindEndpoint(idIn), MIDI_ENDPOINT_SOURCE);
    EXPECT_EQ(pClient->FindEndpoint(12345), 0u);

    // Opening an input on a destination-only endpoint, or an output on a source-only one, returns
    // null. It also writes the error code through the result pointer.
    tVlResult r = VL_OK;
    EXPECT_EQ(pClient->OpenInput(
                  idOut, "in", [](const uint8_t*, size_t) {}, &r),
              nullptr);
    EXPECT_EQ(r, 0x80000003u);
    EXPECT_EQ(pClient->OpenOutput(idIn, "out", &r), nullptr);
    EXPECT_EQ(r, 0x80000003u);

    std::vector<std::vector<uint8_t>> vGot;  // written on the delivery thread, read after WaitDelivered
    auto pIn = pClient->OpenInput(
        idIn, "in", [&vGot](const uint8_t* p, size_t n) { vGot.emplace_back(p, p + n); }, &r);
    ASSERT_NE(pIn, nullptr);
    // FeedPackets delivers each inner vector as its own callback, so vGot gets two entries rather
    // than one joined run.
    bus.FeedPackets(idIn, {{1, 2}, {3}});
    // WaitDelivered returns only after the delivery thread has handled everything fed so far. This
    // orders the callback's writes to vGot before the read below.
    ASSERT_TRUE(bus.WaitDelivered());
    EXPECT_EQ(vGot, (std::vector<std::vector<uint8_t>>{{1, 2}, {3}}));

    pIn.reset();  // closed: nothing more arrives
    // With the port closed, the fed byte is still processed by the bus, but no callback sees it,
    // so vGot stays at two entries.
    bus.Feed(idIn, {4});
    ASSERT_TRUE(bus.WaitDelivered());
    EXPECT_EQ(vGot.size(), 2u);

    auto pOut = pClient->OpenOutput(idOut, "out", &r);
    ASSERT_NE(pOut, nullptr);
    uint8_t aBytes[2] = {0x90, 0x40};
    EXPECT_EQ(pOut->Send(aBytes, 2), VL_OK);
    // Sent records one entry per Send call made to that destination.
    EXPECT_EQ(bus.Sent(idOut), (std::vector<std::vector<uint8_t>>{{0x90, 0x40}}));
}

// ---- ALSA sequencer ----

TEST(MidiAlsa, WithoutSequencer_ClientSaysSoAndOffersNothing)
{
    if (HaveSequencer())
        GTEST_SKIP() << "this machine has /dev/snd/seq; the no-sequencer state is not reachable";
    // Without a sequencer the factory still returns a client object. It reports a non-ready state
    // with an explanation, lists no endpoints and refuses every open with the same code as a role
    // mismatch.
    auto pClient = OpenAlsaMidiClient("Velmar Midi");
    ASSERT_NE(pClient, nullptr);
    EXPECT_NE(pClient->GetState(), MIDI_CLIENT_READY);
    EXPECT_FALSE(pClient->GetStateText().empty());
    EXPECT_TRUE(pClient->GetEndpoints().empty());
    EXPECT_EQ(pClient->FindEndpoint(MidiUniqueId("Midi Through", "Midi Through Port-0")), 0u);
    tVlResult r = VL_OK;
    EXPECT_EQ(pClient->OpenInput(
                  1, "Input port", [](const uint8_t*, size_t) {}, &r),
              nullptr);
    EXPECT_EQ(r, 0x80000003u);
    EXPECT_EQ(pClient->OpenOutput(1, "Output port", &r), nullptr);
    EXPECT_EQ(r, 0x80000003u);
}

TEST(MidiAlsa, RootOverRealBackendWithoutSequencer_ListsNothingAndRefusesChoices)
{
    if (HaveSequencer())
        GTEST_SKIP() << "this machine has /dev/snd/seq";
    CManualMainLoop loop;
    CFakeVlInvent invent;
    CMidiMasterImpl root;
    ASSERT_TRUE(root.Initialize(&invent, nullptr));
    // nCount starts at 5 so the next check proves EnumMidiInputs overwrote it with 0.
    uint32_t nCount = 5;
    MIDI_DESCRIPTOR* pList = nullptr;
    ASSERT_EQ(root.EnumMidiInputs(&nCount, &pList), VL_OK);
    EXPECT_EQ(nCount, 0u);
    // The caller owns the returned list; pList may still be null here, and delete[] on null does
    // nothing.
    delete[] pList;
    // Any real ID is refused when nothing is listed, while -1, which selects no device, is
    // accepted.
    EXPECT_EQ(root.SetMidiInputID(42, false), 0x80000003u);
    EXPECT_EQ(root.SetMidiOutputID(42, false), 0x80000003u);
    EXPECT_EQ(root.SetMidiInputID(-1, false), VL_OK);
    root.Terminate();
}

#if VELMAR_TEST_HAVE_ALSA
// A plain sequencer client with one duplex port, playing a MIDI device.
struct SEQ_PEER {
    // The handle is owned by this object and closed in the destructor. nPort stays -1 until Open
    // creates the port.
    snd_seq_t* pSeq = nullptr;
    int nPort = -1;
    bool Open(const char* pName)
    {
        // Non-blocking mode makes snd_seq_event_input return at once when nothing is pending. The
        // polling loops below depend on this.
        if (snd_seq_open(&pSeq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
            return false;
        snd_seq_set_client_name(pSeq, pName);
        // Read, write and both subscribe capabilities on one port let the client under test see it
        // as a source and a destination at once.
        nPort = snd_seq_create_simple_port(pSeq, "Port 1",
                                           SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ |
                                               SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                           SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        return nPort >= 0;
    }
    ~SEQ_PEER()
    {
        if (pSeq)
            snd_seq_close(pSeq);
    }
    // A control change to our subscribers, or directly to (client, port) when given.
    void SendCc(int nValue, int nDestClient = -1, int nDestPort = -1)
    {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        // Direct events bypass any queue. With no destination given, set_subs sends to every
        // subscriber of this port.
        snd_seq_ev_set_source(&ev, nPort);
        if (nDestClient >= 0)
            snd_seq_ev_set_dest(&ev, nDestClient, nDestPort);
        else
            snd_seq_ev_set_subs(&ev);
        snd_seq_ev_set_direct(&ev);
        // Controller 9 on MIDI channel 0, so a receiver decodes it as 0xB0 0x09 followed by the
        // value.
        snd_seq_ev_set_controller(&ev, 0, 9, nValue);
        snd_seq_event_output_direct(pSeq, &ev);
    }
};

TEST(MidiAlsa, RealSequencer_ListsBindsReceivesAndDropsOtherClients)
{
    if (!HaveSequencer())
        GTEST_SKIP() << "no /dev/snd/seq on this machine: the real sequencer test does not run";
    // The device is the endpoint that gets bound. The intruder is a second client that writes
    // straight to our input port without subscribing.
    SEQ_PEER device;
    SEQ_PEER intruder;
    ASSERT_TRUE(device.Open("Velmar Test Device"));
    ASSERT_TRUE(intruder.Open("Velmar Test Intruder"));
    auto pClient = OpenAlsaMidiClient("Velmar Midi");
    ASSERT_EQ(pClient->GetState(), MIDI_CLIENT_READY) << pClient->GetStateText();

    const int32_t id = MidiUniqueId("Velmar Test Device", "Port 1");
    // The duplex port shows up as both roles under the hash of its client and port names.
    EXPECT_EQ(pClient->FindEndpoint(id), MIDI_ENDPOINT_SOURCE | MIDI_ENDPOINT_DESTINATION);

    std::mutex mutex;
    std::vector<uint8_t> vGot;
    // r starts as a failure so the later check proves OpenInput actually wrote VL_OK.
    tVlResult r = VL_E_FAIL;
    // The callback runs on the client's reading thread, so every access to vGot takes the mutex.
    auto pIn = pClient->OpenInput(
        id, "Input port",
        [&](const uint8_t* p, size_t n) {
            std::lock_guard<std::mutex> lock(mutex);
            vGot.insert(vGot.end(), p, p + n);
        },
        &r);
    ASSERT_NE(pIn, nullptr);
    ASSERT_EQ(r, VL_OK);

    // The intruder writes straight to our input port: dropped. The device's event arrives.
    int nOurClient = -1;
    int nOurPort = -1;
    {
        snd_seq_client_info_t* pInfo = nullptr;
        snd_seq_port_info_t* pPort = nullptr;
        snd_seq_client_info_malloc(&pInfo);
        snd_seq_port_info_malloc(&pPort);
        // Client and port -1 make the query_next calls start from the first entry.
        snd_seq_client_info_set_client(pInfo, -1);
        while (snd_seq_query_next_client(intruder.pSeq, pInfo) >= 0) {
            if (std::string(snd_seq_client_info_get_name(pInfo)) != "Velmar Midi")
                continue;
            nOurClient = snd_seq_client_info_get_client(pInfo);
            snd_seq_port_info_set_client(pPort, nOurClient);
            snd_seq_port_info_set_port(pPort, -1);
            while (snd_seq_query_next_port(intruder.pSeq, pPort) >= 0)
                if (std::string(snd_seq_port_info_get_name(pPort)) == "Input port")
                    nOurPort = snd_seq_port_info_get_port(pPort);
        }
        snd_seq_port_info_free(pPort);
        snd_seq_client_info_free(pInfo);
    }
    ASSERT_GE(nOurClient, 0);
    ASSERT_GE(nOurPort, 0);
    // The intruder's value 1 is sent before the device's value 2. If it were accepted, the final
    // comparison would see 0xB0 0x09 0x01 before the device's bytes.
    intruder.SendCc(1, nOurClient, nOurPort);
    device.SendCc(2);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return vGot.size() >= 3;
    }));
    device.SendCc(3);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return vGot.size() >= 6;
    }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(vGot, (std::vector<uint8_t>{0xB0, 0x09, 0x02, 0xB0, 0x09, 0x03}));
    }
    pIn.reset();

    // Output goes to the same duplex port, so the device's own handle receives it.
    auto pOut = pClient->OpenOutput(id, "Output port", &r);
    ASSERT_NE(pOut, nullptr);
    const uint8_t aCc[3] = {0xB1, 0x0A, 0x7F};
    EXPECT_EQ(pOut->Send(aCc, 3), VL_OK);
    snd_seq_event_t* pEv = nullptr;
    // Each poll either takes one event or fails at once. Events of other types are skipped by
    // polling again. pEv stays valid only until the next input call on that handle.
    ASSERT_TRUE(WaitUntil([&] {
        return snd_seq_event_input(device.pSeq, &pEv) >= 0 && pEv && pEv->type == SND_SEQ_EVENT_CONTROLLER;
    }));
    // Channel 1 and controller 10 come from the status low nibble 0xB1 and the byte 0x0A. The
    // value 127 is 0x7F.
    EXPECT_EQ(pEv->data.control.channel, 1);
    EXPECT_EQ(pEv->data.control.param, 10u);
    EXPECT_EQ(pEv->data.control.value, 127);
}

// Every byte a sequencer client has received so far, SysEx pieces joined in order.
void ReadInto(snd_seq_t* pSeq, std::vector<uint8_t>& vBytes)
{
    // Drains every pending event, relying on the non-blocking handle. Only SysEx payloads are
    // kept, and they are copied because data.ext.ptr points into the sequencer's buffer.
    snd_seq_event_t* pEv = nullptr;
    while (snd_seq_event_input(pSeq, &pEv) >= 0 && pEv) {
        if (pEv->type == SND_SEQ_EVENT_SYSEX) {
            const auto* p = static_cast<const uint8_t*>(pEv->data.ext.ptr);
            vBytes.insert(vBytes.end(), p, p + pEv->data.ext.len);
        }
    }
}

// True when vPart occurs as a contiguous run anywhere in vBytes.
bool Holds(const std::vector<uint8_t>& vBytes, const std::vector<uint8_t>& vPart)
{
    return std::search(vBytes.begin(), vBytes.end(), vPart.begin(), vPart.end()) != vBytes.end();
}

// "Mackie C4" over the real sequencer: a client of our own plays the surface on its port; the
// engine's identification request reaches it, its answer reaches the engine, and the engine's
// answer and display lines come back as SysEx.
TEST(MidiAlsa, RealSequencer_C4IdentifiesAndWritesItsDisplays)
{
    if (!HaveSequencer())
        GTEST_SKIP() << "no /dev/snd/seq on this machine: the real sequencer test does not run";
    // Work posted to this loop runs only when RunPending is called, which the second wait does.
    CManualMainLoop loop;
    SEQ_PEER surface;
    ASSERT_TRUE(surface.Open("Velmar Test C4"));
    // One converter with eight AD and eight DA channels, registered as ready unit "A".
    auto pUnit = MakeConverter({.ad = FirstChans(8), .da = FirstChans(8)});
    CFakeVlInvent invent;
    invent.AddUnit(L"A", VL_STATUS_READY, pUnit.get());
    MIDI_ENGINE_ENV env;
    // This environment uses the real ALSA client and the real mode mappers instead of the loopback
    // bus.
    env.fnOpenClient = [](const std::string& sName) { return OpenAlsaMidiClient(sName); };
    env.fnCreateMapper = [](MIDI_COMP_MODE eMode) { return CreateModeMapper(eMode); };
    CMidiMasterImpl root(env);
    ASSERT_TRUE(root.Initialize(&invent, nullptr));
    const int32_t id = MidiUniqueId("Velmar Test C4", "Port 1");
    ASSERT_EQ(root.SetMidiInputID(id, false), VL_OK);
    ASSERT_EQ(root.SetMidiOutputID(id, false), VL_OK);
    ASSERT_EQ(root.SetMidiMode(MIDI_COMP_MACKIE_C4), VL_OK);

    std::vector<uint8_t> vGot;
    // This wait never runs the manual loop, so the first SysEx must reach the surface without any
    // posted work being run.
    ASSERT_TRUE(WaitUntil([&] {
        ReadInto(surface.pSeq, vGot);
        return Holds(vGot, {0xF0, 0x00, 0x00, 0x66, 0x17, 0x00, 0xF7});
    })) << vGot.size()
        << " bytes";

    // The surface answers; the engine answers back and writes the four displays' top lines.
    uint8_t aAnswer[] = {0xF0, 0x00, 0x00, 0x66, 0x17, 0x01, 0x00, 0xF7};
    // Sent to subscribers, meaning through the connection the engine's bound input made to this
    // port.
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    snd_seq_ev_set_source(&ev, surface.nPort);
    snd_seq_ev_set_subs(&ev);
    snd_seq_ev_set_direct(&ev);
    snd_seq_ev_set_sysex(&ev, sizeof aAnswer, aAnswer);
    ASSERT_GE(snd_seq_event_output_direct(surface.pSeq, &ev), 0);
    // Cleared so the next checks see only bytes that arrived after the surface's answer.
    vGot.clear();
    ASSERT_TRUE(WaitUntil([&] {
        // Running posted work lets the engine's main-thread handling of the answer happen. Without
        // it, the reply and the display lines would never be sent.
        loop.RunPending();
        ReadInto(surface.pSeq, vGot);
        return Holds(vGot, {0xF0, 0x00, 0x00, 0x66, 0x17, 0x21, 0x00, 0xF7}) &&
               Holds(vGot, {0xF0, 0x00, 0x00, 0x66, 0x17, 0x33, 0x00});
    })) << vGot.size()
        << " bytes";
    // A display line: header, display and line, 55 characters, end.
    const std::vector<uint8_t> vHead = {0xF0, 0x00, 0x00, 0x66, 0x17, 0x30, 0x00};
    const auto it = std::search(vGot.begin(), vGot.end(), vHead.begin(), vHead.end());
    ASSERT_NE(it, vGot.end());
    // A 7-byte header plus 55 characters puts the end byte at offset 62, so at least 63 bytes must
    // follow the header start.
    ASSERT_GE(vGot.end() - it, 63);
    EXPECT_EQ(*(it + 62), 0xF7);
    // Each of the 55 characters must be below 0x80, the range SysEx allows for data bytes.
    EXPECT_TRUE(std::all_of(it + 7, it + 62, [](uint8_t b) { return b < 0x80; }));
    root.Terminate();
}
#endif

// ---- the shared library ----

TEST(MidiSharedLibrary, ExportsFactoryAndVersion)
{
    // RTLD_NOW resolves every symbol at load, so a library with unresolved dependencies fails here
    // rather than later.
    void* pLib = dlopen(VELMAR_TEST_VLMIDI_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(pLib, nullptr) << dlerror();
    // The two entry points are looked up by their unmangled names.
    auto pfnVersion = reinterpret_cast<const char* (*)()>(dlsym(pLib, "VlMidiVersion"));
    auto pfnMain = reinterpret_cast<CMidiMaster* (*)()>(dlsym(pLib, "VlMidiMain"));
    ASSERT_NE(pfnVersion, nullptr);
    ASSERT_NE(pfnMain, nullptr);
    EXPECT_STREQ(pfnVersion(), "5.8.1.6");
    CMidiMaster* pRoot = pfnMain();
    ASSERT_NE(pRoot, nullptr);
    // Before Initialize, the mode reads as all ones.
    EXPECT_EQ(pRoot->GetMidiMode(), 0xFFFFFFFFu);
    // Initialize with a null inventory fails, yet Terminate on the never-initialized root still
    // reports success.
    EXPECT_FALSE(pRoot->Initialize(nullptr, nullptr));
    EXPECT_TRUE(pRoot->Terminate());
    delete pRoot;
    // Nothing else is exported.
    EXPECT_EQ(dlsym(pLib, "_ZN9CMidiMainD0Ev"), nullptr);
    EXPECT_EQ(dlsym(pLib, "CreateModeMapper"), nullptr);
    dlclose(pLib);
}

}  // namespace
