// The simulated lane driver: a driver of our own that keeps the command memory of each service
// the far side publishes, fills its slots from the packages the far side sends (holding the lock
// byte, never 32 ahead of the reader) and signals the command callback; packages written through
// the user client go back over the socket. See SimLaneWire.h for the socket.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/lanedriver/ILaneDriver.h"
#include "platform/lanedriver/LaneMemory.h"
#include "platform/lanedriver/SimLaneWire.h"
#include "platform/log/VlSysLog.h"
#include "platform/mainloop/CSerialQueue.h"

namespace {

// Every package is kept and sent as exactly this many bytes: Handle cuts or zero-pads incoming
// bodies to it, and CallStructMethod zero-pads outgoing writes to it.
constexpr size_t kRecordSize = 2052;
// The reader compares the counters modulo 32, so 32 waiting would read as none.
constexpr uint8_t kMostWaiting = kLaneSlotCount - 1;

// Gives atomic access to one byte of a service's command memory, so the lock byte, the counters
// and poked bytes are read and written whole while the reader uses the same memory. The atomic_ref
// is made anew for each access and refers to the byte in place.
std::atomic_ref<uint8_t> MemoryByte(uint8_t* pMemory, size_t nOffset)
{
    return std::atomic_ref<uint8_t>(pMemory[nOffset]);
}

// One published service. The value-initialising new zeroes the memory block, which MapMemory hands
// out as the command memory. The map and every connection hold the service by shared_ptr, so a
// connection keeps it alive after Terminate erases it.
struct SSimService {
    tLaneService m_hId = 0;
    std::vector<SLaneProperty> m_vProperties;
    std::unique_ptr<uint8_t[]> m_pMemory{new uint8_t[kLaneMemorySize]()};
    std::deque<std::vector<uint8_t>> m_qBacklog;  // packages waiting for a free slot
    bool m_bTerminated = false;
    bool m_bHolding = false;  // the far side keeps the lock byte held
    CSerialQueue* m_pCallbackQueue = nullptr;
    // Set by CallAsyncMethod and reset by Terminate or the owning connection's destructor; Signal
    // does nothing while it is null.
    std::shared_ptr<std::function<void()>> m_pCallback;
    // True while a posted signal has not yet run, so at most one signal per service waits on the
    // callback queue.
    bool m_bSignalPending = false;
};

// A registration made by Watch. Posted notices capture it by shared_ptr, and CSimWatch's
// destructor clears m_bAlive so notices already queued return without calling the handlers.
struct SSimWatcher {
    CSerialQueue* m_pQueue = nullptr;
    std::function<void(tLaneService)> m_Added;
    std::function<void(tLaneService)> m_Removed;
    std::atomic<bool> m_bAlive{true};  // read and cleared on the watcher's queue
};

// Shared by the driver, its connections and the blocks it posts.
struct SSimCore : std::enable_shared_from_this<SSimCore> {
    // The connected socket, or -1 when the constructor could not connect. It is closed only when
    // the last holder of the core lets go, and connections also hold the core.
    int m_nFd = -1;
    std::mutex m_WriteMutex;  // one frame at a time on the socket
    std::mutex m_Mutex;       // everything below
    std::map<tLaneService, std::shared_ptr<SSimService>> m_mServices;
    std::vector<std::shared_ptr<SSimWatcher>> m_vWatchers;

    ~SSimCore()
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
    }

