/*
 * Plays a serial unit on a pseudo-terminal for tests, exchanging SysEx frames and three-byte
 * control changes over its master side. Start opens the terminal, can point a symlink at its slave
 * name, and starts a peer thread. That thread's Run loop sends timed heartbeats, parses incoming
 * bytes through OnByte and OnFrame, and runs closures that other threads queue with RunOnPeer and
 * signal through a wake pipe. Memory, identity, name, config, counters and the received log are
 * shared under m_Mutex. The getters copy them out, m_Changed wakes WaitFor when traffic arrives,
 * and Unplug, Flush and Replug block until their closure has run on the peer thread.
 */
#include "tests/peers/serialsim/CSerialSim.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "tests/peers/serialsim/SerialSimTables.h"

using namespace SerialSimTables;

namespace {

// Every frame sent or answered here has the layout kSysEx, kMaker, command byte, payload, kEnd.
constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kEnd = 0xF7;
constexpr uint8_t kMaker = 0x7D;

// Where the link at path points ("" when it is no link).
std::string LinkTarget(const std::string& path)
{
    char target[PATH_MAX];
    // readlink does not terminate the text; a result that fills the whole buffer may be cut off,
    // so it counts as no link, as does -1 for a missing path or a non-link.
    const ssize_t n = ::readlink(path.c_str(), target, sizeof(target));
    return n > 0 && n < static_cast<ssize_t>(sizeof(target)) ? std::string(target, static_cast<size_t>(n))
                                                             : std::string();
}

// A link an earlier run left: to a pseudo-terminal, still there or long gone.
bool IsTerminalLink(const std::string& path)
{
    return LinkTarget(path).starts_with("/dev/pts/");
}

}  // namespace

CSerialSim::CSerialSim() : CSerialSim(SConfig()) {}

CSerialSim::CSerialSim(SConfig config) : m_Config(std::move(config))
{
    // The identity is copied before ResetMemory, which fills memory bytes 2 to 4 from it.
    m_aIdentity = m_Config.identity;
    m_aName = m_Config.name;
    m_vConfig = m_Config.config;
    ResetMemory();
}

CSerialSim::~CSerialSim()
{
    if (m_Thread.joinable()) {
        // m_bStop is set on the peer thread itself, so only that thread writes it, and the wake
        // byte ends its poll at once.
        RunOnPeer([this] { m_bStop = true; });
        m_Thread.join();
    }
    CloseTerminal();
    // Both pipe ends are closed here, also when Start made the pipe but then failed to open the
    // terminal.
    for (int& fd : m_aWake)
        if (fd >= 0)
            ::close(fd);
    // Only this terminal's link: one a person put there meanwhile is theirs.
    if (!m_Config.linkPath.empty() && !m_sSlave.empty() && LinkTarget(m_Config.linkPath) == m_sSlave)
        ::unlink(m_Config.linkPath.c_str());
}

// Memory starts zeroed, with bytes 2 to 4 taken from identity bytes 1 to 3 and byte 5 from the
// unit id. Byte 5 is what Heartbeat reports, and request 4 calls this again with the identity as
// it stands then.
void CSerialSim::ResetMemory()
{
    m_aMemory.fill(0);
    m_aMemory[2] = m_aIdentity[1];
    m_aMemory[3] = m_aIdentity[2];
    m_aMemory[4] = m_aIdentity[3];
    m_aMemory[5] = m_Config.unitId;
}

