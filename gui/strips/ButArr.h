#pragma once
// A box holding a grid of buttons, optionally a title line and a few "function" buttons at its
// right end. Sections build their button rows and switch panels from it and address the
// buttons by index, tag, value, availability and mouse activity. Operations with a function
// flag address the function buttons instead. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/strips/ArrBox.h"

class CButArr : public CArrBox {
public:
    explicit CButArr(CFrame* pFrame);
    ~CButArr() override;

    // n buttons, k per column, tags firstTag + i; each button shows its entry of ppBitmaps
    // (n entries, may be null) or else the common bitmap. Function buttons all carry
    // funcTag. Every call makes the buttons anew; other counts rebuild the whole group.
    bool Initialize(const CPoint& position, double dGap, uint32_t n, uint32_t k, int32_t nFirstTag,
                    int32_t nFuncTag, CBitmap* pCommon, CBitmap* const* ppBitmaps,
                    const std::vector<CBitmap*>& vFuncBitmaps, CControlListener* pListener, bool bTitle);
    bool Initialize(const CPoint& position, double dGap, uint32_t n, uint32_t k, int32_t nFirstTag,
                    CBitmap* pCommon, CControlListener* pListener, bool bTitle);
    bool Initialize(const CPoint& position, double dGap, uint32_t k, int32_t nFirstTag,
                    CBitmap* const* ppBitmaps, uint32_t n, CControlListener* pListener, bool bTitle);
    bool Initialize(const CPoint& position, double dGap, uint32_t k, int32_t nFirstTag,
                    const std::vector<CBitmap*>& vBitmaps, CControlListener* pListener, bool bTitle);
    bool InitializeFunctionButton(const CPoint& position, double dGap, int32_t nTag, CBitmap* pBitmap,
                                  const std::vector<CBitmap*>& vFuncBitmaps, CControlListener* pListener,
                                  bool bTitle);
    // One row of buttons spread over the rectangle's width.
    bool InitializeRow(const CRect& rect, const std::vector<CBitmap*>& vBitmaps, CControlListener* pListener,
                       bool bVisibleBackground);
    void Terminate(bool bFlag = true);

    void SetGroupSize(const CRect& rect);

    void SetVlColor(const CColor& color);
    void SetTransparent(bool bTransparent);
    void SetFont(int32_t nIndex, VSTGUI::CFontRef pFont, float fSize, int32_t nStyle, const CColor& color,
                 bool bFunction = false);
    void SetButtonText(int32_t nIndex, const char* pOff, const char* pOn, bool bFunction = false);
    CVlButton* GetButton(uint32_t nIndex, bool bFunction = false) const;
    void SetButtonVal(uint32_t nIndex, float fValue, bool bFunction = false);
    bool GetButtonVal(uint32_t nIndex, bool bFunction = false) const;
    void SetButtonTag(uint32_t nIndex, int32_t nTag, bool bFunction = false);
    uint32_t GetButtonTag(uint32_t nIndex, bool bFunction = false) const;
    bool GetButtonIndex(uint32_t& nIndex, int32_t nTag, bool bFunction = false) const;
    void SetButtonAvail(int32_t nIndex, bool bAvail, bool bFunction = false);
    bool GetButtonAvail(uint32_t nIndex, bool bFunction = false);
    void SetButtonMouseable(int32_t nIndex, bool bMouseable, bool bFunction = false);
    bool GetButtonMouseable(uint32_t nIndex, bool bFunction = false);

    uint32_t GetNumButtons() const { return m_nButtons; }
    uint32_t GetNumFuncButtons() const { return static_cast<uint32_t>(m_vFuncButtons.size()); }
    // The entry of a button (function buttons follow the buttons), null when there is none.
    VIEW_CONTROL* GetEntry(uint32_t nIndex, bool bFunction);

private:
    const std::vector<SharedPointer<CVlButton>>& List(bool bFunction) const
    {
        return bFunction ? m_vFuncButtons : m_vButtons;
    }
    void PlaceAll();

    uint32_t m_nButtons = 0;
    uint32_t m_nPerColumn = 1;
    std::vector<SharedPointer<CVlButton>> m_vButtons;
    std::vector<SharedPointer<CVlButton>> m_vFuncButtons;
};
