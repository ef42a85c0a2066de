#include "app/ui/services/ProgramSettingsStore.h"

#include <QSettings>

namespace {

// The organisation and application name the preferences are stored under.
constexpr char pcOrganisation[] = "Velmar";
constexpr char pcApplication[] = "Velmar";

}  // namespace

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
