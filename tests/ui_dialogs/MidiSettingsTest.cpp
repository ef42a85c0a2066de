// The MIDI settings dialog over the MIDI root on the loopback MIDI service.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLabel>

#include "app/ui/midi/MidiSettings.h"
#include "midi/MidiMaster.h"
#include "platform/midi/CLoopbackMidiBus.h"
#include "platform/midi/IMidiClient.h"
#include "tests/support/CFakeVlInvent.h"

namespace {

class MidiDialog : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The dialog goes first because its fnMidi returns m_pRoot. The root is then terminated
        // before it is destroyed.
        m_pDialog.reset();
        // m_pRoot is null in tests that never call StartMidi.
        if (m_pRoot)
            m_pRoot->Terminate();
        m_pRoot.reset();
    }
    void StartMidi()
    {
        MIDI_ENGINE_ENV env = DefaultMidiEngineEnv();
        // The root opens its clients on the loopback bus, so endpoints added to m_Bus before
        // StartMidi are the ports it lists.
        env.fnOpenClient = [this](const std::string& sName) { return m_Bus.CreateClient(sName); };
        m_pRoot = std::make_unique<CMidiMasterImpl>(env);
        ASSERT_TRUE(m_pRoot->Initialize(&m_Invent, nullptr));
    }
    // sSeqDevice: the sequencer device the dialog looks for.
    void Open(const std::string& sSeqDevice = "/dev/null")
    {
        SMidiSettingsEnv env;
        env.fnMidi = [this]() -> CMidiMaster* { return m_pRoot.get(); };
        // m_nEdited counts each time the dialog reports that it changed a setting.
        env.fnSettingsEdited = [this]() { ++m_nEdited; };
        // sSeqDevice is captured by value because the lambda outlives this call.
        env.fnServiceProblem = [sSeqDevice]() { return MidiServiceProblem(sSeqDevice); };
        m_pDialog = std::make_unique<MidiSettings>(env);
        m_pDialog->show();
    }
    static QStringList Items(const QComboBox* pPopUp)
    {
        QStringList items;
        for (int i = 0; i < pPopUp->count(); ++i)
            items << pPopUp->itemText(i);
        return items;
    }
    static void Choose(QComboBox* pPopUp, int n)
    {
        // In Qt, setCurrentIndex alone never emits activated. Emitting it by hand makes the dialog
        // react as it would to a user's choice.
        pPopUp->setCurrentIndex(n);
        emit pPopUp->activated(n);
    }

    CLoopbackMidiBus m_Bus;
    CFakeVlInvent m_Invent;
    std::unique_ptr<CMidiMasterImpl> m_pRoot;
    std::unique_ptr<MidiSettings> m_pDialog;
    // Tests compare m_nEdited against the exact number of dialog-made changes. Changes made
    // directly on the root must leave it unchanged.
    int m_nEdited = 0;
};

}  // namespace

TEST_F(MidiDialog, NoPortsOffersOnlyNone)
{
    StartMidi();
    Open();
    // With no endpoints on the bus, both port pop-ups hold only the "- none -" item at index 0.
    for (QComboBox* pPopUp : {m_pDialog->MidiInputPopUp(), m_pDialog->MidiOutputPopup()}) {
        EXPECT_EQ(Items(pPopUp), QStringList{QStringLiteral("- none -")});
        EXPECT_EQ(pPopUp->currentIndex(), 0);
    }
    EXPECT_EQ(Items(m_pDialog->MidiModePopUp()),
              (QStringList{QStringLiteral("ProTools PRE"), QStringLiteral("Mackie C4")}));
    EXPECT_EQ(m_pDialog->MidiModePopUp()->currentIndex(), 0);
}

// A machine without an ALSA sequencer: the ports offer only "- none -", and the dialog says
// why; with the sequencer the note stays hidden.
TEST_F(MidiDialog, NoSequencer_SaysWhyOnlyNoneIsOffered)
{
    // The service is turned off before StartMidi, so the root starts without a sequencer.
    m_Bus.SetServiceAvailable(false);
    StartMidi();
    Open("/nonexistent/snd/seq");
    EXPECT_EQ(Items(m_pDialog->MidiInputPopUp()), QStringList{QStringLiteral("- none -")});
    ASSERT_NE(m_pDialog->ServiceNote(), nullptr);
    EXPECT_TRUE(m_pDialog->ServiceNote()->isVisible());
    EXPECT_TRUE(m_pDialog->ServiceNote()->text().contains(QStringLiteral("No ALSA sequencer")))
        << m_pDialog->ServiceNote()->text().toStdString();
    // The dialog is dropped so the next Open builds a fresh one with the other path against the
    // same root.
    m_pDialog.reset();

    Open("/dev/null");
    EXPECT_FALSE(m_pDialog->ServiceNote()->isVisible());
}

