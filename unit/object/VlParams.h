#pragma once
// The parameter facade of one unit: the one object through which the rest of the program sees
// the unit's parameters (IVlParams), asks for unit operations (IGuiParams), and through which
// the unit's adapter reports changes (IUnitParCallback).
//
// The facade owns no parameter data: the table, its checks and the sending live in the adapter.
// It adds the definition checks that apply to every caller (flag bits 22 and 23), the fan-out of
// changes to up to 16 listeners, block ids, and the relay of unit operations to the adapter's
// unit-data side. It never deletes the adapter, the transport or a listener.
//
// Main thread only; nothing is locked.
#include <cstdint>
#include <string>

#include "shared/CallbackRegistry.h"
#include "shared/IVlParams.h"
#include "unit/object/IUnitLink.h"
#include "unit/object/IUnitParams.h"

class IUnitData;

class CVlParams : public IVlParams, public IUnitParCallback, public IGuiParams {
public:
    // The unit's link (not owned): the transport of a network unit or the link object of an
    // older-family unit. Without one, restoring and synchronising answer 0x80004005.
    explicit CVlParams(IUnitLink* pLink);
    ~CVlParams() override;
    CVlParams(const CVlParams&) = delete;
    CVlParams& operator=(const CVlParams&) = delete;

    // The adapter behind the facade (not owned). A network unit has one from the start, a
    // serial unit once it has sent its properties. Until then every parameter call answers 11.
    // Unit operations go to pUnitData; without it they answer 0x80004005.
    void SetAdapter(IUnitParams* pAdapter, IPpmCntl* pPpmCntl, IUnitData* pUnitData = nullptr);
    IUnitLink* Link() const { return m_pLink; }

    // IVlParams
    uint32_t GetNumberParams() override;
    PARAM_RESULT GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index) override;
    PARAM_RESULT GetParamDef(uint32_t index, PARAM_DEF* def) override;
    std::string GetParamLabel(uint32_t index) override;
    PARAM_RESULT GetSetCat(uint32_t index, PARAM_SET_CAT* cat) override;
    PARAM_RESULT GetParam(uint32_t index, float* value, std::wstring* text) override;
    PARAM_RESULT SetParam(uint32_t index, float value, std::wstring* text, uint32_t callerHandle, bool force,
                          bool notify, uint32_t blockId, bool noSend, bool forceNumeric) override;
    PARAM_RESULT CheckCaps(uint32_t index, float value, uint32_t blockId) override;
    uint32_t GetBlockID(int32_t index) override;
    PARAM_RESULT BlockParam(uint32_t index, uint32_t blockId) override;
    uint32_t SetVlParCallback(IVlParCallback* callback) override;
    bool ReleaseVlParCallback(uint32_t handle) override;
    IPpmCntl* GetPpmCntl() override;

    // IUnitParCallback: what the adapter reports reaches every listener, the writer included.
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override;
    tVlResult FlashResponse(uint32_t response, uint32_t action) override;

    // IGuiParams
    bool GetGuiProperties(uint32_t* count, PROP_STRUCT** props) override;
    bool GetConfigInfo(CONF_INFO** info, uint32_t* count) override;
    bool SetConfigInfo(CONF_INFO* info, uint32_t count) override;
    tVlResult GetPreset(uint32_t* size, uint8_t** data) override;
    tVlResult SetPreset(uint32_t size, uint8_t* data) override;
    tVlResult RestoreDefaults() override;
    tVlResult Synchronize(bool full) override;
    tVlResult Restart(bool hard) override;
    tVlResult Reload(bool full) override;
    tVlResult Identify(uint32_t on) override;
    tVlResult SetNetwork(NETWORK_PORTS port, bool dhcp, std::wstring address, std::wstring mask,
                         std::wstring gateway, std::wstring dns) override;
    tVlResult FlashProgram(uint32_t action, char* line) override;
    uint32_t SetFlProgCallback(IFlProgCallback* callback) override;
    bool ReleaseFlProgCallback(IFlProgCallback* callback) override;

private:
    IUnitParams* m_pAdapter = nullptr;  // not owned
    IPpmCntl* m_pPpmCntl = nullptr;     // not owned; null for serial units
    IUnitData* m_pUnitData = nullptr;   // not owned; where unit operations go
    IFlProgCallback* m_pFlProgCallback = nullptr;
    CCallbackRegistry<IVlParCallback> m_Listeners;
    IUnitLink* m_pLink = nullptr;  // not owned
    uint32_t m_nBlockCounter = 0;  // last block id handed out
};
