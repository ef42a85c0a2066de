#pragma once
// A serial unit's link object on one side of a pseudo-terminal, the test on the other, and the
// main loop driven by hand: ticks come only from Advance, input reaches the link only in Pump.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mainloop/CManualMainLoop.h"
#include "unit/serial/ComCont.h"
#include "unit/serial/UnitCom.h"

typedef std::vector<uint8_t> tBytes;

// The master side of a new pseudo-terminal; the slave's path is where the link opens.
class CPty {
public:
    CPty()
    {
        m_nMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_nMaster >= 0 && ::grantpt(m_nMaster) == 0 && ::unlockpt(m_nMaster) == 0)
            m_sSlave = ::ptsname(m_nMaster);
    }
    ~CPty() { Close(); }
    CPty(const CPty&) = delete;
    CPty& operator=(const CPty&) = delete;

    bool Valid() const { return m_nMaster >= 0 && !m_sSlave.empty(); }
    const std::string& SlavePath() const { return m_sSlave; }
    void Close()
    {
        if (m_nMaster >= 0)
            ::close(m_nMaster);
        m_nMaster = -1;
    }

    void Write(const tBytes& bytes) const
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_nMaster, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
    }
    // Reads until nCount bytes came or nMs passed.
    tBytes Read(size_t nCount, int nMs = 2000) const
    {
        tBytes out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
        while (out.size() < nCount) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  until - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                break;
            pollfd pfd{m_nMaster, POLLIN, 0};
            if (::poll(&pfd, 1, static_cast<int>(left)) <= 0)
                continue;
            uint8_t buf[1024];
            const ssize_t n = ::read(m_nMaster, buf, std::min(sizeof buf, nCount - out.size()));
            if (n <= 0)
                break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }
    // Whatever arrives within nMs.
    tBytes Drain(int nMs = 150) const { return Read(1 << 16, nMs); }

private:
    int m_nMaster = -1;
    std::string m_sSlave;
};

// Records every reported link state.
class CStateLog : public IDataCallback {
public:
    std::vector<UNIT_LINK_STATE> m_vStates;
    tVlResult StateChanged(UNIT_LINK_STATE linkState) override
    {
        m_vStates.push_back(linkState);
        return VL_OK;
    }
};

// Runs posted work until pred holds (or nMs of real time passed): the unit's bytes arrive on
// their own threads in real time while the clock stands still.
inline bool PumpUntil(CManualMainLoop& loop, const std::function<bool()>& pred, int nMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
    for (;;) {
        loop.RunPending();
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

inline tBytes Heartbeat(uint8_t family = 1, uint8_t model = 2, uint8_t series = 3, uint8_t run = 4,
                        uint8_t id = 5)
{
    return {0xF0, 0x7D, 0x01, family, model, series, run, id, 0xF7};
}

inline tBytes Request(uint8_t n)
{
    return {0xF0, 0x7D, 0x02, n, 0xF7};
}

// A properties frame: identity, the unused byte, then five-byte module records.
inline tBytes Properties(const std::vector<tBytes>& records, uint8_t family = 1, uint8_t model = 2)
{
    tBytes f = {0xF0, 0x7D, 0x03, family, model, 3, 4, 0};
    for (const tBytes& r : records)
        f.insert(f.end(), r.begin(), r.end());
    f.push_back(0xF7);
    return f;
}

inline tBytes Frame(uint8_t command, const tBytes& payload)
{
    tBytes f = {0xF0, 0x7D, command};
    f.insert(f.end(), payload.begin(), payload.end());
    f.push_back(0xF7);
    return f;
}

inline tBytes Concat(std::initializer_list<tBytes> parts)
{
    tBytes out;
    for (const tBytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class CSerialRig {
public:
    CManualMainLoop m_Loop;
    CPty m_Pty;
    CStateLog m_Log;
    std::unique_ptr<CUnitCom> m_pCom = std::make_unique<CUnitCom>();
    SComCont m_Port;

    CSerialRig() { m_Port.available = 1; }
    ~CSerialRig()
    {
        if (m_pCom)
            m_pCom->ComCont()->Terminate();
    }

    // Registers the state log and opens the slave side.
    tVlResult Open(const std::string& path = std::string())
    {
        m_pCom->SetDataCallback(&m_Log);
        const std::string p = path.empty() ? m_Pty.SlavePath() : path;
        m_Port.path.assign(p.begin(), p.end());
        return m_pCom->ComCont()->OpenPort(&m_Port, nullptr);
    }
    CComCont& Com() { return *m_pCom->ComCont(); }
    CUnitCom& Link() { return *m_pCom; }

    // Feeds a chunk straight to the parser, as one drained queue would.
    tVlResult Feed(const tBytes& bytes)
    {
        return m_pCom->Process(static_cast<unsigned>(bytes.size()), bytes.data());
    }

    bool Pump(const std::function<bool()>& pred, int nMs = 3000) { return PumpUntil(m_Loop, pred, nMs); }
    // Nothing went out so far: a marker queued now is the first thing the far end reads, as
    // the output queue keeps its order. Waits for the marker, not for a time.
    bool NothingSent()
    {
        static const tBytes kMarker = {0xF0, 0x7D, 0x7F, 0xF7};
        if (Com().QueueOutData(static_cast<unsigned>(kMarker.size()), kMarker.data()) != VL_OK)
            return false;
        return m_Pty.Read(kMarker.size()) == kMarker;
    }
    // Ticks of the one-second supervision.
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            m_Loop.Advance(1.0);
    }
    UNIT_LINK_STATE State() const { return m_pCom->LinkState(); }
};
