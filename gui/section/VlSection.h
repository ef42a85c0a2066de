#pragma once
// The common base of the editor's six sections. Each is a view group on the editor's one frame,
// built by UpdateView from the editor's unit list, placed with MoveTo and told about unit
// changes and meter levels. A plain CVlSection builds nothing: an empty, zero-size section.
//
// A section made for one of the six also owns the title column they all share: a background
// kTitleWidth × kTitleHeight and, at (3, 3), a two-state collapse button with the section's
// short name, tagged with the flat index of the section's layout parameter. The collapsed state
// lives only in that parameter: a click writes it, the layout callback applies it, and every
// build re-applies it. The layout callback stays registered from the first build until
// tear-down. The title column is the first one or two entries of the control list (one when
// the editor has no section-button image); everything after it collapses. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/kit/ViewGroup.h"
#include "gui/kit/VlGuiControls.h"
#include "gui/kit/VlGuiElem.h"
#include "gui/section/Header.h"
#include "shared/SectionOrder.h"
#include "shared/VlGuiHost.h"
#include "shared/VlResult.h"

class CUnitMan;
class IVlSectionHost;

// What tells one section's title column from another's.
struct SECTION_TITLE {
    uint32_t nLayoutParam;   // id of the layout parameter holding the collapsed state
    VIEW_CLASS eViewClass;   // told to the editor to re-stack the sections below
    const char* pShortName;  // the collapse button's text
    const char* pTitle;      // the collapse button's tooltip title
};

// What one unit's box was built from. A box built from the same again is kept with its strips
// as they are, on the frame; only their tab columns are numbered again.
struct UNIT_BUILD_KEY {
    CUnitMan* pUnit = nullptr;
    uint64_t nGen = 0;    // the unit's layout generation
    uint32_t nFirst = 0;  // first global channel (or strip) of the unit
    uint32_t nChans = 0;
    std::vector<uint32_t> vKinds;  // the section's own layout facts (DA: output kinds)
    bool operator==(const UNIT_BUILD_KEY&) const = default;
};

