#pragma once
// The cross-point grid of the detail matrix and the group that holds it with its scroll bars.
// One 20 x 20 cell per output column and input row, at most the maximum matrix size of each;
// a cell shows a cross point where the output's current source is that input. A left click
// writes the output's "Cross point" (Shift: two channels, Control: a diagonal run); the cell
// changes only when the unit reports the value back. The pointer's row and column are
// highlighted by painting into the frame's backing image; a tooltip names input and output.
// Main thread only.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "gui/kit/ViewGroup.h"
#include "gui/kit/VlGuiSliders.h"
#include "shared/IVlParams.h"
#include "viewkit/controls/CControl.h"
#include "viewkit/draw/CBitmap.h"

class CUnitMan;
class CMatDet;
class IVlSectionHost;

class CMatrix : public VSTGUI::CView {
public:
    static constexpr int32_t kCell = 20;

    struct coordinate_t {
        int32_t x = -1;  // column
        int32_t y = -1;  // row
        bool operator==(const coordinate_t&) const = default;
        bool IsValid() const { return x >= 0 && y >= 0; }
    };
    // Visible size and the shown cross points, column-major: cell (c, r) at r + c * rows.
    struct matrix_state_t {
        explicit matrix_state_t(coordinate_t s)
            : size(s),
              bits(static_cast<size_t>(std::max(s.x, 0)) * static_cast<size_t>(std::max(s.y, 0)), false)
        {}
        bool Get(int32_t c, int32_t r) const { return bits[static_cast<size_t>(r + c * size.y)]; }
        void Set(int32_t c, int32_t r, bool b) { bits[static_cast<size_t>(r + c * size.y)] = b; }
        coordinate_t size;
        std::vector<bool> bits;
    };
    using WheelHandler = std::function<void(VSTGUI::CMouseWheelAxis, float)>;

    CMatrix(WheelHandler wheel, CFrame* pFrame, IVlSectionHost* pHost, CUnitMan* pUnit,
            std::span<const uint32_t> destXPoints, std::span<const uint32_t> srcChannels,
            const uint32_t* pDestSources);
    ~CMatrix() override;

    // Pixels / 20 in each direction; refreshes the cross points and the tooltip on a change.
    void SetScroll(const CPoint& pixels);
    // Brings the shown cross points in line with the destination sources.
    void UpdateCrossPointState();
    // The same for one destination channel of the pair, when it is in view.
    void UpdateDestination(uint32_t nPos);
    void UpdateToolTip();
    void UpdateMousePosition(coordinate_t cell, bool bForce);
    void RedrawRow(int32_t nRow, CDrawContext* pContext);
    void RedrawColumn(int32_t nColumn, CDrawContext* pContext);
    void DrawBackground(coordinate_t cell, CDrawContext* pContext);
    void DrawCrossPoint(coordinate_t cell, CDrawContext* pContext);
    coordinate_t MousePointToCellCoordinate(const CPoint& p) const;
    CRect CellRect(coordinate_t cell) const;

    void draw(CDrawContext* pContext) override;
    VSTGUI::CMouseEventResult onMouseDown(CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& fDistance,
                 const VSTGUI::CButtonState& buttons) override;

    const matrix_state_t& GetState() const { return m_State; }
    coordinate_t GetScrollOffset() const { return m_Scroll; }
    coordinate_t GetMouseCell() const { return m_Mouse; }
    // The last tooltip text built ("" while none shows).
    const std::string& GetToolTipText() const { return m_sToolTip; }

private:
    void UpdateColumn(int32_t c);
    IVlParams* Params() const;
    // The row and column stripes of the cell in the grid's colour.
    void PaintCrossHair(coordinate_t cell, CDrawContext* pContext);
    bool Connected(int32_t c, int32_t r) const;

    WheelHandler m_Wheel;
    const uint32_t* m_pDestSources;
    IVlSectionHost* m_pHost;
    CUnitMan* m_pUnitMan;
    CFrame* m_pGridFrame;
    std::span<const uint32_t> m_DestXPoints;
    std::span<const uint32_t> m_SrcChannels;
    SharedPointer<VSTGUI::CBitmap> m_pRowStrip;
    coordinate_t m_Mouse;
    coordinate_t m_Scroll{0, 0};
    matrix_state_t m_State;
    std::string m_sToolTip;
};

class CMatScroll : public VSTGUI::CControlListener, public CViewGroup {
public:
    static constexpr int32_t kTagVertical = 0;
    static constexpr int32_t kTagHorizontal = 1;
    static constexpr double kBarWidth = 16;

    CMatScroll(int32_t nTag, CFrame* pFrame, IVlSectionHost* pHost, CMatDet* pDetail);
    ~CMatScroll() override;
    CMatScroll(const CMatScroll&) = delete;
    CMatScroll& operator=(const CMatScroll&) = delete;

    // Builds the grid and the scroll bars it needs; the lists stay the caller's. False, with
    // nothing changed, when the unit or a list is missing or there is no frame.
    bool Initialize(CUnitMan* pUnit, uint32_t nDest, uint32_t* pDestXPoints, uint32_t nSrc,
                    uint32_t* pSrcChannels, uint32_t* pDestSources);
    void Terminate();
    // A cross point of the open pair changed.
    void UpdMatrix();
    // The cross point of destination channel nPos of the pair changed.
    void UpdMatrix(uint32_t nPos);

    void GetGroupSize(CRect& rect) override { rect = m_GroupRect; }
    void PlaceViews(bool) override {}
    // A scroll bar moved: the grid and the detail follow.
    void valueChanged(VSTGUI::CControl* pControl) override;

    CMatrix* GetMatrix() const { return m_pMatrix; }
    CVlVertSlider* GetVerticalBar() const { return m_pVertical; }
    CVlHorSlider* GetHorizontalBar() const { return m_pHorizontal; }

private:
    void OnWheel(VSTGUI::CMouseWheelAxis axis, float fDistance);

    IVlSectionHost* m_pHost;
    CUnitMan* m_pUnitMan = nullptr;
    CMatDet* m_pDetail;
    SharedPointer<CMatrix> m_pMatrix;
    SharedPointer<CVlVertSlider> m_pVertical;
    SharedPointer<CVlHorSlider> m_pHorizontal;
};
