#pragma once
// The system's serial ports: an enumeration of udev's "tty" subsystem and a udev monitor, read on
// a serial queue, whose add and remove events signal the main thread; beside them the devices
// the user names in VELMAR_SERIAL_PORTS (CNamedSerialPorts).
#include <cstdint>
#include <memory>

#include "platform/serialports/ISerialPortSource.h"

class CNamedSerialPorts;
class CRunLoopSignal;
class CSerialQueue;
struct udev;
struct udev_monitor;

class CUdevSerialPortSource : public ISerialPortSource {
public:
    CUdevSerialPortSource();
    ~CUdevSerialPortSource() override;
    CUdevSerialPortSource(const CUdevSerialPortSource&) = delete;
    CUdevSerialPortSource& operator=(const CUdevSerialPortSource&) = delete;

    bool List(std::vector<SSerialPortListing>* pPorts) override;
    bool Start(std::function<void()> onAdded, std::function<void()> onRemoved) override;
    void Stop() override;

private:
    bool ListUdev(std::vector<SSerialPortListing>* pPorts);
    bool StartUdev(std::function<void()> onAdded, std::function<void()> onRemoved);
    void StopUdev();
    void DrainMonitor();  // on the queue

    std::unique_ptr<CNamedSerialPorts> m_pNamed;
    udev* m_pUdev = nullptr;
    udev_monitor* m_pMonitor = nullptr;
    std::unique_ptr<CSerialQueue> m_pQueue;
    std::unique_ptr<CRunLoopSignal> m_pAdded;
    std::unique_ptr<CRunLoopSignal> m_pRemoved;
    uint64_t m_hSource = 0;
};
