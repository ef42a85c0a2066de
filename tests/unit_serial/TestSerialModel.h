#pragma once
// A small older-family unit model on the adapter framework, for the link, facade and framework
// tests. Six internal parameters on real unit addresses (so the serial peer's image follows
// them): an integer, a real in tenths, an enumeration, a reported on/off, the unit name and the
// unit ID. The external table has the family's 188 entries; six of them are linked, one more
// ("Enable Prop Page") is kept away from the facade, the rest are plain integers without links.
// It records every data block the link hands it.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "unit/serial/InitVersion.h"
#include "unit/table/KaloProtoTables.h"
#include "unit/tarvo/TarvoTables.h"
#include "unit/tarvo/UnitAdapt.h"
#include "unit/tarvo/UnitInterpreter.h"

namespace TestSerialModel {

// External ids of the linked entries, and their internal rows.
inline constexpr uint32_t kIdInt = 0x10040;   // internal 0: integer 0..3, address 25, controller 96
inline constexpr uint32_t kIdReal = 0x10048;  // internal 1: real 0..10 in tenths, address 98, controller 107
inline constexpr uint32_t kIdEnum = 0x20000;  // internal 2: enumeration 0..3, address 26, controller 97
inline constexpr uint32_t kIdStatus =
    0x80088;  // internal 3: reported on/off, address 246, channel 1 controller 97
inline constexpr uint32_t kIdName = kPidUnitName;  // internal 4: the unit name (no memory)
inline constexpr uint32_t kIdUnitId = kPidUnitId;  // internal 5: integer 0..99, address 5, controller 115
inline constexpr uint32_t kPresetBase = 18;
inline constexpr uint32_t kPresetSize = 195;

inline const std::wstring kNames[6] = {L"Int", L"Real", L"Enum", L"Status", L"Name", L"Id"};
inline const std::wstring kEmpty;
inline const std::wstring kLabels[4] = {L"A", L"B", L"C", L"D"};

inline PARAM_DEF Def(uint32_t id, uint32_t flags, uint32_t kind, float max, float step,
                     const std::wstring* name, const std::wstring* labels = nullptr)
{
    PARAM_DEF d;
    d.id = id;
    d.flags = flags;
    d.kind = kind;
    d.min = 0.0f;
    d.max = max;
    d.usableMin = 0.0f;
    d.usableMax = max;
    d.step = step;
    d.unit = &kEmpty;
    d.name = name;
    d.labels = labels;
    return d;
}

inline const TarvoTables::PARAM_MAP kMap[6] = {
    {Def(0, 1, PARAM_KIND_INT, 3, 1, &kNames[0]), 25, 1, 0},
    {Def(1, 1, PARAM_KIND_REAL, 10, 0.1f, &kNames[1]), 98, 1, 0},
    {Def(2, 1, PARAM_KIND_ENUM, 3, 1, &kNames[2], kLabels), 26, 1, 0},
    {Def(3, 0x100001, PARAM_KIND_ONOFF, 1, 1, &kNames[3]), 246, 1, 1},
    {Def(4, 1, PARAM_KIND_TEXT, 1, 0, &kNames[4]), TarvoTables::kNoAddress, 0, TarvoTables::kNoTable},
    {Def(5, 1, PARAM_KIND_INT, 99, 1, &kNames[5]), 5, 1, 0},
};

class CInterp : public CUnitInterpreter {
public:
    bool InitNumParams() override
    {
        m_nParams = 6;
        m_nMapRows = 6;
        return true;
    }
    bool InitParams() override
    {
        m_pParamMap = kMap;
        m_nPresetBase = kPresetBase;
        m_vPreset.assign(kPresetSize, 0);
        m_vCtlTables = {TarvoTables::aMidiCntl, TarvoTables::aEventCntl};
        for (uint32_t i = 0; i < 6; ++i)
            AddParam(i, &kMap[i], 0);
        m_nNameParam = 4;
        m_nNameLength = 12;
        m_nUnitIdParam = 5;
        return true;
    }
    bool SetProperties(UNIT_IDENTITY* pIdentity, PROP_STRUCT* pList, uint32_t nCount) override
    {
        if (pIdentity)
            m_Identity = *pIdentity;
        m_vProps.assign(pList, pList + nCount);
        for (PROP_STRUCT& p : m_vProps)
            p.name = TarvoTables::ModuleName(p.moduleId);
        return UpdateCaps();
    }
    bool UpdateCaps() override
    {
        for (INT_PARAM& p : m_vParams) {
            p.present = true;
            for (uint8_t& c : p.choices)
                c = 1;
        }
        // The unit never offers the last enumeration index.
        if (!m_vParams[2].choices.empty())
            m_vParams[2].choices.back() = 0;
        return true;
    }
    bool DataToFloat(uint32_t nIndex, const uint8_t* pBytes, float* pValue) override
    {
        *pValue = m_vParams[nIndex].def.kind == PARAM_KIND_REAL ? pBytes[0] / 10.0f : pBytes[0];
        return true;
    }
    PARAM_RESULT GenerateData(uint32_t nIndex, float value, std::wstring* pText, bool bSend) override
    {
        INT_PARAM& p = m_vParams[nIndex];
        IUnitDataCallback* pLink = m_pOwner ? m_pOwner->DataCallback() : nullptr;
        if (p.def.kind == PARAM_KIND_TEXT) {
            uint8_t name[12] = {};
            for (size_t i = 0; pText && i < pText->size() && i < 12; ++i)
                name[i] = static_cast<uint8_t>((*pText)[i] & 0x7F);
            if (bSend && pLink)
                pLink->SendData(UNIT_DATA_MESSAGE, name, 12);
            return PR_DONE;
        }
        const float scaled = p.def.kind == PARAM_KIND_REAL ? value * 10.0f : value;
        const uint8_t b = static_cast<uint8_t>(std::lround(scaled) & 0x7F);
        for (uint8_t a : p.addresses)
            if (a >= m_nPresetBase && a < m_nPresetBase + m_vPreset.size())
                m_vPreset[a - m_nPresetBase] = b;
        if (bSend && pLink && !p.controllers.empty()) {
            uint8_t message[3] = {p.ctl, p.controllers[0], b};
            pLink->SendData(UNIT_DATA_CONTROL, message, 3);
        }
        return PR_DONE;
    }
};

struct SBlock {
    UNIT_DATA_TYPES kind;
    std::vector<uint8_t> bytes;
};

class CModel : public CUnitAdapt {
public:
    std::vector<SBlock> m_vBlocks;  // every block the link handed over
    int m_nSlaveCalls = 0;

