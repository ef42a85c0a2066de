#pragma once
// The port controller of a serial unit: owns the terminal device, hands bytes between the read
// thread, the main thread and its output thread through two 512-byte queues, and runs the link's
// one-second supervision (not responding, reopening a lost port).
//
// Threads: OpenPort, Terminate, the timer ticks, DataInReady and QueueOutData run on the main
// thread; QueueInData on the port's read thread; ProcessDataOut on the output thread. Each queue
// has its own mutex; the port pointer has a third, held by the output thread while it writes and
// by the main thread while it takes the port away. No two are ever held together, and none while
// the link processes bytes.
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/mainloop/CRunLoopSignal.h"
#include "platform/mainloop/MainLoop.h"
#include "shared/CDataQueue.h"
#include "shared/VlUnit.h"

class CSerialPort;
class CUnitCom;

// Input states.
enum : uint32_t {
    COM_IN_IDLE = 0,
    COM_IN_QUEUED = 2,    // bytes wait for the main thread
    COM_IN_OVERFLOW = 4,  // the input queue overflowed and was emptied
};

class CComCont : public IComControl {
public:
    explicit CComCont(CUnitCom* pUnitCom);
    ~CComCont() override;  // terminates
    CComCont(const CComCont&) = delete;
    CComCont& operator=(const CComCont&) = delete;

    // IComControl. OpenPort keeps pPort (owned by the application) until Terminate.
    tVlResult OpenPort(SComCont* pPort, void* pReserved) override;
    tVlResult Terminate() override;
    tVlResult DataInReady() override;
    tVlResult ProcessTimer() override;

    // Read thread: appends the bytes for the main thread. 0x80004005 when they overflowed the
    // queue (everything pending is dropped).
    tVlResult QueueInData(int nCount, const uint8_t* pBytes);
    // Main thread: queues bytes for the output thread; 0x80004005 when the queue filled up (the
    // rest of this call is dropped).
    tVlResult QueueOutData(unsigned nCount, const uint8_t* pBytes);
    // Read thread: its device failed. The port object is dropped on the main thread.
    void PortFailed(CSerialPort* pPort);

    tVlResult ProcessDataIn();
    tVlResult ProcessDataOut();  // output thread

    uint32_t InputState() const { return m_nInState.load(); }
    bool HasPort() const { return m_pPort != nullptr; }  // main thread

private:
    static std::string NarrowPath(const std::wstring& path);
    // Makes and opens a port object for the settings' path; on failure none is left.
    tVlResult OpenDevice();
    void DropPort();
    void StartOutputThread();
    void StopOutputThread();
    void SignalOutput();
    void OutProcess();

    std::unique_ptr<CSerialPort> m_pPort;  // replaced on the main thread under m_PortMutex
    uint64_t m_nPortTag = 0;               // names the port object a failure report is about
    std::atomic<uint32_t> m_nInState{COM_IN_IDLE};
    CUnitCom* m_pUnitCom;                         // not owned
    std::atomic<SComCont*> m_pSettings{nullptr};  // not owned; the output thread reads it too
    std::unique_ptr<CDataQueue> m_pInQueue;
    std::unique_ptr<CDataQueue> m_pOutQueue;
    pthread_mutex_t m_InMutex;
    pthread_mutex_t m_OutMutex;
    pthread_mutex_t m_PortMutex;

    std::thread m_OutThread;
    std::mutex m_WakeMutex;  // guards the two flags below only
    std::condition_variable m_WakeCond;
    bool m_bOutSignalled = false;
    bool m_bOutStop = false;

    tVlTimer m_hTimer = 0;
    std::unique_ptr<CRunLoopSignal> m_pInSignal;
    CRunLoopSignal::CSender m_InSender;
    std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);  // posted blocks check it
};
