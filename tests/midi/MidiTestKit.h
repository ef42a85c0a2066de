#pragma once
// Shared pieces of the MIDI tests: a mapper that records what the engine tells it, fake units
// with chosen AD/DA channels, and a fixture that builds a root over the loopback service with
// a hand-driven main loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "midi/IMidiMapper.h"
#include "midi/MidiMain.h"
#include "midi/MidiMaster.h"
#include "midi/MidiUnit.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "platform/midi/CLoopbackMidiBus.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/support/CFakeVlParams.h"

// Records every call in order ("Initialize", "Terminate", "Synchronize", "ChanAllocChngd",
// "ProcessMidiIn", "UnitParamChanged", "ProcessTimer", "GetAddMidi", "SetAddMidi").
class CRecordingMapper : public IMidiMapper {
public:
    explicit CRecordingMapper(MIDI_COMP_MODE eMode) : m_eMode(eMode) {}

    tVlResult Initialize(CMidiMain* pMidiMain) override
    {
        m_pMidiMain = pMidiMain;
        m_vCalls.push_back("Initialize");
        return VL_OK;
    }
    tVlResult Terminate() override
    {
        m_vCalls.push_back("Terminate");
        return VL_OK;
    }
    tVlResult Synchronize() override
    {
        m_vCalls.push_back("Synchronize");
        return m_nSyncResult;
    }
    tVlResult ChanAllocChngd() override
    {
        m_vCalls.push_back("ChanAllocChngd");
        return VL_OK;
    }
    tVlResult ProcessMidiIn(uint32_t nCount, unsigned char* pBytes) override
    {
        m_vCalls.push_back("ProcessMidiIn");
        m_vPieces.emplace_back(pBytes, pBytes + nCount);
        m_vIn.insert(m_vIn.end(), pBytes, pBytes + nCount);
        return VL_OK;
    }
    tVlResult UnitParamChanged(CMidiUnit* pUnit, uint32_t, uint32_t index, float, std::wstring*) override
    {
        m_vCalls.push_back("UnitParamChanged");
        m_vParamUnits.push_back(pUnit);
        m_vParamIndexes.push_back(index);
        return VL_OK;
    }
    tVlResult ProcessTimer() override
    {
        ++m_nTicks;
        return VL_OK;
    }
    tVlResult GetAddMidi(uint32_t* pCount, unsigned char** ppData) override
    {
        m_vCalls.push_back("GetAddMidi");
        if (!pCount)
            return VL_E_POINTER;
        *pCount = static_cast<uint32_t>(m_vAddData.size());
        if (ppData)
            *ppData = m_vAddData.data();
        return VL_OK;
    }
    tVlResult SetAddMidi(uint32_t nCount, unsigned char* pData) override
    {
        m_vCalls.push_back("SetAddMidi");
        m_vAddData.assign(pData, pData + nCount);
        return m_nSetAddResult;
    }
    ~CRecordingMapper() override
    {
        if (m_pDestroyed)
            *m_pDestroyed = true;
    }

    size_t Count(const std::string& sCall) const
    {
        size_t n = 0;
        for (const std::string& s : m_vCalls)
            n += s == sCall ? 1 : 0;
        return n;
    }

    MIDI_COMP_MODE m_eMode;
    CMidiMain* m_pMidiMain = nullptr;
    std::vector<std::string> m_vCalls;
    std::vector<std::vector<uint8_t>> m_vPieces;  // each ProcessMidiIn call
    std::vector<uint8_t> m_vIn;                   // everything received, in order
    std::vector<CMidiUnit*> m_vParamUnits;
    std::vector<uint32_t> m_vParamIndexes;
    std::vector<uint8_t> m_vAddData;
    uint32_t m_nTicks = 0;
    tVlResult m_nSyncResult = VL_OK;
    tVlResult m_nSetAddResult = VL_OK;
    bool* m_pDestroyed = nullptr;
};

