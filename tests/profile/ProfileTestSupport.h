/*
 * Shared helpers for the profile tests: recorders that append every group, profile or parameter
 * callback to a vector so a test can compare whole sequences, a master stub that logs its freeze
 * and start calls as strings, and builders for fake units with boards. CProfileFixtureBase owns a
 * fake inventory and the fake units it lists, builds a CProfileManager over that inventory and
 * registers a group recorder in its constructor. A test then adds units through AddUnit and reads
 * the monitor through Read, Index and ElemIndex.
 */
#pragma once
// Listeners and units shared by the profile tests.
#include <memory>
#include <string>
#include <vector>

#include "app/profile/model/CProfileManager.h"
#include "app/profile/processing/CMonProcProf.h"
#include "shared/BoardParts.h"
#include "shared/VlRoots.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/support/CFakeVlParams.h"
#include "tests/support/FakeUnitRows.h"

// One recorded group-listener call; the defaulted equality lets a test compare a whole event
// vector against an expected one with EXPECT_EQ.
struct GRP_EVENT {
    bool profile = false;  // ProfileChanged rather than GroupChanged
    uint32_t reason = 0;
    int32_t id = 0;  // group ID, or the profile
    // Stays -1 for profile events, matching what CGrpRecorder stores for ProfileChanged.
    int32_t element = -1;
    bool operator==(const GRP_EVENT&) const = default;
};

// The id is cast to int32_t so it compares equal with the signed grID that GroupChanged records.
inline GRP_EVENT GroupEvent(uint32_t reason, uint32_t id, int32_t element = -1)
{
    return {false, reason, static_cast<int32_t>(id), element};
}
// The profile defaults to 0, and the element is -1 as CGrpRecorder records it for ProfileChanged.
inline GRP_EVENT ProfileEvent(uint32_t reason, int32_t profile = 0)
{
    return {true, reason, profile, -1};
}

class CGrpRecorder : public IVlGrpCallback {
public:
    tVlResult GroupChanged(uint32_t reason, int32_t grID, int32_t element) override
    {
        m_vEvents.push_back({false, reason, grID, element});
        return VL_OK;
    }
    tVlResult ProfileChanged(uint32_t reason, tProfiles profile) override
    {
        // The profile is cast so both kinds of event share the id field.
        m_vEvents.push_back({true, reason, static_cast<int32_t>(profile), -1});
        return VL_OK;
    }
    std::vector<GRP_EVENT> m_vEvents;
};

struct PAR_EVENT {
    uint32_t reason;
    uint32_t index;
    float value;
};

class CParRecorder : public IVlParCallback {
public:
    // The wide-string argument is ignored; only reason, index and value are kept.
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring*) override
    {
        m_vEvents.push_back({reason, index, value});
        return VL_OK;
    }
    // Linear scan that matches reason and index only, so any value counts, and a repeated report
    // still gives true.
    bool Heard(uint32_t reason, uint32_t index) const
    {
        for (const PAR_EVENT& e : m_vEvents)
            if (e.reason == reason && e.index == index)
                return true;
        return false;
    }
    std::vector<PAR_EVENT> m_vEvents;
};

// Initialize and Terminate succeed without doing anything; only the freeze and start calls are
// logged, in call order.
class CRecordingEuCon : public CEuConMaster {
public:
    bool Initialize(IVlInvent*, IVlProfMan*, void*) override { return true; }
    bool Terminate() override { return true; }
    // Returns the previous frozen state: FreezeNode(1) then FreezeNode(0) from the start returns
    // false then true and logs "FreezeNode(1)", "FreezeNode(0)".
    bool FreezeNode(bool bFreeze) override
    {
        m_vCalls.push_back(std::string("FreezeNode(") + (bFreeze ? "1)" : "0)"));
        const bool was = m_bNodeFrozen;
        m_bNodeFrozen = bFreeze;
        return was;
    }
    bool FreezeMon(bool bFreeze) override
    {
        m_vCalls.push_back(std::string("FreezeMon(") + (bFreeze ? "1)" : "0)"));
        return true;
    }
    bool StartMon(bool bStart) override
    {
        m_vCalls.push_back(std::string("StartMon(") + (bStart ? "1)" : "0)"));
        return true;
    }
    std::vector<std::string> m_vCalls;
    bool m_bNodeFrozen = false;
};

