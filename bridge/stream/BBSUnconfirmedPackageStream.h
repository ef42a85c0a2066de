#pragma once
// Single datagrams to and from one unit, each with a 16-bit port number, sent once and never
// acknowledged (the application uses them like UDP). No state and no queue of its own: it runs
// on the device's queue.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "bridge/package/DataPackage.h"

class BBSUnconfirmedPackageStream {
public:
    typedef std::function<void(uint32_t nPort, const uint8_t* pPayload, size_t nSize)> tCallback;
    typedef std::function<void(const SDataPackage&)> tWriter;

    BBSUnconfirmedPackageStream(tCallback callback, tWriter writer);

    // Packages of type 0 that are well formed go to the callback with their port.
    void receiveRawPackageData(const SDataPackage& pkg);
    // One package to the port's low 16 bits. A payload over 2032 bytes does not fit one
    // package; it is refused and logged rather than sent cut.
    void sendRawPackageForPortNumber(uint32_t nPort, const uint8_t* pPayload, size_t nSize);

private:
    tCallback m_Callback;
    tWriter m_Writer;
};
