/*
 * Both recorders append in call order and never clear themselves, so tests clear m_vSent, m_vConf
 * and m_vChanges before the step they check. Controls and Indices then filter what was recorded by
 * block kind or by report reason. Mod fills in the module records that SetProperties takes.
 */
#pragma once
// What an older-family unit model sends to its link and reports to the facade, recorded, and
// the module records the tests describe a unit with.
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "shared/IVlParams.h"
#include "shared/VlSerialRecords.h"
#include "unit/object/IUnitData.h"
#include "unit/object/IUnitParams.h"

typedef std::vector<uint8_t> tBytes;

struct CLinkRecorder : IUnitDataCallback {
    std::vector<std::pair<UNIT_DATA_TYPES, tBytes>> m_vSent;
    std::vector<bool> m_vConf;
    bool SendData(UNIT_DATA_TYPES kind, uint8_t* data, uint32_t length) override
    {
        // Copies the bytes and always reports success, so the model never sees a failed send.
        m_vSent.emplace_back(kind, tBytes(data, data + length));
        return true;
    }
    // Stores one entry per validity report, in order; tests check the last.
    void ConfStat(bool valid) override { m_vConf.push_back(valid); }
    // Control changes only, as (controller, value).
    std::vector<std::pair<int, int>> Controls() const
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& s : m_vSent)
            if (s.first == UNIT_DATA_CONTROL)
                out.emplace_back(s.second[1], s.second[2]);
        return out;
    }
};

struct CFacadeRecorder : IUnitParCallback {
    std::vector<std::tuple<uint32_t, uint32_t, float>> m_vChanges;  // reason, index, value
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring*) override
    {
        m_vChanges.emplace_back(reason, index, value);
        return VL_OK;
    }
    tVlResult FlashResponse(uint32_t, uint32_t) override { return VL_OK; }
    // Gives the distinct indices reported for one reason; repeats and order are lost.
    std::set<uint32_t> Indices(uint32_t reason) const
    {
        std::set<uint32_t> out;
        for (const auto& c : m_vChanges)
            if (std::get<0>(c) == reason)
                out.insert(std::get<1>(c));
        return out;
    }
};

// Builds a record for a module id, with variant 0x20 and version 1.0 unless they are given.
inline PROP_STRUCT Mod(uint8_t id, uint8_t variant = 0x20, uint8_t major = 1, uint8_t minor = 0)
{
    PROP_STRUCT p;
    p.moduleId = id;
    p.variant = variant;
    p.verMajor = major;
    p.verMinor = minor;
    return p;
}
