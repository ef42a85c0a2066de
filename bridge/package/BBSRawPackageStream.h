#pragma once
// The receiving side of a device's user client: maps the driver's command memory, registers
// the command callback and, each time the driver signals, takes every waiting package out of
// the slots and hands each intact one on. Also the write of one package (the driver's method).
// Runs on the device's serial queue.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "bridge/package/CLyraLiteSpinLock.h"
#include "bridge/package/DataPackage.h"

class CSerialQueue;
class ILaneConnection;

class BBSRawPackageStream : public std::enable_shared_from_this<BBSRawPackageStream> {
public:
    typedef std::function<void(const SDataPackage&)> tCallback;

    // Null, with the reason logged, when the memory cannot be mapped or the callback cannot be
    // registered. targetQueue must outlive the connection.
    static std::shared_ptr<BBSRawPackageStream> Create(std::shared_ptr<ILaneConnection> pConnection,
                                                       tCallback callback, CSerialQueue& targetQueue,
                                                       CLyraLiteSpinLock::tNsClock clock = {});
    ~BBSRawPackageStream();
    BBSRawPackageStream(const BBSRawPackageStream&) = delete;
    BBSRawPackageStream& operator=(const BBSRawPackageStream&) = delete;

    // Drains the memory: every waiting package in slot order, intact ones to the callback.
    void commandCallback();

    // Takes the next waiting package into record; false when none waits. Copies only a
    // well-formed slot (a package claiming more than 512 words or a bad length is taken and
    // left out: its record is marked with wordCount 0).
    static bool readNextPackage(uint8_t* pMemory, CLyraLiteSpinLock& lock, SDataPackage& record);

    // Writes one package to the unit through the driver's method; the bytes are copied over a
    // zero-filled record. A failure is logged and the package is lost.
    static void writePackage(ILaneConnection& connection, const void* pData, size_t nSize);

private:
    BBSRawPackageStream(std::shared_ptr<ILaneConnection> pConnection, tCallback callback,
                        CLyraLiteSpinLock::tNsClock clock);

    std::shared_ptr<ILaneConnection> m_pConnection;
    tCallback m_Callback;
    uint8_t* m_pMappedData = nullptr;
    CLyraLiteSpinLock::tNsClock m_Clock;
    SDataPackage m_Record;  // reused from package to package
};
