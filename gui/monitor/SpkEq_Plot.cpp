// The response curves of the speaker equaliser pane: curve colours, the sample rate, which
// slots are drawn and summed, and the complex response of a chain of biquads.
#include <cmath>
#include <memory>

#include "gui/monitor/SpkEq.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

namespace {

// Indexed by the sample-rate setting minus one after truncation; for example a setting of 3.0 or
// 3.7 gives index 2 and so 96000.
constexpr uint32_t kSampleRates[] = {48000, 88200, 96000, 176400, 192000, 44100, 44100, 352800, 384000};
// Compared with the second byte, bits 8 to 15, of a speaker's role code.
constexpr uint32_t kRoleKindLfe = 6;

}  // namespace

float CSpkEq::ResponseDb(const std::complex<double>& h, float fFloor)
{
    const double dMag = std::abs(h);
    // The negated comparison also catches NaN, and isfinite catches an infinite magnitude; both
    // land on the floor. For example, |h| = 0.001 gives -60 dB, which a floor of -48 raises to
    // -48.
    if (!(dMag > 0) || !std::isfinite(dMag))
        return fFloor;
    const auto f = static_cast<float>(20.0 * std::log10(dMag));
    return f > fFloor ? f : fFloor;
}

CColor CSpkEq::CurveColor(uint32_t nSlot)
{
    // Six runs of three steps around the hue circle.
    const uint32_t nPhase = (nSlot / 3) % 6;
    // Worked example: slot 4 is phase 1 with up 85 and down 170, giving (170, 255, 0); slot 17 is
    // phase 5 with up 170 and down 85, giving (255, 0, 85).
    const auto up = static_cast<uint8_t>(85 * (nSlot % 3));
    const auto down = static_cast<uint8_t>(255 - up);
    switch (nPhase) {
    case 0: return CColor(255, up, 0, 255);
    case 1: return CColor(down, 255, 0, 255);
    case 2: return CColor(0, 255, up, 255);
    case 3: return CColor(0, down, 255, 255);
    case 4: return CColor(up, 0, 255, 255);
    default: return CColor(255, 0, down, 255);
    }
}

CColor CSpkEq::ListOffColor(uint32_t nSlot)
{
    CColor c = ScaleVlColor(CurveColor(nSlot), 0.4f);
    // Whatever the scaling did to alpha, the off face is always opaque.
    c.alpha = 255;
    return c;
}

uint32_t CSpkEq::IndexToSr(float fValue)
{
    if (!std::isfinite(fValue))
        return 44100;
    // NaN and infinity were handled above, so trunc is finite here; 0.5 gives -1 and 9.2 gives 8,
    // and anything outside 0 .. 8 falls back to 44100.
    const double k = std::trunc(static_cast<double>(fValue)) - 1;
    if (k >= 0 && k <= 8)
        return kSampleRates[static_cast<uint32_t>(k)];
    return 44100;
}

bool CSpkEq::IsLfeSpeaker() const
{
    GROUP_DEF* pSet = Set();
    IVlGroups* g = Groups();
    // Without an output set or a selected speaker, no speaker counts as LFE.
    if (!pSet || !g || pSet->type != GROUP_TYPE_OUTPUT_SET || m_nSpeaker < 0)
        return false;
    uint32_t n = 0;
    const CHAN_FRM* pFormats = g->GetFormats(&n);
    for (uint32_t i = 0; pFormats && i < n; ++i) {
        const CHAN_FRM& f = pFormats[i];
        // Only the first format whose code matches the set's input format decides; a speaker index
        // at or beyond its channel count, or a format without roles, is not LFE.
        if (f.code != pSet->fmtIn)
            continue;
        const auto s = static_cast<uint32_t>(m_nSpeaker);
        return f.roles && s < f.chans && ((f.roles[s].code >> 8) & 0xFF) == kRoleKindLfe;
    }
    return false;
}

std::vector<std::complex<double>> CSpkEq::CalcFilter(const Biquad* pChain, uint32_t nCount) const
{
    std::vector<std::complex<double>> v;
    if (!pChain || nCount == 0 || !m_pPlot)
        return v;
    constexpr double kPi = 3.14159265358979323846;
    const float* pFreq = m_pPlot->GetFrequencies();
    v.resize(m_pPlot->GetNumPoints());
    for (uint32_t i = 0; i < v.size(); ++i) {
        // w is the angle per sample; at 48000 Hz a point at 12000 Hz gives w = pi/2, so z1 = -j
        // and z2 = -1.
        const double w = 2.0 * kPi * static_cast<double>(pFreq[i]) / m_dSampleRate;
        const std::complex<double> z1(std::cos(w), -std::sin(w));
        // exp(2 log z1) is z1 squared, the delay of two samples fed to the chain.
        const std::complex<double> z2 = std::exp(2.0 * std::log(z1));
        v[i] = BiquadChainAt(pChain, nCount, z1, z2);
    }
    return v;
}

