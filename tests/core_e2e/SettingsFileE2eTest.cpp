// The settings file end to end: a real inventory with the unit library's unit objects connects
// to two emulated network units, a saved file carries their settings, and a fresh core loads it
// back onto the units; MIDI over the loopback service drives the same units and stores its
// choices in the file. Timers run on a manual clock; sockets run on their own threads and post
// to the main loop, which the test drives.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/CInventoryMaster.h"
#include "app/core/net/CSockCont.h"
#include "app/core/settings/CVlSetup.h"
#include "app/core/settings/CVlStream.h"
#include "app/core/settings/SUnitInfo.h"
#include "midi/MidiMaster.h"
#include "midi/ModeMappers.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "platform/midi/CLoopbackMidiBus.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/core_settings/SettingsFakes.h"
#include "tests/support/UnitRig.h"

namespace {

struct SIM_UNIT {
    const char* serial;
    const char* address;
    uint32_t unitId;
    const char* name;
    uint32_t settingId;  // the setting the first session changes (channel 0)
    const char* word;    // its query word at the emulator (no address)
    const char* saved;   // what the first session sets
    const char* other;   // what the unit holds when the file is loaded
};

const SIM_UNIT kUnits[] = {
    // A different setting on each unit, so a record applied to the wrong unit shows.
    {"E2E0001", "127.0.0.1", 3, "Stage Left", kPidSyncInTerm, "gsyncterm", "1", "0"},  // termination
    {"E2E0002", "127.0.0.2", 9, "Stage Right", kPidSyncOutput, "gwclkout", "1", "0"},  // word clock out
};

std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// The host the settings object reaches: a real inventory behind it; edited marks, discovery
// requests and message boxes are recorded.
class CInventoryHost : public IVlSetupHost {
public:
    explicit CInventoryHost(const SNetSettings& settings)
    {
        m_pInventory = std::make_unique<CInventoryMaster>(
            [this] { StartDiscovery(); }, [this](bool bEdited) { SetSettingsEdited(bEdited); }, settings);
    }
    ~CInventoryHost()
    {
        m_pMidi.reset();
        m_pInventory.reset();
    }

    bool HasInventory() override { return m_pInventory != nullptr; }
    uint32_t GetNumSerialPorts() override { return m_pInventory->GetNumSerialPorts(); }
    SSerialInfo* GetSerialInfo(uint32_t index) override { return m_pInventory->GetSerialInfo(index); }
    uint32_t GetNumConnectedUnits() override { return m_pInventory->GetNumConnectedUnits(); }
    SUnitInfo* GetConnectedUnit(uint32_t index) override { return m_pInventory->GetConnectedUnit(index); }
    SDevInfo* FindDevInfo(const std::wstring& serial) override { return m_pInventory->FindDevInfo(serial); }
    tVlResult AddUnit(SSerialInfo* pPort, SDevInfo* pDevice) override
    {
        return m_pInventory->AddUnit(pPort, pDevice);
    }
    CMidiMaster* GetMidiMaster() override { return m_pMidi.get(); }
    bool IsEuConOn() override { return false; }
    void EnableEuCon(bool) override {}
    ILOParams* GetLOParams() override { return &m_Layout; }
    void StartDiscovery() override
    {
        ++m_nDiscoveries;
        if (m_fnOnDiscovery)
            m_fnOnDiscovery();
    }
    void SetSettingsEdited(bool bEdited) override
    {
        m_vEdited.push_back(bEdited);
        m_bEdited = bEdited;
    }
    bool IsSettingsEdited() override { return m_bEdited; }
    uint16_t ShowMessageBox(const std::wstring&, const std::wstring& text, int) override
    {
        m_vMessages.push_back(text);
        return IVlSetupHost::BUTTON_CONTINUE;
    }

