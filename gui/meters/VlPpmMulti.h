#pragma once
// A compact block of up to 256 meter columns, 1 x 24 points each: 16 columns form a block,
// blocks stand 1 point apart, at most 1..8 blocks per row, rows 25 points apart. No peak
// marks. Draws the flat bitmap pair itself (no layer renderer on this platform).
#include <array>
#include <memory>
#include <vector>

#include "gui/kit/ViewGroup.h"
#include "viewkit/draw/CBitmap.h"
#include "viewkit/frame/CView.h"

class CVlBitmaps;

class CVlPpmMultiPlatformRenderer {
public:
    virtual ~CVlPpmMultiPlatformRenderer() = default;
    virtual void attach(const VSTGUI::CView& view) = 0;
    virtual void remove() = 0;
    virtual void setSize(const VSTGUI::CRect& rect) = 0;
    virtual void update(unsigned nColumns, unsigned nBlocksPerRow, const float* pLevels, unsigned nLevels,
                        float fFullScale) = 0;
    virtual void setAlpha(float fAlpha) = 0;

    // No layer renderer exists on this platform: null.
    static std::shared_ptr<CVlPpmMultiPlatformRenderer> CreateInstance(unsigned nChannelsPerBlock,
                                                                       VSTGUI::CBitmap* pBright,
                                                                       VSTGUI::CBitmap* pDim);
};

class CVlPpmMulti : public VSTGUI::CView {
public:
    static constexpr unsigned kMaxChannels = 256;
    static constexpr unsigned kChannelsPerBlock = 16;
    static constexpr unsigned kColumnHeight = 24;

    // Takes the flat 1 x 24 bitmap pair of the editor's bitmap set.
    CVlPpmMulti(const VSTGUI::CRect& size, CFrame* pFrame, CVlBitmaps* pBitmaps);
    ~CVlPpmMulti() override;

    // 0 gives 1, above 8 gives 8.
    void SetMeterBlcksRow(unsigned nBlocks);
    unsigned GetMeterBlcksRow() const { return m_nBlocksPerRow; }
    // Copies up to 256 levels (dB). True when the channel count changed and the view was
    // resized; false, storing nothing, for null levels.
    bool SetValue(unsigned nCount, const float* pLevels);
    VSTGUI::CRect UpdDrawing(VSTGUI::CDrawContext* pContext, bool bForce);
    unsigned GetChannelCount() const { return m_nChannels; }
    // Unlit length of column i drawn last (points from the top).
    float GetLastUnlit(unsigned i) const { return i < kMaxChannels ? m_afLastUnlit[i] : 0.f; }

    void draw(VSTGUI::CDrawContext* pContext) override;
    bool attached(VSTGUI::CView* pParent) override;
    bool removed(VSTGUI::CView* pParent) override;
    void setAlphaValue(float fAlpha) override;
    void setViewSize(const VSTGUI::CRect& rect, bool bInvalid = true) override;

private:
    float UnlitOf(unsigned i) const;

    float m_fFullScale;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> m_pBright;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> m_pDim;
    unsigned m_nChannels = 0;
    unsigned m_nBlocksPerRow = 8;
    bool m_bHasLevels = false;
    std::array<float, kMaxChannels> m_afLevels{};
    std::array<float, kMaxChannels> m_afLastUnlit{};
    CFrame* m_pFrame;
    CVlBitmaps* m_pBitmaps;
    std::shared_ptr<CVlPpmMultiPlatformRenderer> m_pRenderer;
};

// The meter block as a view group, so a section places, shows and hides it like its others.
class CVlPpmMultiGrp : public CViewGroup {
public:
    CVlPpmMultiGrp(const VSTGUI::CRect& rect, CFrame* pFrame, CVlBitmaps* pBitmaps, unsigned nBlocksPerRow);

    void Initialize(const VSTGUI::CPoint& position);
    void SetAvailable(bool bAvailable);
    void GetGroupSize(VSTGUI::CRect& rect) override;
    void PlaceViews(bool bForce) override;
    void MoveView(const VSTGUI::CPoint& delta);
    // Sets the levels and draws them into the frame's own context (when it has one).
    bool SetValue(unsigned nCount, const float* pLevels);
    CVlPpmMulti* GetMeter() const { return m_pMeter; }

private:
    CVlBitmaps* m_pBitmaps;
    VSTGUI::SharedPointer<CVlPpmMulti> m_pMeter;
};
