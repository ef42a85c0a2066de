// The monitor strip in the real monitor section: its lay-out from the profile, what its
// controls write (reached by clicks and typing), and how it follows the profile's reports.

#include "tests/gui_monitor/MonSectionFixture.h"

namespace montest {
namespace {

// --- Lay-out --------------------------------------------------------------------------------

struct LAYOUT_CASE {
    // Suffix of the generated test name; the naming lambda passes it through unchanged, so it must
    // consist of letters, digits and underscores only.
    const char* pName;
    // How many output sets the monitor gets: each is a mono set named "Out 1", "Out 2" and so on,
    // on channel k+1.
    uint32_t nOutputs;
    // How many fold-downs go into the monitor's fold list; with zero, Monitor adds no fold list
    // group at all.
    uint32_t nFolds;
    // When set, the unit refuses the value 1 of its eq availability row before the section opens,
    // and the strip is expected to offer neither the delay knob nor the "Eq >>" button.
    bool bEqRefused;
    uint32_t nOutputRows;
    uint32_t nFoldRows;
    // Expected side-by-side placement of fold-downs and outputs; the check that fold-downs start
    // below the outputs runs only when this is false.
    bool bBeside;
};

// Each case builds its own profile on a fresh fixture, so cases do not share groups or recorded
// writes.
class MonStripLayout : public MonSectionFixture, public ::testing::WithParamInterface<LAYOUT_CASE> {};

// Lays out one strip per table row and compares the row counts the strip chose for outputs and
// fold-downs, then checks that every button list fits inside the strip.
TEST_P(MonStripLayout, OutputsAndFoldDownsShareTheRowsTheDelayLeaves)
{
    const LAYOUT_CASE& c = GetParam();
    // This must happen before OpenSection: the strip reads the capability only when it is laid
    // out.
    if (c.bEqRefused) {
        uint32_t i = 0;
        ASSERT_EQ(m_pUnit->GetParamIndex(kPidEqAvailable, 0, &i), PR_DONE);
        m_pUnit->SetCapsForValue(i, 1.0f, PR_NOT_PRESENT);
    }
    // One stereo source is enough, since only the outputs, fold-downs and delay compete for rows.
    const uint32_t src = Set(L"Src", GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {20, 21});
    std::vector<uint32_t> outputs, folds;
    for (uint32_t k = 0; k < c.nOutputs; ++k)
        outputs.push_back(
            Set((L"Out " + std::to_wstring(k + 1)).c_str(), GROUP_TYPE_OUTPUT_SET, FORMAT_MONO, {k + 1}));
    // FoldDown yields VL_INVALID_ID if the profile cannot make one; that id would then go into the
    // list as it is.
    for (uint32_t k = 0; k < c.nFolds; ++k)
        folds.push_back(FoldDown((L"Fd " + std::to_wstring(k + 1)).c_str()));
    Monitor(L"Room", 0, {src}, outputs, folds);
    EnableMonitor();
    OpenSection();
    CMonStrip* s = Strip();
    ASSERT_NE(s, nullptr);

    // For example "TwoOutputsEightFolds" expects 2 output rows and 4 fold rows, while the same two
    // outputs with nine fold-downs and eq refused expect 2 and 9.
    EXPECT_EQ(s->GetOutputRows(), c.nOutputRows);
    EXPECT_EQ(s->GetFoldDownRows(), c.nFoldRows);
    EXPECT_EQ(s->FoldDownsBeside(), c.bBeside);
    // The delay follows eq availability: refusing eq removes the delay as well as button 3.
    EXPECT_EQ(s->IsDelayAvail(), !c.bEqRefused);
    EXPECT_EQ(s->GetFunctionButtons()->GetButtonAvail(3), !c.bEqRefused);
    EXPECT_EQ(OnFrame(s->GetDelayKnob()->GetKnob()), !c.bEqRefused);
    // A single output cannot be switched.
    EXPECT_EQ(s->GetOutputButtons()->GetButtonAvail(0), c.nOutputs >= 2);
    // Unavailable here also means taken off the frame, not only disabled.
    EXPECT_EQ(OnFrame(s->GetOutputButtons()->GetButton(0)), c.nOutputs >= 2);
    // The four labels stay the same whether or not "Eq >>" is available.
    EXPECT_EQ(Texts(s->GetFunctionButtons()), (std::vector<std::string>{"Dim", "Cut", "Ref", "Eq >>"}));

    // Every list stays inside the strip.
    CRect strip;
    s->GetGroupSize(strip);
    for (CButArr* pArr : {s->GetOutputButtons(), s->GetFoldDownButtons(), s->GetSourceButtons(),
                          s->GetModeButtons(), s->GetFunctionButtons(), s->GetSpeakerButtons()}) {
        CRect r;
        pArr->GetGroupSize(r);
        // The list's background title names the failing list in the message.
        EXPECT_LE(r.bottom, strip.bottom) << c.pName << " " << pArr->GetBackground()->GetTitle();
        EXPECT_LE(r.right, strip.right) << c.pName << " " << pArr->GetBackground()->GetTitle();
    }
    // Fold-downs below the outputs do not cover them.
    if (c.nFolds > 0 && c.nOutputs >= 2 && !c.bBeside) {
        CRect out, fold;
        s->GetOutputButtons()->GetGroupSize(out);
        s->GetFoldDownButtons()->GetGroupSize(fold);
        // Touching edges pass: the output block may end exactly where the fold-downs begin.
        EXPECT_LE(out.bottom, fold.top) << c.pName;
    }
}

// The named arguments of each row follow the field order of LAYOUT_CASE.
INSTANTIATE_TEST_SUITE_P(Rows, MonStripLayout,
                         ::testing::Values(
                             // With the delay 10 rows; one output more than one takes a row.
                             LAYOUT_CASE{"OneOutputNineFolds", 1, 9, false, 1, 9, false},
                             LAYOUT_CASE{"TwoOutputsEightFolds", 2, 8, false, 2, 4, false},
                             LAYOUT_CASE{"FiveOutputsSixFolds", 5, 6, false, 5, 3, false},
                             LAYOUT_CASE{"NineOutputsNineFolds", 9, 9, false, 9, 9, true},
                             // Without delay 12 rows.
                             LAYOUT_CASE{"EqRefusedTwoOutputsNineFolds", 2, 9, true, 2, 9, false}),
                         [](const ::testing::TestParamInfo<LAYOUT_CASE>& info) {
                             return std::string(info.param.pName);
                         });

// A multichannel set gets numbered speaker buttons, a stereo set the short names of its format's
// roles, and switching outputs relabels them.
TEST_F(MonSectionFixture, SpeakerButtons_NameTheRolesOfTheFormatOrNumberAMultiSet)
{
    const uint32_t src = Set(L"Src", GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {20, 21});
    const uint32_t multi = Set(L"Multi", GROUP_TYPE_OUTPUT_SET, FORMAT_MULTI, {1, 2, 3});
    const uint32_t stereo = Set(L"Stereo", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {4, 5});
    const uint32_t mon = Monitor(L"Room", 0, {src}, {multi, stereo});
    EnableMonitor();
    OpenSection();
    ASSERT_NE(Strip(), nullptr);
    // Monitor switches its first output on, so the buttons come from the multi set: one per
    // channel, numbered from 1.
    EXPECT_EQ(Texts(Strip()->GetSpeakerButtons()), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Strip()->GetFaderStrip()->GetNameField(0)->getText(), std::string("Multi"));

    // A click on the second output switches the monitor over; the strip follows.
    ClickButton(Strip()->GetOutputButtons(), 1);
    // The click writes the active flag of element 1 of the monitor group, which is the stereo set.
    EXPECT_EQ(Read(ElemIndex(mon, 1, ELEM_PAR_ACTIVE)), 1.0f);
    EXPECT_EQ(Strip()->GetActiveSetId(), static_cast<int32_t>(stereo));
    // The expected labels come from the profile's format table: each role short name of each
    // FORMAT_STEREO entry, in table order.
    uint32_t n = 0;
    const CHAN_FRM* f = Groups().GetFormats(&n);
    std::vector<std::string> roles;
    for (uint32_t i = 0; i < n; ++i)
        if (f[i].code == FORMAT_STEREO)
            for (uint32_t r = 0; r < f[i].chans; ++r)
                roles.push_back(CConversions::WString2String(f[i].roles[r].shortName));
    EXPECT_EQ(Texts(Strip()->GetSpeakerButtons()), roles);
    // Name field 0 shows whichever output set is active, so it moves from "Multi" to "Stereo".
    EXPECT_EQ(Strip()->GetFaderStrip()->GetNameField(0)->getText(), std::string("Stereo"));
}

// --- Writes ---------------------------------------------------------------------------------

class MonStripWrites : public MonSectionFixture {
protected:
    // Four stereo sources on channels 20 to 27 in pairs, one stereo output on 1 and 2, with source
    // 0 switched on before the section opens, so the strip starts with exactly one active source.
    void SetUp() override
    {
        for (uint32_t k = 0; k < 4; ++k)
            m_aSrc[k] = Set((L"Src " + std::to_wstring(k + 1)).c_str(), GROUP_TYPE_INPUT_SET, FORMAT_STEREO,
                            {20 + 2 * k, 21 + 2 * k});
        m_nSet = Set(L"Main", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {1, 2});
        m_nMon = Monitor(L"Room", 0, {m_aSrc[0], m_aSrc[1], m_aSrc[2], m_aSrc[3]}, {m_nSet});
        // m_nSources was filled by Monitor with the id of the source list group.
        SetElem(m_nSources, 0, ELEM_PAR_ACTIVE, 1.0f);
        EnableMonitor();
        OpenSection();
        ASSERT_NE(Strip(), nullptr);
    }
    uint32_t m_aSrc[4] = {};
    uint32_t m_nSet = 0;
    uint32_t m_nMon = 0;
};

TEST_F(MonStripWrites, FunctionButtons_WriteTheirParameterAndShowTheStoredValue)
{
    const struct {
        uint32_t nButton;
        uint32_t nId;
    } aCases[] = {{0, kPidMonDimSpeakers}, {1, kPidMonMuteSpeakers}, {2, kPidMonReferenceLock}};
    for (const auto& c : aCases) {
        CButArr* pArr = Strip()->GetFunctionButtons();
        // Mark taken just before the click, so Writes returns only what this click caused.
        const size_t mark = Mark();
        ClickButton(pArr, c.nButton);
        // Exactly one write: the parameter set to 1, with neither hold nor force.
        EXPECT_EQ(Writes(mark), (std::vector<MON_WRITE>{{MonIndex(c.nId), 1.0f, false, false}})) << c.nId;
        EXPECT_EQ(Read(MonIndex(c.nId)), 1.0f) << c.nId;
        EXPECT_TRUE(Strip()->GetFunctionButtons()->GetButtonVal(c.nButton)) << c.nId;
    }
    // The reference lock holds the level.
    EXPECT_FALSE(Strip()->GetFaderStrip()->GetFader()->getEnabled());
    // A report from the profile is shown as well.
    SetMon(kPidMonDimSpeakers, 0.0f);
    // SetMon writes to the processing directly, so the button follows a report, not a click.
    EXPECT_FALSE(Strip()->GetFunctionButtons()->GetButtonVal(0));
}

// A unit that stops being ready disables its strip; a reference-lock report meanwhile does not
// hand the fader back, the unit ready again does.
TEST_F(MonStripWrites, AStripOfAUnitNotReadyKeepsItsFaderOffWhateverTheReferenceLockSays)
{
    // Serial of a default-constructed spec; the test relies on it being the key of the fixture's
    // unit.
    const std::wstring key = MAIN_UNIT_SPEC{}.serial;
    ASSERT_TRUE(Strip()->GetFaderStrip()->GetFader()->getEnabled());
    m_Invent.ReportStatus(key, VL_STATUS_NOT_RESPONDING);
    ASSERT_FALSE(Strip()->GetFaderStrip()->GetFader()->getEnabled());
    // With value 1 the lock would hold the fader anyway; with value 0 it would otherwise release
    // it, and the unit's status must still win.
    for (float ref : {1.0f, 0.0f}) {
        SetMon(kPidMonReferenceLock, ref);
        EXPECT_FALSE(Strip()->GetFaderStrip()->GetFader()->getEnabled()) << "reference lock " << ref;
        EXPECT_FALSE(Strip()->GetFaderStrip()->GetGainField()->getEnabled()) << "reference lock " << ref;
    }
    m_Invent.ReportStatus(key, VL_STATUS_READY);
    // Strip is fetched again because the status change may have rebuilt the strips.
    ASSERT_NE(Strip(), nullptr);
    EXPECT_TRUE(Strip()->GetFaderStrip()->GetFader()->getEnabled());
}

// "Sum" makes the source list summed, and only then is "All" offered; "All" switches every source
// on with writes chained so the processing runs one pass.
TEST_F(MonStripWrites, SumThenAll_SwitchesEverySourceOnInOneProcessingPass)
{
    CButArr* pMode = Strip()->GetModeButtons();
    // Button 1 is "All", unavailable while the source list is switched.
    EXPECT_FALSE(pMode->GetButtonAvail(1));
    ClickButton(pMode, 0);
    EXPECT_EQ(Groups().GetGroup(m_nSources, nullptr)->mode, static_cast<uint32_t>(GROUP_MODE_SUMMED));
    ASSERT_TRUE(Strip()->GetModeButtons()->GetButtonAvail(1));
    EXPECT_TRUE(Strip()->GetModeButtons()->GetButtonVal(0));

    const size_t mark = Mark();
    ClickButton(Strip()->GetModeButtons(), 1);
    std::vector<MON_WRITE> expected;
    for (uint32_t k = 0; k < 4; ++k)
        expected.push_back({ElemIndex(m_nSources, k, ELEM_PAR_ACTIVE), 1.0f, k < 3, true});
    EXPECT_EQ(Writes(mark), expected);
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_TRUE(Strip()->GetSourceButtons()->GetButtonVal(k)) << k;

    // Switched again by the profile: "Sum" released, "All" gone.
    ASSERT_EQ(Groups().SetGroupMode(m_nSources, GROUP_MODE_SWITCHED, false), VL_OK);
    EXPECT_FALSE(Strip()->GetModeButtons()->GetButtonVal(0));
    EXPECT_FALSE(Strip()->GetModeButtons()->GetButtonAvail(1));
}

TEST_F(MonStripWrites, MixStrips_ButtonZeroSwitchesTheSourceAndTheGainTextIsSteppedAndClamped)
{
    // Button 2 writes the show-mix parameter; one mix strip per source, four here.
    ClickButton(Strip()->GetModeButtons(), 2);  // "Exp>>"
    EXPECT_EQ(Read(MonIndex(kPidMonShowSrcMix)), 1.0f);
    CVlStripArr* pMix = Strip()->GetSourceStrips();
    ASSERT_EQ(pMix->GetNumStrips(), 4u);
    EXPECT_EQ(Texts(Strip()->GetModeButtons())[2], "Exp>>");
    EXPECT_TRUE(Strip()->GetModeButtons()->GetButtonVal(2));

    const uint32_t nActive = ElemIndex(m_nSources, 0, ELEM_PAR_ACTIVE);
    // Source 0 is on: its button 0 is released; pressing switches it off, releasing on.
    EXPECT_FALSE(pMix->GetButtons(0)->GetButtonVal(0));
    size_t mark = Mark();
    ClickButton(pMix->GetButtons(0), 0);
    EXPECT_EQ(Writes(mark), (std::vector<MON_WRITE>{{nActive, 0.0f, false, false}}));
    // The strip is looked up again since a write may rebuild the mix strips.
    EXPECT_TRUE(Strip()->GetSourceStrips()->GetButtons(0)->GetButtonVal(0));
    mark = Mark();
    ClickButton(Strip()->GetSourceStrips()->GetButtons(0), 0);
    EXPECT_EQ(Writes(mark), (std::vector<MON_WRITE>{{nActive, 1.0f, false, false}}));

    const uint32_t nLevel = ElemIndex(m_nSources, 1, ELEM_PAR_LEVEL);
    PARAM_DEF def;
    ASSERT_EQ(Mon().GetParamDef(nLevel, &def), PR_DONE);
    const struct {
        const char* pTyped;
        float fStored;
    } aCases[] = {{"-3.46", -3.5f}, {"99", def.max}, {"-999", def.min}};
    for (const auto& c : aCases) {
        // Fetched each round, as each write may lay the mix strips out again.
        CVlTextEdit* pGain = Strip()->GetSourceStrips()->GetStrip(1)->GetGainField();
        Type(pGain, c.pTyped);
        EXPECT_NEAR(Read(nLevel), c.fStored, 1e-4) << c.pTyped;
        EXPECT_NEAR(Strip()->GetSourceStrips()->GetStrip(1)->GetGainField()->getValue(), c.fStored, 1e-4)
            << c.pTyped;
    }

    // The mix fader writes through the fader law; the stored value comes back as the report.
    CVlVertSlider* pMixFader0 = Strip()->GetSourceStrips()->GetStrip(1)->GetFader();
    ASSERT_TRUE(OnFrame(pMixFader0));
    // The fader is chosen first so the wheel step goes to it.
    ChooseSlider(pMixFader0);
    mark = Mark();
    const float fBefore = Read(nLevel);
    const CPoint fc = pMixFader0->getViewSize().getCenter();
    Wheel(At(fc), 1);
    const std::vector<MON_WRITE> w = Writes(mark);
    // One wheel notch gives exactly one write, to the level of source 1.
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].index, nLevel);
    // The slider holds the negated fader weight, hence the minus sign before converting it back to
    // a level.
    EXPECT_NEAR(w[0].value, CalcFaderValue(-pMixFader0->getValue()), 0.051);
    EXPECT_NEAR(Read(nLevel), w[0].value, 0.051);
    // A turn up raises the level, and the strip's field shows what is stored.
    EXPECT_GT(Read(nLevel), fBefore);
    EXPECT_NEAR(Strip()->GetSourceStrips()->GetStrip(1)->GetGainField()->getValue(), Read(nLevel), 0.051);

