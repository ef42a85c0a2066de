// The remote configuration: switches stored and normalised, range errors, default presets,
// copy and paste, the configuration callbacks and the front panel following "EuCon mon mode".
#include <gtest/gtest.h>

#include "tests/profile/PultFixture.h"

namespace {

// One configuration callback call; the equality compares the full switch record as well as the
// place, layer and switch.
struct CONF_EVENT {
    uint32_t what, place, layer, sw;
    SPultSwitch rec;
    bool operator==(const CONF_EVENT&) const = default;
};

class CConfRecorder : public IVlPultConfCallback {
public:
    void PultConfChanged(uint32_t what, uint32_t place, uint32_t layer, uint32_t sw, SPultSwitch rec) override
    {
        m_vEvents.push_back({what, place, layer, sw, rec});
    }
    std::vector<CONF_EVENT> m_vEvents;
};

// The record a cleared front-panel switch reads back: every field default except the standard on
// and off colours, as FrontFollowsEuConMonMode checks.
SPultSwitch EmptyFront()
{
    SPultSwitch rec;
    rec.onColour = kPultOnColour;
    rec.offColour = kPultOffColour;
    return rec;
}

// The constructor gives place 0 and the front place a client with no unit, so switch calls on them
// are accepted; place 5 gets none and is refused in OutOfRange.
class PultConfig : public CPultProfile, public testing::Test {
protected:
    PultConfig()
    {
        Pult().SetPlaceClient(0, true, nullptr);
        Pult().SetPlaceClient(PULT_FRONT_PLACE, true, nullptr);
    }
    // A failing GetSwitch fails the test, and the default record is returned.
    SPultSwitch Get(uint32_t place, uint32_t layer, uint32_t sw)
    {
        SPultSwitch rec;
        EXPECT_EQ(Pult().GetSwitch(place, layer, sw, &rec), VL_OK);
        return rec;
    }
};

TEST_F(PultConfig, SetSwitch_Normalises)
{
    const int32_t tb = Mon(kPidMonTBackActive, 0);
    const int32_t dim = Mon(kPidMonDimSpeakers, 0);
    const int32_t level = Mon(kPidMonSpeakerLevel, 0);
    const CVlColour red{200, 0, 0, 255};
    struct CASE {
        uint32_t place, sw;
        int32_t param;
        uint32_t mode, modeValue;
        uint32_t wantMode, wantValue;
        CVlColour wantOn;
    };
    // All cases write to layer 1. PULT_MODE_NONE is replaced by a mode taken from the parameter:
    // talkback becomes RAW with value 0, and dim becomes MULTI with value 2. LATCH given 9 keeps
    // LATCH with value 5. ONE_SHOT keeps its 7, and RAW drops its value to 0. Unbinding (-1)
    // clears the mode. On the front place it also resets the on colour. A Pult place keeps red
    // either way.
    const CASE aCases[] = {
        {0, 0, tb, PULT_MODE_NONE, 9, PULT_MODE_RAW, 0, red},
        {0, 0, dim, PULT_MODE_NONE, 9, PULT_MODE_MULTI, 2, red},
        {0, 0, dim, PULT_MODE_LATCH, 9, PULT_MODE_LATCH, 5, red},
        {0, 0, dim, PULT_MODE_ONE_SHOT, 7, PULT_MODE_ONE_SHOT, 7, red},
        {0, 0, dim, PULT_MODE_RAW, 7, PULT_MODE_RAW, 0, red},
        {0, 0, -1, PULT_MODE_LATCH, 5, PULT_MODE_NONE, 0, red},  // a Pult keeps the colours
        {0, 12, level, PULT_MODE_NONE, 0, PULT_MODE_NONE, 0, red},
        {0, 0, 99999, PULT_MODE_NONE, 3, PULT_MODE_NONE, 3, red},  // no definition: no mode
        {PULT_FRONT_PLACE, 13, level, PULT_MODE_NONE, 0, PULT_MODE_MULTI, 2, red},
        {PULT_FRONT_PLACE, 3, -1, PULT_MODE_LATCH, 5, PULT_MODE_NONE, 0, kPultOnColour},
    };
    for (const CASE& c : aCases) {
        SCOPED_TRACE(testing::Message()
                     << c.place << "/" << c.sw << " param " << c.param << " mode " << c.mode);
        SPultSwitch rec = Bound(c.param, c.mode, c.modeValue);
        rec.onColour = red;
        rec.offColour = red;
        ASSERT_EQ(Pult().SetSwitch(c.place, 1, c.sw, rec), VL_OK);
        const SPultSwitch got = Get(c.place, 1, c.sw);
        EXPECT_EQ(got.mode, c.wantMode);
        EXPECT_EQ(got.modeValue, c.wantValue);
        EXPECT_EQ(got.onColour, c.wantOn);
        // The parameter index is stored as given, even 99999 with no definition.
        EXPECT_EQ(got.param, c.param);
    }
}

TEST_F(PultConfig, OutOfRange)
{
    struct CASE {
        uint32_t place, layer, sw;
    };
    // Out of range here: place 256 layer 8, place 3 switch 13, place 0 layer 4, place 0 switch 13,
    // place 256 switch 14, and places 300, 16 and 5. Both GetSwitch and SetSwitch refuse each one.
    const CASE aCases[] = {{256, 8, 0},  {3, 0, 13},  {0, 4, 0},  {0, 0, 13},
                           {256, 0, 14}, {300, 0, 0}, {16, 0, 0}, {5, 0, 0}};  // place 5 has no client
    SPultSwitch rec;
    for (const CASE& c : aCases) {
        SCOPED_TRACE(testing::Message() << c.place << "/" << c.layer << "/" << c.sw);
        EXPECT_EQ(Pult().GetSwitch(c.place, c.layer, c.sw, &rec), VL_E_INVALIDARG);
        EXPECT_EQ(Pult().SetSwitch(c.place, c.layer, c.sw, rec), VL_E_INVALIDARG);
    }
    // SetLayerActive on place 300 reports VL_OK, while an out-of-range layer on a valid place is
    // refused.
    EXPECT_EQ(Pult().SetLayerActive(300, 0, true), VL_OK);
    EXPECT_EQ(Pult().SetLayerActive(0, 4, true), VL_E_INVALIDARG);
    EXPECT_FALSE(Pult().IsLayerActive(5, 0));
    EXPECT_EQ(Pult().SetDefaultSwitches(0, 4, -1), VL_E_INVALIDARG);
    EXPECT_EQ(Pult().SetDefaultSwitches(0, -1, 16), VL_E_INVALIDARG);
    EXPECT_EQ(Pult().SetDefaultSwitches(256, 8, -1), VL_E_INVALIDARG);
    EXPECT_EQ(Pult().SetDefaultSwitches(17, -1, -1), VL_E_INVALIDARG);

    const SPultSwitch recs[2]{};
    EXPECT_EQ(Pult().PasteLayer(0, 4, 2, recs), VL_E_INVALIDARG);
    EXPECT_EQ(Pult().PasteLayer(0, 0, 0, recs), VL_E_INVALIDARG);
    EXPECT_EQ(Pult().PasteLayer(0, 0, 2, nullptr), VL_E_INVALIDARG);
    // A place without a client is reported as not ready by PasteLayer, unlike the invalid-argument
    // result of GetSwitch and SetSwitch for the same place.
    EXPECT_EQ(Pult().PasteLayer(5, 0, 2, recs), VL_E_NOTREADY);
    EXPECT_EQ(Pult().PasteLayer(300, 0, 2, recs), VL_E_INVALIDARG);
    // n starts at 7 to show that a refused CopyLayer also sets the count to 0.
    uint32_t n = 7;
    EXPECT_EQ(Pult().CopyLayer(0, 4, &n), nullptr);
    EXPECT_EQ(n, 0u);
}

TEST_F(PultConfig, DefaultPresets_FillLayersWithExistingMonitors)
{
    AddMonitor(2, FORMAT_STEREO, {9, 10});
    AddMonitor(5, FORMAT_STEREO, {11, 12});
    // With every layer and monitor requested, layers 0 to 2 take monitors 0, 2 and 5 in ascending
    // order. Layer 3 stays inactive and empty because only three monitors exist.
    ASSERT_EQ(Pult().SetDefaultSwitches(0, -1, -1), VL_OK);
    const uint32_t aMonitors[] = {0, 2, 5};
    for (uint32_t l = 0; l < 3; ++l) {
        SCOPED_TRACE(l);
        const uint32_t m = aMonitors[l];
        EXPECT_TRUE(Pult().IsLayerActive(0, l));
        EXPECT_EQ(Get(0, l, 12).param, Mon(kPidMonSpeakerLevel, m));
        EXPECT_EQ(Get(0, l, 12).mode, PULT_MODE_NONE);
        EXPECT_EQ(Get(0, l, 0).param, static_cast<int32_t>(ElemIndex(m_aMon[m], 0, ELEM_PAR_ACTIVE)));
        EXPECT_EQ(Get(0, l, 1).param, -1);  // one speaker set only
        EXPECT_EQ(Get(0, l, 3).param, static_cast<int32_t>(ElemIndex(m_aSrc[m], 0, ELEM_PAR_ACTIVE)));
        EXPECT_EQ(Get(0, l, 6).param, Mon(kPidMonReferenceLock, m));
        EXPECT_EQ(Get(0, l, 7).param, Mon(kPidMonDimSpeakers, m));
        EXPECT_EQ(Get(0, l, 9).param, Mon(kPidMonMuteSpeakers, m));
        // Both talkback switches (8 as RAW, and 11) use monitor 0's talkback in every layer,
        // whichever monitor the layer shows.
        EXPECT_EQ(Get(0, l, 8).param, Mon(kPidMonTBackActive, 0));
        EXPECT_EQ(Get(0, l, 8).mode, PULT_MODE_RAW);
        EXPECT_EQ(Get(0, l, 11).param, Mon(kPidMonTBackActive, 0));
        EXPECT_EQ(Get(0, l, 10), SPultSwitch{});
    }
    EXPECT_FALSE(Pult().IsLayerActive(0, 3));
    for (uint32_t sw = 0; sw < PULT_SWITCHES; ++sw)
        EXPECT_EQ(Get(0, 3, sw), SPultSwitch{}) << sw;

    // One layer, one monitor.
    ASSERT_EQ(Pult().SetDefaultSwitches(0, 3, 2), VL_OK);
    EXPECT_EQ(Get(0, 3, 12).param, Mon(kPidMonSpeakerLevel, 2));
}

TEST_F(PultConfig, FrontFollowsEuConMonMode)
{
    AddMonitor(1, FORMAT_STEREO, {9, 10});
    // In mode 1 the monitor fills front layers 0 to 3, and each layer's encoder switch 13 takes
    // that layer's colour from pPultLayerColours.
    SetMon(kPidMonEuConMode, 1, 1.0f);  // "Control Room": layers 0..3 on monitor 1
    for (uint32_t l = 0; l < 4; ++l) {
        EXPECT_TRUE(Pult().IsLayerActive(256, l)) << l;
        EXPECT_EQ(Get(256, l, 13).param, Mon(kPidMonSpeakerLevel, 1)) << l;
        EXPECT_EQ(Get(256, l, 13).onColour, pPultLayerColours[l]) << l;
    }
    EXPECT_EQ(Get(256, 0, 7).param, static_cast<int32_t>(ElemIndex(m_aMon[1], 0, ELEM_PAR_ACTIVE)));
    EXPECT_EQ(Get(256, 1, 7).param, static_cast<int32_t>(ElemIndex(m_aSrc[1], 0, ELEM_PAR_ACTIVE)));
    EXPECT_EQ(Get(256, 2, 7).param, Mon(kPidMonDimSpeakers, 1));
    EXPECT_EQ(Get(256, 2, 5).param, Mon(kPidMonTBackActive, 0));
    const SPultSwitch layer0Encoder = Get(256, 0, 13);

    // A new mode on the same monitor moves the encoder record unchanged to layer 5. Layers 0 to 3
    // are deactivated and every switch on them reads EmptyFront.
    SetMon(kPidMonEuConMode, 1, 3.0f);  // "Monitor B": layer 0 moves to layer 5
    EXPECT_TRUE(Pult().IsLayerActive(256, 5));
    EXPECT_EQ(Get(256, 5, 13), layer0Encoder);
    for (uint32_t l = 0; l < 4; ++l) {
        EXPECT_FALSE(Pult().IsLayerActive(256, l)) << l;
        for (uint32_t sw = 0; sw < PULT_FRONT_SWITCHES; ++sw)
            EXPECT_EQ(Get(256, l, sw), EmptyFront()) << l << "/" << sw;
    }

    SetMon(kPidMonEuConMode, 1, 0.0f);  // "None": the layer goes
    EXPECT_FALSE(Pult().IsLayerActive(256, 5));
    EXPECT_EQ(Get(256, 5, 13), EmptyFront());
}

TEST_F(PultConfig, FrontDefaults_ByEuConMonMode)
{
    AddMonitor(3, FORMAT_STEREO, {9, 10});
    SetMon(kPidMonEuConMode, 3, 4.0f);  // "Monitor C": layer 6
    // The test clears layer 6 by hand, so the defaults below must rebuild it from the mode alone.
    Pult().SetLayerActive(256, 6, false);
    Pult().SetSwitch(256, 6, 13, SPultSwitch{});
    ASSERT_EQ(Pult().SetDefaultSwitches(256, -1, 0), VL_OK);
    EXPECT_TRUE(Pult().IsLayerActive(256, 6));
    EXPECT_EQ(Get(256, 6, 13).param, Mon(kPidMonSpeakerLevel, 3));
    // No monitor is in mode 1 here, so the control-room layer 0 is not activated.
    EXPECT_FALSE(Pult().IsLayerActive(256, 0));  // no monitor in the control room
}

TEST_F(PultConfig, CopyThenPasteReproducesALayer)
{
    ASSERT_EQ(Pult().SetDefaultSwitches(0, 0, 0), VL_OK);
    SPultSwitch latch = Bound(Mon(kPidMonDimSpeakers, 0), PULT_MODE_LATCH);
    latch.onColour = {1, 2, 3, 4};
    Pult().SetSwitch(0, 0, 7, latch);
    uint32_t n = 0;
    // CopyLayer returns a new[] array the caller frees with delete[]; n receives its length.
    SPultSwitch* recs = Pult().CopyLayer(0, 0, &n);
    ASSERT_NE(recs, nullptr);
    ASSERT_EQ(n, PULT_SWITCHES);
    // The pasted layer 2 reproduces layer 0 switch by switch, including the latch mode and custom
    // colour.
    EXPECT_EQ(Pult().PasteLayer(0, 2, n, recs), VL_OK);
    delete[] recs;
    for (uint32_t sw = 0; sw < PULT_SWITCHES; ++sw)
        EXPECT_EQ(Get(0, 2, sw), Get(0, 0, sw)) << sw;

    recs = Pult().CopyLayer(256, 7, &n);
    // A front layer copies PULT_FRONT_SWITCHES records, one more than a Pult place has.
    EXPECT_EQ(n, PULT_FRONT_SWITCHES);
    // A Pult place takes the first 13; the 14th is refused and skipped.
    EXPECT_EQ(Pult().PasteLayer(0, 1, n, recs), VL_OK);
    delete[] recs;
}

TEST_F(PultConfig, Callbacks)
{
    CConfRecorder rec[17];
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(Pult().SetPultConfCallback(&rec[i]), i + 1);
    EXPECT_EQ(Pult().SetPultConfCallback(&rec[16]), 0u);
    EXPECT_EQ(Pult().SetPultConfCallback(nullptr), 0u);
    EXPECT_FALSE(Pult().ReleasePultConfCallback(0));
    EXPECT_FALSE(Pult().ReleasePultConfCallback(17));
    // Handles 0 and 17 are refused. Releasing 2 to 16 leaves only rec[0] registered, so rec[1]
    // hears nothing below.
    for (int32_t h = 2; h <= 16; ++h)
        EXPECT_TRUE(Pult().ReleasePultConfCallback(h));

    m_vEdited.clear();
    const int32_t dim = Mon(kPidMonDimSpeakers, 0);
    Pult().SetSwitch(0, 1, 4, Bound(dim));
    Pult().SetLayerActive(0, 1, true);
    Pult().SetLayerActive(0, 1, true);  // no change: nobody told
    // The switch event carries the normalised record (MULTI, value 2). The layer event carries the
    // layer with switch 0 and an empty record, and the repeated activation adds no event.
    const std::vector<CONF_EVENT> want = {
        {PULT_CHANGE_SWITCH, 0, 1, 4, Bound(dim, PULT_MODE_MULTI, 2)},
        {PULT_CHANGE_LAYER, 0, 1, 0, SPultSwitch{}},
    };
    EXPECT_EQ(rec[0].m_vEvents, want);
    EXPECT_TRUE(rec[1].m_vEvents.empty());
    // Each of the two real changes passes true to the edit callback; the repeated activation
    // passes nothing.
    EXPECT_EQ(m_vEdited, (std::vector<bool>{true, true}));
}

TEST_F(PultConfig, VanishedParameter_ClearsItsSwitches)
{
    CFakeVlParams& pen = Keep(MakePen());
    Pult().AttachPlace(0, true, &pen);
    Pult().SetLayerActive(0, 0, true);
    const uint32_t dim = Index(kPidMonDimSpeakers, 0);
    Pult().SetSwitch(0, 0, 7, Bound(static_cast<int32_t>(dim)));
    Pult().SetSwitch(0, 2, 7, Bound(static_cast<int32_t>(dim)));
    Pult().SetSwitch(0, 2, 6, Bound(Mon(kPidMonDimSpeakers, 1)));
    // The monitor goes: its rows are no longer present, which is told as a change of
    // availability, so every layer is looked at.
    Groups().RemoveGroup(m_aMon[0], false);
    // Removing monitor 0 clears the switches bound to its dim parameter in layers 0 and 2, while
    // layer 2's binding to monitor 1 stays.
    EXPECT_EQ(Get(0, 0, 7), SPultSwitch{});
    EXPECT_EQ(Get(0, 2, 7), SPultSwitch{});
    EXPECT_EQ(Get(0, 2, 6).param, Mon(kPidMonDimSpeakers, 1));
}

}  // namespace
