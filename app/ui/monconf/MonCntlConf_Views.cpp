// Serving the editor's outlines and tables: which cells may be edited, what an edit writes,
// dragging sets inside their part, selection and the remembered format folders.
#include <climits>
#include <cstring>

#include <QPushButton>
#include <QSettings>

#include "app/ui/monconf/MonCntlConf.h"
#include "app/ui/monconf/MonCntlHost.h"
#include "app/ui/services/ProgramSettingsStore.h"
#include "platform/qt/VlQtStrings.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// Answers the editor's outline and table callbacks. They decide whether a cell may be edited, and
// they route each edit to the group model, to a unit's parameters or to the profile parameters.
// They also reorder a set within its part by drag and drop: OutlinePasteboardWriter writes an
// eight-byte record, OutlineValidateDrop parses it, and OutlineAcceptDrop checks it again before
// moving anything. Channel-table cells find their profile parameters through one packed index that
// combines the group, a sub-channel or band, and the row.
constexpr int kDragRecordSize = 8;

// Holds the dragged set's group id and then its part's id, in that order and in native byte order,
// matching what OutlinePasteboardWriter copies out.
struct DRAG_RECORD {
    uint32_t setId = 0;
    uint32_t partId = 0;
};

bool ReadRecord(const QByteArray& bytes, DRAG_RECORD* pRec)
{
    // Exactly the record this outline writes; anything else is refused.
    if (bytes.size() != kDragRecordSize)
        return false;
    // Copies the bytes rather than casting the buffer, so the byte array's alignment does not
    // matter.
    std::memcpy(&pRec->setId, bytes.constData(), 4);
    std::memcpy(&pRec->partId, bytes.constData() + 4, 4);
    return true;
}

// n from "BmLev<n>", or -1.
int BmLevSub(const QString& column)
{
    if (!column.startsWith(QLatin1String("BmLev")))
        return -1;
    bool bOk = false;
    // mid(5) skips the five-letter prefix: "BmLev3" gives 3, while "BmLev" alone or "BmLevX" fails
    // toUInt and gives -1.
    const uint32_t n = column.mid(5).toUInt(&bOk);
    return bOk ? static_cast<int>(n) : -1;
}

}  // namespace

// Editable cells per view: in the group list, set names always and a monitor's name only on its
// line directly under the root; in the format list, only formats at or above FORMAT_CUSTOM_BASE;
// in the unit lists, only when the first device whose serial equals the place's key has a unit
// record reporting link state 7.
bool MonCntlConf::OutlineShouldEdit(COutlineView* pView, const QString& column, COutlineNode* pNode)
{
    if (!pNode)
        return false;
    if (pView == GroupList) {
        if (column != QLatin1String("Groups") || !m_pVlGroups)
            return false;
        auto* p = static_cast<GroupObj*>(pNode);
        GROUP_DEF* pGroup = m_pVlGroups->GetGroup(p->nGrID, nullptr);
        if (!pGroup)
            return false;
        if (pGroup->type == GROUP_TYPE_INPUT_SET || pGroup->type == GROUP_TYPE_OUTPUT_SET)
            return true;
        // A monitor renames on its own line only, not on its "Outputs" part.
        return pGroup->type == GROUP_TYPE_MONITOR && p->Parent() == m_pRoot.get();
    }
    if (pView == FrmtList)
        return column == QLatin1String("Format") &&
               static_cast<GroupObj*>(pNode)->nGrID >= FORMAT_CUSTOM_BASE;
    if (pView == PultList || pView == LyraStList) {
        if (column != QLatin1String("Name") && column != QLatin1String("ID"))
            return false;
        auto* p = static_cast<PultObj*>(pNode);
        // Keeps the place index inside GetPultUnits before it is used as an array index.
        if (p->iPult < 0 || p->iPult >= static_cast<int>(PULT_PLACES) || !m_pVlPultConf)
            return false;
        const std::wstring key = m_pVlPultConf->GetPultUnits()[p->iPult];
        IVlInvent* pInvent = m_Host.GetInvent();
        if (key.empty() || !pInvent)
            return false;
        // Devices without a unit record are skipped; the first one that matches the serial and has
        // a record decides, and any other link state refuses.
        for (uint32_t i = 0; i < pInvent->GetNumDevices(); ++i) {
            SDevInfo* pDev = pInvent->GetDeviceByIndex(i);
            uint32_t link = 0;
            if (pDev && pDev->serial == key && m_Host.GetDeviceUnit(pDev, nullptr, &link))
                return link == 7;
        }
        return false;
    }
    return false;
}

