#pragma once
// A fader strip: the column that controls one output or mix channel. A level fader with a
// printed scale, a gain entry field under it, one or more channel-name fields, a row of level
// meters with optional indicator LEDs, an optional pan slider, and a background printing the
// meter scale and the channel numbers. Children are told apart by tags from a tag offset t:
// fader t + 0x1000, gain t + 0x1100, name i t + 0x1200 + i, pan t + 0x1300. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/kit/ViewGroup.h"
#include "gui/kit/VlGuiControls.h"
#include "gui/kit/VlGuiSliders.h"
#include "gui/meters/VlPpmBar.h"
#include "gui/strips/ButArr.h"

// The strip's background. The meter area is relative to the strip's origin. Drawn as one kept
// picture: its key holds everything the drawing shows.
class CVlStripBack : public CVlBack {
public:
    explicit CVlStripBack(const CRect& rect);

    void draw(CDrawContext* pContext) override;

    void SetChanNums(const std::vector<uint32_t>& vNums) { m_vChanNums = vNums; }
    const std::vector<uint32_t>& GetChanNums() const { return m_vChanNums; }
    void SetPpmArea(const CRect& rect) { m_PpmArea = rect; }
    const CRect& GetPpmArea() const { return m_PpmArea; }
    void SetMeterBoxColor(const CColor& color) { m_MeterBoxColor = color; }
    const CColor& GetMeterBoxColor() const { return m_MeterBoxColor; }
    void SetHasMeters(bool bHas) { m_bHasMeters = bHas; }
    bool GetHasMeters() const { return m_bHasMeters; }
    void SetLedText(uint32_t nWhich, const char* pText);
    const std::string& GetLedText(uint32_t nWhich) const { return nWhich == 0 ? m_sLed1 : m_sLed2; }
    // The channel numbers as printed ("1,2").
    std::string ChanNumText() const;

private:
    // Box, channel numbers, meter box with its scale or LED captions.
    void DrawContent(CDrawContext* pContext);

    std::vector<uint32_t> m_vChanNums;
    CRect m_PpmArea;
    CColor m_MeterBoxColor = VSTGUI::kGreyCColor;
    bool m_bHasMeters = false;
    std::string m_sLed1;
    std::string m_sLed2;
};

class CVlStrip : public CViewGroup, public IVlTab {
public:
    static constexpr int32_t kTagFader = 0x1000;
    static constexpr int32_t kTagGain = 0x1100;
    static constexpr int32_t kTagName = 0x1200;
    static constexpr int32_t kTagPan = 0x1300;

    explicit CVlStrip(CFrame* pFrame);
    ~CVlStrip() override;

    // Builds the children, or keeps and re-tags them while the meter count, fader length and
    // number of name fields stay the same; kept children keep their place from SetSliderPos.
    // False without handle, meter bitmaps or listener.
    bool Initialize(const CRect& rect, CControlListener* pListener, double dFaderLength, CBitmap* pHandle,
                    uint32_t nMeters, CBitmap* pMeter1, CBitmap* pMeter2, CBitmap* pLed1, CBitmap* pLed2,
                    const std::vector<uint32_t>& vChanNums, bool bNamesActive, CBitmap* pPanHandle);
    void Terminate(bool bKeepBackground);

    void GetGroupSize(CRect& rect) override;
    void GetPpmSize(CRect& rect);
    void PlaceViews(bool bForce) override;

    uint32_t SetTabRef(uint32_t nRow, uint32_t nColumn) override;
    bool GetTabRef(uint32_t& nRow, uint32_t& nColumn) override;
    void SetTabCallback(IVlTabCallback* pCallback) override;
    // Rows are the plain numbers 1 (fader), 2 (gain), 3 (name of that column), 4 (pan).
    void SetFocus(uint32_t nRow, uint32_t nColumn, bool bSet) override;

