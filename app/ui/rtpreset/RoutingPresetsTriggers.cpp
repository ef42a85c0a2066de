// The routing-preset editor's third table: per source set of the selected preset its name,
// its priority and its four triggers, and its context menu.
#include <QMenu>
#include <QTableView>

#include "app/ui/rtpreset/RoutingPresetsViewController.h"
#include "app/ui/rtpreset/RtPreChannelNames.h"
#include "app/ui/rtpreset/RtPreParams.h"
#include "app/ui/rtpreset/RtPreTableModel.h"
#include "app/ui/services/StringBridges.h"
#include "shared/vocab/VlParamIds.h"

namespace {

constexpr uint32_t kTriggerRows = 6;

// Text of entry i of an enumeration parameter, when it has texts and i lies in its range.
bool EnumText(IVlParams* pParams, uint32_t id, uint32_t channel, uint32_t i, QString* pText)
{
    uint32_t index = 0;
    PARAM_DEF def;
    if (!pParams || pParams->GetParamIndex(id, channel, &index) != PR_DONE ||
        pParams->GetParamDef(index, &def) != PR_DONE || !def.labels || static_cast<float>(i) < def.min ||
        static_cast<float>(i) > def.max)
        return false;
    *pText = VlString2QString(def.labels[i]);
    return true;
}

// Channel of the parameter behind a cell: set s's name and priority, or its trigger row - 2.
uint32_t CellChannel(uint32_t p, uint32_t s, uint32_t row)
{
    return row < 2 ? RtPreSetChannel(p, s) : RtPreTriggerChannel(p, s, row - 2);
}

}  // namespace

QString RoutingPresetsViewController::GetTriggerText(IVlParams* pParams, uint32_t channel, uint32_t row,
                                                     bool* pOk)
{
    if (pOk)
        *pOk = false;
    uint32_t index = 0;
    const uint32_t firstId = row == 0   ? kPidPresetInName
                             : row == 1 ? kPidPresetInPriority
                                        : kPidPresetTrgModeIn;
    if (!pParams || pParams->GetParamIndex(firstId, channel, &index) != PR_DONE)
        return QString();
    if (pOk)
        *pOk = true;
    if (row == 0)
        return VlString2QString(RtPreText(pParams, kPidPresetInName, channel));
    if (row == 1)
        return QString::number(RtPreWhole(pParams, kPidPresetInPriority, channel));
    const uint32_t mode = RtPreWhole(pParams, kPidPresetTrgModeIn, channel);
    QString modeName;
    EnumText(pParams, kPidPresetTrgModeIn, channel, mode, &modeName);
    if (mode == RTPRE_TRG_DISABLED)
        return modeName;
    const uint32_t slot = RtPreWhole(pParams, kPidPresetTrgSlotIn, channel);
    const uint32_t port = RtPreWhole(pParams, kPidPresetTrgChanIn, channel);
    QString detail;
    if (mode == RTPRE_TRG_AE6 || mode == RTPRE_TRG_SIGNAL) {
        if (port > 0)
            GetXpointText(pParams, port - 1, false, false, &detail);
    } else if (slot > 0 || port > 0) {
        EnumText(pParams, kPidTriggerPort, 0, slot == 0 ? port - 1 : RtPreTriggerPortEntry(slot, port),
                 &detail);
    }
    return QStringLiteral("%1: %2").arg(modeName, detail);
}

void RoutingPresetsViewController::updateTriggerList(int row)
{
    const int selected = getSelectedPresetIndex();
    if (selected < 0) {
        m_pTriggerModel->SetRows({});
        return;
    }
    IVlParams* pParams = SelectedParams();
    if (!pParams)
        return;
    const uint32_t p = static_cast<uint32_t>(selected);
    auto build = [&](uint32_t r) {
        RtPreTableModel::tRecord record;
        record.insert(QStringLiteral("Index"), QString());
        record.insert(QStringLiteral("Source"), r == 0   ? QStringLiteral("Source Set Name:")
                                                : r == 1 ? QStringLiteral("Trigger Priority:")
                                                         : QStringLiteral("Trigger Source %1:").arg(r - 1));
        for (uint32_t s = 0; s < kRtPreSets; ++s) {
            const uint32_t q = CellChannel(p, s, r);
            record.insert(QStringLiteral("InputSet%1").arg(s + 1), GetTriggerText(pParams, q, r));
            QColor colour;
            if (r >= 2 && RtPreWhole(pParams, kPidPresetTrgModeIn, q) != RTPRE_TRG_DISABLED)
                colour =
                    RtPreValue(pParams, kPidPresetTrgInState, q) > 0.5f ? kRtPreGreenColor : kRtPreRedColor;
            record.insert(QStringLiteral("SourceSet%1").arg(s + 1), colour);
        }
        return record;
    };
    if (row >= 0 && static_cast<uint32_t>(row) < kTriggerRows &&
        m_pTriggerModel->rowCount() == kTriggerRows) {
        m_pTriggerModel->SetRow(row, build(static_cast<uint32_t>(row)));
        return;
    }
    std::vector<RtPreTableModel::tRecord> vRows;
    for (uint32_t r = 0; r < kTriggerRows; ++r)
        vRows.push_back(build(r));
    m_pTriggerModel->SetRows(std::move(vRows));
}

void RoutingPresetsViewController::UpdTriggerListMenu(int, int, QMenu*) {}

void RoutingPresetsViewController::SetTrigger(int64_t) {}

void RoutingPresetsViewController::RenameSet(int, const QVariant&) {}