    // Started by MakeMidi; gone before the inventory.
    void MakeMidi(CLoopbackMidiBus* pBus)
    {
        MIDI_ENGINE_ENV env;
        env.fnOpenClient = [pBus](const std::string& sName) { return pBus->CreateClient(sName); };
        env.fnCreateMapper = [](MIDI_COMP_MODE eMode) { return CreateModeMapper(eMode); };
        m_pMidi = std::make_unique<CMidiMasterImpl>(env);
        ASSERT_TRUE(m_pMidi->Initialize(m_pInventory.get(), nullptr));
    }

    std::unique_ptr<CInventoryMaster> m_pInventory;
    std::unique_ptr<CMidiMasterImpl> m_pMidi;
    CFakeLOParams m_Layout;
    int m_nDiscoveries = 0;
    std::function<void()> m_fnOnDiscovery;
    bool m_bEdited = false;
    std::vector<bool> m_vEdited;
    std::vector<std::wstring> m_vMessages;
};

// One run of the application's core: the inventory behind its host, and the settings object.
struct SCore {
    explicit SCore(const SNetSettings& settings) : host(settings), setup(&host) {}
    CInventoryHost host;
    CVlSetup setup;
};

class SettingsFileE2e : public UnitRigTest {
protected:
    void SetUp() override
    {
        // The clock stands unless a test moves it.
        UseManualLoop(&m_Loop, true);
        // Every unit answers on the same ports at its own address, as on a real segment.
        std::vector<SEmulatedUnit> vUnits;
        for (const SIM_UNIT& unit : kUnits)
            vUnits.push_back({"KALO", unit.serial, unit.name, unit.unitId, unit.address});
        ASSERT_TRUE(StartUnits(vUnits));
        UseInventory([this] { return m_pCore ? m_pCore->host.m_pInventory.get() : nullptr; });
    }
    void TearDown() override
    {
        m_pCore.reset();
        UnitRigTest::TearDown();
    }

    std::string Stored(size_t unit) const { return Sim(unit).GetValue(0, kUnits[unit].word, ""); }
    static std::string Expected(const char* value) { return value; }
    void Reset(size_t unit) { Sim(unit).SetValue(0, kUnits[unit].word, Expected(kUnits[unit].other)); }

    void NewCore() { m_pCore = std::make_unique<SCore>(m_Settings); }

    void ConnectAll()
    {
        for (size_t i = 0; i < std::size(kUnits); ++i) {
            ASSERT_NE(Announce(i), nullptr);
            ASSERT_EQ(m_pCore->host.AddUnit(nullptr, DeviceOf(i)), VL_OK);
        }
        for (size_t i = 0; i < std::size(kUnits); ++i)
            ASSERT_TRUE(Wait([&] { return Ready(i); })) << kUnits[i].serial << "; " << Diagnose(i);
    }

    void SetSetting(size_t unit, float fValue)
    {
        SUnitInfo* pInfo = UnitOf(unit);
        ASSERT_NE(pInfo, nullptr);
        uint32_t nIndex = 0;
        ASSERT_EQ(pInfo->pVlParams->GetParamIndex(kUnits[unit].settingId, 0, &nIndex), PR_DONE);
        PARAM_SET_CAT nCat = PARAM_SET_NONE;
        ASSERT_EQ(pInfo->pVlParams->GetSetCat(nIndex, &nCat), PR_DONE);
        ASSERT_GE(nCat, PARAM_SET_SETTINGS) << "the setting must be saved";
        ASSERT_EQ(pInfo->pVlParams->SetParam(nIndex, fValue, nullptr, 0, false, false, 0, false, false),
                  PR_DONE);
    }

    // First session: both units connected, a setting changed on each, the file saved.
    std::vector<uint8_t> SaveSession()
    {
        std::vector<uint8_t> vBytes;
        NewCore();
        ConnectAll();
        if (HasFatalFailure())
            return vBytes;
        for (size_t i = 0; i < std::size(kUnits); ++i) {
            SetSetting(i, std::stof(kUnits[i].saved));
            EXPECT_TRUE(Wait([&] { return Stored(i) == Expected(kUnits[i].saved); }))
                << kUnits[i].serial << " holds " << Stored(i);
        }
        EXPECT_EQ(m_pCore->setup.SaveSetupToBytes(&vBytes), VL_OK);
        m_pCore.reset();
        return vBytes;
    }

