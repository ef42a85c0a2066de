// What a unit reports, applied to the table: conversions and instance numbering of the
// dispatch rows, the words that depend on the unit or on a selector, list replies, the module
// reports after the configuration is complete, and the update rules (presence, unchanged
// values, enumeration range, derived values).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "shared/BoardParts.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/unit_dispatch/DispatchRig.h"
#include "unit/net/IpCom.h"
#include "unit/object/VlParams.h"

namespace {

// A table of one received message and the single entry it should set: the entry's id, its channel
// instance and the value expected after conversion.
struct VALUE_CASE {
    const char* name;
    const char* message;
    uint32_t id;
    uint32_t channel;
    float expected;
};

void PrintTo(const VALUE_CASE& c, std::ostream* os)
{
    *os << c.name;
}

class DispatchValue : public ::testing::TestWithParam<VALUE_CASE> {};

TEST_P(DispatchValue, StoresTheConvertedValueAtTheRightInstance)
{
    const VALUE_CASE& c = GetParam();
    SDispatchRig rig(L"KALO");
    // A sentinel that no reply produces, so every expected value is a real change and produces
    // exactly one note.
    rig.Set(c.id, c.channel, -999.0f);
    rig.Rx(c.message);
    EXPECT_FLOAT_EQ(rig.Get(c.id, c.channel), c.expected) << c.message;
    EXPECT_EQ(rig.NotesFor(c.id, c.channel), 1u) << c.message;
}

// Worked conversions for the rows below. A LED colour packs R << 16 | G << 8 | B, so 255,128,0
// gives 16711680 + 32768 = 16744448; 511 keeps only its low 8 bits, giving 255 << 16. The second
// front PPM set adds 2048, so 5 gives 2053. Card channels are offset by card, so card 2 channel 3
// of the delays is 128 + 2 = 130. Main delays start at 1024, so channel 2 is 1025. A one-digit
// fraction "3.5" reads as 3.05.
const VALUE_CASE kValueCases[] = {
    {"GainInputGain", ":ggain,0,0,3,-6.50,1,0\r", kPidInputGain, 2, -6.5f},
    {"GainInputPhase", ":ggain,0,0,3,-6.50,1,0\r", kPidInputPhase, 2, 1.0f},
    {"GainInputMute", ":ggain,0,0,3,-6.50,1,0\r", kPidInputMute, 2, 0.0f},
    {"GainOutputMute", ":sgain,0,1,1,2.05,0,1\r", kPidOutputMute, 0, 1.0f},
    {"GainOutputOneDigitFraction", ":ggain,0,1,4,3.5,0,0\r", kPidOutputGain, 3, 3.05f},
    {"SampleRateCode9Is6", ":sgenrate,0,9\r", kPidSampleRate, 0, 6.0f},
    {"SampleRateCode7Is8", ":ggenrate,0,7\r", kPidSampleRate, 0, 8.0f},
    {"SampleRateCode3Is2", ":ggenrate,0,3\r", kPidSampleRate, 0, 2.0f},
    {"DanteSrStatusMinusOne", ":gdcifrate,0,1,9\r", kPidDanteSrStatus, 0, 8.0f},
    {"MadiInputRateByCardPort", ":gcifrate,0,1,2,9\r", kPidMadiInputRate, 1, 6.0f},
    {"PsuStatusNumberFirst", ":gpsustatus,0,2,1\r", kPidPsuStatus, 1, 1.0f},
    {"InputStatusLastLetterS", ":gmaininpstatus,0,3,aS\r", kPidInputStatus, 2, 2.0f},
    {"InputStatusLastLetterA", ":gmaininpstatus,0,3,Ea\r", kPidInputStatus, 2, 1.0f},
    {"InputStatusNoLetter", ":gmaininpstatus,0,3,xy\r", kPidInputStatus, 2, 0.0f},
    {"LedColourPacked", ":gledcol,0,4,255,128,0\r", kPidLedColour, 3, 16744448.0f},
    {"LedColourLowBitsOnly", ":gledcol,0,4,511,0,0\r", kPidLedColour, 3, 16711680.0f},
    {"FrontPpmSecondSet", ":gfpppmch,0,1,1,5\r", kPidFrontPpmChan, 0, 2053.0f},
    {"FrontPpmFirstSet", ":gfpppmch,0,1,0,5\r", kPidFrontPpmChan, 0, 5.0f},
    {"LyraStInstGainMinus3", ":gltadinstlevel,0,1,2.00\r", kPidInstGain, 0, -5.0f},
    {"CardInstGain3Minus", ":gadinstlevel,0,1,1,2.00\r", kPidInstGain, 0, 1.0f},
    {"MicGainOfCard2Channel3", ":sadmiclevel,0,2,3,-10.00\r", kPidMicGain, 10, 13.0f},
    {"CardDelayThousandths", ":gcdelay,0,2,3,1500\r", kPidEqDelay, 130, 1.5f},
    {"MainDelayBlock8", ":gdelay,0,2,2500\r", kPidEqDelay, 1025, 2.5f},
    {"EqCrossBlockOf2048", ":gccross,0,2,5,7\r", kPidEqCrossPoint, 2052, 7.0f},
    {"EqSumGainBlockOf256", ":gcsumcross,0,2,1,3,4,-1.25,0,1\r", kPidEqSumGain, 256, -1.25f},
    {"SumInpPhaseFifth", ":gsumcross,0,2,1,2,0.00,1,0\r", kPidSumInpPhase, 1, 1.0f},
    {"PresetInChan", ":grtpreinch,0,2,3,4,9\r", kPidPresetInChan, 1024 + 512 + 3, 9.0f},
    {"PresetTrgModeMinusOne", ":grtprintrg,0,1,2,3,4,5,6\r", kPidPresetTrgModeIn, 6, 3.0f},
    {"KeyModeMinusOne", ":gkeymode,0,3,2,7\r", kPidSwitchMode, 2, 1.0f},
    {"MadiFrameRateFromZero", ":gmadioutmode,0,2,1,0,1\r", kPidMadiFrameRate, 1, 1.0f},
    {"OptionCardMadiPort", ":gcmadiinmode,0,1,2,1\r", kPidMadiRxMode, 4, 1.0f},
    {"CardInputActive", ":gcifinact,0,1,2,1\r", kPidInputActiveStatus, 3, 1.0f},
    {"HeadphoneOutputAbove16", ":ghpdamute,0,2,1\r", kPidDaMute, 18, 1.0f},
    {"DanteCardLock", ":gcdntlock,0,2,1\r", kPidDanteLock, 2, 1.0f},
    {"DanteRxFlowsHostTextSkipped", ":grtcapsip,0,'host',4,5,6,7\r", kPidDanteRxFlows, 0, 6.0f},
    {"PhdEmulationOfCard", ":gcphdmode,0,1,2,1,3\r", kPidPhdEmulationMode, 3, 3.0f},
    {"SdiAudioRate", ":gsdirxaudrate,0,2,1,2,5\r", kPidSdiAudioRate, 8 + 1, 5.0f},
};

INSTANTIATE_TEST_SUITE_P(Rows, DispatchValue, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Dispatch, RefusedReply_ChangesNothingAndNotifiesNobody)
{
    SDispatchRig rig(L"KALO");
    rig.Set(kPidInputGain, 2, 4.0f);
    // A non-zero status field after the word marks a refused reply; a reply starting with '!' is
    // also applied to nothing.
    rig.Rx(":ggain,5,0,3,-6.50,1,0\r");
    rig.Rx("!ggain,-1,0,3,-6.50,1,0\r");
    EXPECT_EQ(rig.Get(kPidInputGain, 2), 4.0f);
    EXPECT_TRUE(rig.facade.m_vNotes.empty());
}

// A refused firmware record still reaches the programming listener, once, with its result (a
// refusal carries no further fields); other refused replies reach nobody, and no refusal counts
// as a sign of life.
TEST(Dispatch, RefusedFirmwareRecord_ReachesTheFlashListenerOnly)
{
    // responses holds the first element of each programming-listener callback; alive says whether
    // the reply resets the silence counter.
    const struct {
        const char* name;
        const char* text;
        std::vector<uint32_t> responses;
        bool alive;
    } cases[] = {
        {"AcceptedRecord", ":sprog,0,1\r", {0}, true},
        {"RefusedRecord", ":sprog,5,1\r", {5}, false},
        {"RefusedWithoutAction", ":sprog,9\r", {9}, false},
        {"RefusedOtherWord", ":sidentify,5,1\r", {}, false},
        {"RefusedGain", ":ggain,5,0,3,-6.50,1,0\r", {}, false},
    };
    for (const auto& c : cases) {
        SDispatchRig rig(L"KALO");
        // Two timer ticks without traffic leave SilentTicks at 2, so the test can see whether a
        // reply counted as a sign of life.
        rig.unit->ProcessTimer();
        rig.unit->ProcessTimer();
        // Drops the polling that the ticks queued, so nothing already sent interferes with the
        // case.
        rig.Take();
        rig.Rx(c.text);
        std::vector<uint32_t> responses;
        for (const auto& f : rig.facade.m_vFlash)
            responses.push_back(f.first);
        EXPECT_EQ(responses, c.responses) << c.name;
        EXPECT_EQ(rig.unit->SilentTicks(), c.alive ? 0u : 2u) << c.name;
        EXPECT_TRUE(rig.facade.m_vNotes.empty()) << c.name;
    }
    // The second element of the flash pair carries the field after the status, which is 1 here.
    SDispatchRig rig(L"KALO");
    rig.Rx(":sprog,0,1\r");
    EXPECT_EQ(rig.facade.m_vFlash, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}}));
}

