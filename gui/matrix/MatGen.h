#pragma once
// The overview matrix of one unit: source interfaces down, destination interfaces across, and
// where they meet a 28 x 28 element with an 8 x 8 thumbnail of the pair's cross points. A
// click on an element opens the detail matrix of the pair beside the grid; a click on a row or
// column label moves the open detail along it; the corner closes it. A unit of the older family
// has no matrix: one column selects its "DA Source". Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/kit/ViewGroup.h"
#include "gui/matrix/MatDet.h"
#include "gui/matrix/MatLabels.h"

class CUnitMan;
class CMatGen;
class IVlSectionHost;

enum MAT_SEL_MODE : uint32_t {
    MAT_SEL_CORNER = 0,
    MAT_SEL_ROW = 1,
    MAT_SEL_COLUMN = 2,
    MAT_SEL_ELEMENT = 3,
};

// The "Inputs" / "Outputs" corner; a click closes the detail.
class CMatGenCom : public CVlBack {
public:
    static constexpr CCoord kSize = 120;
    CMatGenCom(const CRect& rect, IVlSectionHost* pHost, CMatGen* pGen);
    void draw(CDrawContext* pContext) override;
    CMouseEventResult onMouseDown(CPoint& where, const VSTGUI::CButtonState& buttons) override;

private:
    IVlSectionHost* m_pHost;
    CMatGen* m_pGen;
};

// One interface pair of the overview.
class CMatElem : public CVlBack {
public:
    static constexpr CCoord kSize = 28;
    CMatElem(const CRect& rect, IVlSectionHost* pHost, CMatGen* pGen, uint32_t nRow, uint32_t nCol);
    void SetInUse(bool bInUse);
    bool GetInUse() const { return m_bInUse; }
    // Fetches the pair's lists again and redraws.
    void RefMatContent();
    void draw(CDrawContext* pContext) override;
    CMouseEventResult onMouseDown(CPoint& where, const VSTGUI::CButtonState& buttons) override;
    uint32_t GetRow() const { return m_nRow; }
    uint32_t GetCol() const { return m_nCol; }
    // The thumbnail cell (column, row) that destination channel k fills; false for none.
    bool ThumbCell(uint32_t k, uint32_t* pColumn, uint32_t* pRow) const;

private:
    IVlSectionHost* m_pHost;
    CMatGen* m_pGen;
    uint32_t m_nRow, m_nCol;
    bool m_bInUse = false;
    uint32_t m_nDest = 0;
    uint32_t* m_pDestXPoints = nullptr;
    uint32_t* m_pDestSources = nullptr;
    uint32_t m_nSrc = 0;
    uint32_t* m_pSrcChannels = nullptr;
};

class CMatGen : public CViewGroup {
public:
    static constexpr CCoord kCell = 28;

    CMatGen(const CRect& rect, CFrame* pFrame, IVlSectionHost* pHost, CViewGroup* pSection);
    ~CMatGen() override;
    CMatGen(const CMatGen&) = delete;
    CMatGen& operator=(const CMatGen&) = delete;

    // Builds the overview for the unit; false without unit, host or the unit's parameters, or
    // when an interface definition cannot be read.
    bool Initialize(CUnitMan* pUnit);
    void Terminate();

    void GetGroupSize(CRect& rect) override { rect = m_GroupRect; }
    void PlaceViews(bool bForce) override;

    void UpdSubviews();
    void UpdMatElem(uint32_t nRow, uint32_t nCol);
    void UpdIfTxt(uint32_t nIf, uint32_t nLabelIndex, bool bColumn);
    void MatElemSelected(uint32_t nRow, uint32_t nCol, MAT_SEL_MODE eMode);
    void CloseMatrix();

