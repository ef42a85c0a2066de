// The channel table's context menu, built for the clicked row each time it opens, and its
// actions; and the two bass-management actions of the groups menu.
#include <algorithm>

#include <QMenu>

#include "app/ui/monconf/MonCntlConf.h"
#include "platform/qt/VlQtStrings.h"
#include "shared/VlGroupFormats.h"
#include "shared/vocab/VlParamIds.h"

namespace {

constexpr uint32_t kXpoints = 2048;
constexpr uint32_t kHighPass = 0x10000;  // band 1 in a command value
constexpr uint32_t kAesInterface = 3;

bool IsLfe(uint32_t code)
{
    return ((code >> 8) & 0xFF) == 6;
}

}  // namespace

// Builds one filter band's items for channel row r of set g: a type submenu always, and a slope
// submenu and a frequency item only while the band is active. Each item's command value is the
// type or slope plus kHighPass for band 1, so FiltType and FiltSlope can recover the band from the
// upper half.
void MonCntlConf::AddFilterItems(QMenu* pMenu, const std::shared_ptr<GroupObj>& pNode, uint32_t g, uint32_t r,
                                 uint32_t band)
{
    // Profile channel address of the band. For example, g 2, band 1 and row 3 give 2*65536 + 1024
    // + 3 = 132099.
    const uint32_t h = g * 65536 + band * 1024 + r;
    const uint32_t flag = band ? kHighPass : 0u;
    const QString prefix = band ? QStringLiteral("HP") : QStringLiteral("LP");
    const QString menuPrefix = band ? QStringLiteral("Hp") : QStringLiteral("Lp");
    // A missing active parameter reads as 0, so the band counts as off, "No filter" is checked and
    // the slope and frequency items are left out.
    const float on = ProfValue(kPidMonEqActive, h, 0.0f);
    PARAM_DEF def;
    const int typeIndex = ProfIndex(kPidMonEqType, h);
    if (typeIndex >= 0 && m_pVlProfParams->GetParamDef(static_cast<uint32_t>(typeIndex), &def) == PR_DONE) {
        const int current = static_cast<int>(ProfValue(kPidMonEqType, h, 0.0f));
        QMenu* pSub = new QMenu(prefix + QStringLiteral(" filter type"), pMenu);
        pSub->setObjectName(menuPrefix + QStringLiteral("FiltTypeMenu"));
        // Type 0 is always "No filter", checked while the band is off. Every other type needs the
        // definition's labels and must pass the capability check, and it is checked only when the
        // band is on and that type is the current one.
        for (int t = 0; t <= static_cast<int>(def.usableMax); ++t) {
            QString title;
            bool bOn = false;
            if (t == 0) {
                title = QStringLiteral("No filter");
                bOn = on < 0.5f;
            } else {
                if (!def.labels || ParamUnavailable(m_pVlProfParams->CheckCaps(
                                       static_cast<uint32_t>(typeIndex), static_cast<float>(t), 0)))
                    continue;
                title = VlString2QString(def.labels[t]);
                bOn = on > 0.5f && t == current;
            }
            QAction* pItem = AddMenuItem(pSub, title, &MonCntlConf::FiltType,
                                         GroupObj::initWithObj(pNode, static_cast<uint32_t>(t) + flag));
            pItem->setCheckable(true);
            pItem->setChecked(bOn);
        }
        pMenu->addMenu(pSub);
    }
    // Slope and frequency are only offered for an active band.
    if (on <= 0.5f)
        return;
    const int slopeIndex = ProfIndex(kPidMonEqSlope, h);
    // The step > 0 test keeps the slope loop below from never ending.
    if (slopeIndex >= 0 && m_pVlProfParams->GetParamDef(static_cast<uint32_t>(slopeIndex), &def) == PR_DONE &&
        def.step > 0.0f) {
        const float current = ProfValue(kPidMonEqSlope, h, 0.0f);
        QMenu* pSub = new QMenu(prefix + QStringLiteral(" filter slope"), pMenu);
        pSub->setObjectName(menuPrefix + QStringLiteral("FiltSlopeMenu"));
        // Slopes are stepped as floats from usableMin to usableMax and compared exactly with the
        // current value. The command value and title carry the slope truncated to an integer.
        for (float s = def.usableMin; s <= def.usableMax; s += def.step) {
            if (m_pVlProfParams->CheckCaps(static_cast<uint32_t>(slopeIndex), s, 0) != PR_DONE)
                continue;
            QAction* pItem = AddMenuItem(pSub, QStringLiteral("%1 dB/oct").arg(static_cast<uint32_t>(s)),
                                         &MonCntlConf::FiltSlope,
                                         GroupObj::initWithObj(pNode, static_cast<uint32_t>(s) + flag));
            pItem->setCheckable(true);
            pItem->setChecked(s == current);
        }
        pMenu->addMenu(pSub);
    }
    // The frequency item carries only the band flag; FiltFreq turns it into the HpFreq or LpFreq
    // column.
    if (ProfIndex(kPidMonEqFrequency, h) >= 0)
        AddMenuItem(pMenu, prefix + QStringLiteral(" frequency"), &MonCntlConf::FiltFreq,
                    GroupObj::initWithObj(pNode, flag));
}