// On any failure it returns false and leaves the stored descriptors as they were. On success the
// master, the kept slave and the slave name are stored together under m_Mutex; the slave stays
// open until CloseTerminal.
bool CSerialSim::OpenTerminal()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return false;
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ::close(master);
        return false;
    }
    const std::string slave = ::ptsname(master);
    // Raw from the start: nothing the peer sends is echoed or edited before the unit's side opens.
    const int keep = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios attr{};
    if (keep < 0 || ::tcgetattr(keep, &attr) != 0) {
        if (keep >= 0)
            ::close(keep);
        ::close(master);
        return false;
    }
    ::cfmakeraw(&attr);
    ::tcsetattr(keep, TCSANOW, &attr);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // A failed link fails the whole open; m_sLinkError is stored either way, so a later successful
    // open clears an earlier message.
    const std::string why = m_Config.linkPath.empty() ? std::string() : MakeLink(slave);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_sLinkError = why;
    if (!why.empty()) {
        ::close(keep);
        ::close(master);
        return false;
    }
    m_nMaster = master;
    m_nSlave = keep;
    m_sSlave = slave;
    return true;
}

// Returns an empty string once linkPath names a link to target, otherwise the reason as text. A
// path that is not a symlink into /dev/pts/ is refused with kTaken. A path that vanishes mid-round
// starts a new round, and eight such rounds end with the EEXIST message.
std::string CSerialSim::MakeLink(const std::string& target) const
{
    const std::string& path = m_Config.linkPath;
    const char* const kTaken = "exists and is not a link to a pseudo-terminal";
    // A few rounds: the path may come and go while this runs.
    for (int round = 0; round < 8; ++round) {
        if (::symlink(target.c_str(), path.c_str()) == 0)
            return {};
        if (errno != EEXIST)
            return std::strerror(errno);
        struct stat st {};
        // lstat examines the link itself, not the file it names.
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT)
                continue;
            return std::strerror(errno);
        }
        if (!S_ISLNK(st.st_mode) || !IsTerminalLink(path))
            return kTaken;
        // An earlier run's link: the new one is made under a name nobody holds, then swapped in
        // at once, so the unit's side never finds the path missing.
        std::string tmp;
        for (int k = 0;; ++k) {
            // For example, linkPath /tmp/unit in process 4242 tries /tmp/unit.vlsim4242-0, then
            // -1, and so on up to -99.
            tmp = path + ".vlsim" + std::to_string(::getpid()) + "-" + std::to_string(k);
            if (::symlink(target.c_str(), tmp.c_str()) == 0)
                break;
            if (errno != EEXIST || k == 99)
                return std::strerror(errno);
        }
        // RENAME_EXCHANGE swaps both names in one step and leaves the old entry under tmp, where
        // it can be inspected.
        if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
            // What was swapped out is checked again: something put there since goes back.
            if (IsTerminalLink(tmp)) {
                ::unlink(tmp.c_str());
                return {};
            }
            ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
            // tmp holds this terminal's link only if the swap back worked; otherwise it holds what
            // another process put there, and it is left in place.
            if (LinkTarget(tmp) == target)
                ::unlink(tmp.c_str());
            return kTaken;
        }
        const int err = errno;
        // A file system that cannot swap: replaced over the last check, as rename does.
        if ((err == EINVAL || err == ENOSYS) && ::rename(tmp.c_str(), path.c_str()) == 0)
            return {};
        ::unlink(tmp.c_str());
        // ENOENT means the path vanished between lstat and the swap, so the next round tries the
        // plain symlink again.
        if (err != ENOENT)
            return std::strerror(err);
    }
    return std::strerror(EEXIST);
}

void CSerialSim::CloseTerminal()
{
    if (m_nSlave >= 0)
        ::close(m_nSlave);
    if (m_nMaster >= 0)
        ::close(m_nMaster);
    // Both are left at -1, so repeated calls and the destructor close nothing twice.
    m_nSlave = -1;
    m_nMaster = -1;
}