    // "Col<<" takes the mix strips away again.
    const VSTGUI::SharedPointer<CVlVertSlider> pMixFader(pMix->GetStrip(0)->GetFader());
    // The same button 2 toggles the parameter back to 0.
    ClickButton(Strip()->GetModeButtons(), 2);
    EXPECT_EQ(Read(MonIndex(kPidMonShowSrcMix)), 0.0f);
    EXPECT_EQ(Strip()->GetSourceStrips()->GetNumStrips(), 0u);
    EXPECT_FALSE(OnFrame(pMixFader));
}

TEST_F(MonStripWrites, LevelFader_WritesTheGainItShows)
{
    CVlVertSlider* pFader = Strip()->GetFaderStrip()->GetFader();
    ASSERT_TRUE(OnFrame(pFader));
    // The user clicks the fader, then three wheel steps down.
    ChooseSlider(pFader);
    const size_t mark = Mark();
    const CPoint c = pFader->getViewSize().getCenter();
    // Each notch may write; only the last write and the final stored value are checked.
    for (int k = 0; k < 3; ++k)
        Wheel(At(c), -1);
    const std::vector<MON_WRITE> w = Writes(mark);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w.back().index, MonIndex(kPidMonSpeakerLevel));
    EXPECT_NEAR(Read(MonIndex(kPidMonSpeakerLevel)), Strip()->GetFaderStrip()->GetGain(), 0.05);
    // Three steps down leave the stored level below zero.
    EXPECT_LT(Read(MonIndex(kPidMonSpeakerLevel)), 0.0f);
}

