/*
 * Gives the core typed access to one process-wide QSettings store and holds the key tables. The
 * readers accept what other writers left: ReadInt takes integer text but no bool or list, ReadBool
 * takes native bools, truth words or numbers, and ReadStringList takes only lists. Each reader
 * returns nothing rather than a guess. LoadProgramSettings starts a ProgramSettings from the
 * defaults table, then overrides fields with stored values; the enumerated fields change only to a
 * listed valid value.
 */
#include "app/core/VlPreferences.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstring>

#include "platform/qt/VlQtStrings.h"
#include "shared/VlGuiHost.h"

namespace VlPref {

namespace {

QSettings& Store()
{
    // One object for the process, so writes are seen by every later read before a sync.
    static QSettings s_Settings(QStringLiteral("Velmar"), QStringLiteral("Velmar"));
    return s_Settings;
}

QString Key(const char* key)
{
    // The keys are ASCII constants, so Latin-1 maps them one to one.
    return QString::fromLatin1(key);
}

}  // namespace

const std::vector<SPrefDefault>& GetPreferenceDefaults()
{
    // An empty list of valid values lets any stored number through; only the layout, the matrix
    // size and the dock mode are restricted.
    static const std::vector<SPrefDefault> s_vDefaults = {
        {kOpenLast, 0, {}},
        {kSaveSettings, 0, {}},
        {kOpenProfile, 0, {}},
        {kSaveProfile, 0, {}},
        {kGuiLayout,
         ProgramSettings::LAYOUT_GREY,
         {ProgramSettings::LAYOUT_DARK_GREY, ProgramSettings::LAYOUT_GREY,
          ProgramSettings::LAYOUT_LIGHT_GREY}},
        {kMaximumMatrixSize, 32, {32, 64, 128, 256}},
        {kDockAndMenuBar,
         ProgramSettings::DOCK_ONLY,
         {ProgramSettings::DOCK_ONLY, ProgramSettings::DOCK_AND_MENU_BAR, ProgramSettings::MENU_BAR_ONLY}},
        {kMidiInID, -1, {}},
        {kMidiOutID, -1, {}},
        {kMidiMode, 0, {}},
        {kEuCon, 0, {}},
    };
    return s_vDefaults;
}

int32_t DefaultOf(const char* key)
{
    // A linear scan with strcmp, so keys match by text rather than by pointer; for example,
    // DefaultOf(kMidiInID) gives -1.
    for (const SPrefDefault& entry : GetPreferenceDefaults())
        if (std::strcmp(entry.key, key) == 0)
            return entry.nDefault;
    return 0;
}

const std::vector<SViewStateKey>& GetViewStateKeys()
{
    static const std::vector<SViewStateKey> s_vKeys = {
        {"AdViewState", 0},  {"DaViewState", 2},  {"MatViewState", 3},
        {"GenViewState", 4}, {"MonViewState", 5}, {"RoutPreViewState", 6},
    };
    return s_vKeys;
}

const std::vector<const char*>& GetLegacyFrameKeys()
{
    // RestoreWindowFrame reads only the first four of these, but removes all eight.
    static const std::vector<const char*> s_vKeys = {
        "WindowOriginX", "WindowOriginY", "WindowSizeWidth", "WindowSizeHeight",
        "WindowLeft",    "WindowRight",   "WindowTop",       "WindowBottom",
    };
    return s_vKeys;
}

bool Has(const char* key)
{
    return Store().contains(Key(key));
}

void Remove(const char* key)
{
    Store().remove(Key(key));
}

std::optional<int32_t> ReadInt(const char* key)
{
    const QVariant value = Store().value(Key(key));
    if (!value.isValid())
        return std::nullopt;
    const int typeId = value.typeId();
    // A bool or a list is no number, although QVariant would convert the first.
    if (typeId == QMetaType::Bool || typeId == QMetaType::QStringList || typeId == QMetaType::QVariantList)
        return std::nullopt;
    bool bOk = false;
    // Example: " 42 " gives 42, while "4.5", "abc" or a number beyond int range fails toInt and
    // gives nothing.
    const int nValue = value.toString().trimmed().toInt(&bOk);
    if (!bOk)
        return std::nullopt;
    return static_cast<int32_t>(nValue);
}

std::optional<bool> ReadBool(const char* key)
{
    const QVariant value = Store().value(Key(key));
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // The truth words other programs leave in the store ("YES", "true", "y").
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("y"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("no") || text == QLatin1String("n"))
        return false;
    // "2" or "-1" reach this number test and read as true and "0" as false; any other word gives
    // nothing.
    bool bOk = false;
    const int nValue = text.toInt(&bOk);
    if (!bOk)
        return std::nullopt;
    return nValue != 0;
}

std::optional<std::vector<std::wstring>> ReadStringList(const char* key)
{
    const QVariant value = Store().value(Key(key));
    const int typeId = value.typeId();
    // A missing key gives an invalid QVariant, which is neither list type. A single stored string
    // is refused too.
    if (typeId != QMetaType::QStringList && typeId != QMetaType::QVariantList)
        return std::nullopt;
    std::vector<std::wstring> vResult;
    const QStringList list = value.toStringList();
    vResult.reserve(static_cast<size_t>(list.size()));
    for (const QString& item : list)
        vResult.push_back(QString2VlString(item));
    return vResult;
}

void WriteInt(const char* key, int32_t value)
{
    // The value is stored as an int, so ReadInt reads it back and ReadBool reads any non-zero
    // value as true.
    Store().setValue(Key(key), static_cast<int>(value));
}

void WriteBool(const char* key, bool value)
{
    // The value is stored as a native bool, which ReadInt refuses; this is why view states fall
    // back to ReadBool.
    Store().setValue(Key(key), value);
}

void WriteStringList(const char* key, const std::vector<std::wstring>& values)
{
    QStringList list;
    for (const std::wstring& item : values)
        list.append(VlString2QString(item));
    Store().setValue(Key(key), list);
}

void Synchronize()
{
    // Before this runs, changes may live only in the QSettings object, which this process's reads
    // still see.
    Store().sync();
}

}  // namespace VlPref

