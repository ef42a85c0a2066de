// Switch tables of a remote layer and the menu of functions that fit a switch. A menu item
// carries the layer node with the parameter index and switch number packed into iCmd (index
// shifted left by 8 plus the switch in the low byte; -1 unassigned) and the mode in iExtCmd.
#include <cmath>

#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "app/ui/monconf/MonCntlConf.h"
#include "app/ui/services/IVlUiServices.h"
#include "platform/qt/VlQtStrings.h"
#include "shared/VlGroupFormats.h"
#include "shared/vocab/VlParamIds.h"
#include "shared/vocab/VlPultSwitch.h"

namespace {

// Listed switches, in row order.
constexpr uint32_t kPultRows[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12};
// Front-panel rows run in this fixed order. Switch 13 is the level control, and 11 and 12 get no
// colour button.
constexpr uint32_t kFrontRows[] = {7, 6, 5, 12, 11, 13};
// The level control of each remote.
constexpr uint32_t kPultLevelSwitch = 12;
constexpr uint32_t kFrontLevelSwitch = 13;
// Front-panel switches without a colour.
constexpr uint32_t kFrontPress = 11;
constexpr uint32_t kFrontExternal = 12;

// Shown for every cell whose value can't be resolved.
const QString kDash = QStringLiteral("-");

// The parameter goes above the low byte, which holds the switch. Example: param 0x123 and switch 5
// give 0x12305. Param -1 with switch 5 gives 0xFFFFFF05, and SetSwitch's signed shift turns that
// back into -1.
int64_t SwitchCmd(int32_t param, uint32_t sw)
{
    return static_cast<int64_t>((static_cast<uint32_t>(param) << 8) | (sw & 0xFF));
}

// Gives an empty string when the definition carries no name.
QString DefName(const PARAM_DEF& def)
{
    return def.name ? VlString2QString(*def.name) : QString();
}

}  // namespace

// The first five keys match the record fields that DescribeSwitch fills.
std::vector<SViewColumn> MonCntlPultSwitchColumns()
{
    return {{QStringLiteral("Switch"), QStringLiteral("Switch"), false, 120},
            {QStringLiteral("Monitor"), QStringLiteral("Monitor"), false, 120},
            {QStringLiteral("Group"), QStringLiteral("Group"), false, 90},
            {QStringLiteral("Element"), QStringLiteral("Element"), false, 120},
            {QStringLiteral("Function"), QStringLiteral("Function"), false, 200}};
}

// The extra Colour column is filled by DescribeSwitch only for the front place.
std::vector<SViewColumn> MonCntlLyraStSwitchColumns()
{
    std::vector<SViewColumn> v = MonCntlPultSwitchColumns();
    v.push_back({QStringLiteral("Colour"), QStringLiteral("Colour"), false, 70});
    return v;
}

// ---------------------------------------------------------------------------------------------

ColorSelectorTableViewCell::ColorSelectorTableViewCell(QWidget* pParent) : QWidget(pParent)
{
    // The button fills the cell, as placed by resizeEvent. A click emits the cell itself, so the
    // handler can find its row.
    setAutoFillBackground(true);
    colorField = new QToolButton(this);
    colorField->setObjectName(QStringLiteral("colorField"));
    colorField->setAutoRaise(false);
    connect(colorField, &QToolButton::clicked, this, [this] { emit Clicked(this); });
}

// The colour is kept for later reads, and the button shows a 36x12 swatch. The border rectangle is
// shrunk by one pixel so its right and bottom edges fall inside the pixmap. The painter is ended
// before the pixmap becomes the icon.
void ColorSelectorTableViewCell::SetColour(const QColor& colour)
{
    m_Colour = colour;
    QPixmap swatch(36, 12);
    swatch.fill(colour);
    QPainter painter(&swatch);
    painter.setPen(Qt::darkGray);
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    colorField->setIcon(QIcon(swatch));
    colorField->setIconSize(swatch.size());
}

void ColorSelectorTableViewCell::resizeEvent(QResizeEvent*)
{
    colorField->setGeometry(rect().adjusted(2, 1, -2, -1));
}

