#pragma once
// How the monitor's main unit numbers its equaliser blocks and the matrix block: shared by the
// files of the monitor processing.
#include <cstdint>

namespace MonUnitBlocks {

inline constexpr uint32_t kBlockCrossPoints = 2048;  // cross points per block
inline constexpr uint32_t kBlockSlots = 1024;        // equaliser slots per block
inline constexpr uint32_t kMatrixBlock = 8;          // the block of the matrix itself

}  // namespace MonUnitBlocks