// The level and delay fields: stepped, clamped, and the stored value read back into the field.
TEST_F(MonStripWrites, LevelAndDelayFields_WriteSteppedAndClampedAndShowTheStoredValue)
{
    // The delay field exists only while eq is available, which holds for the fixture's default
    // unit.
    ASSERT_TRUE(OnFrame(Strip()->GetDelayKnob()->GetField()));
    PARAM_DEF level, delay;
    ASSERT_EQ(Mon().GetParamDef(MonIndex(kPidMonSpeakerLevel), &level), PR_DONE);
    ASSERT_EQ(Mon().GetParamDef(MonIndex(kPidMonDelayTime), &delay), PR_DONE);
    const struct {
        bool bDelay;
        const char* pTyped;
        float fStored;
    } aCases[] = {
        {false, "-3.46", -3.5f},  {false, "99", level.usableMax},  {false, "-999", level.usableMin},
        {true, "12.344", 12.34f}, {true, "9999", delay.usableMax}, {true, "-5", delay.usableMin},
    };
    for (const auto& c : aCases) {
        // Looked up each time: a write may lay the strip out again.
        auto field = [&] {
            return c.bDelay ? Strip()->GetDelayKnob()->GetField() : Strip()->GetFaderStrip()->GetGainField();
        };
        const uint32_t nIndex = MonIndex(c.bDelay ? kPidMonDelayTime : kPidMonSpeakerLevel);
        const size_t mark = Mark();
        Type(field(), c.pTyped);
        const std::vector<MON_WRITE> w = Writes(mark);
        // One entry in the field yields exactly one write to its own parameter.
        ASSERT_EQ(w.size(), 1u) << c.pTyped;
        EXPECT_EQ(w[0].index, nIndex) << c.pTyped;
        EXPECT_NEAR(Read(nIndex), c.fStored, 1e-4) << c.pTyped;
        EXPECT_NEAR(field()->getValue(), c.fStored, 1e-4) << c.pTyped;
    }
}

