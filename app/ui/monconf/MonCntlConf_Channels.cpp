// The channel table of the selected set: one row per element with its role, unit channel,
// label, trim and, for output sets with Lfe channels, the bass-management columns.
#include "app/ui/monconf/MonCntlConf.h"
#include "app/ui/monconf/MonCntlHost.h"
#include "platform/qt/VlQtStrings.h"
#include "shared/VlGroupFormats.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// The low byte of a role code is the sub index. For example, 0x0603 is Lfe sub 3, and it shows the
// BmLev3 column.
constexpr uint32_t kLfeRole = 6;  // generic role of the Lfe channels (second byte)
constexpr uint32_t kChannelMaxSubs = 8;

bool IsLfeRole(uint32_t code)
{
    return ((code >> 8) & 0xFF) == kLfeRole;
}

}  // namespace

// s of -1 (or any out-of-range value) rebuilds every row; a valid s rebuilds only that row, in
// place. bReload also sets column visibility and reloads the whole model. Callers passing false
// reload the changed cell themselves.
void MonCntlConf::UpdateChanList(GroupObj* pNode, bool bReload, int s)
{
    if (!m_Host.GetInvent() || !m_pVlGroups)
        return;
    const uint32_t g = pNode ? pNode->nGrID : VL_INVALID_ID;
    SDevInfo* pDev = nullptr;
    IVlParams* pUnit = nullptr;
    GetCurrentUnit(&pDev, &pUnit);
    GROUP_DEF* pGroup = pNode ? m_pVlGroups->GetGroup(g, nullptr) : nullptr;
    const CHAN_FRM* pFormat = nullptr;
    uint32_t rows = 0;
    bool bShown = false, bOutput = false, bBm = false;
    bool subs[kChannelMaxSubs] = {};
    if (pGroup) {
        rows = pGroup->numElems;
        bShown = pGroup->type == GROUP_TYPE_INPUT_SET || pGroup->type == GROUP_TYPE_OUTPUT_SET ||
                 pGroup->type == GROUP_TYPE_TALKBACK;
        pFormat = FindFormat(m_pVlGroups, pGroup->fmtIn);
        // Only Lfe roles whose sub index is below kChannelMaxSubs are marked. Higher sub indexes
        // get no column.
        for (uint32_t i = 0; pFormat && pFormat->roles && i < pFormat->chans; ++i)
            if (IsLfeRole(pFormat->roles[i].code) && (pFormat->roles[i].code & 0xFF) < kChannelMaxSubs)
                subs[pFormat->roles[i].code & 0xFF] = true;
        // A multi-format set has one extra row beyond its elements, the "<add channel>"
        // placeholder.
        if (pGroup->fmtIn == FORMAT_MULTI)
            ++rows;
        bOutput = pGroup->type == GROUP_TYPE_OUTPUT_SET;
        bBm = BassMngtPossible(pNode, pGroup, nullptr);
    }
    if (bReload) {
        const auto& cols = ChanList->Model()->Columns();
        const int first = ChanList->Model()->ColumnOf(QStringLiteral("HpType"));
        const int bm0 = ChanList->Model()->ColumnOf(QStringLiteral("BmLev0"));
        // Every column from HpType onward is hidden unless bass management is possible. Among the
        // BmLev columns, only subs present in the format stay visible. If HpType is not a column,
        // first is -1 and nothing changes.
        for (int c = first; c >= 0 && c < static_cast<int>(cols.size()); ++c) {
            bool bHidden = !bBm;
            if (bBm && c >= bm0 && c < bm0 + static_cast<int>(kChannelMaxSubs))
                bHidden = !subs[c - bm0];
            ChanList->setColumnHidden(c, bHidden);
        }
    }
    QList<QVariantMap>& contents = ChanListContents();
    // Groups that are not sets or talkback, or a missing current unit, leave the table empty.
    if (!bShown || !pDev || !pUnit || !pGroup) {
        contents.clear();
        ChanList->Model()->ReloadData();
        return;
    }
    const uint32_t labelId = bOutput ? kPidOutputLabel : kPidInputLabel;
    uint32_t from = 0, to = rows;
    if (rows == 0) {
        contents.clear();
    } else if (s >= 0 && static_cast<uint32_t>(s) < rows && s < contents.size()) {
        contents.removeAt(s);
        from = static_cast<uint32_t>(s);
        to = from + 1;
    } else {
        contents.clear();
    }
    const bool bMulti = pGroup->fmtIn == FORMAT_MULTI;
    for (uint32_t r = from; r < to && rows > 0; ++r) {
        const bool bElem = r < pGroup->numElems;
        const uint32_t ch = bElem ? pGroup->elems[r].ref : 0;
        QVariantMap row;
        QString role;
        if (pFormat && bElem) {
            if (r < pFormat->chans && pFormat->roles)
                role = VlString2QString(pFormat->roles[r].longName);
            else if (pFormat->code == FORMAT_MULTI)
                role = QStringLiteral("Ch. %1").arg(r + 1);
        }
        row[QStringLiteral("Role")] = role;
        // In a multi-format set the last row is always the placeholder. Refs are one-based, while
        // GetXpointText and the label lookup take the zero-based unit channel.
        if (bMulti && r == rows - 1)
            row[QStringLiteral("Channel")] = QStringLiteral("<add channel>");
        else if (ch != 0)
            row[QStringLiteral("Channel")] = GetXpointText(ch - 1, bOutput ? 1 : 0);
        else
            row[QStringLiteral("Channel")] = QStringLiteral("<assign channel>");
        QString label;
        uint32_t index = 0;
        std::wstring text;
        if (bElem && ch != 0 && pUnit->GetParamIndex(labelId, ch - 1, &index) == PR_DONE &&
            pUnit->GetParam(index, nullptr, &text) == PR_DONE)
            label = VlString2QString(text);
        row[QStringLiteral("Label")] = label;
        QString trim;
        float v = 0.0f;
        if (bElem && m_pVlProfParams &&
            m_pVlProfParams->GetParam(pGroup->elems[r].aParIdx[ELEM_PAR_LEVEL], &v, nullptr) == PR_DONE)
            trim = QString::asprintf("%.2f", v);
        row[QStringLiteral("Trim")] = trim;
        for (uint32_t band = 0; band < 2; ++band) {
            const QString prefix = band ? QStringLiteral("Hp") : QStringLiteral("Lp");
            QString type, freq, slope;
            // This is the same packing that UnitParamChanged decodes: group times 65536, plus band
            // times 1024, plus row. EQ cells stay blank unless the band is active and bass
            // management is possible.
            const uint32_t h = g * 65536 + band * 1024 + r;
            if (bBm && m_pVlProfParams && ProfValue(kPidMonEqActive, h, 0.0f) > 0.5f) {
                const int typeIndex = ProfIndex(kPidMonEqType, h);
                PARAM_DEF def;
                float t = 0.0f;
                if (typeIndex >= 0 &&
                    m_pVlProfParams->GetParamDef(static_cast<uint32_t>(typeIndex), &def) == PR_DONE &&
                    m_pVlProfParams->GetParam(static_cast<uint32_t>(typeIndex), &t, nullptr) == PR_DONE &&
                    def.labels) {
                    // A label is shown only when the stored type value lies within the
                    // definition's usable range.
                    const int n = static_cast<int>(t);
                    if (static_cast<float>(n) >= def.usableMin && static_cast<float>(n) <= def.usableMax)
                        type = VlString2QString(def.labels[n]);
                }
                bool bExists = false;
                const float f = ProfValue(kPidMonEqFrequency, h, 0.0f, &bExists);
                if (bExists)
                    freq = QString::asprintf("%.0f", f);
                const float sl = ProfValue(kPidMonEqSlope, h, 0.0f, &bExists);
                if (bExists)
                    slope = QString::asprintf("%.0f dB/oct", sl);
            }
            row[prefix + QStringLiteral("Type")] = type;
            row[prefix + QStringLiteral("Freq")] = freq;
            row[prefix + QStringLiteral("Slope")] = slope;
        }
        for (uint32_t k = 0; k < kChannelMaxSubs; ++k) {
            QString level;
            const uint32_t b = g * 65536 + k * 1024 + r;
            if (bBm && m_pVlProfParams && ProfValue(kPidMonBassMngtActive, b, 0.0f) > 0.5f) {
                bool bExists = false;
                const float l = ProfValue(kPidMonBassMngtLevel, b, 0.0f, &bExists);
                if (bExists)
                    level = QString::asprintf("%.2f", l);
            }
            row[QStringLiteral("BmLev%1").arg(k)] = level;
        }
        // Inserting at r keeps the rows in element order, both in a full rebuild and in a
        // single-row rebuild.
        contents.insert(static_cast<qsizetype>(r), row);
    }
    if (bReload)
        ChanList->Model()->ReloadData();
}
