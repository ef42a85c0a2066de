/*
 * Offers a fixed list of user-named device paths as serial ports while each one names a character
 * device. The constructor logs, once, each path that is missing or not a terminal at that moment.
 * List refreshes one presence flag per path and appends the present paths that the caller's
 * listing does not already hold. Start installs a main-loop timer whose Check compares current
 * presence with those flags and calls the removed and added callbacks that Start stored.
 */
#include "platform/serialports/CNamedSerialPorts.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/log/VlSysLog.h"
#include "shared/CConversions.h"

namespace {

// Used both as the first delay and as the period of the presence timer, so a path that goes and
// comes back between two ticks is not reported.
constexpr double kCheckEvery = 1.0;  // seconds
// Pseudo-terminals (devpts) have no entry under /sys/dev/char.
constexpr unsigned kFirstPtyMajor = 136;
// Majors in this inclusive range are accepted without reading sysfs, since devpts devices have
// nothing there to read.
constexpr unsigned kLastPtyMajor = 143;

// The device number of a character device at path (links followed); false when there is none.
bool CharDevice(const std::string& path, dev_t* pDevice)
{
    // stat rather than lstat, so a symlink counts by the device it points to; the struct is read
    // only when stat succeeds.
    struct stat st {};
    // Any stat failure, such as a missing path or a directory that cannot be searched, reads as
    // absent, just like a file that is not a character device.
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    *pDevice = st.st_rdev;
    return true;
}

// False only for a character device the kernel files under another class than tty. The device
// is not opened: opening a device may act on it.
bool MayBeTerminal(dev_t device)
{
    if (major(device) >= kFirstPtyMajor && major(device) <= kLastPtyMajor)
        return true;
    // For example, major 5 and minor 1 give "/sys/dev/char/5:1/subsystem", a link whose target
    // ends in the name of the device's class.
    const std::string link =
        "/sys/dev/char/" + std::to_string(major(device)) + ":" + std::to_string(minor(device)) + "/subsystem";
    char target[256];
    // readlink adds no terminator; the view below is built from the returned length instead.
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    // A failed or empty readlink keeps the device, so a class that cannot be read never rules a
    // path out.
    if (n <= 0)
        return true;  // unknown
    const std::string_view sTarget(target, static_cast<size_t>(n));
    // Only a target whose last component is exactly "tty" passes.
    return sTarget.ends_with("/tty");
}

}  // namespace

// Every flag starts false, so a path that is present but was never listed is reported as added by
// the first Check.
CNamedSerialPorts::CNamedSerialPorts(std::vector<std::string> vPaths)
    : m_vPaths(std::move(vPaths)), m_vPresent(m_vPaths.size(), false)
{
    // Said once: a path that comes later is followed without a word.
    for (const std::string& path : m_vPaths) {
        struct stat st {};
        const char* pcProblem = nullptr;
        // errno is read right after stat fails; ENOENT and ENOTDIR both mean that nothing exists
        // at the path.
        if (::stat(path.c_str(), &st) != 0)
            pcProblem = errno == ENOENT || errno == ENOTDIR ? "is missing" : "cannot be looked at";
        else if (!S_ISCHR(st.st_mode) || !MayBeTerminal(st.st_rdev))
            pcProblem = "is not a terminal device";
        // A path with a problem is still kept and followed, so it is offered once it becomes a
        // device.
        if (pcProblem)
            VlSysLog(kVlLogError, "Serial port %s named in %s %s.", path.c_str(), kSerialPortsVariable,
                     pcProblem);
    }
}

CNamedSerialPorts::~CNamedSerialPorts()
{
    // Removes the timer, whose lambda captures this, before the members are destroyed.
    Stop();
}

// Splitting "a::b:a" gives the pieces "a", "", "b" and "a"; the empty piece and the repeated "a"
// are dropped, leaving {"a", "b"} in order of first appearance.
std::vector<std::string> CNamedSerialPorts::FromEnvironment()
{
    std::vector<std::string> vPaths;
    const char* value = std::getenv(kSerialPortsVariable);
    if (!value)
        return vPaths;
    const std::string all(value);
    size_t start = 0;
    // The test uses "<=" so that a trailing empty piece after a final ':' is also looked at. After
    // the last piece, start becomes size() + 1 and the loop stops.
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos)
            end = all.size();
        std::string path = all.substr(start, end - start);
        // Repeats are found by comparing text only, so two spellings of the same file are both
        // kept.
        if (!path.empty() && std::find(vPaths.begin(), vPaths.end(), path) == vPaths.end())
            vPaths.push_back(std::move(path));
        start = end + 1;
    }
    return vPaths;
}

void CNamedSerialPorts::List(std::vector<SSerialPortListing>* pPorts)
{
    if (!pPorts)
        return;
    for (size_t i = 0; i < m_vPaths.size(); ++i) {
        const std::string& path = m_vPaths[i];
        dev_t device = 0;
        // List also updates the presence flags, so a change it has already shown is not reported
        // again by the next Check.
        m_vPresent[i] = CharDevice(path, &device);
        if (!m_vPresent[i])
            continue;
        // A device udev lists already stays under udev's name.
        const bool listed = std::any_of(pPorts->begin(), pPorts->end(), [&](const SSerialPortListing& p) {
            dev_t other = 0;
            return CharDevice(CConversions::WString2String(p.path), &other) && other == device;
        });
        if (listed)
            continue;
        SSerialPortListing port;
        port.path = port.name = CConversions::String2WString(path);
        // When the path has no '/', rfind returns npos and npos + 1 wraps to 0, so the whole path
        // is used; "/dev/pts/3" gives "3".
        port.description = port.ttyName = CConversions::String2WString(path.substr(path.rfind('/') + 1));
        pPorts->push_back(std::move(port));
    }
}

bool CNamedSerialPorts::Start(std::function<void()> onAdded, std::function<void()> onRemoved)
{
    // Stopping first means a repeated Start replaces the timer instead of leaving an older one
    // running.
    Stop();
    // Without paths, or with either callback empty, nothing is stored or installed and false is
    // returned.
    if (m_vPaths.empty() || !onAdded || !onRemoved)
        return false;
    m_fnAdded = std::move(onAdded);
    m_fnRemoved = std::move(onRemoved);
    m_hTimer = InstallMainTimer(kCheckEvery, kCheckEvery, [this](tVlTimer) { Check(); });
    // A zero handle means no timer was installed, so the stored callbacks are never called.
    return m_hTimer != 0;
}

void CNamedSerialPorts::Stop()
{
    if (m_hTimer)
        RemoveMainTimer(m_hTimer);
    m_hTimer = 0;
    m_fnAdded = nullptr;
    m_fnRemoved = nullptr;
}

void CNamedSerialPorts::Check()
{
    bool bAdded = false;
    bool bRemoved = false;
    for (size_t i = 0; i < m_vPaths.size(); ++i) {
        dev_t device = 0;
        const bool present = CharDevice(m_vPaths[i], &device);
        if (present != m_vPresent[i])
            (present ? bAdded : bRemoved) = true;
        m_vPresent[i] = present;
    }
    // At most one call of each kind per tick, however many paths changed, with removal reported
    // before addition.
    if (bRemoved)
        m_fnRemoved();
    if (bAdded)
        m_fnAdded();
}