TEST(Dispatch, SelectorOutsideItsValues_ChangesNothing)
{
    SDispatchRig rig(L"KALO");
    // Each of these replies carries a selector value the word does not accept; every one must be
    // dropped without a note.
    for (const char* m :
         {":glabel,0,2,1,'x'\r", ":ggain,0,2,1,1.00,1,1\r", ":gdevfeature,0,4,1\r", ":llabel,0,2,1,1,'x'\r"})
        rig.Rx(m);
    EXPECT_TRUE(rig.facade.m_vNotes.empty());
}

TEST(Dispatch, SameValueTwice_NotifiesOnce)
{
    SDispatchRig rig(L"KALO");
    rig.Rx(":ggain,0,0,3,-6.50,1,0\r");
    rig.Rx(":ggain,0,0,3,-6.50,1,0\r");
    EXPECT_EQ(rig.NotesFor(kPidInputGain, 2), 1u);
    // Returns false because -6.5 is already stored, and it sends no note.
    EXPECT_FALSE(rig.unit->UpdParameter(kPidInputGain, 2, -6.5f, nullptr, false));
    // The extra true argument forces the update, so the same value is stored and announced again.
    EXPECT_TRUE(rig.unit->UpdParameter(kPidInputGain, 2, -6.5f, nullptr, false, true));
    EXPECT_EQ(rig.NotesFor(kPidInputGain, 2), 2u);
}

