// The AD and DA sections against emulated units: what a fader drag sends, what a unit's report
// does to the fader, meters from the unit's datagrams, and units coming and going.
#include "tests/gui_e2e/GuiE2eFixture.h"

#include "gui/ad/ADStrip.h"
#include "gui/strips/ButArr.h"
#include "shared/vocab/VlParamIds.h"

#include <QColor>
#include <QImage>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float kInputMic = 1.f;

// The card and channel address of the unit's analog channel c in its protocol words (eight
// channels a card slot; the emulated unit has its Mic input card in the first slot and its output
// card in the second, so its outputs are channels 8 .. 15).
std::string CardChan(uint32_t c)
{
    return std::to_string(c / 8 + 1) + "," + std::to_string(c % 8 + 1);
}

float Number(const std::string& text)
{
    return text.empty() ? NAN : std::stof(text.substr(text.rfind(',') + 1));
}

class GuiE2e : public GuiE2eFixture {
protected:
    // Every analog input of every emulated unit in Mic mode, so the fader is the Mic gain.
    void AllInputsMic(size_t nUnits)
    {
        for (size_t u = 0; u < nUnits; ++u)
            MicInputs(u, {0, 1, 2, 3, 4, 5, 6, 7});
    }

    void TwoUnitsReady()
    {
        StartRig(2);
        ASSERT_FALSE(HasFatalFailure());
        AllInputsMic(2);
        Connect(0);
        Connect(1);
        ASSERT_FALSE(HasFatalFailure());
        Settle();
    }

    // The fader strips of a section, one per channel of the editor's units (no linked pairs on
    // these units).
    std::vector<CVlStrip*> StripsOf(CVlSection* pSection, CHAN_TYPE type)
    {
        std::vector<CVlStrip*> v = FaderStrips(pSection);
        EXPECT_EQ(v.size(), m_pEditor->GetNumChans(type)) << "one strip per channel";
        return v;
    }

    static double Width(CVlSection* pSection)
    {
        VSTGUI::CRect r;
        if (pSection)
            pSection->GetGroupSize(r);
        return r.getWidth();
    }

    // The global channel (the strip) of unit u's k-th channel of a type, and the unit's own
    // channel number of it (the parameters' instance).
    uint32_t Global(size_t u, CHAN_TYPE type, uint32_t k) const { return ModelOf(u)->GetFirstChan(type) + k; }
    uint32_t Local(size_t u, CHAN_TYPE type, uint32_t k) const
    {
        uint32_t c = UINT32_MAX;
        EXPECT_TRUE(ModelOf(u)->Conv2LocChan(type, Global(u, type, k), &c));
        return c;
    }

    // Sends the unit's meter datagrams until cond holds.
    bool PumpMeters(const std::function<bool()>& cond)
    {
        auto next = std::chrono::steady_clock::now();
        return Pump([&] {
            if (std::chrono::steady_clock::now() >= next) {
                for (size_t u = 0; u < m_vSims.size(); ++u)
                    Sim(u).SendMetersNow(0);
                next = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
            }
            return cond();
        });
    }

    // Whether unit u switched on a meter stream with channels in it.
    bool HasMeterChannels(size_t u)
    {
        for (const SUnitSimStream& s : Sim(u).GetMeterStreams(0))
            if (s.enabled && !s.channels.empty())
                for (uint32_t c : s.channels)
                    if (c != 0)
                        return true;
        return false;
    }

    // Every meter channel unit u streams reads level.
    void SetAllMeters(size_t u, float fLevel)
    {
        for (const SUnitSimStream& s : Sim(u).GetMeterStreams(0))
            for (uint32_t c : s.channels)
                if (c != 0)
                    Sim(u).SetMeterLevel(0, c, fLevel, fLevel);
    }
};

// --- AD section ---------------------------------------------------------------------------------

