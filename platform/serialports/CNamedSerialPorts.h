#pragma once
// Serial devices the user names by path, for terminals udev does not list (pseudo-terminals,
// links to them, devices of other subsystems). A named path is offered while it names a
// character device; a check once a second on the main thread notices when it goes and comes
// back, so such ports come and go like plugged ones. A named path that is missing or not a
// terminal device when the list is made is logged once.
#include <functional>
#include <string>
#include <vector>

#include "platform/mainloop/MainLoop.h"
#include "platform/serialports/ISerialPortSource.h"

// The environment variable that names the devices, paths separated by ':' as in PATH.
inline constexpr const char* kSerialPortsVariable = "VELMAR_SERIAL_PORTS";

class CNamedSerialPorts {
public:
    explicit CNamedSerialPorts(std::vector<std::string> vPaths);
    ~CNamedSerialPorts();
    CNamedSerialPorts(const CNamedSerialPorts&) = delete;
    CNamedSerialPorts& operator=(const CNamedSerialPorts&) = delete;

    // The paths of kSerialPortsVariable, empty entries and repeats left out.
    static std::vector<std::string> FromEnvironment();

    bool Empty() const { return m_vPaths.empty(); }
    // Appends each named device present now that pPorts does not list already (by device
    // number). Path and name are the path as named, description and TTY name its last part.
    void List(std::vector<SSerialPortListing>* pPorts);
    // Main thread: follows the named paths; onAdded when one appeared, onRemoved when one went.
    bool Start(std::function<void()> onAdded, std::function<void()> onRemoved);
    void Stop();

private:
    void Check();

    std::vector<std::string> m_vPaths;
    std::vector<bool> m_vPresent;  // as last seen by List or Check
    std::function<void()> m_fnAdded;
    std::function<void()> m_fnRemoved;
    tVlTimer m_hTimer = 0;
};
