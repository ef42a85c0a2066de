#pragma once
// The socket between the simulated lane driver and the far side (the unit simulator of the
// tests), SOCK_STREAM on a Unix path named by VELMAR_LANEDRIVER_SIM; the far side listens.
//
// Every frame: u32 LE count of the bytes that follow, u8 kind, u64 LE service id (not 0), body.
// Far side to driver:
//   1 publish    body: properties, one "key=value\n" per line; "dict/key=value" puts the key
//                into the dictionary property "dict" (one level); a service published with
//                "sim-open=refused" refuses its user client (as without the access right)
//   2 terminate  no body
//   3 package    body: one package record (up to 2052 bytes, zero-filled); the driver puts it
//                into the next slot once the service is fewer than 31 behind, and signals
//   4 hold lock  body: u8 1 holds the lock byte (a stalled driver) and signals, 0 lets it go
//   5 poke       body: u32 LE offset, then bytes written into the command memory as they are
//                (a misbehaving driver); then signals
// Driver to far side:
//   16 opened    the service's user client was opened
//   17 closed    it was closed
//   18 write     body: the 2052 bytes given to the write method
#include <cstdint>

enum eSimLaneFrame : uint8_t {
    kSimPublish = 1,
    kSimTerminate = 2,
    kSimPackage = 3,
    kSimHoldLock = 4,
    kSimPoke = 5,
    kSimOpened = 16,
    kSimClosed = 17,
    kSimWrite = 18,
};

constexpr uint32_t kSimFrameHead = 1 + 8;   // kind and service id
constexpr uint32_t kSimMaxFrame = 1 << 20;  // a larger count ends the connection