// A drag on the second unit's third Mic fader must reach that unit and that channel only, with
// the value the library holds; a fault in the strip's unit or channel shows as a set elsewhere.
TEST_F(GuiE2e, MicFaderDrag_SendsGainSetToItsOwnUnitAndChannel)
{
    TwoUnitsReady();
    ASSERT_FALSE(HasFatalFailure());
    CVlSection* pAd = AdSection();
    ASSERT_NE(pAd, nullptr) << "the editor made no AD section";
    const uint32_t k = 2;
    const uint32_t c = Local(1, CHAN_AD, k);
    ASSERT_EQ(ValueOf(1, kPidAdInput, c), kInputMic);
    const std::vector<CVlStrip*> vStrips = StripsOf(pAd, CHAN_AD);
    ASSERT_LT(Global(1, CHAN_AD, k), vStrips.size());
    CVlVertSlider* pFader = vStrips[Global(1, CHAN_AD, k)]->GetFader();
    ASSERT_NE(pFader, nullptr);
    const float fBefore = ValueOf(1, kPidMicGain, c);
    for (size_t u = 0; u < 2; ++u)
        Sim(u).ClearReceived(0);

    DragFader(pFader, -40);  // up: more gain
    ASSERT_TRUE(SyncUnit(1)) << Diagnose(1);
    const std::vector<std::string> vSets = ReceivedOf(1, "%sadmiclevel");
    for (const std::string& set : vSets)
        EXPECT_EQ(set.rfind("%sadmiclevel," + CardChan(c) + ",", 0), 0u) << set;
    EXPECT_TRUE(ReceivedOf(0, "%sad").empty()) << "the other unit got a set: " << Diagnose(0);

    // The unit holds the last value sent; the library holds the gain the fader shows, higher
    // than before.
    ASSERT_FALSE(vSets.empty()) << Diagnose(1);
    const std::string sStored = Sim(1).GetValue(0, "gadmiclevel", CardChan(c));
    EXPECT_EQ("%sadmiclevel," + sStored, vSets.back());
    EXPECT_GT(ValueOf(1, kPidMicGain, c), fBefore) << "a drag upwards must raise the gain";
    EXPECT_NEAR(pFader->getValue(), ValueOf(1, kPidMicGain, c), 0.01f)
        << "the fader stays where it was dragged";
}

// The Mic gain's scale runs to its maximum (72 dB), but the unit accepts only its usable range
// (up to 71 dB, anything above is refused with result 4): a fader pushed to the top stops there.
TEST_F(GuiE2e, MicFaderPushedToTheTop_WritesTheUsableMaximum)
{
    TwoUnitsReady();
    ASSERT_FALSE(HasFatalFailure());
    const uint32_t c = Local(0, CHAN_AD, 1);
    ASSERT_EQ(ValueOf(0, kPidAdInput, c), kInputMic);
    PARAM_DEF def;
    ASSERT_EQ(ParamsOf(0)->GetParamDef(IndexOf(0, kPidMicGain, c), &def), PR_DONE);
    ASSERT_LT(def.usableMax, def.max) << "the case needs a usable range inside min..max";
    CVlStrip* pStrip = StripsOf(AdSection(), CHAN_AD)[Global(0, CHAN_AD, 1)];
    Sim(0).ClearReceived(0);

    DragFader(pStrip->GetFader(), -250);
    ASSERT_TRUE(SyncUnit(0)) << Diagnose(0);
    std::vector<std::string> vSets = ReceivedOf(0, "%sadmiclevel," + CardChan(c) + ",");
    ASSERT_FALSE(vSets.empty()) << Diagnose(0);
    // The unit holds what was sent last, and that is the usable maximum.
    EXPECT_EQ("%sadmiclevel," + Sim(0).GetValue(0, "gadmiclevel", CardChan(c)), vSets.back()) << Diagnose(0);
    EXPECT_FLOAT_EQ(ValueOf(0, kPidMicGain, c), def.usableMax) << Diagnose(0);
}