    // Frame layout: a 4-byte count of the bytes that follow, then the kind byte, then the 8-byte
    // service id, then the body at offset 4 + kSimFrameHead. The count and the id are copied in
    // host byte order. A 10-byte body gives the count kSimFrameHead + 10 and a frame of 4 +
    // kSimFrameHead + 10 bytes.
    tVlResult Send(uint8_t nKind, tLaneService hId, const void* pBody, size_t nBody)
    {
        std::vector<uint8_t> vFrame(4 + kSimFrameHead + nBody);
        const uint32_t nCount = static_cast<uint32_t>(kSimFrameHead + nBody);
        std::memcpy(vFrame.data(), &nCount, 4);
        vFrame[4] = nKind;
        std::memcpy(vFrame.data() + 5, &hId, 8);
        if (nBody > 0)
            std::memcpy(vFrame.data() + 4 + kSimFrameHead, pBody, nBody);
        // The frame is built before the lock is taken, so only the sending is serialised. Frames
        // from several threads never interleave on the socket.
        std::lock_guard<std::mutex> lock(m_WriteMutex);
        if (m_nFd < 0)
            return VlErrno(ENOTCONN);
        size_t nDone = 0;
        // send may take only part of the frame, so the loop runs until every byte is out. EINTR is
        // retried, and a send of zero bytes counts as EPIPE. MSG_NOSIGNAL makes a closed peer fail
        // the call instead of raising SIGPIPE.
        while (nDone < vFrame.size()) {
            const ssize_t n = ::send(m_nFd, vFrame.data() + nDone, vFrame.size() - nDone, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return VlErrno(n < 0 ? errno : EPIPE);
            nDone += static_cast<size_t>(n);
        }
        return VL_OK;
    }

    // Under m_Mutex. Moves waiting packages into slots while the reader has room.
    void Fill(const std::shared_ptr<SSimService>& pSvc)
    {
        SSimService& svc = *pSvc;
        // While the far side holds the lock byte, nothing is written into the slots. A terminated
        // service takes no more packages.
        if (svc.m_bHolding || svc.m_bTerminated)
            return;
        uint8_t* pMem = svc.m_pMemory.get();
        bool bAdded = false;
        while (!svc.m_qBacklog.empty()) {
            auto lockByte = MemoryByte(pMem, kLaneLockByte);
            const auto start = std::chrono::steady_clock::now();
            uint8_t nFree = 0;
            // The writer takes the lock byte by swapping 0 for 1. On a failed try,
            // compare_exchange_weak stores the byte it saw into nFree, so nFree is set back to 0
            // before the next try.
            while (!lockByte.compare_exchange_weak(nFree, 1, std::memory_order_acquire)) {
                nFree = 0;
                if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1))
                    return;  // a reader that never lets go: try at the next package
                std::this_thread::yield();
            }
            const uint8_t nWrite = MemoryByte(pMem, kLaneWriteCounter).load(std::memory_order_relaxed);
            const uint8_t nRead = MemoryByte(pMem, kLaneReadCounter).load(std::memory_order_relaxed);
            // The counters are uint8_t and wrap, so their difference modulo 256 is the number of
            // slots waiting. For example, write 3 and read 250 give 9 waiting, and there is room
            // because 9 is below kMostWaiting.
            const bool bRoom = static_cast<uint8_t>(nWrite - nRead) < kMostWaiting;
            if (bRoom) {
                // The package goes into the slot of the next counter value, and only then is the
                // counter advanced. Both happen while the lock byte is held, and the release store
                // that frees the lock publishes them to a reader that acquires it.
                const uint8_t nNext = static_cast<uint8_t>(nWrite + 1);
                std::memcpy(pMem + LaneSlotOffset(nNext), svc.m_qBacklog.front().data(), kRecordSize);
                MemoryByte(pMem, kLaneWriteCounter).store(nNext, std::memory_order_relaxed);
                svc.m_qBacklog.pop_front();
                bAdded = true;
            }
            // The lock byte is let go on every pass, even when there is no room, so the reader can
            // drain the slots.
            lockByte.store(0, std::memory_order_release);
            if (!bRoom)
                break;  // the next drain makes room and fills again
        }
        // One signal is sent after the loop for all the packages it added.
        if (bAdded)
            Signal(pSvc);
    }

    // Under m_Mutex. One signal stands for every package waiting when it runs.
    void Signal(const std::shared_ptr<SSimService>& pSvc)
    {
        // Signal does nothing without a callback, while a signal is already pending, or after
        // termination. The posted block holds only weak references, so it does nothing if the
        // driver or the service is gone by the time it runs. It keeps its own copy of the callback
        // and compares it with the current one, so a callback that was replaced or reset meanwhile
        // is not called.
        SSimService& svc = *pSvc;
        if (!svc.m_pCallback || svc.m_bSignalPending || svc.m_bTerminated)
            return;
        svc.m_bSignalPending = true;
        std::weak_ptr<SSimCore> wpCore = weak_from_this();
        std::weak_ptr<SSimService> wpSvc = pSvc;
        svc.m_pCallbackQueue->Post([wpCore, wpSvc, pCallback = svc.m_pCallback] {
            auto pCore = wpCore.lock();
            auto pSvc = wpSvc.lock();
            if (!pCore || !pSvc)
                return;
            {
                std::lock_guard<std::mutex> lock(pCore->m_Mutex);
                // The pending flag is cleared before the callback runs, so packages that arrive
                // during the callback post a new signal.
                pSvc->m_bSignalPending = false;
                if (pSvc->m_pCallback != pCallback)
                    return;  // the connection closed meanwhile
            }
            (*pCallback)();
            std::lock_guard<std::mutex> lock(pCore->m_Mutex);
            pCore->Fill(pSvc);
        });
    }

    // Caller holds m_Mutex; the result is null for an unknown id.
    std::shared_ptr<SSimService> FindShared(tLaneService hId)
    {
        auto it = m_mServices.find(hId);
        return it == m_mServices.end() ? nullptr : it->second;
    }

    // Under m_Mutex. Each watcher gets the notice on its own queue, and the captured shared_ptr
    // keeps the watcher alive until the block runs.
    void Notify(tLaneService hId, bool bAdded)
    {
        for (const auto& pWatcher : m_vWatchers) {
            pWatcher->m_pQueue->Post([pWatcher, hId, bAdded] {
                if (!pWatcher->m_bAlive.load())
                    return;
                if (bAdded)
                    pWatcher->m_Added(hId);
                else
                    pWatcher->m_Removed(hId);
            });
        }
    }

    // Under m_Mutex. The body holds "key=value" lines separated by '\n'; lines with no '=' or
    // starting with '=' are skipped. A key like "d/b" goes into a dictionary entry "d", made on
    // first use, so "a=1\nd/b=2\nd/c=3" gives a and d{b,c}. Only the first slash splits: "d/e/f=1"
    // gives key "e/f" inside d. An id of 0 or an id already published is ignored.
    void Publish(tLaneService hId, const std::string& sText)
    {
        if (hId == 0 || m_mServices.count(hId) != 0)
            return;
        auto pSvc = std::make_shared<SSimService>();
        pSvc->m_hId = hId;
        size_t nPos = 0;
        while (nPos < sText.size()) {
            size_t nEnd = sText.find('\n', nPos);
            if (nEnd == std::string::npos)
                nEnd = sText.size();
            const std::string sLine = sText.substr(nPos, nEnd - nPos);
            nPos = nEnd + 1;
            const size_t nEq = sLine.find('=');
            if (nEq == std::string::npos || nEq == 0)
                continue;
            std::string sKey = sLine.substr(0, nEq);
            SLaneProperty prop;
            prop.m_sText = sLine.substr(nEq + 1);
            std::vector<SLaneProperty>* pInto = &pSvc->m_vProperties;
            const size_t nSlash = sKey.find('/');
            if (nSlash != std::string::npos) {
                const std::string sDict = sKey.substr(0, nSlash);
                sKey = sKey.substr(nSlash + 1);
                auto it = std::find_if(pInto->begin(), pInto->end(),
                                       [&](const SLaneProperty& p) { return p.m_sKey == sDict; });
                if (it == pInto->end()) {
                    SLaneProperty dict;
                    dict.m_sKey = sDict;
                    dict.m_bDict = true;
                    pInto->push_back(dict);
                    it = pInto->end() - 1;
                }
                pInto = &it->m_vDict;
            }
            prop.m_sKey = sKey;
            pInto->push_back(prop);
        }
        m_mServices[hId] = pSvc;
        Notify(hId, true);
    }

    // Under m_Mutex. Marking the service terminated and dropping its callback stops connections
    // that still hold it, and makes queued signals return; erasing it removes it from every later
    // lookup.
    void Terminate(tLaneService hId)
    {
        auto it = m_mServices.find(hId);
        if (it == m_mServices.end())
            return;
        it->second->m_bTerminated = true;
        it->second->m_pCallback.reset();
        m_mServices.erase(it);
        Notify(hId, false);
    }

    // Under m_Mutex: one frame from the far side.
    void Handle(uint8_t nKind, tLaneService hId, const uint8_t* pBody, size_t nBody)
    {
        // Publish and terminate frames go by id alone. Every other kind needs a known service, and
        // frames for unknown ids are dropped.
        if (nKind == kSimPublish) {
            Publish(hId, std::string(reinterpret_cast<const char*>(pBody), nBody));
            return;
        }
        if (nKind == kSimTerminate) {
            Terminate(hId);
            return;
        }
        auto pSvc = FindShared(hId);
        if (!pSvc)
            return;
        uint8_t* pMem = pSvc->m_pMemory.get();
        switch (nKind) {
        case kSimPackage: {
            // The body is copied into a zero-filled record, so a shorter body is padded and a
            // longer one is cut to kRecordSize. It joins the back of the backlog, so packages keep
            // the order they arrived in.
            std::vector<uint8_t> vRecord(kRecordSize, 0);
            std::memcpy(vRecord.data(), pBody, std::min(nBody, kRecordSize));
            pSvc->m_qBacklog.push_back(std::move(vRecord));
            Fill(pSvc);
            break;
        }
        case kSimHoldLock:
            // An empty body or a zero first byte means release. The lock byte is set to match.
            // Taking the hold signals, so the callback sees the held lock; a release fills
            // whatever waited in the backlog.
            pSvc->m_bHolding = nBody > 0 && pBody[0] != 0;
            MemoryByte(pMem, kLaneLockByte).store(pSvc->m_bHolding ? 1 : 0, std::memory_order_release);
            if (pSvc->m_bHolding)
                Signal(pSvc);
            else
                Fill(pSvc);
            break;
        case kSimPoke: {
            // The body is a 4-byte offset followed by the bytes to write there. The bound check
            // compares the length with the room left after the offset, so it cannot overflow. For
            // example, at offset kLaneMemorySize - 2, two bytes are accepted and three are
            // refused.
            uint32_t nOffset = 0;
            if (nBody < 4)
                break;
            std::memcpy(&nOffset, pBody, 4);
            if (nOffset > kLaneMemorySize || nBody - 4 > kLaneMemorySize - nOffset)
                break;
            for (size_t i = 0; i < nBody - 4; ++i)
                MemoryByte(pMem, nOffset + i).store(pBody[4 + i], std::memory_order_relaxed);
            Signal(pSvc);
            break;
        }
        default: break;
        }
    }

    void Lost()
    {
        // The ids are copied first because Terminate erases entries from the map while the loop
        // runs.
        std::vector<tLaneService> vIds;
        for (const auto& [hId, pSvc] : m_mServices)
            vIds.push_back(hId);
        for (tLaneService hId : vIds)
            Terminate(hId);
    }
};

