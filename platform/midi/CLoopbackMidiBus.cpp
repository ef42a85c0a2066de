/*
 * Implements the in-memory MIDI bus: one shared SBus holds the endpoints, live clients, open
 * ports, queued feeds and recorded sends, and the bus, each client and each port keep it alive
 * through a shared_ptr. Feeds are queued under m_Mutex and drained by a delivery thread started in
 * the constructor, which calls the byte procedures of input ports bound to the fed source. Output
 * ports append what they send to m_mSent. A port's destructor takes m_CallMutex, which the
 * delivery thread holds for a whole feed, so once it returns, later feeds no longer reach that
 * port.
 */
#include "platform/midi/CLoopbackMidiBus.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include "platform/midi/MidiUniqueId.h"

// State shared by the bus object, its clients and their ports; every member below is read and
// written under m_Mutex.
struct CLoopbackMidiBus::SBus {
    struct PORT {
        PORT_INFO info;
        uint64_t nClient = 0;
        tMidiBytesProc proc;  // inputs only
    };
    // One FeedPackets call, delivered as a unit by Run.
    struct FEED {
        int32_t id;
        std::vector<std::vector<uint8_t>> vPackets;
    };

    // Lock order: m_CallMutex before m_Mutex.
    mutable std::mutex m_Mutex;
    std::mutex m_CallMutex;  // held while a byte procedure runs
    std::condition_variable m_Cond;
    std::vector<MIDI_ENDPOINT> m_vEndpoints;
    bool m_bAvailable = true;
    std::map<uint64_t, PORT> m_mPorts;
    std::map<uint64_t, std::string> m_mClients;
    // One counter serves both client and port handles, so they never collide; starting at 1 leaves
    // 0 free to mean failure in AddPort.
    uint64_t m_nNextHandle = 1;
    std::deque<FEED> m_dFeeds;
    // True while a popped feed is being delivered, so WaitDelivered does not return when the queue
    // is already empty but the last feed is still running.
    bool m_bDelivering = false;
    bool m_bStop = false;
    // Counts packets that reached at least one procedure; a packet with no bound input adds
    // nothing.
    uint64_t m_nDelivered = 0;
    std::map<int32_t, std::vector<std::vector<uint8_t>>> m_mSent;

    const MIDI_ENDPOINT* Find(int32_t id) const
    {
        for (const MIDI_ENDPOINT& ep : m_vEndpoints)
            if (ep.id == id)
                return &ep;
        return nullptr;
    }

    // Taking m_CallMutex first, in the same order as Run, blocks until any feed in progress is
    // fully delivered.
    void RemovePort(uint64_t nHandle)
    {
        std::lock_guard<std::mutex> call(m_CallMutex);
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_mPorts.erase(nHandle);
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;) {
            // m_bStop is tested before the queue, so feeds still queued at destruction are dropped
            // undelivered.
            m_Cond.wait(lock, [this] { return m_bStop || !m_dFeeds.empty(); });
            if (m_bStop)
                return;
            FEED feed = std::move(m_dFeeds.front());
            m_dFeeds.pop_front();
            m_bDelivering = true;
            // m_Mutex is released while procedures run, so test calls and Send are not held up by
            // delivery.
            lock.unlock();
            {
                // Held across every packet of the feed, so RemovePort cannot slip in between two
                // packets of one feed.
                std::lock_guard<std::mutex> call(m_CallMutex);
                for (const std::vector<uint8_t>& packet : feed.vPackets) {
                    std::vector<tMidiBytesProc> vProcs;
                    {
                        std::lock_guard<std::mutex> inner(m_Mutex);
                        // Endpoint removed mid-feed: the remaining packets of this feed are
                        // discarded and not counted.
                        if (!Find(feed.id))
                            break;
                        for (const auto& [handle, port] : m_mPorts)
                            if (port.info.input && port.info.endpoint == feed.id)
                                vProcs.push_back(port.proc);
                    }
                    // Procedures are called from a copy taken under m_Mutex and without holding
                    // it, so a procedure that calls Send does not deadlock on m_Mutex.
                    for (const tMidiBytesProc& proc : vProcs)
                        proc(packet.data(), packet.size());
                    std::lock_guard<std::mutex> inner(m_Mutex);
                    // With two inputs bound to the source a packet still adds 1; with none it adds
                    // 0.
                    m_nDelivered += vProcs.empty() ? 0 : 1;
                }
            }
            lock.lock();
            m_bDelivering = false;
            // notify_all because the same condition variable wakes both this thread and
            // WaitDelivered callers.
            m_Cond.notify_all();
        }
    }

    std::thread m_Thread;
};