bool CSerialSim::Start()
{
    // A second call while the thread runs does nothing. When false is returned, no thread runs,
    // and LinkError tells whether the link was the cause.
    if (m_Thread.joinable())
        return true;
    if (::pipe2(m_aWake, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    if (!OpenTerminal())
        return false;
    m_Thread = std::thread([this] { Run(); });
    return true;
}

std::string CSerialSim::LinkError() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_sLinkError;
}

std::string CSerialSim::Path() const
{
    // With a link configured, the path is fixed and needs no lock; otherwise it is the slave name,
    // which Replug may change.
    if (!m_Config.linkPath.empty())
        return m_Config.linkPath;
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_sSlave;
}

void CSerialSim::RunOnPeer(std::function<void()> fn)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Closures run in queue order on the peer thread. Run drains every wake byte and then runs
        // the whole queue, so bytes and closures need not pair up.
        m_qCommands.push_back(std::move(fn));
    }
    const char b = 1;
    if (::write(m_aWake[1], &b, 1) < 0) {
        // The pipe is full: the peer wakes anyway.
    }
}

void CSerialSim::Run()
{
    using clock = std::chrono::steady_clock;
    auto nextBeat = clock::now();
    while (!m_bStop) {
        const auto now = clock::now();
        if (now >= nextBeat) {
            bool silent;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                silent = m_bSilent;
            }
            if (!silent) {
                Write(Heartbeat());
                std::lock_guard<std::mutex> lock(m_Mutex);
                ++m_nBeats;
            }
            // The next beat counts from the moment this check ran. Silent periods still advance
            // the timer.
            nextBeat = now + std::chrono::duration_cast<clock::duration>(
                                 std::chrono::duration<double>(m_Config.heartbeatSeconds));
        }
        // Milliseconds round down, so one is added to wake at or after nextBeat rather than just
        // before it; a beat that is already due gives a zero timeout.
        const int waitMs =
            static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(nextBeat - clock::now()).count()) +
            1;
        // After Unplug m_nMaster is -1 and only the wake pipe is polled; beats still count in
        // m_nBeats, though Write sends nothing.
        pollfd pfds[2] = {{m_aWake[0], POLLIN, 0}, {m_nMaster, POLLIN, 0}};
        ::poll(pfds, m_nMaster >= 0 ? 2 : 1, waitMs > 0 ? waitMs : 0);
        if (pfds[0].revents & POLLIN) {
            char drain[64];
            while (::read(m_aWake[0], drain, sizeof drain) > 0) {}
            std::deque<std::function<void()>> commands;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // The queue is taken whole and run outside m_Mutex, because closures such as
                // SendControlChange lock it themselves.
                commands.swap(m_qCommands);
            }
            for (auto& fn : commands)
                fn();
        }
        if (m_nMaster >= 0 && (pfds[1].revents & POLLIN)) {
            uint8_t buf[1024];
            ssize_t n;
            while ((n = ::read(m_nMaster, buf, sizeof buf)) > 0)
                for (ssize_t i = 0; i < n; ++i)
                    OnByte(buf[i]);
        }
    }
}

void CSerialSim::Write(const tBytes& bytes)
{
    // Every caller runs on the peer thread, which uses m_nMaster without the lock. Each full
    // buffer can hold that thread for up to a second.
    size_t done = 0;
    while (m_nMaster >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_nMaster, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        pollfd pfd{m_nMaster, POLLOUT, 0};
        if (::poll(&pfd, 1, 1000) <= 0)
            return;  // nobody reads: drop the rest
    }
}

void CSerialSim::OnByte(uint8_t b)
{
    // m_nParser is 0 when idle, 1 inside SysEx and 2 inside a control change. F7 completes a frame
    // only inside SysEx, so F0 7D 02 00 F7 reaches OnFrame whole.
    if (b == kEnd) {
        if (m_nParser == 1) {
            m_vMessage.push_back(b);
            OnFrame(m_vMessage);
        }
        m_nParser = 0;
        m_vMessage.clear();
    } else if (b == kSysEx) {
        m_nParser = 1;
        m_vMessage.assign(1, b);
    } else if ((b & 0xF0) == 0xB0) {
        m_nParser = 2;
        m_vMessage.assign(1, b);
    } else if (b < 0x80 && m_nParser != 0) {
        m_vMessage.push_back(b);
        if (m_nParser == 2 && m_vMessage.size() == 3) {
            const uint8_t channel = m_vMessage[0] & 0x0F;
            // Channel 0 goes through SettingsAddress and channel 1 through StatusAddress. Other
            // channels store nothing but are still logged.
            const uint32_t address = channel == 0   ? SettingsAddress(m_vMessage[1])
                                     : channel == 1 ? StatusAddress(m_vMessage[1])
                                                    : kNone;
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (address < kMemorySize)
                m_aMemory[address] = m_vMessage[2];
            m_vReceived.push_back(m_vMessage);
            m_nParser = 0;
            m_vMessage.clear();
            m_Changed.notify_all();
        }
    } else {
        // Any other status or real-time byte aborts the message in progress.
        m_nParser = 0;
        m_vMessage.clear();
    }
}

