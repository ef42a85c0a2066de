#pragma once
// The unit object of a network or Thunderbolt unit and the byte boundary between the unit
// library and the application. The library opens no socket: the application installs a send
// function, feeds every received TCP chunk and meter datagram through RxMsg, calls ProcessTimer
// once a second and registers one link-state callback.
//
// CIpCom owns the unit's parameter facade and its adapter, relays the adapter's link states to
// the application, and collects outgoing bytes while a burst is produced: a buffered burst
// leaves in chunks of exactly 1458 bytes and one shorter last chunk, and chunk boundaries may
// fall inside a message.
//
// Main thread only; nothing is locked.
#include <cstdint>
#include <memory>
#include <string>

#include "shared/VlUnit.h"
#include "unit/object/IUnitLink.h"

class CVlParams;
class CKALOAdapt;
class IUnitData;

class CIpCom : public IIpCom, public IDataCom, public IDataCallback, public IUnitLink {
public:
    // Creates the facade and the adapter for this device type and builds the parameter table.
    explicit CIpCom(std::wstring devType);
    // Deletes the facade, then the adapter, then the outgoing buffer.
    ~CIpCom() override;
    CIpCom(const CIpCom&) = delete;
    CIpCom& operator=(const CIpCom&) = delete;

    // IIpCom
    void SetSendCallback(tVlSendFunc fnSend) override;
    void StartBuffering() override;
    void StopBuffering() override;
    tVlResult TxMsg(const char* pBytes, int nCount) override;
    int RxMsg(char* pBytes, int nCount, bool bMeter) override;
    tVlResult ProcessTimer() override;

    // IDataCom
    tVlResult SetDataCallback(IDataCallback* pCallback) override;

    // IDataCallback: the adapter's link state, relayed to the application (0x80070005 when the
    // application has registered none).
    tVlResult StateChanged(UNIT_LINK_STATE linkState) override;

    // IUnitLink: the adapter clears the unit's settings, or resynchronises it.
    tVlResult RestoreDefaults() override;
    tVlResult Synchronize(bool full) override;

    CVlParams* VlParams() const { return m_pVlParams.get(); }
    CKALOAdapt* Adapter() const { return m_pAdapter.get(); }

private:
    class BufferingHelper;

    std::unique_ptr<CVlParams> m_pVlParams;
    IDataCallback* m_pDataCallback = nullptr;  // the application's, not owned
    IUnitData* m_pUnitData = nullptr;          // the adapter seen as IUnitData
    std::unique_ptr<CKALOAdapt> m_pAdapter;
    std::unique_ptr<BufferingHelper> m_pBuffer;
};