class CRecordingMidiCallback : public IMidiCallback {
public:
    void MidiConfChanged(uint32_t what) override { m_vWhat.push_back(what); }
    std::vector<uint32_t> m_vWhat;
};

// A unit with the given AD and DA channels present, a device type and a unit ID (which orders
// the inventory).
std::unique_ptr<CFakeVlParams> MakeMidiUnit(const std::vector<uint32_t>& vAd,
                                            const std::vector<uint32_t>& vDa, const std::wstring& sDevType,
                                            float fUnitId);
// Channels 0..n-1.
std::vector<uint32_t> FirstChans(uint32_t n);

// A converter with the analog parameters the MIDI modes drive, its rows from its family's own
// table. A network unit (the default): AD source ("Line", "Mic", "Inst"; per channel), microphone
// gain (-18..71 dB usable, step 0.1, 0 dB), phantom power, phase, mute, overload, line clip level
// (9..30 dBu) and, with bInstGain, the instrument gain; DA mute and maximum output level
// (-60..24 dBu, step 0.1, 18 dBu). An older-family unit (bOlder, a TARVO, at most 8 channels)
// has instead the AD source ("Line", "Mic") and phantom power per channel pair, the gain in
// steps of 0.5 dB, delay (0..100 ms), low cut, a line level per unit ("0 dB", "-9 dB") and the DA
// source (per unit) in place of the output level. Every AD source starts at "Mic".
struct CONVERTER_SHAPE {
    std::vector<uint32_t> ad{};
    std::vector<uint32_t> da{};
    std::wstring devType = L"KALO";  // network units
    float unitId = 1.0f;
    bool bInstGain = false;
    bool bOlder = false;
    // An awkward state no table holds: the AD source's labels replaced (empty: none at all).
    std::optional<std::vector<std::wstring>> inputLabels{};
};
std::unique_ptr<CFakeVlParams> MakeConverter(const CONVERTER_SHAPE& shape);

class MidiFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The root over the loopback service with recording mappers, initialised on m_Invent.
    void MakeRoot();
    CMidiMain* Engine() const { return m_pRoot ? m_pRoot->GetMidiMain() : nullptr; }
    CMidiUnit* Bridge(const std::wstring& key) const;
    // Hands everything fed so far to the main thread and runs it there.
    void DeliverInput();

    // Unit objects that must outlive the root (its bridges release their registrations).
    CFakeVlParams* Keep(std::unique_ptr<CFakeVlParams> pUnit)
    {
        m_vKept.push_back(std::move(pUnit));
        return m_vKept.back().get();
    }

    std::vector<std::unique_ptr<CFakeVlParams>> m_vKept;
    std::unique_ptr<CManualMainLoop> m_pLoop;
    std::unique_ptr<CLoopbackMidiBus> m_pBus;
    CFakeVlInvent m_Invent;
    CRecordingMapper* m_pPTools = nullptr;  // owned by the engine
    CRecordingMapper* m_pC4 = nullptr;
    std::unique_ptr<CMidiMasterImpl> m_pRoot;
};

// The root over the loopback service with the library's own mode mappers, its ports bound to
// a surface ("Surface:Out" plays into the input, "Surface:In" records the output).
class MidiModeFixture : public MidiFixture {
protected:
    void SetUp() override;

    CFakeVlParams* AddUnit(const std::wstring& key, const CONVERTER_SHAPE& shape);
    void MakeLiveRoot();
    // The surface plays bytes; the engine takes them on the main thread.
    void Play(const std::vector<uint8_t>& vBytes);
    // Every message the engine sent since the last call, one entry per send.
    std::vector<std::vector<uint8_t>> TakeSent();
    // Runs the MIDI timer's next tick (0.1 s apart).
    void Tick(uint32_t n = 1);

    int32_t m_idSurfaceOut = 0;
    int32_t m_idSurfaceIn = 0;
};