class CSimLaneConnection : public ILaneConnection {
public:
    CSimLaneConnection(std::shared_ptr<SSimCore> pCore, std::shared_ptr<SSimService> pSvc)
        : m_pCore(std::move(pCore)), m_pSvc(std::move(pSvc))
    {
        // Tells the far side the service was opened; the result of Send is not checked.
        m_pCore->Send(kSimOpened, m_pSvc->m_hId, nullptr, 0);
    }
    ~CSimLaneConnection() override
    {
        {
            std::lock_guard<std::mutex> lock(m_pCore->m_Mutex);
            // The callback is reset only while it is still this connection's own, so one
            // registered by a later connection stays. The closing frame is sent after m_Mutex is
            // released.
            if (m_pSvc->m_pCallback == m_pOwnCallback)
                m_pSvc->m_pCallback.reset();
        }
        m_pCore->Send(kSimClosed, m_pSvc->m_hId, nullptr, 0);
    }

    tVlResult MapMemory(uint32_t nType, uint8_t*& pAddress, size_t& nSize) override
    {
        if (nType != kLaneCommandMemory)
            return VlErrno(EINVAL);
        // The address is the service's own block, which stays valid while this connection holds
        // m_pSvc, so unmapping has nothing to do.
        pAddress = m_pSvc->m_pMemory.get();
        nSize = kLaneMemorySize;
        return VL_OK;
    }
    void UnmapMemory(uint32_t, uint8_t*) override {}