TEST(Dispatch, EntryNotPresent_DroppedUnlessForced)
{
    // Built with no entry marked present, as a unit whose capabilities have not arrived yet.
    SDispatchRig rig(L"KALO", false);
    rig.Rx(":ggain,0,0,3,-6.50,1,0\r");
    // The entry is not present, so the reply is dropped and the initial 0 remains.
    EXPECT_EQ(rig.Get(kPidInputGain, 2), 0.0f);
    // Identity rows are forced: stored during the collection, before any capability.
    rig.Rx(":gdevid,0,7,'Studio B'\r");
    EXPECT_EQ(rig.Get(kPidUnitId), 7.0f);
    EXPECT_EQ(rig.Text(kPidUnitName), L"Studio B");
    EXPECT_EQ(rig.NotesFor(kPidInputGain, 2), 0u);
}

TEST(Dispatch, EnumerationOutsideItsLabels_IsIgnored)
{
    SDispatchRig rig(L"KALO");
    PARAM_DEF def{};
    ASSERT_EQ(rig.unit->GetParamDef(rig.Index(kPidSampleRate), &def), PR_DONE);
    ASSERT_EQ(def.kind, PARAM_KIND_ENUM);
    // The highest valid table index of the sample rate enumeration, taken from its definition so
    // the test follows the label count.
    const int max = static_cast<int>(std::lround(def.max));
    // The unit's rate code of a table index.
    const auto code = [](int v) { return v == 6 ? 9 : v == 7 ? 10 : v == 8 ? 7 : v == 9 ? 8 : v + 1; };
    rig.Rx(":ggenrate,0," + std::to_string(code(max)) + "\r");
    EXPECT_EQ(rig.Get(kPidSampleRate), static_cast<float>(max));
    // A code above every mapped one, because the mapping never goes past 10 and max + 2 lies
    // beyond max + 1.
    rig.Rx(":ggenrate,0," + std::to_string(std::max(max + 2, 11)) + "\r");
    EXPECT_EQ(rig.Get(kPidSampleRate), static_cast<float>(max));
    rig.Rx(":ggenrate,0,0\r");  // index -1
    EXPECT_EQ(rig.Get(kPidSampleRate), static_cast<float>(max));
    // Only the first, valid report was stored; the two ignored ones produced no note.
    EXPECT_EQ(rig.NotesFor(kPidSampleRate), 1u);
}

