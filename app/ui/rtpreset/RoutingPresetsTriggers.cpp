// The routing-preset editor's third table: per source set of the selected preset its name,
// its priority and its four triggers, and its context menu.
#include <QAction>
#include <QMenu>

#include <QTableView>
#include <cmath>

#include "app/ui/rtpreset/RoutingPresetsViewController.h"
#include "app/ui/rtpreset/RtPreChannelNames.h"
#include "app/ui/rtpreset/RtPreParams.h"
#include "app/ui/rtpreset/RtPreTableModel.h"
#include "app/ui/services/StringBridges.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// Rows of this table: 0 is the set name, 1 its priority, 2..5 its four triggers; updateTriggerList
// and TriggerListCell both bound rows by it.
constexpr uint32_t kTriggerRows = 6;

// Text of entry i of an enumeration parameter, when it has texts and i lies in its range.
bool EnumText(IVlParams* pParams, uint32_t id, uint32_t channel, uint32_t i, QString* pText)
{
    uint32_t index = 0;
    PARAM_DEF def;
    // Any failed lookup, a definition without labels, or i outside [min, max] returns false and
    // leaves *pText untouched, so a caller's empty string stays empty.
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
    // Name and priority live on the set's own channel; row 4, for instance, reads trigger 2 of set
    // s in preset p.
    return row < 2 ? RtPreSetChannel(p, s) : RtPreTriggerChannel(p, s, row - 2);
}

}  // namespace

// Text of one trigger-table cell on channel. *pOk turns true once the row's first parameter exists
// on that channel; the reads after that are not checked. Row 0 gives the set name, row 1 the
// priority, and rows 2..5 give the mode label alone when the trigger is disabled, else "mode:
// detail", where detail names a matrix channel or a trigger port entry.
QString RoutingPresetsViewController::GetTriggerText(IVlParams* pParams, uint32_t channel, uint32_t row,
                                                     bool* pOk)
{
    if (pOk)
        *pOk = false;
    uint32_t index = 0;
    // Rows 2..5 probe the mode parameter; a channel lacking it leaves the cell empty and *pOk
    // false.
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
    // The result is ignored: a mode without a label shows as an empty name.
    EnumText(pParams, kPidPresetTrgModeIn, channel, mode, &modeName);
    if (mode == RTPRE_TRG_DISABLED)
        return modeName;
    const uint32_t slot = RtPreWhole(pParams, kPidPresetTrgSlotIn, channel);
    const uint32_t port = RtPreWhole(pParams, kPidPresetTrgChanIn, channel);
    QString detail;
    // These modes store a matrix channel as port = channel + 1, with 0 meaning none, so port 3
    // shows the GetXpointText of channel 2.
    if (mode == RTPRE_TRG_AE6 || mode == RTPRE_TRG_SIGNAL) {
        if (port > 0)
            GetXpointText(pParams, port - 1, false, false, &detail);
    } else if (slot > 0 || port > 0) {
        // Other modes name an entry of the trigger port list: slot 0 uses port - 1 directly (port
        // 5 gives entry 4), and any other slot goes through RtPreTriggerPortEntry. The guard keeps
        // port - 1 from wrapping, since slot 0 here implies port > 0.
        EnumText(pParams, kPidTriggerPort, 0, slot == 0 ? port - 1 : RtPreTriggerPortEntry(slot, port),
                 &detail);
    }
    // A failed detail lookup still yields "mode: " with nothing after the colon.
    return QStringLiteral("%1: %2").arg(modeName, detail);
}

