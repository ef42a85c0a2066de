#pragma once
// Reading and writing the seven application preferences of ProgramSettings. Main thread only.
// The store is QSettings (organisation and application "Velmar"); Qt Core only, so the core's
// main-window object can use the same code when it writes the record.
#include <cstdint>

#include <QObject>
#include <QString>

#include "shared/VlGuiHost.h"

class QSettings;

// Bits of StoreProgramSettings' result: which preferences were written.
enum PROGRAM_SETTINGS_CHANGE : uint32_t {
    PSC_OPEN_LAST = 0x01,
    PSC_SAVE_SETTINGS = 0x02,
    PSC_OPEN_PROFILE = 0x04,
    PSC_SAVE_PROFILE = 0x08,
    PSC_GUI_LAYOUT = 0x10,
    PSC_MAX_MATRIX_SIZE = 0x20,
    PSC_DOCK_AND_MENU_BAR = 0x40,
};

// The application's preference store (the file under $XDG_CONFIG_HOME/Velmar).
QSettings* NewVlPreferences();

// Reads the record; a missing value, or one outside a field's accepted values, gives the
// field's default. Integers are read from whatever is stored (texts, numbers, truth words).
ProgramSettings LoadProgramSettings();

// Compares the record with what LoadProgramSettings reads and writes only the keys whose value
// differs; returns the PROGRAM_SETTINGS_CHANGE bits of the keys written.
uint32_t StoreProgramSettings(const ProgramSettings& settings);

// Announces preference writes made through the shell's helpers, so that menus and windows that
// show a preference follow a change made elsewhere in the program.
class PreferencesNotifier : public QObject {
    Q_OBJECT
public:
    static PreferencesNotifier& Instance();
    void Announce(const QString& key) { emit PreferenceChanged(key); }

signals:
    void PreferenceChanged(const QString& key);

private:
    PreferencesNotifier() = default;
};