// Any row insert or data change in the front-panel switch model triggers a rebuild of the colour
// widgets.
ViewBasedTableHandler::ViewBasedTableHandler(MonCntlConf* pParent) : QObject(pParent), m_pParent(pParent)
{
    CRowTableModel* pModel = pParent->LyraStSwitch->Model();
    connect(pModel, &QAbstractItemModel::rowsInserted, this, &ViewBasedTableHandler::UpdateCells);
    connect(pModel, &QAbstractItemModel::dataChanged, this, &ViewBasedTableHandler::UpdateCells);
}

// A cell widget is created and connected only once per index and reused after that. Rows are
// limited to what both the model and the contents list hold.
void ViewBasedTableHandler::UpdateCells()
{
    CRowTableView* pTable = m_pParent->LyraStSwitch;
    const int column = pTable->Model()->ColumnOf(QStringLiteral("Colour"));
    const QList<QVariantMap>& rows = m_pParent->LyraStSwitchListContents();
    for (int r = 0; r < pTable->Model()->rowCount() && r < rows.size(); ++r) {
        const QModelIndex index = pTable->Model()->index(r, column);
        auto* pCell = qobject_cast<ColorSelectorTableViewCell*>(pTable->indexWidget(index));
        if (!pCell) {
            pCell = new ColorSelectorTableViewCell();
            connect(pCell, &ColorSelectorTableViewCell::Clicked, m_pParent, &MonCntlConf::PickSwitchColour);
            pTable->setIndexWidget(index, pCell);
        }
        const uint32_t sw = rows[r].value(QStringLiteral("SwNum")).toUInt();
        // Press and external switches hide the button, but their colour is still stored in the
        // cell.
        pCell->colorField->setVisible(sw != kFrontPress && sw != kFrontExternal);
        pCell->SetColour(rows[r].value(QStringLiteral("Colour")).value<QColor>());
    }
}

// ---------------------------------------------------------------------------------------------

QString MonCntlConf::MonitorName(int32_t num)
{
    GROUP_DEF* pMon = m_pVlGroups->GetGroupByNum(GROUP_TYPE_MONITOR, num);
    return pMon && pMon->name ? VlString2QString(*pMon->name) : kDash;
}

// Returns a dash if the group is null, e is past its elements, the reference no longer resolves,
// or the target has no name.
QString MonCntlConf::ReferencedName(const GROUP_DEF* pGroup, uint32_t e)
{
    if (!pGroup || e >= pGroup->numElems)
        return kDash;
    GROUP_DEF* pRef = m_pVlGroups->GetGroup(pGroup->elems[e].ref, nullptr);
    return pRef && pRef->name ? VlString2QString(*pRef->name) : kDash;
}