// Fills ChanMenu for the clicked row each time it opens. It adds element commands, one submenu of
// available crosspoints per interface, quick-add items at the top, and the bass-management items.
// It adds nothing when no row was clicked, no unit or node is selected, or the selected group is
// not an input set, output set or talkback.
void MonCntlConf::UpdChanMenu(QMenu* pMenu)
{
    if (!m_pVlGroups || !m_pVlProfParams || pMenu != ChanMenu)
        return;
    const int row = ChanList->ClickedRow();
    if (row < 0)
        return;
    const uint32_t r = static_cast<uint32_t>(row);
    SDevInfo* pDev = nullptr;
    IVlParams* pUnit = nullptr;
    GetCurrentUnit(&pDev, &pUnit);
    if (!pDev || !pUnit)
        return;
    uint32_t block = 0;
    m_pVlGroups->GetMainUnitParams(&block);
    GroupObj* pSel = SelectedGroupNode();
    if (!pSel)
        return;
    const std::shared_ptr<GroupObj> pNode = std::static_pointer_cast<GroupObj>(pSel->shared_from_this());
    GroupObj* pParentNode = pNode->GroupParent();
    GROUP_DEF* pParent = pParentNode ? m_pVlGroups->GetGroup(pParentNode->nGrID, nullptr) : nullptr;
    GROUP_DEF* pGroup = m_pVlGroups->GetGroup(pNode->nGrID, nullptr);
    if (!pGroup)
        return;
    // Side 1 is the output crosspoints and is used only for output sets. Input sets and talkback
    // use side 0.
    uint8_t side = 0;
    if (pGroup->type == GROUP_TYPE_OUTPUT_SET)
        side = 1;
    else if (pGroup->type != GROUP_TYPE_INPUT_SET && pGroup->type != GROUP_TYPE_TALKBACK)
        return;
    const bool bOutput = side == 1;
    const uint32_t labelId = bOutput ? kPidOutputLabel : kPidInputLabel;
    uint32_t listIndex = 0;
    PARAM_DEF listDef;
    // The route-source list parameter (offset by 8 for the output side) names the interfaces
    // through its labels, and its max gives their count.
    if (pUnit->GetParamIndex(kPidRouteSources + (bOutput ? 8u : 0u), 0, &listIndex) != PR_DONE ||
        pUnit->GetParamDef(listIndex, &listDef) != PR_DONE)
        return;
    const uint32_t g = pNode->nGrID;
    const uint32_t n = pGroup->numElems;
    const bool bMulti = pGroup->fmtIn == FORMAT_MULTI;
    std::vector<uint32_t> used;
    // Channels already in the set, counted only over rows the table shows, so their menu items can
    // be checked.
    const uint32_t shown = std::min(static_cast<uint32_t>(ChanList->Model()->rowCount()), n);
    for (uint32_t e = 0; e < shown; ++e)
        if (pGroup->elems[e].ref)
            used.push_back(pGroup->elems[e].ref);
    // The crosspoints of this side, read once for the whole menu.
    XPOINT_TABLE table;
    BuildXpointTable(pUnit, side, kXpoints, &table);
    // p is the 1-based channel of the row above the clicked one, or 0 on row 0 or past the
    // elements. pi is that channel's interface when it is available; quick-add is only built from
    // that interface.
    const uint32_t p = r >= 1 && r - 1 < n ? pGroup->elems[r - 1].ref : 0;
    int pi = 0;
    if (p != 0 && p - 1 < kXpoints && table.vState[p - 1] == 1)
        pi = static_cast<int>(table.vSel[p - 1]);

    // Element section.
    if (r < n) {
        const uint32_t ch = pGroup->elems[r].ref;
        if (ch) {
            AddMenuItem(pMenu, QStringLiteral("Rename"), &MonCntlConf::RenChannel,
                        GroupObj::initWithObj(pNode, r));
            AddMenuItem(pMenu, QStringLiteral("Remove"), &MonCntlConf::RemChannel,
                        GroupObj::initWithObj(pNode, r));
            AddMenuItem(pMenu, QStringLiteral("Trim level"), &MonCntlConf::TrimChannel,
                        GroupObj::initWithObj(pNode, ch));
        } else if (bMulti) {
            AddMenuItem(pMenu, QStringLiteral("Remove"), &MonCntlConf::RemChannel,
                        GroupObj::initWithObj(pNode, r));
        }
        pMenu->addSeparator();
    }

    // One submenu per interface.
    bool bFirst = false;
    uint32_t first = 0;
    QString firstTitle, firstInterface;
    std::vector<uint32_t> next;
    const bool bAesFirst = IsAesFirstModel(pDev->devType);
    // Interfaces are 0 through max; for example, a max of 4 gives 5 submenus, each only if its
    // capability check passes.
    const int m = static_cast<int>(listDef.max + 1.0f);
    for (int i = 0; i < m; ++i) {
        if (pUnit->CheckCaps(listIndex, static_cast<float>(i), 0) != PR_DONE)
            continue;
        const QString ifName = listDef.labels ? VlString2QString(listDef.labels[i]) : QString();
        QMenu* pSub = new QMenu(ifName, pMenu);
        pSub->setObjectName(QStringLiteral("AvChanMenu%1").arg(i));
        std::vector<std::pair<uint32_t, uint32_t>> passes = {{0, kXpoints}};
        // On AES-first models interface 3 lists crosspoints 512..1023 and then 0..511; every other
        // interface is one pass over all 2048.
        if (i == static_cast<int>(kAesInterface) && bAesFirst)
            passes = {{512, 1024}, {0, 512}};
        for (const auto& [lo, hi] : passes) {
            for (uint32_t c = lo; c < hi; ++c) {
                if (table.vState[c] != 1 || static_cast<int>(table.vSel[c]) != i)
                    continue;
                QString t = XpointText(pDev, pUnit, c, side, &table);
                uint32_t labelIndex = 0;
                std::wstring label;
                if (pUnit->GetParamIndex(labelId, c, &labelIndex) == PR_DONE &&
                    pUnit->GetParam(labelIndex, nullptr, &label) == PR_DONE && !label.empty())
                    t += QStringLiteral(" - '%1'").arg(VlString2QString(label));
                QAction* pItem =
                    AddMenuItem(pSub, t, &MonCntlConf::SelChannel, GroupObj::initWithObj(pNode, c + 1));
                pItem->setCheckable(true);
                pItem->setChecked(std::find(used.begin(), used.end(), c + 1) != used.end());
                if (bOutput) {
                    uint32_t xIndex = 0;
                    const bool bFree =
                        pUnit->GetParamIndex(kPidCrossPoint, c, &xIndex) == PR_DONE &&
                        pUnit->CheckCaps(xIndex, 0.0f, block) == PR_DONE &&
                        m_pVlGroups->IsAssignable(g, 1, static_cast<int32_t>(c + 1), pParent, true);
                    // An output crosspoint that the main unit's block cannot set, or that the
                    // profile will not assign to this set under its parent, is shown greyed and
                    // kept out of the quick-add collection.
                    if (!bFree) {
                        pItem->setEnabled(false);
                        continue;
                    }
                }
                if (p == 0 || i != pi)
                    continue;
                if (!bFirst) {
                    // The collection starts after the previous row's channel.
                    if (c < p && p - 1 >= lo && p - 1 < hi)
                        continue;
                    bFirst = true;
                    first = c;
                    firstTitle = t;
                    firstInterface = ifName;
                }
                next.push_back(c + 1);
            }
        }
        pMenu->addMenu(pSub);
    }
    // The quick-add items are inserted before the menu's first action, so they sit on top. The
    // first item selects just the first collected channel.
    if (bFirst) {
        QList<QAction*> items = pMenu->actions();
        QAction* pBefore = items.isEmpty() ? nullptr : items.first();
        QAction* pItem = new QAction(firstTitle, pMenu);
        SetRepresentedObject(pItem, GroupObj::initWithObj(pNode, first + 1));
        connect(pItem, &QAction::triggered, this, [this, pItem] { SelChannel(pItem); });
        pMenu->insertAction(pBefore, pItem);
        size_t count = next.size();
        // For fixed formats only the label's count is limited to the rows left; for example, 8
        // elements, row 5 and 10 collected give 3. The vector still holds every collected channel.
        // The "Add next" item needs at least 2.
        if (!bMulti)
            count = std::min<size_t>(count, n > r ? n - r : 0);
        if (count >= 2) {
            QAction* pAll = new QAction(QStringLiteral("Add next %1 available %2 channels")
                                            .arg(static_cast<int>(count))
                                            .arg(firstInterface),
                                        pMenu);
            SetRepresentedObject(pAll, GroupObj::initWithVector(pNode, next));
            connect(pAll, &QAction::triggered, this, [this, pAll] { SelChannel(pAll); });
            pMenu->insertAction(pBefore, pAll);
        }
    }

    // Bass management of an output set's channel.
    std::vector<uint32_t> subs;
    // Bass management is offered only for an output set's element rows that BassMngtPossible
    // accepts. The separator is added even when the next test ends the menu.
    if (!bOutput || r >= n || !BassMngtPossible(pNode.get(), pGroup, &subs))
        return;
    pMenu->addSeparator();
    // Needs an assigned channel and the set's bass-management parameter at g*65536.
    if (pGroup->elems[r].ref == 0 || ProfIndex(kPidMonGroupBassMngtActive, g * 65536) < 0)
        return;
    const CHAN_FRM* pFormat = FindFormat(m_pVlGroups, pGroup->fmtIn);
    // Filters are offered only for rows within the format's channels, high pass first. A row whose
    // role IsLfe gets only the low-pass items.
    if (pFormat && r < pFormat->chans) {
        if (!pFormat->roles || !IsLfe(pFormat->roles[r].code))
            AddFilterItems(pMenu, pNode, g, r, 1);
        AddFilterItems(pMenu, pNode, g, r, 0);
    }
    // One mix item per sub whose parameter exists at g*65536 + k*1024 + r. Its title counts subs
    // from 1, while its command keeps k.
    for (uint32_t k : subs)
        if (ProfIndex(kPidMonBassMngtActive, g * 65536 + k * 1024 + r) >= 0)
            AddMenuItem(pMenu, QStringLiteral("Sub %1 mix level").arg(k + 1), &MonCntlConf::BmMix,
                        GroupObj::initWithObj(pNode, k));
}