    // 0, or 11 without host, frame or the unit's parameters, an unreadable definition or
    // tables that cannot be rebuilt. Changes of other units are ignored.
    uint32_t ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t nReason, uint32_t nIndex,
                          float fValue, std::wstring* pText);
    void PpmChanged(CUnitMan* pUnit);
    // Rebuilds the channel tables a changed channel layout made stale, with the thumbnails,
    // the rows' channels and the open detail; true when it did.
    bool UpdateIfStale();

    uint32_t GetNumDestTypes() const { return m_nDest; }
    uint32_t GetNumSrcTypes() const { return m_nSrc; }
    bool IsDestTypeAvail(uint32_t j) const;
    void GetSubMatrix(uint32_t nDestIf, uint32_t nSrcIf, uint32_t* pDestCount, uint32_t** ppDestXPoints,
                      uint32_t* pSrcCount, uint32_t** ppSrcChannels, uint32_t** ppDestSources);
    // Per source channel number: some destination channel of any interface has it as source.
    // Counted once after cross points changed, when a label asks.
    const std::vector<uint8_t>& SourcesInUse();

    CUnitMan* GetUnitMan() const { return m_pUnitMan; }
    uint32_t GetKind() const { return m_nKind; }
    uint32_t GetSelRow() const { return m_nSelRow; }
    uint32_t GetSelCol() const { return m_nSelCol; }
    int32_t GetFirstRow() const { return m_nFirstRow; }
    int32_t GetFirstCol() const { return m_nFirstCol; }
    CMatDet* GetDetail() const { return m_pDetail; }
    CMatGenCom* GetCorner() const { return m_pCorner; }
    CMatHorText* GetRowLabel(uint32_t i) const { return i < m_vRows.size() ? m_vRows[i].get() : nullptr; }
    CMatVertText* GetColLabel(uint32_t j) const { return j < m_vCols.size() ? m_vCols[j].get() : nullptr; }
    // The element of a pair, made when first shown or asked for: most pairs of a unit are
    // never shown, and thousands of views per unit add up over many units.
    CMatElem* GetElem(uint32_t i, uint32_t j);
    bool IsRowShown(uint32_t i) const { return i < m_vRowShown.size() && m_vRowShown[i]; }
    bool IsColShown(uint32_t j) const { return j < m_vColShown.size() && m_vColShown[j]; }

private:
    IVlParams* Params() const;
    void InitRows(bool bDetail);
    void ReadRowStatus(uint32_t i);
    // Places the views after the selection or the visibility changed and lets the section
    // follow; the host is resized when the detail's size changed.
    void Relayout(const CRect& oldDetail);
    void RefreshColumn(uint32_t j);
    // The element of a pair when it was made, else null.
    CMatElem* FindElem(uint32_t i, uint32_t j) const
    {
        return i < m_nSrc && j < m_nDest ? m_vElems[static_cast<size_t>(i) * m_nDest + j].get() : nullptr;
    }
    size_t ElemControl(uint32_t i, uint32_t j) const
    {
        return m_nSrc + 1 + static_cast<size_t>(m_nDest) * (i + 1) + j;
    }

    IVlSectionHost* m_pHost;
    CViewGroup* m_pSection;
    CUnitMan* m_pUnitMan = nullptr;
    uint32_t m_nKind = 0;
    uint32_t m_nSrc = 0, m_nDest = 0;
    uint32_t m_nSrcIndex = 0, m_nDestIndex = 0;
    uint32_t m_nDaSelIndex = ~0u;
    std::vector<SharedPointer<CMatElem>> m_vElems;  // row by row; null until made
    std::vector<SharedPointer<CMatHorText>> m_vRows;
    std::vector<SharedPointer<CMatVertText>> m_vCols;
    std::vector<uint8_t> m_vRowShown, m_vColShown;
    SharedPointer<CMatGenCom> m_pCorner;
    SharedPointer<CMatDet> m_pDetail;
    uint32_t m_nSelRow = 0, m_nSelCol = 0;
    int32_t m_nFirstRow = -1, m_nFirstCol = -1;
    std::vector<uint8_t> m_vSrcInUse;
    bool m_bSrcInUseStale = true;
};