// The four text fields start as dashes, so an unread or unassigned switch shows dashes only. The
// front-panel colour is filled in even when the read fails.
void MonCntlConf::DescribeSwitch(uint32_t place, uint32_t layer, uint32_t sw, QVariantMap* pRec)
{
    QVariantMap& rec = *pRec;
    rec[QStringLiteral("Monitor")] = kDash;
    rec[QStringLiteral("Group")] = kDash;
    rec[QStringLiteral("Element")] = kDash;
    rec[QStringLiteral("Function")] = kDash;
    SPultSwitch s;
    const bool bRead = m_pVlPultConf->GetSwitch(place, layer, sw, &s) == VL_OK;
    if (place == PULT_FRONT_PLACE)
        rec[QStringLiteral("Colour")] = QColor(s.onColour.r, s.onColour.g, s.onColour.b);
    PARAM_DEF def;
    if (!bRead || s.param < 0 ||
        m_pVlProfParams->GetParamDef(static_cast<uint32_t>(s.param), &def) != PR_DONE)
        return;
    // For per-element parameters the channel packs the group ID in the upper 16 bits and the
    // element index in the lower 16. Example: 0x00050002 gives group 5, element 2.
    const uint32_t c = def.channel;
    QString function = DefName(def);
    if (def.flags & PARAM_FLAG_PER_ELEMENT) {
        GROUP_DEF* g = m_pVlGroups->GetGroup(c >> 16, nullptr);
        const uint32_t e = c & 0xFFFF;
        if (g && g->type == GROUP_TYPE_MONITOR) {
            rec[QStringLiteral("Group")] = QStringLiteral("Outputs");
            rec[QStringLiteral("Monitor")] = g->name ? VlString2QString(*g->name) : kDash;
            rec[QStringLiteral("Element")] = ReferencedName(g, e);
        } else if (g && g->type == GROUP_TYPE_OUTPUT_SET) {
            for (int32_t n = 0; n < static_cast<int32_t>(PULT_PLACES); ++n) {
                GROUP_DEF* pMon = m_pVlGroups->GetGroupByNum(GROUP_TYPE_MONITOR, n);
                bool bHolds = false;
                for (uint32_t k = 0; pMon && k < pMon->numElems && !bHolds; ++k)
                    bHolds = pMon->elems[k].ref == g->grID;
                if (!bHolds)
                    continue;
                rec[QStringLiteral("Monitor")] = pMon->name ? VlString2QString(*pMon->name) : kDash;
                rec[QStringLiteral("Group")] = QStringLiteral("Outputs");
                rec[QStringLiteral("Element")] = g->name ? VlString2QString(*g->name) : kDash;
                const CHAN_FRM* pFormat = FindFormat(m_pVlGroups, g->fmtIn);
                if (def.id == kPidMonElementActive && pFormat && pFormat->chans > e && pFormat->roles)
                    function = VlString2QString(pFormat->roles[e].longName);
                break;
            }
        } else if (g) {
            // Other group types are placed by their own number. A type other than sources or fold
            // down leaves Group as a dash.
            rec[QStringLiteral("Group")] = g->type == GROUP_TYPE_SOURCES     ? QStringLiteral("Sources")
                                           : g->type == GROUP_TYPE_FOLDDOWNS ? QStringLiteral("Fold down")
                                                                             : kDash;
            rec[QStringLiteral("Monitor")] = MonitorName(static_cast<int32_t>(g->num));
            rec[QStringLiteral("Element")] = ReferencedName(g, e);
        }
    } else if (def.flags & PARAM_FLAG_COUNT_EXPLICIT) {
        // Here the channel itself is the monitor number.
        rec[QStringLiteral("Monitor")] = MonitorName(static_cast<int32_t>(c));
    } else if (def.flags & 1) {
        rec[QStringLiteral("Monitor")] = QStringLiteral("< common >");
    }
    // The mode bound check keeps the index inside the mode-name table; a higher mode shows just
    // the parameter name.
    if (def.id == kPidMonTBackActive && s.mode <= PULT_MODE_NONE)
        function = QStringLiteral("%1, %2").arg(function, VlString2QString(pwcPultSwitchMode[s.mode]));
    rec[QStringLiteral("Function")] = function;
}

// The place selects which table to fill. A layer of 0 or below empties that table and reloads only
// it. Layers are 1-based here and zero-based in DescribeSwitch. Without bReload the rows are
// rebuilt but no view is reloaded.
void MonCntlConf::UpdateSwitchList(uint32_t place, int layer, bool bReload)
{
    if (!m_pVlPultConf || !m_pVlGroups || !m_pVlProfParams)
        return;
    const bool bFront = place == PULT_FRONT_PLACE;
    QList<QVariantMap>& rows = bFront ? LyraStSwitchListContents() : SwitchListContents();
    rows.clear();
    if (layer <= 0) {
        (bFront ? LyraStSwitch : PultSwitch)->Model()->ReloadData();
        return;
    }
    auto addRow = [&](uint32_t sw, const std::wstring& name) {
        QVariantMap rec;
        rec[QStringLiteral("Switch")] = VlString2QString(name);
        // SwNum is how the switch menu and the colour handlers map a row back to its switch.
        rec[QStringLiteral("SwNum")] = sw;
        DescribeSwitch(place, static_cast<uint32_t>(layer - 1), sw, &rec);
        rows.append(rec);
    };
    if (bFront)
        for (uint32_t sw : kFrontRows)
            addRow(sw, pwcLyraStSwitch[sw]);
    else
        for (uint32_t sw : kPultRows)
            addRow(sw, pwcPultSwitch[sw]);
    if (bReload) {
        if (m_IsLyraStudio)
            LyraStSwitch->Model()->ReloadData();
        PultSwitch->Model()->ReloadData();
    }
}

