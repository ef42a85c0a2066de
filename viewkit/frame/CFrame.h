#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "viewkit/draw/COffscreenContext.h"
#include "viewkit/frame/CView.h"

namespace VSTGUI {

class CFrame;
struct CFrameImpl;

// The frame's owner. The frame asks it before it changes its size and tells it when the
// window's pixel ratio changed.
class VSTGUIEditorInterface {
public:
    // 2: knobs follow linear (vertical) drags.
    virtual int32_t getKnobMode() const { return 2; }
    virtual void beginEdit(int32_t /*nTag*/) {}
    virtual void endEdit(int32_t /*nTag*/) {}
    // false keeps the old size.
    virtual bool beforeSizeChange(const CRect& /*newSize*/, const CRect& /*oldSize*/) { return true; }
    virtual CFrame* getFrame() const { return frame; }
    // The window's pixel ratio changed; the frame's backing image is made again at the new
    // ratio on the next drawing.
    virtual void dpiChanged() {}
    // Releases a frame still held.
    virtual ~VSTGUIEditorInterface();

protected:
    CFrame* frame = nullptr;
};

// Painted above the frame's image in the widget, after every presentation; it never enters the
// backing image. Meter and cross-hair renderers draw here.
class IFrameOverlay {
public:
    virtual ~IFrameOverlay() = default;
    virtual void drawOverlay(CDrawContext* pContext, const CRect& updateRect) = 0;
};

// The layer above the frame's image.
class CPlatformOverlay {
public:
    explicit CPlatformOverlay(CFrame* pFrame) : m_pFrame(pFrame) {}
    void addOverlay(IFrameOverlay* pOverlay);
    void removeOverlay(IFrameOverlay* pOverlay);
    // Repaints the widget there: image, then overlays.
    void invalidRect(const CRect& rect);
    const std::vector<IFrameOverlay*>& getOverlays() const { return m_vOverlays; }

private:
    CFrame* m_pFrame;
    std::vector<IFrameOverlay*> m_vOverlays;
};

// The platform side of the frame.
class CPlatformFrame {
public:
    explicit CPlatformFrame(CFrame* pFrame) : m_pFrame(pFrame), m_Overlay(pFrame) {}
    CPlatformOverlay* getPlatformOverlay() { return &m_Overlay; }
    // An offscreen context at the frame's backing scale (or the given one).
    SharedPointer<COffscreenContext> createOffscreenContext(CCoord dWidth, CCoord dHeight, double dScale = 0);
    // The widget scrolls with its scroll area; nothing to do here.
    void setScrollOffset(int32_t /*nX*/, int32_t /*nY*/) {}

private:
    CFrame* m_pFrame;
    CPlatformOverlay m_Overlay;
};

// Tooltips of the frame: for the view under a resting pointer (its title and text) or shown
// on request for a rectangle.
class CTooltipSupport {
public:
    explicit CTooltipSupport(CFrame* pFrame) : m_pFrame(pFrame) {}
    // Shows title and text while the pointer stays inside rect (frame coordinates).
    void showTooltip(const CRect& rect, const char* pTitle, const char* pText);
    void hideTooltip();
    // Shows again the tooltip of the view under the pointer when one is showing, with that
    // view's current texts.
    void updateTooltip();
    bool isShowing() const;

private:
    CFrame* m_pFrame;
};

// The root of the views, hosted in a QWidget (open takes it as parent). Every view is a direct
// child. The frame keeps a backing image at the widget's pixel ratio: idle() draws the dirty
// views into it and invalidRect presents rectangles of it; paint events only copy from it.
// Inside a scroll area the image covers only the part the area's viewport shows (a long window
// of many units would otherwise keep tens of megabytes of pixels nobody sees); it follows the
// viewport on the next paint or idle step, keeping the pixels still shown and drawing the
// newly shown strips. The image's context draws in frame coordinates throughout.
class CFrame : public CView {
public:
    CFrame(const CRect& size, VSTGUIEditorInterface* pEditor);
    ~CFrame() override;

    // Creates the frame's widget inside the parent (a QWidget*). False when already open or
    // without a parent.
    bool open(void* pParentWidget);
    void close();
    bool isOpen() const;
    VSTGUIEditorInterface* getEditor() const { return m_pEditor; }

    // The frame keeps a reference to each child (addView remembers it).
    bool addView(CView* pView);
    bool removeView(CView* pView, bool bWithForget = true);
    bool removeAll(bool bWithForget = true);
    bool isChild(const CView* pView) const;
    int32_t getNbViews() const;
    CView* getView(int32_t nIndex) const;
    // The topmost visible, enabled, mouse-enabled child whose mouseable area holds p.
    CView* getViewAt(const CPoint& p) const;

    bool setFocusView(CView* pView);
    CView* getFocusView() const { return m_pFocusView; }
    // Moves the focus to the next (or previous) child that wants it, wrapping around.
    bool advanceNextFocusView(CView* pOldFocus, bool bReverse = false);

    void setBackgroundColor(const CColor& color);
    CColor getBackgroundColor() const { return m_BackgroundColor; }
    void enableTooltips(bool bEnable);
    CTooltipSupport* getTooltipSupport() const { return m_pTooltips.get(); }

    // Asks the editor (beforeSizeChange), then resizes the frame and its widget and drops the
    // backing image. The size it has already changes nothing.
    bool setSize(CCoord dWidth, CCoord dHeight);
    void setViewSize(const CRect& rect, bool bInvalid = true) override;

