#pragma once
// Every test of the shell starts with an empty preference store in a private folder.
#include <memory>

#include <gtest/gtest.h>
#include <QSettings>
#include <QVariant>

#include "app/ui/services/ProgramSettingsStore.h"

class UiShellFixture : public ::testing::Test {
protected:
    void SetUp() override { ClearStore(); }
    void TearDown() override { ClearStore(); }

    static void ClearStore();

    // Writes a raw preference as another program (or an older version) might have left it.
    static void StoreRaw(const char* pcKey, const QVariant& value)
    {
        const std::unique_ptr<QSettings> pSettings(NewVlPreferences());
        pSettings->setValue(QLatin1String(pcKey), value);
        pSettings->sync();
    }
    static QVariant ReadRaw(const char* pcKey)
    {
        const std::unique_ptr<QSettings> pSettings(NewVlPreferences());
        return pSettings->value(QLatin1String(pcKey));
    }
    static bool Contains(const char* pcKey)
    {
        const std::unique_ptr<QSettings> pSettings(NewVlPreferences());
        return pSettings->contains(QLatin1String(pcKey));
    }
    static QStringList AllKeys()
    {
        const std::unique_ptr<QSettings> pSettings(NewVlPreferences());
        return pSettings->allKeys();
    }
};
