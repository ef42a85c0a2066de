#pragma once
// The windows' handle on the application preference store (the shell's and the profile
// editor's) and the announcement of writes made through it. The seven program settings are read and written by the core (VlPreferences and
// the main-window object). Main thread only.
#include <QObject>
#include <QString>

class QSettings;

// The application's preference store (the file under $XDG_CONFIG_HOME/Velmar).
QSettings* NewVlPreferences();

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
