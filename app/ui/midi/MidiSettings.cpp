/*
 * Lets the user pick the MIDI input port, output port and MIDI mode, reading and writing them on
 * the MIDI root that m_Env.fnMidi returns at each use, so a root that is gone (null) leaves the
 * pop-ups as they are. showEvent fills all three pop-ups from the root, shows the service note
 * when a problem string is non-empty, and registers a MidiCallback that refreshes a pop-up
 * whenever the root reports a change; hideEvent and the destructor drop that registration. The two
 * port pop-ups share UpdPortMenu and PortAct through member-function pointers, with entry 0
 * meaning no port and entry i+1 meaning descriptor i. Each user choice is written back to the root
 * and then reported through fnSettingsEdited.
 */
#include "app/ui/midi/MidiSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/services/StringBridges.h"
#include "app/ui/services/WidgetFit.h"
#include "platform/midi/IMidiClient.h"

namespace {

// Entry 0 of both port pop-ups; PortAct turns a choice of it into SetXxx(-1, false).
const char* const pcNone = "- none -";

}  // namespace

// The dialog's listener on the MIDI root: 0 input, 1 output, 2 mode; 3 and above are ignored.
class MidiSettings::MidiCallback : public IMidiCallback {
public:
    // Registers only when a root exists; otherwise m_nHandle stays 0 and the destructor releases
    // nothing.
    MidiCallback(MidiSettings* pOwner, CMidiMaster* pMidi) : m_pOwner(pOwner), m_pMidi(pMidi)
    {
        if (m_pMidi)
            m_nHandle = m_pMidi->SetMidiCallback(this);
    }
    // Calls back into the owner's Midi(), so it must run while the MidiSettings object is still
    // whole.
    ~MidiCallback() override
    {
        // Only a root that is still the application's is told.
        CMidiMaster* pCurrent = m_pOwner->Midi();
        if (m_nHandle != 0 && pCurrent == m_pMidi)
            m_pMidi->ReleaseMidiCallback(m_nHandle);
    }
    MidiCallback(const MidiCallback&) = delete;
    MidiCallback& operator=(const MidiCallback&) = delete;

    // Each refresh re-reads list and selection from the root, so a change made elsewhere replaces
    // the pop-up's content; selecting programmatically does not emit activated, so no write-back
    // loop follows.
    void MidiConfChanged(uint32_t what) override
    {
        switch (what) {
        case MIDI_CONF_INPUT: m_pOwner->UpdMidiInMenu(); break;
        case MIDI_CONF_OUTPUT: m_pOwner->UpdMidiOutMenu(); break;
        case MIDI_CONF_MODE: m_pOwner->UpdMidiModeMenu(); break;
        default: break;
        }
    }

private:
    MidiSettings* m_pOwner;
    CMidiMaster* m_pMidi;
    // 0 means not registered.
    uint32_t m_nHandle = 0;
};