// The DA faders of a LYRAST: the headphone outputs (-80 dB up to 16 or 19 dB) get labels at
// round steps as the line outputs' 24/12/0/-12 scales, each label where its level is on the
// travel, instead of seven equal divisions of an odd range (19, 5, -9, ...).
TEST_F(GuiE2e, LyrastDaScales_ReadRoundStepsWhereTheirLevelsAre)
{
    StartRig(1, "LYRAST");
    ASSERT_FALSE(HasFatalFailure());
    Connect(0);
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    ASSERT_NE(DaSection(), nullptr);
    const std::vector<CVlStrip*> vStrips = FaderStrips(DaSection());
    ASSERT_FALSE(vStrips.empty());
    size_t nOddRanges = 0;
    for (size_t i = 0; i < vStrips.size(); ++i) {
        SCOPED_TRACE("DA strip " + std::to_string(i));
        CVlVertSlider* pFader = vStrips[i]->GetFader();
        ASSERT_NE(pFader, nullptr);
        const std::vector<std::string> vLabels = pFader->ScaleLabels();
        ASSERT_GE(vLabels.size(), 3u);
        std::vector<int> v;
        for (const std::string& s : vLabels)
            v.push_back(std::stoi(s));
        const int nStep = v[0] - v[1];
        EXPECT_GT(nStep, 0);
        for (size_t k = 1; k < v.size(); ++k)
            EXPECT_EQ(v[k - 1] - v[k], nStep) << vLabels[k];
        // Each label stands where its level is: the fader's own limits span the travel. A range
        // of whole sevenths keeps its seven divisions from the top (18, 6, -6, ...); any other
        // range reads multiples of its step.
        const float fTop = pFader->getMax(), fBottom = pFader->getMin();
        if (!(fTop > fBottom))
            continue;
        if (std::fmod(fTop - fBottom, 7.0f) != 0.0f) {
            ++nOddRanges;
            for (size_t k = 0; k < v.size(); ++k)
                EXPECT_EQ(v[k] % nStep, 0) << vLabels[k];
        }
        for (size_t k = 0; k < v.size(); ++k)
            EXPECT_NEAR(pFader->ScaleLabelFraction(static_cast<uint32_t>(k)),
                        (fTop - v[k]) / (fTop - fBottom), 1e-4)
                << vLabels[k];
    }
    EXPECT_GT(nOddRanges, 0u) << "the case needs outputs whose range is no multiple of seven";
}

// A gain change the unit reports (another client's set) moves the fader of that channel and no
// other.
TEST_F(GuiE2e, UnitReportsMicGain_FaderOfThatChannelMoves)
{
    TwoUnitsReady();
    ASSERT_FALSE(HasFatalFailure());
    CVlSection* pAd = AdSection();
    ASSERT_NE(pAd, nullptr) << "the editor made no AD section";
    const uint32_t k = 5;
    const uint32_t c = Local(1, CHAN_AD, k);
    const std::vector<CVlStrip*> vStrips = StripsOf(pAd, CHAN_AD);
    ASSERT_LT(Global(1, CHAN_AD, k), vStrips.size());
    CVlStrip* pStrip = vStrips[Global(1, CHAN_AD, k)];
    CVlStrip* pNeighbour = vStrips[Global(1, CHAN_AD, k - 1)];
    CVlStrip* pOtherUnit = vStrips[Global(0, CHAN_AD, k)];
    const float fBefore = pStrip->GetFader()->getValue();
    const float fNeighbour = pNeighbour->GetFader()->getValue();
    const float fOtherUnit = pOtherUnit->GetFader()->getValue();

    // Another client's set, as the unit tells every client.
    Sim(1).ReportValue(0, "sadmiclevel", CardChan(c) + ",-47.50");
    ASSERT_TRUE(Pump([&] { return std::fabs(ValueOf(1, kPidMicGain, c) - fBefore) > 3.f; }))
        << "the library never took the report; " << Diagnose(1);
    const float fReported = ValueOf(1, kPidMicGain, c);
    EXPECT_TRUE(Pump([&] { return std::fabs(pStrip->GetFader()->getValue() - fReported) < 0.01f; }))
        << "fader at " << pStrip->GetFader()->getValue() << ", reported " << fReported;
    EXPECT_FLOAT_EQ(pNeighbour->GetFader()->getValue(), fNeighbour);
    EXPECT_FLOAT_EQ(pOtherUnit->GetFader()->getValue(), fOtherUnit);
}