// ---------------------------------------------------------------------------------------------

QAction* MonCntlConf::AddSwitchItem(QMenu* pMenu, const std::shared_ptr<PultObj>& pLayer, uint32_t sw,
                                    int32_t param, int64_t mode, const QString& title)
{
    // Param -1 makes an "Unassigned" item. The mode travels in iExtCmd.
    return AddMenuItem(pMenu, title, &MonCntlConf::SetSwitch,
                       PultObj::initWithObj(pLayer, SwitchCmd(param, sw), mode));
}

// Resolves the parameter ID and channel to an index in the profile parameters. Returns false,
// adding nothing, if the parameter is missing or, when bCheckDefault is set, if CheckCaps rejects
// its default value. A non-empty suffix is appended after a comma.
bool MonCntlConf::AddProfItem(QMenu* pMenu, const std::shared_ptr<PultObj>& pLayer, uint32_t sw, uint32_t id,
                              uint32_t channel, bool bCheckDefault, int64_t mode, const QString& suffix)
{
    uint32_t index = 0;
    PARAM_DEF def;
    if (m_pVlProfParams->GetParamIndex(id, channel, &index) != PR_DONE ||
        m_pVlProfParams->GetParamDef(index, &def) != PR_DONE)
        return false;
    if (bCheckDefault && m_pVlProfParams->CheckCaps(index, def.def, 0) != PR_DONE)
        return false;
    const QString title =
        suffix.isEmpty() ? DefName(def) : QStringLiteral("%1, %2").arg(DefName(def), suffix);
    AddSwitchItem(pMenu, pLayer, sw, static_cast<int32_t>(index), mode, title);
    return true;
}

// The index is already known here, so only its definition is checked. The mode is always -1, which
// SetSwitch stores as PULT_MODE_MULTI.
void MonCntlConf::AddElementParam(QMenu* pMenu, const std::shared_ptr<PultObj>& pLayer, uint32_t sw,
                                  uint32_t index, const QString& title)
{
    PARAM_DEF def;
    if (m_pVlProfParams->GetParamDef(index, &def) != PR_DONE)
        return;
    AddSwitchItem(pMenu, pLayer, sw, static_cast<int32_t>(index), -1, title.isEmpty() ? DefName(def) : title);
}