class CVlSection : public CViewGroup,
                   public ILOParCallback,
                   public IVlTabCallback,
                   public VSTGUI::CControlListener {
public:
    static constexpr double kTitleWidth = 42;
    static constexpr double kTitleHeight = 50;
    static constexpr double kCollapsedHeight = 26;

    // A section without a title column.
    CVlSection(CFrame* pFrame, IVlSectionHost* pHost);
    // A section with the title column of s.
    CVlSection(CFrame* pFrame, IVlSectionHost* pHost, VL_SECTION s);
    ~CVlSection() override;
    CVlSection(const CVlSection&) = delete;
    CVlSection& operator=(const CVlSection&) = delete;

    // Null for SECTION_COUNT and beyond.
    static const SECTION_TITLE* TitleOf(VL_SECTION s);

    // (Re)builds the section from the editor and sets its group rectangle.
    virtual void UpdateView();
    // Everything off the frame and dropped, out of the layout callbacks, the rectangle empty at
    // its top-left corner; the host is resized when the section had a size. Always true.
    virtual bool TerminateView();
    // Hides (or shows again) everything after the title column, then asks the editor to
    // re-stack the sections below.
    void CollapseView(bool bCollapse, bool bPlace);
    virtual void TimerTick() {}
    // 11 without a model or parameters, 0 once passed on.
    virtual tVlResult ParamChanged(CUnitMan* pUnit, bool bUnitLevel, uint32_t reason, uint32_t index,
                                   float value, std::wstring* text);
    // Shows the unit's meter levels and sets the keep flag of each level shown.
    virtual void PpmChanged(CUnitMan* pUnit);

    void GetGroupSize(VSTGUI::CRect& rect) override;
    void PlaceViews(bool bForce) override;
    // IVlTabCallback: the next (or previous) tab stop of the row gets the focus, wrapping.
    void TabCallback(uint32_t nRow, uint32_t nColumn, bool bBackwards) override;
    // The collapse button's click: written to the layout parameter, which tells us back.
    void valueChanged(VSTGUI::CControl* pControl) override;
    // 11 without editor, content, frame, button or background; else 0, also for another
    // parameter. The value passed is not used: the parameter is read again.
    PARAM_RESULT LayoutParamChanged(uint32_t reason, uint32_t index, float value,
                                    std::wstring* text) override;

    // The window shows the frame from x on: the title column (background and collapse button)
    // stands x points right of the section's left edge, above the content, so the section
    // stays collapsible while the window scrolls sideways. 0 puts it back in its place.
    void PinTitleColumn(double x);

    IVlSectionHost* GetHost() const { return m_pHost; }
    const SECTION_TITLE* GetTitle() const { return m_pTitle; }
    CVlButton* GetCollapseButton() const { return m_pButton; }
    CVlBack* GetBackground() const { return m_pBack; }
    uint32_t GetLayoutHandle() const { return m_hLayout; }

protected:
    // Whether there is anything to collapse and to move the focus through (the strips).
    virtual bool HasContent() const { return false; }
    // Drops what the section built besides its title column; the views are off the frame.
    virtual void ReleaseContent() {}

    ILOParams* LayoutParams() const;
    // Makes the background and the button once, sets the button from the layout parameter
    // and appends both to vControls, the list the build is about to install. Answers the
    // state to apply: expanded (1) without a button, since nothing could expand it again.
    float AddTitleColumn(std::vector<VIEW_CONTROL>& vControls);
    // The end of a build whose list is installed and on the frame: applies the state and
    // registers the layout callback once.
    void FinishBuild(float fState);
    // Whether a build whose units all match the last build's may be skipped: the section is
    // shown and its collapsed state is still the one that build applied.
    bool LastBuildStands() const;
    // For each unit of the build about to start, the box of the last build (vBoxes, built from
    // vBuilt) built from the same, which is kept; null where the unit's box is built again.
    // vKeptGroups gets the kept boxes.
    static std::vector<VSTGUI::SharedPointer<CHeader>> KeptBoxes(
        const std::vector<UNIT_BUILD_KEY>& vKeys, const std::vector<UNIT_BUILD_KEY>& vBuilt,
        const std::vector<VSTGUI::SharedPointer<CHeader>>& vBoxes,
        std::vector<const CViewGroup*>& vKeptGroups);
    // Takes everything after the title column off the frame, hidden, except the kept groups.
    void HideMembersExcept(const std::vector<const CViewGroup*>& vKept);
    // Installs the list a build made, shows it and finishes the build.
    void InstallBuild(std::vector<VIEW_CONTROL>& vControls, float fState);
    // Background at (0, 0), button at (3, 3).
    void PlaceTitleColumn();
    // Moves the title column to the pinned place, above the content (nothing while unpinned).
    void ApplyTitlePin();
    // Places the unit boxes left to right from x (points from the section's left edge) along
    // its top edge, each after placing its own views; rSection grows to hold them.
    void PlaceBoxesInRow(const std::vector<VSTGUI::SharedPointer<CHeader>>& vBoxes, double x, bool bRedraw,
                         VSTGUI::CRect& rSection);
    // Tells every box, then every strip, of a unit's change. On copies: a box or strip may have
    // the section built or placed again while it is told.
    template <class TStrip>
    static void TellBoxesAndStrips(const std::vector<VSTGUI::SharedPointer<CHeader>>& vBoxes,
                                   const std::vector<VSTGUI::SharedPointer<TStrip>>& vStrips, CUnitMan* pUnit,
                                   bool bEnableChange, uint32_t reason, uint32_t index, float value,
                                   std::wstring* text)
    {
        const auto vBoxCopies = vBoxes;
        const auto vStripCopies = vStrips;
        for (const auto& pBox : vBoxCopies)
            if (pBox)
                pBox->ParamChanged(pUnit, bEnableChange, reason, index, value, text);
        for (const auto& pStrip : vStripCopies)
            if (pStrip)
                pStrip->ParamChanged(pUnit, bEnableChange, reason, index, value, text);
    }
    // The end of placing: takes the section's rectangle, stretches the background to its
    // bottom and resizes the host when the right edge moved.
    void FinishPlacing(const VSTGUI::CRect& rSection, bool bRedraw);
    // Tear-down without touching the host or the rectangle, also for destructors: the editor
    // may be going away with its sections.
    void ClearSection();

    IVlSectionHost* m_pHost;
    VSTGUI::SharedPointer<CVlBack> m_pBack;
    VSTGUI::SharedPointer<CVlButton> m_pButton;
    uint32_t m_hLayout = 0;
    uint32_t m_nFirstCollapsible = 0;
    // A section that can vanish outside the editor's rebuild (monitor, routing presets) moves
    // the sections below it up when it is torn down.
    bool m_bRestackOnTerminate = false;
    double m_dTitlePin = 0;

private:
    float ReadTitleState() const;

    float m_fBuiltState = -1.0f;  // the state the last build applied; -1 before any
    const SECTION_TITLE* m_pTitle = nullptr;
};