void CSerialSim::OnFrame(const tBytes& frame)
{
    // F0 7D cmd payload F7
    const uint8_t cmd = frame.size() >= 4 ? frame[2] : 0xFF;
    const tBytes payload = frame.size() >= 4 ? tBytes(frame.begin() + 3, frame.end() - 1) : tBytes();
    std::vector<tBytes> replies;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_vReceived.push_back(frame);
        switch (cmd) {
        case 2:
            // Requests 0 to 7 are counted, and 0 to 4 are answered. For example, F0 7D 02 03 F7
            // raises m_aRequests[3] and is answered with F0 7D 09, the config bytes, F7.
            if (payload.size() != 1 || payload[0] > 7)
                break;
            ++m_aRequests[payload[0]];
            switch (payload[0]) {
            case 0: {
                tBytes f = {kSysEx,         kMaker,         3, m_aIdentity[0], m_aIdentity[1],
                            m_aIdentity[2], m_aIdentity[3], 0};
                for (const tModule& m : m_Config.modules)
                    f.insert(f.end(), m.begin(), m.end());
                f.push_back(kEnd);
                replies.push_back(f);
                break;
            }
            case 1: replies.push_back(PresetFrame()); break;
            case 2: {
                tBytes f = {kSysEx, kMaker, 7};
                f.insert(f.end(), m_aName.begin(), m_aName.end());
                f.push_back(kEnd);
                replies.push_back(f);
                break;
            }
            case 3: {
                tBytes f = {kSysEx, kMaker, 9};
                f.insert(f.end(), m_vConfig.begin(), m_vConfig.end());
                f.push_back(kEnd);
                replies.push_back(f);
                break;
            }
            case 4:
                ResetMemory();
                replies.push_back(PresetFrame());
                break;
            default: break;
            }
            break;
        case 5:
            // Writes of the wrong length are ignored, and no write gets a reply.
            if (payload.size() == kPresetSize)
                std::copy(payload.begin(), payload.end(), m_aMemory.begin() + kPresetBase);
            break;
        case 6: ++m_nAnswers; break;
        case 8:
            if (payload.size() == kNameLength)
                std::copy(payload.begin(), payload.end(), m_aName.begin());
            break;
        case 10:
            // A config is a whole number of five-byte entries; an empty payload passes too and
            // clears it.
            if (payload.size() % 5 == 0)
                m_vConfig = payload;
            break;
        default: break;
        }
        m_Changed.notify_all();
    }
    // Replies go out after m_Mutex is released, since Write may wait up to a second on a full
    // buffer.
    for (const tBytes& r : replies)
        Write(r);
}

// Nine bytes: F0 7D 01, the identity, memory byte 5, then F7. It locks m_Mutex, so callers must
// not hold it.
CSerialSim::tBytes CSerialSim::Heartbeat() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return {kSysEx,         kMaker,       1,   m_aIdentity[0], m_aIdentity[1], m_aIdentity[2],
            m_aIdentity[3], m_aMemory[5], kEnd};
}

