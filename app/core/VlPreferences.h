#pragma once
// The application's per-user preferences (the core's keys, each with its default beside it),
// and typed access to the store. The store is QSettings of organisation and application
// "Velmar"; only the .cpp knows that. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ProgramSettings;

namespace VlPref {

// Program settings handed to the GUI.
inline constexpr const char* kOpenLast = "OpenLast";
inline constexpr const char* kSaveSettings = "SaveSettings";
inline constexpr const char* kOpenProfile = "OpenProfile";
inline constexpr const char* kSaveProfile = "SaveProfile";
inline constexpr const char* kGuiLayout = "GuiLayout";
inline constexpr const char* kMaximumMatrixSize = "MaximumMatrixSize";
inline constexpr const char* kDockAndMenuBar = "DockAndMenuBar";
// Kept by the main-window object across runs.
inline constexpr const char* kDevices = "Devices";  // pairs: address text, serial number
inline constexpr const char* kPorts = "Ports";      // pairs: dial-in path, tty name
inline constexpr const char* kEuCon = "EuCon";
inline constexpr const char* kMidiInID = "MidiInID";
inline constexpr const char* kMidiOutID = "MidiOutID";
inline constexpr const char* kMidiMode = "MidiMode";
// The window keeps its own frame under this key; the legacy frame keys go once it exists.
inline constexpr const char* kWindowFrame = "NSWindow Frame Velmar";
inline constexpr const char* kFrameAutosaveName = "Velmar";

// One key and its default; for the program settings also the values accepted (none listed:
// any value).
struct SPrefDefault {
    const char* key;
    int32_t nDefault;
    std::vector<int32_t> vValid;
};

// Every scalar key of the core with its default, in the order of ProgramSettings, then the
// MIDI and EuCon choices.
const std::vector<SPrefDefault>& GetPreferenceDefaults();
// The default of a key of that table (0 for a key not in it).
int32_t DefaultOf(const char* key);

// The six view-state keys and the layout-parameter index each stores (index 1 is not kept).
struct SViewStateKey {
    const char* key;
    uint32_t index;
};
const std::vector<SViewStateKey>& GetViewStateKeys();

// The legacy window-frame keys: origin x, origin y, width, height, then four never read.
const std::vector<const char*>& GetLegacyFrameKeys();

bool Has(const char* key);
void Remove(const char* key);
// The value when it is stored and a number (an integer text); nothing otherwise.
std::optional<int32_t> ReadInt(const char* key);
std::optional<bool> ReadBool(const char* key);
// The list when the stored value is a list of texts; nothing otherwise.
std::optional<std::vector<std::wstring>> ReadStringList(const char* key);
void WriteInt(const char* key, int32_t value);
void WriteBool(const char* key, bool value);
void WriteStringList(const char* key, const std::vector<std::wstring>& values);
// Writes what is pending to the store.
void Synchronize();

}  // namespace VlPref

// Fills the record from the preferences: defaults first; "DockAndMenuBar", "GuiLayout" and
// "MaximumMatrixSize" only when stored as one of their valid values.
void LoadProgramSettings(ProgramSettings* pSettings);
