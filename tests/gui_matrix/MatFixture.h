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
#include "tests/support/GuiHarnessTest.h"

namespace mattest {

using VSTGUI::CPoint;
using VSTGUI::CRect;

inline constexpr uint32_t kNumIfs = 54;

// The interface names of the fake units: 0 "AD", 1 "DA", 2 "SDI", 3 "AES/EBU", ...
inline std::vector<std::wstring> IfNames()
{
    std::vector<std::wstring> v(kNumIfs);
    const wchar_t* aFirst[] = {L"AD", L"DA", L"SDI", L"AES/EBU", L"ADAT 1", L"ADAT 2"};
    for (uint32_t i = 0; i < kNumIfs; ++i)
        v[i] = i < 6 ? aFirst[i] : L"If " + std::to_wstring(i);
    v[53] = L"Generators";
    return v;
}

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
    uint32_t srcIfs = kNumIfs;  // interfaces the unit declares
    uint32_t destIfs = kNumIfs;
    std::wstring slot7{};  // "Type" of module slot 7; empty: none
    bool meters = true;
    // Interfaces the unit offers besides those of its runs (CheckCaps refuses the others).
    std::vector<uint32_t> offered{};
    bool offersAll = false;
};

inline std::unique_ptr<CFakeVlParams> MakeMatUnit(const MAT_UNIT& u)
{
    auto p = std::make_unique<CFakeVlParams>();
    const std::vector<std::wstring> names = IfNames();
    p->AddRow({.id = kPidDeviceType, .kind = PARAM_KIND_TEXT, .text = u.type});
    p->AddRow({.id = kPidSerialNumber, .kind = PARAM_KIND_TEXT, .text = L"M1"});
    p->AddRow({.id = kPidUnitId, .kind = PARAM_KIND_INT, .max = 255, .value = 1, .name = L"Unit ID"});
    p->AddRow({.id = kPidUnitName, .kind = PARAM_KIND_TEXT, .text = L"Matrix", .name = L"Unit Name"});
    if (u.meters)
        p->AddRow({.id = kPidPpmFeature, .kind = PARAM_KIND_ONOFF, .value = 1.0f, .name = L"PPM Feature"});
    auto firstNames = [&names](uint32_t n) {
        std::vector<std::wstring> v(names.begin(), names.begin() + std::min<size_t>(n, names.size()));
        v.resize(n, L"?");
        return v;
    };
    p->AddRow({.id = kPidRouteSources,
               .kind = PARAM_KIND_ENUM,
               .max = static_cast<float>(u.srcIfs - 1),
               .name = L"Route Sources",
               .labels = firstNames(u.srcIfs)});
    p->AddRow({.id = kPidRouteDestinations,
               .kind = PARAM_KIND_ENUM,
               .max = static_cast<float>(u.destIfs - 1),
               .name = L"Route Destinations",
               .labels = firstNames(u.destIfs)});
    if (!u.slot7.empty())
        p->AddRow(
            {.id = kPidModuleType, .channel = 7, .kind = PARAM_KIND_TEXT, .text = u.slot7, .name = L"Type"});
    p->AddRow({.id = kPidSampleRate,
               .kind = PARAM_KIND_ENUM,
               .max = 2,
               .value = 1,
               .name = L"Sample Rate",
               .labels = {L"44.1 kHz", L"48 kHz", L"96 kHz"}});
    if (!u.offersAll) {
        std::vector<bool> src(u.srcIfs, false), dest(u.destIfs, false);
        for (const MAT_RUN& r : u.runs) {
            if (r.srcIf >= 0 && static_cast<uint32_t>(r.srcIf) < u.srcIfs)
                src[r.srcIf] = true;
            if (r.destIf >= 0 && static_cast<uint32_t>(r.destIf) < u.destIfs)
                dest[r.destIf] = true;
        }
        for (uint32_t n : u.offered) {
            if (n < u.srcIfs)
                src[n] = true;
            if (n < u.destIfs)
                dest[n] = true;
        }
        const uint32_t nSrc = p->IndexOf(kPidRouteSources, 0), nDest = p->IndexOf(kPidRouteDestinations, 0);
        for (uint32_t i = 0; i < u.srcIfs; ++i)
            if (!src[i])
                p->SetCapsForValue(nSrc, static_cast<float>(i), PR_NOT_PRESENT);
        for (uint32_t j = 0; j < u.destIfs; ++j)
            if (!dest[j])
                p->SetCapsForValue(nDest, static_cast<float>(j), PR_NOT_PRESENT);
    }
    for (const MAT_RUN& r : u.runs) {
        for (uint32_t c = r.first; c < r.first + r.count; ++c) {
            if (r.srcIf >= 0) {
                p->AddRow({.id = kPidRouteSrcType,
                           .channel = c,
                           .kind = PARAM_KIND_INT,
                           .max = 58,
                           .value = static_cast<float>(r.srcIf),
                           .name = L"Route Src. Type"});
                p->AddRow(
                    {.id = kPidInputLabel, .channel = c, .kind = PARAM_KIND_TEXT, .name = L"Input Label"});
            }
            if (r.destIf >= 0) {
                p->AddRow({.id = kPidRouteDestType,
                           .channel = c,
                           .kind = PARAM_KIND_INT,
                           .max = 58,
                           .value = static_cast<float>(r.destIf),
                           .name = L"Route Dest. Type"});
                p->AddRow({.id = kPidCrossPoint,
                           .channel = c,
                           .kind = PARAM_KIND_INT,
                           .max = 4096,
                           .name = L"Cross point"});
                p->AddRow(
                    {.id = kPidOutputLabel, .channel = c, .kind = PARAM_KIND_TEXT, .name = L"Output Label"});
            }
        }
    }
    return p;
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