// The unit switches an input from Line to Mic (another client's set): the strip's "48" phantom
// switch becomes available at once, without a reconnect, and goes again with Line.
TEST_F(GuiE2e, InputTypeReportedByTheUnit_PhantomSwitchFollowsIt)
{
    StartRig(1);
    ASSERT_FALSE(HasFatalFailure());
    const uint32_t k = 4;
    MicInputs(0, {0, 1, 2, 3, 5, 6, 7});  // input 4 stays Line
    Connect(0);
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    const uint32_t c = Local(0, CHAN_AD, k);
    const auto phantomShown = [&] {
        CVlSection* pAd = AdSection();
        const std::vector<CViewGroup*> vOwners = StripOwners(pAd);
        auto* pStrip = Global(0, CHAN_AD, k) < vOwners.size()
                           ? dynamic_cast<CADStrip*>(vOwners[Global(0, CHAN_AD, k)])
                           : nullptr;
        CButArr* pRow = pStrip ? pStrip->GetSwitchRow() : nullptr;
        EXPECT_NE(pRow, nullptr) << "no switch row on AD strip " << k;
        return pRow && pRow->GetButtonAvail(0);
    };
    ASSERT_NE(AdSection(), nullptr) << "the editor made no AD section";
    EXPECT_FALSE(phantomShown()) << "a line input offers no phantom power";

    Sim(0).ReportValue(0, "sadinpmode", CardChan(c) + ",1");
    ASSERT_TRUE(Pump([&] { return ValueOf(0, kPidAdInput, c) == kInputMic; }))
        << "the library never took the report; " << Diagnose(0);
    EXPECT_TRUE(Pump([&] { return phantomShown(); })) << "the strip never offered phantom power";

    Sim(0).ReportValue(0, "sadinpmode", CardChan(c) + ",0");
    EXPECT_TRUE(Pump([&] { return !phantomShown(); })) << "phantom power still offered on a line input";
}

