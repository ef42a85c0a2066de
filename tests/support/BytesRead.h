#pragma once
// Bytes this process has read through read calls so far, where the kernel counts them: a test
// reads it before and after a step to tell how much of a file the step read.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

inline std::optional<uint64_t> BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return std::nullopt;
}
