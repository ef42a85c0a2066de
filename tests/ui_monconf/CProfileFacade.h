/*
 * Forwards every IVlProfMan and IVlGroups call to one CProfileManager held by reference, except
 * where test-set fields replace its answers. GetGroups hands out the facade itself, so group calls
 * made through the profile manager come back here. GetGroupList appends the m_vExtra groups after
 * the profile's own, and GetGroup checks them first by ID. MoveElement counts its calls in
 * m_nMoveCalls before forwarding, and GetSumUsage reports the four fields instead of the profile's
 * figures. The wrapped manager must outlive the facade.
 */
#pragma once
// The real profile behind its two interfaces, with what the real one never hands out played
// here: summing figures beyond the unit's (the monitor processing never counts more sums than
// the unit has) and groups the profile would refuse (numbers 16 and above), listed after the
// profile's own.
#include <vector>

#include "app/profile/model/CProfileManager.h"

class CProfileFacade : public IVlProfMan, public IVlGroups {
public:
    explicit CProfileFacade(CProfileManager& prof) : m_P(prof) {}

    // The maxima 32 and 256 are the figures the editor's shortage warnings quote; tests raise the
    // used counts past them.
    uint32_t m_nFuncUsed = 0, m_nFuncMax = 32, m_nInUsed = 0, m_nInMax = 256;
    // Groups listed and found after the profile's own; nothing here passes them to the profile, so
    // its other calls do not know them.
    std::vector<GROUP_DEF> m_vExtra;
    int m_nMoveCalls = 0;

    tVlResult EnableMonitor(tProfiles p, bool e, bool r) override { return m_P.EnableMonitor(p, e, r); }
    tVlResult FreezeMon(tProfiles p, bool f) override { return m_P.FreezeMon(p, f); }
    bool IsMonitorEnabled(tProfiles p) override { return m_P.IsMonitorEnabled(p); }
    IVlParams* GetProfParams(tProfiles p) override { return m_P.GetProfParams(p); }
    IVlGroups* GetGroups() override { return this; }
    IVlPultConfig* GetPultConfig() override { return m_P.GetPultConfig(); }

