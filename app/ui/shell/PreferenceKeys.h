#pragma once
// Preference keys of the application shell and the choices the preferences dialog offers for
// the program settings (whose keys, defaults and accepted values are the core's VlPreferences).
#include <cstddef>
#include <cstdint>

namespace VlPrefs {

inline constexpr char pcLastFile[] = "LastFile";
inline constexpr char pcRecentFiles[] = "RecentFiles";
inline constexpr char pcLastProfile[] = "LastProfile";
inline constexpr char pcRecentProfiles[] = "RecentProfiles";

struct SPrefChoice {
    uint32_t nValue;
    const char* pcText;  // UTF-8
};

// Values in ascending order: the pop-ups list them so.
inline constexpr SPrefChoice aDockAndMenuBarChoices[] = {
    // The Linux desktop's words for where the program lives: its window, its tray icon.
    {0, "Window Only (default)"},
    {1, "Window and Tray Icon"},
    {2, "Tray Icon Only"},
};
inline constexpr SPrefChoice aGuiLayoutChoices[] = {
    {0, "Dark grey"},
    {1, "Grey"},
    {2, "Light grey"},
};
inline constexpr SPrefChoice aMatrixSizeChoices[] = {
    {32, "32 x 32"},
    {64, "64 x 64"},
    {128, "128 x 128"},
    {256, "256 x 256"},
};
// "SaveSettings" and "SaveProfile"; other stored values pass through unchanged.
inline constexpr SPrefChoice aSavePolicyChoices[] = {
    {0, "Ask before saving file"},
    {1, "Always save file"},
    {2, "Don't save file"},
};

}  // namespace VlPrefs