// A board for a slot: part number of a kind.
inline SUnitBoard Board(uint32_t slot, VL_BOARD_KIND kind)
{
    SUnitBoard b;
    b.partNumber = BoardPartW(kind);
    b.slot = slot;
    // MakeUnit turns this count into the slot's hardware status, so a board made here reads as
    // 1.0.
    b.count = 1;
    return b;
}

// A unit's parameters as the profile reads them: type, serial, unit ID and boards.
inline std::unique_ptr<CFakeVlParams> MakeUnit(const std::wstring& serial, const std::wstring& type,
                                               uint32_t unitId, const std::vector<SUnitBoard>& boards = {})
{
    auto p = std::make_unique<CFakeVlParams>();
    AddUnitIdentity(*p, type, serial, static_cast<float>(unitId));
    // Every slot gets a status row and a type text, so an empty slot reads 0 with an empty part
    // number. If two boards name the same slot, the later one wins.
    for (uint32_t slot = 0; slot < CProfileManager::BOARD_SLOTS; ++slot) {
        float present = 0.0f;
        std::wstring part;
        for (const SUnitBoard& b : boards)
            if (b.slot == slot) {
                present = static_cast<float>(b.count);
                part = b.partNumber;
            }
        p->AddUnitRow(kPidModuleHwStatus, slot, present);
        p->AddUnitText(kPidModuleType, slot, part);
    }
    p->AddUnitRow(kPidActSampleRate, 0, 1.0f);
    return p;
}

// A profile manager over a fake inventory, with a recording group listener.
class CProfileFixtureBase {
public:
    // m_vEdited is declared before m_pProf, so it already exists when the edit lambda is handed to
    // the manager. Each bool passed to that lambda is appended there.
    CProfileFixtureBase()
        : m_pProf(std::make_unique<CProfileManager>(
              &m_Invent, &m_Invent, [] {}, [this](bool b) { m_vEdited.push_back(b); }))
    {
        m_hRec = m_pProf->SetGrpCallback(&m_Rec);
    }

    // A connected unit listed by the inventory with the given status.
    CFakeVlParams* AddUnit(const std::wstring& serial, const std::wstring& type, uint32_t unitId,
                           VL_STATUS status, const std::vector<SUnitBoard>& boards = {})
    {
        // m_vUnits owns the fake parameters, while the inventory is handed only the raw pointer,
        // so the fake lives as long as the fixture.
        m_vUnits.push_back(MakeUnit(serial, type, unitId, boards));
        m_Invent.AddConnectedUnit(serial, type, static_cast<int32_t>(unitId), status, m_vUnits.back().get());
        return m_vUnits.back().get();
    }

    CMonProcProf& Mon() { return *m_pProf->GetMonProc(); }
    IVlGroups& Groups() { return *m_pProf->GetGroups(); }

    float Read(uint32_t index)
    {
        // This value is returned if GetParam does not write through the pointer.
        float v = -999.0f;
        Mon().GetParam(index, &v, nullptr);
        return v;
    }
    uint32_t Index(uint32_t id, uint32_t channel)
    {
        uint32_t i = 0;
        Mon().GetParamIndex(id, channel, &i);
        return i;
    }
    uint32_t ElemIndex(uint32_t grID, uint32_t elem, uint32_t par)
    {
        GROUP_DEF* g = Groups().GetGroup(grID, nullptr);
        // Returns ~0u when the group is not found or the element index is past numElems.
        return g && elem < g->numElems ? g->elems[elem].aParIdx[par] : ~0u;
    }

    CFakeVlInvent m_Invent;
    std::vector<std::unique_ptr<CFakeVlParams>> m_vUnits;
    std::vector<bool> m_vEdited;
    std::unique_ptr<CProfileManager> m_pProf;
    CGrpRecorder m_Rec;
    uint32_t m_hRec = 0;
};
