// The routing-preset editor's second table: the output rows of the selected preset with the
// source each of the four sets routes to them, and its context menu.
#include <QAction>
#include <QMenu>
#include <QTableView>

#include "app/ui/rtpreset/RoutingPresetsViewController.h"
#include "app/ui/rtpreset/RtPreChannelNames.h"
#include "app/ui/rtpreset/RtPreParams.h"
#include "app/ui/rtpreset/RtPreTableModel.h"
#include "app/ui/services/StringBridges.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// Column 0 holds the row number and column 1 the output, so set s, counted from 0, sits in column
// 2 + s.
const int kFirstSetColumn = 2;

// Channel values are stored 1-based with 0 meaning none: a stored 5 names matrix channel 4, and a
// 0 leaves the cell empty.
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
    // A p of -1 stands for no selected preset; the headers then show only placeholder titles and
    // no colour.
    const bool bPreset = pParams && p != static_cast<uint32_t>(-1);
    for (uint32_t s = 1; s <= kRtPreSets; ++s) {
        QString title =
            bPreset ? VlString2QString(RtPreText(pParams, kPidPresetInName, RtPreSetChannel(p, s - 1)))
                    : QString();
        if (title.isEmpty())
            title = QStringLiteral("<source set %1>").arg(s);
        QColor mark;
        // Only an enabled preset is coloured. Two triggers, one disabled and one with state 0,
        // make the set armed but not all met, so the chosen set shows red; a set whose triggers
        // are all disabled gets no colour.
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
                // A direct value above 0 outranks the trigger states, and its whole value is the
                // 1-based set marked blue.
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
    // A negative selection becomes 0xFFFFFFFF, which UpdateSetHeaders reads as no preset.
    const uint32_t p = static_cast<uint32_t>(selected);
    if (selected < 0)
        m_pSetModel->SetRows({});
    // A row of -1 redraws the headers and every row; a row of 0 or more refreshes only that row,
    // and only if the table already holds it.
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
    // The preset's own channel count is capped at kRtPreRows.
    const uint32_t count = std::min(RtPreWhole(pParams, kPidPresetChannels, p), kRtPreRows);
    std::vector<RtPreTableModel::tRecord> vRows;
    for (uint32_t r = 0; r < count; ++r)
        vRows.push_back(SetRow(pParams, p, r, sources, dests));
    m_pSetModel->SetRows(std::move(vRows));
}

// The parameter and channel of a cell of this table: the output of row r (column 1) or its source
// in set c - 2 (columns 2..5).
bool RoutingPresetsViewController::SetListCell(int row, int column, uint32_t* pId, uint32_t* pChannel) const
{
    const int selected = getSelectedPresetIndex();
    // Column 0 and columns past the last set are refused; rows are bounded by kRtPreRows, not by
    // the preset's channel count.
    if (!SelectedParams() || selected < 0 || row < 0 || row >= static_cast<int>(kRtPreRows) || column < 1 ||
        column > kFirstSetColumn + static_cast<int>(kRtPreSets) - 1)
        return false;
    const uint32_t p = static_cast<uint32_t>(selected);
    const uint32_t r = static_cast<uint32_t>(row);
    *pId = column == 1 ? kPidPresetOutChan : kPidPresetInChan;
    *pChannel = column == 1 ? RtPreOutChannel(p, r)
                            : RtPreInChannel(p, static_cast<uint32_t>(column - kFirstSetColumn), r);
    return true;
}

