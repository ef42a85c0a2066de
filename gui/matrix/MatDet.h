#pragma once
// The detail matrix: the channels of one source interface of a unit against the channels of
// one destination interface. Output strips run across the top under the output group bar,
// input strips down the left beside the input group bar and the sample-rate bar, and the
// cross-point grid lies between them. The detail also owns the unit's channel tables, which
// the overview reads. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/kit/ViewGroup.h"
#include "gui/matrix/MatChanBlck.h"
#include "gui/matrix/MatChanGr.h"
#include "gui/matrix/MatNaming.h"
#include "gui/matrix/MatScroll.h"
#include "gui/matrix/MatTables.h"

class CUnitMan;
class IVlSectionHost;

class CMatDet : public CViewGroup {
public:
    // Children in list order.
    enum : uint32_t {
        kChildDestGroups = 0,
        kChildDestBlock = 1,
        kChildSrcGroups = 2,
        kChildRates = 3,
        kChildSrcBlock = 4,
        kChildGrid = 5,
        kNumChildren = 6,
    };
    static constexpr CCoord kGroupBar = 28;
    static constexpr CCoord kRateBar = 20;

    CMatDet(const CRect& rect, CFrame* pFrame, IVlSectionHost* pHost);
    ~CMatDet() override;
    CMatDet(const CMatDet&) = delete;
    CMatDet& operator=(const CMatDet&) = delete;

    // Keeps the unit and builds its tables. False without unit, host or the unit's parameters,
    // or when the interface counts cannot be read.
    bool Initialize(CUnitMan* pUnit);
    bool UpdateTables();
    // The lists of one pair; they stay the detail's. Outputs only for an interface it has.
    void GetSubMatrix(uint32_t nDestIf, uint32_t nSrcIf, uint32_t* pDestCount, uint32_t** ppDestXPoints,
                      uint32_t* pSrcCount, uint32_t** ppSrcChannels, uint32_t** ppDestSources);
    // Opens the pair, or closes the detail.
    void SelectMatDet(bool bShow, uint32_t nDestIf, uint32_t nSrcIf);
    // Labels the rate bar: every group, or with bOnlyIndex the group of that rate parameter.
    bool UpdateSRate(uint32_t nSrcIf, uint32_t nDestIf, bool bOnlyIndex, uint32_t nIndex);
    // The grid's scroll position in pixels: strips and bars follow.
    void SetScroll(const CPoint& pixels);

    // The detail's share of a unit change: a cross point's new value (the cell follows), a
    // block, a label, a sample rate or an input status. A change of the channel layout
    // (reasons 1 and 2 of the cross points and interface kinds) marks the tables stale.
    void ParamChanged(CUnitMan* pUnit, uint32_t nReason, uint32_t nIndex, float fValue, std::wstring* pText);
    // Shows the unit's meter levels.
    void PpmChanged(CUnitMan* pUnit);
    // Rebuilds stale tables and opens the pair again; true when it did.
    bool UpdateIfStale();

    void GetGroupSize(CRect& rect) override { rect = m_GroupRect; }
    void PlaceViews(bool bForce) override;

    CMatTables& Tables() { return m_Tables; }
    bool IsShown() const { return m_bShown; }
    uint32_t GetDestIf() const { return m_nDestIf; }
    uint32_t GetSrcIf() const { return m_nSrcIf; }
    CMatChanBlck* GetDestBlock() const { return m_pDestBlock; }
    CMatChanBlck* GetSrcBlock() const { return m_pSrcBlock; }
    CMatScroll* GetGrid() const { return m_pGrid; }
    CMatChanGr* GetSrcGroups() const { return m_pSrcGroups; }
    CMatChanGr* GetDestGroups() const { return m_pDestGroups; }
    CMatChanGr* GetRates() const { return m_pRates; }
    bool TablesStale() const { return m_bStale; }

private:
    IVlParams* Params() const;
    void SetChildren();
    void NameGroups(CMatChanGr* pBar, const std::vector<MAT_GROUP>& vGroups);
    void ApplyStatus(bool bRefresh);

    IVlSectionHost* m_pHost;
    CUnitMan* m_pUnitMan = nullptr;
    CMatTables m_Tables;
    SharedPointer<CMatChanBlck> m_pDestBlock;
    SharedPointer<CMatChanBlck> m_pSrcBlock;
    SharedPointer<CMatScroll> m_pGrid;
    SharedPointer<CMatChanGr> m_pSrcGroups;
    SharedPointer<CMatChanGr> m_pDestGroups;
    SharedPointer<CMatChanGr> m_pRates;
    std::vector<uint32_t> m_vRateIndexes;
    uint32_t m_nDestIf = 0;
    uint32_t m_nSrcIf = 0;
    bool m_bShown = false;
    bool m_bStale = false;
};