MidiSettings::MidiSettings(SMidiSettingsEnv env, QWidget* pParent) : QDialog(pParent), m_Env(std::move(env))
{
    setObjectName(QStringLiteral("MidiSettings"));
    setWindowTitle(QStringLiteral("MIDI Settings"));
    m_pMidiInputPopUp = new QComboBox(this);
    m_pMidiInputPopUp->setObjectName(QStringLiteral("MidiInputPopUp"));
    m_pMidiOutputPopup = new QComboBox(this);
    m_pMidiOutputPopup->setObjectName(QStringLiteral("MidiOutputPopup"));
    m_pMidiModePopUp = new QComboBox(this);
    m_pMidiModePopUp->setObjectName(QStringLiteral("MidiModePopUp"));
    // What shows while MIDI is not running.
    m_pMidiInputPopUp->addItem(QLatin1String(pcNone));
    m_pMidiOutputPopup->addItem(QLatin1String(pcNone));
    // Replaced by the root's mode names in UpdMidiModeMenu; these two stay only while Midi() is
    // null.
    m_pMidiModePopUp->addItems({QStringLiteral("ProTools PRE"), QStringLiteral("Mackie C4")});
    for (QComboBox* pPopUp : {m_pMidiInputPopUp, m_pMidiOutputPopup, m_pMidiModePopUp}) {
        pPopUp->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // Keeps the pop-ups from shrinking to the width of the short "- none -" entry.
        pPopUp->setMinimumContentsLength(16);
    }

    auto* pForm = new QFormLayout();
    pForm->addRow(QStringLiteral("MIDI input:"), m_pMidiInputPopUp);
    pForm->addRow(QStringLiteral("MIDI output:"), m_pMidiOutputPopup);
    pForm->addRow(QStringLiteral("MIDI mode:"), m_pMidiModePopUp);
    m_pServiceNote = new QLabel(this);
    m_pServiceNote->setObjectName(QStringLiteral("MidiServiceNote"));
    m_pServiceNote->setWordWrap(true);
    // Shown by showEvent only when a service problem is reported.
    m_pServiceNote->hide();
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addWidget(m_pServiceNote);
    pLayout->addWidget(pButtons);

    // activated fires only on a user choice, so the refills in the Upd* methods never write back
    // to the root.
    connect(m_pMidiInputPopUp, &QComboBox::activated, this, [this]() { MidiInAct(); });
    connect(m_pMidiOutputPopup, &QComboBox::activated, this, [this]() { MidiOutAct(); });
    connect(m_pMidiModePopUp, &QComboBox::activated, this, [this]() { MidiModeAct(); });
}

// Asked on every use: the root goes away with the main-window object.
CMidiMaster* MidiSettings::Midi() const
{
    return m_Env.fnMidi ? m_Env.fnMidi() : nullptr;
}

MidiSettings::~MidiSettings()
{
    // Resetting here runs ~MidiCallback, which calls Midi() and so reads m_Env, while every member
    // is still alive.
    m_pMidiCallback.reset();
}

void MidiSettings::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // Without a MIDI service only "- none -" can be offered: say why.
    const std::string sProblem = m_Env.fnServiceProblem ? m_Env.fnServiceProblem() : MidiServiceProblem();
    m_pServiceNote->setText(sProblem.empty() ? QString()
                                             : QString::fromStdString(sProblem) +
                                                   QStringLiteral(" No MIDI input or output can be chosen."));
    m_pServiceNote->setVisible(!sProblem.empty());
    UpdMidiInMenu();
    UpdMidiOutMenu();
    UpdMidiModeMenu();
    // The old registration is released before the new one, so at most one callback is registered
    // at a time.
    m_pMidiCallback.reset();
    // With no root running, the callback holds no handle and reports nothing.
    m_pMidiCallback = std::make_unique<MidiCallback>(this, Midi());
}

void MidiSettings::hideEvent(QHideEvent* pEvent)
{
    QDialog::hideEvent(pEvent);
    // While hidden the dialog stops following changes; the next showEvent refills everything
    // anyway.
    m_pMidiCallback.reset();
}

// Rebuilds one port pop-up: a failed enumeration leaves only "- none -". Example: descriptors {id
// 3, id 5} with current id 5 and not virtual give entries none, 3, 5 and select index 2; no match
// selects 0. The descriptor array comes from the enumerator and is freed here with delete[].
void MidiSettings::UpdPortMenu(QComboBox* pPopUp, tEnumPorts fnEnum, tGetPort fnGet)
{
    CMidiMaster* pMidi = Midi();
    if (!pMidi)
        return;
    uint32_t nCount = 0;
    MIDI_DESCRIPTOR* pList = nullptr;
    if ((pMidi->*fnEnum)(&nCount, &pList) != VL_OK)
        nCount = 0;
    bool bVirtual = false;
    const int32_t nCurrent = (pMidi->*fnGet)(&bVirtual);
    pPopUp->clear();
    pPopUp->addItem(QLatin1String(pcNone));
    int nChoice = 0;
    for (uint32_t i = 0; pList && i < nCount; ++i) {
        pPopUp->addItem(VlString2QString(pList[i].name));
        // The last match wins.
        if (bVirtual ? pList[i].isVirtual : pList[i].id == nCurrent)
            nChoice = static_cast<int>(i) + 1;
    }
    pPopUp->setCurrentIndex(nChoice);
    delete[] pList;
    GrowToSizeHint(this);
}

