#include "app/ui/ProgramSettingsStore.h"

#include <cmath>
#include <memory>

#include <QSettings>
#include <QStringList>
#include <QVariant>

#include "app/ui/PreferenceKeys.h"

using namespace VlPrefs;

namespace {

bool IsTruthWord(const QString& text)
{
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("y");
}

// A stored value as an integer, whatever form it was stored in; 0 when it reads as none.
int64_t ReadInteger(const QSettings& settings, const char* pcKey)
{
    const QVariant value = settings.value(QLatin1String(pcKey));
    if (!value.isValid())
        return 0;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    bool bOk = false;
    const qlonglong nValue = value.toLongLong(&bOk);
    if (bOk)
        return nValue;
    const double dValue = value.toString().trimmed().toDouble(&bOk);
    if (bOk && std::isfinite(dValue) && std::fabs(dValue) < 9.0e18)
        return static_cast<int64_t>(dValue);
    return IsTruthWord(value.toString()) ? 1 : 0;
}

bool ReadBool(const QSettings& settings, const char* pcKey)
{
    const QVariant value = settings.value(QLatin1String(pcKey));
    if (!value.isValid())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (IsTruthWord(value.toString()))
        return true;
    return ReadInteger(settings, pcKey) != 0;
}

template <std::size_t N>
uint32_t ReadChoice(const QSettings& settings, const char* pcKey,
                    const SPrefChoice (&aChoices)[N], uint32_t nDefault)
{
    if (!settings.contains(QLatin1String(pcKey)))
        return nDefault;
    const int64_t nValue = ReadInteger(settings, pcKey);
    return IsChoice(aChoices, nValue) ? static_cast<uint32_t>(nValue) : nDefault;
}

}  // namespace

QSettings* NewVlPreferences()
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                         QLatin1String(pcOrganisation), QLatin1String(pcApplication));
}

PreferencesNotifier& PreferencesNotifier::Instance()
{
    static PreferencesNotifier notifier;
    return notifier;
}

ProgramSettings LoadProgramSettings()
{
    const std::unique_ptr<QSettings> pSettings(NewVlPreferences());
    const ProgramSettings defaults;
    ProgramSettings result;
    result.openLast = ReadBool(*pSettings, pcOpenLast);
    result.saveSettings = static_cast<uint32_t>(ReadInteger(*pSettings, pcSaveSettings));
    result.openProfile = ReadBool(*pSettings, pcOpenProfile);
    result.saveProfile = static_cast<uint32_t>(ReadInteger(*pSettings, pcSaveProfile));
    result.guiLayout = ReadChoice(*pSettings, pcGuiLayout, aGuiLayoutChoices, defaults.guiLayout);
    result.maxMatrixSize =
        ReadChoice(*pSettings, pcMaximumMatrixSize, aMatrixSizeChoices, defaults.maxMatrixSize);
    result.dockAndMenuBar =
        ReadChoice(*pSettings, pcDockAndMenuBar, aDockAndMenuBarChoices, defaults.dockAndMenuBar);
    return result;
}

uint32_t StoreProgramSettings(const ProgramSettings& settings)
{
    const ProgramSettings stored = LoadProgramSettings();
    uint32_t nChanged = 0;
    QStringList written;
    {
        const std::unique_ptr<QSettings> pSettings(NewVlPreferences());
        auto write = [&](bool bDiffers, uint32_t nBit, const char* pcKey, const QVariant& value) {
            if (!bDiffers)
                return;
            pSettings->setValue(QLatin1String(pcKey), value);
            nChanged |= nBit;
            written.append(QLatin1String(pcKey));
        };
        write(settings.openLast != stored.openLast, PSC_OPEN_LAST, pcOpenLast, settings.openLast);
        write(settings.saveSettings != stored.saveSettings, PSC_SAVE_SETTINGS, pcSaveSettings,
              settings.saveSettings);
        write(settings.openProfile != stored.openProfile, PSC_OPEN_PROFILE, pcOpenProfile,
              settings.openProfile);
        write(settings.saveProfile != stored.saveProfile, PSC_SAVE_PROFILE, pcSaveProfile,
              settings.saveProfile);
        write(settings.guiLayout != stored.guiLayout, PSC_GUI_LAYOUT, pcGuiLayout,
              settings.guiLayout);
        write(settings.maxMatrixSize != stored.maxMatrixSize, PSC_MAX_MATRIX_SIZE,
              pcMaximumMatrixSize, settings.maxMatrixSize);
        write(settings.dockAndMenuBar != stored.dockAndMenuBar, PSC_DOCK_AND_MENU_BAR,
              pcDockAndMenuBar, settings.dockAndMenuBar);
        pSettings->sync();
    }
    // Announced after the store is written, so listeners read the new values.
    for (const QString& key : written)
        PreferencesNotifier::Instance().Announce(key);
    return nChanged;
}
