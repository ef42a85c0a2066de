// The LYRAST front panel as a remote: layer banks, colour lamps, the encoder ring, position
// lamps of a muted monitor and the meters' channels.
#include <gtest/gtest.h>

#include "app/profile/remotes/CLyraStFpClient.h"
#include "tests/profile/PultFixture.h"

namespace {

// Drives CLyraStFpClient, the client the pult uses at its front place, through a fake unit: the
// tests press keys and change monitor parameters, then read back the colours and values the client
// wrote to that unit. Attach makes a panel, keeps it alive in the fixture and attaches it at the
// front place; Lamp and SwitchLamp read one lamp's or switch lamp's colour, and Key sends a press
// and a release. A layer must be made active on the front place before the client has a current
// layer, and switches are bound with SetSwitch before the lamps that show them are checked.
constexpr float kMuteRgb = 11468800.0f;  // (175, 0, 0)
constexpr float kOffRgb = 4934475.0f;    // (75, 75, 75)
constexpr float kOnRgb = 51200.0f;       // (0, 200, 0)
constexpr float kLayer0Rgb = 25800.0f;   // (0, 100, 200)
constexpr float kLayer0At60 = 15481.0f;  // (0, 60, 121)

class FrontPanelClient : public CPultProfile, public testing::Test {
protected:
    // master and remote go to MakePanel; the panel is live only with both on, as the last tests
    // show.
    CFakeVlParams& Attach(bool master = true, bool remote = true)
    {
        m_pPanel = &Keep(MakePanel(master, remote));
        EXPECT_EQ(Pult().AttachPlace(PULT_FRONT_PLACE, true, m_pPanel), VL_OK);
        return *m_pPanel;
    }
    CLyraStFpClient& Client() { return *Pult().FrontClient(); }
    // Lamps are read by channel of kPidLedColour; 24 to 36 form the encoder ring and 37 onwards
    // the layer lamps used below.
    float Lamp(uint32_t ch) { return UnitValue(*m_pPanel, kPidLedColour, ch); }
    float SwitchLamp(uint32_t sw) { return UnitValue(*m_pPanel, kPidSwitchLedColour, sw); }
    // A full key stroke: the client acts on the pair, not on the press alone.
    void Key(uint32_t key)
    {
        Press(*m_pPanel, key, true);
        Press(*m_pPanel, key, false);
    }
    // Layer 0 on monitor m's level, with the colour of layer 0.
    void BindEncoder(uint32_t layer, uint32_t monitor)
    {
        // Binds switch 13 of the given layer to monitor's speaker level and lights it in the first
        // layer colour.
        SPultSwitch rec = Bound(Mon(kPidMonSpeakerLevel, monitor));
        rec.onColour = pPultLayerColours[0];
        ASSERT_EQ(Pult().SetSwitch(PULT_FRONT_PLACE, layer, 13, rec), VL_OK);
    }
    CFakeVlParams* m_pPanel = nullptr;
};

TEST_F(FrontPanelClient, LayerKeys_SwitchBanks)
{
    Attach();
    Pult().SetLayerActive(PULT_FRONT_PLACE, 0, true);
    Pult().SetLayerActive(PULT_FRONT_PLACE, 5, true);
    ASSERT_EQ(Client().CurrentLayer(), 0u);
    struct STEP {
        uint32_t key;
        uint32_t layer;
    };
    // With layers 0 and 5 active, key 8 moves to 5, key 9 back to 0 and key 10 leaves the layer as
    // it is; each step starts from the layer the one before left.
    for (const STEP& s : {STEP{8, 5}, STEP{9, 0}, STEP{10, 0}, STEP{10, 0}, STEP{8, 5}, STEP{10, 5}}) {
        Key(s.key);
        EXPECT_EQ(Client().CurrentLayer(), s.layer) << "key " << s.key;
    }
    // Only monitor layers: "Speaker" stays where it is.
    Pult().SetLayerActive(PULT_FRONT_PLACE, 0, false);
    Pult().SetLayerActive(PULT_FRONT_PLACE, 4, true);
    Key(9);
    EXPECT_EQ(Client().CurrentLayer(), 5u);
    // No layer at all: none current, "Action" dark.
    Pult().SetLayerActive(PULT_FRONT_PLACE, 4, false);
    Pult().SetLayerActive(PULT_FRONT_PLACE, 5, false);
    EXPECT_EQ(Client().CurrentLayer(), CLyraStFpClient::NO_LAYER);
    EXPECT_EQ(SwitchLamp(10), 0.0f);
}

TEST_F(FrontPanelClient, EncoderRing)
{
    Attach();
    Pult().SetLayerActive(PULT_FRONT_PLACE, 0, true);
    const uint32_t level = Index(kPidMonSpeakerLevel, 0);
    struct CASE {
        float level;
        std::vector<float> lamps;  // 13
    };
    // Ring at a level of 0: eleven lamps in full layer colour, the twelfth dimmed to kLayer0At60
    // and the last dark.
    std::vector<float> atZero(11, kLayer0Rgb);
    atZero.push_back(kLayer0At60);
    atZero.push_back(0.0f);
    const CASE aCases[] = {
        {0.0f, atZero},
        {12.0f, std::vector<float>(13, kLayer0Rgb)},
        {-100.0f, std::vector<float>(13, 0.0f)},
    };
    SetIndex(level, -50.0f);
    BindEncoder(0, 0);
    for (const CASE& c : aCases) {
        SCOPED_TRACE(c.level);
        SetIndex(level, c.level);
        std::vector<float> got;
        // Reads the thirteen ring lamps, 24 to 36.
        for (uint32_t i = 0; i < 13; ++i)
            got.push_back(Lamp(24 + i));
        EXPECT_EQ(got, c.lamps);
    }
}

TEST_F(FrontPanelClient, MutedMonitorPaintsItsLamps)
{
    Attach();
    SetMon(kPidMonEuConMode, 0, 1.0f);  // "Control Room": fills layers 0..3
    Pult().SetLayerActive(PULT_FRONT_PLACE, 0, true);
    ASSERT_EQ(Client().CurrentLayer(), 0u);
    EXPECT_EQ(Lamp(37), kLayer0Rgb);
    // The lamps follow the mute at once, with no key press and no repaint asked for.
    SetMon(kPidMonMuteSpeakers, 0, 1.0f);
    EXPECT_EQ(Lamp(37), kMuteRgb);
    EXPECT_EQ(Lamp(22), kMuteRgb);
    EXPECT_EQ(Lamp(41), kLayer0Rgb);  // lamp 4 keeps the layer colour
    EXPECT_EQ(Lamp(23), 0.0f);
    for (uint32_t ch : {38u, 39u, 40u})
        EXPECT_EQ(Lamp(ch), 0.0f) << ch;
}

TEST_F(FrontPanelClient, SwitchLamps)
{
    Attach();
    Pult().SetLayerActive(PULT_FRONT_PLACE, 3, true);
    const uint32_t dim = Index(kPidMonDimSpeakers, 0);
    SPultSwitch rec = Bound(static_cast<int32_t>(dim));
    rec.onColour = kPultOnColour;
    rec.offColour = kPultOffColour;
    Pult().SetSwitch(PULT_FRONT_PLACE, 3, 6, rec);
    // Paints layer 3's switch lamps; only switch 6 is bound there.
    Client().ShowLayer(3, true);
    EXPECT_EQ(SwitchLamp(5), 0.0f);  // unbound
    EXPECT_EQ(SwitchLamp(6), kOffRgb);
    SetIndex(dim, 1.0f);
    EXPECT_EQ(SwitchLamp(6), kOnRgb);
}

TEST_F(FrontPanelClient, MeterSourcesOfTheActiveSpeakerSet)
{
    struct CASE {
        uint32_t fmt;
        std::vector<uint32_t> ports;
        float a, b;
    };
    // A stereo set on ports 5 and 6 gives meter channels 2053 and 2054; a mono set on port 7 fills
    // both meters with 2055. In both cases each value is 2048 above its port.
    const CASE aCases[] = {{FORMAT_STEREO, {5, 6}, 2053.0f, 2054.0f}, {FORMAT_MONO, {7}, 2055.0f, 2055.0f}};
    Attach();
    Pult().SetLayerActive(PULT_FRONT_PLACE, 0, true);
    // Each case adds a new monitor, numbered from 1, and binds the encoder to it.
    uint32_t m = 1;
    for (const CASE& c : aCases) {
        SCOPED_TRACE(m);
        AddMonitor(m, c.fmt, c.ports);
        BindEncoder(0, m);
        Key(10);  // "Action" repaints the layer, meters included
        EXPECT_EQ(UnitValue(*m_pPanel, kPidFrontPpmChan, 16), c.a);
        EXPECT_EQ(UnitValue(*m_pPanel, kPidFrontPpmChan, 17), c.b);
        ++m;
    }
}

TEST_F(FrontPanelClient, LiveOnlyWithMasterAndRemote)
{
    // Master on, remote off: the panel is attached but not live.
    CFakeVlParams& panel = Attach(true, false);
    Pult().SetLayerActive(PULT_FRONT_PLACE, 0, true);
    BindEncoder(0, 0);
    EXPECT_EQ(UnitValue(panel, kPidMaster), 1.0f);
    // From here on any write to the panel lands in m_vSetCalls, which must stay empty while the
    // panel is not live.
    panel.m_vSetCalls.clear();
    Key(10);
    Press(panel, 7, true);
    // A monitor muted or unmuted paints no layer lamps on a panel that is not live.
    SetMon(kPidMonMuteSpeakers, 0, 1.0f);
    SetMon(kPidMonMuteSpeakers, 0, 0.0f);
    EXPECT_TRUE(panel.m_vSetCalls.empty());

    // "Remote" on repaints everything, forced.
    panel.UnitReports(panel.IndexOf(kPidRemote), 1.0f);
    EXPECT_EQ(UnitValue(panel, kPidFrontPpmChan, 16), 2051.0f);
    bool forced = false;
    for (const auto& call : panel.m_vSetCalls)
        forced = forced || (call.index == panel.IndexOf(kPidLedColour, 37) && call.forceNumeric);
    EXPECT_TRUE(forced);

    // A master that is already on is not written again; detaching asks the unit to let go.
    Pult().AttachPlace(PULT_FRONT_PLACE, false, &panel);
    EXPECT_EQ(UnitValue(panel, kPidMaster), 0.0f);
    // Detaching also takes the client's listener off the panel.
    EXPECT_EQ(panel.m_Listeners.Count(), 0u);
}

TEST_F(FrontPanelClient, Handle_ReleasedAtTheUnitThatHoldsIt)
{
    // Two panels on one client: attaching b moves the single listener from a to b.
    auto a = MakePanel();
    auto b = MakePanel();
    {
        CLyraStFpClient client(&Mon(), &Groups());
        client.Attach(a.get(), true);
        client.Attach(b.get(), true);
        EXPECT_EQ(a->m_Listeners.Count(), 0u);
        EXPECT_EQ(b->m_Listeners.Count(), 1u);
        // No current layer: the "Level" of a missing layer is not read.
        EXPECT_EQ(client.ShowLayer(CLyraStFpClient::NO_LAYER, true), VL_OK);
    }
    // Destroying the client releases the listener on b, the unit it holds at that moment.
    EXPECT_EQ(b->m_Listeners.Count(), 0u);
    // A report after the release reaches no listener.
    b->UnitReports(b->IndexOf(kPidRemote), 1.0f);
}

}  // namespace
