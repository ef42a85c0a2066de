#pragma once
// The network family's adapter: one per network unit, created by the unit's transport object.
// On top of the family's parameter table it joins the text codec, the request engine and the
// transport: it takes received bytes apart into messages, echoes the unit's probes, supervises
// the link and owns the link-state word that the transport relays to the application.
//
// Not wired yet: the request engine (dispatch of unit messages, sending changed parameters,
// resynchronisation and the unit commands), link supervision and the meter streams. Until then
// the unit commands answer "not ready" (0x80070005) or "failed" (0x80004005) as they do without
// a request engine, SendParam answers 11, the timer does nothing and no meter stream is made.
//
// Main thread only.
#include <cstdint>
#include <string>

#include "shared/CallbackRegistry.h"
#include "shared/VlParams.h"
#include "shared/VlUnit.h"
#include "unit/KALOParamTable.h"
#include "unit/TRIProtIF.h"

class CKALOAdapt : public CKALOParamTable {
public:
    // None of the three pointers is owned; the transport outlives the adapter.
    CKALOAdapt(std::wstring devType, IIpCom* pIpCom, IUnitParCallback* pParCallback,
               IDataCallback* pDataCallback);
    ~CKALOAdapt() override;

    // Sending a changed parameter.
    PARAM_RESULT SendParam(uint32_t index) override;

    // IUnitData
    int ProcessIpData(char* data, int length, bool meter) override;
    tVlResult Restart(bool hard) override;
    tVlResult Reload(bool full) override;
    tVlResult Identify(uint32_t on) override;
    tVlResult SetNetwork(NETWORK_PORTS port, bool dhcp, std::wstring address, std::wstring mask,
                         std::wstring gateway, std::wstring dns) override;
    tVlResult FlashProgram(uint32_t action, char* line) override;
    tVlResult Resync(bool full) override;
    tVlResult ClearSettings() override;
    void ProcessTimer() override;

    // IPpmCntl
    tVlResult SetPpmPort(std::wstring host, uint32_t port) override;
    tVlResult EnaPpmChan(bool secondSet, uint32_t channel) override;
    uint32_t SetPpmCallback(IPpmCallback* callback) override;
    bool ReleasePpmCallback(uint32_t handle) override;

    // Encodes one message and hands it to the transport. 0 and nothing sent for a tag that is no
    // command word; 0x80000003 (nothing sent) for a message longer than a unit accepts.
    tVlResult Send(const tsROBMsg& msg);

    UNIT_LINK_STATE LinkState() const { return m_nLinkState; }
    // Stores the link-state word and reports it through the transport when it changed.
    void SetLinkState(UNIT_LINK_STATE linkState);
    IUnitParCallback* ParCallback() const { return m_pParCallback; }
    uint32_t SilentTicks() const { return m_nSilentTicks; }
    uint32_t FirmwareVersion() const { return m_nFwVersion; }
    void SetFirmwareVersion(uint32_t version) { m_nFwVersion = version; }
    uint32_t PpmChanMax() const { return m_nPpmChanMax; }
    const std::wstring& PpmHost() const { return m_PpmHost; }
    uint32_t PpmPort() const { return m_nPpmPort; }

private:
    // A message the codec decoded with result 0 that is not a probe.
    void Accept(const tsROBMsg& msg);

    CTRIProtIF m_Codec;
    uint32_t m_nSilentTicks = 0;      // timer ticks since the last accepted message, up to 5
    UNIT_LINK_STATE m_nLinkState = 0;
    uint32_t m_nPpmChanMax = 64;      // meter channels per stream
    uint32_t m_nFwVersion = 0;        // a.b.c.d as a*1000000 + b*10000 + c*100 + d
    IUnitParCallback* m_pParCallback = nullptr;
    IDataCallback* m_pDataCallback = nullptr;
    IIpCom* m_pIpCom = nullptr;
    bool m_bReceived = false;         // a message was accepted since the last tick

    std::wstring m_PpmHost;           // where the unit sends meter datagrams
    uint32_t m_nPpmPort = 0;          // 0 until set
    CCallbackRegistry<IPpmCallback> m_PpmCallbacks;
};
