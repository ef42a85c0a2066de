#pragma once
// The longest firmware record line that one programming command carries to a unit; the request
// engine refuses longer lines with 0x80000003.
#include <cstdint>

inline constexpr uint32_t kFlashLineMaxChars = 365;