// Rebuilds the trigger table for the selected preset: only one row when row is 0..5 and the table
// already holds six rows, else all six. With no preset selected the table is emptied; with no unit
// it is left as it was.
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
    // Builds one row: a label in "Source" (row 2 reads "Trigger Source 1:") and, for each set s, a
    // text in InputSet{s+1} with a colour in SourceSet{s+1}, the colour key paired with it in
    // BuildWidgets.
    auto build = [&](uint32_t r) {
        RtPreTableModel::tRecord record;
        record.insert(QStringLiteral("Index"), QString());
        record.insert(QStringLiteral("Source"), r == 0   ? QStringLiteral("Source Set Name:")
                                                : r == 1 ? QStringLiteral("Trigger Priority:")
                                                         : QStringLiteral("Trigger Source %1:").arg(r - 1));
        for (uint32_t s = 0; s < kRtPreSets; ++s) {
            const uint32_t q = CellChannel(p, s, r);
            record.insert(QStringLiteral("InputSet%1").arg(s + 1), GetTriggerText(pParams, q, r));
            // A default QColor is left for rows 0 and 1 and for disabled triggers; an enabled
            // trigger is green while its state reads above 0.5, and red otherwise.
            QColor colour;
            if (r >= 2 && RtPreWhole(pParams, kPidPresetTrgModeIn, q) != RTPRE_TRG_DISABLED)
                colour =
                    RtPreValue(pParams, kPidPresetTrgInState, q) > 0.5f ? kRtPreGreenColor : kRtPreRedColor;
            record.insert(QStringLiteral("SourceSet%1").arg(s + 1), colour);
        }
        return record;
    };
    // A single row can only be replaced in a full table; after SetRows({}) any row request falls
    // through to a full rebuild.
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

// The preset and set of a cell of this table: rows 0..5 of the set columns 2..5.
bool RoutingPresetsViewController::TriggerListCell(int row, int column, uint32_t* pPreset,
                                                   uint32_t* pSet) const
{
    const int selected = getSelectedPresetIndex();
    // Columns 0 and 1 hold the index and the row label; column 2 is set 0 and column 5 is set 3.
    if (!SelectedParams() || selected < 0 || row < 0 || row >= static_cast<int>(kTriggerRows) || column < 2 ||
        column > 5)
        return false;
    *pPreset = static_cast<uint32_t>(selected);
    *pSet = static_cast<uint32_t>(column - 2);
    return true;
}