void MonCntlConf::OutlineSetObjectValue(COutlineView* pView, const QString& column, COutlineNode* pNode,
                                        const QString& text)
{
    // With no group model nothing is written, even in the unit lists, which do not use it.
    if (!pNode || !m_pVlGroups)
        return;
    if (pView == GroupList && column == QLatin1String("Groups")) {
        auto* p = static_cast<GroupObj*>(pNode);
        GROUP_DEF* pGroup = m_pVlGroups->GetGroup(p->nGrID, nullptr);
        if (pGroup && (pGroup->type == GROUP_TYPE_INPUT_SET || pGroup->type == GROUP_TYPE_OUTPUT_SET ||
                       pGroup->type == GROUP_TYPE_MONITOR))
            m_pVlGroups->RenameGroup(p->nGrID, QString2VlString(text), false);
        return;
    }
    if (pView == FrmtList && column == QLatin1String("Format")) {
        auto* p = static_cast<GroupObj*>(pNode);
        if (p->nGrID < FORMAT_CUSTOM_BASE)
            return;
        // Writes the new name as role 0 of the custom format, then refreshes the format outline to
        // show it.
        m_pVlGroups->SetFormatRole(static_cast<int32_t>(p->nGrID), 0, QString2VlString(text), nullptr);
        UpdFormatView(false);
        return;
    }
    // Repeating the edit check ensures the place has a key and a linked unit, which also keeps the
    // array index on the next line in range.
    if ((pView == PultList || pView == LyraStList) && OutlineShouldEdit(pView, column, pNode)) {
        auto* p = static_cast<PultObj*>(pNode);
        const std::wstring key = m_pVlPultConf->GetPultUnits()[p->iPult];
        IVlInvent* pInvent = m_Host.GetInvent();
        for (uint32_t i = 0; pInvent && i < pInvent->GetNumDevices(); ++i) {
            SDevInfo* pDev = pInvent->GetDeviceByIndex(i);
            IVlParams* pParams = nullptr;
            if (!pDev || pDev->serial != key || !m_Host.GetDeviceUnit(pDev, &pParams, nullptr))
                continue;
            uint32_t index = 0;
            // A matching unit without parameters ends the edit without looking at later devices.
            if (!pParams)
                return;
            if (column == QLatin1String("Name")) {
                if (pParams->GetParamIndex(kPidUnitName, 0, &index) == PR_DONE) {
                    std::wstring name = QString2VlString(text);
                    WriteParam(pParams, index, 0.0f, &name);
                }
            } else {
                // Text such as "12.7" parses to 12.7 and is truncated to 12 before being written.
                // INT_MAX as a float is 2147483648, so the strict upper bound excludes it.
                float v = 0.0f;
                // A number beyond the integers is out of range for any unit ID.
                if (!ParseNumber(text, &v) ||
                    !(v >= static_cast<float>(INT_MIN) && v < static_cast<float>(INT_MAX)) ||
                    pParams->GetParamIndex(kPidUnitId, 0, &index) != PR_DONE)
                    return;
                std::wstring empty;
                WriteParam(pParams, index, static_cast<float>(static_cast<int>(v)), &empty);
            }
            // Only the first matching unit is written.
            return;
        }
    }
}

// The record is the set's id followed by its parent part's id. An empty array means the node
// cannot be dragged.
QByteArray MonCntlConf::OutlinePasteboardWriter(COutlineView* pView, COutlineNode* pNode)
{
    // Only a set inside a monitor's part (root, monitor, part, set) can be dragged.
    if (pView != GroupList || !pNode || pNode->Depth() < 3)
        return {};
    auto* p = static_cast<GroupObj*>(pNode);
    const uint32_t words[2] = {p->nGrID, p->GroupParent()->nGrID};
    return QByteArray(reinterpret_cast<const char*>(words), kDragRecordSize);
}

bool MonCntlConf::OutlineValidateDrop(COutlineView* pView, const QByteArray& record, COutlineNode* pProposed,
                                      int childIndex)
{
    // A null or root target is refused, and so is a negative child index, which means a drop onto
    // a node rather than between children.
    DRAG_RECORD rec;
    if (pView != GroupList || !pProposed || pProposed == m_pRoot.get() || childIndex < 0 ||
        !ReadRecord(record, &rec))
        return false;
    // The target must be the set's own part, so a drop can only reorder and never move a set into
    // another part.
    return rec.partId == static_cast<GroupObj*>(pProposed)->nGrID;
}

