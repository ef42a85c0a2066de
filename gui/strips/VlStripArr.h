#pragma once
// Several fader strips side by side, each with an "M" and "S" button pair; neighbouring strips
// share their border pixel. Tab in a strip's field moves to the same field of the next strip
// (Shift-Tab: the previous one), wrapping around. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/strips/ButArr.h"
#include "gui/strips/VlStrip.h"

class CVlStripArr : public CViewGroup, public IVlTabCallback {
public:
    static constexpr double kStripWidth = 73;  // a strip with at most one meter
    static constexpr double kStripHeight = 328;
    static constexpr uint32_t kTabRow = 0x5000;

    explicit CVlStripArr(CFrame* pFrame);
    ~CVlStripArr() override;

    // One strip per entry of pMeterCounts. False without handle, meter or button bitmaps or
    // listener, for a count of 0 or without meter counts.
    bool Initialize(const CPoint& position, CControlListener* pListener, double dFaderLength,
                    CBitmap* pHandle, uint32_t nStrips, const uint32_t* pMeterCounts, CBitmap* pMeter1,
                    CBitmap* pMeter2, CBitmap* pMute, CBitmap* pSolo, CBitmap* pPanHandle);
    void Terminate();

    void GetGroupSize(CRect& rect) override;
    void PlaceViews(bool bForce) override;
    void TabCallback(uint32_t nRow, uint32_t nColumn, bool bBackwards) override;

    void SetVlColor(const CColor& back, const CColor& handle, const CColor& field, const CColor& gainText,
                    const CColor& nameText, const CColor& meterBox);
    void SetSliderScale(uint32_t nDivisions, bool bDecimals, float fStart, float fStep);
    void SetSliderLim(float fMin, float fMax, float fWheelStep, float fDefault, float fFieldMin,
                      float fFieldMax, bool bFaderLaw);
    void SetSliderClamp(float fLow, float fHigh);
    void SetSliderClamp(float fLow, float fHigh, float fFieldLow, float fFieldHigh);

    void SetParameters(uint32_t nIndex, float fGain, float fPan, bool bMute, bool bSolo, float fFieldOffset,
                       bool bNoRedraw);
    void SetTags(uint32_t nIndex, int32_t nFader, int32_t nGain, int32_t nFirstName, int32_t nMute,
                 int32_t nSolo, int32_t nPan, int32_t nSpare);
    float GetGain(uint32_t nIndex) const;
    void SetChanName(uint32_t nIndex, const std::wstring& sName);

    uint32_t GetNumStrips() const { return m_nStrips; }
    CVlStrip* GetStrip(uint32_t nIndex) const;
    CButArr* GetButtons(uint32_t nIndex) const;

private:
    std::vector<SharedPointer<CVlStrip>> m_vStrips;
    std::vector<SharedPointer<CButArr>> m_vButtons;
    uint32_t m_nStrips = 0;
};