    // Calls the sheet's callback, running posted work between calls, until it finishes or
    // stop holds; returns the last text it showed.
    std::wstring RunSheet(const std::function<bool()>& stop, std::optional<std::wstring>* pLast = nullptr)
    {
        std::wstring sShown;
        EXPECT_EQ(m_Sheet.m_vCallbacks.size(), 1u);
        if (m_Sheet.m_vCallbacks.empty())
            return sShown;
        std::optional<std::wstring> text;
        Wait([&] {
            text = m_Sheet.m_vCallbacks[0](false);
            if (text)
                sShown = *text;
            return !text || stop();
        });
        if (pLast)
            *pLast = text;
        return sShown;
    }

    // Whether the loaded record of the unit with this serial number has been applied; the
    // file lists units in the order they connected.
    static std::optional<bool> AppliedOf(CVlSetup& setup, const char* serial)
    {
        for (uint32_t i = 0; i < setup.GetNumFileUnits(); ++i) {
            uint32_t nUnitId = 0;
            std::wstring sSerial, sType, sName;
            std::unique_ptr<CVlStream> pRecord(
                setup.GetFileUnit(i, &nUnitId, &sSerial, &sType, &sName, nullptr));
            if (sSerial == Wide(serial))
                return setup.GetLoadedUnits().at(i).bApplied != 0;
        }
        return std::nullopt;
    }

    // Declared first: every timer of the core runs on it.
    CManualMainLoop m_Loop;
    CLoopbackMidiBus m_MidiBus;
    std::unique_ptr<SCore> m_pCore;
    CFakeLoadingStatus m_Sheet;
};

TEST_F(SettingsFileE2e, LoadedFile_ReachesBothUnits_AndLeavesTheDocumentClean)
{
    const std::vector<uint8_t> vFile = SaveSession();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(vFile.empty());

    for (size_t i = 0; i < std::size(kUnits); ++i)
        Reset(i);

    NewCore();
    for (size_t i = 0; i < std::size(kUnits); ++i)
        ASSERT_NE(Announce(i), nullptr);
    m_pCore->host.SetSettingsEdited(true);
    CVlStream stream(vFile.data(), static_cast<uint32_t>(vFile.size()));
    ASSERT_EQ(m_pCore->setup.LoadSetup(&stream, &m_Sheet, false), VL_OK);
    ASSERT_EQ(m_pCore->setup.GetNumFileUnits(), std::size(kUnits));

    std::optional<std::wstring> last;
    const std::wstring sShown = RunSheet([] { return false; }, &last);
    EXPECT_FALSE(last.has_value()) << "the sheet never finished; it showed: "
                                   << std::string(sShown.begin(), sShown.end());
    for (size_t i = 0; i < std::size(kUnits); ++i) {
        EXPECT_TRUE(Ready(i)) << kUnits[i].serial;
        EXPECT_TRUE(Wait([&] { return Stored(i) == Expected(kUnits[i].saved); }))
            << kUnits[i].serial << " holds " << Stored(i);
    }
    EXPECT_FALSE(m_pCore->host.IsSettingsEdited());
    EXPECT_TRUE(m_pCore->host.m_vMessages.empty());
    EXPECT_EQ(m_pCore->setup.GetNumFileUnits(), 0u) << "records are dropped once applied";
}

// The second unit is gone when the file is loaded: the first gets its settings, the second
// stays listed while discovery is repeated every 10 s, and the document is never marked clean.
TEST_F(SettingsFileE2e, UnitThatNeverAnswers_StaysListed_RediscoveryRepeats_DocumentStaysEdited)
{
    const std::vector<uint8_t> vFile = SaveSession();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(vFile.empty());

    Reset(0);
    Sim(1).Stop();

    NewCore();
    // Only the first unit answers the discovery the loader repeats.
    m_pCore->host.m_fnOnDiscovery = [this] { EXPECT_NE(Announce(0), nullptr); };
    m_pCore->host.SetSettingsEdited(true);
    CVlSetup& setup = m_pCore->setup;
    CVlStream stream(vFile.data(), static_cast<uint32_t>(vFile.size()));
    ASSERT_EQ(setup.LoadSetup(&stream, &m_Sheet, false), VL_OK);
    ASSERT_EQ(setup.GetNumFileUnits(), std::size(kUnits));

    // Nothing is known yet: both are listed, no discovery before 10 s have passed.
    std::optional<std::wstring> text = m_Sheet.m_vCallbacks.at(0)(false);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find(L"E2E0001"), std::wstring::npos);
    EXPECT_NE(text->find(L"E2E0002"), std::wstring::npos);
    m_Loop.Advance(9.5);
    text = m_Sheet.m_vCallbacks.at(0)(false);
    EXPECT_EQ(m_pCore->host.m_nDiscoveries, 0);

