#pragma once
// One card slot described by a unit settings record of the network family, for judging which
// target units a record from a settings file suits. Slot 2 is the main board's gain/sum feature,
// 2 + c module c, 9 + c the AD board of channel c.
#include <cstdint>
#include <string>

struct SCardInfo {
    uint32_t nSlot = 0;
    std::wstring sDescription{};
    std::wstring sType{};
    std::wstring sSerial{};
    std::wstring sSwVersion{};
    uint8_t bAdBoard = 0;
    uint8_t bGainSum = 0;
};
