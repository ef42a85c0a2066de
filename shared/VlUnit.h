#pragma once
// The contract between the unit library and the application's transports: the record that
// VlUnitMain returns, the byte boundary of a network unit (IIpCom), the link-state report
// (IDataCom, IDataCallback) and the serial port control of an older-family unit (IComControl).
// All calls happen on the main thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "shared/IVlParams.h"
#include "shared/VlResult.h"

// Bits of the link-state word reported through IDataCallback::StateChanged.
typedef uint32_t UNIT_LINK_STATE;
enum : uint32_t {
    // Network family.
    ULS_LINK_UP = 0x1,
    ULS_CONFIG_DONE = 0x2,
    ULS_STATUS_DONE = 0x4,  // initial status poll complete
    ULS_READY = 0x7,        // a ready unit has exactly these three bits
    ULS_RECOVERY = 0x400,   // reached on port 23 (set by the application's connection)
    ULS_RESTARTING = 0x1000,
    ULS_NOT_RESPONDING = 0x10000,
    // Serial family.
    ULS_SER_HEARTBEAT = 0x1,
    ULS_SER_PROPERTIES = 0x2,
    ULS_SER_PRESET = 0x4,
    ULS_SER_MSG_ERROR = 0x100,  // a unit message could not be processed
    ULS_SER_ACCEPTED = 0x200,   // accepted by the update rules
    ULS_SER_INIT_ERROR_MASK = 0x300,
    ULS_SER_DOWNLOAD = 0x1000,      // preset download or restore under way
    ULS_INVALID_UNIT = 0x10000000,  // invalid unit or configuration
};

// Largest chunk a buffered burst leaves the library in.
constexpr int IPCOM_CHUNK_SIZE = 1458;

// The application's send function: the bytes of one message (or one chunk of a burst).
typedef std::function<tVlResult(const char* pBytes, int nCount)> tVlSendFunc;

// The byte boundary of a network or Thunderbolt unit. The library never opens a socket: the
// application installs a send function and feeds received bytes and meter datagrams.
class IIpCom {
public:
    // Ends one buffering level when the last copy of the shared pointer goes away.
    class ScopedBufferingEnabler {
    public:
        explicit ScopedBufferingEnabler(IIpCom* pIpCom) : m_pIpCom(pIpCom) {}
        ~ScopedBufferingEnabler()
        {
            if (m_pIpCom)
                m_pIpCom->StopBuffering();
        }
        ScopedBufferingEnabler(const ScopedBufferingEnabler&) = delete;
        ScopedBufferingEnabler& operator=(const ScopedBufferingEnabler&) = delete;

    private:
        IIpCom* m_pIpCom;
    };

    // Replaces the send function. Before one is set every message is dropped with 0x80004003.
    virtual void SetSendCallback(tVlSendFunc fnSend) = 0;
    // Nestable; while a level is open TxMsg collects bytes and sends 1458-byte chunks.
    virtual void StartBuffering() = 0;
    // Closes one level; closing the outermost sends what is pending. No open level: nothing.
    virtual void StopBuffering() = 0;
    // StartBuffering now, StopBuffering when the last copy of the result is released.
    // Null only when memory runs out (then no level was opened).
    std::shared_ptr<ScopedBufferingEnabler> StartScopedBuffering()
    {
        StartBuffering();
        try {
            return std::make_shared<ScopedBufferingEnabler>(this);
        } catch (...) {
            StopBuffering();
            return nullptr;
        }
    }
    // One encoded message from the adapter.
    virtual tVlResult TxMsg(const char* pBytes, int nCount) = 0;
    // TCP bytes (bMeter false): the number of leading bytes the caller drops (through the first
    // complete message, whose CR becomes NUL in the caller's buffer, or the bytes before the
    // first start character); 0 = wait for more. A meter datagram (bMeter true): 0.
    virtual int RxMsg(char* pBytes, int nCount, bool bMeter) = 0;
    // Link supervision; the application calls it once a second while connected.
    virtual tVlResult ProcessTimer() = 0;
    virtual ~IIpCom() = default;
};

// Link-state report of one unit.
class IDataCallback {
public:
    virtual tVlResult StateChanged(UNIT_LINK_STATE linkState) = 0;

protected:
    ~IDataCallback() = default;
};

// Registration of the application's one link-state callback (null: 0x80004003, kept as it was).
class IDataCom {
public:
    virtual tVlResult SetDataCallback(IDataCallback* pCallback) = 0;

protected:
    ~IDataCom() = default;
};

// The port handed to IComControl::OpenPort; built and owned by the application. The available
// flag is set while the system lists the port and output is refused while it is 0; the
// application may change it while the port's output thread reads it.
struct SComCont {
    std::wstring path{};  // the port's device path
    std::atomic<uint8_t> available = 0;
};

// Serial port control of an older-family unit.
class IComControl {
public:
    // pReserved is not used.
    virtual tVlResult OpenPort(SComCont* pPort, void* pReserved) = 0;
    virtual tVlResult Terminate() = 0;
    // Drains the input queue into the link (main thread).
    virtual tVlResult DataInReady() = 0;
    // One second of link supervision.
    virtual tVlResult ProcessTimer() = 0;
    virtual ~IComControl() = default;
};

// The objects of one unit connection, as VlUnitMain returns them. The pointers are borrowed
// views into objects that the unit library owns; deleting the record deletes them (after
// terminating the serial port). Network units have an IIpCom and no IComControl, serial units
// the reverse.
class CUnitMaster {
public:
    struct Impl;  // the unit library's owners of the connection's objects

    // Built only inside the unit library (VlUnitMain).
    CUnitMaster(bool bNetwork, const std::wstring& devType);
    virtual ~CUnitMaster()
    {
        if (m_pComControl)
            m_pComControl->Terminate();
        m_pImpl.reset();
    }
    CUnitMaster(const CUnitMaster&) = delete;
    CUnitMaster& operator=(const CUnitMaster&) = delete;

    IVlParams* m_pVlParams = nullptr;
    IGuiParams* m_pGuiParams = nullptr;
    IComControl* m_pComControl = nullptr;  // serial units only
    IDataCom* m_pDataCom = nullptr;
    IIpCom* m_pIpCom = nullptr;  // network and Thunderbolt units only

protected:
    // For stand-ins in tests: every pointer null, nothing owned.
    CUnitMaster() = default;

    // A deleter pointer instead of a complete Impl keeps this header free of the library's
    // classes; the library sets both.
    std::unique_ptr<Impl, void (*)(Impl*)> m_pImpl{nullptr, nullptr};
};
