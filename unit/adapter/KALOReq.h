#pragma once
// The request side of a network unit: turns the adapter's needs into text-protocol requests.
// It collects the unit's configuration after a resync (device id, then the hardware
// configuration and software versions of every card slot), runs the status poll of every
// present parameter, sends the unit commands (restart, reload, clear, identify, network
// settings, firmware lines) and dispatches what the unit reports.
//
// One per network adapter, created and owned by it. Every request leaves through the adapter's
// MxROBCall. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mainloop/MainLoop.h"
#include "shared/FilterCalculator.h"
#include "shared/IVlParams.h"
#include "unit/codec/TRIProtIF.h"
#include "unit/table/AwaitedFlags.h"

class CKALOAdaptCore;

// Bits of the request engine's link state.
inline constexpr uint32_t kLinkUp = 0x1;
inline constexpr uint32_t kConfigDone = 0x2;
inline constexpr uint32_t kStatusDone = 0x4;
inline constexpr uint32_t kRestarting = 0x1000;

class CKALOReq : public FilterCalculator {
public:
    // Sets the adapter's link state to 0x1 (not reported) and sizes the card flags.
    explicit CKALOReq(CKALOAdaptCore* pAdapter);
    virtual ~CKALOReq();
    CKALOReq(const CKALOReq&) = delete;
    CKALOReq& operator=(const CKALOReq&) = delete;

    // Card slots whose configuration a full resync collects: 1 for the remote-control units,
    // 19 for KALO, MIRA, TRI, QUA, QUAS, LYRA and LYRAST, 22 for every other type.
    static uint32_t CardSlots(const std::wstring& devType);

    tVlResult Resync(bool full);
    tVlResult GetDevId();
    tVlResult GetIp();
    // card -1: one request for each card 2 .. S + 1. Always 0.
    tVlResult GetHwConf(int card);
    tVlResult GetSwVer(int card);
    // A reply of the configuration collection for card slot + 2.
    void HwConfRx(uint32_t slot);
    void SwVerRx(uint32_t slot);
    void CheckAllConf();
    // The initial status poll; 0x80004004 when a list request covered nothing.
    tVlResult GetStatAll();
    // Completes the status poll once no awaited flag is left.
    tVlResult AllStatRx();
    // A value of entry index arrived: clears its awaited flag and completes the poll when it
    // was the last. Nothing while no poll runs.
    void StatusValueRx(uint32_t index);
    bool StatusPollRunning() const { return m_Awaited.Active(); }
    const CAwaitedFlags& Awaited() const { return m_Awaited; }
    bool FullResync() const { return m_bFullResync; }
    // Card configuration flags: hardware configurations of cards 2 .. S + 1, then their
    // software versions.
    const std::vector<uint8_t>& CardFlags() const { return m_vCardFlags; }

    tVlResult ClearSettings();
    tVlResult Restart(bool hard);
    tVlResult Reload(bool boot);
    tVlResult Identify(uint32_t on);
    tVlResult SetNetwork(NETWORK_PORTS port, bool dhcp, const std::wstring& address, const std::wstring& mask,
                         const std::wstring& gateway, const std::wstring& dns);
    // action 0 begin, 1 one S-record line (a C string), 2 end.
    tVlResult FlashProgram(uint32_t action, const char* line);
    bool ProgrammingPause() const { return m_bProgPause; }

    // Copies min(length, maxChars) characters narrowed to bytes, then a NUL; out holds
    // maxChars + 1 bytes. Always 0.
    static tVlResult VlString2Char(char* out, unsigned maxChars, const std::wstring& text);

    // One table entry as one message: its set word with the current value, or its get word.
    // False for a bad index or an id without mapping; true also when nothing was sent.
    bool SendMsg(bool set, uint32_t index);
    // A run of up to count consecutive present instances of the entry's id in one list
    // request; the entries covered, 0 when nothing was sent.
    uint32_t SendListMsg(bool set, uint32_t index, uint32_t count);

    // One accepted message from the unit.
    void DispatchMsg(tsROBMsg& msg, int reply);
    // A set command the unit refused (non-zero result). The refusal names no instance: after a
    // refused preset rename, every preset renamed since the last refusal is asked for again,
    // so that the table and its listeners return to the names the unit holds.
    void SetRefused(const tsROBMsg& msg);

    // Coalesced gain and equaliser sends. The timer procedures do nothing unless engine is a
    // live engine and timer its current timer for that queue.
    static void GainUpdTimer(tVlTimer timer, void* engine);
    static void EqUpdTimer(tVlTimer timer, void* engine);
    // The coefficient text of an equaliser instance at a rate code (1 to 8 also sets the design
    // rate): 50 lowercase hexadecimal digits and a NUL, so out holds 51 bytes.
    void CreateBiqString(char* out, unsigned rateCode, unsigned instance);
    // The unit's 40-bit coefficient: sign in bit 39, 8-bit exponent, 31-bit fraction.
    static uint64_t Double2Coef(double x);
    // Queued keys and the queue timers (0 while not installed).
    uint32_t GainQueued() const;
    uint32_t EqQueued() const;
    tVlTimer GainTimer() const { return m_hGainTimer; }
    tVlTimer EqTimer() const { return m_hEqTimer; }

private:
    // A request record preset for the mapping (0xAA bytes, inner length 8).
    static void Prepare(tsROBMsg& msg, uint16_t tag);
    tVlResult SendWord(uint16_t tag);
    tVlResult SendWordI14(uint16_t tag, int32_t value);
    // The list-request limits of the status poll for an id; 0 for a single request.
    uint32_t PollRunLimit(uint32_t id, uint32_t channel) const;
    bool AwaitedWithoutRequest(uint32_t id, uint32_t channel) const;
    bool NeitherRequestedNorAwaited(uint32_t id, uint32_t channel, uint32_t cpuFw) const;

    // Words the protocol table cannot carry (frames per packet set with the latency, the SDI
    // audio status asked for four at a time), the coalesced sends and the rename note; false
    // leaves the entry to the protocol table.
    bool SendBeside(bool set, uint32_t index, uint32_t id, uint32_t n);
    // The set paths of the mixer gains and the equaliser bands, and their queues.
    void SendGainFast(uint32_t id, uint32_t channel);
    void SendEqBand(uint32_t channel);
    void AppendGain(uint32_t key);
    void AppendEq(uint32_t key);
    uint32_t EqMask() const;
    void SendGainKey(uint32_t key);
    void SendEqEntry(uint32_t entry);

    // A preset rename went to the unit: its entry is asked again should a rename be refused.
    void NoteRename(uint32_t index);

    void DispatchHwConf(const tsROBMsg& msg);
    void DispatchSwVer(const tsROBMsg& msg);

    CKALOAdaptCore* m_pAdapter;
    uint32_t m_nSlots;
    std::vector<uint8_t> m_vCardFlags;
    bool m_bFullResync = true;
    CAwaitedFlags m_Awaited;
    bool m_bProgPause = false;

    // Coalesced gain and equaliser sends: the queues and their timers.
    std::vector<uint32_t> m_vGainQueue;
    uint32_t m_nGainHead = 0;
    uint32_t m_nGainTail = 0;
    std::vector<uint32_t> m_vEqQueue;
    uint32_t m_nEqHead = 0;
    uint32_t m_nEqTail = 0;
    tVlTimer m_hGainTimer = 0;
    tVlTimer m_hEqTimer = 0;

    // Entries of the preset names renamed since the last refused rename, each once.
    std::vector<uint32_t> m_vRenamed;
};