// Opens, on the clicked row, the cell of the column that fnColumn derives from each command value
// of the item.
void MonCntlConf::EditChanCell(QAction* pSender, const std::function<QString(uint32_t)>& fnColumn)
{
    const int r = ChanList->ClickedRow();
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    if (r < 0 || !pNode)
        return;
    for (uint32_t v : pNode->iCmds)
        ChanList->EditCell(r, fnColumn(v));
}

void MonCntlConf::RenChannel(QAction* pSender)
{
    EditChanCell(pSender, [](uint32_t) { return QStringLiteral("Label"); });
}

void MonCntlConf::TrimChannel(QAction* pSender)
{
    EditChanCell(pSender, [](uint32_t) { return QStringLiteral("Trim"); });
}

void MonCntlConf::FiltFreq(QAction* pSender)
{
    EditChanCell(pSender, [](uint32_t v) {
        return v >= kHighPass ? QStringLiteral("HpFreq") : QStringLiteral("LpFreq");
    });
}

void MonCntlConf::BmMix(QAction* pSender)
{
    // The column is named by the 0-based sub number from the item's command.
    EditChanCell(pSender, [](uint32_t k) { return QStringLiteral("BmLev%1").arg(k); });
}

// Splits each command value into band (upper half) and type (lower half) and writes them at the
// row's channel address. For example, 0x10003 in set 2 at row 3 sets active 1 and type 3 at
// 132099.
void MonCntlConf::FiltType(QAction* pSender)
{
    const int r = ChanList->ClickedRow();
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    if (r < 0 || !pNode || !m_pVlProfParams)
        return;
    for (uint32_t v : pNode->iCmds) {
        const uint32_t c = pNode->nGrID * 65536 + (v >> 16) * 1024 + static_cast<uint32_t>(r);
        const uint32_t t = v & 0xFFFF;
        // "No filter" switches the band off and keeps its type.
        ProfSet(kPidMonEqActive, c, t ? 1.0f : 0.0f);
        if (t)
            ProfSet(kPidMonEqType, c, static_cast<float>(t));
    }
}