namespace {

class CLoopInput : public IMidiInputPort {
public:
    CLoopInput(std::shared_ptr<CLoopbackMidiBus::SBus> pBus, uint64_t nHandle, int32_t id)
        : m_pBus(std::move(pBus)), m_nHandle(nHandle), m_nId(id)
    {}
    // Removing the port waits for any feed in progress, so the procedure is not called after this
    // returns.
    ~CLoopInput() override { m_pBus->RemovePort(m_nHandle); }
    int32_t GetSourceId() const override { return m_nId; }

private:
    std::shared_ptr<CLoopbackMidiBus::SBus> m_pBus;
    uint64_t m_nHandle;
    int32_t m_nId;
};

class CLoopOutput : public IMidiOutputPort {
public:
    CLoopOutput(std::shared_ptr<CLoopbackMidiBus::SBus> pBus, uint64_t nHandle, int32_t id)
        : m_pBus(std::move(pBus)), m_nHandle(nHandle), m_nId(id)
    {}
    ~CLoopOutput() override { m_pBus->RemovePort(m_nHandle); }
    int32_t GetDestinationId() const override { return m_nId; }
    tVlResult Send(const uint8_t* pBytes, size_t nCount) override
    {
        // Null or empty data is accepted and records nothing.
        if (!pBytes || nCount == 0)
            return VL_OK;
        std::lock_guard<std::mutex> lock(m_pBus->m_Mutex);
        // Sends to an endpoint that has been removed are dropped but still report VL_OK.
        if (m_pBus->Find(m_nId))
            m_pBus->m_mSent[m_nId].emplace_back(pBytes, pBytes + nCount);
        return VL_OK;
    }

private:
    std::shared_ptr<CLoopbackMidiBus::SBus> m_pBus;
    uint64_t m_nHandle;
    int32_t m_nId;
};

// Readiness is taken once from m_bAvailable at construction; a later SetServiceAvailable does not
// change clients that already exist.
class CLoopClient : public IMidiClient {
public:
    CLoopClient(std::shared_ptr<CLoopbackMidiBus::SBus> pBus, const std::string& sName)
        : m_pBus(std::move(pBus)), m_sName(sName)
    {
        std::lock_guard<std::mutex> lock(m_pBus->m_Mutex);
        m_bReady = m_pBus->m_bAvailable;
        // m_mClients is ordered by this increasing handle, which is why ClientNames lists clients
        // in creation order.
        m_nHandle = m_pBus->m_nNextHandle++;
        m_pBus->m_mClients[m_nHandle] = sName;
    }
    ~CLoopClient() override
    {
        std::lock_guard<std::mutex> lock(m_pBus->m_Mutex);
        m_pBus->m_mClients.erase(m_nHandle);
    }

