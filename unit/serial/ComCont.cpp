/*
 * Connects a serial unit's link object to its terminal device and runs the link's once-a-second
 * supervision. Bytes from the read thread are queued under m_InMutex, and a run-loop signal makes
 * the main thread pass them to the link in one batch. The link's output is queued under
 * m_OutMutex, and a condition variable wakes the output thread, which writes it under m_PortMutex.
 * OpenPort must come first: it creates the queues, the signal and the timer, and records the
 * settings. Terminate undoes all of it and may run again.
 */
#include "unit/serial/ComCont.h"

#include <memory>
#include <new>
#include <vector>

#include "shared/CVlLock.h"
#include "unit/serial/SerialPort.h"
#include "unit/serial/UnitCom.h"

namespace {

constexpr uint32_t kNotRespondingTicks = 6;
constexpr uint32_t kLostTicks = 30;
// With no port, a reopen is tried at silence counts 5, 10, 15, 20 and 25; past 29 no reopen is
// tried.
constexpr uint32_t kReopenEvery = 5;
constexpr uint32_t kLastReopen = 29;

}  // namespace

CComCont::CComCont(CUnitCom* pUnitCom) : m_pUnitCom(pUnitCom)
{
    pthread_mutex_init(&m_InMutex, nullptr);
    pthread_mutex_init(&m_OutMutex, nullptr);
    pthread_mutex_init(&m_PortMutex, nullptr);
}

CComCont::~CComCont()
{
    Terminate();
    pthread_mutex_destroy(&m_PortMutex);
    pthread_mutex_destroy(&m_OutMutex);
    pthread_mutex_destroy(&m_InMutex);
}

// Keeps each wide character's low byte and stops at the first zero byte, so a character such as
// U+0100 ends the path there.
std::string CComCont::NarrowPath(const std::wstring& path)
{
    std::string narrow;
    for (wchar_t c : path) {
        const char b = static_cast<char>(static_cast<uint32_t>(c) & 0xFF);
        if (b == '\0')
            break;
        narrow.push_back(b);
    }
    return narrow;
}

// The queues, the signal and the timer are made only once, so a later OpenPort only replaces the
// port. An empty path leaves an unopened port object, which stops the timer's reopening, and still
// returns VL_E_INVALIDARG.
tVlResult CComCont::OpenPort(SComCont* pPort, void*)
{
    if (!pPort)
        return VL_E_POINTER;
    m_pSettings = pPort;
    if (!m_pInQueue)
        m_pInQueue.reset(CDataQueue::Create(CDataQueue::UNIT_CAPACITY));
    if (!m_pOutQueue)
        m_pOutQueue.reset(CDataQueue::Create(CDataQueue::UNIT_CAPACITY));
    if (!m_pInSignal) {
        m_pInSignal = std::make_unique<CRunLoopSignal>([this] {
            if (m_nInState.load() == COM_IN_QUEUED)
                DataInReady();
        });
        m_InSender = m_pInSignal->Sender();
    }
    if (!m_hTimer)
        m_hTimer = InstallMainTimer(1.0, 1.0, [this](tVlTimer) { ProcessTimer(); });
    if (pPort->path.empty()) {
        // As a reopen of an empty path would: a port object that is never opened.
        if (!m_pPort)
            m_pPort = std::make_unique<CSerialPort>();
        return VL_E_INVALIDARG;
    }
    DropPort();
    return OpenDevice();
}

tVlResult CComCont::OpenDevice()
{
    const std::string path = NarrowPath(m_pSettings.load()->path);
    auto pPort = std::make_unique<CSerialPort>();
    // A fresh tag for each port object lets PortFailed ignore a report from a port that has
    // already been replaced.
    pPort->SetTag(++m_nPortTag);
    const tVlResult result = pPort->Open(path.c_str(), this);
    if (result != VL_OK)
        return result;  // the port object is closed and dropped
    {
        CVlLock lock(&m_PortMutex);
        m_pPort = std::move(pPort);
    }
    StartOutputThread();
    return VL_OK;
}

