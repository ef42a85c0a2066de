#pragma once
// The framed unit box every section shows per unit (CHeader), the lighter header of a group of
// strips inside a unit box (CSimpleHeader), and the box drawn behind both (CHeadBack).
// The box's top line names the unit (ID, name) and, by mode, its status, its line-level menu
// and the monitor's usage counters; the unit's strips or panels stand in a row below it.
// Main thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/kit/ViewGroup.h"
#include "gui/kit/VlBitmaps.h"
#include "gui/kit/VlGuiControls.h"
#include "gui/kit/VlGuiElem.h"
#include "gui/section/VlHeaderMember.h"
#include "shared/CConversions.h"
#include "shared/IVlParams.h"

class CUnitMan;
class IVlSectionHost;

// What a unit header shows besides ID and name (bit set).
enum HEADER_MODE : uint32_t {
    HM_NONE = 0,
    HM_STATUS = 1,      // status text
    HM_LEVEL_MENU = 2,  // line-level menu (kPidLineClipLevel, 0)
    HM_USAGE = 4,       // the monitor's four usage counters; box at least 381 wide
};

// The framed box behind a unit header or strip-group header: a frame of the box's frame width
// with a 22-pixel title bar, both in the scheme's background colour. Takes no mouse input.
class CHeadBack : public CVlFrame {
public:
    static constexpr double kTitleHeight = 22;
    static constexpr double kMinWidth = 298;

    // Mode 0; with an editor the box starts at the rectangle's origin, 298 x 22.
    CHeadBack(const CRect& rect, IVlSectionHost* pHost);

    void draw(CDrawContext* pContext) override;
    void drawRect(CDrawContext* pContext, const CRect& rect) override;
    // The title bar over the inner top stripe.
    void UpdDrawing(CDrawContext* pContext, const CRect& rect);

    void SetMode(HEADER_MODE eMode) { m_eMode = eMode; }
    HEADER_MODE GetMode() const { return m_eMode; }
    double GetFrameWidth() const { return m_dThickness; }
    void SetFrameWidth(double dWidth) { m_dThickness = dWidth; }
    const CColor& GetFrameColor() const { return m_Color; }
    const CColor& GetHighlightColor() const { return m_HighlightColor; }

private:
    HEADER_MODE m_eMode = HM_NONE;
    IVlSectionHost* m_pHost;          // not owned
    SharedPointer<CVlBack> m_pTitle;  // the title bar's drawer; never on the frame
};

// What the unit header and the strip-group header share: the box behind them, the unit they
// show, and the row of members appended below the title bar.
class CHeaderRow : public CViewGroup, public CControlListener, public CConversions {
public:
    void AddGroup(SharedPointer<CViewGroup> pGroup);
    void AddView(SharedPointer<CView> pView);

    CUnitMan* GetUnitMan() const { return m_pUnit; }
    uint32_t GetFirstMember() const { return m_nFirstMember; }
    CHeadBack* GetBox() const { return m_pBox; }

protected:
    CHeaderRow(CFrame* pFrame, IVlSectionHost* pHost) : CViewGroup(pFrame), m_pHost(pHost) {}
    IVlParams* Params() const;
    // Takes every child off the frame, empties the list and drops the box.
    void TerminateRow();

    IVlSectionHost* m_pHost;      // not owned
    CUnitMan* m_pUnit = nullptr;  // not owned
    SharedPointer<CHeadBack> m_pBox;
    uint32_t m_nFirstMember = 0;

private:
    void AppendMember(SharedPointer<CView> pView, SharedPointer<CViewGroup> pGroup);
};

// A unit's framed box with its top line. Members (strips, panels, strip-group headers) are
// appended with AddGroup/AddView and laid out in one row below the top line by PlaceViews.
class CHeader : public CHeaderRow {
public:
    static constexpr double kMinWidth = CHeadBack::kMinWidth;
    static constexpr double kMinWidthUsage = 381;

    CHeader(const CRect& rect, CFrame* pFrame, IVlSectionHost* pHost);
    ~CHeader() override;

    // Sets the box up for the unit; false without unit, box, editor or the unit's IVlParams.
    // May run again on the same header (a rebuild): fields are renewed, not made again.
    bool Initialize(CUnitMan* pUnit, HEADER_MODE eMode);

