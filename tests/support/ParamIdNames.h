#pragma once
// The names of shared/vocab/VlParamIds.h as written in the header's text, so a test can check
// every name, not only those it knows of.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Every "inline constexpr uint32_t kPid... = 0x...;" of the header, in order; empty when the
// header cannot be read.
std::vector<std::pair<std::string, uint32_t>> ReadParamIdNames();