    MIDI_CLIENT_STATE GetState() const override
    {
        return m_bReady ? MIDI_CLIENT_READY : MIDI_CLIENT_NO_SERVICE;
    }
    std::string GetStateText() const override { return m_bReady ? "loopback" : "loopback without service"; }
    std::vector<MIDI_ENDPOINT> GetEndpoints() override
    {
        if (!m_bReady)
            return {};
        std::lock_guard<std::mutex> lock(m_pBus->m_Mutex);
        return m_pBus->m_vEndpoints;
    }
    uint32_t FindEndpoint(int32_t id) override
    {
        if (!m_bReady)
            return 0;
        std::lock_guard<std::mutex> lock(m_pBus->m_Mutex);
        const MIDI_ENDPOINT* pEp = m_pBus->Find(id);
        return pEp ? pEp->roles : 0;
    }
    std::unique_ptr<IMidiInputPort> OpenInput(int32_t id, const std::string& sPortName, tMidiBytesProc proc,
                                              tVlResult* pResult) override
    {
        const uint64_t nHandle = AddPort(id, sPortName, MIDI_ENDPOINT_SOURCE, std::move(proc), pResult);
        if (!nHandle)
            return nullptr;
        return std::make_unique<CLoopInput>(m_pBus, nHandle, id);
    }
    std::unique_ptr<IMidiOutputPort> OpenOutput(int32_t id, const std::string& sPortName,
                                                tVlResult* pResult) override
    {
        const uint64_t nHandle = AddPort(id, sPortName, MIDI_ENDPOINT_DESTINATION, nullptr, pResult);
        if (!nHandle)
            return nullptr;
        return std::make_unique<CLoopOutput>(m_pBus, nHandle, id);
    }

private:
    // Returns the new port handle, or 0 with VL_E_INVALIDARG when the client is not ready, no
    // endpoint has the ID, or it lacks the role; e.g. an input on an endpoint with roles 0x2 fails
    // since 0x2 & 0x1 is 0.
    uint64_t AddPort(int32_t id, const std::string& sPortName, uint32_t role, tMidiBytesProc proc,
                     tVlResult* pResult)
    {
        tVlResult dummy = VL_OK;
        // The local lets callers pass a null pResult.
        tVlResult& result = pResult ? *pResult : dummy;
        std::lock_guard<std::mutex> lock(m_pBus->m_Mutex);
        const MIDI_ENDPOINT* pEp = m_bReady ? m_pBus->Find(id) : nullptr;
        if (!pEp || !(pEp->roles & role)) {
            result = VL_E_INVALIDARG;
            return 0;
        }
        CLoopbackMidiBus::SBus::PORT port;
        port.info = {m_sName, sPortName, id, role == MIDI_ENDPOINT_SOURCE};
        port.nClient = m_nHandle;
        port.proc = std::move(proc);
        const uint64_t nPort = m_pBus->m_nNextHandle++;
        m_pBus->m_mPorts[nPort] = std::move(port);
        result = VL_OK;
        return nPort;
    }

    std::shared_ptr<CLoopbackMidiBus::SBus> m_pBus;
    std::string m_sName;
    uint64_t m_nHandle = 0;
    bool m_bReady = true;
};

}  // namespace

CLoopbackMidiBus::CLoopbackMidiBus() : m_pBus(std::make_shared<SBus>())
{
    SBus* pBus = m_pBus.get();
    // The raw pointer stays valid because the destructor joins the thread while m_pBus still holds
    // the state.
    m_pBus->m_Thread = std::thread([pBus] { pBus->Run(); });
}

CLoopbackMidiBus::~CLoopbackMidiBus()
{
    {
        std::lock_guard<std::mutex> lock(m_pBus->m_Mutex);
        m_pBus->m_bStop = true;
    }
    m_pBus->m_Cond.notify_all();
    // Joined after m_bStop is set, so feeds still queued are never delivered.
    m_pBus->m_Thread.join();
}

int32_t CLoopbackMidiBus::AddEndpoint(const std::string& sClient, const std::string& sPort, uint32_t roles)
{
    std::lock_guard<std::mutex> lock(m_pBus->m_Mutex);
    MIDI_ENDPOINT ep;
    ep.client = sClient;
    ep.port = sPort;
    ep.roles = roles;
    // IDs follow the sequencer's rule over the endpoints listed now; a new duplicate goes last.
    m_pBus->m_vEndpoints.push_back(ep);
    // Every ID in the list is recomputed by rank in list order; e.g. a second "Synth:Out" is
    // hashed as "Synth:Out#2".
    AssignMidiUniqueIds(m_pBus->m_vEndpoints);
    return m_pBus->m_vEndpoints.back().id;
}

