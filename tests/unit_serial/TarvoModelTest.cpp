// The older family's unit model and adapter on their own: byte encodings, presence and choices
// by modules and configuration, the sample-rate rule, conversions between the external table
// and the internal parameters, moving limits and stereo coupling. The link is a recorder.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/unit_serial/TarvoRecorders.h"
#include "unit/tarvo/TarvoAdapt.h"

namespace {

using I = CTarvoInterpret;

// Each test rebuilds the adapter through Make with a recording link and facade. It then works
// either through external ids and channels (Ext, Set, Get, Text) or through internal ids and
// instances (Int, IntIndex, Choices).
class TarvoModelTest : public ::testing::Test {
protected:
    // Runs Initialize, then SetProperties with the module records, then the optional configuration
    // block as UNIT_DATA_CONFIG. Tests call it several times on the same adapter to describe
    // another unit.
    void Make(UNIT_IDENTITY id, std::vector<PROP_STRUCT> props, tBytes config = {})
    {
        m_Id = id;
        ASSERT_TRUE(m_Adapt.Initialize(&m_Link, &m_Facade, &m_Id));
        ASSERT_TRUE(m_Adapt.SetProperties(&m_Id, props.data(), static_cast<uint32_t>(props.size())));
        // An empty block sends nothing, so the unit keeps the capabilities that SetProperties
        // alone gives it.
        if (!config.empty())
            m_Adapt.ProcessUnitData(UNIT_DATA_CONFIG, config.data(), static_cast<uint32_t>(config.size()));
        // Cleared so that a test sees only what its own calls send and report. m_vConf is not
        // cleared here, which is why the validity test clears it itself.
        m_Link.m_vSent.clear();
        m_Facade.m_vChanges.clear();
    }
    INT_PARAM* Int(uint32_t id, uint32_t instance = 0)
    {
        uint32_t index = 0;
        // On a failed lookup the test is marked failed and index stays 0, so Param is then asked
        // for index 0.
        EXPECT_TRUE(m_Adapt.Interpreter().FindParameter(id, instance, &index));
        return m_Adapt.Interpreter().Param(index);
    }
    uint32_t IntIndex(uint32_t id, uint32_t instance = 0)
    {
        uint32_t index = 0;
        // There is no expectation here, so a missing id quietly yields index 0.
        m_Adapt.Interpreter().FindParameter(id, instance, &index);
        return index;
    }
    std::set<int> Choices(uint32_t id, uint32_t instance = 0)
    {
        std::set<int> out;
        const INT_PARAM* p = Int(id, instance);
        // A null parameter gives an empty set. A nonzero flag at position c makes c an offered
        // choice.
        for (size_t c = 0; p && c < p->choices.size(); ++c)
            if (p->choices[c])
                out.insert(static_cast<int>(c));
        return out;
    }
    uint32_t Ext(uint32_t id, uint32_t channel = 0)
    {
        uint32_t index = 0;
        EXPECT_EQ(m_Adapt.GetParamIndex(id, channel, &index), PR_DONE);
        return index;
    }
    PARAM_RESULT Set(uint32_t id, uint32_t channel, float value, bool dependent = false)
    {
        // Only the value and the dependent flag vary. No text is passed, and the remaining options
        // are false or zero.
        return m_Adapt.SetParam(Ext(id, channel), value, nullptr, false, dependent, 0, false, false);
    }
    float Get(uint32_t id, uint32_t channel = 0)
    {
        // The -99 start makes an output that GetParam never wrote stand out.
        float v = -99.0f;
        EXPECT_EQ(m_Adapt.GetParam(Ext(id, channel), &v, nullptr), PR_DONE);
        return v;
    }
    std::wstring Text(uint32_t id)
    {
        std::wstring t;
        EXPECT_EQ(m_Adapt.GetParam(Ext(id), nullptr, &t), PR_DONE);
        return t;
    }
    // A TARVO with firmware 2.20, one AD/DD module, one DA module and a TDIF interface.
    void MakeTarvo(tBytes config = {})
    {
        Make({1, 2, 3, 4}, {Mod(0, 0, 2, 20), Mod(3), Mod(8), Mod(12)}, config);
    }

