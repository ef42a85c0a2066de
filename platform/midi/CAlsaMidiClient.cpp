// The ALSA sequencer backend. One sequencer handle per client; every call on it is made under
// m_SeqMutex, since the input port's reader thread and the owner's thread share it. Input
// events are decoded to raw bytes on the reader thread; only events that come from the bound
// source reach the byte procedure (any client may write to our port).
#include "platform/midi/IMidiClient.h"

#include <new>

#if VELMAR_HAVE_ALSA
#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/midi/MidiUniqueId.h"

namespace {

// Passed to MidiServiceProblem, which checks only that this path exists before the sequencer is
// opened.
const char* const kSeqDevice = "/dev/snd/seq";
constexpr size_t kCoderBuffer = 256;  // bytes a SysEx piece holds on its way out

// One endpoint as List finds it: the public description plus the sequencer client and port numbers
// that OpenInput and OpenOutput connect to.
struct SEQ_ENDPOINT {
    MIDI_ENDPOINT info;
    int nClient = 0;
    int nPort = 0;
};

class CAlsaMidiClient;

// Owns one sequencer port subscribed from the bound source, a reader thread that polls the shared
// handle, and an eventfd used only to wake that thread for shutdown. The destructor joins the
// thread, so m_Proc never runs after it returns.
class CAlsaInputPort : public IMidiInputPort {
public:
    CAlsaInputPort(CAlsaMidiClient* pClient, int32_t nId, int nPort, snd_seq_addr_t source,
                   tMidiBytesProc proc)
        : m_pClient(pClient), m_nId(nId), m_nPort(nPort), m_Source(source), m_Proc(std::move(proc))
    {}
    ~CAlsaInputPort() override;
    int32_t GetSourceId() const override { return m_nId; }

    // Creates the decoder, the wake descriptor and the reader thread; on false the caller destroys
    // the port, and the destructor undoes whatever Start got to.
    bool Start();

private:
    void Run();
    // Decodes one event into out; false for events that carry no MIDI bytes or are not ours.
    bool Decode(const snd_seq_event_t* pEv, std::vector<uint8_t>& out);

    CAlsaMidiClient* m_pClient;  // outlives the port
    int32_t m_nId;
    int m_nPort;
    // The bound source; Decode drops events from any other address.
    snd_seq_addr_t m_Source;
    tMidiBytesProc m_Proc;
    snd_midi_event_t* m_pDecoder = nullptr;  // reader thread only (after Start)
    // Written once by the destructor; always the last entry of Run's poll set.
    int m_nWakeFd = -1;
    // Checked by Run between rounds; set by the destructor before the wake-up write.
    std::atomic<bool> m_bStop{false};
    std::thread m_Reader;
};

// One sequencer port connected to the destination; Send encodes raw bytes into sequencer events
// and writes them straight out under the client's mutex.
class CAlsaOutputPort : public IMidiOutputPort {
public:
    CAlsaOutputPort(CAlsaMidiClient* pClient, int32_t nId, int nPort, snd_midi_event_t* pEncoder)
        : m_pClient(pClient), m_nId(nId), m_nPort(nPort), m_pEncoder(pEncoder)
    {}
    ~CAlsaOutputPort() override;
    int32_t GetDestinationId() const override { return m_nId; }
    tVlResult Send(const uint8_t* pBytes, size_t nCount) override;

private:
    CAlsaMidiClient* m_pClient;
    int32_t m_nId;
    int m_nPort;
    snd_midi_event_t* m_pEncoder;  // keeps SysEx state across Send calls
};

// Both port kinds keep a raw pointer back to the client and use its m_SeqMutex and m_pSeq
// directly, so the client must outlive every port it opened.
class CAlsaMidiClient : public IMidiClient {
public:
    // Open records failure in the state text instead of throwing; a client whose Open failed keeps
    // m_pSeq null.
    explicit CAlsaMidiClient(const std::string& sName) { Open(sName); }
    ~CAlsaMidiClient() override
    {
        if (m_pSeq)
            snd_seq_close(m_pSeq);
    }

    MIDI_CLIENT_STATE GetState() const override { return m_eState; }
    std::string GetStateText() const override { return m_sStateText; }

