#pragma once
// The unit-level side of an adapter: bytes from the transport or the serial link, unit commands
// and link supervision. Main thread only.
#include <cstdint>
#include <string>

#include "shared/IVlParams.h"

// The four identity bytes a serial unit sends in its heartbeat and properties, as received.
// Family and model together form the family code of m_FamilyInfo (shared/vocab/VlFamilyInfo.h).
struct UNIT_IDENTITY {
    uint8_t family = 0;
    uint8_t model = 0;
    uint8_t series = 0;
    uint8_t run = 0;
};

// Kinds of data blocks between the serial link and an older-family model.
typedef uint32_t UNIT_DATA_TYPES;
enum : uint32_t {
    UNIT_DATA_CONTROL = 0,    // one control change (three bytes)
    UNIT_DATA_HEARTBEAT = 1,  // heartbeat data (five bytes)
    UNIT_DATA_PRESET = 2,     // the preset image
    UNIT_DATA_MESSAGE = 3,    // a twelve-byte message (the unit name)
    UNIT_DATA_CONFIG = 4,     // configuration entries, five bytes each
};

class IUnitData {
public:
    virtual tVlResult ProcessUnitData(UNIT_DATA_TYPES kind, uint8_t* data, uint32_t length) = 0;
    virtual bool DownloadPreset() = 0;
    virtual bool SetProperties(UNIT_IDENTITY* identity, PROP_STRUCT* props, uint32_t count) = 0;
    // Network bytes: TCP text (meter false) or one meter datagram. Returns the leading bytes the
    // caller may drop (0: wait for more; always 0 for a datagram).
    virtual int ProcessIpData(char* data, int length, bool meter) = 0;
    virtual tVlResult Restart(bool hard) = 0;
    virtual tVlResult Reload(bool full) = 0;
    virtual tVlResult Identify(uint32_t on) = 0;
    virtual tVlResult SetNetwork(NETWORK_PORTS port, bool dhcp, std::wstring address, std::wstring mask,
                                 std::wstring gateway, std::wstring dns) = 0;
    virtual tVlResult FlashProgram(uint32_t action, char* line) = 0;
    virtual tVlResult Resync(bool full) = 0;
    virtual tVlResult ClearSettings() = 0;
    virtual void ProcessTimer() = 0;
    virtual ~IUnitData() = default;
};

// What an older-family adapter calls on its serial link.
class IUnitDataCallback {
public:
    // Frames and queues one data block for the unit; false for a block the link refuses.
    virtual bool SendData(UNIT_DATA_TYPES kind, uint8_t* data, uint32_t length) = 0;
    // The unit model's verdict on the unit's configuration.
    virtual void ConfStat(bool valid) = 0;

protected:
    ~IUnitDataCallback() = default;
};
