#pragma once
// A titled box with a knob, a value entry field under it and an optional on/off button in its
// top-right corner (delays and similar settings). Tags: knob t, field t + 1, button t + 2.
// Main thread only.
#include <cstdint>
#include <string>

#include "gui/kit/ViewGroup.h"
#include "gui/kit/VlGuiControls.h"

// The knob view's background: a raised box with a title.
class CVlKnobBack : public CVlBack {
public:
    explicit CVlKnobBack(const CRect& rect);

    void SetTitle(const char* pTitle) { m_sTitle = pTitle ? pTitle : ""; }
    const std::string& GetTitle() const { return m_sTitle; }
    void SetTitleFont(VSTGUI::CFontRef pFont, float fSize, int32_t nStyle, const CColor& color);
    void draw(CDrawContext* pContext) override;

private:
    std::string m_sTitle;
    VSTGUI::CFontRef m_pFont;
    float m_fFontSize = 10;
    int32_t m_nFontStyle = VSTGUI::kBoldFace;
    CColor m_FontColor = VSTGUI::kBlackCColor;
};

class CVlKnobView : public CViewGroup {
public:
    explicit CVlKnobView(CFrame* pFrame);
    ~CVlKnobView() override;

    // False without a knob background or listener. Initialising again keeps the children and
    // only re-tags them.
    bool Initialize(const CPoint& position, CControlListener* pListener, int32_t nTag, CBitmap* pKnobBack,
                    CBitmap* pKnobFocusBack, CBitmap* pKnobHandle, double dWidth, CBitmap* pButtonBitmap);
    void Terminate();

    void GetGroupSize(CRect& rect) override;
    void MoveView(const CPoint& p);
    void PlaceViews(bool bForce) override;

    void SetAvail(bool bAvail);
    void SetVlColor(const CColor& first, const CColor& back, const CColor& field, const CColor& fieldText);
    void SetTitle(const char* pTitle);
    void SetTitleFont(VSTGUI::CFontRef pFont, float fSize, int32_t nStyle, const CColor& color);
    // Precision above 4 leaves the field's precision as it is.
    void SetKnobLim(float fMin, float fMax, float fWheelStep, float fDefault, float fFieldMin,
                    float fFieldMax, uint32_t nPrecision);
    void SetTag(int32_t nTag);
    void SetDelayTooltip(const char* pTitle, const char* pUnit);
    void SetValue(float fValue, float fFieldOffset, bool bNoRedraw);
    void SetButton(bool bOn);
    void SetButtonText(const char* pOff, const char* pOn);
    void SetButtonFont(VSTGUI::CFontRef pFont, float fSize, int32_t nStyle, const CColor& color);

    CVlKnobBack* GetBackground() const { return m_pBack; }
    CVlKnob* GetKnob() const { return m_pKnob; }
    CVlButton* GetButton() const { return m_pButton; }
    CVlTextEdit* GetField() const { return m_pField; }

private:
    SharedPointer<CVlKnobBack> m_pBack;
    SharedPointer<CVlKnob> m_pKnob;
    SharedPointer<CVlButton> m_pButton;
    SharedPointer<CVlTextEdit> m_pField;
};