void CSpkEq::UpdateFiltPlot(int32_t nSlot, bool bDrawNow)
{
    IVlParams* p = Params();
    // A slot of 18 or more is rejected; a negative slot recomputes all 18.
    if (!p || !Groups() || !m_pFrame || !m_pPlot || nSlot >= static_cast<int32_t>(kNumCurves))
        return;
    const uint32_t nFirst = nSlot < 0 ? 0 : static_cast<uint32_t>(nSlot);
    const uint32_t nEnd = nSlot < 0 ? kNumCurves : nFirst + 1;
    auto readSet = [&](uint32_t id) {
        float f = 0.0f;
        const uint32_t i = IndexOf(id, SetChannel());
        // A missing or unreadable switch reads as 0, so it counts as off.
        return i != ~0u && p->GetParam(i, &f, nullptr) == PR_DONE ? f : 0.0f;
    };
    const float fAllEq = readSet(kPidMonAllEqActive);
    const float fBassMngt = readSet(kPidMonGroupBassMngtActive);
    const bool bLfe = IsLfeSpeaker();
    const float fFloor = m_pPlot->GetLowDb();
    const uint32_t nPoints = m_pPlot->GetNumPoints();
    std::vector<float> vDb(nPoints);

    for (uint32_t s = nFirst; s < nEnd; ++s) {
        // Type, frequency, Q, gain, slope, on.
        static constexpr uint32_t aId[] = {kPidMonEqType, kPidMonEqFrequency, kPidMonEqQ,
                                           kPidMonEqGain, kPidMonEqSlope,     kPidMonEqActive};
        float af[6] = {};
        bool bComplete = m_nSpeaker >= 0;
        for (uint32_t k = 0; k < 6 && bComplete; ++k) {
            const uint32_t i = IndexOf(aId[k], SlotChannel(s));
            // A missing parameter or a failed read of type .. slope leaves the slot incomplete; a
            // failed read of "on" keeps af[5] at 0 and leaves m_abActive as it was.
            if (i == ~0u)
                bComplete = false;
            else if (p->GetParam(i, &af[k], nullptr) != PR_DONE) {
                if (k < 5)
                    bComplete = false;
            } else if (k == 5)
                m_abActive[s] = af[5] > 0.5f;
        }
        bool bDraw = false;
        uint32_t nKind = CVlEqPlot::kCurveThin;
        // Slot 1 is drawn only when on and the speaker is not LFE, slot 0 when on, and user slots
        // whenever complete, whether on or not.
        if (s == 1)
            bDraw = bComplete && af[5] >= 0.5f && !bLfe;
        else if (s == 0) {
            bDraw = bComplete && af[5] >= 0.5f;
            nKind = fBassMngt > 0.5f ? CVlEqPlot::kCurveWide : CVlEqPlot::kCurveThin;
        } else
            bDraw = bComplete;

        // Cleared before drawing so that a slot that is not drawn also drops out of the sum below.
        m_avResponse[s].clear();
        if (!bDraw) {
            m_pPlot->RemoveEqBitmap(static_cast<int32_t>(s));
            continue;
        }
        unsigned nCount = 0;
        std::unique_ptr<Biquad[]> pChain(GetBiquads(af[0], af[1], af[2], af[3], af[4], nCount));
        if (!pChain)
            continue;
        m_avResponse[s] = CalcFilter(pChain.get(), nCount);
        for (uint32_t i = 0; i < nPoints && i < m_avResponse[s].size(); ++i)
            vDb[i] = ResponseDb(m_avResponse[s][i], fFloor);
        // The selected slot is filled as well as stroked, the others only stroked.
        m_pPlot->UpdateEqBitmap(s, vDb.data(), nPoints,
                                static_cast<int32_t>(s) == m_nSlot ? kDrawFilledAndStroked : kDrawStroked,
                                nKind);
    }

    // The sum starts at unity, 0 dB; multiplying complex responses adds their dB curves and keeps
    // phase interaction.
    std::vector<std::complex<double>> vSum(nPoints, std::complex<double>(1.0, 0.0));
    // Every slot's stored response is summed, not only the slots recomputed above.
    for (uint32_t s = 0; s < kNumCurves; ++s) {
        if (m_avResponse[s].size() != nPoints || !m_abActive[s])
            continue;
        // User slots count when "Eq" is on; slot 1 and, for an LFE speaker, slot 0 count when
        // "BMngt" is on; otherwise slot 0 is never summed.
        const bool bSummed = s >= kFirstUserSlot ? fAllEq > 0.5f : fBassMngt > 0.5f && (s == 1 || bLfe);
        if (!bSummed)
            continue;
        for (uint32_t i = 0; i < nPoints; ++i)
            vSum[i] *= m_avResponse[s][i];
    }
    m_vSumDb.resize(nPoints);
    for (uint32_t i = 0; i < nPoints; ++i)
        m_vSumDb[i] = ResponseDb(vSum[i], fFloor);
    m_pPlot->UpdateEqBitmap(0, m_vSumDb.data(), nPoints, kDrawStroked, CVlEqPlot::kCurveSum);
    DrawPlotNow(bDrawNow);
}

void CSpkEq::DrawPlotNow(bool bDrawNow)
{
    if (!m_pPlot)
        return;
    // Immediate drawing needs the plot attached to the frame and an offscreen context; otherwise
    // the plot is only marked dirty for the next redraw.
    if (bDrawNow && m_pFrame && m_pFrame->isChild(m_pPlot) && m_pFrame->hasOffscreenContext())
        m_pPlot->UpdDrawing(m_pFrame->getOffscreenContext(), false);
    else
        m_pPlot->setDirty(true);
}
