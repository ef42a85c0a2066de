// The older family's adapter framework on the small test model, reached through the link and
// the facade: the external table, values carried to the unit as control changes and back, the
// preset image, the unit name and the configuration.
#include <gtest/gtest.h>

#include "tests/unit_serial/LinkFixture.h"
#include "unit/object/VlParams.h"

namespace {

class AdapterFrameworkTest : public CLinkFixture {
protected:
    // The listener is registered after the zero preset has been fed. Only changes made by the test
    // body are recorded.
    void SetUp() override
    {
        CLinkFixture::SetUp();
        Introduce();
        m_Rig.Feed(Frame(4, tBytes(kPresetSize, 0)));
        ASSERT_EQ(m_Rig.State(), ULS_READY);
        m_pParams = m_Rig.Link().VlParams();
        m_pModel = m_Factory.m_pLast;
        m_nListener = m_pParams->SetVlParCallback(&m_Listener);
    }
    uint32_t Index(uint32_t id, uint32_t channel = 0)
    {
        uint32_t index = 0;
        // A lookup failure is reported but does not stop the test, and index 0 is returned in that
        // case.
        EXPECT_EQ(m_pParams->GetParamIndex(id, channel, &index), PR_DONE);
        return index;
    }
    float Value(uint32_t id)
    {
        // The value -1 shows when GetParam wrote nothing.
        float value = -1.0f;
        EXPECT_EQ(m_pParams->GetParam(Index(id), &value, nullptr), PR_DONE);
        return value;
    }
    PARAM_RESULT Set(uint32_t id, float value, bool force = false)
    {
        // The text is null and the fifth argument is the force flag. The remaining flags are
        // always false or 0.
        return m_pParams->SetParam(Index(id), value, nullptr, 0, force, false, 0, false, false);
    }