// Meter datagrams of each unit show in that unit's strips: unit 0 loud, unit 1 quiet. The
// levels reach the strips' meters and the meters' pixels differ; silence makes them alike.
TEST_F(GuiE2e, MeterDatagrams_ShowInTheStripsOfTheirUnit)
{
    TwoUnitsReady();
    ASSERT_FALSE(HasFatalFailure());
    CVlSection* pAd = AdSection();
    ASSERT_NE(pAd, nullptr) << "the editor made no AD section";
    ASSERT_TRUE(Pump([&] { return HasMeterChannels(0) && HasMeterChannels(1); }))
        << "the AD strips never switched meter channels on; " << Diagnose(0);
    const std::vector<CVlStrip*> vStrips = StripsOf(pAd, CHAN_AD);
    ASSERT_EQ(vStrips.size(), 16u);
    CVlStrip* pLoud = vStrips[Global(0, CHAN_AD, 0)];
    CVlStrip* pQuiet = vStrips[Global(1, CHAN_AD, 0)];
    ASSERT_GE(pLoud->GetNumMeters(), 1u);
    ASSERT_GE(pQuiet->GetNumMeters(), 1u);
    CVlPpmBar* pLoudMeter = pLoud->GetMeter(0);
    CVlPpmBar* pQuietMeter = pQuiet->GetMeter(0);

    SetAllMeters(0, -6.f);
    SetAllMeters(1, -40.f);
    EXPECT_TRUE(PumpMeters([&] {
        return std::fabs(pLoudMeter->GetLevel() + 6.f) < 1.f &&
               std::fabs(pQuietMeter->GetLevel() + 40.f) < 1.f;
    })) << "meters read "
        << pLoudMeter->GetLevel() << " and " << pQuietMeter->GetLevel();
    // Every strip of a unit shows that unit's level.
    for (size_t j = 0; j < vStrips.size(); ++j) {
        const float fExpected = j < Global(1, CHAN_AD, 0) ? -6.f : -40.f;
        EXPECT_NEAR(vStrips[j]->GetMeter(0)->GetLevel(), fExpected, 1.f) << "strip " << j;
    }

    // On screen: the loud meter is lit further, so the two meters' columns of pixels differ.
    auto column = [](const QImage& image, CVlPpmBar* pMeter) {
        const VSTGUI::CRect r = pMeter->getViewSize();
        const double s = image.devicePixelRatio();
        std::vector<QRgb> v;
        const int x = static_cast<int>((r.left + r.right) / 2 * s);
        for (int y = static_cast<int>(r.top * s); y < static_cast<int>(r.bottom * s); ++y)
            v.push_back(image.pixel(x, y));
        return v;
    };
    QImage image = Grab();
    ASSERT_FALSE(image.isNull());
    EXPECT_LT(pLoudMeter->GetLastLevelLength(), pQuietMeter->GetLastLevelLength())
        << "the -6 dB meter must be drawn lit further than the -40 dB one";
    EXPECT_NE(column(image, pLoudMeter), column(image, pQuietMeter)) << "different levels, alike on screen";

    SetAllMeters(0, -40.f);
    EXPECT_TRUE(PumpMeters([&] { return std::fabs(pLoudMeter->GetLevel() + 40.f) < 1.f; }))
        << "meter reads " << pLoudMeter->GetLevel();
    image = Grab();
    EXPECT_EQ(column(image, pLoudMeter), column(image, pQuietMeter)) << "equal levels, equal meters";
}

// --- Drawing ------------------------------------------------------------------------------------

