// Fold-down matrices: the matrix table, the format pop-ups, the coefficient grid and the
// fold-down menu. Coefficients are the elements' "Element Active" and "Element Level".
#include <algorithm>

#include <QComboBox>
#include <QMenu>

#include "app/ui/monconf/MonCntlConf.h"
#include "app/ui/monconf/folddown/FoldDownMatrix.h"
#include "platform/qt/VlQtStrings.h"
#include "shared/CConversions.h"
#include "shared/VlParamWrite.h"

namespace {

struct SFoldDownPreset {
    const char* pcName;
    uint32_t fmtIn;
    uint32_t fmtOut;
};
const SFoldDownPreset pFoldDownFrm[] = {
    {"LCR>St", 48, 32},    {"LCRS>St", 64, 32},  {"LCRS>LCR", 64, 48}, {"5.1>St", 80, 32},
    {"5.1>LCR", 80, 48},   {"5.1>LCRS", 80, 64}, {"7.1>St", 96, 32},   {"7.1>LCR", 96, 48},
    {"7.1>LCRS", 96, 64},  {"7.1>5.1", 96, 80},  {"9.1>St", 112, 32},  {"9.1>LCR", 112, 48},
    {"9.1>LCRS", 112, 64}, {"9.1>5.1", 112, 80}, {"9.1>7.1", 112, 96},
};
constexpr uint32_t kNumFoldDownPresets = static_cast<uint32_t>(std::size(pFoldDownFrm));

}  // namespace

std::vector<SViewColumn> MonCntlFDownColumns()
{
    return {{QStringLiteral("FDown"), QStringLiteral("Fold down"), true, 200}};
}

// Returns empty text when active is below 0.5 and otherwise the level to two decimals. For
// example, active 1 with level 0.7071 gives "0.71", and active 0.3 gives "". FoldDownFieldChanged
// reads an empty field as switching the element off, so this text and that parsing have to agree.
QString MonCntlConf::CoefficientText(float active, float level)
{
    return active < 0.5f ? QString() : QString::asprintf("%.2f", static_cast<double>(level));
}

// Maps the selected row to its group through the row's "GrID" value. It returns null when there is
// no groups interface, no selection, or a row beyond the stored contents.
GROUP_DEF* MonCntlConf::SelectedFoldDown()
{
    const int row = FDownList->SelectedRow();
    if (!m_pVlGroups || row < 0 || row >= FDownListContents().size())
        return nullptr;
    return m_pVlGroups->GetGroup(FDownListContents()[row].value(QStringLiteral("GrID")).toUInt(), nullptr);
}

// Rebuilds the rows from every group of type GROUP_TYPE_FOLDDOWN, in the profile's list order.
// Each row keeps the display name under "FDown" and the group id under "GrID", which
// SelectedFoldDown, UpdFDownMenu and AddMatrix look up later. A group with a null name shows as an
// empty string. Without a group list, the old rows stay and only the view reloads.
void MonCntlConf::UpdFoldDownView()
{
    uint32_t count = 0;
    GROUP_DEF** ppGroups = m_pVlGroups ? m_pVlGroups->GetGroupList(&count) : nullptr;
    if (!ppGroups) {
        FDownList->Model()->ReloadData();
        return;
    }
    QList<QVariantMap> rows;
    for (uint32_t i = 0; i < count; ++i)
        if (ppGroups[i]->type == GROUP_TYPE_FOLDDOWN)
            rows.append(
                {{QStringLiteral("FDown"), VlString2QString(ppGroups[i]->name ? *ppGroups[i]->name : L"")},
                 {QStringLiteral("GrID"), ppGroups[i]->grID}});
    // The contents are replaced as a whole. A selection held as a row index may then point at a
    // different matrix.
    FDownListContents() = rows;
    FDownList->Model()->ReloadData();
    UpdPlaceholders();
}

// The grid is sized with chans and numElems / chans, and element k goes into field k. This matches
// the index FoldDownFieldChanged computes (k = row * chans + col). For example, chans 2 and
// numElems 12 give 6 rows, and element 7 is field (3, 1). Row labels come from the roles of the
// format whose code is fmtIn, and column labels from the roles of the fmtOut format.
void MonCntlConf::UpdFoldDownMatrix()
{
    if (!m_pVlGroups || !m_pVlProfParams)
        return;
    // With no selection the grid is emptied. A missing group, or zero elements or channels, leaves
    // the grid as it was and avoids a division by zero.
    if (FDownList->SelectedRow() < 0) {
        FoldDownMatrix->SetSizeCols(0, 0);
        return;
    }
    GROUP_DEF* pGroup = SelectedFoldDown();
    if (!pGroup || !pGroup->numElems || !pGroup->chans)
        return;
    const int columns = static_cast<int>(pGroup->chans);
    FoldDownMatrix->SetSizeCols(columns, static_cast<int>(pGroup->numElems) / columns);
    for (uint32_t k = 0; k < pGroup->numElems; ++k) {
        float on = 0.0f, level = 0.0f;
        m_pVlProfParams->GetParam(pGroup->elems[k].aParIdx[ELEM_PAR_ACTIVE], &on, nullptr);
        m_pVlProfParams->GetParam(pGroup->elems[k].aParIdx[ELEM_PAR_LEVEL], &level, nullptr);
        FoldDownMatrix->SetFieldStr(static_cast<int>(k), CoefficientText(on, level));
    }
    uint32_t count = 0;
    const CHAN_FRM* pFormats = m_pVlGroups->GetFormats(&count);
    // Every format is checked against both codes. A format equal to both fmtIn and fmtOut labels
    // both the rows and the columns, with one label per channel of that format.
    for (uint32_t i = 0; pFormats && i < count; ++i) {
        for (uint32_t r = 0; pFormats[i].code == pGroup->fmtIn && r < pFormats[i].chans; ++r)
            FoldDownMatrix->SetRowLabel(static_cast<int>(r),
                                        VlString2QString(pFormats[i].roles[r].shortName));
        for (uint32_t c = 0; pFormats[i].code == pGroup->fmtOut && c < pFormats[i].chans; ++c)
            FoldDownMatrix->SetColumnLabel(static_cast<int>(c),
                                           VlString2QString(pFormats[i].roles[c].shortName));
    }
}

