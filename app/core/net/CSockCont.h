#pragma once
// The application's connection to one network unit: probes the unit with the echo datagram,
// connects its TCP stream, carries the unit protocol between the stream and the unit object's
// IIpCom, opens the unit's meter listener and announces it, supervises the link with a 1 s
// timer and reconnects a unit that stopped answering.
//
// Everything here runs on the main thread except the waits of a connection attempt (echo
// checks, TCP connect), which run on the connection's own thread; their result comes back with
// PostToMain, so a unit that does not answer never holds up the main loop. The inventory
// (CInventoryMaster) creates one per device, owns it and binds it to each new unit object; the
// connection reports to it through IConnectionListener.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/link/IConnectionListener.h"
#include "app/core/net/CNetInterfaces.h"
#include "platform/mainloop/MainLoop.h"
#include "shared/IVlParams.h"
#include "shared/VlInvent.h"
#include "shared/VlUnit.h"

class CTessaSocket;
class UDPEchoCheckSocket;
class UDPListenerSocket;
struct SUnitInfo;

class CSockCont : public IDataCallback, public IVlParCallback {
public:
    enum : uint32_t {
        KIND_NONE = 0,
        KIND_TCP = 1,
        KIND_THUNDERBOLT = 2
    };
    // Bytes of unit protocol kept while no message completes; past it the oldest bytes go up to
    // the next start character. Well above the longest message a unit sends.
    static constexpr size_t RECEIVE_CAP = 64 * 1024;

    // The outcome of a connection attempt, on the main thread.
    typedef std::function<void(tVlResult result)> tDoneFn;

    CSockCont(std::function<void(bool)> fnSettingsEdited, const SNetSettings& settings = SNetSettings());
    virtual ~CSockCont();
    CSockCont(const CSockCont&) = delete;
    CSockCont& operator=(const CSockCont&) = delete;

    // 0x80004003 when any is null; else binds them and sets the unit's link state to 0.
    tVlResult Initialize(SDevInfo* pDevice, SUnitInfo* pUnitInfo, IConnectionListener* pInventory);

    // First connection and start of supervision. 0: the attempt runs and fnDone gets its result
    // (the poll timer is installed on success); any other result: nothing started, fnDone is
    // never called. Closing the connection drops a running attempt without calling fnDone.
    tVlResult Open(tDoneFn fnDone);
    // Echo probe (protocol flag 1), TCP connect, meter listener: same contract as Open.
    tVlResult OpenSocket(tDoneFn fnDone);
    // Drops a running attempt, the meter listener, the poll timer and the stream.
    void Close();

    // The unit object's send function: 0 when the stream took every byte, else 0x80004005.
    tVlResult Send(const char* pBytes, int nCount);
    // Unit-protocol bytes from the stream.
    void ReceiveData(const std::vector<char>& vBytes);

    // IDataCallback
    tVlResult StateChanged(UNIT_LINK_STATE linkState) override;
    // IVlParCallback
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override;

    // The device of this connection in the inventory's map, or null.
    SDevInfo* GetDevInfo();
    // The 1 s supervision tick.
    void PollTimerProc();

    SUnitInfo* GetUnitInfo() const { return m_pUnitInfo; }
    // The inventory takes the record back (deleted after a failed or ended connection).
    void ForgetUnitInfo() { m_pUnitInfo = nullptr; }
    uint32_t GetKind() const { return m_nKind; }
    bool IsConnecting() const { return m_bConnecting; }
    CTessaSocket* GetSocket() const { return m_pSocket.get(); }
    // The meter listener's port, 0 without one.
    uint16_t GetMeterPort() const;
    size_t GetReceiveBufferSize() const { return m_vReceive.size(); }

private:
    struct SOpenResult {
        tVlResult result = 0;
        int fd = -1;
        std::wstring local;
    };
    static SOpenResult RunOpen(std::wstring address, uint16_t nPort, bool bProbe, SNetSettings settings,
                               int nCancelFd);
    void OnOpenDone(SOpenResult res, const tDoneFn& fnDone);
    // A unit the Thunderbolt client knows: its stream, no echo probe.
    tVlResult OpenThunderbolt(tDoneFn fnDone);
    // The meter listener (protocol flag not 0), taking datagrams from sSender only, announced
    // to the unit at the stream's local address.
    void StartMeters(const SDevInfo& device, const std::string& sSender);
    void CancelAttempt();
    // Ends the stream and drops what it left unfinished.
    void CloseStream();
    void Reconnect();
    void OnMeterDatagram(const std::vector<char>& vData, const std::string& sender);

    SUnitInfo* m_pUnitInfo = nullptr;  // not owned
    std::unique_ptr<CTessaSocket> m_pSocket;
    uint32_t m_nKind = KIND_NONE;
    std::function<void(bool)> m_fnSettingsEdited;
    std::unique_ptr<UDPListenerSocket> m_pMeterListener;
    std::shared_ptr<UDPEchoCheckSocket> m_pEchoProbe;  // the poll timer's, kept between ticks
    std::vector<char> m_vReceive;
    std::wstring m_sDevKey;
    uint32_t m_nEchoTick = 0;
    IConnectionListener* m_pInventory = nullptr;  // not owned
    tVlTimer m_hPollTimer = 0;

    SNetSettings m_Settings;
    bool m_bConnecting = false;
    bool m_bRecoveryPort = false;  // the last connection went to the port of protocol flag 0
    uint64_t m_nAttempt = 0;       // a completion of an older attempt is dropped
    int m_nCancelFd = -1;          // eventfd: readable ends the attempt's waits
    std::thread m_Worker;
    std::shared_ptr<int> m_pAlive;  // queued completions hold weak references
};
