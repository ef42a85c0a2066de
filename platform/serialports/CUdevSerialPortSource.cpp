/*
 * Lists the ports of udev's "tty" subsystem followed by the user-named paths, and follows changes
 * through a udev netlink monitor read on a serial queue together with the timer of the named
 * paths. The named ports are listed after udev's so that they can skip devices udev already gave.
 * Start runs both followers and succeeds when either one does. The queue's reader only sets flags
 * and fires CRunLoopSignal objects, which carry the callbacks to the main thread. The process-wide
 * factory consulted by CreateSerialPortSource is also kept here.
 */
#include "platform/serialports/CUdevSerialPortSource.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/mainloop/CRunLoopSignal.h"
#include "platform/mainloop/CSerialQueue.h"
#include "platform/serialports/CNamedSerialPorts.h"
#include "shared/CConversions.h"

#ifdef VELMAR_HAVE_UDEV
#include <libudev.h>
#endif

namespace {

// udev's texts are UTF-8.
std::wstring FromUtf8(const char* s)
{
    // A null text, which the udev getters return for an absent value, becomes an empty string.
    return s ? CConversions::String2WString(s) : std::wstring();
}

#ifdef VELMAR_HAVE_UDEV
// The legacy 8250 driver registers ttyS0..N whether or not a UART answers there; a port whose
// type the kernel could not tell has no hardware behind it.
bool LegacyPortWithoutHardware(udev_device* pDev, const char* node)
{
    const char* sysname = udev_device_get_sysname(pDev);
    // Only devices whose kernel name starts with "ttyS" are tested; every other device counts as
    // having hardware.
    if (!sysname || std::strncmp(sysname, "ttyS", 4) != 0)
        return false;
    // The serial core exports the type for everyone to read; TIOCGSERIAL needs the device open.
    if (const char* type = udev_device_get_sysattr_value(pDev, "type"))
        return std::strtol(type, nullptr, 10) == PORT_UNKNOWN;
    // The device is opened only when sysfs gives no type. O_NONBLOCK keeps the open from waiting
    // for carrier, and O_NOCTTY keeps the port from becoming the controlling terminal.
    const int fd = ::open(node, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A port that cannot be opened stays listed.
    if (fd < 0)
        return false;
    serial_struct info{};
    // A failed ioctl also keeps the port; only a type of PORT_UNKNOWN actually reported by the
    // driver drops it.
    const bool unknown = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN;
    ::close(fd);
    return unknown;
}
#endif

tSerialPortSourceFactory& Factory()
{
    // A function-local static is built on first use, so it exists before any caller needs it. It
    // stays empty until a factory is installed.
    static tSerialPortSourceFactory factory;
    return factory;
}

}  // namespace

std::unique_ptr<ISerialPortSource> CreateUdevSerialPortSource()
{
    return std::make_unique<CUdevSerialPortSource>();
}

std::unique_ptr<ISerialPortSource> CreateSerialPortSource()
{
    // An installed factory takes precedence; when none is installed, the udev source is made.
    return Factory() ? Factory()() : CreateUdevSerialPortSource();
}

tSerialPortSourceFactory SetSerialPortSourceFactory(tSerialPortSourceFactory factory)
{
    // The current factory is moved out first, so the one returned is the factory that was in
    // effect before this call.
    tSerialPortSourceFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

// The named paths are read from the environment once, at construction, and their problems are
// logged then.
CUdevSerialPortSource::CUdevSerialPortSource()
    : m_pNamed(std::make_unique<CNamedSerialPorts>(CNamedSerialPorts::FromEnvironment()))
{
#ifdef VELMAR_HAVE_UDEV
    // When udev_new fails, m_pUdev stays null; ListUdev and StartUdev then return false, and only
    // the named ports remain.
    m_pUdev = udev_new();
#endif
}

CUdevSerialPortSource::~CUdevSerialPortSource()
{
    // The monitor and the queue reader are released before the udev context they were made from.
    Stop();
#ifdef VELMAR_HAVE_UDEV
    if (m_pUdev)
        udev_unref(m_pUdev);
#endif
}

bool CUdevSerialPortSource::List(std::vector<SSerialPortListing>* pPorts)
{
    if (!pPorts)
        return false;
    // The output is cleared first, so a failed udev listing leaves only the named ports.
    pPorts->clear();
    const bool bUdev = ListUdev(pPorts);
    m_pNamed->List(pPorts);
    // True when udev answered or when any paths are named, even if none of them is present. For
    // example, with no udev and one missing named path, the list is empty and the result is true.
    return bUdev || !m_pNamed->Empty();
}

bool CUdevSerialPortSource::ListUdev(std::vector<SSerialPortListing>* pPorts)
{
#ifdef VELMAR_HAVE_UDEV
    if (!m_pUdev)
        return false;
    udev_enumerate* pEnum = udev_enumerate_new(m_pUdev);
    if (!pEnum)
        return false;
    // On either failure the enumeration is released and nothing is appended.
    if (udev_enumerate_add_match_subsystem(pEnum, "tty") < 0 || udev_enumerate_scan_devices(pEnum) < 0) {
        udev_enumerate_unref(pEnum);
        return false;
    }
    udev_list_entry* pEntry = nullptr;
    udev_list_entry_foreach(pEntry, udev_enumerate_get_list_entry(pEnum))
    {
        // A device that vanished between the scan and this lookup gives null and is skipped.
        udev_device* pDev = udev_device_new_from_syspath(m_pUdev, udev_list_entry_get_name(pEntry));
        if (!pDev)
            continue;
        // Virtual consoles and pseudo-terminals have no parent device.
        const char* node = udev_device_get_devnode(pDev);
        // A port is listed only when it has a parent device and a device node and, for a ttyS
        // name, a type the kernel could tell.
        if (udev_device_get_parent(pDev) && node && !LegacyPortWithoutHardware(pDev, node)) {
            SSerialPortListing port;
            port.path = port.name = FromUtf8(node);
            port.description = port.ttyName = FromUtf8(udev_device_get_sysname(pDev));
            pPorts->push_back(std::move(port));
        }
        udev_device_unref(pDev);
    }
    udev_enumerate_unref(pEnum);
    return true;
#else
    return false;
#endif
}

bool CUdevSerialPortSource::Start(std::function<void()> onAdded, std::function<void()> onRemoved)
{
    Stop();
    // The callbacks are copied into the named follower before being moved into udev's, so both
    // followers receive them.
    const bool bNamed = m_pNamed->Start(onAdded, onRemoved);
    // StartUdev runs even when the named start failed, and a udev failure still succeeds while
    // named paths are followed.
    return StartUdev(std::move(onAdded), std::move(onRemoved)) || bNamed;
}

bool CUdevSerialPortSource::StartUdev(std::function<void()> onAdded, std::function<void()> onRemoved)
{
#ifdef VELMAR_HAVE_UDEV
    if (!m_pUdev || !onAdded || !onRemoved)
        return false;
    // The "udev" group delivers events after udev's rules have run, rather than the kernel's raw
    // events.
    m_pMonitor = udev_monitor_new_from_netlink(m_pUdev, "udev");
    if (!m_pMonitor)
        return false;
    // On failure StopUdev releases the monitor; the callbacks have not been stored yet.
    if (udev_monitor_filter_add_match_subsystem_devtype(m_pMonitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_pMonitor) < 0) {
        StopUdev();
        return false;
    }
    auto pQueue = std::make_unique<CSerialQueue>("serialports");
    if (!pQueue->IsValid()) {
        StopUdev();
        return false;
    }
    // The signals wrap the callbacks so that a signal fired on the queue's thread reaches the main
    // thread.
    m_pAdded = std::make_unique<CRunLoopSignal>(std::move(onAdded));
    m_pRemoved = std::make_unique<CRunLoopSignal>(std::move(onRemoved));
    m_pQueue = std::move(pQueue);
    // Added from the queue's own worker, so the handle is stored before the handler can run on
    // that worker, and this thread sees it once RunSync returns.
    m_pQueue->RunSync([this] {
        m_hSource = m_pQueue->AddReadSource(udev_monitor_get_fd(m_pMonitor), [this] { DrainMonitor(); });
    });
    // A zero handle means the read source could not be added, and everything made so far is
    // released.
    if (m_hSource == 0) {
        StopUdev();
        return false;
    }
    return true;
#else
    (void)onAdded;
    (void)onRemoved;
    return false;
#endif
}

void CUdevSerialPortSource::Stop()
{
    m_pNamed->Stop();
    StopUdev();
}

void CUdevSerialPortSource::StopUdev()
{
    if (m_pQueue) {
        // The read source and queue go before the monitor is unreferenced and before the signals
        // the reader fires are destroyed.
        m_pQueue->RemoveReadSource(m_hSource);  // the reader is done with the monitor after this
        m_pQueue.reset();
    }
    // Reset even when no queue existed, so the check in StartUdev starts from zero.
    m_hSource = 0;
#ifdef VELMAR_HAVE_UDEV
    if (m_pMonitor)
        udev_monitor_unref(m_pMonitor);
#endif
    m_pMonitor = nullptr;
    m_pAdded.reset();
    m_pRemoved.reset();
}

void CUdevSerialPortSource::DrainMonitor()
{
#ifdef VELMAR_HAVE_UDEV
    // The flags gather a whole batch, so a burst of events gives at most one signal of each kind.
    bool bAdded = false;
    bool bRemoved = false;
    // The monitor's socket is non-blocking: read what is there.
    while (udev_device* pDev = udev_monitor_receive_device(m_pMonitor)) {
        const char* action = udev_device_get_action(pDev);
        // Other actions, such as "change", set no flag.
        if (action && std::strcmp(action, "add") == 0)
            bAdded = true;
        else if (action && std::strcmp(action, "remove") == 0)
            bRemoved = true;
        udev_device_unref(pDev);
    }
    // Removal is signalled before addition, in the same order as the named paths' check.
    if (bRemoved)
        m_pRemoved->Signal();
    if (bAdded)
        m_pAdded->Signal();
#endif
}