TEST_F(MidiDialog, ChoicesGoToTheRootAndMarkTheSettings)
{
    // The sources are listed after "- none -" in the order they were added: Keys at index 1 and
    // Flügel at index 2. The destination goes only into the output list.
    const int32_t idKeys = m_Bus.AddEndpoint("Keys", "Out", MIDI_ENDPOINT_SOURCE);
    m_Bus.AddEndpoint("Flügel 🎹", "Out", MIDI_ENDPOINT_SOURCE);
    const int32_t idSynth = m_Bus.AddEndpoint("Synth", "In", MIDI_ENDPOINT_DESTINATION);
    StartMidi();
    Open();
    QComboBox* pIn = m_pDialog->MidiInputPopUp();
    ASSERT_EQ(pIn->count(), 3);
    EXPECT_TRUE(pIn->itemText(2).contains(QStringLiteral("Flügel 🎹"))) << pIn->itemText(2).toStdString();
    EXPECT_EQ(pIn->currentIndex(), 0);

    Choose(pIn, 1);
    EXPECT_EQ(m_pRoot->GetMidiInputID(nullptr), idKeys);
    EXPECT_EQ(pIn->currentIndex(), 1);
    Choose(m_pDialog->MidiOutputPopup(), 1);
    EXPECT_EQ(m_pRoot->GetMidiOutputID(nullptr), idSynth);
    Choose(m_pDialog->MidiModePopUp(), 1);
    EXPECT_EQ(m_pRoot->GetMidiMode(), static_cast<uint32_t>(MIDI_MODE_MACKIE_C4));
    // Three choices, one per pop-up, give three reports.
    EXPECT_EQ(m_nEdited, 3);

    Choose(pIn, 0);
    // Choosing "- none -" at index 0 clears the input ID to -1 and counts as a fourth edit.
    EXPECT_EQ(m_pRoot->GetMidiInputID(nullptr), -1);
    EXPECT_EQ(pIn->currentIndex(), 0);
    EXPECT_EQ(m_nEdited, 4);
}

// Changes made elsewhere show at once while the dialog is shown; a chosen port that left shows
// as none.
TEST_F(MidiDialog, FollowsTheRootWhileShown)
{
    m_Bus.AddEndpoint("Pad", "Out", MIDI_ENDPOINT_SOURCE);
    const int32_t idB = m_Bus.AddEndpoint("Deck", "Out", MIDI_ENDPOINT_SOURCE);
    StartMidi();
    Open();
    // The change is made on the root, not through the dialog, so the pop-up must follow it while
    // m_nEdited stays 0.
    ASSERT_EQ(m_pRoot->SetMidiInputID(idB, false), VL_OK);
    EXPECT_EQ(m_pDialog->MidiInputPopUp()->currentText(), m_pDialog->MidiInputPopUp()->itemText(2));
    ASSERT_EQ(m_pRoot->SetMidiMode(MIDI_MODE_MACKIE_C4), VL_OK);
    EXPECT_EQ(m_pDialog->MidiModePopUp()->currentIndex(), 1);
    EXPECT_EQ(m_nEdited, 0);

    // The chosen port leaves the system: nothing listed matches, "- none -" shows.
    m_Bus.RemoveEndpoint(idB);
    // The input list is rebuilt explicitly after the removal. Its count drops to 2 (none and Pad),
    // and since no item matches the chosen ID anymore, index 0 shows.
    m_pDialog->UpdMidiInMenu();
    EXPECT_EQ(m_pDialog->MidiInputPopUp()->count(), 2);
    EXPECT_EQ(m_pDialog->MidiInputPopUp()->currentIndex(), 0);

    // Hidden, the dialog no longer listens.
    m_pDialog->hide();
    // The mode changed back to index 0 on the root, but the hidden pop-up stays at 1.
    ASSERT_EQ(m_pRoot->SetMidiMode(MIDI_MODE_PROTOOLS_PRE), VL_OK);
    EXPECT_EQ(m_pDialog->MidiModePopUp()->currentIndex(), 1);
}

TEST_F(MidiDialog, WithoutMidiThePopUpsKeepTheirContentsAndChangeNothing)
{
    // StartMidi was not called, so fnMidi returns null. The pop-ups keep their "- none -" item and
    // choosing a mode reports no edit.
    Open();
    EXPECT_EQ(Items(m_pDialog->MidiInputPopUp()), QStringList{QStringLiteral("- none -")});
    Choose(m_pDialog->MidiModePopUp(), 1);
    EXPECT_EQ(m_nEdited, 0);
}

