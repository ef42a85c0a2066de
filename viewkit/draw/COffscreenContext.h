#pragma once

#include "viewkit/draw/CBitmap.h"
#include "viewkit/draw/CDrawContext.h"

namespace VSTGUI {

class CFrame;

// A drawing context over a bitmap of its own.
class COffscreenContext : public CDrawContext {
public:
    // A scale factor of 0 takes the frame's backing scale (1 without a frame). Null for an
    // empty size. Defined with the frame (viewkit/frame/CFrame.cpp).
    static SharedPointer<COffscreenContext> create(CFrame* pFrame, CCoord dWidth, CCoord dHeight,
                                                   double dScaleFactor = 0);
    // A context drawing into an existing bitmap.
    explicit COffscreenContext(CBitmap* pBitmap);
    ~COffscreenContext() override;

    // Ends pending drawing and gives the bitmap (owned by the context; remember to keep it).
    CBitmap* getBitmap();
    CCoord getWidth() const;
    CCoord getHeight() const;
    // Copies the part of this context's bitmap starting at srcOffset into destRect of dest.
    void copyFrom(CDrawContext* pDest, const CRect& destRect, const CPoint& srcOffset = CPoint(0, 0));

private:
    SharedPointer<CBitmap> m_pBitmap;
};

}  // namespace VSTGUI