// Both pop-ups get the same list of formats, skipping FORMAT_MULTI, and each item carries its
// format code as data. in and out record the pop-up's count just before the matching item is
// added, which is that item's index. Index -1 shows no choice when no matrix is selected or a code
// is not listed.
void MonCntlConf::UpdFoldDownDropList()
{
    FDownIn->clear();
    FDownOut->clear();
    GROUP_DEF* pGroup = SelectedFoldDown();
    uint32_t count = 0;
    const CHAN_FRM* pFormats = pGroup ? m_pVlGroups->GetFormats(&count) : nullptr;
    int in = -1, out = -1;
    for (uint32_t i = 0; pFormats && i < count; ++i) {
        if (pFormats[i].code == FORMAT_MULTI)
            continue;
        const QString name = VlString2QString(pFormats[i].name);
        if (pFormats[i].code == pGroup->fmtIn)
            in = FDownIn->count();
        if (pFormats[i].code == pGroup->fmtOut)
            out = FDownOut->count();
        FDownIn->addItem(name, pFormats[i].code);
        FDownOut->addItem(name, pFormats[i].code);
    }
    FDownIn->setCurrentIndex(in);
    FDownOut->setCurrentIndex(out);
}

// Changes one side of the selected matrix's format and passes the other side unchanged. The new
// code is read from the item's data, not derived from its index. A missing matrix or an index
// outside the profile's format count clears the pop-up instead.
void MonCntlConf::FDownFormatAct(QComboBox* pSender)
{
    if (!m_pVlGroups)
        return;
    uint32_t count = 0;
    m_pVlGroups->GetFormats(&count);
    GROUP_DEF* pGroup = SelectedFoldDown();
    const int i = pSender->currentIndex();
    if (!pGroup || i < 0 || static_cast<uint32_t>(i) >= count) {
        pSender->setCurrentIndex(-1);
        return;
    }
    const int32_t t = static_cast<int32_t>(pSender->currentData().toUInt());
    const tVlResult r =
        pSender == FDownIn
            ? m_pVlGroups->SetGroupFormat(pGroup->grID, t, static_cast<int32_t>(pGroup->fmtOut), false)
            : m_pVlGroups->SetGroupFormat(pGroup->grID, static_cast<int32_t>(pGroup->fmtIn), t, false);
    // A refused choice is not taken: the pop-ups show the matrix's formats again.
    if (r != VL_OK)
        UpdFoldDownDropList();
}

// The menu is built each time it opens, for the row that was clicked. g is that row's group id, or
// -1 when no row was hit. Each preset item gets its own copy of pNode that carries the preset's
// table index, which AddMatrix reads back. The plain "Add new matrix" item carries no node at all.
void MonCntlConf::UpdFDownMenu(QMenu* pMenu)
{
    if (pMenu != FDownMenu)
        return;
    const int row = FDownList->ClickedRow();
    const int g = row >= 0 && row < FDownListContents().size()
                      ? static_cast<int>(FDownListContents()[row].value(QStringLiteral("GrID")).toUInt())
                      : -1;
    const std::shared_ptr<GroupObj> pNode =
        GroupObj::initWithData(nullptr, static_cast<uint32_t>(g), {}, {}, {});
    AddMenuItem(pMenu, QStringLiteral("Add new matrix"), &MonCntlConf::AddMatrix, nullptr);
    // The submenu is parented to pMenu, so it is deleted with the menu.
    QMenu* pSub = new QMenu(QStringLiteral("Add preset matrix"), pMenu);
    pSub->setObjectName(QStringLiteral("FDownPreMenu"));
    pMenu->addMenu(pSub);
    for (uint32_t i = 0; i < kNumFoldDownPresets; ++i)
        AddMenuItem(pSub, QString::fromLatin1(pFoldDownFrm[i].pcName), &MonCntlConf::AddMatrix,
                    GroupObj::initWithObj(pNode, i));
    // Remove and Rename need a clicked matrix, so they are offered only when a row was hit.
    if (g >= 0) {
        AddMenuItem(pMenu, QStringLiteral("Remove matrix"), &MonCntlConf::RemMatrix, pNode);
        AddMenuItem(pMenu, QStringLiteral("Rename"), &MonCntlConf::RenMatrix, pNode);
    }
}

