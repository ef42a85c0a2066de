#pragma once
// The serial peer: plays an older-family unit on the master side of a pseudo-terminal. It sends
// a heartbeat every interval, answers the link's requests (0 properties, 1 preset, 2 name,
// 3 configuration, 4 restore the defaults and send the preset again, 5 nothing), and keeps
// downloads, names, configurations and control changes in its own memory image. Scriptable:
// silence, another identity, raw (malformed) bytes, bursts, unplug and replug under one path.
//
// All work on the pseudo-terminal happens on the peer's own thread; the calls below are safe
// from any thread.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CSerialSim {
public:
    typedef std::vector<uint8_t> tBytes;
    typedef std::array<uint8_t, 5> tModule;  // module ID, variant, third byte, major, minor

    struct SConfig {
        std::array<uint8_t, 4> identity{1, 2, 3, 4};  // family, model, series, run
        uint8_t unitId = 1;
        double heartbeatSeconds = 1.0;
        std::string linkPath;  // a symlink to the terminal, kept across replugs; empty: none
        std::vector<tModule> modules{{0, 0, 0, 4, 10}, {1, 0, 0, 1, 0}, {3, 1, 0, 2, 5}, {12, 0, 0, 3, 32}};
        std::vector<uint8_t> config{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 1, 0, 0, 0};
        std::array<uint8_t, 12> name{'T', 'A', 'R', 'V', 'O', 0, 0, 0, 0, 0, 0, 0};
    };

    CSerialSim();
    explicit CSerialSim(SConfig config);
    ~CSerialSim();
    CSerialSim(const CSerialSim&) = delete;
    CSerialSim& operator=(const CSerialSim&) = delete;

    // Opens the terminal and starts the peer's thread; false when no terminal or no link could be
    // made. The link takes a free path or one holding a link to a pseudo-terminal (an earlier
    // run's), nothing else; it is removed at the end while it still points to this terminal.
    bool Start();
    // Why the link could not be made ("" when it was or none was asked for).
    std::string LinkError() const;
    // Where the unit's side is opened: the symlink when one was asked for, else the terminal.
    std::string Path() const;

    void SetSilent(bool bSilent);
    void SetIdentity(std::array<uint8_t, 4> identity);
    void SendHeartbeat();
    void SendRaw(const tBytes& bytes);
    // Returns once the peer has written what SendRaw and the others queued before.
    void Flush();
    // A change made on the unit: stored, then reported as a control change.
    void SendControlChange(uint8_t channel, uint8_t controller, uint8_t value);
    // Closes the terminal (the unit's side sees a hang-up); the symlink stays and dangles.
    void Unplug();
    // A new terminal under the same symlink.
    bool Replug();

    uint8_t Memory(uint32_t address) const;
    std::array<uint8_t, 12> Name() const;
    tBytes Config() const;
    int Requests(uint8_t n) const;
    int HeartbeatsSent() const;  // on its own period (heartbeatSeconds)
    int HeartbeatAnswers() const;
    // Every message received, frames whole (F0 .. F7) and control changes as three bytes.
    std::vector<tBytes> Received() const;
    // Waits (real time) until pred holds under the peer's lock.
    bool WaitFor(const std::function<bool()>& pred, int nMs = 3000) const;

private:
    bool OpenTerminal();  // peer thread or before it starts
    void CloseTerminal();
    std::string MakeLink(const std::string& target) const;  // "" or why not
    void Run();
    void OnByte(uint8_t b);
    void OnFrame(const tBytes& frame);
    void Write(const tBytes& bytes);
    tBytes Heartbeat() const;
    tBytes PresetFrame() const;
    void ResetMemory();
    void RunOnPeer(std::function<void()> fn);

    SConfig m_Config;
    mutable std::mutex m_Mutex;  // guards everything below except the two descriptors
    mutable std::condition_variable m_Changed;
    std::array<uint8_t, 256> m_aMemory{};
    std::array<uint8_t, 12> m_aName{};
    tBytes m_vConfig;
    std::array<uint8_t, 4> m_aIdentity{};
    bool m_bSilent = false;
    int m_aRequests[8] = {};
    int m_nAnswers = 0;
    int m_nBeats = 0;
    std::vector<tBytes> m_vReceived;
    std::deque<std::function<void()>> m_qCommands;
    std::string m_sSlave;
    std::string m_sLinkError;

    // Peer thread only (and Start before the thread runs).
    int m_nMaster = -1;
    int m_nSlave = -1;  // kept open so the terminal stays raw between the unit's opens
    int m_aWake[2] = {-1, -1};
    tBytes m_vMessage;
    int m_nParser = 0;  // 0 idle, 1 frame, 2 control change
    bool m_bStop = false;
    std::thread m_Thread;
};
