/*
 * Builds a menu from its entries and stores the current entry's index as the control value. The
 * maximum tracks the last index and -1 means no entry. The closed menu draws the current title.
 * popup shows a modal QMenu between the frame's beginPopup and endPopup, reports any choice inside
 * an edit, and only then lets endPopup run the work it held back.
 */
#include "viewkit/controls/COptionMenu.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>

#include <cmath>
#include <cstring>

#include "viewkit/frame/CFrame.h"
#include "viewkit/frame/VkFrameHost.h"

namespace VSTGUI {

CMenuItem::CMenuItem(const char* pTitle, int32_t nTag, int32_t nFlags, CBitmap* pIcon)
    : m_Title(pTitle ? pTitle : ""), m_nTag(nTag), m_nFlags(nFlags), m_pIcon(pIcon)
{
    // A title of "-" alone makes a separator, whatever flags were passed.
    if (m_Title == "-")
        m_nFlags |= kSeparator;
}

void CMenuItem::setEnabled(bool bEnabled)
{
    m_nFlags = bEnabled ? (m_nFlags & ~kDisabled) : (m_nFlags | kDisabled);
}

void CMenuItem::setChecked(bool bChecked)
{
    m_nFlags = bChecked ? (m_nFlags | kChecked) : (m_nFlags & ~kChecked);
}

COptionMenu::COptionMenu(const CRect& size, CControlListener* pListener, int32_t nTag, CBitmap* pBackground,
                         CBitmap* pBgWhenClick, int32_t nStyle)
    : CParamDisplay(size, pBackground, nStyle), m_pBgWhenClick(pBgWhenClick)
{
    // The CParamDisplay constructor takes no listener or tag, so they are set here. An empty menu
    // has range [0, 0] and value -1.
    m_pListener = pListener;
    m_nTag = nTag;
    m_fMin = 0;
    m_fMax = 0;
    m_fValue = -1;
}

COptionMenu::~COptionMenu() = default;

CMenuItem* COptionMenu::addEntry(CMenuItem* pItem, int32_t nIndex)
{
    if (!pItem)
        return nullptr;
    // Any index outside 0..count appends: with 3 entries, 5 or -1 both append; 3 inserts at the
    // end.
    if (nIndex < 0 || nIndex > getNbEntries())
        m_vItems.emplace_back(pItem);
    else
        m_vItems.insert(m_vItems.begin() + nIndex, SharedPointer<CMenuItem>(pItem));
    // The maximum follows the last index: 4 entries give 3, and none gives 0.
    m_fMax = static_cast<float>(std::max(0, getNbEntries() - 1));
    setDirty(true);
    return pItem;
}

CMenuItem* COptionMenu::addEntry(const char* pTitle, int32_t nIndex, int32_t nFlags)
{
    // The entry is created with tag -1.
    auto item = SharedPointer<CMenuItem>::adopt(new CMenuItem(pTitle, -1, nFlags));
    return addEntry(item, nIndex);
}

CMenuItem* COptionMenu::addSeparator(int32_t nIndex)
{
    return addEntry("-", nIndex, CMenuItem::kSeparator);
}

bool COptionMenu::removeEntry(int32_t nIndex)
{
    if (nIndex < 0 || nIndex >= getNbEntries())
        return false;
    m_vItems.erase(m_vItems.begin() + nIndex);
    m_fMax = static_cast<float>(std::max(0, getNbEntries() - 1));
    setDirty(true);
    return true;
}

void COptionMenu::removeAllEntry()
{
    m_vItems.clear();
    m_fMax = 0;
    m_fValue = -1;
    setDirty(true);
}

CMenuItem* COptionMenu::getEntry(int32_t nIndex) const
{
    if (nIndex < 0 || nIndex >= getNbEntries())
        return nullptr;
    return m_vItems[static_cast<size_t>(nIndex)];
}

int32_t COptionMenu::getCurrentIndex() const
{
    if (m_fValue < 0)
        return -1;
    // The value is rounded, so 1.6 gives index 2; an index past the last entry gives -1.
    int32_t n = static_cast<int32_t>(std::lround(m_fValue));
    return n < getNbEntries() ? n : -1;
}

CMenuItem* COptionMenu::getCurrent() const
{
    return getEntry(getCurrentIndex());
}

bool COptionMenu::setCurrent(int32_t nIndex)
{
    // -1 is accepted and clears the current entry.
    if (nIndex < -1 || nIndex >= getNbEntries())
        return false;
    setValue(static_cast<float>(nIndex));
    return true;
}

bool COptionMenu::checkEntry(int32_t nIndex, bool bChecked)
{
    CMenuItem* pItem = getEntry(nIndex);
    if (!pItem)
        return false;
    pItem->setChecked(bChecked);
    return true;
}

void COptionMenu::setValue(float fValue)
{
    // A negative value means no entry; it is not limited to the range.
    if (fValue < 0)
        m_fValue = -1;
    else
        CParamDisplay::setValue(fValue);
}

std::string COptionMenu::valueToText(float /*fValue*/) const
{
    CMenuItem* pItem = getCurrent();
    if (m_pValueToString) {
        char buf[256] = {0};
        // The value-to-string procedure gets the entry's tag, or -1 for none, not the index;
        // strnlen keeps the read within the buffer.
        if (m_pValueToString(pItem ? static_cast<float>(pItem->getTag()) : -1.f, buf, m_pValueToStringData))
            return std::string(buf, strnlen(buf, sizeof(buf)));
    }
    return pItem ? pItem->getTitle() : std::string();
}

void COptionMenu::draw(CDrawContext* pContext)
{
    if (!pContext)
        return;
    // While the popup is open, the clicked background replaces the normal one.
    if (m_bPopupOpen && m_pBgWhenClick)
        m_pBgWhenClick->draw(pContext, m_Size);
    else
        drawBack(pContext);
    if (!(m_nStyle & kNoTextStyle))
        drawText(pContext, valueToText(m_fValue));
    setDirty(false);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    if (!(buttons.getButtonState() & (kLButton | kRButton | kControl)))
        return kMouseEventNotHandled;
    m_LastButtons = buttons;
    popup();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COptionMenu::popup()
{
    CFrame* pFrame = getFrame();
    QWidget* pHost = pFrame ? GetFrameWidget(pFrame) : nullptr;
    // A second popup is refused while one is already open.
    if (!pHost || m_bPopupOpen)
        return false;
    // The listener may rebuild views during valueChanged, so the menu and the frame are held until
    // popup returns.
    SharedPointer<COptionMenu> keep(this);
    SharedPointer<CFrame> keepFrame(pFrame);

    QMenu menu(pHost);
    menu.setObjectName(QStringLiteral("viewkitOptionMenu"));
    QAction* pCurrentAction = nullptr;
    int32_t nCurrent = getCurrentIndex();
    for (int32_t i = 0; i < getNbEntries(); ++i) {
        CMenuItem* pItem = m_vItems[static_cast<size_t>(i)];
        if (pItem->isSeparator()) {
            menu.addSeparator();
            continue;
        }
        QAction* pAction = menu.addAction(QString::fromUtf8(pItem->getTitle()));
        // Separators also take an index, so the action's data matches the position in m_vItems.
        pAction->setData(i);
        pAction->setEnabled(pItem->isEnabled());
        if (CBitmap* pIcon = pItem->getIcon())
            pAction->setIcon(QIcon(QPixmap::fromImage(GetBitmapImage(pIcon))));
        // With kCheckStyle the current entry is shown checked as well as any entry checked
        // explicitly.
        bool bChecked = pItem->isChecked() || ((m_nStyle & kCheckStyle) && i == nCurrent);
        if (bChecked) {
            pAction->setCheckable(true);
            pAction->setChecked(true);
        }
        if (i == nCurrent)
            pCurrentAction = pAction;
    }

    QPoint pos = pHost->mapToGlobal(QPointF(m_Size.left, m_Size.bottom).toPoint());
    // With kPopupStyle and a current entry, the menu opens at the view's top with that entry
    // placed at the point; otherwise it opens below the view with no entry placed.
    if ((m_nStyle & kPopupStyle) && pCurrentAction)
        pos = pHost->mapToGlobal(QPointF(m_Size.left, m_Size.top).toPoint());
    else
        pCurrentAction = nullptr;

    // Marking the view dirty lets draw show the clicked background while the menu is open.
    m_bPopupOpen = true;
    setDirty(true);
    pFrame->beginPopup();
    QAction* pChosen = menu.exec(pos, pCurrentAction);
    m_bPopupOpen = false;
    setDirty(true);

    // A dismissed menu returns no action, which gives -1 and leaves the value untouched.
    int32_t nChosen = pChosen ? pChosen->data().toInt() : -1;
    if (nChosen >= 0) {
        beginEdit();
        setValue(static_cast<float>(nChosen));
        valueChanged();
        endEdit();
    }
    // Work held back while the popup ran (rebuilds) runs now, after the choice was reported.
    pFrame->endPopup();
    return nChosen >= 0;
}

}  // namespace VSTGUI