TEST(Dispatch, TextBytesAbove0x7F_WidenUnsigned)
{
    SDispatchRig rig(L"KALO");
    rig.Rx(":gdevid,0,1,'Caf\xE9'\r");
    // 0xE9 must become U+00E9, not a negative char sign-extended into a wide character.
    EXPECT_EQ(rig.Text(kPidUnitName), std::wstring(L"Caf") + wchar_t(0xE9));
}

TEST(Dispatch, GainReply_ReachesEveryListenerOfTheFacadeWithReason0)
{
    struct CListener : IVlParCallback {
        std::vector<std::pair<uint32_t, float>> notes;  // (index, value) with reason 0
        int other = 0;
        tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring*) override
        {
            if (reason == 0)
                notes.emplace_back(index, value);
            else
                ++other;
            return VL_OK;
        }
    } first, second;
    // Uses the real CIpCom and CVlParams instead of the rig, so the path from RxMsg to listeners
    // registered on the facade is covered.
    CIpCom ipCom(L"KALO");
    CKALOAdapt* a = ipCom.Adapter();
    ASSERT_NE(a, nullptr);
    for (uint32_t i = 0; i < a->GetNumberParams(); ++i)
        a->SetPresent(i, true);
    CVlParams* params = ipCom.VlParams();
    // A zero return would mean the registration failed; both listeners must get every note.
    ASSERT_NE(params->SetVlParCallback(&first), 0u);
    ASSERT_NE(params->SetVlParCallback(&second), 0u);
    std::string text = ":ggain,0,0,3,-6.50,1,0\r";
    ASSERT_GT(ipCom.RxMsg(text.data(), static_cast<int>(text.size()), false), 0);

    uint32_t gain = 0, phase = 0;
    ASSERT_EQ(params->GetParamIndex(kPidInputGain, 2, &gain), PR_DONE);
    ASSERT_EQ(params->GetParamIndex(kPidInputPhase, 2, &phase), PR_DONE);
    float v = 0.0f;
    params->GetParam(gain, &v, nullptr);
    EXPECT_EQ(v, -6.5f);
    params->GetParam(phase, &v, nullptr);
    EXPECT_EQ(v, 1.0f);
    for (const CListener* l : {&first, &second}) {
        // Mute arrives as 0, the value it already has, so it is not announced; only gain and phase
        // changed.
        const std::vector<std::pair<uint32_t, float>> expected = {{gain, -6.5f}, {phase, 1.0f}};
        EXPECT_EQ(l->notes, expected);
        EXPECT_EQ(l->other, 0);
    }
}

// --- words that depend on the unit -----------------------------------------------------------

TEST(Dispatch, InterfaceLabel_NumberedByDeviceType)
{
    // The same wire interface number maps to different instances per device type. For example,
    // wire 5 is instance 21 on a KALO and 4 on a LYRAST, and wire 2 is 1 on a KALO and 2 on a PEN.
    struct CASE {
        const wchar_t* type;
        const char* message;
        uint32_t channel;
    } cases[] = {
        {L"KALO", ":giflabel,0,5,'A'\r", 21}, {L"LYRAST", ":giflabel,0,5,'A'\r", 4},
        {L"KALO", ":giflabel,0,2,'A'\r", 1},  {L"PEN", ":giflabel,0,2,'A'\r", 2},
        {L"PEN", ":giflabel,0,9,'A'\r", 9},
    };
    for (const CASE& c : cases) {
        SDispatchRig rig(c.type);
        rig.Rx(c.message);
        EXPECT_EQ(rig.Text(kPidMainIfLabel, c.channel), L"A") << c.message;
    }
}

