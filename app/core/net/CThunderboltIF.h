#pragma once
// A unit attached by Thunderbolt as the rest of the core sees it: a byte stream (its confirmed
// connection through BoltBridgeService) that the unit's socket object reads like TCP, and the
// functions by which the core finds such units by their serial number.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CThunderboltIF {
public:
    virtual ~CThunderboltIF() = default;
    // "Thunderbolt@" and the PCI debug text, or the serial number when there is none.
    virtual std::wstring GetName() = 0;
    // Opens the stream (a new pipe) and asks the service for the confirmed connection.
    virtual int Open() = 0;
    // Ends the stream: a blocked Read returns 0 at once; bytes still arriving are dropped.
    virtual void Close() = 0;
    // Blocking read of stream bytes (the socket object's receive thread); 0 once closed.
    virtual ssize_t Read(void* pBuffer, size_t nLength) = 0;
    // Sends the bytes over the confirmed connection; returns nLength.
    virtual int Write(const void* pBuffer, size_t nLength) = 0;
    // The port the unit was told to send its meter datagrams to (0: none); the only port
    // besides the reply port that the unit's datagrams are handed to.
    virtual void SetMeterPort(uint16_t nPort) = 0;
};

class ThunderboltXPCClient;

// The shared client, or null when none was started (then no unit is a Thunderbolt unit).
std::shared_ptr<ThunderboltXPCClient> GetThunderboltClient();
// The device whose discovery reply gave that serial number, or empty.
std::shared_ptr<CThunderboltIF> GetThunderboltDevice(const std::wstring& key);
bool IsThunderboltDevice(const std::wstring& key);
// The text as one datagram to port on every device.
void BroadcastThunderboltUDP(const char* pszText, uint32_t nPort);
std::wstring GetThunderboltName(const std::wstring& key);
// For the inventory: whether the client knows the serial number, and the device's name.
bool LookUpThunderbolt(const std::wstring& serial, std::wstring* pName);
