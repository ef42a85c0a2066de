#pragma once
// The driver's command memory, byte for byte: a lock byte, 32 package slots and three counters.
// The driver fills a slot and advances writeCounter while it holds the lock byte; the service
// takes packages and advances readCounter under the same byte.
#include <cstddef>
#include <cstdint>

constexpr size_t kLaneLockByte = 0;
constexpr size_t kLaneFirstSlot = 1;
constexpr size_t kLaneSlotSize = 2052;
constexpr uint32_t kLaneSlotCount = 32;
constexpr size_t kLaneWriteCounter = 65665;
constexpr size_t kLaneReadCounter = 65666;
constexpr size_t kLanePendingCount = 65667;
constexpr size_t kLaneMemorySize = 65668;

static_assert(kLaneFirstSlot + kLaneSlotCount * kLaneSlotSize == kLaneWriteCounter);

constexpr size_t LaneSlotOffset(uint32_t nSlot)
{
    return kLaneFirstSlot + (nSlot % kLaneSlotCount) * kLaneSlotSize;
}