TEST(Dispatch, CardHeadphone_ChannelFromTheBoardInTheSlot)
{
    struct CASE {
        const char* name;
        std::wstring type;
        // The expected DA mute instance that the headphone reply sets.
        int channel;  // -1: nothing changes
    } cases[] = {
        {"AnalogBase", BoardPartW(BOARD_ANALOG_BASE), 17},
        {"OtherBoardWithRevision", std::wstring(BoardPartW(BOARD_DA)) + L"-B", 13},
        {"FiveCharacterType", L"74002", -1},
    };
    for (const CASE& c : cases) {
        SDispatchRig rig(L"KALO");
        // The board type stored at module type instance 8 decides the headphone channel.
        rig.SetText(kPidModuleType, 8, c.type);
        rig.Rx(":gchpdamute,0,2,6,1\r");
        for (uint32_t ch : {13u, 17u})
            EXPECT_EQ(rig.Get(kPidDaMute, ch), static_cast<int>(ch) == c.channel ? 1.0f : 0.0f)
                << c.name << " channel " << ch;
    }
}

TEST(Dispatch, SwVersionText_SkipsPairsWithAnEmptyPart)
{
    SDispatchRig rig(L"KALO");
    // Pairs with an empty name or value are left out, so the second pair disappears and the rest
    // are joined with ", ".
    rig.Rx(":gswver,0,3,'A','1','','2','B','3'\r");
    EXPECT_EQ(rig.Text(kPidModuleSwVersion, 1), L"A: 1, B: 3");
    // A later reply replaces the whole text instead of adding to it.
    rig.Rx(":gswver,0,3,'','1','C','2','D','3'\r");
    EXPECT_EQ(rig.Text(kPidModuleSwVersion, 1), L"C: 2, D: 3");
}

TEST(Dispatch, SetAnswers_EmptyTheMacAddress)
{
    SDispatchRig rig(L"KALO");
    rig.Rx(":gip,0,1,'10.0.0.2','255.0.0.0','10.0.0.1','00:11:22'\r");
    EXPECT_EQ(rig.Text(kPidMacAddress, 0), L"00:11:22");
    // A set answer carries no MAC field, so the stored MAC is cleared while the addresses are
    // taken over.
    rig.Rx(":sip,0,0,'10.0.0.3','255.0.0.0','10.0.0.1'\r");
    EXPECT_EQ(rig.Text(kPidMacAddress, 0), L"");
    EXPECT_EQ(rig.Text(kPidIpAddress, 0), L"10.0.0.3");

    rig.Rx(":gbkip,0,1,'a','b','c','d','AA:BB'\r");
    EXPECT_EQ(rig.Text(kPidDnsAddress, 1), L"d");
    // The MAC of the backup interface is also stored as the serial number of module instance 16,
    // and a set answer clears both.
    EXPECT_EQ(rig.Text(kPidModuleSerialNumber, 16), L"AA:BB");
    rig.Rx(":sbkip,0,1,'a','b','c','d'\r");
    EXPECT_EQ(rig.Text(kPidMacAddress, 1), L"");
    EXPECT_EQ(rig.Text(kPidModuleSerialNumber, 16), L"");

    rig.Rx(":gcdntsecip,0,2,1,'e','f','g','h','CC'\r");
    // The secondary Dante interface of card 2 lands at instance 6.
    EXPECT_EQ(rig.Text(kPidIpAddress, 6), L"e");
    EXPECT_EQ(rig.Text(kPidMacAddress, 6), L"CC");
}

TEST(Dispatch, SdiAudioStatusWithoutAudio_ClearsTheGroup)
{
    SDispatchRig rig(L"KALO");
    rig.Rx(":gsdirxaudstat,0,1,2,2,1,5,6,7,8\r");
    // SDI audio status of the addressed group starts at instance 20 and takes the four following
    // fields.
    const uint32_t b = 16 + 4;
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(rig.Get(kPidSdiAudioStatus, b + k), 5.0f + k);
    // The audio flag is now 0, so the four group values are zeroed even though the reply still
    // carries 5..8.
    rig.Rx(":gsdirxaudstat,0,1,2,2,0,5,6,7,8\r");
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(rig.Get(kPidSdiAudioStatus, b + k), 0.0f);
}

// --- list replies ----------------------------------------------------------------------------

