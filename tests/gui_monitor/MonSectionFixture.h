#pragma once
// The monitor section itself on an editor's frame over the real profile model. Profiles are
// built through the profile's groups: input and output sets on channels of the fake main unit
// (which plays the monitor unit, with meters), monitors with their source and fold-down lists.
// The editor sees the profile through a wrapper that records every write to the monitor
// processing and can refuse chosen ids.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/gui_monitor/MonFixture.h"

namespace montest {

struct MON_WRITE {
    uint32_t index;
    float value;
    bool hold;
    bool force;
    bool operator==(const MON_WRITE&) const = default;
};

class CRecordingProfile : public CRefusingProfile {
public:
    using CRefusingProfile::CRefusingProfile;
    PARAM_RESULT SetParam(uint32_t i, float v, std::wstring* t, uint32_t h, bool f, bool n, uint32_t b,
                          bool s, bool fn) override
    {
        m_vWrites.push_back({i, v, s, fn});
        return CRefusingProfile::SetParam(i, v, t, h, f, n, b, s, fn);
    }
    std::vector<MON_WRITE> m_vWrites;
};

class MonSectionFixture : public MonFixture {
protected:
    MonSectionFixture() : m_Recorder(m_pProf.get())
    {
        m_pEditorProf = &m_Recorder;
        m_pUnit->AddUnitRow(kPidPpmFeature, 0, 1.0f);
        m_pUnit->SetHasMeters(true);
        std::wstring key = m_pUnit->Spec().serial;
        Groups().SetMainUnit(key, false, 0);
    }
    ~MonSectionFixture() override
    {
        // The section leaves the recorder before it goes.
        Close();
    }

    uint32_t Set(const wchar_t* name, uint32_t type, uint32_t fmt, const std::vector<uint32_t>& channels)
    {
        return AddGroup(name, type, fmt, GROUP_MODE_NONE, -1, channels, ELEM_KIND_CHANNEL);
    }
    uint32_t FoldDown(const wchar_t* name)
    {
        GROUP_DEF* fd = Groups().NewFoldDown(name, 80, FORMAT_STEREO);
        const uint32_t id = fd ? Groups().AddGroupDef(fd) : VL_INVALID_ID;
        DeleteGroupDef(fd);
        return id;
    }
    // A monitor with its source list (and fold-down list when given); the first output is on.
    uint32_t Monitor(const wchar_t* name, int32_t num, const std::vector<uint32_t>& sources,
                     const std::vector<uint32_t>& outputs, const std::vector<uint32_t>& folds = {})
    {
        m_nSources =
            AddGroup(L"Sources", GROUP_TYPE_SOURCES, 0, GROUP_MODE_SWITCHED, num, sources, ELEM_KIND_GROUP);
        const uint32_t mon =
            AddGroup(name, GROUP_TYPE_MONITOR, 0, GROUP_MODE_MONITOR, num, outputs, ELEM_KIND_GROUP);
        if (!folds.empty())
            AddGroup(L"Folds", GROUP_TYPE_FOLDDOWNS, 0, GROUP_MODE_SWITCHED, num, folds, ELEM_KIND_GROUP);
        SetElem(mon, 0, ELEM_PAR_ACTIVE, 1.0f);
        return mon;
    }
    void EnableMonitor() { ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK); }

    uint32_t MonIndex(uint32_t id, uint32_t num = 0)
    {
        uint32_t i = ~0u;
        Mon().GetParamIndex(id, num, &i);
        return i;
    }
    void SetMon(uint32_t id, float v, uint32_t num = 0)
    {
        Mon().SetParam(MonIndex(id, num), v, nullptr, 0, false, false, 0, false, false);
    }

    // The editor with the real monitor section, as it opens.
    CHarnessEditor& OpenSection()
    {
        OpenEditor({.real = {SECTION_MONITOR}, .width = 1400, .height = 600, .pProf = m_pEditorProf});
        m_pEditor->ResizeParent(true);
        return *m_pEditor;
    }
    std::vector<std::string> Texts(CButArr* pArr) const
    {
        std::vector<std::string> v;
        for (uint32_t i = 0; pArr && i < pArr->GetNumButtons(); ++i)
            v.push_back(pArr->GetButton(i)->GetOffText());
        return v;
    }
    // The writes to the monitor processing since the mark.
    std::vector<MON_WRITE> Writes(size_t from) const
    {
        return {m_Recorder.m_vWrites.begin() + static_cast<std::ptrdiff_t>(from), m_Recorder.m_vWrites.end()};
    }
    size_t Mark() const { return m_Recorder.m_vWrites.size(); }

    CRecordingProfile m_Recorder;
    uint32_t m_nSources = 0;
};

}  // namespace montest