bool MonCntlConf::OutlineAcceptDrop(COutlineView* pView, const QByteArray& record, COutlineNode* pProposed,
                                    int childIndex)
{
    // Checks again so that a record that reaches here without passing validation still cannot move
    // anything.
    if (!m_pVlGroups || !OutlineValidateDrop(pView, record, pProposed, childIndex))
        return false;
    DRAG_RECORD rec;
    // The result is not checked because validation has already parsed this record.
    ReadRecord(record, &rec);
    uint32_t p = 0;
    // p is the set's current position within the part.
    if (m_pVlGroups->FindElement(rec.partId, static_cast<int32_t>(rec.setId), &p) != VL_OK)
        return false;
    // Adjusts for the set leaving its old slot. From position 1 dropped at child index 4, the set
    // goes to 3. From position 3 dropped at 1, it goes to 1. From position 3 dropped at 4, it
    // stays at 3.
    const uint32_t target = p < static_cast<uint32_t>(childIndex) ? static_cast<uint32_t>(childIndex) - 1
                                                                  : static_cast<uint32_t>(childIndex);
    m_pVlGroups->MoveElement(rec.partId, static_cast<int32_t>(rec.setId), target, false);
    return true;
}

void MonCntlConf::OutlineSelectionDidChange(COutlineView* pView)
{
    COutlineNode* pNode = pView->SelectedNode();
    if (pView == GroupList) {
        // With nothing selected, a null node is passed through.
        UpdateChanList(static_cast<GroupObj*>(pNode), true, -1);
    } else if (pView == FrmtList) {
        UpdRoleList(pNode ? static_cast<GroupObj*>(pNode)->nGrID : 0);
        RoleList->clearSelection();
    } else if (pView == PultList || pView == LyraStList) {
        // No selected layer: no switch rows.
        auto* p = static_cast<PultObj*>(pNode);
        // The Lyra list always shows the front place. The unit list uses the node's place, or
        // place 0 when nothing is selected.
        const uint32_t place =
            pView == PultList ? (p ? static_cast<uint32_t>(p->iPult) : 0u) : PULT_FRONT_PLACE;
        UpdateSwitchList(place, p ? p->iLayer : 0, true);
    }
}

// Keeps the names of collapsed format folders in the preferences, keyed by name, so folders with
// the same name share one state.
void MonCntlConf::FormatFolderToggled(COutlineNode* pNode, bool bCollapsed)
{
    if (!pNode)
        return;
    const QString name = static_cast<GroupObj*>(pNode)->nsName;
    // The preferences object is deleted when the function returns.
    const std::unique_ptr<QSettings> pStore(NewVlPreferences());
    QStringList collapsed = pStore->value(QLatin1String(kCollapsedKey)).toStringList();
    // A name is never added twice, and the store is written only when the list actually changes.
    if (bCollapsed && !collapsed.contains(name))
        collapsed.append(name);
    else if (!bCollapsed && collapsed.contains(name))
        collapsed.removeAll(name);
    else
        return;
    pStore->setValue(QLatin1String(kCollapsedKey), collapsed);
}

// Every other table and every channel column except the two filter columns and the BmLev columns
// is always editable. A filter cell needs its EQ-active parameter to exist and be above 0.5. A
// bass-management cell only needs its active parameter to exist, whatever its value.
bool MonCntlConf::TableShouldEdit(CRowTableView* pView, const QString& column, int r)
{
    if (pView != ChanList)
        return true;
    const bool bHp = column == QLatin1String("HpFreq");
    const int sub = BmLevSub(column);
    if (!bHp && column != QLatin1String("LpFreq") && sub < 0)
        return true;
    GroupObj* pSel = SelectedGroupNode();
    if (!pSel || !m_pVlProfParams || r < 0)
        return false;
    const uint32_t g = pSel->nGrID;
    if (sub >= 0)
        return ProfIndex(kPidMonBassMngtActive,
                         g * 65536 + static_cast<uint32_t>(sub) * 1024 + static_cast<uint32_t>(r)) >= 0;
    bool bExists = false;
    // The high-pass filter uses a band offset of 1024 and the low-pass filter uses 0.
    const float on =
        ProfValue(kPidMonEqActive, g * 65536 + (bHp ? 1024u : 0u) + static_cast<uint32_t>(r), 0.0f, &bExists);
    return bExists && on > 0.5f;
}

