#pragma once
// Every test of the shell gets an empty preference store of its own in a temporary folder.
#include <memory>

#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include "app/ui/ProgramSettingsStore.h"

class UiShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_ConfigDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_ConfigDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_ConfigDir.path());
    }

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

    QTemporaryDir m_ConfigDir;
};
