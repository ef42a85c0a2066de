/*
 * Opens the user-scope native settings store under the organisation and application names and
 * keeps one preferences notifier for the whole process.
 */
#include "app/ui/shell/ProgramSettingsStore.h"

#include <QSettings>

#include "app/ui/shell/PreferenceKeys.h"

using namespace VlPrefs;

QSettings* NewVlPreferences()
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(pcOrganisation),
                         QLatin1String(pcApplication));
}

PreferencesNotifier& PreferencesNotifier::Instance()
{
    static PreferencesNotifier notifier;
    return notifier;
}
