#pragma once
// A small stand-in for the monitor profile (IVlProfMan + IVlGroups) for tests of the code that
// reads it: a group table the test fills, a format table, the monitor processing as a
// CFakeVlParams, and the 16-place group registry. Group edits behave as the model's for the
// notifications their readers rely on; operations a reader has no business calling are
// recorded in m_vUnmodelled and answer failure.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/CallbackRegistry.h"
#include "shared/VlProfile.h"
#include "tests/support/CFakeVlParams.h"

class CFakeVlProfile : public IVlProfMan, public IVlGroups {
public:
    CFakeVlProfile() = default;
    virtual ~CFakeVlProfile();
    CFakeVlProfile(const CFakeVlProfile&) = delete;
    CFakeVlProfile& operator=(const CFakeVlProfile&) = delete;

    // The monitor processing's parameters (GetProfParams of profile 0).
    CFakeVlParams& Monitor() { return m_Monitor; }
    // The main unit's parameters and key (GetMainUnitParams, GetMainUnit).
    void SetMainUnit(const std::wstring& key, IVlParams* pParams, uint32_t blockId);
    // Formats GetFormats hands out.
    void AddFormatRecord(const CHAN_FRM& frm) { m_vFormats.push_back(frm); }
    // Appends elements of one kind (words 0..2), silently.
    void AddElements(uint32_t grID, uint32_t kind, const std::vector<uint32_t>& vRefs);
    // Tells the group listeners, as the model does after a change.
    void FireGroupChanged(uint32_t reason, int32_t grID, int32_t element);
    void FireProfileChanged(uint32_t reason);

    // IVlProfMan
    tVlResult EnableMonitor(tProfiles profile, bool enable, bool reset) override;
    tVlResult FreezeMon(tProfiles profile, bool freeze) override;
    bool IsMonitorEnabled(tProfiles profile) override { return profile == 0 && m_bMonitorOn; }
    IVlParams* GetProfParams(tProfiles profile) override { return profile == 0 ? &m_Monitor : nullptr; }
    IVlGroups* GetGroups() override { return this; }
    IVlPultConfig* GetPultConfig() override { return m_pPultConfig; }

    // IVlGroups
    tVlResult SetMainUnit(std::wstring& key, bool pultPlace, int32_t place) override;
    tVlResult RemovePult(uint32_t place) override;
    std::wstring GetMainUnit() override { return m_sMainKey; }
    GROUP_DEF** GetGroupList(uint32_t* count) override;
    GROUP_DEF* GetGroup(uint32_t grID, uint32_t* index) override;
    GROUP_DEF* GetGroupByNum(uint32_t type, int32_t num) override;
    const CHAN_FRM* GetFormats(uint32_t* count) override;
    GROUP_DEF* NewFoldDown(const std::wstring& name, uint32_t fmtIn, uint32_t fmtOut) override;
    bool SetFoldDownDefaults(uint32_t grID) override;
    tVlResult SetGroupNum(uint32_t grID, int32_t num) override;
    uint32_t GetGroupElems(int32_t grID, GROUP_ELEM** elems) override;
    uint32_t AddGroup(const std::wstring& name, uint32_t type, uint32_t fmtIn, uint32_t fmtOut, uint32_t mode,
                      int32_t num, bool silent) override;
    uint32_t AddGroupDef(GROUP_DEF* def) override;
    uint32_t AddFormat(uint32_t chans, const std::wstring& name, const uint32_t* roles) override;
    bool RemoveFormat(int32_t fmt) override;
    bool SetFormatRole(int32_t fmt, uint32_t chans, const std::wstring& name, const uint32_t* roles) override;
    tVlResult RenameGroup(uint32_t grID, const std::wstring& name, bool silent) override;
    tVlResult SetGroupFormat(uint32_t grID, int32_t fmtIn, int32_t fmtOut, bool silent) override;
    tVlResult SetGroupMode(uint32_t grID, uint32_t mode, bool silent) override;
    tVlResult RemoveGroup(uint32_t grID, bool silent) override;
    uint32_t AddElement(uint32_t grID, const GROUP_ELEM* elem, bool silent) override;
    uint32_t SetElement(uint32_t grID, int32_t index, const GROUP_ELEM* elem, bool silent) override;
    tVlResult RemoveElementAt(uint32_t grID, int32_t index, bool silent) override;
    tVlResult RemoveSet(uint32_t grID, int32_t id, bool silent) override;
    tVlResult FindElement(uint32_t grID, int32_t id, uint32_t* index) override;
    tVlResult MoveElement(uint32_t grID, int32_t id, uint32_t to, bool silent) override;
    uint32_t AddXpoint(uint32_t grID, uint32_t elemIndex, int32_t xpoint) override;
    tVlResult RemoveXpoint(uint32_t grID, int32_t elemIndex, int32_t xpoint) override;
    uint32_t GetXpointCount(uint32_t grID, uint32_t elemIndex, bool* hasBand0, bool* hasBand1) override;
    XPOINT_DESC* GetXpointList(uint32_t grID, uint32_t elemIndex, uint32_t* count) override;
    std::vector<int32_t> GetUnusedGroups() override;
    tVlResult RemoveUnusedGroups() override;
    bool IsUsed(uint32_t id, int32_t kind, uint32_t* num, bool* active) override;
    bool IsAssignable(uint32_t grID, int32_t kind, int32_t id, GROUP_DEF* target, bool exclusive) override;
    uint32_t SetGrpCallback(IVlGrpCallback* callback) override { return m_GrpCallbacks.Add(callback); }
    bool ReleaseGrpCallback(int32_t handle) override { return m_GrpCallbacks.Release(handle); }
    IVlParams* GetMainUnitParams(uint32_t* blockId) override;
    uint32_t GetSumUsage(uint32_t* functionsUsed, uint32_t* functionsMax, uint32_t* inputsUsed,
                         uint32_t* inputsMax) override;

    CCallbackRegistry<IVlGrpCallback> m_GrpCallbacks;
    IVlPultConfig* m_pPultConfig = nullptr;
    bool m_bMonitorOn = false;
    std::vector<std::pair<bool, bool>> m_vFreezeMon;  // (profile 0, freeze) per FreezeMon call
    std::vector<std::string> m_vUnmodelled;           // names of calls the fake does not model

private:
    int FindIndex(uint32_t grID) const;
    tVlResult Unmodelled(const char* name);

    std::vector<GROUP_DEF*> m_vGroups;  // owned; DeleteGroupDef
    std::vector<CHAN_FRM> m_vFormats;
    CFakeVlParams m_Monitor;
    std::wstring m_sMainKey;
    IVlParams* m_pMainParams = nullptr;
    uint32_t m_nMainBlock = 0;
    uint32_t m_nNextId = 0;
};