// The delay knob turned and its "En" button: the monitor's delay rows, shown as stored.
TEST_F(MonStripWrites, DelayKnobAndEnable_WriteTheMonitorsDelayRows)
{
    const uint32_t nTime = MonIndex(kPidMonDelayTime), nEnable = MonIndex(kPidMonDelayEnable);
    size_t mark = Mark();
    // A drag of 40 may write many times; every write must go to the delay time, and the time ends
    // above zero.
    DragKnob(Strip()->GetDelayKnob(), 40);
    std::vector<MON_WRITE> w = Writes(mark);
    ASSERT_FALSE(w.empty());
    for (const MON_WRITE& x : w)
        EXPECT_EQ(x.index, nTime);
    EXPECT_GT(Read(nTime), 0.0f);
    EXPECT_NEAR(Strip()->GetDelayKnob()->GetField()->getValue(), Read(nTime), 1e-4);

    // Both values are read before the loop starts; for example with enable at 0 the first click
    // writes 1 and lights the button, the second writes 0 and darkens it.
    for (float fWas : {Read(nEnable), 1.0f - Read(nEnable)}) {
        mark = Mark();
        ClickView(Strip()->GetDelayKnob()->GetButton());
        EXPECT_EQ(Writes(mark), (std::vector<MON_WRITE>{{nEnable, 1.0f - fWas, false, false}})) << fWas;
        EXPECT_EQ(Strip()->GetDelayKnob()->GetButton()->getValue() > 0.5f, fWas < 0.5f) << fWas;
    }
    // A report of the profile reaches the knob.
    SetMon(kPidMonDelayTime, 7.5f);
    EXPECT_NEAR(Strip()->GetDelayKnob()->GetField()->getValue(), 7.5f, 1e-4);
}