    CModel()
    {
        m_pInterpreter = &m_Interp;
        m_Interp.SetOwner(this);
    }
    CInterp& Interp() { return m_Interp; }

    tVlResult ProcessUnitData(UNIT_DATA_TYPES kind, uint8_t* data, uint32_t length) override
    {
        m_vBlocks.push_back({kind, std::vector<uint8_t>(data, data + length)});
        return CUnitAdapt::ProcessUnitData(kind, data, length);
    }

    bool InitParamInfo() override
    {
        uint32_t e = 0;
        for (const KaloTables::PARAM_PROTO& row : KaloTables::UnitParamProto) {
            const uint32_t n = KaloTables::OlderInstances(row.olderCode);
            for (uint32_t ch = 0; ch < n; ++ch, ++e) {
                EXT_ENTRY& entry = m_vEntries[e];
                entry.def = Def(row.id, row.olderCode, PARAM_KIND_INT, 1, 1, &kEmpty);
                entry.cat = PARAM_SET_SETTINGS;
                const uint32_t internal = Linked(row.id);
                if (internal != NO_ENTRY) {
                    entry.def = kMap[internal].def;
                    entry.links = {internal};
                } else if (row.id == kPidEnablePropPage) {
                    entry.def = Def(row.id, 0x800001, PARAM_KIND_ENUM, 2, 1, &kEmpty);
                    entry.def.def = 2.0f;
                }
                entry.def.id = row.id;
                entry.def.channel = ch;
            }
        }
        return e == m_nParams;
    }
    PARAM_RESULT DefaultString(uint32_t, std::wstring* pText) override
    {
        pText->clear();
        return PR_DONE;
    }
    PARAM_RESULT IntToExt(uint32_t, uint32_t, float, float*, std::wstring*) override { return PR_DONE; }
    PARAM_RESULT ExtToInt(uint32_t nExt, float value, float* pIntValues, bool* pSkip) override
    {
        for (size_t k = 0; k < m_vEntries[nExt].links.size(); ++k) {
            pIntValues[k] = value;
            pSkip[k] = false;
        }
        return PR_DONE;
    }
    // The top of the real's range has no effect in this model's present configuration.
    PARAM_RESULT CheckDynCaps(uint32_t nExt, float value) override
    {
        return m_vEntries[nExt].def.id == kIdReal && value >= 9.5f ? PR_NO_EFFECT_PARAM : PR_DONE;
    }
    PARAM_RESULT CheckExtCaps(uint32_t nExt, float value) override
    {
        const PARAM_DEF& d = m_vEntries[nExt].def;
        return value >= d.min && value <= d.max ? PR_DONE : PR_OUT_OF_RANGE;
    }
    void GenCapsCb(uint32_t, float) override {}
    void UpdParamLim(uint32_t) override {}
    PARAM_RESULT GetModParam(uint32_t, float*, std::wstring*) override { return PR_DONE; }
    PARAM_RESULT SetSlaveParam(uint32_t, float, std::wstring*, bool, uint32_t) override
    {
        ++m_nSlaveCalls;
        return PR_DONE;
    }

private:
    static uint32_t Linked(uint32_t id)
    {
        const uint32_t ids[6] = {kIdInt, kIdReal, kIdEnum, kIdStatus, kIdName, kIdUnitId};
        for (uint32_t i = 0; i < 6; ++i)
            if (ids[i] == id)
                return i;
        return NO_ENTRY;
    }

    CInterp m_Interp;
};

// Makes every serial unit of this process use the model while it lives; remembers the last one.
class CModelFactory {
public:
    CModelFactory()
    {
        m_Previous = CInitVersion::SetFactory([this](PROP_STRUCT* pProcessor) {
            ++m_nMade;
            m_bHadProcessor = pProcessor != nullptr;
            m_pLast = new CModel();
            return m_pLast;
        });
    }
    ~CModelFactory() { CInitVersion::SetFactory(m_Previous); }
    CModelFactory(const CModelFactory&) = delete;
    CModelFactory& operator=(const CModelFactory&) = delete;

    int m_nMade = 0;
    bool m_bHadProcessor = false;
    CModel* m_pLast = nullptr;  // owned by the link that asked for it

private:
    CInitVersion::tFactory m_Previous;
};

}  // namespace TestSerialModel