// Needs both a clicked row and a selected layer in the matching outline. A level switch is offered
// level functions; every other switch is offered on/off functions.
void MonCntlConf::UpdSwitchMenu(QMenu* pMenu)
{
    if (!m_pVlGroups || !m_pVlProfParams || pMenu != SwitchMenu)
        return;
    const bool bFront = MenuOpener(pMenu) == LyraStSwitch;
    CRowTableView* pTable = bFront ? LyraStSwitch : PultSwitch;
    COutlineView* pOutline = bFront ? LyraStList : PultList;
    const QList<QVariantMap>& rows = bFront ? LyraStSwitchListContents() : SwitchListContents();
    const int r = pTable->ClickedRow();
    auto* pSel = static_cast<PultObj*>(pOutline->SelectedNode());
    if (r < 0 || r >= rows.size() || !pSel || pSel->iLayer < 1)
        return;
    const std::shared_ptr<PultObj> pLayer = pSel->Self();
    const uint32_t sw = rows[r].value(QStringLiteral("SwNum")).toUInt();
    const bool bLevel = sw == (bFront ? kFrontLevelSwitch : kPultLevelSwitch);
    // Layers 1..4 want 1, and later layers want iLayer-3: layer 6 wants 3. On the front panel only
    // monitors whose EuCon mode rounds to that value are listed.
    const long wanted = pLayer->iLayer <= 4 ? 1 : pLayer->iLayer - 3;

    AddSwitchItem(pMenu, pLayer, sw, -1, -1, QStringLiteral("Unassigned"));
    pMenu->addSeparator();
    if (bLevel) {
        AddProfItem(pMenu, pLayer, sw, kPidMonDimLevel, 0, false, PULT_MODE_MULTI, {});
        AddProfItem(pMenu, pLayer, sw, kPidMonTBackLevel, 0, false, PULT_MODE_MULTI, {});
    } else {
        // The same talkback parameter is offered twice, as latch and as raw. The suffix names the
        // mode and iExtCmd carries it.
        AddProfItem(pMenu, pLayer, sw, kPidMonTBackActive, 0, false, PULT_MODE_LATCH,
                    VlString2QString(pwcPultSwitchMode[PULT_MODE_LATCH]));
        AddProfItem(pMenu, pLayer, sw, kPidMonTBackActive, 0, false, PULT_MODE_RAW,
                    VlString2QString(pwcPultSwitchMode[PULT_MODE_RAW]));
    }

    // Per-monitor on/off parameters use the monitor number as channel. Each is offered only if
    // CheckCaps accepts its default value.
    static const uint32_t kOnOffFunctions[] = {kPidMonDimSpeakers, kPidMonMuteSpeakers, kPidMonReferenceLock,
                                               kPidMonDelayEnable, kPidMonSourcesSummed};
    for (int32_t n = 0; n < static_cast<int32_t>(PULT_PLACES); ++n) {
        GROUP_DEF* pMon = m_pVlGroups->GetGroupByNum(GROUP_TYPE_MONITOR, n);
        if (!pMon)
            continue;
        if (bFront && std::lround(ProfValue(kPidMonEuConMode, static_cast<uint32_t>(n), -1.0f)) != wanted)
            continue;
        auto* pMonMenu = new QMenu(pMon->name ? VlString2QString(*pMon->name) : QString(), pMenu);
        pMonMenu->setObjectName(QStringLiteral("SwitchGrMenu"));
        pMenu->addMenu(pMonMenu);
        if (bLevel)
            AddProfItem(pMonMenu, pLayer, sw, kPidMonSpeakerLevel, static_cast<uint32_t>(n), true, -1, {});
        else
            for (uint32_t id : kOnOffFunctions)
                AddProfItem(pMonMenu, pLayer, sw, id, static_cast<uint32_t>(n), true, -1, {});
        pMonMenu->addSeparator();

        struct CATEGORY {
            const char* title;
            GROUP_DEF* pGroup;
            bool bOutputs;
        };
        // Sources always appear. Outputs, which is the monitor group itself, and Fold down appear
        // only for non-level switches.
        std::vector<CATEGORY> categories = {
            {"Sources", m_pVlGroups->GetGroupByNum(GROUP_TYPE_SOURCES, n), false}};
        if (!bLevel) {
            categories.push_back({"Outputs", pMon, true});
            categories.push_back({"Fold down", m_pVlGroups->GetGroupByNum(GROUP_TYPE_FOLDDOWNS, n), false});
        }
        for (const CATEGORY& cat : categories) {
            if (!cat.pGroup || cat.pGroup->numElems == 0)
                continue;
            auto* pCatMenu = new QMenu(QString::fromLatin1(cat.title), pMonMenu);
            pCatMenu->setObjectName(QStringLiteral("SubCatMenu"));
            pMonMenu->addMenu(pCatMenu);
            for (uint32_t k = 0; k < cat.pGroup->numElems; ++k) {
                const GROUP_ELEM& elem = cat.pGroup->elems[k];
                GROUP_DEF* g = m_pVlGroups->GetGroup(elem.ref, nullptr);
                if (!g)
                    continue;
                auto* pParMenu = new QMenu(g->name ? VlString2QString(*g->name) : QString(), pCatMenu);
                pParMenu->setObjectName(QStringLiteral("SubParMenu"));
                pCatMenu->addMenu(pParMenu);
                // Each element's own parameter index is stored in the element: the level index for
                // a level switch, the active index otherwise.
                AddElementParam(pParMenu, pLayer, sw, elem.aParIdx[bLevel ? ELEM_PAR_LEVEL : ELEM_PAR_ACTIVE],
                                {});
                // Only output elements that are groups with elements of their own get the extra
                // items below.
                if (!cat.bOutputs || g->numElems == 0)
                    continue;
                for (uint32_t id : {kPidMonAllEqActive, kPidMonGroupBassMngtActive}) {
                    uint32_t index = 0;
                    // Group-wide parameters use the group ID shifted left by 16, which is element
                    // 0, as the channel. They are offered only when CheckCaps accepts 0.
                    if (m_pVlProfParams->GetParamIndex(id, g->grID << 16, &index) == PR_DONE &&
                        m_pVlProfParams->CheckCaps(index, 0.0f, 0) == PR_DONE)
                        AddElementParam(pParMenu, pLayer, sw, index, {});
                }
                pParMenu->addSeparator();
                const CHAN_FRM* pFormat = FindFormat(m_pVlGroups, g->fmtIn);
                // One entry per channel, up to the smaller of the format's channel count and the
                // group's element count, each named by its role.
                for (uint32_t i = 0; pFormat && pFormat->roles && i < pFormat->chans && i < g->numElems; ++i)
                    AddElementParam(pParMenu, pLayer, sw, g->elems[i].aParIdx[ELEM_PAR_ACTIVE],
                                    VlString2QString(pFormat->roles[i].longName));
            }
        }
    }
}