    CLinkRecorder m_Link;
    CFacadeRecorder m_Facade;
    // Kept as a member because Initialize and SetProperties are handed its address.
    UNIT_IDENTITY m_Id{};
    CTarvoAdapt m_Adapt;
};

TEST_F(TarvoModelTest, TheTableHasAllInternalAndExternalParameters)
{
    MakeTarvo();
    // This module set gives 147 internal parameters, 188 external entries and a 195-byte preset
    // image.
    EXPECT_EQ(m_Adapt.Interpreter().NumParams(), 147u);
    EXPECT_EQ(m_Adapt.GetNumberParams(), 188u);
    EXPECT_EQ(m_Adapt.Interpreter().PresetSize(), 195u);
    // The AD-DD Source of a pair carries its own source and both channels' gain, delay and low cut.
    uint32_t index = 0;
    ASSERT_EQ(m_Adapt.GetParamIndex(kPidAdSource, 1, &index), PR_DONE);
    PARAM_DEF def;
    // The sync input list runs from 0 to 15, so it offers 16 labels.
    m_Adapt.GetParamDef(Ext(kPidSyncInput), &def);
    EXPECT_EQ(def.max, 15.0f);
    EXPECT_EQ(def.labels[4], L"AES/EBU");
    EXPECT_EQ(def.labels[15], L"Video, 30 Hz");
    EXPECT_EQ(Text(kPidUnitType), L"TARVO");
}

TEST_F(TarvoModelTest, ValuesEncodeIntoTheUnitsBytesAndBack)
{
    MakeTarvo();
    // bytes holds the value byte of each control message, in send order. decoded is what those
    // bytes read back as, which differs from value when the unit's resolution rounds it.
    struct SCase {
        uint32_t id;
        float value;
        tBytes bytes;
        float decoded;
    };
    const SCase cases[] = {
        {I::kMicGain, -17.5f, {0, 64}, -17.5f},
        {I::kMicGain, 10.5f, {28, 64}, 10.5f},
        {I::kMicGain, 20.0f, {38, 0}, 20.0f},
        {I::kDelay, 12.3f, {12, 39}, 12.3f},
        // Quantised first: the fraction byte never reaches 128.
        {I::kDelay, 12.995f, {13, 0}, 13.0f},
        {I::kDelay, 0.9f, {0, 116}, 0.9f},
        {I::kClockOutput, 1.0f, {2}, 1.0f},
        {I::kClockOutput, 2.0f, {1}, 2.0f},
        {I::kLineLevel, 1.0f, {30}, 1.0f},
        {I::kLineLevel, 0.0f, {21}, 0.0f},
        {I::kPhase, 1.0f, {64}, 1.0f},
        {I::kSampleRate, 3.0f, {3}, 3.0f},
    };
    // Each case encodes with sending on and compares the sent value bytes. It then decodes both
    // the bytes and the preset image.
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.value);
        m_Link.m_vSent.clear();
        const uint32_t index = IntIndex(c.id);
        EXPECT_EQ(m_Adapt.Interpreter().GenerateData(index, c.value, nullptr, true), PR_DONE);
        ASSERT_EQ(m_Link.m_vSent.size(), c.bytes.size());
        tBytes sent;
        for (const auto& s : m_Link.m_vSent)
            sent.push_back(s.second[2]);
        EXPECT_EQ(sent, c.bytes);
        float decoded = -1.0f;
        ASSERT_TRUE(m_Adapt.Interpreter().DataToFloat(index, c.bytes.data(), &decoded));
        EXPECT_NEAR(decoded, c.decoded, 1e-4);
        float image = -1.0f;
        // GenerateData also writes the preset image, so reading the image back must give the same
        // quantised value, e.g. 13.0 for 12.995.
        ASSERT_TRUE(m_Adapt.Interpreter().PresetToFloat(index, &image));
        EXPECT_NEAR(image, c.decoded, 1e-4);
    }
    float v = 0;
    const uint8_t b[2] = {0, 0};
    // The AD input and AD configuration parameters have no byte decoding, and a null byte pointer
    // is refused.
    EXPECT_FALSE(m_Adapt.Interpreter().DataToFloat(IntIndex(I::kAdInput), b, &v));
    EXPECT_FALSE(m_Adapt.Interpreter().DataToFloat(IntIndex(I::kAdConfig), b, &v));
    EXPECT_FALSE(m_Adapt.Interpreter().DataToFloat(IntIndex(I::kMicGain), nullptr, &v));
}

