// Pictures of the dialogs for people to look at, written to the build tree's screenshots folder,
// and the layout facts that keep their texts readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "app/core/settings/CVlSetup.h"
#include "app/ui/about/AboutPanelViewController.h"
#include "app/ui/clone/CloneSettings.h"
#include "app/ui/midi/MidiSettings.h"
#include "shared/CConversions.h"
#include "tests/core_settings/SettingsFakes.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/ui_shell/CScriptedUiServices.h"

namespace {

// Each call runs mkpath, which also succeeds when the folder already exists, so every test can
// save its picture without setting up the folder first. The folder macro must expand to a string
// literal, because it is joined to "/" at compile time.
QString ShotPath(const char* name)
{
    QDir().mkpath(QStringLiteral(VELMAR_SCREENSHOT_DIR));
    return QStringLiteral(VELMAR_SCREENSHOT_DIR "/") + QLatin1String(name);
}

// Every item of the pop-up fits the field that shows the chosen one: nothing is cut off.
void ExpectItemsFit(const QComboBox* pPopUp)
{
    // The option is filled from the pop-up's own state, so the style measures the same field it
    // paints the chosen text into.
    QStyleOptionComboBox option;
    option.initFrom(pPopUp);
    // The edit-field rectangle of a non-editable box is the area that shows the chosen item's
    // text, and that is the width each item is checked against.
    option.editable = false;
    const QRect field =
        pPopUp->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, pPopUp);
    // Text is measured in the pop-up's own font, so a font set on the widget is taken into
    // account.
    const QFontMetrics metrics(pPopUp->font());
    for (int i = 0; i < pPopUp->count(); ++i)
        EXPECT_LE(metrics.horizontalAdvance(pPopUp->itemText(i)), field.width())
            << pPopUp->objectName().toStdString() << ": " << pPopUp->itemText(i).toStdString();
}

}  // namespace

TEST(DialogShots, CloneSettings)
{
    CFakeVlInvent invent;
    // The fake units are held through unique_ptr, so the pointers stored in mUnits stay valid when
    // vUnits grows.
    std::vector<std::unique_ptr<FAKE_UNIT>> vUnits;
    std::map<SDevInfo*, SUnitInfo*> mUnits;
    const std::pair<const wchar_t*, const wchar_t*> units[] = {{L"2107-00311", L"Control Room Main"},
                                                               {L"2107-00412", L"Live Room Stage Box"},
                                                               {L"2203-00017", L"Booth"}};
    int32_t nId = 1;
    for (const auto& u : units) {
        // The device and its unit share a serial and an ID: nId is 1, 2 and 3 here, and it is
        // incremented only after MakeNetworkUnit has read it.
        SDevInfo* pDev = invent.AddDevice(u.first, L"KALO", nId, u.second);
        pDev->connected = true;
        vUnits.push_back(MakeNetworkUnit(u.first, static_cast<uint32_t>(nId++), u.second));
        vUnits.back()->info.nLinkState = ULS_READY;
        mUnits[pDev] = &vUnits.back()->info;
    }
    CFakeSetupHost host;
    CVlSetup setup(&host);
    CScriptedUiServices services;
    SCloneEnv env;
    env.fnInvent = [&]() -> IVlInvent* { return &invent; };
    env.fnSetup = [&]() -> CVlSetup* { return &setup; };
    // operator[] adds a null entry for a device that was never paired, so an unknown device yields
    // no unit instead of failing.
    env.fnDeviceUnit = [&](SDevInfo* pDev) { return mUnits[pDev]; };
    // The dialog is declared after everything the lambdas capture by reference, so it is destroyed
    // first and never calls into a dead object.
    CloneSettings dialog(env, services);
    dialog.show();
    const QImage shot = dialog.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(ShotPath("clone-settings.png")));
    // The widths are checked after show() and grab(), once the layout has given the pop-ups their
    // final size.
    ExpectItemsFit(dialog.TargetPopUp());
    ExpectItemsFit(dialog.SourcePopUp());
}

TEST(DialogShots, AboutPanel)
{
    SAboutEnv env;
    AboutPanelViewController panel(env);
    panel.show();
    const QImage shot = panel.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(ShotPath("about.png")));
    // The second picture is taken after the copy button was clicked, so it shows the panel in that
    // state.
    panel.CopyButton()->click();
    EXPECT_TRUE(panel.grab().toImage().save(ShotPath("about-copied.png")));
}

namespace {

// Two inputs (one named beyond ASCII), one output, the two modes.
class CShotMidi : public CFakeMidi {
public:
    // Every Enum call allocates a fresh array with new[].
    tVlResult EnumMidiInputs(uint32_t* count, MIDI_DESCRIPTOR** list) override
    {
        // Wide texts hold UTF-16 code units, as the MIDI library makes them.
        return List({{11, CConversions::String2WString("Flügel 🎹:Out")}, {12, L"Control Surface MK2:Port 1"}},
                    count, list);
    }
    tVlResult EnumMidiOutputs(uint32_t* count, MIDI_DESCRIPTOR** list) override
    {
        return List({{21, L"Control Surface MK2:Port 1"}}, count, list);
    }
    // The mode indices 0 and 1 are the values the test later picks with m_nMode.
    tVlResult EnumMidiModes(uint32_t* count, MIDI_MODE_DESCRIPTOR** list) override
    {
        *count = 2;
        *list = new MIDI_MODE_DESCRIPTOR[2]{{0, L"ProTools PRE"}, {1, L"Mackie C4"}};
        return VL_OK;
    }

private:
    // vPorts is taken by value and copied into a new[] array of exactly its size. An empty list
    // gives a zero-length array and a count of 0.
    static tVlResult List(std::vector<MIDI_DESCRIPTOR> vPorts, uint32_t* count, MIDI_DESCRIPTOR** list)
    {
        *count = static_cast<uint32_t>(vPorts.size());
        *list = new MIDI_DESCRIPTOR[vPorts.size()];
        std::copy(vPorts.begin(), vPorts.end(), *list);
        return VL_OK;
    }
};

}  // namespace

TEST(DialogShots, MidiSettings)
{
    CShotMidi midi;
    // The values 11 and 21 are the IDs listed above, so the pop-ups open on those ports. The
    // currentText check below depends on input 11.
    midi.m_nIn = 11;
    midi.m_nOut = 21;
    midi.m_nMode = 1;
    SMidiSettingsEnv env;
    env.fnMidi = [&midi]() -> CMidiMaster* { return &midi; };
    // Ports are offered, so the machine has a sequencer whatever this one has.
    env.fnServiceProblem = [] { return std::string(); };
    MidiSettings dialog(env);
    dialog.show();
    // The name went through String2WString into the descriptor, and this check requires it to come
    // back unchanged, umlaut and emoji included.
    EXPECT_EQ(dialog.MidiInputPopUp()->currentText(), QStringLiteral("Flügel 🎹:Out"));
    const QImage shot = dialog.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(ShotPath("midi-settings.png")));
    ExpectItemsFit(dialog.MidiInputPopUp());
    ExpectItemsFit(dialog.MidiOutputPopup());
}
