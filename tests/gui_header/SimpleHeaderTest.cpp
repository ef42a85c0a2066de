/*
 * Checks a strip-group header's construction, layout, optional gain button, parameter routing,
 * label editing and teardown inside the HeaderFixture editor. Tests build headers with MakeGroup
 * and give them CFixedGroup members, whose fixed sizes make every expected rectangle a sum of
 * known widths and heights. Tests that need a unit's reports or drawn pixels put the group under a
 * unit header from MakeHeader and show it on the frame. Each test must call Open, or let MakeGroup
 * call it, before it uses m_pEditor.
 */
#include "gui/da/DAStrip.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/gui_header/HeaderFixture.h"

namespace hdrtest {
namespace {

class SimpleHeaderFixture : public HeaderFixture {
protected:
    // A strip-group header as the DA section makes it: label, frame width, then Initialize.
    SharedPointer<CSimpleHeader> MakeGroup(const std::wstring& key, const char* pLabel, bool bWithGain,
                                           double dFrame = 0)
    {
        // The editor opens only once, so a test that already called Open or MakeHeader keeps that
        // editor and its frame.
        if (!m_pEditor)
            Open();
        auto p = VSTGUI::makeOwned<CSimpleHeader>(CRect(0, 0, 0, 0), Frame(), m_pEditor.get());
        p->SetLabelText(pLabel);
        p->SetFrameSize(dFrame);
        // A failed Initialize is reported here, but the header is still returned, so the test goes
        // on.
        EXPECT_TRUE(p->Initialize(Model(key), bWithGain));
        return p;
    }
};

TEST_F(SimpleHeaderFixture, Construction_BoxHasNoFrameAndNoWidth)
{
    Open();
    auto p = VSTGUI::makeOwned<CSimpleHeader>(CRect(10, 20, 200, 60), Frame(), m_pEditor.get());
    CRect r;
    p->GetGroupSize(r);
    // Construction keeps the given left and top (10, 20) but has no width, and is 22 high. Members
    // are later appended that same 22 below the top.
    EXPECT_EQ(r, CRect(10, 20, 10, 42));
    EXPECT_EQ(p->GetFrameSize(), 0);
    EXPECT_EQ(p->GetLabelField()->getTag(), 0);
    EXPECT_EQ(p->GetLabelField()->getViewSize().getSize(), CPoint(83, 16));

    // Initialize refuses to work without a frame (here null) and without a model.
    CSimpleHeader noFrame(CRect(0, 0, 0, 0), nullptr, m_pEditor.get());
    EXPECT_FALSE(noFrame.Initialize(Model(L"A"), false));
    EXPECT_FALSE(p->Initialize(nullptr, false));
}

TEST_F(SimpleHeaderFixture, Layout_WithoutMembersTheGivenWidthStays)
{
    auto p = MakeGroup(L"A", "Line", false);
    CRect given(30, 40, 230, 62);
    p->SetHeaderSize(given);
    // With no members to size it, PlaceViews leaves the box exactly as SetHeaderSize gave it.
    p->PlaceViews(false);
    CRect r;
    p->GetGroupSize(r);
    EXPECT_EQ(r, given);
}

TEST_F(SimpleHeaderFixture, Layout_MembersSitBelowTheTitleInsideTheFrameWidth)
{
    struct CASE {
        double f;
    };
    // Frame width 0 and 2. With f = 2, pA lands at (102, 74), pB at (175, 74), and the box spans
    // (100, 50) to (256, 336), because the taller member (260) sets the height.
    for (const CASE& c : {CASE{0}, CASE{2}}) {
        SCOPED_TRACE(c.f);
        auto p = MakeGroup(L"A", "Line", false, c.f);
        p->MoveTo(CPoint(100, 50));
        auto pA = VSTGUI::makeOwned<CFixedGroup>(Frame(), 73, 260);
        auto pB = VSTGUI::makeOwned<CFixedGroup>(Frame(), 79, 250);
        // AddGroup places each new member at once, 22 below the header's top and right of the last
        // one. The later PlaceViews then adds the frame offset.
        p->AddGroup(pA.get());
        p->AddGroup(pB.get());
        CRect r;
        pB->GetGroupSize(r);
        EXPECT_EQ(r.getTopLeft(), CPoint(173, 72)) << "appended at (0, 22) right of the first";

        p->PlaceViews(false);
        pA->GetGroupSize(r);
        EXPECT_EQ(r.getTopLeft(), CPoint(100 + c.f, 50 + c.f + 22));
        pB->GetGroupSize(r);
        EXPECT_EQ(r.getTopLeft(), CPoint(100 + c.f + 73, 50 + c.f + 22));
        CRect box;
        p->GetGroupSize(box);
        EXPECT_EQ(box, CRect(100, 50, 100 + c.f + 73 + 79 + c.f, 50 + c.f + 22 + 260 + c.f));
        // The label sits 3 pixels inside the frame on both axes.
        EXPECT_EQ(p->GetLabelField()->getViewSize().getTopLeft(), CPoint(100 + c.f + 3, 50 + c.f + 3));
    }
}

TEST_F(SimpleHeaderFixture, Layout_LongLabelEndsInsideTheBox)
{
    auto p = MakeGroup(L"A", "Headphone", false, 2);
    auto pA = VSTGUI::makeOwned<CFixedGroup>(Frame(), 60, 100);
    p->AddGroup(pA.get());
    p->PlaceViews(false);
    CRect box, label = p->GetLabelField()->getViewSize();
    p->GetGroupSize(box);
    // With one 60-wide member and frame 2, the box is 64 wide. The 83-wide label is cut so that it
    // ends 3 pixels inside the frame.
    EXPECT_EQ(label.right, box.right - 2 - 3);

    // Wide enough again, the label takes its full width.
    auto pB = VSTGUI::makeOwned<CFixedGroup>(Frame(), 73, 100);
    p->AddGroup(pB.get());
    p->PlaceViews(false);
    // Members now total 133, so the box is 137 wide and the label gets back its full 83.
    EXPECT_EQ(p->GetLabelField()->getViewSize().getWidth(), 83);
}

TEST_F(SimpleHeaderFixture, GainButton_OnlyWhenAskedForAndOffered)
{
    struct CASE {
        const char* name;
        std::wstring key;
        bool bWithGain;
        bool bExpected;
    };
    // Unit B's model has no kPidDa6dBGain, so asking for the button there must yield none.
    const CASE aCases[] = {
        {"asked for and offered", L"A", true, true},
        {"offered but not asked for", L"A", false, false},
        {"asked for, unit without kPidDa6dBGain", L"B", true, false},
    };
    for (const CASE& c : aCases) {
        SCOPED_TRACE(c.name);
        auto p = MakeGroup(c.key, "Line", c.bWithGain, 1);
        p->MoveTo(CPoint(10, 300));
        CVlButton* pButton = p->GetGainButton();
        EXPECT_EQ(pButton != nullptr, c.bExpected);
        if (!pButton)
            continue;
        EXPECT_EQ(pButton->GetOffText(), "6dB Gain");
        EXPECT_EQ(pButton->getTag(), static_cast<int32_t>(Index(c.key, kPidDa6dBGain)));
        // With the header at (10, 300) and frame 1, the button's top-left is (100, 304).
        EXPECT_EQ(pButton->getViewSize().getTopLeft(), CPoint(10 + 1 + 89, 300 + 1 + 3));
        // When the gain button is present, the first member index is expected to be 3.
        EXPECT_EQ(p->GetFirstMember(), 3u);
    }
}

TEST_F(SimpleHeaderFixture, GainButton_ClickWritesAndUnitReportShowsThroughTheUnitHeader)
{
    // The unit header carries the unit's parameter notices down to the group. Without it, the
    // report below would not reach the button.
    CHeader* pUnitHeader = MakeHeader(L"A", HM_NONE, CPoint(20, 20));
    auto p = MakeGroup(L"A", "Line", true);
    pUnitHeader->AddGroup(p.get());
    pUnitHeader->PlaceViews(false);
    Show(pUnitHeader);
    CVlButton* pButton = p->GetGainButton();
    ASSERT_NE(pButton, nullptr);
    const uint32_t nIndex = Index(L"A", kPidDa6dBGain);

    pButton->setValue(1);
    // The click goes through valueChanged as one write of 1 to unit A's gain parameter with caller
    // handle 0.
    p->valueChanged(pButton);
    ASSERT_EQ(Params(L"A").m_vSetCalls.size(), 1u);
    EXPECT_EQ(Params(L"A").m_vSetCalls[0].index, nIndex);
    EXPECT_EQ(Params(L"A").m_vSetCalls[0].value, 1.f);
    EXPECT_EQ(Params(L"A").m_vSetCalls[0].callerHandle, 0u);

    // The unit's report reaches the group header through its unit header.
    pButton->setValue(0);
    // The button was set to 0 just before this. Its value of 1 afterwards can only have come from
    // this report.
    Params(L"A").UnitReports(nIndex, 1);
    EXPECT_EQ(pButton->getValue(), 1.f);
    Params(L"A").UnitReports(nIndex, 0);
    EXPECT_EQ(pButton->getValue(), 0.f);
}

TEST_F(SimpleHeaderFixture, Changes_ReachTheDaStripsAmongTheMembers)
{
    auto p = MakeGroup(L"A", "Line", false);
    auto pStrip = VSTGUI::makeOwned<CDAStrip>(CRect(), Frame(), m_pEditor.get());
    ASSERT_TRUE(pStrip->Initialize(Model(L"A"), Model(L"A")->GetFirstChan(CHAN_DA), 0))
        << Model(L"A")->GetNumChans(CHAN_DA) << " first " << Model(L"A")->GetFirstChan(CHAN_DA);
    // A plain member comes first, so the notice has to pass a member that is not a strip before it
    // reaches the strip.
    auto pOther = VSTGUI::makeOwned<CFixedGroup>(Frame(), 20, 20);
    p->AddGroup(pOther.get());
    p->AddGroup(pStrip.get());
    ASSERT_NE(pStrip->GetButtons(), nullptr);
    const uint32_t nMute = Index(L"A", kPidDaMute, 0);
    ASSERT_FALSE(pStrip->GetButtons()->GetButtonVal(CDAStrip::kButtonMute));
    // The header answers PR_DONE, and the strip's mute button follows the reported value both
    // ways.
    EXPECT_EQ(p->ParamChanged(Model(L"A"), false, 0, nMute, 1, nullptr), PR_DONE);
    EXPECT_TRUE(pStrip->GetButtons()->GetButtonVal(CDAStrip::kButtonMute));
    p->ParamChanged(Model(L"A"), false, 0, nMute, 0, nullptr);
    EXPECT_FALSE(pStrip->GetButtons()->GetButtonVal(CDAStrip::kButtonMute));
    // The strip was initialised by hand, so it is terminated by hand too.
    pStrip->Terminate();
}

TEST_F(SimpleHeaderFixture, Label_TakesInputOnlyWhenEditable)
{
    auto p = MakeGroup(L"A", "Monitor", false);
    Show(p);
    EXPECT_FALSE(p->GetLabelField()->getMouseEnabled());
    p->SetLabelEditable(true);
    EXPECT_TRUE(p->GetLabelField()->getMouseEnabled());
    // A rebuild keeps the choice and the label text.
    ASSERT_TRUE(p->Initialize(Model(L"A"), false));
    EXPECT_TRUE(p->GetLabelField()->getMouseEnabled());
    EXPECT_STREQ(p->GetLabelField()->getText(), "Monitor");
}

TEST_F(SimpleHeaderFixture, DaGroups_LabelsAndGainButtonAreDrawnInsideTheUnitBox)
{
    CHeader* pUnitHeader = MakeHeader(L"A", HM_NONE, CPoint(50, 10));
    struct GROUP {
        const char* pLabel;
        bool bGain;
        double dWidth;
    };
    const GROUP aGroups[] = {
        {"Line", true, 146}, {"Monitor", false, 90}, {"Headphone", false, 90}, {"", false, 90}};
    std::vector<SharedPointer<CSimpleHeader>> vGroups;
    for (const GROUP& g : aGroups) {
        auto p = MakeGroup(L"A", g.pLabel, g.bGain);
        p->AddGroup(VSTGUI::makeOwned<CFixedGroup>(Frame(), g.dWidth, 200).get());
        pUnitHeader->AddGroup(p.get());
        vGroups.push_back(p);
    }
    pUnitHeader->PlaceViews(false);
    Show(pUnitHeader);
    Render();
    for (size_t i = 0; i < vGroups.size(); ++i) {
        SCOPED_TRACE(aGroups[i].pLabel);
        const CRect label = vGroups[i]->GetLabelField()->getViewSize();
        CRect box, unitBox;
        vGroups[i]->GetGroupSize(box);
        pUnitHeader->GetGroupSize(unitBox);
        // Each group box must lie at least 3 pixels inside the unit box on each side, and 25 below
        // its top.
        EXPECT_GE(box.left, unitBox.left + 3);
        EXPECT_LE(box.right, unitBox.right - 3);
        EXPECT_EQ(box.top, unitBox.top + 25);
        // Light text on the dark field only where there is a label.
        const int nText = BrightPixels(label, 170);
        if (*aGroups[i].pLabel) {
            EXPECT_GT(nText, 10);
        } else {
            EXPECT_EQ(nText, 0);
        }
    }
    EXPECT_TRUE(OnFrame(vGroups[0]->GetGainButton()));
}

TEST_F(SimpleHeaderFixture, ParamChanged_WithoutTheUnitsParametersAnswers11)
{
    Open();
    CSimpleHeader p(CRect(0, 0, 0, 0), Frame(), m_pEditor.get());
    // Before Initialize, any notice is answered PR_BAD_INDEX.
    EXPECT_EQ(p.ParamChanged(Model(L"A"), false, 0, 0, 0, nullptr), PR_BAD_INDEX) << "not initialised";
    CUnitMan stray(nullptr);
    // A unit manager with no parameters still lets the group stand. The gain is asked for but not
    // offered, so no button appears.
    ASSERT_TRUE(p.Initialize(&stray, true)) << "a group header needs no parameters to stand";
    EXPECT_EQ(p.GetGainButton(), nullptr);
    EXPECT_EQ(p.ParamChanged(&stray, false, 0, 0, 0, nullptr), PR_BAD_INDEX);
}

TEST_F(SimpleHeaderFixture, Terminate_TakesItsViewsOffTheFrame)
{
    auto p = MakeGroup(L"A", "Line", true);
    Show(p);
    CVlButton* pButton = p->GetGainButton();
    CVlTextEdit* pLabel = p->GetLabelField();
    ASSERT_TRUE(OnFrame(pButton));
    ASSERT_TRUE(OnFrame(pLabel));
    // These shared pointers keep both views alive after Terminate, so OnFrame can still be asked
    // about them.
    SharedPointer<CVlButton> keepButton(pButton);
    SharedPointer<CVlTextEdit> keepLabel(pLabel);
    p->Terminate();
    EXPECT_FALSE(OnFrame(keepButton));
    EXPECT_FALSE(OnFrame(keepLabel));
    // Terminate also clears the header's own pointer to the button.
    EXPECT_EQ(p->GetGainButton(), nullptr);
}

}  // namespace
}  // namespace hdrtest