void MonCntlConf::FiltSlope(QAction* pSender)
{
    const int r = ChanList->ClickedRow();
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    if (r < 0 || !pNode || !m_pVlProfParams)
        return;
    // The slope is the command's lower half, written to the band given by the upper half.
    for (uint32_t v : pNode->iCmds)
        ProfSet(kPidMonEqSlope, pNode->nGrID * 65536 + (v >> 16) * 1024 + static_cast<uint32_t>(r),
                static_cast<float>(v & 0xFFFF));
}

void MonCntlConf::RemChannel(QAction* pSender)
{
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    if (ChanList->ClickedRow() < 0 || !pNode || !m_pVlGroups)
        return;
    // Each row named by the item is cleared to an empty element, whatever row was clicked.
    const GROUP_ELEM none;
    for (uint32_t row : pNode->iCmds)
        m_pVlGroups->SetElement(pNode->nGrID, static_cast<int32_t>(row), &none, false);
}

void MonCntlConf::SelChannel(QAction* pSender)
{
    const int r = ChanList->ClickedRow();
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    SDevInfo* pDev = nullptr;
    IVlParams* pUnit = nullptr;
    GetCurrentUnit(&pDev, &pUnit);
    if (!m_pVlGroups || r < 0 || !pDev || !pUnit || !pNode || pNode->iCmds.empty())
        return;
    // Rows past a fixed-format set's last element are refused by the profile.
    int32_t w = r;
    for (uint32_t c : pNode->iCmds) {
        GROUP_ELEM el;
        el.kind = ELEM_KIND_CHANNEL;
        el.ref = c;
        el.unitId = static_cast<uint32_t>(pDev->unitId);
        m_pVlGroups->SetElement(pNode->nGrID, w++, &el, false);
    }
}