    m_Loop.Advance(1.0);
    const std::wstring sShown = RunSheet([&] { return AppliedOf(setup, kUnits[0].serial) == true; });
    EXPECT_EQ(m_pCore->host.m_nDiscoveries, 1) << std::string(sShown.begin(), sShown.end());
    ASSERT_EQ(setup.GetNumFileUnits(), std::size(kUnits)) << "the load must not finish";
    EXPECT_EQ(AppliedOf(setup, kUnits[0].serial), std::optional<bool>(true));
    EXPECT_EQ(AppliedOf(setup, kUnits[1].serial), std::optional<bool>(false));
    EXPECT_TRUE(Wait([&] { return Stored(0) == Expected(kUnits[0].saved); })) << Stored(0);

    // From now on only the missing unit is listed, and discovery repeats every 10 s.
    text = m_Sheet.m_vCallbacks.at(0)(false);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->find(L"E2E0001"), std::wstring::npos);
    EXPECT_NE(text->find(L"  E2E0002 (\"Stage Right\", ID: 9)\n"), std::wstring::npos);
    for (int round = 2; round <= 4; ++round) {
        m_Loop.Advance(10.5);
        text = m_Sheet.m_vCallbacks.at(0)(false);
        ASSERT_TRUE(text.has_value()) << "round " << round;
        EXPECT_EQ(m_pCore->host.m_nDiscoveries, round);
    }
    for (bool bEdited : m_pCore->host.m_vEdited)
        EXPECT_TRUE(bEdited) << "the document was marked clean with a unit not applied";

    // The user gives up: the records go, the document keeps its edited mark.
    EXPECT_FALSE(m_Sheet.m_vCallbacks.at(0)(true).has_value());
    EXPECT_EQ(setup.GetNumFileUnits(), 0u);
    EXPECT_TRUE(m_pCore->host.IsSettingsEdited());
}

// MIDI with the real unit library behind it: a "ProTools PRE" gain reaches the emulated unit, and
// the "Mackie C4" layout choices survive a settings file.
class MidiE2e : public SettingsFileE2e {
protected:
    void SetUp() override
    {
        SettingsFileE2e::SetUp();
        m_idHostOut = m_MidiBus.AddEndpoint("Host", "Out", MIDI_ENDPOINT_SOURCE);
        m_idHostIn = m_MidiBus.AddEndpoint("Host", "In", MIDI_ENDPOINT_DESTINATION);
    }
    void BindHost()
    {
        CMidiMaster* pMidi = m_pCore->host.GetMidiMaster();
        ASSERT_EQ(pMidi->SetMidiInputID(m_idHostOut, false), VL_OK);
        ASSERT_EQ(pMidi->SetMidiOutputID(m_idHostIn, false), VL_OK);
    }
    std::string MicLevel(size_t unit) const { return Sim(unit).GetValue(0, "gadmiclevel", "1,1"); }
    // The input mode of the unit's first AD channel as the unit library holds it; -1 unknown.
    float AdInput(size_t unit)
    {
        SUnitInfo* pInfo = UnitOf(unit);
        uint32_t nIndex = 0;
        float fValue = -1.0f;
        if (!pInfo || !pInfo->pVlParams ||
            pInfo->pVlParams->GetParamIndex(kPidAdInput, 0, &nIndex) != PR_DONE ||
            pInfo->pVlParams->GetParam(nIndex, &fValue, nullptr) != PR_DONE)
            return -1.0f;
        return fValue;
    }