TEST_F(TarvoModelTest, TheUnitNameGoesOutAsTwelveSevenBitBytes)
{
    MakeTarvo();
    const struct {
        std::wstring name;
        tBytes bytes;
    } cases[] = {
        {L"ABCDEFGHIJKLMN", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L'}},
        {L"AB", {'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {L"A\u00e9\u20ac\x7f\x01Z", {'A', '?', '?', '?', '?', 'Z', 0, 0, 0, 0, 0, 0}},
    };
    // Names are cut after 12 characters and padded with zero bytes. é, €, 0x7F and 0x01 each
    // become '?'. Each name goes out as one UNIT_DATA_MESSAGE block.
    for (const auto& c : cases) {
        m_Link.m_vSent.clear();
        std::wstring name = c.name;
        EXPECT_EQ(m_Adapt.SetParam(Ext(kPidUnitName), 0, &name, false, false, 0, false, false), PR_DONE);
        ASSERT_EQ(m_Link.m_vSent.size(), 1u);
        EXPECT_EQ(m_Link.m_vSent[0].first, UNIT_DATA_MESSAGE);
        EXPECT_EQ(m_Link.m_vSent[0].second, c.bytes);
    }
    // Without text, the name parameter gives PR_BAD_INDEX. Text handed to a numeric parameter does
    // not stop it succeeding.
    EXPECT_EQ(m_Adapt.Interpreter().GenerateData(IntIndex(I::kUnitName), 0, nullptr, true), PR_BAD_INDEX);
    std::wstring t = L"x";
    EXPECT_EQ(m_Adapt.Interpreter().GenerateData(IntIndex(I::kMicGain), 0, &t, true), PR_DONE);
}

TEST_F(TarvoModelTest, WithoutAProcessorRecordTheFirmwareIsZero)
{
    // With no module 0 record there is no firmware version, so clock output choice 1, SR adapt and
    // kProToolsHd are withdrawn.
    Make({1, 2, 3, 4}, {Mod(3), Mod(9, 0x58), Mod(12)});
    EXPECT_EQ(Choices(I::kClockOutput), (std::set<int>{0, 2}));
    EXPECT_FALSE(Int(I::kSrAdapt)->present);
    EXPECT_FALSE(Int(I::kProToolsHd)->present);

    // Adding the firmware 2.20 record brings them back, and SR adapt then offers only choices 0
    // and 5.
    Make({1, 2, 3, 4}, {Mod(0, 0, 2, 20), Mod(3), Mod(9, 0x58), Mod(12)});
    EXPECT_EQ(Choices(I::kClockOutput), (std::set<int>{0, 1, 2}));
    EXPECT_TRUE(Int(I::kSrAdapt)->present);
    EXPECT_EQ(Choices(I::kSrAdapt), (std::set<int>{0, 5}));
    EXPECT_TRUE(Int(I::kProToolsHd)->present);
}

TEST_F(TarvoModelTest, AConfigurationWithoutAdPairsRemovesEveryAdParameter)
{
    // With all four pair bytes zero, every per-pair AD parameter (4 instances) and every
    // per-channel one (8 instances) is absent.
    MakeTarvo({0, 0, 0, 0, 0});
    for (uint32_t id : {I::kAdddSource, I::kAdInput, I::kPhantom})
        for (uint32_t j = 0; j < 4; ++j)
            EXPECT_FALSE(Int(id, j)->present) << id << " " << j;
    for (uint32_t id : {I::kMicGain, I::kDelay, I::kPhase, I::kLowCut, I::kAdMute, I::kAdddSignal,
                        I::kAdddOverload, I::kDdCarrier})
        for (uint32_t c = 0; c < 8; ++c)
            EXPECT_FALSE(Int(id, c)->present) << id << " " << c;
    EXPECT_FALSE(Int(I::kLineLevel)->present);
    EXPECT_TRUE(Choices(I::kLineLevel).empty());
    // DA source choice 0 is withdrawn along with the AD pairs.
    EXPECT_EQ(Choices(I::kDaSource).count(0), 0u);
    for (uint32_t c = 0; c < 8; ++c)
        EXPECT_EQ(Get(0x2000000, c), 0.0f);

    // Pair 0 as Line only: present, but without the microphone choices and analog settings.
    MakeTarvo({0, 1, 2, 0, 0});
    EXPECT_EQ(Choices(I::kAdddSource, 0), (std::set<int>{0, 6}));  // Line and the TDIF input
    EXPECT_FALSE(Int(I::kMicGain, 0)->present);
    // Phase stays present on a Line pair. Gain needs a microphone pair, so channel 2, in pair 1,
    // keeps it.
    EXPECT_TRUE(Int(I::kPhase, 0)->present);
    EXPECT_TRUE(Int(I::kMicGain, 2)->present);
    // Pair 1 offers 0, 1, 2 and 6, so 1 and 2 are the microphone choices that pair 0 lacks.
    EXPECT_EQ(Choices(I::kAdddSource, 1), (std::set<int>{0, 1, 2, 6}));
    EXPECT_EQ(Get(0x2000000, 1), 1.0f);
    EXPECT_EQ(Get(0x2000000, 4), 0.0f);  // no second AD/DD module
}

TEST_F(TarvoModelTest, AKelpWithAForeignModuleAndThePhdOptionIsInvalid)
{
    const struct {
        uint8_t minor;
        uint8_t phd;
        uint8_t module;
        bool valid;
    } cases[] = {
        {20, 1, 15, false},  // 2.20, MADI
        {13, 1, 15, true},   // firmware 2.13 is not above 2.13
        {20, 0, 15, true},
        {20, 1, 9, true},  // the PHD interface belongs to the set
    };
    for (const auto& c : cases) {
        // Make does not clear m_vConf, so each case starts empty and checks the last validity
        // reported.
        m_Link.m_vConf.clear();
        // Only the first case is invalid: firmware above 2.13, the PHD byte set and module 15
        // together. Changing any one of them gives a valid unit.
        Make({3, 0, 1, 2}, {Mod(0, 0, 2, c.minor), Mod(3), Mod(c.module)}, {2, 9, c.phd, 0, 0});
        ASSERT_FALSE(m_Link.m_vConf.empty());
        EXPECT_EQ(m_Link.m_vConf.back(), c.valid)
            << int(c.minor) << " " << int(c.phd) << " " << int(c.module);
    }
}

TEST_F(TarvoModelTest, DaMuteComparesVersionsAsPairs)
{
    const struct {
        uint8_t major, minor;
        bool present;
    } cases[] = {{4, 10, true}, {3, 32, true}, {3, 31, false}, {2, 99, false}};
    for (const auto& c : cases) {
        Make({3, 0, 1, 2}, {Mod(0, 0, 2, 0), Mod(12, 0, c.major, c.minor)});
        EXPECT_EQ(Int(I::kDaMute, 0)->present, c.present) << int(c.major) << "." << int(c.minor);
        // With one DA module, instance 4 is never present.
        EXPECT_FALSE(Int(I::kDaMute, 4)->present);
    }
}

TEST_F(TarvoModelTest, TheRateRuleFollowsFamilyAndModules)
{
    const std::set<int> base{0, 1, 2, 3};
    const std::set<int> upTo5{0, 1, 2, 3, 4, 5};
    const std::set<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // m3 and m4 are the variants of modules 3 and 4, left out when nullopt. da adds module 12, and
    // rates lists the expected sample-rate choices.
    const struct {
        uint8_t family;
        std::optional<uint8_t> m3, m4;
        bool da;
        std::set<int> rates;
    } cases[] = {
        {1, 0x20, 0x20, true, base},
        {2, 0x12, 0x12, false, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {2, 0x12, std::nullopt, false, base},
        {2, 0x12, 0x20, true, base},
        {3, 0x20, std::nullopt, false, all},
        {3, 0x20, std::nullopt, true, all},
        {3, 0, std::nullopt, true, base},
        {3, 0x20, 17, true, base},
        {3, 0x13, std::nullopt, false, upTo5},
        {3, 0x13, 0x13, false, upTo5},
        {3, 0x13, 0x20, false, all},
        {3, 0x13, std::nullopt, true, all},
        {3, std::nullopt, std::nullopt, false, base},
        {4, 0x20, 0x20, true, base},
    };
    // Families 1 and 4 stay at rates 0..3. In family 3, variant 0x20 reaches all ten, but a module
    // 4 of variant 17 pulls it back to 0..3. Variant 0x13 alone stops at 5 unless a 0x20 module 4
    // or a DA module is added.
    for (const auto& c : cases) {
        std::vector<PROP_STRUCT> props{Mod(0, 0, 2, 20)};
        if (c.m3)
            props.push_back(Mod(3, *c.m3));
        if (c.m4)
            props.push_back(Mod(4, *c.m4));
        if (c.da)
            props.push_back(Mod(12));
        Make({c.family, 0, 1, 1}, props);
        SCOPED_TRACE(testing::Message() << int(c.family) << " " << (c.m3 ? int(*c.m3) : -1) << " "
                                        << (c.m4 ? int(*c.m4) : -1) << " " << c.da);
        EXPECT_EQ(Choices(I::kSampleRate), c.rates);
        // The mode and audio sets follow from the rates. A rate d below 6 gives mode d/2 (rate 5
        // gives mode 2), a higher d gives audio mode d-5 (rate 9 gives 4), and audio mode 0 is
        // always offered.
        std::set<int> modes, audio{0};
        for (int d : c.rates) {
            if (d < 6)
                modes.insert(d / 2);
            else
                audio.insert(d - 5);
        }
        EXPECT_EQ(Choices(I::kSampleRateMode), modes);
        EXPECT_EQ(Choices(I::kAudioMode), audio);
    }

    // The unit's own limit withdraws what lies above it, but keeps what a lower rate reaches.
    Make({3, 0, 1, 1}, {Mod(0, 0, 2, 20), Mod(3), Mod(12)}, {2, 2, 0, 0, 0});
    // Rates 0..2 remain. Rate 2 gives mode 1, so the modes are 0 and 1, and only audio mode 0 is
    // left.
    EXPECT_EQ(Choices(I::kSampleRate), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(Choices(I::kSampleRateMode), (std::set<int>{0, 1}));
    EXPECT_EQ(Choices(I::kAudioMode), (std::set<int>{0}));
}

TEST_F(TarvoModelTest, ChangingTheSourceToMicResendsTheValidAnalogSettingsOfThatPair)
{
    MakeTarvo({0, 2, 2, 2, 2});
    // PR_NO_EFFECT_PARAM still keeps the value: the gain sent after the switch below is this
    // stored one, not a default.
    EXPECT_EQ(Set(kPidMicGain, 2, 10.0f), PR_NO_EFFECT_PARAM);  // stored while the source is Line
    m_Link.m_vSent.clear();
    m_Facade.m_vChanges.clear();

    EXPECT_EQ(Set(kPidAdSource, 1, 1.0f), PR_DONE);
    // Source of pair 1 (address 19), then gain, delay and low cut of channels 2 and 3.
    const std::vector<std::pair<int, int>> expected{{104, 1}, {6, 28}, {38, 0}, {7, 0},  {39, 0}, {14, 0},
                                                    {46, 0},  {15, 0}, {47, 0}, {74, 0}, {75, 0}};
    // Only pair 1's channels 2 and 3 follow the switch; the other pairs send nothing.
    EXPECT_EQ(m_Link.Controls(), expected);

    // The capability reports name exactly pair 1's input and phantom, plus the five per-channel
    // parameters of channels 2 and 3.
    std::set<uint32_t> pair1{Ext(kPidAdInput, 1), Ext(kPidPhantomPower, 1)};
    for (uint32_t id : {kPidMicGain, kPidAdDelay, kPidLowCut, kPidAdOverload, kPidDdCarrier})
        for (uint32_t c : {2u, 3u})
            pair1.insert(Ext(id, c));
    EXPECT_EQ(m_Facade.Indices(PCR_CAPS), pair1);
    EXPECT_EQ(Get(kPidAdInput, 1), 1.0f);

    // Mic to Mic +48 V changes nothing that depends on the kind of source.
    m_Facade.m_vChanges.clear();
    EXPECT_EQ(Set(kPidAdSource, 1, 2.0f), PR_DONE);
    EXPECT_TRUE(m_Facade.Indices(PCR_CAPS).empty());
}

TEST_F(TarvoModelTest, SyncAndPhantomSplitIntoTheirInternalParameters)
{
    MakeTarvo();
    // One external sync value becomes two internal ones, and Get recombines them into 7.
    EXPECT_EQ(Set(kPidSyncInput, 0, 7.0f), PR_DONE);
    // Dig In Sync (address 209) 4, Sync Input (address 27) 4; Video Sync (controller 99) untouched.
    EXPECT_EQ(m_Link.Controls(), (std::vector<std::pair<int, int>>{{100, 4}, {98, 4}}));
    EXPECT_EQ(Get(kPidSyncInput), 7.0f);

    EXPECT_EQ(Set(kPidAdSource, 0, 1.0f), PR_DONE);
    m_Link.m_vSent.clear();
    // Switching phantom on for a Mic source goes out as a single control and turns the source into
    // 2, Mic +48 V.
    EXPECT_EQ(Set(kPidPhantomPower, 0, 1.0f), PR_DONE);
    EXPECT_EQ(m_Link.Controls(), (std::vector<std::pair<int, int>>{{103, 2}}));
    EXPECT_EQ(Get(kPidPhantomPower, 0), 1.0f);
    EXPECT_EQ(Get(kPidAdSource, 0), 2.0f);

    // Phantom power reads off while the source is not a microphone.
    EXPECT_EQ(Set(kPidAdSource, 0, 0.0f), PR_DONE);
    EXPECT_EQ(Get(kPidPhantomPower, 0), 0.0f);
}

TEST_F(TarvoModelTest, SerialTextsFollowTheFamily)
{
    // Family 1's serial text ends with the third identity byte as three digits and the fourth as
    // the run number. IntToExt formats it for whatever run value it is given.
    Make({1, 2, 12, 100}, {Mod(0, 0, 2, 20)});
    std::wstring text;
    float v = 0;
    EXPECT_EQ(m_Adapt.IntToExt(Ext(kPidSerialNumber), IntIndex(I::kRunNumber), 345.0f, &v, &text), PR_DONE);
    EXPECT_EQ(text, L"631102-012-345");
    EXPECT_EQ(Text(kPidSerialNumber), L"631102-012-100");

    // Family 3 takes its type name from the second identity byte, so 0 and 0x10 differ. Family 2
    // with 5 gets the invalid serial text. The PHD configuration byte extends the family 3 name,
    // and family 9 reads Unknown.
    Make({3, 0, 1, 2}, {Mod(0, 0, 2, 20)});
    EXPECT_EQ(Text(kPidSerialNumber), L"KELP-00130");
    EXPECT_EQ(Text(kPidUnitType), L"KELP");
    Make({3, 0x10, 1, 2}, {Mod(0, 0, 2, 20)});
    EXPECT_EQ(Text(kPidSerialNumber), L"ZUL 70130");
    EXPECT_EQ(Text(kPidUnitType), L"Lotus2");
    Make({2, 5, 1, 2}, {Mod(0, 0, 2, 20)});
    EXPECT_EQ(Text(kPidSerialNumber), L"Invalid serial number");
    EXPECT_EQ(Text(kPidUnitType), L"Brisa");
    Make({3, 0, 1, 2}, {Mod(0, 0, 2, 20)}, {2, 9, 1, 0, 0});
    EXPECT_EQ(Text(kPidUnitType), L"KELP PHD");
    Make({9, 0, 1, 2}, {Mod(0, 0, 2, 20)});
    EXPECT_EQ(Text(kPidUnitType), L"Unknown");
}

TEST_F(TarvoModelTest, LimitsMoveWithTheSampleRate)
{
    Make({3, 0, 1, 1}, {Mod(0, 0, 2, 20), Mod(3), Mod(12)});
    ASSERT_EQ(Set(kPidAdSource, 0, 1.0f), PR_DONE);
    ASSERT_EQ(Set(kPidMicGain, 0, 40.0f), PR_DONE);
    ASSERT_EQ(Set(kPidMicGain, 1, 20.0f), PR_DONE);
    ASSERT_EQ(Set(kPidAdDelay, 0, 10.0f), PR_DONE);
    m_Facade.m_vChanges.clear();

    // Rate 6 lowers the usable limits. Gains clamp down in 3 dB steps from -18 (40 to 27, 20 to
    // 18), the delay drops to 0, and the range change is reported.
    ASSERT_EQ(Set(kPidSampleRate, 0, 6.0f), PR_DONE);
    EXPECT_EQ(Get(kPidMicGain, 0), 27.0f);
    EXPECT_EQ(Get(kPidMicGain, 1), 18.0f);  // steps of 3 dB from -18
    EXPECT_EQ(Get(kPidAdDelay, 0), 0.0f);
    EXPECT_EQ(m_Facade.Indices(PCR_RANGE).count(Ext(kPidMicGain, 0)), 1u);
    // 30 now lies above the usable maximum.
    EXPECT_EQ(Set(kPidMicGain, 0, 30.0f), PR_OUTSIDE_USABLE);

    // Back at rate 1, the values set before the clamp return: 20 dB and 10, not the clamped 18 and
    // 0.
    ASSERT_EQ(Set(kPidSampleRate, 0, 1.0f), PR_DONE);
    EXPECT_EQ(Get(kPidMicGain, 1), 20.0f);
    EXPECT_EQ(Get(kPidAdDelay, 0), 10.0f);
}

TEST_F(TarvoModelTest, StereoPairsCoupleTheirChannels)
{
    MakeTarvo();
    // Channel mode 1 makes pair 0 stereo.
    ASSERT_EQ(Set(kPidInChannelMode, 0, 1.0f), PR_DONE);
    ASSERT_EQ(Set(kPidAdSource, 0, 1.0f), PR_DONE);
    m_Link.m_vSent.clear();
    m_Facade.m_vChanges.clear();
    // With dependent set, the gain goes to both channels' controllers. The partner's new value is
    // the last facade report.
    EXPECT_EQ(Set(kPidMicGain, 0, 20.0f, true), PR_DONE);
    EXPECT_EQ(m_Link.Controls(), (std::vector<std::pair<int, int>>{{5, 38}, {37, 0}, {4, 38}, {36, 0}}));
    EXPECT_EQ(Get(kPidMicGain, 1), 20.0f);
    ASSERT_FALSE(m_Facade.m_vChanges.empty());
    EXPECT_EQ(m_Facade.m_vChanges.back(), std::make_tuple(uint32_t(PCR_VALUE), Ext(kPidMicGain, 1), 20.0f));

    // Dual mode leaves the partner alone.
    ASSERT_EQ(Set(kPidInChannelMode, 0, 0.0f), PR_DONE);
    m_Link.m_vSent.clear();
    EXPECT_EQ(Set(kPidMicGain, 0, 10.0f, true), PR_DONE);
    // In dual mode only channel 0's two controls go out.
    EXPECT_EQ(m_Link.Controls().size(), 2u);
    EXPECT_EQ(Get(kPidMicGain, 1), 20.0f);
}

}  // namespace