// Fills the context menu of a trigger-table cell. Every item calls SetTrigger with a tag, and
// SetTrigger finds the cell again through the clicked row and column that BuildMenu stored. Row 0
// offers the name editor, row 1 priorities 1..4, and rows 2..5 a disabled item plus one submenu
// for each other trigger mode.
void RoutingPresetsViewController::UpdTriggerListMenu(int row, int column, QMenu* pMenu)
{
    IVlParams* pParams = SelectedParams();
    uint32_t p = 0;
    uint32_t s = 0;
    if (!TriggerListCell(row, column, &p, &s))
        return;
    auto addItem = [this](QMenu* pTo, const QString& title, int64_t tag) {
        // Titles are escaped so that an & in a name is shown rather than taken as a shortcut mark;
        // the tag is captured by value for the click.
        return pTo->addAction(RtPreMenuTitle(title), this, [this, tag] { SetTrigger(tag); });
    };
    if (row == 0) {
        addItem(pMenu, QStringLiteral("Source Set %1 Name").arg(column - 1), 0);
        return;
    }
    if (row == 1) {
        float priority = 1.0f;
        // An unreadable priority counts as 1, so the "1" item is checked.
        if (!RtPreRead(pParams, kPidPresetInPriority, RtPreSetChannel(p, s), &priority))
            priority = 1.0f;
        for (int n = 1; n <= 4; ++n) {
            QAction* pItem = addItem(pMenu, QString::number(n), n);
            pItem->setCheckable(true);
            pItem->setChecked(static_cast<int>(std::lround(priority)) == n);
        }
        return;
    }
    const uint32_t q = CellChannel(p, s, static_cast<uint32_t>(row));
    uint32_t modeIndex = 0, slotIndex = 0, portIndex = 0, listIndex = 0, ae6Index = 0, portsIndex = 0;
    PARAM_DEF modeDef, listDef, portsDef;
    // Every index and definition the menu needs must resolve, or the trigger rows get no menu at
    // all; the indexes feed CheckCaps, and the definitions give entry counts and labels.
    if (pParams->GetParamIndex(kPidPresetTrgModeIn, q, &modeIndex) != PR_DONE ||
        pParams->GetParamDef(modeIndex, &modeDef) != PR_DONE ||
        pParams->GetParamIndex(kPidPresetTrgSlotIn, q, &slotIndex) != PR_DONE ||
        pParams->GetParamIndex(kPidPresetTrgChanIn, q, &portIndex) != PR_DONE ||
        pParams->GetParamIndex(kPidRouteSources, 0, &listIndex) != PR_DONE ||
        pParams->GetParamDef(listIndex, &listDef) != PR_DONE ||
        pParams->GetParamIndex(kPidAe6Valid, 0, &ae6Index) != PR_DONE ||
        pParams->GetParamIndex(kPidTriggerPort, 0, &portsIndex) != PR_DONE ||
        pParams->GetParamDef(portsIndex, &portsDef) != PR_DONE)
        return;
    const uint32_t mode = RtPreWhole(pParams, kPidPresetTrgModeIn, q);
    const uint32_t slot = RtPreWhole(pParams, kPidPresetTrgSlotIn, q);
    const uint32_t port = RtPreWhole(pParams, kPidPresetTrgChanIn, q);
    const uint32_t entry = RtPreTriggerPortEntry(slot, port);
    // Entries run 0..max, so max 3 gives 4 entries and a negative max gives none.
    auto countOf = [](const PARAM_DEF& def) {
        return def.max >= 0.0f ? static_cast<uint32_t>(def.max) + 1 : 0u;
    };
    const uint32_t nModes = countOf(modeDef);
    CRtPreChannelNames names(pParams, false);
    for (uint32_t m = 0; m < nModes; ++m) {
        const QString modeName = modeDef.labels ? VlString2QString(modeDef.labels[m]) : QString();
        if (m == RTPRE_TRG_DISABLED) {
            QAction* pItem = addItem(pMenu, modeName, 0);
            pItem->setCheckable(true);
            pItem->setChecked(mode == RTPRE_TRG_DISABLED);
            continue;
        }
        auto* pType = new QMenu(RtPreMenuTitle(modeName), pMenu);
        pType->setObjectName(QStringLiteral("AvTypeMenu%1").arg(m));
        // Tag layout: the mode sits in bit 16 and up, and entry + 1 sits in the low 16 bits, which
        // SetTrigger splits again. Mode 2 with channel 5 gives 2*65536 + 6 = 131078, which decodes
        // as port 6.
        const int64_t base = static_cast<int64_t>(m) * 65536 + 1;
        if (m == RTPRE_TRG_AE6 || m == RTPRE_TRG_SIGNAL) {
            const uint32_t nInterfaces = countOf(listDef);
            for (uint32_t i = 0; i < nInterfaces; ++i) {
                // Interfaces whose list entry fails CheckCaps are not offered.
                if (pParams->CheckCaps(listIndex, static_cast<float>(i), 0) != PR_DONE)
                    continue;
                auto* pChannels = new QMenu(RtPreMenuTitle(names.InterfaceName(i)), pType);
                pChannels->setObjectName(QStringLiteral("AvChanMenu%1").arg((m + 1) * nInterfaces + i));
                for (uint32_t x = 0; x < kRtPreMatrixChannels; ++x) {
                    // Each channel appears under its own interface; AE6 mode also leaves out
                    // channels whose kPidAe6Valid entry fails CheckCaps.
                    if (names.InterfaceOf(x) != static_cast<int32_t>(i) ||
                        (m == RTPRE_TRG_AE6 &&
                         pParams->CheckCaps(ae6Index, static_cast<float>(x), 0) != PR_DONE))
                        continue;
                    QString title;
                    names.Name(x, true, &title);
                    QAction* pItem = addItem(pChannels, title, base + x);
                    pItem->setCheckable(true);
                    // Checked only for the stored trigger: slot 0, the same mode, and port = x +
                    // 1.
                    pItem->setChecked(slot == 0 && mode == m && port == x + 1);
                }
                // An interface with no eligible channel adds no empty submenu; the submenu is
                // deleted because pType already owns it.
                if (pChannels->isEmpty())
                    delete pChannels;
                else
                    pType->addMenu(pChannels);
            }
        } else if (m == RTPRE_TRG_PORT) {
            // Port mode lists each available entry of the trigger port list, tagged entry + 1.
            for (uint32_t e = 0; e < countOf(portsDef); ++e) {
                if (pParams->CheckCaps(portsIndex, static_cast<float>(e), 0) != PR_DONE)
                    continue;
                QAction* pItem = addItem(
                    pType, portsDef.labels ? VlString2QString(portsDef.labels[e]) : QString(), base + e);
                pItem->setCheckable(true);
                pItem->setChecked(mode == RTPRE_TRG_PORT && e == entry);
            }
        }
        pMenu->addMenu(pType);
    }
}