// The idle steps draw only what changed. After the sections were built for one unit and rebuilt
// for two, the picture they left must be the one a full redraw gives: a control that was moved
// or rebuilt without being drawn again shows as a difference.
TEST_F(GuiE2e, UnitsConnectOneAfterAnother_IdleDrawingLeavesWhatAFullRedrawDraws)
{
    StartRig(2);
    ASSERT_FALSE(HasFatalFailure());
    AllInputsMic(2);
    Connect(0);
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    Connect(1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(AdSection(), nullptr);
    ASSERT_NE(DaSection(), nullptr);
    const QImage backing = Backing();
    const QImage full = FullRedraw();
    ASSERT_FALSE(backing.isNull());
    ASSERT_EQ(backing.size(), full.size());
    const QRect box = DiffBox(backing, full);
    EXPECT_TRUE(box.isEmpty()) << "stale pixels from (" << box.left() << ", " << box.top() << ") to ("
                               << box.right() << ", " << box.bottom() << ") at scale "
                               << m_pEditor->getFrame()->getBackingScale();
}

// Two units of one type in one state must look alike, strip by strip, however they connected:
// the first unit's strips are rebuilt when the second arrives, and a control a rebuilt strip
// lost (or never drew again) shows as a difference.
TEST_F(GuiE2e, IdenticalUnitsConnectedOneAfterAnother_ShowIdenticalStrips)
{
    StartRig(2);
    ASSERT_FALSE(HasFatalFailure());
    AllInputsMic(2);
    Connect(0);
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    Connect(1);
    ASSERT_FALSE(HasFatalFailure());
    const QImage image = Backing();
    ASSERT_FALSE(image.isNull());
    const double s = image.devicePixelRatio();
    ASSERT_NE(AdSection(), nullptr);
    ASSERT_NE(DaSection(), nullptr);
    for (CVlSection* pSection : {AdSection(), DaSection()}) {
        const std::vector<CViewGroup*> vStrips = StripOwners(pSection);
        ASSERT_EQ(vStrips.size() % 2, 0u);
        const size_t nHalf = vStrips.size() / 2;
        for (size_t k = 0; k < nHalf; ++k) {
            VSTGUI::CRect a, b;
            vStrips[k]->GetGroupSize(a);
            vStrips[nHalf + k]->GetGroupSize(b);
            ASSERT_EQ(a.getWidth(), b.getWidth()) << "strip " << k;
            ASSERT_EQ(a.getHeight(), b.getHeight()) << "strip " << k;
            auto crop = [&](const VSTGUI::CRect& r) {
                return image.copy(QRect(static_cast<int>(r.left * s), static_cast<int>(r.top * s),
                                        static_cast<int>(r.getWidth() * s),
                                        static_cast<int>(r.getHeight() * s)));
            };
            const QRect box = DiffBox(crop(a), crop(b));
            EXPECT_TRUE(box.isEmpty())
                << (pSection == AdSection() ? "AD" : "DA") << " strip " << k
                << " of the first unit differs from the second's, from (" << box.left() << ", " << box.top()
                << ") to (" << box.right() << ", " << box.bottom() << ") inside the strip";
        }
    }
}

// --- DA section ---------------------------------------------------------------------------------

TEST_F(GuiE2e, DaFaderDrag_WritesOutputLevelOfItsChannel_AndReportMovesIt)
{
    TwoUnitsReady();
    ASSERT_FALSE(HasFatalFailure());
    CVlSection* pDa = DaSection();
    ASSERT_NE(pDa, nullptr) << "the editor made no DA section";
    const uint32_t k = 5;
    const uint32_t c = Local(1, CHAN_DA, k);
    const std::vector<CVlStrip*> vStrips = StripsOf(pDa, CHAN_DA);
    ASSERT_LT(Global(1, CHAN_DA, k), vStrips.size());
    CVlStrip* pStrip = vStrips[Global(1, CHAN_DA, k)];
    CVlVertSlider* pFader = pStrip->GetFader();
    ASSERT_NE(pFader, nullptr);
    const float fBefore = ValueOf(1, kPidMaxOutputLevel, c);
    for (size_t u = 0; u < 2; ++u)
        Sim(u).ClearReceived(0);

    DragFader(pFader, 50);  // down: less level
    // Every set of the drag reaches the unit, the last one with the value the library holds.
    EXPECT_TRUE(Pump([&] {
        return std::fabs(Number(Sim(1).GetValue(0, "gdaoutlevel", CardChan(c))) -
                         ValueOf(1, kPidMaxOutputLevel, c)) < 0.01f;
    })) << Diagnose(1);
    for (const std::string& set : ReceivedOf(1, "%sdaoutlevel"))
        EXPECT_EQ(set.rfind("%sdaoutlevel," + CardChan(c) + ",", 0), 0u) << set;
    EXPECT_TRUE(ReceivedOf(0, "%sda").empty()) << "the other unit got a set: " << Diagnose(0);
    const float fStored = Number(Sim(1).GetValue(0, "gdaoutlevel", CardChan(c)));
    EXPECT_LT(fStored, fBefore) << "a drag downwards must lower the level";
    EXPECT_NEAR(fStored, ValueOf(1, kPidMaxOutputLevel, c), 0.01f)
        << "(kPidMaxOutputLevel, " << c << ") holds what was sent";

    // The unit's report moves the fader back.
    Sim(1).ReportValue(0, "sdaoutlevel", CardChan(c) + ",-12.50");
    EXPECT_TRUE(Pump([&] { return std::fabs(pStrip->GetGain() + 12.5f) < 0.01f; }))
        << "fader at " << pStrip->GetGain();
    EXPECT_NEAR(ValueOf(1, kPidMaxOutputLevel, c), -12.5f, 0.01f);
}

// --- Units coming and going ---------------------------------------------------------------------

// Three units connect, one leaves: the sections are rebuilt on the next idle step, never inside
// the inventory's notification, and afterwards each strip still drives its own unit.
TEST_F(GuiE2e, ThreeUnitsAddedOneRemoved_SectionsFollowOnNextIdle)
{
    StartRig(3);
    ASSERT_FALSE(HasFatalFailure());
    AllInputsMic(3);
    Connect(0);
    Connect(1);
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    CVlSection* pAd = AdSection();
    CVlSection* pDa = DaSection();
    const size_t nAdBefore = FaderStrips(pAd).size();
    const size_t nDaBefore = FaderStrips(pDa).size();
    const double dAdTwo = Width(pAd);
    const double dDaTwo = Width(pDa);

    // The third unit: known to the editor at once, shown on the next idle step.
    Connect(2, false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(m_pEditor->GetUnits().size(), 3u);
    EXPECT_EQ(m_pEditor->GetNumChans(CHAN_AD), 24u);
    EXPECT_EQ(m_pEditor->GetNumChans(CHAN_DA), 24u);
    EXPECT_EQ(m_pEditor->GetPendingUpdate(), VC_ALL);
    EXPECT_EQ(FaderStrips(pAd).size(), nAdBefore) << "rebuilt inside the notification";
    EXPECT_EQ(FaderStrips(pDa).size(), nDaBefore) << "rebuilt inside the notification";
    Settle();
    EXPECT_EQ(m_pEditor->GetPendingUpdate(), VC_NONE);
    EXPECT_EQ(FaderStrips(pAd).size(), pAd ? 24u : 0u);
    EXPECT_EQ(FaderStrips(pDa).size(), pDa ? 24u : 0u);
    const double dAdThree = Width(pAd);

    // The middle unit leaves.
    Disconnect(1);
    ASSERT_TRUE(Pump([&] { return m_pEditor->GetUnits().size() == 2; }, false));
    EXPECT_EQ(ModelOf(1), nullptr);
    EXPECT_EQ(ModelOf(2)->GetFirstChan(CHAN_AD), 8u);
    EXPECT_EQ(m_pEditor->GetPendingUpdate(), VC_ALL);
    Settle();
    EXPECT_EQ(m_pEditor->GetPendingUpdate(), VC_NONE);

    ASSERT_NE(pAd, nullptr);
    ASSERT_NE(pDa, nullptr);
    EXPECT_EQ(nAdBefore, 16u);
    EXPECT_EQ(nDaBefore, 16u);
    const std::vector<CVlStrip*> vAd = StripsOf(pAd, CHAN_AD);
    const std::vector<CVlStrip*> vDa = StripsOf(pDa, CHAN_DA);
    ASSERT_EQ(vAd.size(), 16u);
    ASSERT_EQ(vDa.size(), 16u);

    // The strip after the first unit's now belongs to the third unit.
    for (size_t u = 0; u < 3; ++u)
        Sim(u).ClearReceived(0);
    DragFader(vAd[Global(2, CHAN_AD, 0)]->GetFader(), -30);
    DragFader(vDa[Global(2, CHAN_DA, 0)]->GetFader(), 30);
    EXPECT_TRUE(Pump([&] {
        return !ReceivedOf(2, "%sadmiclevel," + CardChan(Local(2, CHAN_AD, 0)) + ",").empty() &&
               !ReceivedOf(2, "%sdaoutlevel," + CardChan(Local(2, CHAN_DA, 0)) + ",").empty();
    })) << Diagnose(2);
    EXPECT_TRUE(ReceivedOf(0, "%s").empty()) << Diagnose(0);
    EXPECT_TRUE(ReceivedOf(1, "%s").empty()) << "a strip still drives the removed unit: " << Diagnose(1);

    // Nothing of the removed unit is left: the sections are as wide as with two units before.
    EXPECT_EQ(Width(pAd), dAdTwo);
    EXPECT_EQ(Width(pDa), dDaTwo);
    EXPECT_LT(Width(pAd), dAdThree);
}

}  // namespace
