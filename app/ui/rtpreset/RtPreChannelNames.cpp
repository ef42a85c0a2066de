/*
 * Builds the display names of one side's matrix channels (sources or destinations) from the unit's
 * parameters. Scan reads each channel's interface number once and numbers the valid channels of
 * each interface in channel order. InterfaceOf runs that scan on first use and covers at least the
 * whole matrix. Name joins the interface label from the side's list parameter with that position,
 * the channel's alias and, when asked for, its label.
 */
#include "app/ui/rtpreset/RtPreChannelNames.h"

#include <cmath>
#include <map>
#include <string>

#include "app/ui/rtpreset/RtPreParams.h"
#include "app/ui/services/StringBridges.h"
#include "shared/vocab/VlParamIds.h"

namespace {

const QString kInvalid = QStringLiteral("< invalid >");

}  // namespace

// m_nIfId is the per-channel interface-type parameter of the chosen side, under which Scan and
// Name look channels up.
CRtPreChannelNames::CRtPreChannelNames(IVlParams* pParams, bool bDest)
    : m_pParams(pParams), m_bDest(bDest), m_nIfId(bDest ? kPidRouteDestType : kPidRouteSrcType)
{}

void CRtPreChannelNames::Scan(uint32_t upTo)
{
    // Scan only extends the arrays, so channels below from keep their results and a call with upTo
    // at or below the scanned size does nothing; after Scan(2048), Scan(3000) reads 2048..2999
    // only.
    const uint32_t from = static_cast<uint32_t>(m_vInterface.size());
    if (!m_pParams || upTo <= from)
        return;
    m_vInterface.resize(upTo, -1);
    m_vPosition.resize(upTo, 0);
    // Counts per interface carry on from the channels scanned before.
    std::map<int32_t, uint32_t> mCounts;
    // Example: if channels 0 and 3 already had interface 2, a newly scanned channel 2050 with
    // interface 2 gets position 3.
    for (uint32_t c = 0; c < from; ++c)
        if (m_vInterface[c] >= 0)
            ++mCounts[m_vInterface[c]];
    for (uint32_t c = from; c < upTo; ++c) {
        uint32_t index = 0;
        // A missing or unavailable channel keeps interface -1 and position 0 and advances no
        // count.
        if (m_pParams->GetParamIndex(m_nIfId, c, &index) != PR_DONE ||
            ParamUnavailable(m_pParams->CheckCaps(index, 0.0f, 0)))
            continue;
        float value = 0.0f;
        m_pParams->GetParam(index, &value, nullptr);
        // The value is rounded to the nearest whole number, so 2.6 gives interface 3.
        const int32_t f = static_cast<int32_t>(std::lround(value));
        m_vInterface[c] = f;
        m_vPosition[c] = ++mCounts[f];
    }
}

int32_t CRtPreChannelNames::InterfaceOf(uint32_t channel)
{
    // The first lookup of any channel numbers the whole matrix at once; a channel beyond it
    // extends the scan up to that channel.
    Scan(std::max<uint32_t>(kRtPreMatrixChannels, channel + 1));
    return channel < m_vInterface.size() ? m_vInterface[channel] : -1;
}

bool CRtPreChannelNames::InterfaceList(uint32_t* pIndex, PARAM_DEF* pDef) const
{
    const uint32_t id = m_bDest ? kPidRouteDestinations : kPidRouteSources;
    return m_pParams && m_pParams->GetParamIndex(id, 0, pIndex) == PR_DONE &&
           m_pParams->GetParamDef(*pIndex, pDef) == PR_DONE;
}

QString CRtPreChannelNames::InterfaceName(uint32_t i) const
{
    uint32_t index = 0;
    PARAM_DEF def;
    // An out-of-range number or a list without labels gives an empty string instead of indexing
    // labels.
    if (!InterfaceList(&index, &def) || !def.labels || static_cast<float>(i) < def.min ||
        static_cast<float>(i) > def.max)
        return QString();
    return VlString2QString(def.labels[i]);
}

bool CRtPreChannelNames::Name(uint32_t channel, bool bAddLabel, QString* pText)
{
    pText->clear();
    uint32_t index = 0;
    if (!m_pParams || m_pParams->GetParamIndex(m_nIfId, channel, &index) != PR_DONE)
        return false;
    if (ParamUnavailable(m_pParams->CheckCaps(index, 0.0f, 0))) {
        *pText = kInvalid;
        return true;
    }
    const int32_t f = InterfaceOf(channel);
    const uint32_t k = channel < m_vPosition.size() ? m_vPosition[channel] : 1;
    // Alias and label are read only when their parameter exists and CheckCaps answers PR_DONE;
    // otherwise they stay empty and their parts are left out of the name.
    auto optionalText = [this, channel](uint32_t id) {
        uint32_t i = 0;
        std::wstring text;
        float value = 0.0f;
        if (m_pParams->GetParamIndex(id, channel, &i) == PR_DONE &&
            m_pParams->CheckCaps(i, 0.0f, 0) == PR_DONE)
            m_pParams->GetParam(i, &value, &text);
        return VlString2QString(text);
    };
    const QString second = optionalText(m_bDest ? kPidOutputAlias : kPidInputAlias);
    const QString label = optionalText(m_bDest ? kPidOutputLabel : kPidInputLabel);
    uint32_t listIndex = 0;
    PARAM_DEF def;
    if (!InterfaceList(&listIndex, &def))
        return false;
    // The interface number is checked against the list's capabilities, so a channel on an
    // interface the unit does not offer shows "< invalid >" and still succeeds.
    if (m_pParams->CheckCaps(listIndex, static_cast<float>(f), 0) != PR_DONE) {
        *pText = kInvalid;
        return true;
    }
    if (f < 0 || static_cast<float>(f) < def.min || static_cast<float>(f) > def.max || !def.labels)
        return false;
    *pText = QStringLiteral("%1, ch. %2").arg(VlString2QString(def.labels[f])).arg(k);
    // Example: interface label "MADI 1", position 5, alias "Vox", label "Lead" gives "MADI 1, ch.
    // 5 (Vox) - Lead".
    if (!second.isEmpty())
        *pText += QStringLiteral(" (%1)").arg(second);
    if (bAddLabel && !label.isEmpty())
        *pText += QStringLiteral(" - %1").arg(label);
    return true;
}
