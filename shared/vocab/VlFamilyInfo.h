#pragma once
// The older serial unit families. A unit identifies itself by a family byte and a model byte;
// together they form the 16-bit family code (family in the low byte, model in the high byte).
#include <cstdint>
#include <string>

struct FAMILY_PROP {
    uint16_t code;             // family | model << 8
    std::wstring modelNumber;  // leads the unit's serial-number text
    std::wstring modelName;
    std::wstring displayName;  // the "Unit Type" text
};

inline constexpr uint16_t FamilyCode(uint8_t family, uint8_t model)
{
    return static_cast<uint16_t>(family | (model << 8));
}

inline const FAMILY_PROP m_FamilyInfo[5] = {
    {0x0201, L"6311", L"TARVO", L"TARVO"},  {0x0301, L"6311", L"TARVO", L"TARVO-r"},
    {0x0102, L"BRISA", L"BRISA", L"Brisa"}, {0x0003, L"KELP", L"KELP", L"KELP"},
    {0x1003, L"ZUL", L"KELP", L"Lotus2"},
};

// The row whose code is exactly code, or null.
const FAMILY_PROP* FindFamilyInfo(uint16_t code);