TEST(Dispatch, ListReplies_OneEntryPerItem)
{
    SDispatchRig rig(L"KALO");
    // The fields are the start (5, instance 4), the count 3 and then the values, so instances 3
    // and 7 just outside stay 0.
    rig.Rx(":lcross,0,5,3,7,8,9\r");
    EXPECT_EQ(rig.Get(kPidCrossPoint, 3), 0.0f);
    EXPECT_EQ(rig.Get(kPidCrossPoint, 4), 7.0f);
    EXPECT_EQ(rig.Get(kPidCrossPoint, 5), 8.0f);
    EXPECT_EQ(rig.Get(kPidCrossPoint, 6), 9.0f);
    EXPECT_EQ(rig.Get(kPidCrossPoint, 7), 0.0f);

    // Card 2 starts at instance 128, and 250 thousandths gives 0.25.
    rig.Rx(":lcdelay,0,2,1,2,1500,250\r");
    EXPECT_FLOAT_EQ(rig.Get(kPidEqDelay, 128), 1.5f);
    EXPECT_FLOAT_EQ(rig.Get(kPidEqDelay, 129), 0.25f);
    rig.Rx(":ldelay,0,3,1,4000\r");
    EXPECT_FLOAT_EQ(rig.Get(kPidEqDelay, 1026), 4.0f);

    rig.Rx(":llabel,0,1,3,2,'Out3','Out4'\r");
    EXPECT_EQ(rig.Text(kPidOutputLabel, 2), L"Out3");
    EXPECT_EQ(rig.Text(kPidOutputLabel, 3), L"Out4");

    // Each preset has four names. Instance = (preset - 1) × 4 + name - 1, so preset 2 name 4 is 7
    // and the list runs on into preset 3 name 1, which is 8.
    rig.Rx(":lrtpreinname,0,2,4,2,'x','y'\r");
    EXPECT_EQ(rig.Text(kPidPresetInName, 7), L"x");  // preset 2, name 4
    EXPECT_EQ(rig.Text(kPidPresetInName, 8), L"y");  // preset 3, name 1

    rig.Rx(":lrtpreena,0,1,2,1,1\r");
    EXPECT_EQ(rig.Get(kPidPresetEnable, 0), 1.0f);
    EXPECT_EQ(rig.Get(kPidPresetEnable, 1), 1.0f);
}

TEST(Dispatch, ListWithCountZero_UpdatesNothing)
{
    SDispatchRig rig(L"KALO");
    // A count of 0 means there are no values to apply.
    rig.Rx(":lcross,0,5,0\r");
    EXPECT_TRUE(rig.facade.m_vNotes.empty());
}

// --- module reports --------------------------------------------------------------------------

// A KALO whose configuration collection is complete.
void CompleteCollection(SDispatchRig& rig)
{
    // Starts a new collection; bit 0x2 of the link state is set once every slot from 2 to 20 has
    // answered with its configuration and version.
    rig.unit->Resync(true);
    for (int k = 2; k <= 20; ++k) {
        rig.Rx(":ghwconf,0," + std::to_string(k) + ",0,'',''\r");
        rig.Rx(":gswver,0," + std::to_string(k) + "\r");
    }
    ASSERT_NE(rig.unit->LinkState() & 0x2, 0u);
}

TEST(Dispatch, HwConfForCard1_NeitherStoredNorCounted)
{
    SDispatchRig rig(L"PEN");
    rig.unit->Resync(true);
    // Card 1's configuration is not counted, so the collection stays incomplete.
    rig.Rx(":ghwconf,0,1,1,'7100401',''\r");
    rig.Rx(":gswver,0,2,'cpufw','1.0.0.0'\r");
    EXPECT_EQ(rig.unit->LinkState() & 0x2, 0u);
    EXPECT_TRUE(rig.facade.m_vNotes.empty() || rig.NotesFor(kPidModuleHwStatus, 0) == 0);
    // For a PEN the reply for card 2 completes the collection.
    rig.Rx(":ghwconf,0,2,1,'7100401',''\r");
    EXPECT_NE(rig.unit->LinkState() & 0x2, 0u);
}