    void SetVlColor(const CColor& back, const CColor& handle, const CColor& field, const CColor& gainText,
                    const CColor& nameText, const CColor& meterBox);
    void SetGrpRing(const CColor& color, bool bShown);
    void HideGrpRing(bool bHidden);
    void SetTransparent(bool bTransparent);
    // Places fader, gain, names, meters and LEDs from the strip's own layout so the fader sits at
    // p; LEDs sit s further. The same call always gives the same places. Fader and gain field
    // are hidden with bHideFader and shown again without it, once the group is shown again.
    void SetSliderPos(const CPoint& p, bool bHideFader, const CPoint& s);
    void SetSliderScale(uint32_t nDivisions, bool bDecimals, float fStart, float fStep);
    // The same with the travel's top and bottom values: labels at round values stand where
    // their values are (CVlVertSlider::SetScaleSpan).
    void SetSliderScale(uint32_t nDivisions, bool bDecimals, float fStart, float fStep, float fTop,
                        float fBottom);
    // With the fader law the fader runs in negated fader-law points (top = maximum).
    void SetSliderLim(float fMin, float fMax, float fWheelStep, float fDefault, float fFieldMin,
                      float fFieldMax, bool bFaderLaw);
    void SetSliderClamp(float fLow, float fHigh);
    void SetSliderClamp(float fLow, float fHigh, float fFieldLow, float fFieldHigh);
    void LockGain(bool bLocked);
    void SetGainTooltip(const char* pTitle, const char* pUnit);
    void SetGain(float fLevel, float fFieldOffset, bool bNoRedraw);
    float GetGain() const;
    void SetPanLim(float fMin, float fMax, float fWheelStep, float fDefault, float fFieldMin,
                   float fFieldMax);
    void SetPan(float fValue, bool bNoRedraw);
    void SetPanAvail(bool bAvail);
    uint32_t SetChanName(uint32_t nIndex, const std::wstring& sName);
    CRect SetPpm(uint32_t nIndex, float fLevel, float fLevel2);
    void SetLed1(uint32_t nIndex, bool bOn);
    void SetLed2(bool bOn);
    CVlButton* GetLed1(uint32_t nIndex, bool bSecondList = false) const;
    CVlButton* GetLed2(bool bSecondList = false) const;
    void SetLedText(uint32_t nWhich, const char* pText);
    void SetTagOffset(uint32_t nOffset);
    void SetTags(int32_t nFader, int32_t nGain, int32_t nFirstName, int32_t nPan, int32_t nSpare);
    void GetTags(int32_t& nFader, int32_t& nGain, std::vector<int32_t>& vNames, int32_t& nPan,
                 int32_t& nSpare) const;

    CVlStripBack* GetBackground() const { return m_pBack; }
    CVlVertSlider* GetFader() const { return m_pFader; }
    CVlHorSlider* GetPan() const { return m_pPan; }
    CVlTextEdit* GetGainField() const { return m_pGain; }
    CVlTextEdit* GetNameField(uint32_t nIndex) const;
    uint32_t GetNumNames() const { return static_cast<uint32_t>(m_vNames.size()); }
    CVlPpmBar* GetMeter(uint32_t nIndex) const;
    uint32_t GetNumMeters() const { return m_nMeters; }
    CButArr* GetLedRow1() const { return m_pLed1; }
    CButArr* GetLedRow2() const { return m_pLed2; }
    bool GetFaderLaw() const { return m_bFaderLaw; }
    // True when every shown view of the strip (and of its LED rows) is on the frame: showing
    // the group then adds nothing above other views.
    bool IsOnFrame();

private:
    void ApplyTags();
    void ApplyScale();
    void PlaceAll();
    void ApplySliderPos();
    void DrawNow(CView* pView);

    uint32_t m_nMeters = 0;
    SharedPointer<CVlStripBack> m_pBack;
    SharedPointer<CVlVertSlider> m_pFader;
    SharedPointer<CVlHorSlider> m_pPan;
    SharedPointer<CVlTextEdit> m_pGain;
    std::vector<SharedPointer<CVlTextEdit>> m_vNames;
    std::vector<SharedPointer<CVlPpmBar>> m_vMeters;
    SharedPointer<CButArr> m_pLed1;
    SharedPointer<CButArr> m_pLed2;
    CPoint m_MeterOrigin;
    // Where each child entry sits while the fader is at (0, 0); SetSliderPos places from these.
    std::vector<CPoint> m_vLayout;
    bool m_bSliderPlaced = false;
    CPoint m_SliderPos;
    CPoint m_SliderShift;
    bool m_bFaderHidden = false;
    uint32_t m_nTagOffset = 0;
    bool m_bFaderLaw = false;
    // The fader's scale as last given (the fader takes it in one call).
    uint32_t m_nScaleDivisions = 0;
    bool m_bScaleDecimals = false;
    float m_fScaleStart = 0;
    float m_fScaleStep = 0;
    float m_fScaleTop = 0;
    float m_fScaleBottom = 0;
};