// Applies a menu choice to the cell that BuildMenu stored. Row 0 opens the name editor once the
// menu has closed, row 1 writes the tag as the priority, and rows 2..5 decode the tag into mode,
// slot and port and write them together.
void RoutingPresetsViewController::SetTrigger(int64_t tag)
{
    IVlParams* pParams = SelectedParams();
    const int row = m_aClickedRow[TABLE_TRIGGERS];
    const int column = m_aClickedColumn[TABLE_TRIGGERS];
    uint32_t p = 0;
    uint32_t s = 0;
    if (!TriggerListCell(row, column, &p, &s))
        return;
    if (row == 0) {
        EditLater(m_pTableTriggers, m_pTriggerModel->index(0, column));
        return;
    }
    if (row == 1) {
        RtPreWrite(pParams, kPidPresetInPriority, RtPreSetChannel(p, s), static_cast<float>(tag));
        return;
    }
    const uint32_t t = static_cast<uint32_t>(tag);
    const uint32_t mode = (t >> 16) & 0xFFFF;
    const uint32_t low = t & 0xFFFF;
    uint32_t slot = 0;
    uint32_t port = low;
    // Port-mode entries from 9 on (tag low 10 and up) are split into slots of eight ports: low 10
    // gives slot 1 port 1, and low 27 gives slot 3 port 2. Lower entries stay at slot 0 with port
    // = low.
    if (mode == RTPRE_TRG_PORT && low >= 10) {
        port = (low - 10) % 8 + 1;
        slot = (low - 10) / 8 + 1;
    }
    // A tag whose mode field is 0, such as the disabled item's tag 0, is written with port 1.
    if (t < 65536)
        port = 1;
    RtPreWriteTrigger(pParams, CellChannel(p, s, static_cast<uint32_t>(row)), mode, slot, port);
}

// Writes a source-set name typed into row 0. The column's id picks the set; InputSet1 and any
// unknown id fall to set 0.
void RoutingPresetsViewController::RenameSet(int column, const QVariant& value)
{
    IVlParams* pParams = SelectedParams();
    const int selected = getSelectedPresetIndex();
    if (!pParams || selected < 0)
        return;
    const QString id = m_pTriggerModel->ColumnIds().value(column);
    const uint32_t set = id == QStringLiteral("InputSet2")   ? 1
                         : id == QStringLiteral("InputSet3") ? 2
                         : id == QStringLiteral("InputSet4") ? 3
                                                             : 0;
    RtPreWriteText(pParams, kPidPresetInName, RtPreSetChannel(static_cast<uint32_t>(selected), set),
                   QString2VlString(value.toString()));
}