void CLoopbackMidiBus::RemoveEndpoint(int32_t id)
{
    std::lock_guard<std::mutex> lock(m_pBus->m_Mutex);
    auto& v = m_pBus->m_vEndpoints;
    // Other IDs are not reassigned; ports bound to the removed ID stay open but receive nothing,
    // and their sends are dropped.
    v.erase(std::remove_if(v.begin(), v.end(), [id](const MIDI_ENDPOINT& ep) { return ep.id == id; }),
            v.end());
}

void CLoopbackMidiBus::SetServiceAvailable(bool bAvailable)
{
    std::lock_guard<std::mutex> lock(m_pBus->m_Mutex);
    m_pBus->m_bAvailable = bAvailable;
}

void CLoopbackMidiBus::Feed(int32_t id, std::vector<uint8_t> vPacket)
{
    std::vector<std::vector<uint8_t>> v;
    v.push_back(std::move(vPacket));
    // A single packet is queued as a one-packet feed.
    FeedPackets(id, std::move(v));
}

void CLoopbackMidiBus::FeedPackets(int32_t id, std::vector<std::vector<uint8_t>> vPackets)
{
    {
        std::lock_guard<std::mutex> lock(m_pBus->m_Mutex);
        // A feed for a source with no bound input is still queued and consumed, and counts
        // nothing.
        m_pBus->m_dFeeds.push_back(SBus::FEED{id, std::move(vPackets)});
    }
    m_pBus->m_Cond.notify_all();
}

bool CLoopbackMidiBus::WaitDelivered(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(m_pBus->m_Mutex);
    // False when the bound passes first; feeds queued by other threads during the wait must also
    // drain before it returns true.
    return m_pBus->m_Cond.wait_for(lock, bound,
                                   [this] { return m_pBus->m_dFeeds.empty() && !m_pBus->m_bDelivering; });
}

uint64_t CLoopbackMidiBus::DeliveredPackets() const
{
    std::lock_guard<std::mutex> lock(m_pBus->m_Mutex);
    return m_pBus->m_nDelivered;
}

std::vector<std::vector<uint8_t>> CLoopbackMidiBus::Sent(int32_t id) const
{
    std::lock_guard<std::mutex> lock(m_pBus->m_Mutex);
    auto it = m_pBus->m_mSent.find(id);
    // Returns a copy; an ID never sent to yields an empty list.
    return it == m_pBus->m_mSent.end() ? std::vector<std::vector<uint8_t>>{} : it->second;
}

void CLoopbackMidiBus::ClearSent()
{
    std::lock_guard<std::mutex> lock(m_pBus->m_Mutex);
    m_pBus->m_mSent.clear();
}

std::vector<std::string> CLoopbackMidiBus::ClientNames() const
{
    std::lock_guard<std::mutex> lock(m_pBus->m_Mutex);
    std::vector<std::string> v;
    for (const auto& [handle, name] : m_pBus->m_mClients)
        v.push_back(name);
    return v;
}

std::vector<CLoopbackMidiBus::PORT_INFO> CLoopbackMidiBus::OpenPorts() const
{
    std::lock_guard<std::mutex> lock(m_pBus->m_Mutex);
    std::vector<PORT_INFO> v;
    for (const auto& [handle, port] : m_pBus->m_mPorts)
        v.push_back(port.info);
    return v;
}

std::unique_ptr<IMidiClient> CLoopbackMidiBus::CreateClient(const std::string& sName)
{
    // Nothrow new gives a null pointer when allocation fails instead of throwing.
    return std::unique_ptr<IMidiClient>(new (std::nothrow) CLoopClient(m_pBus, sName));
}