// The fader strip's name renames the active output set, a mix strip's name its source.
TEST_F(MonStripWrites, NameFields_RenameTheActiveOutputSetAndTheSources)
{
    // Name field 0 belongs to the active output set, m_nSet.
    Type(Strip()->GetFaderStrip()->GetNameField(0), "Near");
    EXPECT_EQ(*Groups().GetGroup(m_nSet, nullptr)->name, L"Near");

    // The mix strips are shown through the processing, not by a click.
    SetMon(kPidMonShowSrcMix, 1.0f);
    ASSERT_EQ(Strip()->GetSourceStrips()->GetNumStrips(), 4u);
    Type(Strip()->GetSourceStrips()->GetStrip(1)->GetNameField(0), "Tape");
    EXPECT_EQ(*Groups().GetGroup(m_aSrc[1], nullptr)->name, L"Tape");
    // Only source 2 changes; source 1 and the output set keep their names.
    EXPECT_EQ(*Groups().GetGroup(m_aSrc[0], nullptr)->name, L"Src 1");
    EXPECT_EQ(Texts(Strip()->GetSourceButtons())[1], "Tape");
    EXPECT_EQ(*Groups().GetGroup(m_nSet, nullptr)->name, L"Near");
}

// --- Group reports --------------------------------------------------------------------------