    // Status text by priority and, with bUpdUsage, the usage texts. The header itself calls it
    // with everything 0, which keeps the last errors given with bUpdUsage.
    void UpdStatus(bool bUpdUsage, bool bSumError, uint32_t nFxUsed, uint32_t nFxTotal, uint32_t nInpUsed,
                   uint32_t nInpTotal, bool bProcError, uint32_t nChanUsed, uint32_t nChanTotal,
                   uint32_t nEqUsed, uint32_t nEqTotal);
    // Fills the line-level menu with the values the unit accepts.
    void UpdMenu(CVlOptionMenu* pMenu);
    // Value-to-text of the line-level menu: " Line: <entry title>".
    static bool MaxLevelString(float fValue, char* pText, void* pMenu);

    // Sets the box's rectangle, at least 298 wide (381 with HM_USAGE).
    void SetHeaderSize(CRect& rect);
    void GetGroupSize(CRect& rect) override;
    void PlaceViews(bool bRedraw) override;

    // Every third GUI timer tick: an alarm status blinks.
    void TimerTick();
    // 0; 11 without the unit's IVlParams. Changes of another unit are ignored.
    PARAM_RESULT ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                              float value, std::wstring* text);
    void valueChanged(CControl* pControl) override;
    void Terminate();

    HEADER_MODE GetMode() const { return m_eMode; }
    CVlTextEdit* GetIdField() const { return m_pIdField; }
    CVlTextEdit* GetNameField() const { return m_pNameField; }
    CVlTextEdit* GetStatusText() const { return m_pStatusText; }
    CVlTextEdit* GetUsageText(uint32_t n) const
    {
        return n < m_apUsage.size() ? m_apUsage[n].get() : nullptr;
    }
    CVlOptionMenu* GetLevelMenu() const { return m_pLevelMenu; }
    bool HasAlarm() const { return m_bAlarm; }

private:
    double MinWidth() const { return (m_eMode & HM_USAGE) ? kMinWidthUsage : kMinWidth; }
    bool IndexOf(uint32_t id, uint32_t& nIndex) const;
    float ReadValue(uint32_t id) const;
    const CColor& SchemeColor(tVlColorRole eRole) const;
    SharedPointer<CVlTextEdit> MakeField(const CRect& rect, int32_t nTag, VSTGUI::CFontRef pFont,
                                         int32_t nStyle);
    // The ID and name fields: editable on a double click, in the scheme's field colours.
    SharedPointer<CVlTextEdit> MakeUnitField(const CRect& rect, int32_t nTag);
    // Makes the fields the mode asks for once and renews their tags.
    void RenewFields(IVlParams* pParams);
    std::vector<VIEW_CONTROL> FixedChildren(IVlParams* pParams) const;
    void ShowUnitId(float fValue);
    void ShowUnitName();
    void EnableByUnit();

    SharedPointer<CVlTextEdit> m_pNameField;
    SharedPointer<CVlTextEdit> m_pIdField;
    SharedPointer<CVlTextEdit> m_pStatusText;
    std::array<SharedPointer<CVlTextEdit>, 4> m_apUsage;
    SharedPointer<CVlOptionMenu> m_pLevelMenu;
    bool m_bBlink = false;
    bool m_bAlarm = false;
    const char* m_pShownState = nullptr;  // the status text of the state last shown
    bool m_bSumError = false;
    bool m_bProcError = false;
    HEADER_MODE m_eMode = HM_NONE;
};

// The header of a group of strips inside a unit box: a label and, when asked for and offered,
// the "6dB Gain" button (kPidDa6dBGain, 0) above a row of member strips. Parameter changes go on to
// the members that follow them (IVlHeaderMember: the DA strips).
class CSimpleHeader : public CHeaderRow {
public:
    CSimpleHeader(const CRect& rect, CFrame* pFrame, IVlSectionHost* pHost);
    ~CSimpleHeader() override;

    // Builds the children; false without box, unit or editor.
    bool Initialize(CUnitMan* pUnit, bool bWithGain);
    void SetLabelText(const char* pText);
    const std::string& GetLabelText() const { return m_LabelText; }
    // Only an editable label follows the enabled state (takes input).
    void SetLabelEditable(bool bEditable);
    void SetHeaderSize(CRect& rect, bool bRedraw = false);
    void GetGroupSize(CRect& rect) override;
    double GetFrameSize() const;
    void SetFrameSize(double dSize);
    void PlaceViews(bool bRedraw) override;

    // 0; 11 without the unit's IVlParams.
    PARAM_RESULT ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                              float value, std::wstring* text);
    void valueChanged(CControl* pControl) override;
    void Terminate();

    CVlTextEdit* GetLabelField() const { return m_pLabel; }
    CVlButton* GetGainButton() const { return m_pGainButton; }

private:
    SharedPointer<CVlTextEdit> m_pLabel;
    SharedPointer<CVlButton> m_pGainButton;
    std::string m_LabelText;
    bool m_bLabelEditable = false;
};
