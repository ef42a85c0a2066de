#pragma once
// Records of the older (serial) unit family that the application reads through IGuiParams.
#include <cstdint>

// One installed module of a serial unit. The array belongs to the unit model and stays valid
// until the unit sends new properties. The first five fields are the module's five wire bytes.
struct PROP_STRUCT {
    uint8_t moduleId = 0;  // 0 processor, 1 front panel, 2 monitor, 3/4 AD/DD, 12/13 DA, others interfaces
    uint8_t variant = 0;   // the module's kind or option
    uint8_t reserved = 0;  // carried, not interpreted
    uint8_t verMajor = 0;
    uint8_t verMinor = 0;        // hundredths
    const char* name = nullptr;  // filled by the unit model; static text
    uint8_t code = 0;            // filled by the unit model
};

// One configuration entry: a code byte and four data bytes (five bytes on the wire).
// data points to four bytes owned by whoever holds the array.
struct CONF_INFO {
    uint8_t code = 0;  // 0 AD pair settings, 1 DA pair settings, 2 sample rate and options
    uint8_t* data = nullptr;
};
