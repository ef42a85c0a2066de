#include "tests/peers/serialsim/SerialSimTables.h"

namespace SerialSimTables {

namespace {

// Controllers 96 to 126 of channel 0, in order.
constexpr uint8_t kSettingsTail[31] = {25, 26, 27,  28,  209, 187, 212, 18,  19, 20, 21,
                                       98, 99, 100, 101, 188, 189, 190, 191, 5,  3,  4,
                                       29, 30, 39,  2,   192, 193, 194, 195, 114};

}  // namespace

uint32_t SettingsAddress(uint8_t c)
{
    if (c >= 4 && c <= 11)
        return 42 + 2u * (c - 4u);  // first Mic Gain byte of channels 0 to 7
    if (c >= 12 && c <= 19)
        return 82 + 2u * (c - 12u);  // first Delay byte
    if (c >= 36 && c <= 43)
        return 43 + 2u * (c - 36u);  // second Mic Gain byte
    if (c >= 44 && c <= 51)
        return 83 + 2u * (c - 44u);  // second Delay byte
    if (c >= 64 && c <= 87)
        return 58 + (c - 64u);  // phase, low cut, AD mute
    if (c >= 88 && c <= 95)
        return 106 + (c - 88u);  // DA mute
    if (c >= 96 && c <= 126)
        return kSettingsTail[c - 96];
    return kNone;
}

uint32_t StatusAddress(uint8_t c)
{
    return c >= 64 && c <= 99 ? c + 149u : kNone;
}

int ControllerOf(uint8_t channel, uint32_t address)
{
    for (int c = 0; c < 128; ++c) {
        const uint32_t a =
            channel == 0 ? SettingsAddress(static_cast<uint8_t>(c)) : StatusAddress(static_cast<uint8_t>(c));
        if (a == address)
            return c;
    }
    return -1;
}

}  // namespace SerialSimTables