TEST(Dispatch, HwConfAfterCollection_OnlyAChangedCardStartsOver)
{
    SDispatchRig rig(L"KALO");
    CompleteCollection(rig);
    rig.Take();
    rig.link.m_vStates.clear();

    // The same empty configuration that CompleteCollection stored, so nothing is sent and no link
    // state is reported.
    rig.Rx(":ghwconf,0,9,0,'',''\r");  // as stored
    EXPECT_EQ(rig.Take(), "");
    EXPECT_TRUE(rig.link.m_vStates.empty());

    // The word stays 0x3, yet the listeners hear it: they rebuild for the new card.
    const UNIT_LINK_STATE before = rig.unit->LinkState();
    // A changed card: its version is asked first and the link state is reported again with 0x3
    // set.
    rig.Rx(std::string(":ghwconf,0,9,1,'") + BoardPart(BOARD_DA) + "','77'\r");
    const std::string sent = rig.Take();
    EXPECT_EQ(sent.rfind("?gswver,9\r", 0), 0u) << sent;
    EXPECT_EQ(rig.link.m_vStates, std::vector<UNIT_LINK_STATE>{before | 0x3});
    // The poll asks again (more than the one version request).
    EXPECT_GT(sent.size(), std::string("?gswver,9\r").size());
    // Either the status poll is still running, or link state bit 0x4 is set.
    EXPECT_TRUE(rig.unit->Req()->StatusPollRunning() || (rig.unit->LinkState() & 0x4) != 0);
}

// --- derived values --------------------------------------------------------------------------

TEST(Dispatch, SyncPriorities_ChooseTheSyncInputWithoutSending)
{
    SDispatchRig rig(L"KALO");
    rig.Take();
    // Only the sync input is derived from these priorities; nothing is sent to the unit.
    rig.Rx(":gsyncprio,0,5,3\r");
    rig.Rx(":gsyncprio,0,10,1\r");
    rig.Rx(":gsyncprio,0,13,2\r");
    EXPECT_EQ(rig.Get(kPidSyncInput), 9.0f);
    EXPECT_EQ(rig.Take(), "");
}

TEST(Dispatch, TypeText_DescribesTheModule)
{
    SDispatchRig rig(L"KALO");
    // Slot 9 describes module instance 7; description instances are the slot number minus 2.
    rig.Rx(std::string(":ghwconf,0,9,1,'") + BoardPart(BOARD_AD_MIC) + "',''\r");
    EXPECT_EQ(rig.Text(kPidModuleDescription, 7), L"AD Mic Card");
    // The AD board type report replaces the description with the line variant.
    rig.Rx(":gadbrdtype,0,1,0\r");
    EXPECT_EQ(rig.Text(kPidModuleDescription, 7), L"AD Line Card");

    rig.SetText(kPidModuleDescription, 3, L"old");
    // An unknown seven-character type clears an older description and announces the clearing once.
    rig.Rx(":ghwconf,0,5,1,'9999999',''\r");
    EXPECT_EQ(rig.Text(kPidModuleDescription, 3), L"");
    EXPECT_EQ(rig.NotesFor(kPidModuleDescription, 3), 1u);

    rig.Rx(":ghwconf,0,6,1,'123',''\r");  // too short: left as it is
    EXPECT_EQ(rig.NotesFor(kPidModuleDescription, 4), 0u);

    // Slot 18 is described as Dante IP whatever type text it reports.
    rig.Rx(":ghwconf,0,18,1,'xx',''\r");
    EXPECT_EQ(rig.Text(kPidModuleDescription, 16), L"Dante IP");
}

TEST(Dispatch, PresetOutChan_RaisesButNeverLowersTheChannelCount)
{
    SDispatchRig rig(L"KALO");
    rig.Set(kPidPresetChannels, 1, 2.0f);
    // An output channel of 10 raises the channel count of preset 2 (instance 1) from 2 to 10.
    rig.Rx(":grtpreoutch,0,2,10,1\r");
    EXPECT_EQ(rig.Get(kPidPresetChannels, 1), 10.0f);
    rig.Rx(":grtpreoutch,0,2,4,0\r");
    // Smaller channels, 4 and 5, leave the count at 10.
    rig.Rx(":grtpreoutch,0,2,5,3\r");
    EXPECT_EQ(rig.Get(kPidPresetChannels, 1), 10.0f);
}

TEST(Dispatch, FlashAnswer_ReachesTheFacade)
{
    SDispatchRig rig(L"KALO");
    rig.Rx(":sprog,0,1\r");
    // A programming answer reaches the facade as a (status, field) pair.
    ASSERT_EQ(rig.facade.m_vFlash.size(), 1u);
    EXPECT_EQ(rig.facade.m_vFlash[0], std::make_pair(0u, 1u));
}

}  // namespace