void MonCntlConf::SetSwitch(QAction* pSender)
{
    std::shared_ptr<PultObj> pNode = RepresentedPult(pSender);
    if (!pNode || !m_pVlPultConf)
        return;
    const uint32_t low = static_cast<uint32_t>(pNode->iCmd);
    const uint32_t place = static_cast<uint32_t>(pNode->iPult);
    const uint32_t layer = static_cast<uint32_t>(pNode->iLayer - 1);
    const uint32_t sw = low & 0xFF;
    SPultSwitch rec;
    // The current record is read first, so fields not set here, such as the colour, keep their
    // values.
    m_pVlPultConf->GetSwitch(place, layer, sw, &rec);
    // The signed shift restores a negative parameter: 0xFFFFFF05 gives -1.
    rec.param = static_cast<int32_t>(low) >> 8;
    rec.mode = pNode->iExtCmd == -1 ? PULT_MODE_MULTI : static_cast<uint32_t>(pNode->iExtCmd);
    m_pVlPultConf->SetSwitch(place, layer, sw, rec);
}

void MonCntlConf::PickSwitchColour(ColorSelectorTableViewCell* pCell)
{
    QColor colour;
    // The swatch and the stored switch change only if the colour dialog returns a colour.
    if (pCell && m_Services.GetColour(this, pCell->Colour(), &colour)) {
        pCell->SetColour(colour);
        SwitchColorChanged(pCell);
    }
}

// The row is found by matching the cell against the widget in each row's Colour column. Place and
// layer come from the selected front-panel layer, and nothing is written without one.
void MonCntlConf::SwitchColorChanged(ColorSelectorTableViewCell* pCell)
{
    const QList<QVariantMap>& rows = LyraStSwitchListContents();
    const int column = LyraStSwitch->Model()->ColumnOf(QStringLiteral("Colour"));
    int row = -1;
    for (int r = 0; pCell && r < rows.size() && row < 0; ++r)
        if (LyraStSwitch->indexWidget(LyraStSwitch->Model()->index(r, column)) == pCell)
            row = r;
    auto* pSel = static_cast<PultObj*>(LyraStList->SelectedNode());
    if (row < 0 || row >= rows.size() || !pSel || pSel->iLayer < 1 || !m_pVlPultConf)
        return;
    const uint32_t sw = rows[row].value(QStringLiteral("SwNum")).toUInt();
    const QColor colour = pCell->Colour();
    SPultSwitch rec;
    m_pVlPultConf->GetSwitch(static_cast<uint32_t>(pSel->iPult), static_cast<uint32_t>(pSel->iLayer - 1), sw,
                             &rec);
    // Each component is scaled and truncated: 0.5 gives 127. Alpha is always 0xFF.
    rec.onColour = {static_cast<uint8_t>(colour.redF() * 255.0),
                    static_cast<uint8_t>(colour.greenF() * 255.0),
                    static_cast<uint8_t>(colour.blueF() * 255.0), 0xFF};
    m_pVlPultConf->SetSwitch(static_cast<uint32_t>(pSel->iPult), static_cast<uint32_t>(pSel->iLayer - 1), sw,
                             rec);
}