    // Records an index and value for every notification, but a text only when one is passed, so
    // m_vTexts can be shorter than m_vChanges.
    struct CListener : IVlParCallback {
        std::vector<std::pair<uint32_t, float>> m_vChanges;
        std::vector<std::wstring> m_vTexts;
        tVlResult UnitParamChanged(uint32_t, uint32_t index, float value, std::wstring* text) override
        {
            m_vChanges.emplace_back(index, value);
            if (text)
                m_vTexts.push_back(*text);
            return VL_OK;
        }
    } m_Listener;
    uint32_t m_nListener = 0;
    CVlParams* m_pParams = nullptr;
    CModel* m_pModel = nullptr;
};

TEST_F(AdapterFrameworkTest, AnUnknownIdGives12AndTheCount)
{
    uint32_t index = 0;
    // An unknown id, or channel 1 of a single-instance id, gives PR_NOT_FOUND. The model itself
    // gives PR_BAD_INDEX when asked with a null result pointer.
    EXPECT_EQ(m_pParams->GetParamIndex(0xDEAD, 0, &index), PR_NOT_FOUND);
    EXPECT_EQ(index, 188u);
    EXPECT_EQ(m_pParams->GetParamIndex(kIdInt, 1, &index), PR_NOT_FOUND);
    EXPECT_EQ(m_pModel->GetParamIndex(kIdInt, 0, nullptr), PR_BAD_INDEX);
    // The table follows the prototype order: each id's instances side by side.
    EXPECT_EQ(Index(0x10010, 3), Index(0x10010, 0) + 3);
}

TEST_F(AdapterFrameworkTest, TheStoredValueGives1AndSendsNothing)
{
    // Setting the zero that is already stored gives PR_UNCHANGED, with no send and no
    // notification.
    EXPECT_EQ(Set(kIdInt, 0.0f), PR_UNCHANGED);
    EXPECT_EQ(Set(kIdReal, 0.0f), PR_UNCHANGED);
    EXPECT_TRUE(m_Rig.NothingSent());
    EXPECT_TRUE(m_Listener.m_vChanges.empty());
}

TEST_F(AdapterFrameworkTest, IntegersAreStoredRoundedRealsExactly)
{
    EXPECT_EQ(Set(kIdInt, 2.6f), PR_DONE);
    EXPECT_EQ(Value(kIdInt), 3.0f);
    // The caller's value goes out (the model rounds it to the byte 3).
    EXPECT_EQ(m_Rig.m_Pty.Read(3), (tBytes{0xB0, 96, 3}));

    EXPECT_EQ(Set(kIdReal, 2.6f), PR_DONE);
    EXPECT_EQ(Value(kIdReal), 2.6f);
    // In these tests the real travels as ten times its value: 2.6 goes out as 26. The same scale
    // gives 55 as 5.5 and 33 as 3.3 below.
    EXPECT_EQ(m_Rig.m_Pty.Read(3), (tBytes{0xB0, 107, 26}));

    // The image follows what was sent.
    uint32_t size = 0;
    uint8_t* image = nullptr;
    ASSERT_EQ(m_pParams->GetPreset(&size, &image), VL_OK);
    ASSERT_EQ(size, kPresetSize);
    // The image is indexed by position minus kPresetBase. The integer sits at 25 and the real at
    // 98.
    EXPECT_EQ(image[25 - kPresetBase], 3);
    EXPECT_EQ(image[98 - kPresetBase], 26);
}

TEST_F(AdapterFrameworkTest, RefusedValuesAreNeitherStoredNorSent)
{
    struct SCase {
        uint32_t id;
        float value;
        PARAM_RESULT result;
    };
    const SCase kCases[] = {
        {kIdInt, 4.0f, PR_OUT_OF_RANGE},    {kIdInt, -1.0f, PR_OUT_OF_RANGE},
        {kIdReal, NAN, PR_OUT_OF_RANGE},    {kIdReal, INFINITY, PR_OUT_OF_RANGE},
        {kIdEnum, 3.0f, PR_BAD_ENUM},  // not offered by the unit
        {kIdEnum, 4.0f, PR_BAD_ENUM},       {kIdEnum, -1.0f, PR_BAD_ENUM},
        {kIdStatus, 1.0f, PR_NOT_SETTABLE}, {kPidEnablePropPage, 1.0f, PR_HIDDEN},
    };
    for (const SCase& c : kCases)
        EXPECT_EQ(Set(c.id, c.value), c.result) << std::hex << c.id << " " << c.value;
    // None of the refused cases reached the wire. A valid enum value then shows that the send path
    // still works.
    EXPECT_TRUE(m_Rig.NothingSent());
    EXPECT_EQ(Value(kIdInt), 0.0f);
    EXPECT_EQ(Set(kIdEnum, 2.0f), PR_DONE);
    EXPECT_EQ(m_Rig.m_Pty.Read(3), (tBytes{0xB0, 97, 2}));
}

TEST_F(AdapterFrameworkTest, AReadOnlyValueIsRefusedAfterTheCoupledRule)
{
    const int before = m_pModel->m_nSlaveCalls;
    EXPECT_EQ(Set(kIdStatus, 1.0f), PR_NOT_SETTABLE);
    // The slave counter rises by one, so the coupled rule has run before the refusal.
    EXPECT_EQ(m_pModel->m_nSlaveCalls, before + 1);
}

TEST_F(AdapterFrameworkTest, AValueWithoutEffectIsStoredAndSentOnlyWhenForced)
{
    // 9.5 is stored and announced but not sent. Forcing 9.7 sends it as 97, yet the result stays
    // PR_NO_EFFECT_PARAM.
    EXPECT_EQ(Set(kIdReal, 9.5f), PR_NO_EFFECT_PARAM);
    EXPECT_EQ(Value(kIdReal), 9.5f);
    EXPECT_TRUE(m_Rig.NothingSent());
    // Listeners hear what the table holds.
    ASSERT_EQ(m_Listener.m_vChanges.size(), 1u);
    EXPECT_EQ(m_Listener.m_vChanges[0].second, 9.5f);

    EXPECT_EQ(Set(kIdReal, 9.7f, true), PR_NO_EFFECT_PARAM);
    EXPECT_EQ(m_Rig.m_Pty.Read(3), (tBytes{0xB0, 107, 97}));
}

TEST_F(AdapterFrameworkTest, ControlChangesFromTheUnitReachTheListeners)
{
    // Three messages arrive in one feed, and the listener hears them in the order they arrived.
    m_Rig.Feed({0xB0, 96, 2, 0xB0, 107, 55, 0xB1, 97, 1});
    EXPECT_EQ(Value(kIdInt), 2.0f);
    EXPECT_EQ(Value(kIdReal), 5.5f);
    EXPECT_EQ(Value(kIdStatus), 1.0f);
    const std::vector<std::pair<uint32_t, float>> expected = {
        {Index(kIdInt), 2.0f}, {Index(kIdReal), 5.5f}, {Index(kIdStatus), 1.0f}};
    EXPECT_EQ(m_Listener.m_vChanges, expected);
    // Inside the image the byte is kept; outside (the status byte) it is not.
    uint32_t size = 0;
    uint8_t* image = nullptr;
    ASSERT_EQ(m_pParams->GetPreset(&size, &image), VL_OK);
    EXPECT_EQ(image[98 - kPresetBase], 55);
    // The same value again reports nothing.
    m_Rig.Feed({0xB0, 96, 2});
    // The count stays at three.
    EXPECT_EQ(m_Listener.m_vChanges.size(), 3u);
}

TEST_F(AdapterFrameworkTest, AControllerWithoutAddressGives12)
{
    uint8_t none[3] = {0xB0, 0, 5};
    // An unknown first byte, address zero or an unused address each give PR_NOT_FOUND. A two-byte
    // message gives PR_BAD_INDEX instead. None of these reaches a listener.
    EXPECT_EQ(m_pModel->ProcessUnitData(UNIT_DATA_CONTROL, none, 3), PR_NOT_FOUND);
    uint8_t badChannel[3] = {0xB5, 96, 5};
    EXPECT_EQ(m_pModel->ProcessUnitData(UNIT_DATA_CONTROL, badChannel, 3), PR_NOT_FOUND);
    uint8_t unused[3] = {0xB0, 102, 5};  // an address no parameter uses
    EXPECT_EQ(m_pModel->ProcessUnitData(UNIT_DATA_CONTROL, unused, 3), PR_NOT_FOUND);
    EXPECT_EQ(m_pModel->ProcessUnitData(UNIT_DATA_CONTROL, none, 2), PR_BAD_INDEX);
    EXPECT_TRUE(m_Listener.m_vChanges.empty());
}

TEST_F(AdapterFrameworkTest, AWrongSizePresetGives11AndKeepsTheImage)
{
    tBytes preset(kPresetSize, 0);
    preset[25 - kPresetBase] = 1;
    preset[98 - kPresetBase] = 33;
    // A full preset frame updates the table: byte 1 becomes 1.0 and byte 33 becomes 3.3.
    m_Rig.Feed(Frame(4, preset));
    EXPECT_EQ(Value(kIdInt), 1.0f);
    EXPECT_EQ(Value(kIdReal), 3.3f);

    tBytes shorter(kPresetSize - 1, 9);
    // A preset one byte short is refused, and both the image and the values stay as they were.
    EXPECT_EQ(m_pModel->ProcessUnitData(UNIT_DATA_PRESET, shorter.data(), kPresetSize - 1), PR_BAD_INDEX);
    uint32_t size = 0;
    uint8_t* image = nullptr;
    ASSERT_EQ(m_pParams->GetPreset(&size, &image), VL_OK);
    EXPECT_EQ(tBytes(image, image + size), preset);
    EXPECT_EQ(Value(kIdInt), 1.0f);

    // A download goes out as the unit's preset frame; a wrong size is refused first.
    EXPECT_EQ(m_pParams->SetPreset(5, preset.data()), VL_E_INVALIDARG);
    EXPECT_EQ(m_pParams->SetPreset(kPresetSize, nullptr), VL_E_POINTER);
    EXPECT_EQ(m_pParams->SetPreset(kPresetSize, preset.data()), VL_OK);
    // Each frame read in these tests is four bytes longer than its payload. The sent preset also
    // adds ULS_SER_DOWNLOAD to the state.
    EXPECT_EQ(m_Rig.m_Pty.Read(kPresetSize + 4), Frame(5, preset));
    EXPECT_EQ(m_Rig.State(), ULS_READY | ULS_SER_DOWNLOAD);
}

TEST_F(AdapterFrameworkTest, AUnitNameStopsAtTheFirstNul)
{
    // The twelve name bytes are cut at the first zero, giving "ABC".
    m_Rig.Feed(Frame(7, {'A', 'B', 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    std::wstring name;
    EXPECT_EQ(m_pParams->GetParam(Index(kIdName), nullptr, &name), PR_DONE);
    EXPECT_EQ(name, L"ABC");
    ASSERT_EQ(m_Listener.m_vTexts.size(), 1u);
    EXPECT_EQ(m_Listener.m_vTexts[0], L"ABC");
    // Bytes above 127 widen as Latin-1.
    m_Rig.Feed(Frame(7, {'x', 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    uint8_t latin[12] = {'a', 0xE9, 0};
    // These bytes go straight to the model, past the link, and the result is ignored. 0xE9 becomes
    // U+00E9.
    m_pModel->ProcessUnitData(UNIT_DATA_MESSAGE, latin, 12);
    EXPECT_EQ(m_pParams->GetParam(Index(kIdName), nullptr, &name), PR_DONE);
    EXPECT_EQ(name, L"a\u00e9");

    // A name set here goes out as a name frame of twelve bytes.
    std::wstring text = L"Studio";
    EXPECT_EQ(m_pParams->SetParam(Index(kIdName), 0, &text, 0, false, false, 0, false, false), PR_DONE);
    // "Studio" is padded with zeros to twelve bytes, so 16 bytes are read.
    EXPECT_EQ(m_Rig.m_Pty.Read(16), Frame(8, {'S', 't', 'u', 'd', 'i', 'o', 0, 0, 0, 0, 0, 0}));
}

TEST_F(AdapterFrameworkTest, SevenConfigurationBytesGiveOneEntry)
{
    uint8_t seven[7] = {2, 10, 11, 12, 13, 99, 98};
    // Of the seven bytes, the first gives the code and the next four give the data. 99 and 98
    // appear in no entry.
    EXPECT_EQ(m_pModel->ProcessUnitData(UNIT_DATA_CONFIG, seven, 7), PR_DONE);
    CONF_INFO* info = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(m_pParams->GetConfigInfo(&info, &count));
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(info[0].code, 2);
    EXPECT_EQ(tBytes(info[0].data, info[0].data + 4), (tBytes{10, 11, 12, 13}));

    // Sent back, the entries go out as the configuration frame.
    EXPECT_TRUE(m_pParams->SetConfigInfo(info, count));
    // Five payload bytes plus four of framing give the nine bytes read here.
    EXPECT_EQ(m_Rig.m_Pty.Read(9), Frame(10, {2, 10, 11, 12, 13}));
}

}  // namespace