    int32_t m_idHostOut = 0;
    int32_t m_idHostIn = 0;
};

TEST_F(MidiE2e, ProToolsGain_ReachesTheFirstAdChannelOfTheFirstUnit)
{
    NewCore();
    m_pCore->host.MakeMidi(&m_MidiBus);
    ASSERT_FALSE(HasFatalFailure());
    ConnectAll();
    ASSERT_FALSE(HasFatalFailure());
    BindHost();
    ASSERT_FALSE(HasFatalFailure());
    Sim(0).ReportValue(0, "sadinpmode", "1,1,1");  // Mic
    // The gain of a line input has no effect and is not sent: the controller moves once the
    // unit's report has been taken in.
    ASSERT_TRUE(Wait([&] { return AdInput(0) == 1.0f; })) << "input mode " << AdInput(0);
    const std::string sOther = MicLevel(1);

    m_MidiBus.Feed(m_idHostOut, {0xB0, 0x09, 0x0A});
    // The wire carries 3 dB minus the gain.
    EXPECT_TRUE(Wait([&] { return MicLevel(0) == "1,1,-27.00"; }))
        << "the unit holds " << MicLevel(0) << "; " << Diagnose(0);
    EXPECT_EQ(m_MidiBus.Sent(m_idHostIn), (std::vector<std::vector<uint8_t>>{{0xB0, 0x09, 0x0A}}));
    EXPECT_EQ(MicLevel(1), sOther);
}

TEST_F(MidiE2e, C4AdditionalData_SurvivesASettingsFile)
{
    std::vector<uint8_t> vFile;
    NewCore();
    m_pCore->host.MakeMidi(&m_MidiBus);
    ASSERT_FALSE(HasFatalFailure());
    CMidiMaster* pMidi = m_pCore->host.GetMidiMaster();
    BindHost();  // the mode is stored with the ports it was used with
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(pMidi->SetMidiMode(1), VL_OK);
    uint8_t aData[4] = {1, 1, 3, 2};
    ASSERT_EQ(pMidi->SetAddMidi(4, aData), VL_OK);
    ASSERT_EQ(m_pCore->setup.SaveSetupToBytes(&vFile), VL_OK);
    m_pCore.reset();

    NewCore();
    m_pCore->host.MakeMidi(&m_MidiBus);
    ASSERT_FALSE(HasFatalFailure());
    pMidi = m_pCore->host.GetMidiMaster();
    ASSERT_EQ(pMidi->GetMidiMode(), 0u);
    CVlStream stream(vFile.data(), static_cast<uint32_t>(vFile.size()));
    ASSERT_EQ(m_pCore->setup.LoadSetup(&stream, &m_Sheet, false), VL_OK);
    EXPECT_EQ(pMidi->GetMidiMode(), 1u);
    EXPECT_EQ(pMidi->GetMidiInputID(nullptr), m_idHostOut);
    uint32_t nCount = 0;
    uint8_t* pData = nullptr;
    ASSERT_EQ(pMidi->GetAddMidi(&nCount, &pData), VL_OK);
    ASSERT_EQ(nCount, 4u);
    EXPECT_EQ(std::vector<uint8_t>(pData, pData + 4), (std::vector<uint8_t>{1, 1, 3, 2}));
}

}  // namespace