void MonCntlConf::TableSetObjectValue(CRowTableView* pView, const QString& column, int r, const QString& text)
{
    if (r < 0)
        return;
    if (pView == FDownList) {
        // The row must lie within the fold-down list's contents, and only a group of fold-down
        // type is renamed.
        if (column != QLatin1String("FDown") || !m_pVlGroups || r >= FDownListContents().size())
            return;
        const uint32_t id = FDownListContents()[r].value(QStringLiteral("GrID")).toUInt();
        GROUP_DEF* pGroup = m_pVlGroups->GetGroup(id, nullptr);
        if (pGroup && pGroup->type == GROUP_TYPE_FOLDDOWN)
            m_pVlGroups->RenameGroup(id, QString2VlString(text), false);
        return;
    }
    if (pView != ChanList || !m_pVlGroups)
        return;
    GroupObj* pSel = SelectedGroupNode();
    GROUP_DEF* pGroup = pSel ? m_pVlGroups->GetGroup(pSel->nGrID, nullptr) : nullptr;
    if (!pGroup)
        return;
    const uint32_t g = pSel->nGrID;
    const uint32_t row = static_cast<uint32_t>(r);
    if (column == QLatin1String("Label")) {
        if (row >= pGroup->numElems)
            return;
        IVlParams* pUnit = nullptr;
        SDevInfo* pDev = nullptr;
        GetCurrentUnit(&pDev, &pUnit);
        uint32_t id = 0;
        // Talkback rows use the input label. Any other group type leaves the id at 0, and the edit
        // is dropped.
        if (pGroup->type == GROUP_TYPE_INPUT_SET || pGroup->type == GROUP_TYPE_TALKBACK)
            id = kPidInputLabel;
        else if (pGroup->type == GROUP_TYPE_OUTPUT_SET)
            id = kPidOutputLabel;
        uint32_t index = 0;
        // The parameter sub-index is one less than the element's ref: ref 5 addresses sub-index 4.
        if (!pUnit || !id || pUnit->GetParamIndex(id, pGroup->elems[row].ref - 1, &index) != PR_DONE)
            return;
        std::wstring label = QString2VlString(text);
        WriteParam(pUnit, index, 0.0f, &label);
        return;
    }
    if (!m_pVlProfParams)
        return;
    if (column == QLatin1String("Trim")) {
        // Trim writes straight to the element's own level-parameter index, without the packed
        // lookup.
        if (row < pGroup->numElems)
            WriteClamped(m_pVlProfParams, pGroup->elems[row].aParIdx[ELEM_PAR_LEVEL], text);
        return;
    }
    if (column == QLatin1String("HpFreq") || column == QLatin1String("LpFreq")) {
        const uint32_t band = column == QLatin1String("HpFreq") ? 1024u : 0u;
        const int index = ProfIndex(kPidMonEqFrequency, g * 65536 + band + row);
        if (index >= 0)
            WriteClamped(m_pVlProfParams, static_cast<uint32_t>(index), text);
        return;
    }
    const int sub = BmLevSub(column);
    if (sub < 0)
        return;
    // Same packing as in TableShouldEdit, so a cell is checked and written at the same index.
    const uint32_t c = g * 65536 + static_cast<uint32_t>(sub) * 1024 + row;
    float on = 0.0f;
    // Blank text turns the send off and leaves its level alone. A number writes the level, when
    // that parameter exists, and turns the send on even when it does not.
    if (!text.trimmed().isEmpty()) {
        // A level that does not read as a number leaves the send as it was.
        const int index = ProfIndex(kPidMonBassMngtLevel, c);
        float v = 0.0f;
        if (!ParseNumber(text, &v))
            return;
        if (index >= 0)
            WriteClamped(m_pVlProfParams, static_cast<uint32_t>(index), text);
        on = 1.0f;
    }
    ProfSet(kPidMonBassMngtActive, c, on);
}

void MonCntlConf::TableSelectionDidChange(CRowTableView* pView)
{
    if (pView == FDownList) {
        if (m_pVlGroups) {
            // Both fold-down refreshes need the group model.
            UpdFoldDownDropList();
            UpdFoldDownMatrix();
        }
    } else if (pView == RoleList) {
        const int r = RoleList->SelectedRow();
        const bool bCustom = r >= 0 && r < RoleListContents().size() &&
                             RoleListContents()[r].value(QStringLiteral("IsCustom")).toBool();
        // Only custom roles can move, and only toward a row that exists. With five rows, row 0
        // enables Down only and row 4 enables Up only.
        MoveUp->setEnabled(bCustom && r >= 1);
        MoveDown->setEnabled(bCustom && r + 1 < RoleListContents().size());
    }
}