void RoutingPresetsViewController::UpdSetListMenu(int row, int column, QMenu* pMenu)
{
    IVlParams* pParams = SelectedParams();
    uint32_t id = 0;
    uint32_t channel = 0;
    if (!SetListCell(row, column, &id, &channel))
        return;
    const uint32_t p = static_cast<uint32_t>(getSelectedPresetIndex());
    const uint32_t r = static_cast<uint32_t>(row);
    const bool bDest = column == 1;
    const uint32_t current = RtPreWhole(pParams, id, channel);
    // previous is the value of the cell above, read at channel - 1; row 0 has none.
    const uint32_t previous = r != 0 && channel != 0 ? RtPreWhole(pParams, id, channel - 1) : 0;
    CRtPreChannelNames names(pParams, bDest);
    uint32_t listIndex = 0;
    PARAM_DEF listDef;
    if (!names.InterfaceList(&listIndex, &listDef))
        return;
    // The list parameter's max is its highest interface number: a max of 3 gives interfaces 0 to
    // 3.
    const uint32_t nInterfaces = listDef.max >= 0.0f ? static_cast<uint32_t>(listDef.max) + 1 : 0;

    std::vector<QMenu*> vInterfaces;  // added below the rest at the end
    int32_t previousInterface = -1;
    bool bStarted = false;
    QString firstTitle;
    QString collectedInterface;
    std::vector<uint32_t> vCollected;
    for (uint32_t i = 0; i < nInterfaces; ++i) {
        // Interfaces that the list parameter refuses as a value are left out of the menu.
        if (pParams->CheckCaps(listIndex, static_cast<float>(i), 0) != PR_DONE)
            continue;
        auto* pSub = new QMenu(RtPreMenuTitle(names.InterfaceName(i)), pMenu);
        pSub->setObjectName(QStringLiteral("AvChanMenu%1").arg(i));
        for (uint32_t x = 0; x < kRtPreMatrixChannels; ++x) {
            if (names.InterfaceOf(x) != static_cast<int32_t>(i))
                continue;
            QString title;
            names.Name(x, true, &title);
            QAction* pItem = AddSetListItem(pSub, title, {x + 1});
            pItem->setCheckable(true);
            pItem->setChecked(x + 1 == current);
            // Set when the channel of the cell above is met, so collecting starts only within that
            // same interface.
            if (x + 1 == previous)
                previousInterface = static_cast<int32_t>(i);
            if (bDest) {
                uint32_t cross = 0;
                // A destination whose crosspoint belongs to a block is shown disabled and is never
                // collected.
                if (pParams->GetParamIndex(kPidCrossPoint, x, &cross) == PR_DONE &&
                    pParams->GetBlockID(static_cast<int32_t>(cross)) != 0) {
                    pItem->setEnabled(false);
                    continue;
                }
            }
            if (previous == 0 || previousInterface != static_cast<int32_t>(i))
                continue;
            // Collecting starts at the first usable channel after the one above: with previous 5
            // (channel 4), the first collected value is 6 when channel 5 is usable.
            if (!bStarted && x >= previous) {
                bStarted = true;
                firstTitle = title;
                collectedInterface = names.InterfaceName(i);
            }
            if (bStarted)
                vCollected.push_back(x + 1);
        }
        // Interfaces without channels are dropped; kept submenus have pMenu as their parent.
        if (pSub->isEmpty()) {
            delete pSub;
            continue;
        }
        vInterfaces.push_back(pSub);
    }

    const int count = static_cast<int>(RtPreWhole(pParams, kPidPresetChannels, p));
    // left counts this row and those below it within the preset: 8 channels at row 5 give 3.
    const int left = count - row;
    if (bStarted) {
        if (count > row)
            AddSetListItem(pMenu, firstTitle, {vCollected.front()});
        // The collected run is cut to the rows left: 10 collected values with 3 rows left become
        // 3, written to rows 5, 6 and 7.
        if (static_cast<int>(vCollected.size()) > std::max(left, 0))
            vCollected.resize(static_cast<size_t>(std::max(left, 0)));
        if (vCollected.size() >= 2)
            AddSetListItem(pMenu,
                           QStringLiteral("Add next %1 available %2 channels")
                               .arg(vCollected.size())
                               .arg(collectedInterface),
                           vCollected);
        pMenu->addSeparator();
    }
    if (current != 0) {
        AddSetListItem(pMenu, QStringLiteral("Remove selected"), {0});
        if (left >= 2)
            AddSetListItem(pMenu, QStringLiteral("Remove selected and all below"),
                           std::vector<uint32_t>(kRtPreRows - r, 0));
        pMenu->addSeparator();
    }
    for (QMenu* pSub : vInterfaces)
        pMenu->addMenu(pSub);
}

QAction* RoutingPresetsViewController::AddSetListItem(QMenu* pMenu, const QString& title,
                                                      std::vector<uint32_t> vValues)
{
    SetListObj obj{std::move(vValues)};
    // The values are copied into the lambda; with this as the context object, Qt drops the
    // connection when the controller is destroyed.
    return pMenu->addAction(RtPreMenuTitle(title), this, [this, obj] { SetChannel(obj); });
}

void RoutingPresetsViewController::SetChannel(const SetListObj& obj)
{
    IVlParams* pParams = SelectedParams();
    uint32_t id = 0;
    uint32_t channel = 0;
    // The target is the sets-table cell last clicked, not something carried by the action.
    if (obj.iCmds.empty() ||
        !SetListCell(m_aClickedRow[TABLE_SETS], m_aClickedColumn[TABLE_SETS], &id, &channel))
        return;
    uint32_t index = 0;
    // The first index is looked up once; GetParamDef below checks each guess before it is used.
    pParams->GetParamIndex(id, channel, &index);
    for (uint32_t v : obj.iCmds) {
        PARAM_DEF def;
        // The rows of a preset usually lie side by side in the table; where not, look each up.
        const bool bInPlace =
            pParams->GetParamDef(index, &def) == PR_DONE && def.id == id && def.channel == channel;
        // A cell whose index cannot be found is skipped, yet index and channel still advance, so
        // later values keep their rows.
        if (bInPlace || pParams->GetParamIndex(id, channel, &index) == PR_DONE)
            WriteParam(pParams, index, static_cast<float>(v));
        ++index;
        // Values go to consecutive channels: {6, 7, 8} written from row 5 fill rows 5 to 7.
        ++channel;
    }
}