    // Each call enumerates anew through List; nothing is cached between calls.
    std::vector<MIDI_ENDPOINT> GetEndpoints() override
    {
        std::vector<MIDI_ENDPOINT> vList;
        for (const SEQ_ENDPOINT& ep : List())
            vList.push_back(ep.info);
        return vList;
    }

    // Returns the endpoint's role bits, or 0 when no endpoint has that id.
    uint32_t FindEndpoint(int32_t id) override
    {
        SEQ_ENDPOINT ep;
        return Find(id, &ep) ? ep.info.roles : 0;
    }

    std::unique_ptr<IMidiInputPort> OpenInput(int32_t id, const std::string& sPortName, tMidiBytesProc proc,
                                              tVlResult* pResult) override;
    std::unique_ptr<IMidiOutputPort> OpenOutput(int32_t id, const std::string& sPortName,
                                                tVlResult* pResult) override;

    std::mutex m_SeqMutex;  // every snd_seq call on m_pSeq
    snd_seq_t* m_pSeq = nullptr;
    // Set by a successful OpenInput and cleared by the input port's destructor, so a client has at
    // most one input port at a time.
    bool m_bInputOpen = false;  // owner's thread only

private:
    void Open(const std::string& sName)
    {
        // Checking the device node first gives a readable reason when the machine has no sequencer
        // at all.
        m_sStateText = MidiServiceProblem(kSeqDevice);
        if (!m_sStateText.empty()) {
            m_eState = MIDI_CLIENT_NO_SERVICE;
            return;
        }
        // Non-blocking: no sequencer call may wait while m_SeqMutex is held.
        const int err = snd_seq_open(&m_pSeq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
        if (err < 0) {
            m_pSeq = nullptr;
            m_eState = MIDI_CLIENT_FAILED;
            m_sStateText = std::string("The ALSA sequencer could not be opened: ") + snd_strerror(err);
            return;
        }
        snd_seq_set_client_name(m_pSeq, sName.c_str());
        // Kept so List can skip this client's own ports.
        m_nClientId = snd_seq_client_id(m_pSeq);
        m_eState = MIDI_CLIENT_READY;
        m_sStateText = "ALSA sequencer client " + std::to_string(m_nClientId);
    }

    // Walks every client and port, skipping the system client and this client itself, and keeps
    // the ports subscribable in at least one direction. Ids are assigned after the walk from the
    // whole list, so an id is matched only by listing again, which is what Find does.
    std::vector<SEQ_ENDPOINT> List()
    {
        std::vector<SEQ_ENDPOINT> vList;
        if (!m_pSeq)
            return vList;
        std::lock_guard<std::mutex> lock(m_SeqMutex);
        snd_seq_client_info_t* pClientInfo = nullptr;
        snd_seq_port_info_t* pPortInfo = nullptr;
        if (snd_seq_client_info_malloc(&pClientInfo) < 0)
            return vList;
        if (snd_seq_port_info_malloc(&pPortInfo) < 0) {
            snd_seq_client_info_free(pClientInfo);
            return vList;
        }
        // A client number of -1 makes the first query_next_client return the lowest client.
        snd_seq_client_info_set_client(pClientInfo, -1);
        while (snd_seq_query_next_client(m_pSeq, pClientInfo) >= 0) {
            const int nClient = snd_seq_client_info_get_client(pClientInfo);
            if (nClient == SND_SEQ_CLIENT_SYSTEM || nClient == m_nClientId)
                continue;
            const char* pClientName = snd_seq_client_info_get_name(pClientInfo);
            snd_seq_port_info_set_client(pPortInfo, nClient);
            snd_seq_port_info_set_port(pPortInfo, -1);
            while (snd_seq_query_next_port(m_pSeq, pPortInfo) >= 0) {
                const unsigned caps = snd_seq_port_info_get_capability(pPortInfo);
                // Ports marked not for export are private to their owner and are never listed.
                if (caps & SND_SEQ_PORT_CAP_NO_EXPORT)
                    continue;
                uint32_t roles = 0;
                // A role needs both the direct and the subscription capability: a port with READ
                // but without SUBS_READ gets no source role, since ports here are bound by
                // subscription.
                if ((caps & (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ)) ==
                    (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ))
                    roles |= MIDI_ENDPOINT_SOURCE;
                if ((caps & (SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE)) ==
                    (SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE))
                    roles |= MIDI_ENDPOINT_DESTINATION;
                if (roles == 0)
                    continue;
                // Null names from the library become empty strings.
                SEQ_ENDPOINT ep;
                ep.info.client = pClientName ? pClientName : "";
                const char* pPortName = snd_seq_port_info_get_name(pPortInfo);
                ep.info.port = pPortName ? pPortName : "";
                ep.info.roles = roles;
                ep.nClient = nClient;
                ep.nPort = snd_seq_port_info_get_port(pPortInfo);
                vList.push_back(ep);
            }
        }
        snd_seq_port_info_free(pPortInfo);
        snd_seq_client_info_free(pClientInfo);

        // AssignMidiUniqueIds works on the plain infos; the ids are copied back by index, which
        // relies on vInfo keeping the order of vList.
        std::vector<MIDI_ENDPOINT> vInfo;
        for (const SEQ_ENDPOINT& ep : vList)
            vInfo.push_back(ep.info);
        AssignMidiUniqueIds(vInfo);
        for (size_t i = 0; i < vList.size(); ++i)
            vList[i].info.id = vInfo[i].id;
        return vList;
    }

    // Linear search over a fresh List; on a miss pOut is left untouched.
    bool Find(int32_t id, SEQ_ENDPOINT* pOut)
    {
        for (const SEQ_ENDPOINT& ep : List()) {
            if (ep.info.id == id) {
                *pOut = ep;
                return true;
            }
        }
        return false;
    }

    MIDI_CLIENT_STATE m_eState = MIDI_CLIENT_FAILED;
    std::string m_sStateText;
    int m_nClientId = -1;
};

// The id and the source role are checked before the single-input rule, so a bad id reports
// VL_E_INVALIDARG even while an input is open. Port creation and subscription share one lock, and
// a failed subscription deletes the new port so nothing is left behind.
std::unique_ptr<IMidiInputPort> CAlsaMidiClient::OpenInput(int32_t id, const std::string& sPortName,
                                                           tMidiBytesProc proc, tVlResult* pResult)
{
    // Callers may pass null for pResult; the result then goes to this local.
    tVlResult dummy = VL_OK;
    tVlResult& result = pResult ? *pResult : dummy;
    SEQ_ENDPOINT ep;
    if (!Find(id, &ep) || !(ep.info.roles & MIDI_ENDPOINT_SOURCE)) {
        result = VL_E_INVALIDARG;
        return nullptr;
    }
    if (m_bInputOpen) {
        result = VL_E_FAIL;
        return nullptr;
    }
    int nPort = -1;
    {
        std::lock_guard<std::mutex> lock(m_SeqMutex);
        nPort = snd_seq_create_simple_port(m_pSeq, sPortName.c_str(),
                                           SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                           SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (nPort >= 0 && snd_seq_connect_from(m_pSeq, nPort, ep.nClient, ep.nPort) < 0) {
            snd_seq_delete_simple_port(m_pSeq, nPort);
            nPort = -1;
        }
    }
    if (nPort < 0) {
        result = VL_E_FAIL;
        return nullptr;
    }
    // snd_seq_addr_t stores client and port as unsigned char, so the numbers are narrowed here.
    snd_seq_addr_t source;
    source.client = static_cast<unsigned char>(ep.nClient);
    source.port = static_cast<unsigned char>(ep.nPort);
    std::unique_ptr<CAlsaInputPort> pPort(new (std::nothrow)
                                              CAlsaInputPort(this, id, nPort, source, std::move(proc)));
    if (!pPort) {
        std::lock_guard<std::mutex> lock(m_SeqMutex);
        snd_seq_delete_simple_port(m_pSeq, nPort);
        result = VL_E_FAIL;
        return nullptr;
    }
    if (!pPort->Start()) {
        pPort.reset();  // its destructor disconnects and deletes the sequencer port
        result = VL_E_FAIL;
        return nullptr;
    }
    // Set only once the reader is running; a failed open leaves the client free for another try.
    m_bInputOpen = true;
    result = VL_OK;
    return pPort;
}

// Same order as OpenInput, except the encoder is made first and belongs to the port once built;
// each failure path frees what exists so far. Unlike input, any number of outputs may be open.
std::unique_ptr<IMidiOutputPort> CAlsaMidiClient::OpenOutput(int32_t id, const std::string& sPortName,
                                                             tVlResult* pResult)
{
    tVlResult dummy = VL_OK;
    tVlResult& result = pResult ? *pResult : dummy;
    SEQ_ENDPOINT ep;
    if (!Find(id, &ep) || !(ep.info.roles & MIDI_ENDPOINT_DESTINATION)) {
        result = VL_E_INVALIDARG;
        return nullptr;
    }
    snd_midi_event_t* pEncoder = nullptr;
    if (snd_midi_event_new(kCoderBuffer, &pEncoder) < 0) {
        result = VL_E_FAIL;
        return nullptr;
    }
    int nPort = -1;
    {
        std::lock_guard<std::mutex> lock(m_SeqMutex);
        nPort = snd_seq_create_simple_port(m_pSeq, sPortName.c_str(),
                                           SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                           SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (nPort >= 0 && snd_seq_connect_to(m_pSeq, nPort, ep.nClient, ep.nPort) < 0) {
            snd_seq_delete_simple_port(m_pSeq, nPort);
            nPort = -1;
        }
    }
    if (nPort < 0) {
        snd_midi_event_free(pEncoder);
        result = VL_E_FAIL;
        return nullptr;
    }
    std::unique_ptr<IMidiOutputPort> pPort(new (std::nothrow) CAlsaOutputPort(this, id, nPort, pEncoder));
    if (!pPort) {
        std::lock_guard<std::mutex> lock(m_SeqMutex);
        snd_seq_delete_simple_port(m_pSeq, nPort);
        snd_midi_event_free(pEncoder);
        result = VL_E_FAIL;
        return nullptr;
    }
    result = VL_OK;
    return pPort;
}

bool CAlsaInputPort::Start()
{
    if (snd_midi_event_new(kCoderBuffer, &m_pDecoder) < 0) {
        m_pDecoder = nullptr;
        return false;
    }
    // Every message with its status byte: the modes' parsers do not follow running status.
    snd_midi_event_no_status(m_pDecoder, 1);
    // The eventfd starts at 0, so poll reports it only after the destructor writes to it.
    m_nWakeFd = eventfd(0, EFD_CLOEXEC);
    if (m_nWakeFd < 0)
        return false;
    try {
        // std::thread throws when it cannot start a thread; the exception becomes a false return.
        m_Reader = std::thread([this] { Run(); });
    } catch (...) {
        return false;
    }
    return true;
}

CAlsaInputPort::~CAlsaInputPort()
{
    // Disconnect first so nothing new arrives, then stop and join the reader, then delete.
    {
        std::lock_guard<std::mutex> lock(m_pClient->m_SeqMutex);
        snd_seq_disconnect_from(m_pClient->m_pSeq, m_nPort, m_Source.client, m_Source.port);
    }
    m_bStop.store(true);
    // Writing one makes the wake descriptor readable, which ends the reader's blocking poll.
    if (m_nWakeFd >= 0) {
        const uint64_t one = 1;
        ssize_t n = write(m_nWakeFd, &one, sizeof(one));
        (void)n;
    }
    if (m_Reader.joinable())
        m_Reader.join();
    {
        std::lock_guard<std::mutex> lock(m_pClient->m_SeqMutex);
        snd_seq_delete_simple_port(m_pClient->m_pSeq, m_nPort);
    }
    if (m_nWakeFd >= 0)
        close(m_nWakeFd);
    if (m_pDecoder)
        snd_midi_event_free(m_pDecoder);
    // Cleared last, after the sequencer port is gone, so OpenInput can bind a new source.
    m_pClient->m_bInputOpen = false;
}

bool CAlsaInputPort::Decode(const snd_seq_event_t* pEv, std::vector<uint8_t>& out)
{
    out.clear();
    // Only events delivered to this port from the bound source pass; any client may write to the
    // port.
    if (pEv->dest.port != m_nPort || pEv->source.client != m_Source.client ||
        pEv->source.port != m_Source.port)
        return false;
    // SysEx arrives as one variable-length block and is copied as is, without the decoder.
    if (pEv->type == SND_SEQ_EVENT_SYSEX) {
        const auto* p = static_cast<const uint8_t*>(pEv->data.ext.ptr);
        if (!p || pEv->data.ext.len == 0)
            return false;
        out.assign(p, p + pEv->data.ext.len);
        return true;
    }
    // Other events decode into at most 16 bytes; n is the byte count, for example 3 for a note-on
    // with its status byte.
    unsigned char aBuf[16];
    const long n = snd_midi_event_decode(m_pDecoder, aBuf, sizeof(aBuf), pEv);
    if (n <= 0)
        return false;  // not a MIDI event (announcements, subscriptions, ...)
    out.assign(aBuf, aBuf + n);
    return true;
}

// Each round polls the sequencer and wake descriptors, drains up to 1024 events under the lock,
// then hands the decoded chunks to m_Proc with the lock released, so the procedure may call into
// the client without blocking on the mutex.
void CAlsaInputPort::Run()
{
    // Read once without the lock; m_pSeq is assigned only in Open, before any port exists.
    snd_seq_t* pSeq = m_pClient->m_pSeq;
    std::vector<pollfd> vFds;
    {
        std::lock_guard<std::mutex> lock(m_pClient->m_SeqMutex);
        const int n = snd_seq_poll_descriptors_count(pSeq, POLLIN);
        vFds.resize(static_cast<size_t>(n > 0 ? n : 0));
        if (n > 0)
            snd_seq_poll_descriptors(pSeq, vFds.data(), static_cast<unsigned>(n), POLLIN);
    }
    // Appended last, so vFds.back() is always the wake descriptor.
    vFds.push_back(pollfd{m_nWakeFd, POLLIN, 0});

    std::vector<std::vector<uint8_t>> vChunks;
    std::vector<uint8_t> chunk;
    bool bMore = false;  // the last round stopped early: events may wait in the buffer
    while (!m_bStop.load()) {
        if (!bMore) {
            for (pollfd& fd : vFds)
                fd.revents = 0;
            // No timeout: only sequencer input or the wake-up ends the wait. EINTR retries; any
            // other error ends the reader.
            const int r = poll(vFds.data(), vFds.size(), -1);
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            // A wake-up ends the loop without draining, since the destructor has already
            // disconnected the source.
            if (m_bStop.load() || vFds.back().revents)
                break;
        }
        bMore = false;
        vChunks.clear();
        {
            std::lock_guard<std::mutex> lock(m_pClient->m_SeqMutex);
            // Until the buffer and the kernel's queue are empty (-EAGAIN). On overrun
            // (-ENOSPC) the kernel has dropped events; poll() tells when more come.
            // A bounded round, so a flood cannot keep the owner's thread from the lock.
            int n = 0;
            // Example: 3000 waiting events take rounds of 1024, 1024 and 952; after each full
            // round bMore skips poll, and the round of 952 clears it.
            for (; n < 1024; ++n) {
                snd_seq_event_t* pEv = nullptr;
                if (snd_seq_event_input(pSeq, &pEv) < 0 || !pEv)
                    break;
                // chunk is reused and copied into vChunks, so its capacity carries over between
                // events.
                if (Decode(pEv, chunk))
                    vChunks.push_back(chunk);
            }
            bMore = n == 1024;
        }
        // m_Proc runs on the reader thread, not on the owner's thread.
        for (const std::vector<uint8_t>& c : vChunks)
            m_Proc(c.data(), c.size());
    }
}

// Output has no thread, so the destructor only deletes the port and frees the encoder, both under
// the lock.
CAlsaOutputPort::~CAlsaOutputPort()
{
    std::lock_guard<std::mutex> lock(m_pClient->m_SeqMutex);
    snd_seq_delete_simple_port(m_pClient->m_pSeq, m_nPort);
    snd_midi_event_free(m_pEncoder);
}

// Feeds bytes one at a time into the encoder, which keeps partial messages across calls, and sends
// each complete event directly to the port's subscribers without scheduling. Returns VL_E_FAIL
// when any event failed to go out, but still tries the bytes after it.
tVlResult CAlsaOutputPort::Send(const uint8_t* pBytes, size_t nCount)
{
    // Null or empty input is not an error.
    if (!pBytes || nCount == 0)
        return VL_OK;
    tVlResult result = VL_OK;
    std::lock_guard<std::mutex> lock(m_pClient->m_SeqMutex);
    for (size_t i = 0; i < nCount; ++i) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        // The encoder returns 1 only when a byte completes an event; bytes that are still building
        // a message, or are rejected, send nothing.
        if (snd_midi_event_encode_byte(m_pEncoder, pBytes[i], &ev) != 1)
            continue;
        snd_seq_ev_set_source(&ev, m_nPort);
        snd_seq_ev_set_subs(&ev);
        snd_seq_ev_set_direct(&ev);
        int err = snd_seq_event_output_direct(m_pClient->m_pSeq, &ev);
        if (err == -EAGAIN) {
            // The kernel's pool is full: give it a moment to drain, then try once more.
            std::vector<pollfd> vFds(
                static_cast<size_t>(snd_seq_poll_descriptors_count(m_pClient->m_pSeq, POLLOUT)));
            if (!vFds.empty()) {
                snd_seq_poll_descriptors(m_pClient->m_pSeq, vFds.data(), static_cast<unsigned>(vFds.size()),
                                         POLLOUT);
                // The wait is bounded to 100 ms and happens with m_SeqMutex held, so the reader
                // thread cannot take the lock meanwhile.
                poll(vFds.data(), vFds.size(), 100);
            }
            err = snd_seq_event_output_direct(m_pClient->m_pSeq, &ev);
        }
        // A second failure counts against the whole call; that event is not sent again.
        if (err < 0)
            result = VL_E_FAIL;
    }
    return result;
}

}  // namespace

// Returns null only on allocation failure; a client whose sequencer failed to open is still
// returned and reports the reason through GetState and GetStateText.
std::unique_ptr<IMidiClient> OpenAlsaMidiClient(const std::string& sClientName)
{
    return std::unique_ptr<IMidiClient>(new (std::nothrow) CAlsaMidiClient(sClientName));
}

// Empty means no problem found; access with F_OK checks only that the device node exists, not
// whether it may be opened.
std::string MidiServiceProblem(const std::string& sDevice)
{
    if (access(sDevice.c_str(), F_OK) != 0)
        return "No ALSA sequencer on this machine (" + sDevice + " is missing).";
    return std::string();
}

#else  // without ALSA

// Never empty in this build, so every caller gets a reason.
std::string MidiServiceProblem(const std::string&)
{
    return "Built without ALSA sequencer support.";
}

namespace {

// Client for builds without ALSA: it lists no endpoints, and every open fails with
// VL_E_INVALIDARG.
class CNoMidiClient : public IMidiClient {
public:
    MIDI_CLIENT_STATE GetState() const override { return MIDI_CLIENT_NO_SERVICE; }
    std::string GetStateText() const override { return MidiServiceProblem(); }
    std::vector<MIDI_ENDPOINT> GetEndpoints() override { return {}; }
    uint32_t FindEndpoint(int32_t) override { return 0; }
    std::unique_ptr<IMidiInputPort> OpenInput(int32_t, const std::string&, tMidiBytesProc,
                                              tVlResult* pResult) override
    {
        if (pResult)
            *pResult = VL_E_INVALIDARG;
        return nullptr;
    }
    std::unique_ptr<IMidiOutputPort> OpenOutput(int32_t, const std::string&, tVlResult* pResult) override
    {
        if (pResult)
            *pResult = VL_E_INVALIDARG;
        return nullptr;
    }
};

}  // namespace

std::unique_ptr<IMidiClient> OpenAlsaMidiClient(const std::string&)
{
    return std::unique_ptr<IMidiClient>(new (std::nothrow) CNoMidiClient());
}

#endif