    // Registering replaces any earlier callback. Clearing the pending flag lets the new callback
    // be signalled even while an old post is outstanding, and that old post returns because its
    // callback no longer matches. The Signal call after Fill posts even when Fill added nothing,
    // so packages already in the slots are noticed.
    tVlResult CallAsyncMethod(uint32_t nSelector, CSerialQueue& queue, std::function<void()> fn) override
    {
        if (nSelector != kLaneRegisterCommandCallback || !fn)
            return VlErrno(EINVAL);
        std::lock_guard<std::mutex> lock(m_pCore->m_Mutex);
        if (m_pSvc->m_bTerminated)
            return VlErrno(ENODEV);
        m_pOwnCallback = std::make_shared<std::function<void()>>(std::move(fn));
        m_pSvc->m_pCallbackQueue = &queue;
        m_pSvc->m_pCallback = m_pOwnCallback;
        m_pSvc->m_bSignalPending = false;
        m_pCore->Fill(m_pSvc);
        m_pCore->Signal(m_pSvc);
        return VL_OK;
    }

    tVlResult CallStructMethod(uint32_t nSelector, const void* pInput, size_t nSize) override
    {
        // Input of up to kRecordSize bytes is accepted, a size of zero included, and is
        // zero-padded to a full record. The terminated check is made under m_Mutex, but the send
        // happens outside it.
        if (nSelector != kLaneWritePackage || pInput == nullptr || nSize > kRecordSize)
            return VlErrno(EINVAL);
        {
            std::lock_guard<std::mutex> lock(m_pCore->m_Mutex);
            if (m_pSvc->m_bTerminated)
                return VlErrno(ENODEV);
        }
        uint8_t aRecord[kRecordSize] = {};
        std::memcpy(aRecord, pInput, nSize);
        return m_pCore->Send(kSimWrite, m_pSvc->m_hId, aRecord, kRecordSize);
    }

private:
    std::shared_ptr<SSimCore> m_pCore;
    std::shared_ptr<SSimService> m_pSvc;
    // The callback this connection registered; the destructor compares it with the service's
    // current callback.
    std::shared_ptr<std::function<void()>> m_pOwnCallback;
};