// Callers hold m_Mutex, because memory is read here without locking.
CSerialSim::tBytes CSerialSim::PresetFrame() const
{
    tBytes f = {kSysEx, kMaker, 4};
    f.insert(f.end(), m_aMemory.begin() + kPresetBase, m_aMemory.begin() + kPresetBase + kPresetSize);
    f.push_back(kEnd);
    return f;
}

// Silence stops only the timed beats; SendHeartbeat still sends one.
void CSerialSim::SetSilent(bool bSilent)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bSilent = bSilent;
}

void CSerialSim::SetIdentity(std::array<uint8_t, 4> identity)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // This takes effect at the next heartbeat or identity reply. Memory bytes 2 to 4 keep the old
    // identity until request 4 arrives.
    m_aIdentity = identity;
}

void CSerialSim::SendHeartbeat()
{
    RunOnPeer([this] { Write(Heartbeat()); });
}

void CSerialSim::SendRaw(const tBytes& bytes)
{
    RunOnPeer([this, bytes] { Write(bytes); });
}

void CSerialSim::SendControlChange(uint8_t channel, uint8_t controller, uint8_t value)
{
    // The value is stored, then sent, both on the peer thread, so it stays in order with incoming
    // traffic. Here any channel other than 0 maps through StatusAddress.
    RunOnPeer([this, channel, controller, value] {
        const uint32_t address = channel == 0 ? SettingsAddress(controller) : StatusAddress(controller);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (address < kMemorySize)
                m_aMemory[address] = value;
        }
        Write({static_cast<uint8_t>(0xB0 | channel), controller, value});
    });
}

// Only Run executes the closure, so Start must have succeeded first. The stack mutex and flag
// outlive the closure's use of them because this call waits.
void CSerialSim::Unplug()
{
    std::mutex done;
    std::condition_variable cv;
    bool finished = false;
    RunOnPeer([&] {
        CloseTerminal();
        std::lock_guard<std::mutex> lock(done);
        finished = true;
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(done);
    cv.wait(lock, [&] { return finished; });
}

// When it returns, every closure queued earlier has run; bytes still unread in the terminal are
// not covered.
void CSerialSim::Flush()
{
    std::mutex done;
    std::condition_variable cv;
    bool finished = false;
    RunOnPeer([&] {
        std::lock_guard<std::mutex> lock(done);
        finished = true;
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(done);
    cv.wait(lock, [&] { return finished; });
}

// The slave name may change, and with a link configured MakeLink re-points it, since the old link
// targets /dev/pts/. On false, the terminal stays closed.
bool CSerialSim::Replug()
{
    std::mutex done;
    std::condition_variable cv;
    bool finished = false;
    bool ok = false;
    RunOnPeer([&] {
        CloseTerminal();
        const bool opened = OpenTerminal();
        std::lock_guard<std::mutex> lock(done);
        ok = opened;
        finished = true;
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(done);
    cv.wait(lock, [&] { return finished; });
    return ok;
}

uint8_t CSerialSim::Memory(uint32_t address) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return address < kMemorySize ? m_aMemory[address] : 0;
}

std::array<uint8_t, 12> CSerialSim::Name() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_aName;
}

CSerialSim::tBytes CSerialSim::Config() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_vConfig;
}

int CSerialSim::Requests(uint8_t n) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return n < 8 ? m_aRequests[n] : 0;
}

// This counts beats the timer wrote, including ones Write dropped because no terminal was open or
// nobody read.
int CSerialSim::HeartbeatsSent() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nBeats;
}

int CSerialSim::HeartbeatAnswers() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nAnswers;
}

std::vector<CSerialSim::tBytes> CSerialSim::Received() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_vReceived;
}

// pred is checked with m_Mutex held: at once, after each received frame or control change, and at
// timeout. It must not call the getters here, which lock the same mutex, and heartbeats sent do
// not wake it.
bool CSerialSim::WaitFor(const std::function<bool()>& pred, int nMs) const
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Changed.wait_for(lock, std::chrono::milliseconds(nMs), pred);
}
