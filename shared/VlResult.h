#pragma once
// Result codes of every fallible operation that is not a parameter operation (COM style).
#include <cstdint>

typedef uint32_t tVlResult;

constexpr tVlResult VL_OK = 0x00000000;
constexpr tVlResult VL_E_NOANSWER = 0x80000001;  // unit did not answer the echo probe
constexpr tVlResult VL_E_INVALIDARG = 0x80000003;
constexpr tVlResult VL_E_POINTER = 0x80004003;
constexpr tVlResult VL_E_ABORT = 0x80004004;  // settings loading cancelled
constexpr tVlResult VL_E_FAIL = 0x80004005;
constexpr tVlResult VL_E_NOTREADY = 0x80070005;     // not open or not ready
constexpr tVlResult VL_E_SOCKET_BASE = 0x80000000;  // + errno of a failed socket call

inline constexpr bool VlSucceeded(tVlResult r)
{
    return (r & 0x80000000u) == 0;
}
inline constexpr bool VlFailed(tVlResult r)
{
    return (r & 0x80000000u) != 0;
}
// A system call's errno as a result code.
inline constexpr tVlResult VlErrno(int err)
{
    return VL_E_SOCKET_BASE + static_cast<uint32_t>(err);
}
