// The routing-preset editor's second table: the output rows of the selected preset with the
// source each of the four sets routes to them, and its context menu.
#include <QMenu>
#include <QTableView>

#include "app/ui/rtpreset/RoutingPresetsViewController.h"
#include "app/ui/rtpreset/RtPreChannelNames.h"
#include "app/ui/rtpreset/RtPreParams.h"
#include "app/ui/rtpreset/RtPreTableModel.h"
#include "app/ui/services/StringBridges.h"
#include "shared/vocab/VlParamIds.h"

namespace {

const int kFirstSetColumn = 2;

RtPreTableModel::tRecord SetRow(IVlParams* pParams, uint32_t p, uint32_t r, CRtPreChannelNames& sources,
                                CRtPreChannelNames& dests)
{
    RtPreTableModel::tRecord record;
    record.insert(QStringLiteral("Index"), QString::number(r + 1));
    QString text;
    const uint32_t out = RtPreWhole(pParams, kPidPresetOutChan, RtPreOutChannel(p, r));
    if (out > 0)
        dests.Name(out - 1, true, &text);
    record.insert(QStringLiteral("Outputs"), text);
    for (uint32_t s = 0; s < kRtPreSets; ++s) {
        text.clear();
        const uint32_t in = RtPreWhole(pParams, kPidPresetInChan, RtPreInChannel(p, s, r));
        if (in > 0)
            sources.Name(in - 1, true, &text);
        record.insert(QStringLiteral("InputSet%1").arg(s + 1), text);
    }
    return record;
}

}  // namespace

bool RoutingPresetsViewController::GetXpointText(IVlParams* pParams, uint32_t channel, bool bDest,
                                                 bool bAddLabel, QString* pText)
{
    CRtPreChannelNames names(pParams, bDest);
    return names.Name(channel, bAddLabel, pText);
}

void RoutingPresetsViewController::UpdateSetHeaders(uint32_t p)
{
    IVlParams* pParams = SelectedParams();
    const bool bPreset = pParams && p != static_cast<uint32_t>(-1);
    for (uint32_t s = 1; s <= kRtPreSets; ++s) {
        QString title =
            bPreset ? VlString2QString(RtPreText(pParams, kPidPresetInName, RtPreSetChannel(p, s - 1)))
                    : QString();
        if (title.isEmpty())
            title = QStringLiteral("<source set %1>").arg(s);
        QColor mark;
        if (bPreset) {
            bool bArmed = false;
            bool bAllMet = true;
            for (uint32_t t = 0; t < kRtPreTriggers; ++t) {
                const uint32_t q = RtPreTriggerChannel(p, s - 1, t);
                if (RtPreWhole(pParams, kPidPresetTrgModeIn, q) == RTPRE_TRG_DISABLED)
                    continue;
                bArmed = true;
                if (RtPreWhole(pParams, kPidPresetTrgInState, q) == 0)
                    bAllMet = false;
            }
            if (RtPreValue(pParams, kPidPresetEnable, p) > 0.5f) {
                const float direct = RtPreValue(pParams, kPidPresetActIn, p);
                const uint32_t chosen = RtPreWhole(pParams, kPidPresetActInSt, p);
                if (direct > 0.0f) {
                    if (RtPreWhole(pParams, kPidPresetActIn, p) == s)
                        mark = kRtPreBlueColor;
                } else if (bArmed && chosen == s) {
                    mark = bAllMet ? kRtPreGreenColor : kRtPreRedColor;
                }
            }
        }
        m_pSetModel->SetHeader(kFirstSetColumn + static_cast<int>(s) - 1, title, mark);
    }
}

void RoutingPresetsViewController::updateSetList(int row, bool)
{
    const int selected = getSelectedPresetIndex();
    const uint32_t p = static_cast<uint32_t>(selected);
    if (selected < 0)
        m_pSetModel->SetRows({});
    if (row == -1)
        UpdateSetHeaders(p);
    IVlParams* pParams = SelectedParams();
    if (selected < 0 || !pParams || row >= m_pSetModel->rowCount())
        return;
    CRtPreChannelNames sources(pParams, false);
    CRtPreChannelNames dests(pParams, true);
    if (row >= 0) {
        m_pSetModel->SetRow(row, SetRow(pParams, p, static_cast<uint32_t>(row), sources, dests));
        return;
    }
    const uint32_t count = std::min(RtPreWhole(pParams, kPidPresetChannels, p), kRtPreRows);
    std::vector<RtPreTableModel::tRecord> vRows;
    for (uint32_t r = 0; r < count; ++r)
        vRows.push_back(SetRow(pParams, p, r, sources, dests));
    m_pSetModel->SetRows(std::move(vRows));
}

void RoutingPresetsViewController::UpdSetListMenu(int, int, QMenu*) {}

void RoutingPresetsViewController::SetChannel(const SetListObj&) {}
