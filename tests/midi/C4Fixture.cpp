/*
 * Helpers for the "Mackie C4" tests: units are added, the mode is activated, the surface's answer
 * is played, and sent messages are fed into m_Surface, whose displays teardown saves as text.
 */
#include "tests/midi/C4Fixture.h"

#include "midi/MidiMain.h"

void C4Fixture::TearDown()
{
    // The displays are saved only when at least one display line message arrived.
    if (m_Surface.m_nLines > 0) {
        const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string sName = std::string(pInfo->test_suite_name()) + "." + pInfo->name();
        // Parameterized test names contain '/', which would otherwise create a subdirectory in the
        // file path.
        for (char& ch : sName)
            ch = ch == '/' ? '_' : ch;
        m_Surface.Save(VELMAR_TEST_C4_DISPLAY_DIR, sName);
    }
    MidiModeFixture::TearDown();
}

void C4Fixture::AddUnits(const std::vector<uint32_t>& vAdCounts, bool bOlder)
{
    for (uint32_t n : vAdCounts) {
        // Keys follow the unit count: the first unit is "A" with unitId 1, the second "B" with
        // unitId 2.
        const std::wstring key(1, static_cast<wchar_t>(L'A' + m_vUnits.size()));
        m_vUnits.push_back(AddUnit(key, {.ad = FirstChans(n),
                                         .da = FirstChans(n),
                                         .unitId = static_cast<float>(m_vUnits.size() + 1),
                                         .bOlder = bOlder}));
    }
}

void C4Fixture::Activate()
{
    if (!m_pRoot)
        MakeLiveRoot();
    ASSERT_EQ(m_pRoot->SetMidiMode(MIDI_COMP_MACKIE_C4), VL_OK);
    // Taking what activation sent empties the record, so the next Show() applies only later
    // messages.
    m_vActivation = TakeSent();
}

void C4Fixture::Connect()
{
    Play(kSurfaceAnswer);
    Show();
}

void C4Fixture::Show()
{
    m_Surface.Apply(TakeSent());
}

CC4MidiMapper* C4Fixture::Mapper() const
{
    // Null when there is no engine or when the active mapper is not a C4 one.
    return Engine() ? dynamic_cast<CC4MidiMapper*>(Engine()->GetActiveMapper()) : nullptr;
}