void CComCont::DropPort()
{
    if (!m_pPort)
        return;
    // A write in progress gives up, so the output thread lets go of the port at once.
    m_pPort->AbandonWrites();
    std::unique_ptr<CSerialPort> pPort;
    {
        // The port is closed outside the mutex, because Close joins the read thread; this way the
        // output thread is not held on m_PortMutex during the join.
        CVlLock lock(&m_PortMutex);
        pPort = std::move(m_pPort);
    }
    pPort->Close();
}

// Runs on the read thread, which must not close its own port, so the drop is posted to the main
// thread. The weak pointer detects a controller that has been destroyed, and the tag detects a
// port that was already dropped or replaced.
void CComCont::PortFailed(CSerialPort* pPort)
{
    const uint64_t nTag = pPort->Tag();
    std::weak_ptr<int> alive = m_pAlive;
    PostToMain([this, alive, nTag] {
        if (alive.expired() || !m_pPort || m_pPort->Tag() != nTag)
            return;
        DropPort();
    });
}

// The order matters: the port goes first so that no more bytes or failure reports follow, and the
// output thread is joined before the queue it drains is freed.
tVlResult CComCont::Terminate()
{
    DropPort();
    StopOutputThread();
    m_pInSignal.reset();
    m_InSender = CRunLoopSignal::CSender();
    if (m_hTimer) {
        RemoveMainTimer(m_hTimer);
        m_hTimer = 0;
    }
    m_pOutQueue.reset();
    m_pInQueue.reset();
    m_pSettings = nullptr;
    return VL_OK;
}

tVlResult CComCont::DataInReady()
{
    return ProcessDataIn();
}

// Each tick raises the silence count until it reaches 31, reporting UM_NOT_RESPONDING at 6 and
// UM_LOST at 30. A reopen is tried only when there are settings and no port object.
tVlResult CComCont::ProcessTimer()
{
    if (!m_pUnitCom)
        return VL_OK;
    uint32_t nSilence = m_pUnitCom->GetSilence();
    if (nSilence <= kLostTicks) {
        m_pUnitCom->SetSilence(++nSilence);
        if (nSilence == kLostTicks)
            m_pUnitCom->UpdateState(UM_LOST, 0);
        if (nSilence == kNotRespondingTicks)
            m_pUnitCom->UpdateState(UM_NOT_RESPONDING, 0);
    }
    if (m_pPort || !m_pSettings)
        return VL_OK;
    if (nSilence > kLastReopen || nSilence % kReopenEvery != 0)
        return VL_OK;
    if (m_pSettings.load()->path.empty()) {
        m_pPort = std::make_unique<CSerialPort>();
        return VL_OK;
    }
    OpenDevice();
    return VL_OK;
}

// An overflow empties the whole queue, bytes from earlier batches included, and stores
// COM_IN_OVERFLOW. The signal then does nothing until a later batch stores COM_IN_QUEUED.
tVlResult CComCont::QueueInData(int nCount, const uint8_t* pBytes)
{
    if (!pBytes)
        return VL_E_POINTER;
    if (nCount < 1)
        return VL_OK;
    if (!m_pInQueue)
        return VL_E_NOTREADY;
    tVlResult result = VL_OK;
    uint32_t nState = COM_IN_QUEUED;
    {
        CVlLock lock(&m_InMutex);
        for (int i = 0; i < nCount; ++i) {
            if (m_pInQueue->Add(pBytes[i]) != VL_OK) {
                m_pInQueue->Reset();
                nState = COM_IN_OVERFLOW;
                result = VL_E_FAIL;
                break;
            }
        }
    }
    m_nInState.store(nState);
    m_InSender.Signal();
    return result;
}

