#pragma once
// A profile whose monitor runs on a fake main unit: sets, containers and monitors built through
// the group interface, rows written as the GUI writes them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/profile/ProfileTestSupport.h"
#include "tests/support/CFakeMainUnit.h"

using Changes = std::vector<std::string>;

class CMonProfile : public CProfileFixtureBase {
public:
    // As in the application: the profile goes before the units it was attached to.
    ~CMonProfile() { m_pProf.reset(); }

    // Binds the main unit and switches the monitor on.
    CFakeMainUnit& Start(const MAIN_UNIT_SPEC& spec = MAIN_UNIT_SPEC())
    {
        // Earlier main units stay listed (and alive).
        m_vMainUnits.push_back(std::make_unique<CFakeMainUnit>(spec));
        m_pUnit = m_vMainUnits.back().get();
        m_Invent.AddConnectedUnit(spec.serial, spec.type, static_cast<int32_t>(spec.unitId), VL_STATUS_READY,
                                  m_pUnit);
        std::wstring key = spec.serial;
        EXPECT_EQ(Groups().SetMainUnit(key, false, 0), VL_OK);
        EXPECT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
        EXPECT_TRUE(Mon().IsActive());
        return *m_pUnit;
    }

    // A set of unit channels; for "Multi" one element per port.
    uint32_t Set(uint32_t type, uint32_t fmt, const std::vector<uint32_t>& ports)
    {
        const uint32_t id = Groups().AddGroup(L"set", type, fmt, 0, GROUP_MODE_NONE, -1, false);
        for (uint32_t i = 0; i < ports.size(); ++i) {
            GROUP_ELEM el;
            el.kind = ELEM_KIND_CHANNEL;
            el.ref = ports[i];
            if (fmt == FORMAT_MULTI)
                Groups().AddElement(id, &el, false);
            else
                Groups().SetElement(id, static_cast<int32_t>(i), &el, false);
        }
        return id;
    }
    uint32_t Container(uint32_t type, uint32_t mode, uint32_t num, const std::vector<uint32_t>& refs)
    {
        const uint32_t id = Groups().AddGroup(L"c", type, 0, 0, mode, static_cast<int32_t>(num), false);
        for (uint32_t ref : refs) {
            GROUP_ELEM el;
            el.kind = ELEM_KIND_GROUP;
            el.ref = ref;
            Groups().AddElement(id, &el, false);
        }
        return id;
    }
    // A monitor of one speaker set fed by its source sets.
    void Monitor(uint32_t num, const std::vector<uint32_t>& sources, uint32_t speakers,
                 uint32_t mode = GROUP_MODE_SWITCHED)
    {
        m_aSrc[num] = Container(GROUP_TYPE_SOURCES, mode, num, sources);
        m_aMon[num] = Container(GROUP_TYPE_MONITOR, GROUP_MODE_MONITOR, num, {speakers});
    }

    PARAM_RESULT SetIndex(uint32_t index, float value)
    {
        return Mon().SetParam(index, value, nullptr, 0, false, false, 0, false, false);
    }
    PARAM_RESULT SetMon(uint32_t id, uint32_t num, float value) { return SetIndex(Index(id, num), value); }
    // "Element Phase" is never present: the editor sets it with force.
    PARAM_RESULT SetElem(uint32_t grID, uint32_t elem, uint32_t par, float value)
    {
        return Mon().SetParam(ElemIndex(grID, elem, par), value, nullptr, 0, par == ELEM_PAR_PHASE, false, 0,
                              false, false);
    }
    float Counter(uint32_t id) { return Read(Index(id, 0)); }

    std::vector<std::unique_ptr<CFakeMainUnit>> m_vMainUnits;
    CFakeMainUnit* m_pUnit = nullptr;
    uint32_t m_aSrc[16] = {};
    uint32_t m_aMon[16] = {};
};

class MonProcessing : public CMonProfile, public testing::Test {};