void LoadProgramSettings(ProgramSettings* pSettings)
{
    if (!pSettings)
        return;
    using namespace VlPref;
    *pSettings = ProgramSettings();
    // Defaults come first, so any key that is absent or unreadable keeps its table value.
    pSettings->openLast = DefaultOf(kOpenLast) != 0;
    pSettings->saveSettings = static_cast<uint32_t>(DefaultOf(kSaveSettings));
    pSettings->openProfile = DefaultOf(kOpenProfile) != 0;
    pSettings->saveProfile = static_cast<uint32_t>(DefaultOf(kSaveProfile));
    pSettings->guiLayout = static_cast<uint32_t>(DefaultOf(kGuiLayout));
    pSettings->maxMatrixSize = static_cast<uint32_t>(DefaultOf(kMaximumMatrixSize));
    pSettings->dockAndMenuBar = static_cast<uint32_t>(DefaultOf(kDockAndMenuBar));
    auto validInt = [](const char* key, uint32_t* pField) {
        const std::optional<int32_t> value = ReadInt(key);
        if (!value)
            return;
        // Example: a stored MaximumMatrixSize of 100 is not among 32, 64, 128 and 256, so the
        // field stays 32, while a stored 64 is taken. A key with an empty valid list is never
        // assigned here, which is why only the three enumerated settings go through this lambda.
        for (const SPrefDefault& entry : GetPreferenceDefaults())
            if (std::strcmp(entry.key, key) == 0 &&
                std::find(entry.vValid.begin(), entry.vValid.end(), *value) != entry.vValid.end())
                *pField = static_cast<uint32_t>(*value);
    };
    validInt(kDockAndMenuBar, &pSettings->dockAndMenuBar);
    validInt(kGuiLayout, &pSettings->guiLayout);
    validInt(kMaximumMatrixSize, &pSettings->maxMatrixSize);
    if (const auto value = ReadBool(kOpenLast))
        pSettings->openLast = *value;
    if (const auto value = ReadBool(kOpenProfile))
        pSettings->openProfile = *value;
    // The two save settings take any stored integer without a validity check.
    if (const auto value = ReadInt(kSaveSettings))
        pSettings->saveSettings = static_cast<uint32_t>(*value);
    if (const auto value = ReadInt(kSaveProfile))
        pSettings->saveProfile = static_cast<uint32_t>(*value);
}
