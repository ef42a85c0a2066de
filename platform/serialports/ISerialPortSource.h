#pragma once
// The machine's serial ports: a listing on demand and notices when ports come and go. The real
// source asks udev; tests install their own source with pseudo-terminal ports.
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One listed port. Path and name are the device node, description and TTY name its kernel
// name (for example "/dev/ttyUSB0" and "ttyUSB0").
struct SSerialPortListing {
    std::wstring path;
    std::wstring name;
    std::wstring description;
    std::wstring ttyName;
};

class ISerialPortSource {
public:
    virtual ~ISerialPortSource() = default;
    // The ports present now, in the system's order; false when the system could not be asked
    // (the listing is then empty). Main thread.
    virtual bool List(std::vector<SSerialPortListing>* pPorts) = 0;
    // Starts following the ports: onAdded after ports appeared, onRemoved after one went, both on
    // the main thread. False when nothing can be followed. Main thread.
    virtual bool Start(std::function<void()> onAdded, std::function<void()> onRemoved) = 0;
    // No notice comes after this returns. Main thread.
    virtual void Stop() = 0;
};

typedef std::function<std::unique_ptr<ISerialPortSource>()> tSerialPortSourceFactory;

// The source of this process: udev unless a factory was installed.
std::unique_ptr<ISerialPortSource> CreateSerialPortSource();
// Installs the factory of this process (an empty one restores udev); returns the previous one.
// Main thread, before the inventory is made.
tSerialPortSourceFactory SetSerialPortSourceFactory(tSerialPortSourceFactory factory);
// The udev source: "tty" devices that have a parent device (real ports, not virtual consoles).
std::unique_ptr<ISerialPortSource> CreateUdevSerialPortSource();