    void draw(CDrawContext* pContext) override;
    // Fills the background and draws every visible child that meets updateRect, clipped to it.
    void drawRect(CDrawContext* pContext, const CRect& updateRect) override;
    // The backing image's context; made (and drawn whole) on demand while the frame is open.
    COffscreenContext* getOffscreenContext();
    bool hasOffscreenContext() const;
    // The part of the frame the backing image covers (empty without one).
    CRect getBackingArea() const { return m_pBacking ? m_BackingArea : CRect(); }
    // Moves the backing image to the part of the frame now shown, when that changed.
    void followShownArea();
    // Presents a rectangle of the backing image on screen: gathered, and handed to the widget
    // at the end of the idle step or from the event loop, whichever comes first.
    void invalidRect(const CRect& rect) override;
    // Hands the gathered rectangles to the widget now.
    void presentPending();
    void invalid() override;
    // Draws the dirty visible children into the backing image, clipped to their union, clears
    // their dirty flags and presents the union.
    void idle();
    // An area to draw again on the next idle step although no view there is dirty (a view
    // was hidden, moved or removed).
    void markAreaDirty(const CRect& rect);

    CPlatformFrame* getPlatformFrame() { return &m_PlatformFrame; }
    // Pixels per point of the backing image.
    double getBackingScale() const { return m_dBackingScale; }
    // Compares the widget's pixel ratio with the backing scale; on a change takes the new
    // ratio, drops the backing image and tells the editor (dpiChanged). True on a change.
    bool checkBackingScale();

    // While an option menu's popup runs, work handed here waits until it has closed.
    bool isPopupOpen() const { return m_nPopupDepth > 0; }
    void runAfterPopup(std::function<void()> fn);
    void beginPopup() { ++m_nPopupDepth; }
    void endPopup();

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& fDistance,
                 const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;

    // Wheel steps in a window that scrolls: almost every resting place of the pointer is a
    // control, so a control changes by the wheel only once the user has chosen it (it has the
    // focus); every other step scrolls the window.
    bool wheelReaches(const CView* pView) const;

    // For a view that draws itself into the backing image between idle steps (meters, a fader
    // set by its unit): the part of it that no opaque view drawn after it covers, as far as one
    // rectangle holds it. Empty when the view is covered whole or not a child. Asks only the
    // children that share a cell of a coarse grid with the view (see m_vGridViews).
    CRect uncoveredPart(const CView* pView) const;

    CFrameImpl* getImpl() const { return m_pImpl.get(); }

private:
    friend class CView;
    // A child came, went, moved or was resized: the grid is made again when next asked.
    void childPlaceChanged() { m_bGridStale = true; }
    void makeGrid() const;
    void dropBackingImage();
    // The part of the frame its scroll area's viewport shows; the whole frame outside one.
    CRect shownArea() const;
    SharedPointer<COffscreenContext> makeBacking(const CRect& area);
    // Closes the gaps removed views left in the child list.
    void compactChildren() const;

    VSTGUIEditorInterface* m_pEditor;
    // In drawing order, with empty slots where views were removed (closed lazily, also from
    // the const accessors); each child knows its slot.
    mutable std::vector<SharedPointer<CView>> m_vChildren;
    mutable size_t m_nHoles = 0;
    // The children by the cells of a grid over the frame that their rectangles meet (those
    // beyond its edges in the edge cells), each cell's in drawing order: cell i holds
    // m_vGridViews[m_vGridStart[i] .. m_vGridStart[i + 1]). Removing empty slots keeps that
    // order, so only a child added, removed or resized makes the grid stale. Visibility and
    // opacity are read when asked.
    mutable std::vector<uint32_t> m_vGridStart;
    mutable std::vector<CView*> m_vGridViews;
    mutable int32_t m_nGridCols = 0;
    mutable int32_t m_nGridRows = 0;
    mutable bool m_bGridStale = true;
    mutable std::vector<const CView*> m_vAbove;  // uncoveredPart's candidates, kept for reuse
    CView* m_pFocusView = nullptr;
    SharedPointer<CView> m_pMouseDownView;
    SharedPointer<CView> m_pMouseOverView;
    CColor m_BackgroundColor = kBlackCColor;
    std::unique_ptr<CTooltipSupport> m_pTooltips;
    CPlatformFrame m_PlatformFrame;
    SharedPointer<COffscreenContext> m_pBacking;
    CRect m_BackingArea;
    CPoint m_BackedFrameSize;  // the frame's size when the image was made
    CRect m_DirtyArea;
    double m_dBackingScale = 1.0;
    int32_t m_nPopupDepth = 0;
    std::vector<std::function<void()>> m_vAfterPopup;
    std::unique_ptr<CFrameImpl> m_pImpl;
};

// Backing scale for offscreen bitmaps (pixels per point, whole number, 1 at start); the frame
// sets it from its window.
uint16_t GetBackingStoreScale();
void SetBackingStoreScale(uint16_t nScale);

// Clips a context to the part of a view that nothing above it covers, while it lives.
class CUncoveredClip {
public:
    CUncoveredClip(CDrawContext* pContext, const CFrame* pFrame, const CView* pView);
    ~CUncoveredClip();
    CUncoveredClip(const CUncoveredClip&) = delete;
    CUncoveredClip& operator=(const CUncoveredClip&) = delete;

private:
    CDrawContext* m_pContext;
    CRect m_SavedClip;
};

}  // namespace VSTGUI
