// Fuzz target for the two MIDI modes' parsers: the engine's own mappers behind the loopback
// service, two fake converters, the C4 surface connected. The first byte picks the mode and how
// many timer ticks follow; the rest is what the MIDI port delivered. Every C4 SysEx sent must
// keep 7-bit data; the sanitizers watch the 512-byte collection buffers.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "midi/MidiMain.h"
#include "midi/MidiMaster.h"
#include "midi/ModeMappers.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "platform/midi/CLoopbackMidiBus.h"
#include "tests/midi/MidiTestKit.h"

namespace {

struct SWorld {
    SWorld()
    {
        for (uint32_t n : {8u, 12u}) {
            vUnits.push_back(MakeConverter({.ad = FirstChans(n), .da = FirstChans(n)}));
            invent.AddUnit(vUnits.size() == 1 ? L"A" : L"B", VL_STATUS_READY, vUnits.back().get());
        }
        idOut = bus.AddEndpoint("Surface", "In", MIDI_ENDPOINT_DESTINATION);
        MIDI_ENGINE_ENV env;
        env.fnOpenClient = [this](const std::string& sName) { return bus.CreateClient(sName); };
        env.fnCreateMapper = [](MIDI_COMP_MODE eMode) { return CreateModeMapper(eMode); };
        pRoot = std::make_unique<CMidiMasterImpl>(env);
        if (!pRoot->Initialize(&invent, nullptr) || pRoot->SetMidiOutputID(idOut, false) != VL_OK)
            std::abort();
    }

    CManualMainLoop loop;
    CLoopbackMidiBus bus;
    CFakeVlInvent invent;
    std::vector<std::unique_ptr<CFakeVlParams>> vUnits;
    int32_t idOut = 0;
    std::unique_ptr<CMidiMasterImpl> pRoot;
};

void CheckSent(SWorld& w)
{
    for (const std::vector<uint8_t>& m : w.bus.Sent(w.idOut)) {
        if (m.empty())
            std::abort();
        if (m[0] == 0xF0)
            for (size_t i = 1; i + 1 < m.size(); ++i)
                if (m[i] >= 0x80)
                    std::abort();
    }
    w.bus.ClearSent();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SWorld* pWorld = new SWorld();
    SWorld& w = *pWorld;
    if (size == 0)
        return 0;
    const uint32_t nMode = data[0] & 1;
    if (w.pRoot->GetMidiMode() != nMode)
        w.pRoot->SetMidiMode(nMode);
    IMidiMapper* pMapper = w.pRoot->GetMidiMain()->GetActiveMapper();
    if (nMode == MIDI_COMP_MACKIE_C4) {
        unsigned char aAnswer[] = {0xF0, 0x00, 0x00, 0x66, 0x17, 0x01, 0xF7};
        pMapper->ProcessMidiIn(sizeof aAnswer, aAnswer);
    }
    std::vector<unsigned char> vBytes(data + 1, data + size);
    pMapper->ProcessMidiIn(static_cast<uint32_t>(vBytes.size()), vBytes.data());
    for (uint32_t i = 0; i < ((data[0] >> 1) & 7u); ++i)
        pMapper->ProcessTimer();
    CheckSent(w);
    return 0;
}