void MonCntlConf::BMngtPreset(QAction* pSender)
{
    PerformSegue(QStringLiteral("BMngtPresetSegue"), RepresentedObject(pSender));
}

void MonCntlConf::RemBMngt(QAction* pSender)
{
    const std::shared_ptr<GroupObj> pNode = RepresentedObject(pSender);
    GROUP_DEF* pGroup = pNode && m_pVlGroups ? m_pVlGroups->GetGroup(pNode->nGrID, nullptr) : nullptr;
    if (!pGroup)
        return;
    // All ones marks an item without a command, which clears every element of the set. Otherwise
    // only that element is cleared, and an element past the set's end changes nothing.
    const uint32_t f = pNode->iCmds.empty() ? 0xFFFFFFFFu : pNode->iCmds.front();
    uint32_t from = 0, to = pGroup->numElems;
    if (f != 0xFFFFFFFFu) {
        if (f >= pGroup->numElems)
            return;
        from = f;
        to = f + 1;
    }
    const uint32_t g = pNode->nGrID;
    for (uint32_t e = from; e < to; ++e) {
        // Each element's crosspoints are removed with the argument 1 and then 0, after which the
        // channel list is reloaded with -1 as its selected element.
        m_pVlGroups->RemoveXpoint(g, static_cast<int32_t>(e), 1);
        m_pVlGroups->RemoveXpoint(g, static_cast<int32_t>(e), 0);
    }
    UpdateChanList(pNode.get(), true, -1);
}