namespace {

// A root with a port list of the test's choosing (the loopback service never repeats an ID).
class CListedPorts : public CMidiMaster {
public:
    std::vector<MIDI_DESCRIPTOR> m_vPorts;
    int32_t m_nCurrent = -1;
    bool m_bVirtual = false;

    bool Initialize(IVlInvent*, void*) override { return true; }
    bool Terminate() override { return true; }
    tVlResult ConfigMidi() override { return VL_OK; }
    // The same list serves inputs and outputs, and the output getter reuses the input one, so both
    // pop-ups must select the same index.
    tVlResult EnumMidiInputs(uint32_t* count, MIDI_DESCRIPTOR** list) override
    {
        *count = static_cast<uint32_t>(m_vPorts.size());
        *list = new MIDI_DESCRIPTOR[m_vPorts.size()];
        std::copy(m_vPorts.begin(), m_vPorts.end(), *list);
        return VL_OK;
    }
    tVlResult EnumMidiOutputs(uint32_t* count, MIDI_DESCRIPTOR** list) override
    {
        return EnumMidiInputs(count, list);
    }
    tVlResult EnumMidiModes(uint32_t* count, MIDI_MODE_DESCRIPTOR** list) override
    {
        *count = 0;
        *list = nullptr;
        return VL_OK;
    }
    int32_t GetMidiInputID(bool* pVirtual) override
    {
        if (pVirtual)
            *pVirtual = m_bVirtual;
        return m_nCurrent;
    }
    int32_t GetMidiOutputID(bool* pVirtual) override { return GetMidiInputID(pVirtual); }
    uint32_t GetMidiMode() override { return 0; }
    tVlResult GetAddMidi(uint32_t*, uint8_t**) override { return VL_E_NOTREADY; }
    tVlResult SetMidiInputID(int32_t, bool) override { return VL_OK; }
    tVlResult SetMidiOutputID(int32_t, bool) override { return VL_OK; }
    tVlResult SetMidiMode(uint32_t) override { return VL_OK; }
    tVlResult SetAddMidi(uint32_t, uint8_t*) override { return VL_OK; }
    uint32_t SetMidiCallback(IMidiCallback*) override { return 1; }
    bool ReleaseMidiCallback(uint32_t) override { return true; }
};

}  // namespace

TEST(MidiDialogSelection, ThePortWhoseIdMatchesIsSelectedTheLastOneWins)
{
    struct SCase {
        const char* name;
        std::vector<MIDI_DESCRIPTOR> vPorts;
        int32_t nCurrent;
        bool bVirtual;
        int nSelected;
    };
    // Index 0 is "- none -". In "Match", ID 7 is the second port, at index 2. In "SameIdTwice", ID
    // 5 sits at indices 1 and 2 and the later one is selected. In "MarkedPort", the root reports a
    // virtual current port, and the entry marked true at index 2 is chosen over ID 5 at index 1.
    const SCase cases[] = {
        {"NoPorts", {}, -1, false, 0},
        {"Match", {{5, L"a", false}, {7, L"b", false}}, 7, false, 2},
        {"UnknownId", {{5, L"a", false}, {7, L"b", false}}, 9, false, 0},
        {"NoneChosen", {{5, L"a", false}}, -1, false, 0},
        {"SameIdTwice", {{5, L"a", false}, {5, L"b", false}, {6, L"c", false}}, 5, false, 2},
        {"MarkedPort", {{5, L"a", false}, {0, L"", true}}, 5, true, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CListedPorts root;
        root.m_vPorts = c.vPorts;
        root.m_nCurrent = c.nCurrent;
        root.m_bVirtual = c.bVirtual;
        SMidiSettingsEnv env;
        env.fnMidi = [&root]() -> CMidiMaster* { return &root; };
        // fnServiceProblem is left unset here, so these cases look only at the port lists.
        MidiSettings dialog(env);
        dialog.show();
        // Each list has one more item than there are ports, the extra one being "- none -".
        EXPECT_EQ(dialog.MidiInputPopUp()->count(), static_cast<int>(c.vPorts.size()) + 1);
        EXPECT_EQ(dialog.MidiInputPopUp()->currentIndex(), c.nSelected);
        EXPECT_EQ(dialog.MidiOutputPopup()->currentIndex(), c.nSelected);
    }
}