// With no node, this adds one matrix named "New fold down" with stereo in and out and no defaults.
// Otherwise each preset index in iCmds adds a matrix with the preset's name and formats and then
// calls SetFoldDownDefaults; indices at or past kNumFoldDownPresets are skipped. added keeps the
// id of the last group created.
void MonCntlConf::AddMatrix(QAction* pSender)
{
    if (!m_pVlGroups)
        return;
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    uint32_t added = VL_INVALID_ID;
    if (!pNode)
        added = m_pVlGroups->AddGroup(L"New fold down", GROUP_TYPE_FOLDDOWN, FORMAT_STEREO, FORMAT_STEREO, 0,
                                      -1, false);
    for (uint32_t i : pNode ? pNode->iCmds : std::vector<uint32_t>()) {
        if (i >= kNumFoldDownPresets)
            continue;
        const SFoldDownPreset& preset = pFoldDownFrm[i];
        const uint32_t id =
            m_pVlGroups->AddGroup(QString2VlString(QString::fromLatin1(preset.pcName)), GROUP_TYPE_FOLDDOWN,
                                  preset.fmtIn, preset.fmtOut, 0, -1, false);
        if (id != VL_INVALID_ID) {
            m_pVlGroups->SetFoldDownDefaults(id);
            added = id;
        }
    }
    // What was added is selected, so its grid shows.
    for (int row = 0; added != VL_INVALID_ID && row < FDownListContents().size(); ++row)
        if (FDownListContents()[row].value(QStringLiteral("GrID")).toUInt() == added)
            FDownList->SelectRow(row);
}

void MonCntlConf::RemMatrix(QAction* pSender)
{
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    if (m_pVlGroups && pNode)
        m_pVlGroups->RemoveGroup(pNode->nGrID, false);
}

// Ignores the action and opens the clicked row's name cell for editing. The key "FDown" must match
// the column key in MonCntlFDownColumns.
void MonCntlConf::RenMatrix(QAction*)
{
    const int row = FDownList->ClickedRow();
    if (row >= 0)
        FDownList->EditCell(row, QStringLiteral("FDown"));
}

// The field at (row, col) maps to element k = row * chans + col; for example, chans 2, row 3 and
// col 1 give k 7. Empty text writes 0 to both parameters, switching the element off. A number is
// clamped to the level's usable range and the element is switched on. Text that isn't a number
// restores the stored coefficient and writes nothing. Returns false only when no matrix, callback
// or parameters are present or the position lies outside the elements.
bool MonCntlConf::FoldDownFieldChanged(FoldDownField* pField, int row, int col)
{
    GROUP_DEF* pGroup = m_pMonCntlCBack ? SelectedFoldDown() : nullptr;
    if (!pGroup || !m_pVlProfParams || row < 0 || col < 0)
        return false;
    const uint32_t k = static_cast<uint32_t>(row) * pGroup->chans + static_cast<uint32_t>(col);
    if (k >= pGroup->numElems)
        return false;
    const uint32_t onIndex = pGroup->elems[k].aParIdx[ELEM_PAR_ACTIVE];
    const uint32_t levelIndex = pGroup->elems[k].aParIdx[ELEM_PAR_LEVEL];
    const QString text = pField->text();
    float on = 0.0f, level = 0.0f;
    PARAM_DEF def;
    // If the level's definition cannot be read, on and level stay 0 and the element is switched
    // off even for non-empty text.
    if (!text.isEmpty() && m_pVlProfParams->GetParamDef(levelIndex, &def) == PR_DONE) {
        if (!ParseNumber(text, &level)) {
            float stored = 0.0f;
            m_pVlProfParams->GetParam(onIndex, &on, nullptr);
            m_pVlProfParams->GetParam(levelIndex, &stored, nullptr);
            pField->setText(CoefficientText(on, stored));
            return true;
        }
        // For example, with a usable range of 0 to 1, typing 1.5 stores 1 and typing -2 stores 0.
        level = std::max(std::min(level, def.usableMax), def.usableMin);
        on = 1.0f;
    }
    WriteParam(m_pVlProfParams, onIndex, on);
    WriteParam(m_pVlProfParams, levelIndex, level);
    // An unchanged value is not reported back: the field shows the stored text either way.
    m_pVlProfParams->GetParam(onIndex, &on, nullptr);
    m_pVlProfParams->GetParam(levelIndex, &level, nullptr);
    pField->setText(CoefficientText(on, level));
    return true;
}

// Uses the same field numbering as UpdFoldDownMatrix: element k is field k of the grid.
void MonCntlConf::SetFoldDownFieldStr(uint32_t element, const QString& text)
{
    FoldDownMatrix->SetFieldStr(static_cast<int>(element), text);
}
