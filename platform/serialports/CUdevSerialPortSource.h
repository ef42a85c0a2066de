#pragma once
// Serial ports through libudev: an enumeration of the "tty" subsystem for the listing and a udev
// monitor, read on a serial queue, whose add and remove events signal the main thread.
#include <cstdint>
#include <memory>

#include "platform/serialports/ISerialPortSource.h"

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
    void DrainMonitor();  // on the queue

    udev* m_pUdev = nullptr;
    udev_monitor* m_pMonitor = nullptr;
    std::unique_ptr<CSerialQueue> m_pQueue;
    std::unique_ptr<CRunLoopSignal> m_pAdded;
    std::unique_ptr<CRunLoopSignal> m_pRemoved;
    uint64_t m_hSource = 0;
};
