#pragma once
// The external level of an older-family unit: the flat parameter table the facade sees, each
// entry linked to one or more internal parameters of the interpreter. A change on either side
// is carried to the other through the links; the unit model converts where one external value
// depends on several internal ones. Abstract: the model supplies the table and the conversions.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/IVlParams.h"
#include "unit/object/IUnitData.h"
#include "unit/object/IUnitParams.h"

class CUnitInterpreter;

// One external entry: its definition, set category and the internal parameters it is linked to.
struct EXT_ENTRY {
    PARAM_DEF def;
    PARAM_SET_CAT cat = PARAM_SET_NONE;
    std::vector<uint32_t> links;  // internal indices
};

class CUnitAdapt : public IUnitParams, public IUnitData {
public:
    static constexpr uint32_t NO_ENTRY = 0xFFFFFFFFu;

    CUnitAdapt() = default;
    ~CUnitAdapt() override;
    CUnitAdapt(const CUnitAdapt&) = delete;
    CUnitAdapt& operator=(const CUnitAdapt&) = delete;

    bool Initialize(IUnitDataCallback* pDataCallback, IUnitParCallback* pParCallback,
                    UNIT_IDENTITY* pIdentity);
    bool Terminate();

    // IUnitParams
    uint32_t GetNumberParams() override;
    PARAM_RESULT GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index) override;
    PARAM_RESULT GetParamDef(uint32_t index, PARAM_DEF* def) override;
    PARAM_RESULT GetSetCat(uint32_t index, PARAM_SET_CAT* cat) override;
    PARAM_RESULT GetParam(uint32_t index, float* value, std::wstring* text) override;
    PARAM_RESULT SetParam(uint32_t index, float value, std::wstring* text, bool force, bool dependent,
                          uint32_t blockId, bool noSend, bool forceNumeric) override;
    PARAM_RESULT CheckCaps(uint32_t index, float value, uint32_t blockId) override;
    bool BlockParam(uint32_t index, uint32_t blockId) override;
    uint32_t GetParamBlock(uint32_t index) override;
    bool GetUnitProperties(uint32_t* count, PROP_STRUCT** props) override;
    bool GetConfigInfo(CONF_INFO** info, uint32_t* count) override;
    bool SetConfigInfo(CONF_INFO* info, uint32_t count) override;
    tVlResult GetPreset(uint32_t* size, uint8_t** data) override;
    tVlResult SetPreset(uint32_t size, uint8_t* data) override;

    // IUnitData
    tVlResult ProcessUnitData(UNIT_DATA_TYPES kind, uint8_t* data, uint32_t length) override;
    bool DownloadPreset() override;
    bool SetProperties(UNIT_IDENTITY* identity, PROP_STRUCT* props, uint32_t count) override;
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

    // Carries a changed internal value (or text) to every external entry linked to it, except
    // nSkip; reports what changed. Returns 0.
    PARAM_RESULT UpdExtParam(uint32_t nInternal, uint32_t nSkip, float value, std::wstring* pText,
                             bool bForce, bool bReserved);

    IUnitDataCallback* DataCallback() const { return m_pDataCallback; }
    IUnitParCallback* ParCallback() const { return m_pParCallback; }

    // The model's operations.
    virtual bool InitParamInfo() = 0;
    virtual PARAM_RESULT DefaultString(uint32_t id, std::wstring* pText) = 0;
    virtual PARAM_RESULT IntToExt(uint32_t nExt, uint32_t nInt, float intValue, float* pExtValue,
                                  std::wstring* pText) = 0;
    // For each link position: the internal value and whether to leave that parameter alone.
    virtual PARAM_RESULT ExtToInt(uint32_t nExt, float value, float* pIntValues, bool* pSkip) = 0;
    virtual PARAM_RESULT CheckDynCaps(uint32_t nExt, float value) = 0;
    virtual PARAM_RESULT CheckExtCaps(uint32_t nExt, float value) = 0;
    virtual void GenCapsCb(uint32_t nExt, float previous) = 0;
    virtual void UpdParamLim(uint32_t nExt) = 0;
    virtual PARAM_RESULT GetModParam(uint32_t nExt, float* pValue, std::wstring* pText) = 0;
    virtual PARAM_RESULT SetSlaveParam(uint32_t nExt, float value, std::wstring* pText, bool bForce,
                                       uint32_t blockId) = 0;

protected:
    struct EXT_VALUE {
        float value = 0.0f;
        std::unique_ptr<std::wstring> text;  // text entries only
    };

    // Internal values for each link of an entry (ExtToInt), sized to its links.
    PARAM_RESULT LinkValues(uint32_t nExt, float value, std::vector<float>& values, std::vector<char>& skip);
    bool InternalSettable(uint32_t nInternal);

    IUnitDataCallback* m_pDataCallback = nullptr;  // not owned
    IUnitParCallback* m_pParCallback = nullptr;    // not owned
    CUnitInterpreter* m_pInterpreter = nullptr;    // part of the model object
    uint32_t m_nParams = 0;
    uint32_t m_nProtoRows = 0;
    std::vector<EXT_ENTRY> m_vEntries;
    std::vector<EXT_VALUE> m_vValues;
};
