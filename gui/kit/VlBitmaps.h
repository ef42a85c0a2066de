#pragma once
// The GUI's bitmap set, drawn at run time in the chosen colour scheme: meter scales, button
// faces, LEDs, knobs, menu fields, status signs and matrix cells. The editor derives from it
// and hands it to the sections (IVlSectionHost); widgets read the members. Also the meter level
// law CalcWeight.
#include <cstdint>
#include <map>

#include "gui/kit/VlGuiElem.h"
#include "shared/VlGuiHost.h"
#include "viewkit/draw/CBitmap.h"
#include "viewkit/frame/CFrame.h"

using VSTGUI::CBitmap;
using VSTGUI::CFrame;

// Distance in points of a level (dB) below the 0 dB mark of a 200-point scale: 0 at 0 dB and
// above (and for NaN), 199.9998 at -73 dB and below. Single precision throughout.
float CalcWeight(float fLevel);

// Segments of a meter scale of nSegments: the first nOverload at the 0 dB end are overload
// colour, those up to nHigh the high colour, the rest the normal colour.
struct PPM_ZONES {
    uint32_t nOverload;
    uint32_t nHigh;
};
PPM_ZONES CalcPpmZones(uint32_t nSegments);

// The colour scheme's roles as entries of the editor's colour table (CVlBitmaps::GetColor).
// Entry 1 is the frame's own background; entry 5 has no role of its own.
enum tVlColorRole : uint32_t {
    kVlColBackground = 0,
    kVlColControl = 2,
    kVlColField = 3,
    kVlColPlot = 4,
    kVlColButtonText = 6,
    kVlColMenuText = 7,
    kVlColLabelText = 8,
    kVlColPaneBackground = 9,
    kVlColPaneControl = 10,
    kVlColPaneField = 11,
};

class CVlBitmaps {
public:
    using BitmapPtr = SharedPointer<CBitmap>;

    // Shapes of CreateStdButton; 2 and above are triangles pointing (shape - 2).
    enum : uint32_t {
        kShapeRoundRect = 0,
        kShapeEllipse = 1,
        kShapeTriangle = 2,
    };
    static constexpr uint32_t kNumColors = 12;

    explicit CVlBitmaps(uint32_t nLayout);
    virtual ~CVlBitmaps();
    CVlBitmaps(const CVlBitmaps&) = delete;
    CVlBitmaps& operator=(const CVlBitmaps&) = delete;

    // Makes every bitmap still missing. Without a frame only the knob image is made.
    void CreateBitmaps(CFrame* pFrame);
    void DestroyBitmaps();

    // A bevelled face (five layers brightening from half to full colour, with a white sheen at
    // the top left). Not single: off face above, on face below. Empty without a frame.
    static BitmapPtr CreateStdButton(CFrame* pFrame, uint32_t nShape, float fWidth, float fHeight,
                                     const CColor& off, const CColor& on, float fRadius, bool bSingle);
    // A colour swatch for colour menus, optionally behind a check area with a check mark.
    static BitmapPtr CreateMenuColor(CFrame* pFrame, float fWidth, float fHeight, const CColor& color,
                                     float fRadius, bool bCheckArea, bool bMarked);
    // One meter scale: the 0 dB end at the top (vertical) or at the right (horizontal).
    static BitmapPtr CreateStdPpm(CFrame* pFrame, float fThickness, float fLength, uint32_t nSegments,
                                  float fBrightness, bool bHorizontal, bool bFlat);

    uint32_t GetLayout() const { return m_nLayout; }
    const CColor& GetColor(uint32_t nIndex) const { return m_aColors[nIndex < kNumColors ? nIndex : 0]; }

    BitmapPtr m_pBtn36x20, m_pKnob, m_pDiscKnob22, m_pDiscSel22, m_pDisc8, m_pBarKnob8x18;
    BitmapPtr m_pPpmOn, m_pPpmOff, m_pPpmHorOn, m_pPpmHorOff, m_pPpmSmallOn, m_pPpmSmallOff, m_pPpmFlatOn,
        m_pPpmFlatOff;
    BitmapPtr m_pLedPpm, m_pLedOrange, m_pLedPpmOL, m_pLedGreenWide, m_pLedRedWide;
    BitmapPtr m_pBtn70x22, m_pBtnSel34x22, m_pBtnSel57x18, m_pBtn6x18, m_pBtn17x14;
    BitmapPtr m_pBtnGreen36, m_pBtnYellow36, m_pBtnRed36, m_pBtnGreen34x18, m_pBtnGreen30x15,
        m_pBtnYellow30x15, m_pBtnRed30x15, m_pBtnSel30x15, m_pBtnGreen16, m_pBtnYellow16, m_pBtnRed16,
        m_pBtnGreen15x14, m_pBtnRed15x14, m_pBtnOrange15x14, m_pBtnSel34x16, m_pBtnGreen83x16, m_pBtn34x15,
        m_pBtn12;
    BitmapPtr m_pMatrixBack, m_pMatrixXPoint;
    BitmapPtr m_pMenu100, m_pMenuSel100, m_pMenuPlain100, m_pMenuField, m_pMenu84, m_pMenuSel84;
    BitmapPtr m_pStatusWarn, m_pStatusError, m_pStatusOk;
    BitmapPtr m_pBtnGreenSel70x22, m_pBtnRedSel70x22;
    // The speaker equaliser pane: set switches, equaliser commands and the speaker list.
    BitmapPtr m_pBtnEqGeneral, m_pBtnEqControl, m_pBtnSpeakerList;
    // The monitor strip: source, output and fold-down lists, the source mode buttons, the four
    // function buttons (dim, cut, reference, equaliser) and the speakers of the active set.
    BitmapPtr m_pBtnMonList, m_pBtnMonMode, m_pBtnMonDim, m_pBtnMonCut, m_pBtnMonRef, m_pBtnMonEq,
        m_pBtnMonSpeaker;

    // Images the AD section makes on demand and shares between its strips; only emptied here.
    // One cache per kind of image, so that no other use of a key can hand out a wrong face.
    // Input-type button faces by width (pixels): selected colour, and inactive colour.
    std::map<uint32_t, BitmapPtr> m_mapAdTypeSel, m_mapAdTypeInactive;
    // 14 x 14 colour icons of the group menu by entry (0 no group, g group g).
    std::map<uint32_t, BitmapPtr> m_mapAdGroupIcon;

    // The three knob images, drawn here: 18 x 18 caps in gold, grey or light grey.
    enum tKnobImage : uint32_t {
        kKnobGold = 0,
        kKnobGrey = 1,
        kKnobLightGrey = 2,
    };
    static BitmapPtr CreateKnobImage(tKnobImage eImage);

protected:
    void SetupColors();
    void CreateKnobs(CFrame* pFrame);
    void CreatePpmBitmaps(CFrame* pFrame);
    void CreateMatrixBackground(CFrame* pFrame);
    void CreateMatrixCrossPoint(CFrame* pFrame);
    void CreateStdButtons(CFrame* pFrame);
    void CreateStatusSigns(CFrame* pFrame);
    void CreateMenuBitmaps(CFrame* pFrame);

    uint32_t m_nLayout;
    CColor m_aColors[kNumColors];
};
