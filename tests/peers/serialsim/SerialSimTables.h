#pragma once
// The serial peer's own copy of the older family's unit memory map: which unit address each
// controller of the two control tables carries, and the unit's defaults. Written from the
// description of the unit, not taken from the library.
#include <cstdint>

namespace SerialSimTables {

inline constexpr uint32_t kNone = 0xFFFFFFFFu;
inline constexpr uint32_t kMemorySize = 256;
inline constexpr uint32_t kPresetBase = 18;  // the preset image: addresses 18 to 212
inline constexpr uint32_t kPresetSize = 195;
inline constexpr uint32_t kNameLength = 12;

// Controller → unit address on MIDI channel 0 (settings) and channel 1 (status bytes).
uint32_t SettingsAddress(uint8_t controller);
uint32_t StatusAddress(uint8_t controller);
// The controller that carries an address on a channel, or -1.
int ControllerOf(uint8_t channel, uint32_t address);

}  // namespace SerialSimTables
