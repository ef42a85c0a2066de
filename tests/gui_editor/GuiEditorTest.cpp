/*
 * Checks the GUI library root and the editor. It covers start-up and shutdown of the root, how
 * sections stack on screen and the host resize that follows, and how the unit list tracks
 * inventory and status notifications. It also covers the order in which parameter, meter and timer
 * events reach the sections, and the answers to layout capability queries. EditorFixture registers
 * three fake units before each test and opens the editor with a CSizedSection for every section.
 * Each section's size therefore comes from m_aWidth/m_aHeight, and each callback it receives
 * appends the section to m_vLog. Most checks compare that log, or the host sizes the harness
 * records, against kSectionFanOutOrder and kSectionScreenOrder.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/host/GuiMaster.h"
#include "gui/host/VstEditor.h"
#include "shared/VlLibraries.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/FakeUnitRows.h"
#include "tests/support/GuiHarnessTest.h"
#include "viewkit/frame/VkFrameHost.h"

namespace {

using VSTGUI::CPoint;
using VSTGUI::CRect;

// A section of a fixed size that records what the editor hands it and keeps the meter
// channels it was told to show.
class CSizedSection : public CVlSection {
public:
    // The log vector belongs to the fixture and must outlive the section, since every callback
    // writes into it.
    CSizedSection(CFrame* pFrame, CVstEditor* pEditor, VL_SECTION s, CCoord w, CCoord h,
                  std::vector<VL_SECTION>* pLog)
        : CVlSection(pFrame, pEditor), m_eSection(s), m_dWidth(w), m_dHeight(h), m_pLog(pLog)
    {}
    void UpdateView() override
    {
        m_nUpdates++;
        // Keeps the top-left corner the editor gave the group and applies the fixed extent. A
        // group placed at (0,40) with size 300×50 becomes (0,40,300,90). m_nUpdates lets tests
        // tell whether a rebuild actually happened.
        m_GroupRect = CRect(m_GroupRect.left, m_GroupRect.top, m_GroupRect.left + m_dWidth,
                            m_GroupRect.top + m_dHeight);
    }
    // Records both the section and the unit so tests can check fan-out order and which model was
    // passed. It answers 0 whatever arrives.
    tVlResult ParamChanged(CUnitMan* pUnit, bool, uint32_t, uint32_t, float, std::wstring*) override
    {
        m_pLog->push_back(m_eSection);
        m_vParamUnits.push_back(pUnit);
        return 0;
    }
    void PpmChanged(CUnitMan* pUnit) override
    {
        m_pLog->push_back(m_eSection);
        // Entries in m_vShown count from 1, so shown channel 3 sets keep on index 2 of the first
        // meter set. Every entry must be at least 1.
        for (uint32_t c : m_vShown)
            pUnit->m_aPpm[0][c - 1].keep = true;
    }
    // Only logs, so a test can read the tick's fan-out order straight from m_vLog.
    void TimerTick() override { m_pLog->push_back(m_eSection); }
    // Re-sizes this section alone. The sections below move only when the caller then asks the
    // editor to re-stack, as UpdSucViews does in the tests.
    void Resize(CCoord w, CCoord h)
    {
        m_dWidth = w;
        m_dHeight = h;
        UpdateView();
    }

    VL_SECTION m_eSection;
    CCoord m_dWidth, m_dHeight;
    std::vector<VL_SECTION>* m_pLog;
    std::vector<uint32_t> m_vShown;  // meter channels (from 1) of the first set this section shows
    std::vector<CUnitMan*> m_vParamUnits;
    int m_nUpdates = 0;
};

// Builds a fake unit with an identity, a meter-feature row set to 1 or 0, 64 AD-presence rows and
// 64 DA-presence rows that are all 0. An AD row is 1 only where its channel index is in vAd, so
// {0, 1} gives two AD channels and no DA channels.
std::unique_ptr<CFakeVlParams> MakeUnit(const std::wstring& sKey, uint32_t nId, const std::wstring& sType,
                                        std::vector<uint32_t> vAd, bool bMeters = true)
{
    auto p = std::make_unique<CFakeVlParams>();
    AddUnitIdentity(*p, sType, sKey, static_cast<float>(nId));
    p->AddUnitRow(kPidPpmFeature, 0, bMeters ? 1.0f : 0.0f);
    AddUnitRows(*p, kPidAdPresent, 64,
                [&](uint32_t c) { return std::find(vAd.begin(), vAd.end(), c) != vAd.end() ? 1.0f : 0.0f; });
    AddUnitRows(*p, kPidDaPresent, 64, [](uint32_t) { return 0.0f; });
    return p;
}

// Three units, and an editor whose sections are sized sections that log what reaches them.
class EditorFixture : public GuiHarnessTest {
protected:
    // A brings two AD channels, B three and C one, so AD channels total 6 in list order A, B, C.
    // The channel counts and start positions checked below come from these sizes.
    void SetUp() override
    {
        AddParams(MakeUnit(L"A", 1, L"KALO", {0, 1}), L"A");
        AddParams(MakeUnit(L"B", 2, L"MIRA", {0, 1, 2}), L"B");
        AddParams(MakeUnit(L"C", 3, L"KALO", {5}), L"C");
    }
    // The factory records creation order in m_vCreated before building each section. This is how
    // tests see the order in which the editor creates sections.
    CHarnessEditor& Open()
    {
        return OpenEditor(
            {.width = 800, .height = 600, .make = [this](VL_SECTION s, CFrame* pFrame, CVstEditor* pEditor) {
                 m_vCreated.push_back(s);
                 return new CSizedSection(pFrame, pEditor, s, m_aWidth[s], m_aHeight[s], &m_vLog);
             }});
    }
    // The cast holds only because Open builds every section as a CSizedSection.
    CSizedSection* Sized(VL_SECTION s) const { return static_cast<CSizedSection*>(m_pEditor->GetSection(s)); }

    // Indexed by VL_SECTION. The widest entry (300) sets the host width and the heights sum to
    // 390.
    std::array<CCoord, SECTION_COUNT> m_aWidth{100, 300, 200, 150, 250, 120};
    std::array<CCoord, SECTION_COUNT> m_aHeight{40, 50, 60, 70, 80, 90};
    std::vector<VL_SECTION> m_vLog;
    std::vector<VL_SECTION> m_vCreated;
};

// --- Library root ---------------------------------------------------------------------------

TEST(GuiRoot, VersionText)
{
    EXPECT_STREQ(VlGuiVersion(), "5.8.1.6");
}

// Each case leaves out exactly one argument. A fresh root must then refuse Initialize, stay
// uninitialised, expose no layout interface and leave no inventory callback registered.
TEST(GuiRoot, InitializeRefusesAnyMissingPointerAndKeepsNothing)
{
    QWidget host;
    CFakeVlInvent invent;
    CFakeVlProfile profile;
    CHarnessHost gui;
    struct CASE {
        const char* name;
        IVlInvent* pInvent;
        IVlProfMan* pProf;
        void* pParent;
        IGuiCont* pHost;
    };
    const CASE aCases[] = {
        {"no inventory", nullptr, &profile, &host, &gui},
        {"no profile", &invent, nullptr, &host, &gui},
        {"no parent", &invent, &profile, nullptr, &gui},
        {"no host", &invent, &profile, &host, nullptr},
    };
    for (const auto& c : aCases) {
        // A new root per case keeps one refused call from affecting the next.
        std::unique_ptr<CGuiMaster> pRoot(VlGuiMain());
        ASSERT_TRUE(pRoot);
        EXPECT_FALSE(pRoot->Initialize(c.pInvent, c.pProf, c.pParent, c.pHost, ProgramSettings{})) << c.name;
        EXPECT_FALSE(pRoot->IsInitialized()) << c.name;
        EXPECT_EQ(pRoot->GetLOParamsIntf(), nullptr) << c.name;
        EXPECT_EQ(invent.m_Callbacks.Count(), 0u) << c.name;
    }
}

// Idle, tick, scroll and Terminate calls before Initialize must do nothing harmful, and Terminate
// may repeat. A second Initialize succeeds but keeps the same layout interface and registers no
// second inventory callback. Terminate drops that callback, and the root can then be started
// again.
TEST(GuiRoot, LifecycleWithoutEditorIsHarmlessAndSecondInitializeKeepsEditor)
{
    QWidget host;
    host.show();
    CFakeVlInvent invent;
    CFakeVlProfile profile;
    CHarnessHost gui;
    std::unique_ptr<CGuiMaster> pRoot(VlGuiMain());
    pRoot->DoIdle();
    pRoot->TimerTick();
    pRoot->SetScrollOffset(3, 4);
    EXPECT_TRUE(pRoot->Terminate());
    EXPECT_TRUE(pRoot->Terminate());

    ASSERT_TRUE(pRoot->Initialize(&invent, &profile, &host, &gui, ProgramSettings{}));
    ILOParams* pLO = pRoot->GetLOParamsIntf();
    ASSERT_NE(pLO, nullptr);
    EXPECT_EQ(invent.m_Callbacks.Count(), 1u);
    EXPECT_TRUE(pRoot->Initialize(&invent, &profile, &host, &gui, ProgramSettings{}));
    EXPECT_EQ(pRoot->GetLOParamsIntf(), pLO);
    EXPECT_EQ(invent.m_Callbacks.Count(), 1u);
    pRoot->DoIdle();
    pRoot->TimerTick();

    EXPECT_TRUE(pRoot->Terminate());
    EXPECT_FALSE(pRoot->IsInitialized());
    EXPECT_EQ(invent.m_Callbacks.Count(), 0u);
    EXPECT_TRUE(pRoot->Terminate());
    // A terminated root starts again.
    EXPECT_TRUE(pRoot->Initialize(&invent, &profile, &host, &gui, ProgramSettings{}));
    EXPECT_TRUE(pRoot->IsInitialized());
}

// Without a parent window, open succeeds but creates no frame, so there is nothing to resize. The
// unit list is still filled from the inventory.
TEST(GuiRoot, EditorWithoutParentHasNoFrameAndPassesNothingOn)
{
    CFakeVlInvent invent;
    CFakeVlProfile profile;
    auto p = MakeUnit(L"A", 1, L"KALO", {0});
    invent.AddUnit(L"A", VL_STATUS_READY, p.get());
    CVstEditor ed(nullptr, &invent, &profile, ProgramSettings{});
    EXPECT_TRUE(ed.open(nullptr));
    EXPECT_EQ(ed.getFrame(), nullptr);
    EXPECT_FALSE(ed.ResizeParent(true));
    ASSERT_EQ(ed.GetUnits().size(), 1u);
    // With no sections, the answer here matches the one given below for an orphan or null unit.
    EXPECT_EQ(ed.ParamChanged(ed.GetUnits()[0].pUnitMan, false, 0, 0, 0.f, nullptr), 11u);
}

// --- Layout ---------------------------------------------------------------------------------

TEST_F(EditorFixture, SectionsStackInScreenOrderAndHostIsResizedOnce)
{
    // Sections are created in fan-out order but stacked in screen order. Each starts at the left
    // edge of the one above it and exactly at its bottom. The host is resized once to the widest
    // section (300) and the summed heights (40+50+60+70+80+90 = 390).
    CHarnessEditor& ed = Open();
    ASSERT_NE(ed.getFrame(), nullptr);
    EXPECT_EQ(m_vCreated, std::vector<VL_SECTION>(kSectionFanOutOrder.begin(), kSectionFanOutOrder.end()));
    CRect above;
    bool bFirst = true;
    for (VL_SECTION s : kSectionScreenOrder) {
        CRect r;
        ed.GetSection(s)->GetGroupSize(r);
        if (!bFirst) {
            EXPECT_EQ(r.left, above.left) << s;
            EXPECT_EQ(r.top, above.bottom) << s;
        }
        bFirst = false;
        above = r;
    }
    ASSERT_EQ(m_Host.m_vSizes.size(), 1u);
    EXPECT_EQ(m_Host.m_vSizes[0], std::make_pair(300u, 40u + 50 + 60 + 70 + 80 + 90));
}

// Right after Open the size has not changed, so an unforced call sends nothing and returns false.
// A forced call always sends one size.
TEST_F(EditorFixture, ResizeParentOnlyWhenForcedOrChanged)
{
    CHarnessEditor& ed = Open();
    m_Host.m_vSizes.clear();
    EXPECT_FALSE(ed.ResizeParent(false));
    EXPECT_TRUE(m_Host.m_vSizes.empty());
    EXPECT_TRUE(ed.ResizeParent(true));
    EXPECT_EQ(m_Host.m_vSizes.size(), 1u);
}

// Each pass grows one section by 10 and re-stacks from its view class. The growth piles up across
// passes because earlier changes stay. After every pass all sections must still touch, and the
// last host height must equal the bottom of the lowest section.
TEST_F(EditorFixture, UpdSucViewsReplacesSectionsBelowTheChangedOne)
{
    CHarnessEditor& ed = Open();
    for (VL_SECTION changed : kSectionScreenOrder) {
        Sized(changed)->Resize(m_aWidth[changed], Sized(changed)->m_dHeight + 10);
        ed.UpdSucViews(SectionViewClass(changed));
        CRect above;
        ed.GetSection(kSectionScreenOrder[0])->GetGroupSize(above);
        for (size_t i = 1; i < kSectionScreenOrder.size(); ++i) {
            CRect r;
            ed.GetSection(kSectionScreenOrder[i])->GetGroupSize(r);
            EXPECT_EQ(r.top, above.bottom) << "changed " << changed << " section " << kSectionScreenOrder[i];
            above = r;
        }
        ASSERT_FALSE(m_Host.m_vSizes.empty());
        EXPECT_EQ(m_Host.m_vSizes.back().second, static_cast<uint32_t>(above.bottom));
    }
}

// Two requests merge into one pending update. VC_ALL wins over anything; otherwise the class whose
// section stands higher on screen wins, since its change re-places more sections. The immediate
// path (UpdSucViews) and the deferred path (UpdViewsOnIdle) must merge the same way.
TEST_F(EditorFixture, PendingUpdatesRankByStackingPosition)
{
    CHarnessEditor& ed = Open();
    struct CASE {
        VIEW_CLASS pending;
        VIEW_CLASS asked;
        VIEW_CLASS expected;
    };
    const CASE aCases[] = {
        {VC_ALL, VC_DA, VC_ALL},
        {VC_MONITOR, VC_DA, VC_DA},
        {VC_DA, VC_MONITOR, VC_DA},
        // Routing Preset stands above Connections: its change re-places one section more.
        {VC_MATRIX, VC_RTPRESET, VC_RTPRESET},
        {VC_RTPRESET, VC_MATRIX, VC_RTPRESET},
        {VC_CONFIG, VC_MATRIX, VC_MATRIX},
    };
    for (const auto& c : aCases) {
        // VC_NONE clears the pending update, as the final check below confirms, so each case
        // starts clean.
        ed.UpdViewsOnIdle(VC_NONE);
        ed.UpdViewsOnIdle(c.pending);
        ed.UpdSucViews(c.asked);
        EXPECT_EQ(ed.GetPendingUpdate(), c.expected) << c.pending << " then " << c.asked;
        ed.UpdViewsOnIdle(VC_NONE);
        ed.UpdViewsOnIdle(c.pending);
        ed.UpdViewsOnIdle(c.asked);
        EXPECT_EQ(ed.GetPendingUpdate(), c.expected) << c.pending << " then on idle " << c.asked;
    }
    ed.UpdViewsOnIdle(VC_NONE);
    EXPECT_EQ(ed.GetPendingUpdate(), VC_NONE);
}

TEST_F(EditorFixture, TimerTickReachesSectionsInFanOutOrder)
{
    CHarnessEditor& ed = Open();
    m_vLog.clear();
    ed.TimerTick();
    EXPECT_EQ(m_vLog, std::vector<VL_SECTION>(kSectionFanOutOrder.begin(), kSectionFanOutOrder.end()));
}

// A DPI change recreates all SECTION_COUNT sections but resizes the host only once, not once per
// section.
TEST_F(EditorFixture, DpiChangeRebuildsSectionsAndResizesHostOnceAtTheEnd)
{
    CHarnessEditor& ed = Open();
    m_Host.m_vSizes.clear();
    m_vCreated.clear();
    ed.dpiChanged();
    EXPECT_EQ(m_vCreated.size(), static_cast<size_t>(SECTION_COUNT));
    EXPECT_NE(ed.GetSection(SECTION_AD), nullptr);
    EXPECT_EQ(m_Host.m_vSizes.size(), 1u);
}

// --- Unit list ------------------------------------------------------------------------------

TEST_F(EditorFixture, ChannelRangesFollowListOrderAndSkipPenUnits)
{
    // With B marked PEN it drops out of the AD ranges, leaving A (channels 0–1) and C (channel 2):
    // 3 channels in 2 units. Index 3 lies past the end and gives null. DA has no channels, so
    // index GetNumChans(CHAN_DA) is already out of range.
    m_vParams[1]->StoreText(m_vParams[1]->IndexOf(kPidDeviceType), L"PEN");
    CHarnessEditor& ed = Open();
    ASSERT_EQ(ed.GetUnits().size(), 3u);
    EXPECT_EQ(ed.GetNumChans(CHAN_AD), 3u);
    EXPECT_EQ(ed.GetNumUnits(CHAN_AD), 2u);
    EXPECT_EQ(Model(L"B")->GetNumChans(CHAN_AD), 0u);
    EXPECT_EQ(Model(L"C")->GetFirstChan(CHAN_AD), 2u);
    EXPECT_EQ(ed.GetUnitMan(CHAN_AD, 1), Model(L"A"));
    EXPECT_EQ(ed.GetUnitMan(CHAN_AD, 2), Model(L"C"));
    EXPECT_EQ(ed.GetUnitMan(CHAN_AD, 3), nullptr);
    EXPECT_EQ(ed.GetUnitMan(CHAN_DA, ed.GetNumChans(CHAN_DA)), nullptr);
}

// Removing B deletes its model at once and recomputes the ranges: A takes 2 channels and C starts
// at 2. The sections are rebuilt only when idle() runs, exactly once, and that clears VC_ALL.
TEST_F(EditorFixture, RemovedUnitDeletesModelAndRebuildWaitsForIdle)
{
    CHarnessEditor& ed = Open();
    CUnitMan* pB = Model(L"B");
    ASSERT_NE(pB, nullptr);
    const int nUpdatesBefore = Sized(SECTION_AD)->m_nUpdates;
    m_Invent.RemoveUnit(L"B");
    ASSERT_EQ(ed.GetUnits().size(), 2u);
    EXPECT_EQ(Model(L"B"), nullptr);
    EXPECT_EQ(ed.GetNumChans(CHAN_AD), 3u);
    EXPECT_EQ(Model(L"C")->GetFirstChan(CHAN_AD), 2u);
    // Nothing was rebuilt inside the notification.
    EXPECT_EQ(Sized(SECTION_AD)->m_nUpdates, nUpdatesBefore);
    EXPECT_EQ(ed.GetPendingUpdate(), VC_ALL);
    ed.idle();
    EXPECT_EQ(ed.GetPendingUpdate(), VC_NONE);
    EXPECT_EQ(Sized(SECTION_AD)->m_nUpdates, nUpdatesBefore + 1);
}

// The same list keeps the models and schedules nothing. A reversed list reorders the existing
// model objects rather than creating new ones, and schedules VC_ALL. A null list with a nonzero
// count is refused with an error code and leaves the units as they were.
TEST_F(EditorFixture, InventoryChangeSchedulesRebuildOnlyWhenListChanged)
{
    CHarnessEditor& ed = Open();
    std::vector<CUnitMan*> vModels;
    for (const auto& d : ed.GetUnits())
        vModels.push_back(d.pUnitMan);
    uint32_t nCount = 0;
    INVENT_DESC* pList = nullptr;
    ASSERT_EQ(m_Invent.GetInventory(&nCount, &pList), VL_OK);
    std::vector<INVENT_DESC> vSame(pList, pList + nCount);
    EXPECT_EQ(ed.InventoryChanged(static_cast<uint32_t>(vSame.size()), vSame.data()), VL_OK);
    EXPECT_EQ(ed.GetPendingUpdate(), VC_NONE);

    std::vector<INVENT_DESC> vReversed(vSame.rbegin(), vSame.rend());
    EXPECT_EQ(ed.InventoryChanged(static_cast<uint32_t>(vReversed.size()), vReversed.data()), VL_OK);
    EXPECT_EQ(ed.GetPendingUpdate(), VC_ALL);
    ASSERT_EQ(ed.GetUnits().size(), 3u);
    EXPECT_EQ(ed.GetUnits()[0].pUnitMan, vModels[2]);
    EXPECT_EQ(ed.GetUnits()[2].pUnitMan, vModels[0]);
    EXPECT_EQ(ed.InventoryChanged(1, nullptr), 0x80004003u);
    EXPECT_EQ(ed.GetUnits().size(), 3u);
}

// D's AD channels start at 6 = 2 (A) + 3 (B) + 1 (C). It is removed at the end so the inventory
// holds no pointer to pD once pD is destroyed.
TEST_F(EditorFixture, NewReadyUnitIsEnabledAtOnce)
{
    CHarnessEditor& ed = Open();
    auto pD = MakeUnit(L"D", 4, L"KALO", {0});
    m_Invent.AddUnit(L"D", VL_STATUS_READY, pD.get());
    CUnitMan* pModel = Model(L"D");
    ASSERT_NE(pModel, nullptr);
    EXPECT_TRUE(pModel->IsEnabled());
    EXPECT_EQ(pModel->GetFirstChan(CHAN_AD), 6u);
    EXPECT_EQ(ed.GetPendingUpdate(), VC_ALL);
    m_Invent.RemoveUnit(L"D");
}

// Moving away from READY disables the model without scheduling a rebuild, and returning to READY
// schedules VC_ALL. An unknown key still answers VL_OK.
TEST_F(EditorFixture, StatusChangesDisableAndReenableModel)
{
    CHarnessEditor& ed = Open();
    CUnitMan* pA = Model(L"A");
    ASSERT_TRUE(pA->IsEnabled());
    ed.StatusChanged(L"A", VL_STATUS_INITIALIZING);
    EXPECT_FALSE(pA->IsEnabled());
    EXPECT_EQ(ed.GetPendingUpdate(), VC_NONE);
    ed.StatusChanged(L"A", VL_STATUS_READY);
    EXPECT_TRUE(pA->IsEnabled());
    EXPECT_EQ(ed.GetPendingUpdate(), VC_ALL);
    EXPECT_EQ(ed.StatusChanged(L"nobody", VL_STATUS_READY), VL_OK);
}

// A zero count empties the list even though the pointer is not null. Only the address of the
// uninitialised `none` is passed, never its contents.
TEST_F(EditorFixture, CountZeroDeletesEveryModel)
{
    CHarnessEditor& ed = Open();
    INVENT_DESC none;
    EXPECT_EQ(ed.InventoryChanged(0, &none), VL_OK);
    EXPECT_TRUE(ed.GetUnits().empty());
    EXPECT_EQ(ed.GetNumChans(CHAN_AD), 0u);
    EXPECT_EQ(ed.GetUnitMan(CHAN_AD, 0), nullptr);
}

// The query returns the model of the profile's main unit and schedules nothing. With callbacks
// cleared, removing A never reaches the editor as a notification. The query then keeps all three
// models, which sections may still hold, and schedules VC_ALL instead.
TEST_F(EditorFixture, MonUnitQueryDoesNotDeleteModelsSectionsHold)
{
    CHarnessEditor& ed = Open();
    m_Profile.SetMainUnit(L"B", m_vParams[1].get(), 0);
    CUnitMan* pB = Model(L"B");
    EXPECT_EQ(ed.GetMonUnitMan(), pB);
    EXPECT_EQ(ed.GetPendingUpdate(), VC_NONE);
    // The inventory changed, but its notification has not reached the editor yet.
    m_Invent.m_Callbacks.Clear();
    m_Invent.RemoveUnit(L"A");
    EXPECT_EQ(ed.GetMonUnitMan(), pB);
    EXPECT_EQ(ed.GetUnits().size(), 3u);
    EXPECT_EQ(ed.GetPendingUpdate(), VC_ALL);
}

// --- Fan-out --------------------------------------------------------------------------------

TEST_F(EditorFixture, ParamChangeReachesSectionsInFanOutOrder)
{
    // A report from unit A reaches every section in fan-out order, carrying A's model.
    CHarnessEditor& ed = Open();
    m_vLog.clear();
    m_vParams[0]->UnitReports(m_vParams[0]->IndexOf(kPidUnitId), 9);
    EXPECT_EQ(m_vLog, std::vector<VL_SECTION>(kSectionFanOutOrder.begin(), kSectionFanOutOrder.end()));
    EXPECT_EQ(Sized(SECTION_AD)->m_vParamUnits.back(), Model(L"A"));
    // This model is built for the editor but is not in its unit list.
    CUnitMan orphan(&ed);
    EXPECT_EQ(ed.ParamChanged(&orphan, false, 0, 0, 0.f, nullptr), 11u);
    EXPECT_EQ(ed.ParamChanged(nullptr, false, 0, 0, 0.f, nullptr), 11u);
}

// AD shows channel 1 and Monitor shows channel 3. Five sections receive meters, and the
// configuration section is not among them. Only entries 0 (channel 1) and 2 (channel 3) come back
// kept. Channels 0 and 2049 are outside the range and are never kept. Channel 2's level lands at
// index 1 of the model's first set.
TEST_F(EditorFixture, MetersReachSectionsAndKeepWhatTheyShowed)
{
    Open();
    Sized(SECTION_AD)->m_vShown = {1};
    Sized(SECTION_MONITOR)->m_vShown = {3};
    m_vLog.clear();
    auto vOut = m_vParams[0]->Ppm().Deliver({
        {.secondSet = 0, .channel = 1, .level = -10.f},
        {.secondSet = 0, .channel = 2, .level = -20.f},
        {.secondSet = 0, .channel = 3, .level = -30.f},
        {.secondSet = 0, .channel = 0, .level = -5.f},
        {.secondSet = 0, .channel = 2049, .level = -5.f},
    });
    const std::vector<VL_SECTION> vExpected = {SECTION_AD, SECTION_DA, SECTION_MONITOR, SECTION_CONNECTIONS,
                                               SECTION_RTPRESET};
    EXPECT_EQ(m_vLog, vExpected);
    ASSERT_EQ(vOut.size(), 5u);
    EXPECT_EQ(vOut[0].keep, 1);
    EXPECT_EQ(vOut[1].keep, 0);
    EXPECT_EQ(vOut[2].keep, 1);
    EXPECT_EQ(vOut[3].keep, 0);
    EXPECT_EQ(vOut[4].keep, 0);
    EXPECT_FLOAT_EQ(Model(L"A")->m_aPpm[0][1].level, -20.f);
}

TEST_F(EditorFixture, UnitIdChangeRedrawsWholeFrameOnNextIdleOnly)
{
    CHarnessEditor& ed = Open();
    CFrame* pFrame = ed.getFrame();
    ASSERT_NE(pFrame, nullptr);
    ASSERT_NE(pFrame->getOffscreenContext(), nullptr);
    // The first idle draws the freshly opened frame, and TakePresentedRegion drains that region so
    // later checks start empty.
    ed.idle();
    VSTGUI::TakePresentedRegion(pFrame);
    ed.idle();
    EXPECT_TRUE(VSTGUI::TakePresentedRegion(pFrame).isEmpty()) << "nothing dirty, nothing drawn";

    // A unit-ID report must not paint inside the notification. The next idle repaints the whole
    // frame rectangle, and the idle after that paints nothing.
    m_vParams[2]->UnitReports(m_vParams[2]->IndexOf(kPidUnitId), 7);
    EXPECT_TRUE(VSTGUI::TakePresentedRegion(pFrame).isEmpty()) << "not inside the notification";
    ed.idle();
    const QRegion all = VSTGUI::TakePresentedRegion(pFrame);
    EXPECT_TRUE(all.contains(
        QRect(0, 0, static_cast<int>(pFrame->getWidth()), static_cast<int>(pFrame->getHeight()))));
    ed.idle();
    EXPECT_TRUE(VSTGUI::TakePresentedRegion(pFrame).isEmpty());
}

// --- Layout capabilities --------------------------------------------------------------------

TEST_F(EditorFixture, CheckCapsOfAnalogLayoutParameters)
{
    // AD is present because A and C have AD channels. DA is not present because every DA row is 0.
    // LO_PARAM_COUNT is past the last parameter. Once A is disabled and the list emptied, AD has
    // no effect.
    CHarnessEditor& ed = Open();
    EXPECT_EQ(ed.CheckCaps(LO_PARAM_AD, 1.f), PR_DONE);
    EXPECT_EQ(ed.CheckCaps(LO_PARAM_DA, 1.f), PR_NOT_PRESENT);
    EXPECT_EQ(ed.CheckCaps(LO_PARAM_MONITOR, 1.f), PR_DONE);
    EXPECT_EQ(ed.CheckCaps(LO_PARAM_COUNT, 1.f), PR_NOT_FOUND);
    ed.StatusChanged(L"A", VL_STATUS_INITIALIZING);
    INVENT_DESC none;
    ed.InventoryChanged(0, &none);
    EXPECT_EQ(ed.CheckCaps(LO_PARAM_AD, 1.f), PR_NO_EFFECT_PARAM);
}

// The only unit is still initialising, so its model is not enabled and AD has no effect even
// though the unit has an AD channel.
TEST(EditorCaps, UninitialisedFirstModelAnswersNoEffect)
{
    CFakeVlInvent invent;
    CFakeVlProfile profile;
    auto p = MakeUnit(L"A", 1, L"KALO", {0});
    invent.AddUnit(L"A", VL_STATUS_INITIALIZING, p.get());
    CVstEditor ed(nullptr, &invent, &profile, ProgramSettings{});
    EXPECT_EQ(ed.CheckCaps(LO_PARAM_AD, 1.f), PR_NO_EFFECT_PARAM);
}

// Answers 0 to every call. It only serves to occupy the callback place that close() frees.
class CIdleInventListener : public IVlInventCallback {
public:
    tVlResult StatusChanged(const std::wstring&, VL_STATUS) override { return 0; }
    tVlResult InventoryChanged(uint32_t, INVENT_DESC*) override { return 0; }
};

// close() releases the editor's inventory callback, and `other` then takes a place. The destructor
// must not release anything again, so the count stays 1. Clear drops `other` before the fakes go
// out of scope.
TEST(EditorClose, CloseThenDestructorReleasesInventoryHandleOnce)
{
    CIdleInventListener other;
    CFakeVlInvent invent;
    CFakeVlProfile profile;
    {
        CVstEditor ed(nullptr, &invent, &profile, ProgramSettings{});
        EXPECT_EQ(invent.m_Callbacks.Count(), 1u);
        ed.close();
        EXPECT_EQ(invent.m_Callbacks.Count(), 0u);
        // Another listener takes the freed place; the destructor must not free it again.
        EXPECT_NE(invent.SetInventCallback(&other), 0u);
    }
    EXPECT_EQ(invent.m_Callbacks.Count(), 1u);
    invent.m_Callbacks.Clear();
}

}  // namespace