// Copies and empties the queue under m_InMutex, then calls the link with the lock released so the
// read thread can keep queuing.
tVlResult CComCont::ProcessDataIn()
{
    if (!m_pInQueue)
        return VL_E_NOTREADY;
    std::vector<uint8_t> copy;
    {
        CVlLock lock(&m_InMutex);
        int nCount = 0;
        m_pInQueue->GetCount(&nCount);
        if (nCount == 0)
            return VL_OK;
        copy.resize(static_cast<size_t>(nCount));
        for (int i = 0; i < nCount; ++i) {
            const tVlResult r = m_pInQueue->GetAt(i, &copy[static_cast<size_t>(i)]);
            if (r != VL_OK) {
                m_pInQueue->Reset();
                return r;
            }
        }
        m_pInQueue->Reset();
    }
    if (!m_pUnitCom)
        return VL_OK;
    return m_pUnitCom->Process(static_cast<unsigned>(copy.size()), copy.data());
}

// Bytes added before a refusal stay queued and are still written.
tVlResult CComCont::QueueOutData(unsigned nCount, const uint8_t* pBytes)
{
    if (!m_pOutQueue)
        return VL_E_NOTREADY;
    if (!pBytes)
        return VL_E_POINTER;
    if (nCount == 0)
        return VL_OK;
    tVlResult result = VL_OK;
    {
        CVlLock lock(&m_OutMutex);
        for (unsigned i = 0; i < nCount && result == VL_OK; ++i)
            result = m_pOutQueue->Add(pBytes[i]);
    }
    SignalOutput();
    return result;
}

tVlResult CComCont::ProcessDataOut()
{
    const SComCont* pSettings = m_pSettings.load();
    if (!m_pOutQueue || (pSettings && pSettings->available.load() == 0))
        return VL_E_NOTREADY;
    {
        CVlLock lock(&m_PortMutex);
        if (!m_pPort)
            return VL_E_NOTREADY;  // the bytes wait for a port
    }
    std::vector<uint8_t> copy;
    {
        CVlLock lock(&m_OutMutex);
        int nCount = 0;
        m_pOutQueue->GetCount(&nCount);
        if (nCount == 0)
            return VL_OK;
        copy.resize(static_cast<size_t>(nCount));
        for (int i = 0; i < nCount; ++i)
            m_pOutQueue->GetAt(i, &copy[static_cast<size_t>(i)]);
        m_pOutQueue->Reset();
    }
    // The port is checked again and the mutex is held through the write, so DropPort waits for the
    // write to end. Its AbandonWrites call makes that wait short.
    CVlLock lock(&m_PortMutex);
    if (!m_pPort)
        return VL_E_NOTREADY;
    return m_pPort->WriteData(copy.data(), static_cast<unsigned>(copy.size()));
}

void CComCont::StartOutputThread()
{
    if (m_OutThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_WakeMutex);
        m_bOutStop = false;
        m_bOutSignalled = false;
    }
    try {
        m_OutThread = std::thread([this] { OutProcess(); });
    } catch (...) {
        // Without an output thread nothing is written; the next open tries again.
    }
}

void CComCont::StopOutputThread()
{
    if (!m_OutThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_WakeMutex);
        m_bOutStop = true;
    }
    m_WakeCond.notify_one();
    m_OutThread.join();
}

void CComCont::SignalOutput()
{
    {
        std::lock_guard<std::mutex> lock(m_WakeMutex);
        m_bOutSignalled = true;
    }
    m_WakeCond.notify_one();
}

// The predicate wait covers spurious wakeups and signals sent before the wait. A stop wins over a
// pending signal. Clearing the flag before ProcessDataOut means bytes queued during a write cause
// one more pass.
void CComCont::OutProcess()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_WakeMutex);
            m_WakeCond.wait(lock, [this] { return m_bOutSignalled || m_bOutStop; });
            if (m_bOutStop)
                return;
            m_bOutSignalled = false;
        }
        ProcessDataOut();
    }
}
