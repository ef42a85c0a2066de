#pragma once
// One channel strip of the detail matrix: an upright strip above an output column (20 x 120)
// or a lying strip beside an input row (120 x 20). It shows the channel's position in its
// interface, the editable channel label, a meter with peak hold, and a sign: the input's
// signal status, or whether the output's cross point is used by this input group or another
// one, and whether a routing preset or monitor profile blocks it. Main thread only.
#include <cstdint>
#include <string>

#include "gui/kit/ViewGroup.h"
#include "gui/kit/VlGuiControls.h"
#include "gui/kit/VlGuiElem.h"
#include "gui/meters/VlPpmBar.h"

class IVlSectionHost;
class CMatChan;

// Cross-point use of an output.
enum : uint32_t {
    kMatUseNone = 0,
    kMatUseThisGroup = 1,
    kMatUseOtherGroup = 2,
};
// Block ids: a routing preset reserves with this one, a monitor profile with any other.
inline constexpr uint32_t kMatBlockRoutingPreset = 256;

// The strip's background: position number, sign and meter are drawn over it, and it carries
// the strip's tooltip.
class CMatChanBack : public CVlBack {
public:
    CMatChanBack(const CRect& rect, CMatChan* pStrip);

    // True when the text changed.
    bool SetTexts(const std::string& sTitle, const std::string& sLabel);
    const std::string& GetTitle() const { return m_sTitle; }
    const std::string& GetLabel() const { return m_sLabel; }
    void draw(CDrawContext* pContext) override;
    // Title and text of the tooltip from the strip's state.
    void UpdateTooltip();

private:
    CMatChan* m_pStrip;
    std::string m_sTitle;
    std::string m_sLabel;
};

class CMatChan : public CViewGroup, public IVlTab {
public:
    static constexpr double kLength = 120;
    static constexpr double kWidth = 20;

    CMatChan(CFrame* pFrame, IVlSectionHost* pHost);
    ~CMatChan() override;
    CMatChan(const CMatChan&) = delete;
    CMatChan& operator=(const CMatChan&) = delete;

    // The strip over rect (its place in the block; the children take positions relative to
    // it). False without listener or host.
    bool Initialize(const CRect& rect, VSTGUI::CControlListener* pListener, bool bOutput);
    void Terminate();

    void SetTitle(const char* pText);
    // A negative tag keeps the editor's tag.
    void SetChanLabel(const char* pText, int32_t nTag);
    // Level in dB. Shows the highest level of two refreshes on every second one; true when
    // it drew.
    bool SetPpm(float fLevel);
    void SetSrcStatus(uint32_t nStatus);
    void UpdXPointUse(uint32_t nUse, uint32_t nBlockId);
    // Background, label field, label text and control colours.
    void SetVlColor(const CColor& c1, const CColor& c2, const CColor& c3, const CColor& c4);
    // Moves every child's position by the point.
    void MoveView(const CPoint& p);
    // Draws the strip's views that changed into the context (the frame's image) at once.
    void RedrawDirty(CDrawContext* pContext);

    void GetGroupSize(CRect& rect) override { rect = m_GroupRect; }
    void PlaceViews(bool) override {}

    uint32_t SetTabRef(uint32_t nRow, uint32_t nColumn) override;
    bool GetTabRef(uint32_t& nRow, uint32_t& nColumn) override;
    void SetTabCallback(IVlTabCallback* pCallback) override;
    void SetFocus(uint32_t nRow, uint32_t nColumn, bool bSet) override;

    bool IsOutput() const { return m_bOutput; }
    uint32_t GetSrcStatus() const { return m_nSrcStatus; }
    uint32_t GetUse() const { return m_nUse; }
    uint32_t GetBlockId() const { return m_nBlockId; }
    CMatChanBack* GetBack() const { return m_pBack; }
    CVlTextEdit* GetLabelEdit() const { return m_pEdit; }
    CVlPpmBar* GetMeter() const { return m_pMeter; }

    // Geometry relative to the strip's top-left corner.
    CRect SignRect() const;
    CRect NumberRect() const;

private:
    IVlSectionHost* m_pHost;
    SharedPointer<CMatChanBack> m_pBack;
    SharedPointer<CVlTextEdit> m_pEdit;
    SharedPointer<CVlPpmBar> m_pMeter;
    bool m_bOutput = false;
    uint32_t m_nSrcStatus = 0;
    uint32_t m_nUse = kMatUseNone;
    uint32_t m_nBlockId = 0;
    int32_t m_nCountdown = 0;
    float m_fPeak = -128.0f;
};