// Enumerates again at choice time and maps index n to descriptor n-1, so index 2 sets pList[1]; an
// index past the list sets nothing. Index 0, or -1 on an empty pop-up, clears the port.
void MidiSettings::PortAct(QComboBox* pPopUp, tEnumPorts fnEnum, tSetPort fnSet)
{
    CMidiMaster* pMidi = Midi();
    if (!pMidi)
        return;
    const int nIndex = pPopUp->currentIndex();
    if (nIndex >= 1) {
        uint32_t nCount = 0;
        MIDI_DESCRIPTOR* pList = nullptr;
        if ((pMidi->*fnEnum)(&nCount, &pList) == VL_OK && pList && static_cast<uint32_t>(nIndex) <= nCount)
            (pMidi->*fnSet)(pList[nIndex - 1].id, pList[nIndex - 1].isVirtual);
        delete[] pList;
    } else {
        (pMidi->*fnSet)(-1, false);
    }
    if (m_Env.fnSettingsEdited)
        m_Env.fnSettingsEdited();
}

void MidiSettings::UpdMidiInMenu()
{
    UpdPortMenu(m_pMidiInputPopUp, &CMidiMaster::EnumMidiInputs, &CMidiMaster::GetMidiInputID);
}

void MidiSettings::UpdMidiOutMenu()
{
    UpdPortMenu(m_pMidiOutputPopup, &CMidiMaster::EnumMidiOutputs, &CMidiMaster::GetMidiOutputID);
}

// The mode number read from the root is used as a position in the listed modes; when it is out of
// range the first entry, which Qt selects on filling an empty pop-up, stays shown.
void MidiSettings::UpdMidiModeMenu()
{
    CMidiMaster* pMidi = Midi();
    if (!pMidi)
        return;
    uint32_t nCount = 0;
    MIDI_MODE_DESCRIPTOR* pList = nullptr;
    if (pMidi->EnumMidiModes(&nCount, &pList) != VL_OK)
        nCount = 0;
    const uint32_t nMode = pMidi->GetMidiMode();
    m_pMidiModePopUp->clear();
    for (uint32_t i = 0; pList && i < nCount; ++i)
        m_pMidiModePopUp->addItem(VlString2QString(pList[i].name));
    if (nMode < nCount)
        m_pMidiModePopUp->setCurrentIndex(static_cast<int>(nMode));
    delete[] pList;
}

void MidiSettings::MidiInAct()
{
    PortAct(m_pMidiInputPopUp, &CMidiMaster::EnumMidiInputs, &CMidiMaster::SetMidiInputID);
}

void MidiSettings::MidiOutAct()
{
    PortAct(m_pMidiOutputPopup, &CMidiMaster::EnumMidiOutputs, &CMidiMaster::SetMidiOutputID);
}

// Writes the chosen entry's own mode field rather than its position, and only when the position is
// inside the freshly enumerated list.
void MidiSettings::MidiModeAct()
{
    CMidiMaster* pMidi = Midi();
    if (!pMidi)
        return;
    uint32_t nCount = 0;
    MIDI_MODE_DESCRIPTOR* pList = nullptr;
    const int nIndex = m_pMidiModePopUp->currentIndex();
    if (pMidi->EnumMidiModes(&nCount, &pList) == VL_OK && pList && nIndex >= 0 &&
        static_cast<uint32_t>(nIndex) < nCount)
        pMidi->SetMidiMode(pList[nIndex].mode);
    delete[] pList;
    if (m_Env.fnSettingsEdited)
        m_Env.fnSettingsEdited();
}
