#pragma once
// The two texts of a parameter definition; PARAM_DEF points at them.
#include <string>

struct PARAM_DEF_STR {
    std::wstring unit;  // unit text ("dB"), often empty
    std::wstring name;
};
