#pragma once
// The terminal device of a serial unit: opened raw at 19200 baud 8N1 for exclusive use, read on
// a thread of its own, written from the controller's output thread.
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "shared/VlResult.h"

class CComCont;

class CSerialPort {
public:
    CSerialPort();
    ~CSerialPort();  // closes
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // 0; 0x80004003 for a null path or owner; 0x80070005 when the device cannot be opened or
    // configured (nothing stays open then).
    tVlResult Open(const char* pPath, CComCont* pOwner);
    // Stops the read thread, then closes the descriptor. Safe to call repeatedly; never from the
    // read thread.
    void Close();
    // Writes all count bytes, continuing after partial writes and interruptions. 0x80070005 when
    // closed, 0x80004003 for null bytes, 0x80004005 when the device refuses or writes are
    // abandoned (AbandonWrites).
    tVlResult WriteData(const uint8_t* pBytes, unsigned nCount);
    // Any thread: a write waiting for the device gives up within 0.1 s.
    void AbandonWrites() { m_bAbandon.store(true); }

    bool IsOpen() const { return m_nFd >= 0; }
    // The owner's name for this port object, reported back with a failure.
    void SetTag(uint64_t nTag) { m_nTag = nTag; }
    uint64_t Tag() const { return m_nTag; }

private:
    static void* ReadProcess(void* pArg);
    void readProcess();

    int m_nFd = -1;
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bAbandon{false};
    std::unique_ptr<uint8_t[]> m_pReadBuffer;
    CComCont* m_pOwner = nullptr;  // not owned
    pthread_t m_hThread{};
    bool m_bThread = false;
    uint64_t m_nTag = 0;
};
