#pragma once
// The connections section in the GUI harness over fake units with a routing matrix, opening the
// detail matrix of a chosen interface pair.
#include <QToolTip>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gui/matrix/MatDet.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/gui_matrix/MatHost.h"
#include "tests/support/FakeUnitRows.h"
#include "tests/support/GuiHarnessTest.h"

namespace mattest {

using VSTGUI::CPoint;
using VSTGUI::CRect;

// The interfaces of the network family's routing lists.
inline constexpr uint32_t kNumIfs = 58;
// Instances of "Input Label" and "Output Label" in the family's table: a matrix of 4096
// channels has no labels from here on.
inline constexpr uint32_t kLabelChannels = 2048;

// A run of global channels: their source interface and destination interface (-1: none).
struct MAT_RUN {
    uint32_t first;
    uint32_t count;
    int srcIf;
    int destIf;
};

struct MAT_UNIT {
    std::wstring type = L"KALO";
    std::vector<MAT_RUN> runs;
    std::wstring slot7{};  // "Type" of module slot 7; empty: none
    bool meters = true;
    // Interfaces the unit offers besides those of its runs (CheckCaps refuses the others).
    std::vector<uint32_t> offered{};
    bool offersAll = false;
};

// A unit whose rows are the network family's own; it has what its runs need.
inline std::unique_ptr<CFakeVlParams> MakeMatUnit(const MAT_UNIT& u)
{
    auto p = std::make_unique<CFakeVlParams>();
    AddUnitIdentity(*p, u.type, L"M1", 1, L"Matrix");
    if (u.meters)
        p->AddUnitRow(kPidPpmFeature, 0, 1.0f);
    const uint32_t nSrc = p->AddUnitRow(kPidRouteSources, 0, 0);
    const uint32_t nDest = p->AddUnitRow(kPidRouteDestinations, 0, 0);
    if (!u.slot7.empty())
        p->AddUnitText(kPidModuleType, 7, u.slot7);
    p->AddUnitRow(kPidSampleRate, 0, 1);
    if (!u.offersAll) {
        std::vector<uint32_t> src(u.offered), dest(u.offered);
        for (const MAT_RUN& r : u.runs) {
            if (r.srcIf >= 0)
                src.push_back(static_cast<uint32_t>(r.srcIf));
            if (r.destIf >= 0)
                dest.push_back(static_cast<uint32_t>(r.destIf));
        }
        for (uint32_t i = 0; i < kNumIfs; ++i) {
            if (std::find(src.begin(), src.end(), i) == src.end())
                p->SetCapsForValue(nSrc, static_cast<float>(i), PR_NOT_PRESENT);
            if (std::find(dest.begin(), dest.end(), i) == dest.end())
                p->SetCapsForValue(nDest, static_cast<float>(i), PR_NOT_PRESENT);
        }
    }
    for (const MAT_RUN& r : u.runs) {
        for (uint32_t c = r.first; c < r.first + r.count; ++c) {
            if (r.srcIf >= 0) {
                p->AddUnitRow(kPidRouteSrcType, c, static_cast<float>(r.srcIf));
                if (c < kLabelChannels)
                    p->AddUnitText(kPidInputLabel, c, L"");
            }
            if (r.destIf >= 0) {
                p->AddUnitRow(kPidRouteDestType, c, static_cast<float>(r.destIf));
                p->AddUnitRow(kPidCrossPoint, c, 0);
                if (c < kLabelChannels)
                    p->AddUnitText(kPidOutputLabel, c, L"");
            }
        }
    }
    return p;
}

// A value of one of the table's rows, for a case's list of what the unit has besides its runs.
struct UNIT_VALUE {
    uint32_t id;
    uint32_t channel;
    float value = 0.0f;
    std::wstring text{};
};

inline void AddUnitValues(CFakeVlParams& p, const std::vector<UNIT_VALUE>& v)
{
    for (const UNIT_VALUE& u : v) {
        if (CFakeVlParams::UnitRow(u.id, u.channel).kind == PARAM_KIND_TEXT)
            p.AddUnitText(u.id, u.channel, u.text);
        else
            p.AddUnitRow(u.id, u.channel, u.value);
    }
}

// The editor with every real section over matrix units; the connections section shows the
// detail of a chosen interface pair.
class MatFixture : public GuiHarnessTest {
protected:
    CFakeVlParams& AddUnit(const MAT_UNIT& u, const std::wstring& serial = L"M1")
    {
        return AddParams(MakeMatUnit(u), serial);
    }
    CFakeVlParams& AddParams(std::unique_ptr<CFakeVlParams> p, const std::wstring& serial = L"M1")
    {
        return CGuiHarness::AddParams(std::move(p), serial);
    }
    CFakeVlParams& Unit() { return *m_vParams.front(); }
    // Opens the editor with the detail of (destination, source) interface at maximum size M.
    CMatDet& Open(uint32_t nDestIf, uint32_t nSrcIf, uint32_t M = 32)
    {
        OpenPlain(M);
        m_nDestIf = nDestIf;
        m_nSrcIf = nSrcIf;
        EXPECT_NE(MatDetail(Editor(), nDestIf, nSrcIf), nullptr);
        m_pEditor->idle();
        return Det();
    }
    // Opens the editor without choosing a pair: the overview shows, no detail.
    void OpenPlain(uint32_t M = 32)
    {
        ProgramSettings settings;
        settings.maxMatrixSize = M;
        m_nDestIf = m_nSrcIf = ~0u;
        OpenEditor({.real = kAllSections, .width = 1600, .height = 1200, .settings = settings});
        m_pEditor->idle();
    }
    CMatView* Section() const { return MatSection(Editor()); }
    CMatGen* Overview(uint32_t u = 0) const { return MatOverview(Editor(), u); }
    CMatDet& Det() const { return *MatDetail(Editor(), m_nDestIf, m_nSrcIf); }
    CMatrix& Grid() const { return *Det().GetGrid()->GetMatrix(); }
    uint32_t Idx(uint32_t id, uint32_t c) const { return m_vParams.front()->IndexOf(id, c); }
    // Draws what changed, as the editor's idle step does.
    void Render() { Idle(); }
    // The frame-widget point at the centre of grid cell (column, row).
    QPoint CellPoint(int c, int r) const
    {
        const CRect v = Grid().getViewSize();
        return QPoint(static_cast<int>(v.left) + 20 * c + 10, static_cast<int>(v.top) + 20 * r + 10);
    }
    void ClickCell(int c, int r, Qt::MouseButton button = Qt::LeftButton,
                   Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Click(CellPoint(c, r), button, mods);
    }

    uint32_t m_nDestIf = ~0u;
    uint32_t m_nSrcIf = ~0u;
};

}  // namespace mattest