    tVlResult SetMainUnit(std::wstring& k, bool b, int32_t p) override { return m_P.SetMainUnit(k, b, p); }
    tVlResult RemovePult(uint32_t p) override { return m_P.RemovePult(p); }
    std::wstring GetMainUnit() override { return m_P.GetMainUnit(); }
    // Rebuilds m_vList on each call and returns its data, so the array stays valid only until the
    // next call; its entries point into m_vExtra as well, so growing m_vExtra can move the groups
    // they point to.
    GROUP_DEF** GetGroupList(uint32_t* c) override
    {
        // The profile always gets a count to fill; a null count pointer from the caller is handled
        // below instead of being passed on.
        uint32_t n = 0;
        GROUP_DEF** pp = m_P.GetGroupList(&n);
        m_vList.assign(pp, pp + n);
        for (GROUP_DEF& g : m_vExtra)
            m_vList.push_back(&g);
        if (c)
            *c = static_cast<uint32_t>(m_vList.size());
        return m_vList.data();
    }
    GROUP_DEF* GetGroup(uint32_t g, uint32_t* i) override
    {
        // An extra group shadows a profile group of the same ID, and a match leaves *i untouched.
        for (GROUP_DEF& e : m_vExtra)
            if (e.grID == g)
                return &e;
        return m_P.GetGroup(g, i);
    }
    GROUP_DEF* GetGroupByNum(uint32_t t, int32_t n) override { return m_P.GetGroupByNum(t, n); }
    const CHAN_FRM* GetFormats(uint32_t* c) override { return m_P.GetFormats(c); }
    GROUP_DEF* NewFoldDown(const std::wstring& n, uint32_t i, uint32_t o) override
    {
        return m_P.NewFoldDown(n, i, o);
    }
    bool SetFoldDownDefaults(uint32_t g) override { return m_P.SetFoldDownDefaults(g); }
    tVlResult SetGroupNum(uint32_t g, int32_t n) override { return m_P.SetGroupNum(g, n); }
    uint32_t GetGroupElems(int32_t g, GROUP_ELEM** e) override { return m_P.GetGroupElems(g, e); }
    uint32_t AddGroup(const std::wstring& n, uint32_t t, uint32_t i, uint32_t o, uint32_t m, int32_t num,
                      bool s) override
    {
        return m_P.AddGroup(n, t, i, o, m, num, s);
    }
    uint32_t AddGroupDef(GROUP_DEF* d) override { return m_P.AddGroupDef(d); }
    uint32_t AddFormat(uint32_t c, const std::wstring& n, const uint32_t* r) override
    {
        return m_P.AddFormat(c, n, r);
    }
    bool RemoveFormat(int32_t f) override { return m_P.RemoveFormat(f); }
    bool SetFormatRole(int32_t f, uint32_t c, const std::wstring& n, const uint32_t* r) override
    {
        return m_P.SetFormatRole(f, c, n, r);
    }
    tVlResult RenameGroup(uint32_t g, const std::wstring& n, bool s) override
    {
        return m_P.RenameGroup(g, n, s);
    }
    tVlResult SetGroupFormat(uint32_t g, int32_t i, int32_t o, bool s) override
    {
        return m_P.SetGroupFormat(g, i, o, s);
    }
    tVlResult SetGroupMode(uint32_t g, uint32_t m, bool s) override { return m_P.SetGroupMode(g, m, s); }
    tVlResult RemoveGroup(uint32_t g, bool s) override { return m_P.RemoveGroup(g, s); }
    uint32_t AddElement(uint32_t g, const GROUP_ELEM* e, bool s) override { return m_P.AddElement(g, e, s); }
    uint32_t SetElement(uint32_t g, int32_t i, const GROUP_ELEM* e, bool s) override
    {
        return m_P.SetElement(g, i, e, s);
    }
    tVlResult RemoveElementAt(uint32_t g, int32_t i, bool s) override { return m_P.RemoveElementAt(g, i, s); }
    tVlResult RemoveSet(uint32_t g, int32_t i, bool s) override { return m_P.RemoveSet(g, i, s); }
    tVlResult FindElement(uint32_t g, int32_t i, uint32_t* x) override { return m_P.FindElement(g, i, x); }
    tVlResult MoveElement(uint32_t g, int32_t i, uint32_t t, bool s) override
    {
        ++m_nMoveCalls;
        return m_P.MoveElement(g, i, t, s);
    }
    uint32_t AddXpoint(uint32_t g, uint32_t e, int32_t x) override { return m_P.AddXpoint(g, e, x); }
    tVlResult RemoveXpoint(uint32_t g, int32_t e, int32_t x) override { return m_P.RemoveXpoint(g, e, x); }
    uint32_t GetXpointCount(uint32_t g, uint32_t e, bool* a, bool* b) override
    {
        return m_P.GetXpointCount(g, e, a, b);
    }
    XPOINT_DESC* GetXpointList(uint32_t g, uint32_t e, uint32_t* c) override
    {
        return m_P.GetXpointList(g, e, c);
    }
    std::vector<int32_t> GetUnusedGroups() override { return m_P.GetUnusedGroups(); }
    tVlResult RemoveUnusedGroups() override { return m_P.RemoveUnusedGroups(); }
    bool IsUsed(uint32_t i, int32_t k, uint32_t* n, bool* a) override { return m_P.IsUsed(i, k, n, a); }
    bool IsAssignable(uint32_t g, int32_t k, int32_t i, GROUP_DEF* t, bool x) override
    {
        return m_P.IsAssignable(g, k, i, t, x);
    }
    uint32_t SetGrpCallback(IVlGrpCallback* c) override { return m_P.SetGrpCallback(c); }
    bool ReleaseGrpCallback(int32_t h) override { return m_P.ReleaseGrpCallback(h); }
    IVlParams* GetMainUnitParams(uint32_t* b) override { return m_P.GetMainUnitParams(b); }
    // All four out pointers must be non-null. The result sets bit 1 when functions are over their
    // maximum and bit 2 for inputs: 40 of 32 and 300 of 256 give 3, 10 of 32 and 300 of 256 give
    // 2; a count equal to its maximum is not over.
    uint32_t GetSumUsage(uint32_t* fu, uint32_t* fm, uint32_t* iu, uint32_t* im) override
    {
        *fu = m_nFuncUsed;
        *fm = m_nFuncMax;
        *iu = m_nInUsed;
        *im = m_nInMax;
        return (m_nFuncUsed > m_nFuncMax ? 1u : 0u) | (m_nInUsed > m_nInMax ? 2u : 0u);
    }

private:
    // Not owned; must outlive the facade.
    CProfileManager& m_P;
    // Storage for the array GetGroupList returns.
    std::vector<GROUP_DEF*> m_vList;
};
