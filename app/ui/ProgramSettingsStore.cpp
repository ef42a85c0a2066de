/*
 * Creates the per-user preference store in native format and holds the single preferences
 * notifier.
 */
#include "app/ui/ProgramSettingsStore.h"

#include <QSettings>

#include "app/ui/PreferenceKeys.h"

using namespace VlPrefs;

QSettings* NewVlPreferences()
{
    // The QSettings has no parent, so the caller owns it and must delete it.
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                         QLatin1String(pcOrganisation), QLatin1String(pcApplication));
}

PreferencesNotifier& PreferencesNotifier::Instance()
{
    // A function-local static, built on first use and shared by the whole process.
    static PreferencesNotifier notifier;
    return notifier;
}
