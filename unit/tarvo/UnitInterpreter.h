#pragma once
// The internal level of an older-family unit: one internal parameter per item of the unit's
// memory, with the addresses of its bytes and the controllers that carry them; the preset image
// (a copy of the unit's memory from the preset base on), the module records and the
// configuration. Abstract: the unit model supplies the layout and the encodings.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/IVlParams.h"
#include "shared/VlSerialRecords.h"
#include "unit/object/IUnitData.h"
#include "unit/tarvo/TarvoTables.h"

class CUnitAdapt;

// One internal parameter.
struct INT_PARAM {
    PARAM_DEF def;                     // channel = instance
    uint32_t bytes = 0;                // data bytes in the unit's memory
    std::vector<uint8_t> addresses;    // one unit address per data byte
    std::vector<uint8_t> controllers;  // per byte: its controller (255 none; 0 without a table)
    uint8_t ctl = TarvoTables::kNoTable;
    bool present = false;          // offered by the unit (the model's UpdateCaps)
    std::vector<uint8_t> choices;  // enumerations: non-zero where the unit offers the index
};

// One configuration entry with its own four data bytes.
struct CONF_ENTRY {
    uint8_t code = 0;
    uint8_t data[4] = {0, 0, 0, 0};
};

class CUnitInterpreter {
public:
    static constexpr uint32_t MATCH_ROOM = 16;
    static constexpr uint32_t NO_PARAM = 0xFFFFFFFFu;

    virtual ~CUnitInterpreter();

    bool Initialize(UNIT_IDENTITY* pIdentity);
    bool Terminate();
    // Adds instance nInstance of a row at internal index nIndex (false beyond the count).
    bool AddParam(uint32_t nIndex, const TarvoTables::PARAM_MAP* pRow, uint32_t nInstance);
    bool FindParameter(uint32_t id, uint32_t nInstance, uint32_t* pIndex) const;
    bool GetParamDef(uint32_t nIndex, PARAM_DEF* pDef) const;
    PARAM_RESULT CheckCaps(uint32_t nIndex, float value) const;
    bool PresetToFloat(uint32_t nIndex, float* pValue);
    // The internal parameters that one control change reaches (the list lives here until the
    // next call) and the unit address it carries.
    bool CmdToIndex(const uint8_t* pMessage, uint32_t* pCount, uint32_t** ppList, uint32_t* pAddress);
    PARAM_RESULT ProcessUnitData(UNIT_DATA_TYPES kind, const uint8_t* pData, uint32_t nLength);

    // The unit's name as the unit keeps it: its first name-length characters, each one the
    // name's frame cannot carry (anything but printable ASCII) as '?'. Other texts unchanged.
    std::wstring KeptText(uint32_t nIndex, const std::wstring& text) const;

    uint32_t NumParams() const { return m_nParams; }
    INT_PARAM* Param(uint32_t nIndex) { return nIndex < m_vParams.size() ? &m_vParams[nIndex] : nullptr; }
    uint32_t PresetSize() const { return static_cast<uint32_t>(m_vPreset.size()); }
    uint32_t PresetBase() const { return m_nPresetBase; }
    uint8_t* PresetImage() { return m_vPreset.empty() ? nullptr : m_vPreset.data(); }
    PROP_STRUCT* Properties(uint32_t* pCount);
    CONF_INFO* ConfigInfo(uint32_t* pCount);
    const UNIT_IDENTITY& Identity() const { return m_Identity; }
    void SetOwner(CUnitAdapt* pOwner) { m_pOwner = pOwner; }

    // The model's operations.
    virtual bool InitNumParams() = 0;  // sets m_nParams and m_nMapRows
    virtual bool InitParams() = 0;     // preset layout, control tables, AddParam for every instance
    virtual bool SetProperties(UNIT_IDENTITY* pIdentity, PROP_STRUCT* pList, uint32_t nCount) = 0;
    virtual bool UpdateCaps() = 0;
    virtual bool DataToFloat(uint32_t nIndex, const uint8_t* pBytes, float* pValue) = 0;
    virtual PARAM_RESULT GenerateData(uint32_t nIndex, float value, std::wstring* pText, bool bSend) = 0;

protected:
    CUnitAdapt* m_pOwner = nullptr;
    UNIT_IDENTITY m_Identity{};
    std::vector<PROP_STRUCT> m_vProps;
    bool m_bHaveProps = false;  // the unit described itself (possibly without any module)
    std::vector<CONF_ENTRY> m_vConfig;
    std::vector<CONF_INFO> m_vConfigInfo;  // views of m_vConfig handed out
    uint32_t m_nParams = 0;
    uint32_t m_nPresetBase = 0;
    std::vector<uint8_t> m_vPreset;
    std::vector<INT_PARAM> m_vParams;
    std::vector<uint32_t> m_vMatch;
    uint32_t m_nMapRows = 0;
    const TarvoTables::PARAM_MAP* m_pParamMap = nullptr;
    std::vector<const uint32_t*> m_vCtlTables;  // one table of 128 addresses per MIDI channel
    uint32_t m_nNameParam = NO_PARAM;
    uint32_t m_nNameLength = 0;
    uint32_t m_nUnitIdParam = NO_PARAM;
    uint32_t m_nLastUnitId = 0;
};
