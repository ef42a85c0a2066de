/*
 * Tests the unit header on the fixture's editor: the status text and how it blinks, the usage
 * counters, the unit ID and name fields, the line-level menu, the layout of fixed children and
 * added members, teardown and drawing. Each test drives the header in one of two ways: it calls
 * UpdStatus, TimerTick or valueChanged directly, or it has the fake unit report a value, which
 * reaches the header through the relay section's ParamChanged. A blinking alarm is checked as the
 * set of texts seen over two ticks. Colours are checked by rendering the frame and sorting a
 * sampled pixel with Hue.
 */
#include <set>

#include "tests/gui_header/HeaderFixture.h"

namespace hdrtest {
namespace {

// Status plus usage counters; this mode's box has the widest minimum width, 381 against 298 in the
// layout test.
constexpr HEADER_MODE kMonitorMode = static_cast<HEADER_MODE>(HM_STATUS | HM_USAGE);
// Status plus the line-level menu; the menu sits where the usage counters stand in the other mode.
constexpr HEADER_MODE kAdMode = static_cast<HEADER_MODE>(HM_STATUS | HM_LEVEL_MENU);

// The texts the status field shows over two ticks: an alarm blinks, "Locked" stays.
std::set<std::string> TextsOverTwoTicks(CHeader* p)
{
    // A set rather than a sequence, so the result is the same whichever blink phase the first tick
    // starts from.
    std::set<std::string> texts;
    // Two ticks cover both phases of a blink: an alarm yields {text, ""} and a steady state only
    // {text}.
    for (int i = 0; i < 2; ++i) {
        // The tick runs before the read, so each insert sees the state that tick left.
        p->TimerTick();
        texts.insert(p->GetStatusText()->getText());
    }
    return texts;
}

// Ticks until the status field shows its text (at most two ticks).
void TickToVisible(CHeader* p)
{
    // A blinking text is hidden on at most one of two ticks, so the loop stops within two; if the
    // text is already shown, no tick runs.
    for (int i = 0; i < 2 && std::string(p->GetStatusText()->getText()).empty(); ++i)
        p->TimerTick();
}

// --- Status -----------------------------------------------------------------------------------

TEST_F(HeaderFixture, Status_FirstApplyingRuleWinsAndAlarmsBlink)
{
    // Each case sets the unit's readiness, the two error flags from UpdStatus and the three stored
    // values, then states the expected text, colour and whether it blinks.
    struct CASE {
        const char* name;
        bool bReady;
        bool bSumError;
        bool bProcError;
        float fSync, fExt, fUnlock;
        const char* pText;
        const char* pHue;
        bool bAlarm;
    };
    // The cases run from the top rule down. Each row makes the rule it names apply together with
    // every rule below it, so the expected text shows which rule wins.
    const CASE aCases[] = {
        {"not ready beats every error", false, true, true, 2, 1, 1, "Disconnected", "blue", true},
        {"sum error beats processing error", true, true, true, 2, 1, 1, "Sum error", "red", true},
        {"processing error beats sync loss", true, false, true, 2, 1, 1, "VPR error", "red", true},
        {"sync loss beats DA unlock", true, false, false, 2, 1, 1, "Sync. loss", "red", true},
        {"external sync alone is no loss", true, false, false, 0, 1, 0, "Locked", "green", false},
        {"sync input alone is no loss", true, false, false, 3, 0, 0, "Locked", "green", false},
        {"DA unlock", true, false, false, 0, 0, 1, "DA unlock", "orange", true},
        {"nothing wrong", true, false, false, 0, 0, 0, "Locked", "green", false},
    };
    // One header serves every case, so each case must fully overwrite what the case before it set.
    CHeader* pHeader = MakeHeader(L"A", kMonitorMode);
    // Read once: the status field does not move between cases.
    const CRect status = pHeader->GetStatusText()->getViewSize();
    for (const CASE& c : aCases) {
        SCOPED_TRACE(c.name);
        CFakeVlParams& params = Params(L"A");
        // Sync loss needs both a nonzero sync input and raised external sync. The two "alone" rows
        // (0/1 and 3/0) show that either one by itself stays "Locked".
        params.Store(Index(L"A", kPidSyncInput), c.fSync);
        params.Store(Index(L"A", kPidExternalSync), c.fExt);
        params.Store(Index(L"A", kPidDaUnlock), c.fUnlock);
        // Reporting the status refreshes the header at once, with no tick needed before the
        // checks.
        m_Invent.ReportStatus(L"A", c.bReady ? VL_STATUS_READY : VL_STATUS_NOT_RESPONDING);
        // Passes this case's error flags with all counters at zero. The alarm state read next
        // depends on these flags as well as on the stored values.
        pHeader->UpdStatus(true, c.bSumError, 0, 0, 0, 0, c.bProcError, 0, 0, 0, 0);
        // The alarm state must match the blinking expected below; a steady "Locked" is never an
        // alarm.
        EXPECT_EQ(pHeader->HasAlarm(), c.bAlarm);
        // An alarm alternates between its text and an empty field, so both appear in the set.
        const std::set<std::string> expected =
            c.bAlarm ? std::set<std::string>{c.pText, ""} : std::set<std::string>{c.pText};
        EXPECT_EQ(TextsOverTwoTicks(pHeader), expected);

        // After TextsOverTwoTicks the field may be in the blank phase; a blank field would not
        // show the status colour for the pixel check.
        TickToVisible(pHeader);
        // The pixel sample reads the rendered frame, so a render must follow the last tick.
        Render();
        // Left of the centred text the field shows the status colour.
        EXPECT_EQ(Hue(Pixel(status.left + 3, status.top + 8)), c.pHue);
    }
}

TEST_F(HeaderFixture, Status_BlinkOffShowsFieldColourNotAlarmColour)
{
    // Uses a header that shows status so that its status field exists.
    CHeader* pHeader = MakeHeader(L"A", kMonitorMode);
    const CRect status = pHeader->GetStatusText()->getViewSize();
    // Not responding is an alarm, so the field blinks.
    m_Invent.ReportStatus(L"A", VL_STATUS_NOT_RESPONDING);
    // Ticks until the field is blank, at most twice, to reach the off phase whatever phase the
    // report left it in.
    for (int i = 0; i < 2 && !std::string(pHeader->GetStatusText()->getText()).empty(); ++i)
        pHeader->TimerTick();
    // The assert stops the test if two ticks never blanked the field, since the colour check would
    // then mean nothing.
    ASSERT_STREQ(pHeader->GetStatusText()->getText(), "");
    // The blank field is rendered to see which colour fills it.
    Render();
    // In the off phase the field shows its own colour, which Hue classes as none of the alarm or
    // status hues.
    EXPECT_EQ(Hue(Pixel(status.left + 3, status.top + 8)), "other");
}

// A change of state shows its text at once, whatever phase the blinking of the last alarm was
// in; the blinking goes on from there.
TEST_F(HeaderFixture, Status_ReadyChangeRefreshesAtOnceWithoutATick)
{
    // Zero and one tick leave the "Locked" text in different blink phases before the change, so
    // both phases are covered.
    for (int nTicks : {0, 1}) {
        SCOPED_TRACE(nTicks);
        // A new header for each pass, so neither pass starts from the blink phase the other one
        // left.
        CHeader* pHeader = MakeHeader(L"A", kAdMode);
        m_Invent.ReportStatus(L"A", VL_STATUS_READY);
        ASSERT_STREQ(pHeader->GetStatusText()->getText(), "Locked");
        for (int i = 0; i < nTicks; ++i)
            pHeader->TimerTick();

        // Restarting shows "Disconnected" at once, with no tick in between, whichever phase the
        // loop left.
        m_Invent.ReportStatus(L"A", VL_STATUS_RESTARTING);
        EXPECT_TRUE(pHeader->HasAlarm());
        EXPECT_STREQ(pHeader->GetStatusText()->getText(), "Disconnected");
        // While the unit is not ready, the ID and name fields are disabled so nothing is typed
        // into a unit that cannot take it.
        EXPECT_FALSE(pHeader->GetIdField()->getEnabled());
        EXPECT_FALSE(pHeader->GetNameField()->getEnabled());
        // One tick hides the new alarm's text, which starts the blinking from the shown phase.
        pHeader->TimerTick();
        EXPECT_STREQ(pHeader->GetStatusText()->getText(), "") << "the alarm blinks on";
        // Not responding gives the same "Disconnected" state as restarting, so the text stays in
        // its blank phase rather than refreshing.
        m_Invent.ReportStatus(L"A", VL_STATUS_NOT_RESPONDING);
        EXPECT_STREQ(pHeader->GetStatusText()->getText(), "") << "the same state keeps its blinking";

        // Ready again clears the alarm at once, with no tick, and enables both fields.
        m_Invent.ReportStatus(L"A", VL_STATUS_READY);
        EXPECT_FALSE(pHeader->HasAlarm());
        EXPECT_STREQ(pHeader->GetStatusText()->getText(), "Locked");
        EXPECT_TRUE(pHeader->GetIdField()->getEnabled());
        EXPECT_TRUE(pHeader->GetNameField()->getEnabled());
    }
}

// Unit reports of the sync input, external sync or DA unlock value must refresh the status on
// their own, with no UpdStatus call.
TEST_F(HeaderFixture, Status_UnitReportsOfSyncAndUnlockRefreshIt)
{
    struct CASE {
        const char* name;
        uint32_t nId;
        float fSyncBefore;
        const char* pText;
    };
    // Each case stores values one report short of its alarm: a sync input of 2 waits for raised
    // external sync, a raised external sync waits for a chosen input, and the unlock waits for 1.
    const CASE aCases[] = {
        {"external sync raised with a sync input chosen", kPidExternalSync, 2, "Sync. loss"},
        {"sync input chosen with external sync raised", kPidSyncInput, 0, "Sync. loss"},
        {"DA unlock raised", kPidDaUnlock, 0, "DA unlock"},
    };
    for (const CASE& c : aCases) {
        SCOPED_TRACE(c.name);
        // A new header for each case keeps the cases apart.
        CHeader* pHeader = MakeHeader(L"A", kAdMode);
        CFakeVlParams& params = Params(L"A");
        params.Store(Index(L"A", kPidSyncInput), c.fSyncBefore);
        // External sync is stored raised only in the case where the sync input is the value that
        // gets reported.
        params.Store(Index(L"A", kPidExternalSync), c.nId == kPidSyncInput ? 1.f : 0.f);
        params.Store(Index(L"A", kPidDaUnlock), 0);
        // A ready report gives a known "Locked" start with no alarm.
        m_Invent.ReportStatus(L"A", VL_STATUS_READY);
        ASSERT_FALSE(pHeader->HasAlarm());

        // The sync input is reported as 2, a chosen input; the other two values are reported as 1,
        // raised.
        params.UnitReports(Index(L"A", c.nId), c.nId == kPidSyncInput ? 2.f : 1.f);
        EXPECT_TRUE(pHeader->HasAlarm());
        EXPECT_EQ(TextsOverTwoTicks(pHeader), (std::set<std::string>{c.pText, ""}));

        // Reporting 0 undoes the case's condition and must refresh back to "Locked" without a
        // tick.
        params.UnitReports(Index(L"A", c.nId), 0);
        EXPECT_FALSE(pHeader->HasAlarm());
        EXPECT_STREQ(pHeader->GetStatusText()->getText(), "Locked");
    }
}

// Without HM_STATUS no status field exists, so status updates and ticks must neither fail nor
// raise an alarm.
TEST_F(HeaderFixture, Status_HeaderWithoutStatusTextIgnoresStatusWork)
{
    // HM_NONE gives a header with no status field.
    CHeader* pHeader = MakeHeader(L"A", HM_NONE);
    EXPECT_EQ(pHeader->GetStatusText(), nullptr);
    m_Invent.ReportStatus(L"A", VL_STATUS_NOT_RESPONDING);
    // Every error flag and counter is set so that any status work left would show as an alarm.
    pHeader->UpdStatus(true, true, 1, 2, 3, 4, true, 5, 6, 7, 8);
    pHeader->TimerTick();
    EXPECT_FALSE(pHeader->HasAlarm());
}

// --- Usage counters ---------------------------------------------------------------------------

TEST_F(HeaderFixture, Usage_ProcessingCountersOnlyWithTheProcessingCard)
{
    // The usage counters exist in this mode; counters 0 to 3 are read below.
    CHeader* pHeader = MakeHeader(L"A", kMonitorMode);
    CFakeVlParams& params = Params(L"A");
    // Marks the processing card as present, so its counters update.
    params.Store(Index(L"A", kPidEqAvailable), 1);
    // Each used/total pair fills one counter: (3, 8) gives "Sum fx: 3/8", (5, 16) "Sum inp", (7,
    // 32) "VPR ch" and (2, 4) "VPR eq".
    pHeader->UpdStatus(true, false, 3, 8, 5, 16, false, 7, 32, 2, 4);
    EXPECT_STREQ(pHeader->GetUsageText(0)->getText(), "Sum fx: 3/8");
    EXPECT_STREQ(pHeader->GetUsageText(1)->getText(), "Sum inp: 5/16");
    EXPECT_STREQ(pHeader->GetUsageText(2)->getText(), "VPR ch: 7/32");
    EXPECT_STREQ(pHeader->GetUsageText(3)->getText(), "VPR eq: 2/4");

    // Without the card, the processing pairs (9, 32) and (3, 4) are ignored and the last shown
    // values remain, while the sum counters still update.
    params.Store(Index(L"A", kPidEqAvailable), 0);
    pHeader->UpdStatus(true, false, 4, 8, 6, 16, false, 9, 32, 3, 4);
    EXPECT_STREQ(pHeader->GetUsageText(0)->getText(), "Sum fx: 4/8");
    EXPECT_STREQ(pHeader->GetUsageText(1)->getText(), "Sum inp: 6/16");
    EXPECT_STREQ(pHeader->GetUsageText(2)->getText(), "VPR ch: 7/32") << "kept without the card";
    EXPECT_STREQ(pHeader->GetUsageText(3)->getText(), "VPR eq: 2/4") << "kept without the card";
}

// An error flag passed to UpdStatus stays in force until the next UpdStatus call, even across the
// header's own refreshes.
TEST_F(HeaderFixture, Usage_ErrorsAreKeptUntilTheNextUsageUpdate)
{
    CHeader* pHeader = MakeHeader(L"A", kMonitorMode);
    // Raises only the sum error.
    pHeader->UpdStatus(true, true, 0, 0, 0, 0, false, 0, 0, 0, 0);
    // The header's own refreshes pass no errors; the kept one still shows.
    pHeader->TimerTick();
    // Two ticks make the header refresh on its own, with no errors passed; the sum error must
    // outlast them.
    pHeader->TimerTick();
    // The error passed earlier is still held, so the alarm remains.
    EXPECT_TRUE(pHeader->HasAlarm());
    EXPECT_EQ(TextsOverTwoTicks(pHeader), (std::set<std::string>{"Sum error", ""}));
    // Only a new UpdStatus with the error cleared drops it and shows "Locked" at once.
    pHeader->UpdStatus(true, false, 0, 0, 0, 0, false, 0, 0, 0, 0);
    EXPECT_STREQ(pHeader->GetStatusText()->getText(), "Locked");
}

// --- Unit ID, border colour and name -----------------------------------------------------------

TEST_F(HeaderFixture, UnitId_BorderColourIsFrameColourOfIdModEight)
{
    // Each case is a reported unit ID and the ccFrameColor entry it should select.
    struct CASE {
        float fId;
        uint32_t nEntry;
    };
    // The entry is the ID modulo 8: 10 gives 2, 13 gives 5, 8 gives 0, 7 gives 7 and 99 gives 3.
    const CASE aCases[] = {{10, 2}, {13, 5}, {8, 0}, {7, 7}, {99, 3}};
    // Unit A starts with ID 10 from the fixture, so the first colour is entry 2.
    CHeader* pHeader = MakeHeader(L"A", HM_NONE);
    EXPECT_EQ(pHeader->GetBox()->GetHighlightColor(), ccFrameColor[2]) << "unit ID 10 at start";
    EXPECT_TRUE(pHeader->GetBox()->GetHighlight());
    for (const CASE& c : aCases) {
        // A report of the unit ID changes the border colour and the ID text together.
        Params(L"A").UnitReports(Index(L"A", kPidUnitId), c.fId);
        EXPECT_EQ(pHeader->GetBox()->GetHighlightColor(), ccFrameColor[c.nEntry]) << c.fId;
        // The ID field shows the ID as a whole number.
        EXPECT_EQ(std::string(pHeader->GetIdField()->getText()), std::to_string(static_cast<int>(c.fId)));
    }
}

// Units A and B have IDs 10 and 3 in the fixture, which give a green border and a blue border.
TEST_F(HeaderFixture, UnitId_BorderIsDrawnInTheUnitsColour)
{
    CHeader* pGreen = MakeHeader(L"A", HM_NONE, CPoint(50, 10));
    // Placed far enough right that the two boxes do not overlap.
    CHeader* pBlue = MakeHeader(L"B", HM_NONE, CPoint(400, 10));
    Render();
    // Each pixel is sampled one pixel inside the left edge of its box, on the border line.
    const CRect g = pGreen->GetBox()->getViewSize();
    const CRect b = pBlue->GetBox()->getViewSize();
    EXPECT_EQ(Hue(Pixel(g.left + 1, g.top + 4)), "green") << "unit ID 10";
    EXPECT_EQ(Hue(Pixel(b.left + 1, b.top + 4)), "blue") << "unit ID 3";
}

// A typed ID is cut to its whole part and written only if that part lies between 1 and 99;
// anything that is not a plain number is refused.
TEST_F(HeaderFixture, UnitId_TypedTextWritesWholeNumbersWithinLimitsOnly)
{
    struct CASE {
        const char* pText;
        bool bWritten;
        float fWritten;
    };
    // 12.7 and 99.9 are cut to 12 and 99; 100, 0, -1 and -0.5 fall outside the range; an exponent,
    // a leading space or trailing letters are refused.
    const CASE aCases[] = {
        // The unit's IDs are 1 to 99.
        {"12.7", true, 12}, {"12", true, 12}, {"1", true, 1},    {"99.9", true, 99}, {"1.9", true, 1},
        {"abc", false, 0},  {"", false, 0},   {"-1", false, 0},  {"100", false, 0},  {"0", false, 0},
        {"1e2", false, 0},  {" 5", false, 0}, {"12a", false, 0}, {"-0.5", false, 0},
    };
    // Unit A's ID is 10 at the start, which is the text a refused entry brings back.
    CHeader* pHeader = MakeHeader(L"A", HM_NONE);
    CVlTextEdit* pField = pHeader->GetIdField();
    const uint32_t nIndex = Index(L"A", kPidUnitId);
    for (const CASE& c : aCases) {
        SCOPED_TRACE(c.pText);
        // Cleared for each case so only this case's write is counted.
        Params(L"A").m_vSetCalls.clear();
        pField->setText(c.pText);
        // valueChanged is called by hand, as the field's listener would, so the header reads the
        // typed text.
        pHeader->valueChanged(pField);
        // A refused text writes nothing, and the field goes back to the unit's current ID.
        if (!c.bWritten) {
            EXPECT_TRUE(Params(L"A").m_vSetCalls.empty());
            EXPECT_STREQ(pField->getText(), "10") << "the unit's ID shows again";
            continue;
        }
        // An accepted text writes exactly once, to the unit ID's index, as a plain number with no
        // text, a caller handle of 0 and no flags.
        ASSERT_EQ(Params(L"A").m_vSetCalls.size(), 1u);
        const auto& call = Params(L"A").m_vSetCalls[0];
        EXPECT_EQ(call.index, nIndex);
        EXPECT_EQ(call.value, c.fWritten);
        EXPECT_FALSE(call.hasText);
        EXPECT_EQ(call.callerHandle, 0u);
        EXPECT_FALSE(call.force || call.notify || call.noSend || call.forceNumeric);
        // A write only records a call and changes nothing, so reporting 10 keeps the field at "10"
        // for the refusal checks in later cases.
        Params(L"A").UnitReports(nIndex, 10);
    }
}

// Unit names are held as wide strings, while the field shows UTF-8. Each entry pairs the two
// forms, so both directions are checked against the same data.
TEST_F(HeaderFixture, Name_UnitTextsShowAsUtf8AndTypedUtf8IsWrittenDecoded)
{
    const struct {
        std::wstring wide;
        std::string utf8;
    } aNames[] = {
        {L"B\u00fchne \u03a9", "B\xc3\xbchne \xce\xa9"},
        {L"R\u00e9gie", "R\xc3\xa9gie"},
        {std::wstring{L'N', static_cast<wchar_t>(0xD83C), static_cast<wchar_t>(0xDFB5)}, "N\xf0\x9f\x8e\xb5"},
        {L"Plain", "Plain"},
    };
    // The fixture named unit A "Stage".
    CHeader* pHeader = MakeHeader(L"A", HM_NONE);
    EXPECT_STREQ(pHeader->GetNameField()->getText(), "Stage");
    const uint32_t nIndex = Index(L"A", kPidUnitName);
    for (const auto& n : aNames) {
        SCOPED_TRACE(n.utf8);
        // A reported wide name must show in the field in its UTF-8 form.
        Params(L"A").UnitReportsText(nIndex, n.wide);
        EXPECT_EQ(std::string(pHeader->GetNameField()->getText()), n.utf8);

        Params(L"A").m_vSetCalls.clear();
        // Typing the UTF-8 form back and committing it must write the wide form as text to the
        // name's index.
        pHeader->GetNameField()->setText(n.utf8.c_str());
        pHeader->valueChanged(pHeader->GetNameField());
        ASSERT_EQ(Params(L"A").m_vSetCalls.size(), 1u);
        EXPECT_EQ(Params(L"A").m_vSetCalls[0].index, nIndex);
        EXPECT_TRUE(Params(L"A").m_vSetCalls[0].hasText);
        EXPECT_EQ(Params(L"A").m_vSetCalls[0].text, n.wide);
    }
}

// A name longer than its field keeps its start readable, cut at the end; the tooltip holds it
// whole.
TEST_F(HeaderFixture, Name_LongNameIsCutAtTheEndAndWholeInTheTooltip)
{
    // The field is narrower than the long name, so the shown text must be cut.
    CHeader* pHeader = MakeHeader(L"A", HM_NONE);
    Params(L"A").UnitReportsText(Index(L"A", kPidUnitName), L"Control Room Rack Left");
    CVlTextEdit* pField = pHeader->GetNameField();
    ASSERT_STREQ(pField->getText(), "Control Room Rack Left");
    // The truncated text is what the field draws, unlike getText, which keeps the whole name.
    const std::string shown = pField->getTruncatedText();
    // rfind at position 0 checks that the shown text starts with "Control": it is cut at the end,
    // not at the start.
    EXPECT_EQ(shown.rfind("Control", 0), 0u) << shown;
    EXPECT_LT(shown.size(), std::string("Control Room Rack Left").size()) << shown;
    EXPECT_EQ(pField->getTooltipText(), "Control Room Rack Left");

    // A short name that fits is shown whole; the tooltip follows the new name.
    Params(L"A").UnitReportsText(Index(L"A", kPidUnitName), L"Booth");
    EXPECT_EQ(pField->getTruncatedText(), "Booth");
    EXPECT_EQ(pField->getTooltipText(), "Booth");
}

// The unit ID's limits are its usable range: an ID inside minimum..maximum but outside the
// usable range is one the unit refuses, so it is not written.
TEST_F(HeaderFixture, UnitId_TypedIdOutsideTheUsableRangeIsNotWritten)
{
    // Units report a usable range; the header's accepted range follows it.
    CHeader* pHeader = MakeHeader(L"A", HM_NONE);
    CVlTextEdit* pField = pHeader->GetIdField();
    const uint32_t nIndex = Index(L"A", kPidUnitId);
    // The usable range is narrowed to 1..50, inside the fixture's ID limits.
    Params(L"A").ChangeUsableRange(nIndex, 1, 50);
    // 60 lies within the limits but above the usable range, and 0 lies below both.
    for (const char* pText : {"60", "0"}) {
        SCOPED_TRACE(pText);
        Params(L"A").m_vSetCalls.clear();
        pField->setText(pText);
        pHeader->valueChanged(pField);
        EXPECT_TRUE(Params(L"A").m_vSetCalls.empty());
    }
    Params(L"A").m_vSetCalls.clear();
    // 50 is the top of the usable range and is written as is.
    pField->setText("50");
    pHeader->valueChanged(pField);
    ASSERT_EQ(Params(L"A").m_vSetCalls.size(), 1u);
    EXPECT_EQ(Params(L"A").m_vSetCalls[0].value, 50.0f);
}

TEST_F(HeaderFixture, Name_AtStartShowsNonAsciiUnitNameDecoded)
{
    // Both units are removed and their parameters cleared, so that A can be added again with a new
    // name.
    m_Invent.RemoveUnit(L"A");
    m_Invent.RemoveUnit(L"B");
    // Params indexes m_vParams by the key's first letter less 'A', so after the clear the new A is
    // again entry 0.
    m_vParams.clear();
    AddUnit({.key = L"A", .fUnitId = 1, .name = L"\u00c5se \u00e6\u00f8"});
    CHeader* pHeader = MakeHeader(L"A", HM_NONE);
    // The name given at creation, before any report, must already show in UTF-8.
    EXPECT_STREQ(pHeader->GetNameField()->getText(), "\xc3\x85se \xc3\xa6\xc3\xb8");
}

TEST_F(HeaderFixture, Changes_OfAnotherUnitAreIgnored)
{
    // A header for unit A with status, so a status report from B could reach it.
    CHeader* pHeader = MakeHeader(L"A", kAdMode);
    const uint32_t nIdB = Index(L"B", kPidUnitId);
    const uint32_t nNameB = Index(L"B", kPidUnitName);
    // Unit B's indexes equal unit A's: only the unit decides.
    ASSERT_EQ(nIdB, Index(L"A", kPidUnitId));
    // B's ID 13 would select colour entry 5 if the header took it.
    Params(L"B").UnitReports(nIdB, 13);
    Params(L"B").UnitReportsText(nNameB, L"Other");
    m_Invent.ReportStatus(L"B", VL_STATUS_NOT_RESPONDING);
    // Entry 2 is A's ID 10, left untouched by B's reports.
    EXPECT_EQ(pHeader->GetBox()->GetHighlightColor(), ccFrameColor[2]);
    EXPECT_STREQ(pHeader->GetNameField()->getText(), "Stage");
    EXPECT_FALSE(pHeader->HasAlarm());
}

TEST_F(HeaderFixture, Initialize_FailsWithoutUnitOrItsParametersAndChangesThenAnswer11)
{
    // The editor is opened explicitly here because these headers are built by hand rather than
    // through MakeHeader.
    Open();
    // Built on the stack and never placed: Initialize must fail before it builds views.
    CHeader header(CRect(0, 0, 0, 0), Frame(), m_pEditor.get());
    // A null unit fails Initialize.
    EXPECT_FALSE(header.Initialize(nullptr, HM_STATUS));
    // A unit made outside the editor, which the editor does not list.
    CUnitMan stray(nullptr);
    EXPECT_FALSE(header.Initialize(&stray, HM_STATUS)) << "a unit the editor does not list";
    // A change from that unit answers PR_BAD_INDEX.
    EXPECT_EQ(header.ParamChanged(&stray, false, 0, 0, 0, nullptr), PR_BAD_INDEX);

    // Without a frame the header cannot build its box, so Initialize fails.
    CHeader noFrame(CRect(0, 0, 0, 0), nullptr, m_pEditor.get());
    EXPECT_FALSE(noFrame.Initialize(Model(L"A"), HM_STATUS)) << "no box without a frame";
    // Without an editor Initialize also fails.
    CHeader noEditor(CRect(0, 0, 0, 0), Frame(), nullptr);
    EXPECT_FALSE(noEditor.Initialize(Model(L"A"), HM_STATUS));
}

// --- Line-level menu --------------------------------------------------------------------------

TEST_F(HeaderFixture, LevelMenu_ListsOnlyAcceptedValuesAndShowsTheSelectedTitle)
{
    // The line level is stored as 1 before the header is built, so the menu starts from it.
    const uint32_t nIndex = Index(L"A", kPidLineClipLevel);
    Params(L"A").Store(nIndex, 1);
    CHeader* pHeader = MakeHeader(L"A", kAdMode);
    CVlOptionMenu* pMenu = pHeader->GetLevelMenu();
    ASSERT_NE(pMenu, nullptr);
    // Both values are accepted, so both entries are listed, with each entry's tag equal to its
    // value.
    ASSERT_EQ(pMenu->getNbEntries(), 2);
    const char* aTitles[] = {"0 dB", "-9 dB"};
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_STREQ(pMenu->getEntry(i)->getTitle(), aTitles[i]);
        EXPECT_EQ(pMenu->getEntry(i)->getTag(), i);
    }
    // The menu's value is an entry position; here position 1 holds value 1.
    EXPECT_EQ(pMenu->getValue(), 1.f);
    // The shown text is the selected entry's title with " Line: " in front of it.
    EXPECT_EQ(pMenu->valueToText(pMenu->getValue()), " Line: -9 dB");
    EXPECT_TRUE(OnFrame(pMenu));

