#pragma once
// The MIDI settings dialog: the MIDI input and output ports ("- none -" for none) and the MIDI
// mode, read from and written to the MIDI root. Each choice marks the settings edited; while
// the dialog is shown it follows changes made elsewhere (a settings file loading, the library
// itself) through a MIDI callback. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QDialog>

#include "shared/VlRoots.h"

class QComboBox;
class QLabel;

struct SMidiSettingsEnv {
    std::function<CMidiMaster*()> fnMidi;    // null while MIDI is not running
    std::function<void()> fnSettingsEdited;  // marks the settings document edited
    // Why the machine has no MIDI service, empty when it has one; null: the sequencer device
    // of this machine is looked for.
    std::function<std::string()> fnServiceProblem;
};

class MidiSettings : public QDialog {
    Q_OBJECT
public:
    explicit MidiSettings(SMidiSettingsEnv env, QWidget* pParent = nullptr);
    ~MidiSettings() override;

    void UpdMidiInMenu();
    void UpdMidiOutMenu();
    void UpdMidiModeMenu();
    void MidiInAct();
    void MidiOutAct();
    void MidiModeAct();

    QComboBox* MidiInputPopUp() const { return m_pMidiInputPopUp; }
    QComboBox* MidiOutputPopup() const { return m_pMidiOutputPopup; }
    QComboBox* MidiModePopUp() const { return m_pMidiModePopUp; }
    // Says why no port can be chosen when the machine has no MIDI service; hidden otherwise.
    QLabel* ServiceNote() const { return m_pServiceNote; }

protected:
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

private:
    class MidiCallback;
    typedef tVlResult (CMidiMaster::*tEnumPorts)(uint32_t*, MIDI_DESCRIPTOR**);
    typedef int32_t (CMidiMaster::*tGetPort)(bool*);
    typedef tVlResult (CMidiMaster::*tSetPort)(int32_t, bool);

    CMidiMaster* Midi() const;
    void UpdPortMenu(QComboBox* pPopUp, tEnumPorts fnEnum, tGetPort fnGet);
    void PortAct(QComboBox* pPopUp, tEnumPorts fnEnum, tSetPort fnSet);

    SMidiSettingsEnv m_Env;
    std::unique_ptr<MidiCallback> m_pMidiCallback;
    QComboBox* m_pMidiInputPopUp = nullptr;
    QComboBox* m_pMidiOutputPopup = nullptr;
    QComboBox* m_pMidiModePopUp = nullptr;
    QLabel* m_pServiceNote = nullptr;
};