class CSimWatch : public ILaneWatch {
public:
    CSimWatch(std::weak_ptr<SSimCore> wpCore, std::shared_ptr<SSimWatcher> pWatcher)
        : m_wpCore(std::move(wpCore)), m_pWatcher(std::move(pWatcher))
    {}
    ~CSimWatch() override
    {
        // m_bAlive is cleared first, so queued notices stop even when the core is already gone;
        // the watcher is then removed from the core under m_Mutex.
        m_pWatcher->m_bAlive = false;
        if (auto pCore = m_wpCore.lock()) {
            std::lock_guard<std::mutex> lock(pCore->m_Mutex);
            auto& v = pCore->m_vWatchers;
            v.erase(std::remove(v.begin(), v.end(), m_pWatcher), v.end());
        }
    }

private:
    std::weak_ptr<SSimCore> m_wpCore;
    std::shared_ptr<SSimWatcher> m_pWatcher;
};

class CSimLaneDriver : public ILaneDriver {
public:
    // If connecting fails, the driver keeps fd -1 and no queue: Send answers ENOTCONN and no
    // service ever appears. sun_path needs room for a terminating zero, so the path must be
    // shorter than its size; addr is zero-initialised, so the memcpy leaves that zero in place.
    explicit CSimLaneDriver(const std::string& sPath) : m_pCore(std::make_shared<SSimCore>())
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (fd < 0 || sPath.size() >= sizeof(addr.sun_path)) {
            VlSysLog(kVlLogError, "lanedriver: cannot reach the simulated unit at %s (%s)", sPath.c_str(),
                     std::strerror(fd < 0 ? errno : ENAMETOOLONG));
            if (fd >= 0)
                ::close(fd);
            return;
        }
        std::memcpy(addr.sun_path, sPath.c_str(), sPath.size());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            VlSysLog(kVlLogError, "lanedriver: cannot reach the simulated unit at %s (%s)", sPath.c_str(),
                     std::strerror(errno));
            ::close(fd);
            return;
        }
        m_pCore->m_nFd = fd;
        m_pQueue = std::make_unique<CSerialQueue>("lanedriver-sim");
        std::weak_ptr<SSimCore> wpCore = m_pCore;
        // Added from the queue's own worker, so the handle is stored before the handler (which
        // reads it on that worker) can run, and the owner sees it once RunSync returns.
        m_pQueue->RunSync([this, fd, wpCore] {
            m_hSource = m_pQueue->AddReadSource(fd, [this, wpCore] { OnReadable(wpCore); });
        });
    }

    ~CSimLaneDriver() override
    {
        // The read source and its queue go first, so OnReadable cannot run during teardown.
        // shutdown under m_WriteMutex ends the link for connections that still hold the core; the
        // fd itself is closed when the core goes.
        if (m_pQueue) {
            m_pQueue->RemoveReadSource(m_hSource);
            m_pQueue.reset();
        }
        std::lock_guard<std::mutex> lock(m_pCore->m_WriteMutex);
        if (m_pCore->m_nFd >= 0)
            ::shutdown(m_pCore->m_nFd, SHUT_RDWR);
    }

    const char* BackendName() const override { return "simulated"; }

    std::unique_ptr<ILaneWatch> Watch(const std::string& sServiceName, CSerialQueue& queue,
                                      std::function<void(tLaneService)> added,
                                      std::function<void(tLaneService)> removed) override
    {
        auto pWatcher = std::make_shared<SSimWatcher>();
        pWatcher->m_pQueue = &queue;
        pWatcher->m_Added = std::move(added);
        pWatcher->m_Removed = std::move(removed);
        std::vector<tLaneService> vPresent;
        // Only watchers of kLaneServiceName are registered; a watch on any other name never fires.
        // Services present now are reported at once on the calling thread, not on the given queue,
        // after the lock is released.
        if (sServiceName == kLaneServiceName) {
            std::lock_guard<std::mutex> lock(m_pCore->m_Mutex);
            m_pCore->m_vWatchers.push_back(pWatcher);
            for (const auto& [hId, pSvc] : m_pCore->m_mServices)
                vPresent.push_back(hId);
        }
        for (tLaneService hId : vPresent)
            pWatcher->m_Added(hId);
        return std::make_unique<CSimWatch>(m_pCore, pWatcher);
    }

    bool ReadProperties(tLaneService hService, std::vector<SLaneProperty>& vOut) override
    {
        std::lock_guard<std::mutex> lock(m_pCore->m_Mutex);
        auto pSvc = m_pCore->FindShared(hService);
        if (!pSvc)
            return false;
        // Copies the whole property list, dictionaries included; the result is false for an
        // unknown service.
        vOut = pSvc->m_vProperties;
        return true;
    }

    // A simulated service has no parents: the search ends at the entry.
    bool SearchProperty(tLaneService hService, const std::string& sKey, bool, SLaneProperty& out) override
    {
        std::lock_guard<std::mutex> lock(m_pCore->m_Mutex);
        auto pSvc = m_pCore->FindShared(hService);
        if (!pSvc)
            return false;
        // Only top-level entries are searched, by exact key, so keys inside dictionaries are never
        // found; the boolean argument is ignored.
        for (const SLaneProperty& p : pSvc->m_vProperties) {
            if (p.m_sKey == sKey) {
                out = p;
                return true;
            }
        }
        return false;
    }

    tVlResult Open(tLaneService hService, uint32_t nType, std::shared_ptr<ILaneConnection>& pOut) override
    {
        if (nType != kLaneOpenType)
            return VlErrno(EINVAL);
        std::shared_ptr<SSimService> pSvc;
        {
            std::lock_guard<std::mutex> lock(m_pCore->m_Mutex);
            pSvc = m_pCore->FindShared(hService);
        }
        if (!pSvc)
            return VlErrno(ENODEV);
        // A top-level "sim-open" property with the text "refused" makes Open fail with EACCES, so
        // the far side can publish a service that cannot be opened.
        for (const SLaneProperty& p : pSvc->m_vProperties) {
            if (p.m_sKey == "sim-open" && p.m_sText == "refused")
                return VlErrno(EACCES);
        }
        pOut = std::make_shared<CSimLaneConnection>(m_pCore, pSvc);
        return VL_OK;
    }