    // A report moves the selection.
    Params(L"A").UnitReports(nIndex, 0);
    EXPECT_EQ(pMenu->getValue(), 0.f);
    EXPECT_EQ(pMenu->valueToText(pMenu->getValue()), " Line: 0 dB");

    // A value the unit refuses is not listed; reported anyway, it selects nothing.
    Params(L"A").SetCapsForValue(nIndex, 0, PR_BAD_ENUM);
    // With value 0 refused, the second header's menu lists only value 1, and the stored 1 is its
    // only entry.
    Params(L"A").Store(nIndex, 1);
    CHeader* pRefusing = MakeHeader(L"A", kAdMode, CPoint(400, 10));
    CVlOptionMenu* pShort = pRefusing->GetLevelMenu();
    ASSERT_EQ(pShort->getNbEntries(), 1);
    EXPECT_STREQ(pShort->getEntry(0)->getTitle(), "-9 dB");
    EXPECT_EQ(pShort->getEntry(0)->getTag(), 1);
    // Value 1 sits at position 0 in the short menu, so the menu's value is 0.
    EXPECT_EQ(pShort->getValue(), 0.f);
    Params(L"A").UnitReports(nIndex, 0);
    // Value 0 has no entry in this menu, so a report of it leaves the menu at -1, selecting
    // nothing.
    EXPECT_EQ(pShort->getValue(), -1.f);
}

TEST_F(HeaderFixture, LevelMenu_ChoosingAnEntryWritesItsValueNotItsPosition)
{
    const uint32_t nIndex = Index(L"A", kPidLineClipLevel);
    // With value 0 refused, the single entry's position (0) and its tag (1) differ, which shows
    // which of the two gets written.
    Params(L"A").SetCapsForValue(nIndex, 0, PR_BAD_ENUM);
    CHeader* pHeader = MakeHeader(L"A", kAdMode);
    CVlOptionMenu* pMenu = pHeader->GetLevelMenu();
    ASSERT_EQ(pMenu->getNbEntries(), 1);
    pMenu->setValue(0);  // "-9 dB", value 1
    // valueChanged looks up the entry at the menu's position and writes that entry's tag.
    pHeader->valueChanged(pMenu);
    ASSERT_EQ(Params(L"A").m_vSetCalls.size(), 1u);
    EXPECT_EQ(Params(L"A").m_vSetCalls[0].index, nIndex);
    EXPECT_EQ(Params(L"A").m_vSetCalls[0].value, 1.f);

    Params(L"A").m_vSetCalls.clear();
    // -1 selects no entry, so nothing is written.
    pMenu->setValue(-1);
    pHeader->valueChanged(pMenu);
    EXPECT_TRUE(Params(L"A").m_vSetCalls.empty()) << "no entry at the menu's value";
}

TEST_F(HeaderFixture, LevelMenu_HiddenWhenTheUnitRefusesIt)
{
    const uint32_t nIndex = Index(L"A", kPidLineClipLevel);
    // PR_NOT_PRESENT means the unit has no line level.
    Params(L"A").SetCaps(nIndex, PR_NOT_PRESENT);
    CHeader* pHeader = MakeHeader(L"A", kAdMode);
    // With HM_LEVEL_MENU set the menu still exists, but it is off the frame and has no entries.
    EXPECT_FALSE(OnFrame(pHeader->GetLevelMenu()));
    EXPECT_EQ(pHeader->GetLevelMenu()->getNbEntries(), 0);

    // Without the mode bit there is no menu at all.
    CHeader* pPlain = MakeHeader(L"A", HM_STATUS, CPoint(400, 10));
    // The mode bit alone decides whether the menu is made.
    EXPECT_EQ(pPlain->GetLevelMenu(), nullptr);
}

TEST(HeaderMenuText, MaxLevelStringRefusesWhatNoEntryHolds)
{
    // A menu with no listener or images, used only to look up its entries.
    auto pMenu = VSTGUI::makeOwned<CVlOptionMenu>(CRect(0, 0, 84, 16), nullptr, 0, nullptr, nullptr);
    pMenu->addEntry(VSTGUI::makeOwned<VSTGUI::CMenuItem>("+24 dBu", 0).get());
    // Tags 0 and 3 leave 1 and 2 unheld, so tag 2 checks a value between entries.
    pMenu->addEntry(VSTGUI::makeOwned<VSTGUI::CMenuItem>("+15 dBu", 3).get());
    // Filled first so that the failing calls can be seen to leave it unchanged.
    char text[256] = "unchanged";
    // A negative value, a null menu and a value no entry holds all fail and leave the buffer as it
    // was.
    EXPECT_FALSE(CHeader::MaxLevelString(-1, text, pMenu.get()));
    EXPECT_FALSE(CHeader::MaxLevelString(0, text, nullptr));
    EXPECT_FALSE(CHeader::MaxLevelString(2, text, pMenu.get()));
    EXPECT_STREQ(text, "unchanged");
    // Found by tag, not by position: tag 3 is the second entry.
    EXPECT_TRUE(CHeader::MaxLevelString(3, text, pMenu.get()));
    EXPECT_STREQ(text, " Line: +15 dBu");
    EXPECT_TRUE(CHeader::MaxLevelString(0, text, pMenu.get()));
    EXPECT_STREQ(text, " Line: +24 dBu");
}

// --- Layout -----------------------------------------------------------------------------------

TEST_F(HeaderFixture, Layout_FixedChildrenStandAtTheirPlacesPerMode)
{
    // Each mode is paired with the box's minimum width when the header has no members.
    struct CASE {
        HEADER_MODE eMode;
        double dMinWidth;
    };
    // Only the usage counters widen the box, from 298 to 381; the level menu fits in 298.
    const CASE aCases[] = {{HM_NONE, 298}, {kAdMode, 298}, {kMonitorMode, 381}};
    for (const CASE& c : aCases) {
        SCOPED_TRACE(c.eMode);
        // At (20, 30), every fixed child stands at this offset plus its own place.
        CHeader* pHeader = MakeHeader(L"A", c.eMode, CPoint(20, 30));
        CRect box;
        pHeader->GetGroupSize(box);
        // With no members the box is the minimum width by 22, the height of the title bar.
        EXPECT_EQ(box, CRect(20, 30, 20 + c.dMinWidth, 30 + 22));
        // The ID field is 20 by 16 at (6, 6) in the box; the name field follows at x offset 28.
        EXPECT_EQ(pHeader->GetIdField()->getViewSize(), CRect(26, 36, 46, 52));
        EXPECT_EQ(pHeader->GetNameField()->getViewSize(), CRect(48, 36, 131, 52));
        if (c.eMode & HM_STATUS) {
            EXPECT_EQ(pHeader->GetStatusText()->getViewSize().getTopLeft(), CPoint(133, 36));
        }
        if (c.eMode & HM_LEVEL_MENU) {
            EXPECT_EQ(pHeader->GetLevelMenu()->getViewSize().getTopLeft(), CPoint(218, 36));
        }
        if (c.eMode & HM_USAGE) {
            // The usage counters stand in two rows, 218 and 301 pixels right, with the second
            // column 2 higher than the top row.
            EXPECT_EQ(pHeader->GetUsageText(1)->getViewSize().getTopLeft(), CPoint(218, 44));
            EXPECT_EQ(pHeader->GetUsageText(2)->getViewSize().getTopLeft(), CPoint(301, 34));
        }
        // The ID field takes clicks, while the box behind it does not, so clicks pass through to
        // the fields.
        EXPECT_TRUE(pHeader->GetIdField()->getMouseEnabled());
        EXPECT_FALSE(pHeader->GetBox()->getMouseEnabled());
        // Terminated within the loop so the next mode's header does not overlap this one's views.
        pHeader->Terminate();
    }
}

TEST_F(HeaderFixture, Layout_MembersStandInARowBelowTheTopLineAndGrowTheBox)
{
    // Header at (20, 30): members start at y = 30 + 22.
    CHeader* pHeader = MakeHeader(L"A", kAdMode, CPoint(20, 30));
    // Fixed-size members: 120 by 260 and 200 by 250.
    auto pA = VSTGUI::makeOwned<CFixedGroup>(Frame(), 120, 260);
    auto pB = VSTGUI::makeOwned<CFixedGroup>(Frame(), 200, 250);
    // On adding, the first member is placed at (0, 22) from the header, giving (20, 52).
    pHeader->AddGroup(pA.get());
    CRect r;
    pA->GetGroupSize(r);
    EXPECT_EQ(r.getTopLeft(), CPoint(20, 52)) << "appended at (0, 22)";
    // The second member is placed right of the first, at x = 20 + 120.
    pHeader->AddGroup(pB.get());
    pB->GetGroupSize(r);
    EXPECT_EQ(r.getTopLeft(), CPoint(140, 52)) << "right of the first";

    // PlaceViews lays out every member once and moves the row in by 3 on both sides: (23, 55) and
    // (143, 55).
    pHeader->PlaceViews(false);
    EXPECT_EQ(pA->m_nPlaced, 1);
    EXPECT_EQ(pB->m_nPlaced, 1);
    pA->GetGroupSize(r);
    EXPECT_EQ(r.getTopLeft(), CPoint(23, 55));
    pB->GetGroupSize(r);
    EXPECT_EQ(r.getTopLeft(), CPoint(143, 55));
    CRect box;
    pHeader->GetGroupSize(box);
    // Width 3 + 120 + 200 + 3 = 326; height 25 + 260 + 3 = 288, from the taller member and a 3
    // pixel margin.
    EXPECT_EQ(box, CRect(20, 30, 20 + 3 + 120 + 200 + 3, 30 + 25 + 260 + 3));

    // Moving the header carries its members along.
    pHeader->MoveTo(CPoint(100, 40));
    pB->GetGroupSize(r);
    EXPECT_EQ(r.getTopLeft(), CPoint(223, 65));
}

TEST_F(HeaderFixture, Layout_AMemberAddedOnScreenIsShownAtOnce)
{
    // A plain view can be a member as well as a group.
    CHeader* pHeader = MakeHeader(L"A", HM_NONE, CPoint(20, 30));
    auto pView = VSTGUI::makeOwned<CVlBack>(CRect(0, 0, 40, 60), 2, false);
    // Because the header is already shown, the added view goes onto the frame at once, at (0, 22)
    // from the header.
    pHeader->AddView(pView.get());
    EXPECT_TRUE(OnFrame(pView));
    EXPECT_EQ(pView->getViewSize(), CRect(20, 52, 60, 112));
    // Placing moves it in by 3 like a group member: (20, 52) becomes (23, 55), with its size
    // unchanged.
    pHeader->PlaceViews(false);
    EXPECT_EQ(pView->getViewSize(), CRect(23, 55, 63, 115));
}

TEST_F(HeaderFixture, Layout_NarrowMembersKeepTheMinimumWidth)
{
    CHeader* pHeader = MakeHeader(L"A", kMonitorMode, CPoint(0, 0));
    auto pA = VSTGUI::makeOwned<CFixedGroup>(Frame(), 50, 100);
    // A member 50 wide is narrower than the mode's 381 minimum.
    pHeader->AddGroup(pA.get());
    pHeader->PlaceViews(false);
    CRect box;
    pHeader->GetGroupSize(box);
    // The width stays at the minimum 381; the height is 25 + 100 + 3 = 128.
    EXPECT_EQ(box, CRect(0, 0, 381, 128));

    CRect small(5, 5, 100, 30);
    // SetHeaderSize widens a rect that is too narrow to the minimum from its own left edge: 5 +
    // 381 = 386. Its top and bottom are unchanged.
    pHeader->SetHeaderSize(small);
    EXPECT_EQ(small, CRect(5, 5, 386, 30));
}

TEST_F(HeaderFixture, Layout_InitializeAgainKeepsMembersAndFixedChildrenOnce)
{
    CHeader* pHeader = MakeHeader(L"A", kAdMode, CPoint(0, 0));
    // GetFirstMember is the index in the control list where members start, after the fixed
    // children.
    const uint32_t nFixed = pHeader->GetFirstMember();
    auto pA = VSTGUI::makeOwned<CFixedGroup>(Frame(), 80, 100);
    pHeader->AddGroup(pA.get());
    // A second Initialize must not add the fixed children again nor drop the member.
    ASSERT_TRUE(pHeader->Initialize(Model(L"A"), kAdMode));
    EXPECT_EQ(pHeader->GetFirstMember(), nFixed);
    // The fixed children plus the one member.
    EXPECT_EQ(pHeader->GetControlCount(), nFixed + 1);
    // The member is still at the first member slot.
    EXPECT_EQ(pHeader->GetControls()[nFixed].group.get(), pA.get());
}

TEST_F(HeaderFixture, Terminate_TakesEveryViewOffTheFrame)
{
    // All three mode bits, so every kind of fixed child is made.
    CHeader* pHeader = MakeHeader(L"A", static_cast<HEADER_MODE>(HM_STATUS | HM_LEVEL_MENU | HM_USAGE));
    // Held here: the header forgets its views, and a freed view could not be asked.
    std::vector<VSTGUI::SharedPointer<VSTGUI::CView>> vViews;
    // Only views on the frame are collected, as those are what Terminate must take off.
    for (const VIEW_CONTROL& c : pHeader->GetControls())
        if (c.view && OnFrame(c.view))
            vViews.emplace_back(c.view);
    // At least eight views are on the frame with every mode bit set.
    ASSERT_GE(vViews.size(), 8u);
    // Terminate takes every view off the frame and drops the box.
    pHeader->Terminate();
    for (const auto& p : vViews)
        EXPECT_FALSE(OnFrame(p));
    EXPECT_EQ(pHeader->GetBox(), nullptr);
    // A terminated header answers PR_DONE to changes from its own unit and ignores them.
    EXPECT_EQ(pHeader->ParamChanged(Model(L"A"), false, 0, 0, 0, nullptr), PR_DONE);
}

TEST_F(HeaderFixture, Drawing_TitleBarInBackgroundColourAboveTheMembers)
{
    // Header at (50, 10) with a member 300 wide, so the box reaches past x = 250.
    CHeader* pHeader = MakeHeader(L"A", HM_NONE, CPoint(50, 10));
    auto pA = VSTGUI::makeOwned<CFixedGroup>(Frame(), 300, 100);
    pHeader->AddGroup(pA.get());
    pHeader->PlaceViews(false);
    Render();
    // The title bar is compared against the editor's background colour with a tolerance of 25 per
    // channel.
    const VSTGUI::CColor back = m_pEditor->GetColor(kVlColBackground);
    // Sampled at x = 250, y = 22: inside the 22-high bar that starts at y = 10.
    const QColor bar = Pixel(50 + 200, 10 + 12);
    EXPECT_NEAR(bar.red(), back.red, 25);
    EXPECT_NEAR(bar.green(), back.green, 25);
    EXPECT_NEAR(bar.blue(), back.blue, 25);
    // y = 10 + 3 + 22 + 20 = 55 lies below the bar and inside the member area, which must differ
    // from the background by more than 40 in red and green combined.
    const QColor below = Pixel(50 + 200, 10 + 3 + 22 + 20);
    EXPECT_GT(std::abs(below.red() - back.red) + std::abs(below.green() - back.green), 40)
        << "the bar is 22 high";
}

}  // namespace
}  // namespace hdrtest