TEST_F(MonStripWrites, GroupReports_RebuildOnlyWhatTheyConcern)
{
    // Pointer identity of button 0 tells whether a report rebuilt the strip or only updated it.
    auto sourceButton = [&] { return static_cast<void*>(Strip()->GetSourceButtons()->GetButton(0)); };
    auto records = [&] {
        std::vector<uint32_t> v;
        for (const auto& r : Strip()->GetMeterRecords())
            v.push_back(r.nChannel);
        return v;
    };
    // Switch the meters of the sources on: mix strips shown.
    SetMon(kPidMonShowSrcMix, 1.0f);
    const std::vector<uint32_t> before = records();
    // Outputs 1 and 2 come first, then the four sources' channels 20 to 27 in order.
    ASSERT_EQ(before, (std::vector<uint32_t>{1, 2, 20, 21, 22, 23, 24, 25, 26, 27}));

    // One element of a source set: the meters only.
    void* pButton = sourceButton();
    GROUP_ELEM el;
    el.kind = ELEM_KIND_CHANNEL;
    el.ref = 30;
    // Element 0 of source 1 now points to channel 30; the record changes in place.
    Groups().SetElement(m_aSrc[0], 0, &el, false);
    EXPECT_EQ(sourceButton(), pButton);
    EXPECT_EQ(records(), (std::vector<uint32_t>{1, 2, 30, 21, 22, 23, 24, 25, 26, 27}));

    // A new element count: the strip.
    ASSERT_EQ(Groups().SetGroupFormat(m_aSrc[1], FORMAT_MONO, -1, false), VL_OK);
    EXPECT_NE(sourceButton(), pButton);
    EXPECT_EQ(Strip()->GetSourceStrips()->GetStrip(1)->GetNumMeters(), 1u);

    // The monitor's name: its header only.
    pButton = sourceButton();
    ASSERT_EQ(Groups().RenameGroup(m_nMon, L"Booth", false), VL_OK);
    EXPECT_EQ(Strip()->GetHeader()->GetLabelText(), "Booth");
    EXPECT_EQ(sourceButton(), pButton);
    // The source list's name: nothing.
    const std::vector<std::string> texts = Texts(Strip()->GetSourceButtons());
    // Renaming the source list changes neither button texts, header nor buttons.
    ASSERT_EQ(Groups().RenameGroup(m_nSources, L"Inputs", false), VL_OK);
    EXPECT_EQ(Texts(Strip()->GetSourceButtons()), texts);
    EXPECT_EQ(Strip()->GetHeader()->GetLabelText(), "Booth");
    EXPECT_EQ(sourceButton(), pButton);
    // A source set's name: its button and mix strip (the profile then reports the source
    // list's element as well, which lays the strip out again).
    ASSERT_EQ(Groups().RenameGroup(m_aSrc[2], L"Tape", false), VL_OK);
    // The button is compared by text only, since the follow-up element report may rebuild the
    // strip.
    EXPECT_EQ(Texts(Strip()->GetSourceButtons())[2], "Tape");
    EXPECT_EQ(Strip()->GetSourceStrips()->GetStrip(2)->GetNameField(0)->getText(), std::string("Tape"));

    // The header label renames the monitor.
    Type(Strip()->GetHeader()->GetLabelField(), "Studio");
    // Typing into the header label field writes the monitor group's name.
    EXPECT_EQ(*Groups().GetGroup(m_nMon, nullptr)->name, L"Studio");
}

