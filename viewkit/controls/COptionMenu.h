#pragma once

#include <string>
#include <vector>

#include "viewkit/controls/CParamDisplay.h"

namespace VSTGUI {

// One entry of an option menu. A title of "-" makes a separator.
class CMenuItem : public CBaseObject {
public:
    enum Flags {
        kNoFlags = 0,
        kDisabled = 1 << 0,
        kChecked = 1 << 1,
        kSeparator = 1 << 2,
    };

    explicit CMenuItem(const char* pTitle, int32_t nTag = -1, int32_t nFlags = kNoFlags,
                       CBitmap* pIcon = nullptr);

    void setTitle(const char* pTitle) { m_Title = pTitle ? pTitle : ""; }
    const char* getTitle() const { return m_Title.c_str(); }
    void setTag(int32_t nTag) { m_nTag = nTag; }
    int32_t getTag() const { return m_nTag; }
    void setIcon(CBitmap* pIcon) { m_pIcon = pIcon; }
    CBitmap* getIcon() const { return m_pIcon; }
    void setEnabled(bool bEnabled);
    bool isEnabled() const { return (m_nFlags & kDisabled) == 0; }
    void setChecked(bool bChecked);
    bool isChecked() const { return (m_nFlags & kChecked) != 0; }
    bool isSeparator() const { return (m_nFlags & kSeparator) != 0; }

private:
    std::string m_Title;
    int32_t m_nTag;
    int32_t m_nFlags;
    SharedPointer<CBitmap> m_pIcon;
};

// A pop-up menu. Its value is the index of the current entry, -1 for none. A click with the
// left or right button (or Ctrl) opens the menu as a modal popup; choosing an entry sets the
// value and reports beginEdit, valueChanged, endEdit. While a popup is open the frame defers
// work handed to CFrame::runAfterPopup.
class COptionMenu : public CParamDisplay {
public:
    COptionMenu(const CRect& size, CControlListener* pListener, int32_t nTag, CBitmap* pBackground = nullptr,
                CBitmap* pBgWhenClick = nullptr, int32_t nStyle = 0);
    ~COptionMenu() override;

    // nIndex -1 appends. The menu keeps a reference; answers the entry (owned by the menu).
    CMenuItem* addEntry(CMenuItem* pItem, int32_t nIndex = -1);
    CMenuItem* addEntry(const char* pTitle, int32_t nIndex = -1, int32_t nFlags = CMenuItem::kNoFlags);
    CMenuItem* addSeparator(int32_t nIndex = -1);
    bool removeEntry(int32_t nIndex);
    void removeAllEntry();
    int32_t getNbEntries() const { return static_cast<int32_t>(m_vItems.size()); }
    CMenuItem* getEntry(int32_t nIndex) const;
    // The entry of the current value, null for none.
    CMenuItem* getCurrent() const;
    int32_t getCurrentIndex() const;
    bool setCurrent(int32_t nIndex);
    bool checkEntry(int32_t nIndex, bool bChecked);

    void setValue(float fValue) override;
    void draw(CDrawContext* pContext) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    // Opens the menu below the view and waits for the choice; true when an entry was chosen.
    virtual bool popup();
    bool isPopupOpen() const { return m_bPopupOpen; }
    // The button state of the click that opened the last popup.
    CButtonState getLastButtons() const { return m_LastButtons; }
    CBitmap* getBgWhenClick() const { return m_pBgWhenClick; }
    // The text the closed menu shows (the value-to-string procedure gets the entry's tag).
    std::string valueToText(float fValue) const override;

protected:
    std::vector<SharedPointer<CMenuItem>> m_vItems;
    SharedPointer<CBitmap> m_pBgWhenClick;
    CButtonState m_LastButtons;
    bool m_bPopupOpen = false;
};

}  // namespace VSTGUI