private:
    void OnReadable(const std::weak_ptr<SSimCore>& wpCore)
    {
        // Runs on m_pQueue's worker. recv does not block: EINTR and EAGAIN wait for the next
        // readiness, while zero bytes or any other error drops the link. Bytes are added to
        // m_vInput because a frame may span several reads.
        auto pCore = wpCore.lock();
        if (!pCore)
            return;
        uint8_t aChunk[65536];
        const ssize_t n = ::recv(pCore->m_nFd, aChunk, sizeof(aChunk), MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0) {
            Drop(*pCore, "connection closed");
            return;
        }
        m_vInput.insert(m_vInput.end(), aChunk, aChunk + n);
        size_t nPos = 0;
        std::lock_guard<std::mutex> lock(pCore->m_Mutex);
        while (m_vInput.size() - nPos >= 4) {
            uint32_t nCount;
            std::memcpy(&nCount, m_vInput.data() + nPos, 4);
            // A count outside kSimFrameHead to kSimMaxFrame leaves the stream impossible to
            // resynchronise. The buffer is discarded, every service is terminated and reading
            // stops.
            if (nCount < kSimFrameHead || nCount > kSimMaxFrame) {
                m_vInput.clear();
                pCore->Lost();
                m_pQueue->RemoveReadSource(m_hSource);
                VlSysLog(kVlLogError, "lanedriver: bad frame from the simulated unit, link dropped");
                return;
            }
            // A partial frame waits for more bytes; a count of 20, for example, needs 24 bytes
            // buffered.
            if (m_vInput.size() - nPos - 4 < nCount)
                break;
            const uint8_t* pFrame = m_vInput.data() + nPos + 4;
            tLaneService hId;
            std::memcpy(&hId, pFrame + 1, 8);
            pCore->Handle(pFrame[0], hId, pFrame + kSimFrameHead, nCount - kSimFrameHead);
            nPos += 4 + nCount;
        }
        // The consumed prefix is erased once, after the loop, and any partial frame stays at the
        // front.
        m_vInput.erase(m_vInput.begin(), m_vInput.begin() + static_cast<std::ptrdiff_t>(nPos));
    }

    void Drop(SSimCore& core, const char* pszWhy)
    {
        // Reading stops before the services are terminated under m_Mutex.
        m_pQueue->RemoveReadSource(m_hSource);
        std::lock_guard<std::mutex> lock(core.m_Mutex);
        core.Lost();
        VlSysLog(kVlLogNotice, "lanedriver: simulated unit gone (%s)", pszWhy);
    }

    std::shared_ptr<SSimCore> m_pCore;
    std::unique_ptr<CSerialQueue> m_pQueue;  // reads the socket; gone before the core
    CSerialQueue::tReadSource m_hSource = 0;
    std::vector<uint8_t> m_vInput;  // on m_pQueue only
};

}  // namespace

std::unique_ptr<ILaneDriver> CreateSimLaneDriver(const std::string& sSocketPath)
{
    // The driver is returned even when connecting failed; it then reports no services.
    return std::make_unique<CSimLaneDriver>(sSocketPath);
}