// --- Meters ---------------------------------------------------------------------------------

TEST_F(MonSectionFixture, Meters_ASourceMonitorFeedsItsActiveSpeakersAndHiddenMixStripsKeepNothing)
{
    const uint32_t src = Set(L"Src", GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {20, 21});
    const uint32_t setA = Set(L"A", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {1, 2});
    const uint32_t setB = Set(L"B", GROUP_TYPE_OUTPUT_SET, FORMAT_MONO, {5});
    const uint32_t monA = Monitor(L"Room", 0, {src}, {setA});
    // The Cue monitor's only source is the Room monitor group itself, so Cue's source is Room's
    // speakers.
    Monitor(L"Cue", 1, {monA}, {setB});
    EnableMonitor();
    OpenSection();
    ASSERT_NE(Strip(1), nullptr);
    using R = CMonStrip::METER_REC;
    auto recs = [](const std::vector<R>& v) {
        std::vector<std::pair<uint32_t, bool>> out;
        for (const R& r : v)
            out.push_back({r.nChannel, r.bOutput});
        return out;
    };
    // Cue's records list its own speaker 5, then Room's speakers 1 and 2, all marked as outputs.
    EXPECT_EQ(recs(Strip(1)->GetMeterRecords()),
              (std::vector<std::pair<uint32_t, bool>>{{5, true}, {1, true}, {2, true}}));

    using Kept = std::vector<std::pair<uint32_t, bool>>;
    // Delivers readings for channels 5, 1, 2, 20 and 21 and returns what the unit's meter feed
    // kept.
    auto deliver = [&] {
        m_pUnit->Ppm().Deliver({{1, 5, -10.0f, -128.0f, 0},
                                {1, 1, -20.0f, -128.0f, 0},
                                {1, 2, -20.0f, -128.0f, 0},
                                {0, 20, -30.0f, -128.0f, 0},
                                {0, 21, -30.0f, -128.0f, 0}});
        Kept kept;
        for (const auto& k : m_pUnit->Ppm().KeptInLastDelivery())
            kept.push_back({k.channel, k.secondSet});
        // Sorted so the comparison ignores the order in which the feed kept readings.
        std::sort(kept.begin(), kept.end());
        return kept;
    };
    // Without mix strips only the speakers are kept.
    EXPECT_EQ(deliver(), (Kept{{1, true}, {2, true}, {5, true}}));
    // With the mix strips of the first monitor its source set is kept too, on its own meters.
    SetMon(kPidMonShowSrcMix, 1.0f);
    ASSERT_EQ(Strip(0)->GetSourceStrips()->GetNumStrips(), 1u);
    EXPECT_EQ(Strip(0)->GetSourceStrips()->GetStrip(0)->GetNumMeters(), 2u);
    // The source channels 20 and 21 are kept with the flag cleared, unlike the speakers.
    EXPECT_EQ(deliver(), (Kept{{1, true}, {2, true}, {5, true}, {20, false}, {21, false}}));
    // The source monitor's mix strip has that monitor's two speakers.
    SetMon(kPidMonShowSrcMix, 1.0f, 1);
    ASSERT_EQ(Strip(1)->GetSourceStrips()->GetNumStrips(), 1u);
    // Cue's one mix strip is for the Room monitor source, metering its two speakers.
    EXPECT_EQ(Strip(1)->GetSourceStrips()->GetStrip(0)->GetNumMeters(), 2u);
}

}  // namespace
}  // namespace montest
