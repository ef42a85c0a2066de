/*
 * Hosts the routing-preset window: a unit selector above three tables for the presets, the
 * selected preset's source-set rows and its triggers. updateDeviceList lists connected units that
 * have presets; choosing one makes setSelectedDeviceParams subscribe to that unit's parameters,
 * whose change callbacks rebuild a whole table or part of one. The preset table is sorted by each
 * preset's sort value, m_vValidPresetIndexes maps its rows to preset numbers, and the other two
 * tables follow its selection. Context menus store the clicked cell in m_aClickedRow and
 * m_aClickedColumn before their actions read it, and m_bReloading keeps selection changes made
 * during rebuilds from cascading.
 */
#include "app/ui/rtpreset/RoutingPresetsViewController.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/core/settings/SUnitInfo.h"
#include "app/ui/devices/DeviceList.h"
#include "app/ui/rtpreset/RtPreParams.h"
#include "app/ui/rtpreset/RtPreTableModel.h"
#include "app/ui/services/StringBridges.h"
#include "app/ui/services/ViewPlaceholder.h"
#include "shared/VlAppIds.h"
#include "shared/vocab/VlParamIds.h"

// Trigger cells use green for a trigger whose state reads on and red for one that reads off.
const QColor kRtPreGreenColor = QColor::fromRgbF(0.06f, 0.67f, 0.06f, 1.0f);
const QColor kRtPreRedColor = QColor::fromRgbF(0.85f, 0.0f, 0.0f, 1.0f);
const QColor kRtPreBlueColor = QColor::fromRgbF(0.09f, 0.541f, 0.808f, 1.0f);

namespace {

// Only units whose nLinkState equals this are offered.
constexpr uint32_t kLinkReady = 7;

// A table view whose open editor can be dropped without committing it, with a line under its
// rows saying where its actions are.
class RtPreTableView : public QTableView {
public:
    using QTableView::QTableView;
    // Closes each open line editor with RevertModelCache, so its text is never written. It is
    // called before a preset is removed or moved, when the edited row would change its preset.
    void AbortEditing()
    {
        if (state() != QAbstractItemView::EditingState)
            return;
        const auto editors = viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
        for (QLineEdit* pEditor : editors)
            closeEditor(pEditor, QAbstractItemDelegate::RevertModelCache);
    }
    CViewPlaceholder m_Placeholder{this};

protected:
    void paintEvent(QPaintEvent* pEvent) override
    {
        // The table paints first, so the placeholder line lands over it.
        QTableView::paintEvent(pEvent);
        m_Placeholder.Paint();
    }
};

RtPreTableView* RtPreView(QTableView* pTable)
{
    // This cast holds only because makeTable builds every table as an RtPreTableView.
    return static_cast<RtPreTableView*>(pTable);
}

void AbortEditing(QTableView* pTable)
{
    RtPreView(pTable)->AbortEditing();
}

}  // namespace

// Doubles each & so that Qt shows it instead of taking it as a shortcut mark: "A & B" becomes "A
// && B".
QString RtPreMenuTitle(const QString& text)
{
    QString title = text;
    return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The MIME type of a preset-row drag; DragData writes it, and ValidateDrop and the model's drag
// hook check for it.
QString RoutingPresetsViewController::DragType()
{
    return QString::fromLatin1(kVlReverseDomain) + QStringLiteral(".RoutingPresetCont.Index");
}

RoutingPresetsViewController::RoutingPresetsViewController(IDeviceListHost& host, QWidget* pParent)
    : QWidget(pParent, Qt::Window), m_Host(host)
{
    setObjectName(QStringLiteral("RoutingPresets"));
    setWindowTitle(QStringLiteral("Routing Presets"));
    // Widgets come first, because updateDeviceList fills and reads the selector.
    BuildWidgets();
    m_pInventory = m_Host.GetInvent();
    // The helper is handed updateDeviceList as its callback, and the call below fills the selector
    // once now.
    if (m_pInventory)
        m_pInventoryHelper = std::make_unique<InventoryHelper>(m_pInventory, [this] { updateDeviceList(); });
    updateDeviceList();
}

RoutingPresetsViewController::~RoutingPresetsViewController()
{
    // Subscriptions go before the multiplexer they were added to, and the multiplexer goes before
    // the inventory helper.
    while (!m_vVlParamsSubscriptions.empty())
        m_vVlParamsSubscriptions.pop_back();
    m_pVlParams.reset();
    m_pInventoryHelper.reset();
}

void RoutingPresetsViewController::BuildWidgets()
{
    auto* pLayout = new QVBoxLayout(this);
    auto* pTop = new QHBoxLayout();
    pTop->addWidget(new QLabel(QStringLiteral("Unit:"), this));
    m_pDeviceSelector = new QComboBox(this);
    m_pDeviceSelector->setObjectName(QStringLiteral("DeviceSelector"));
    m_pDeviceSelector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pTop->addWidget(m_pDeviceSelector, 1);
    pLayout->addLayout(pTop);
    // updateDeviceList blocks this signal while it refills the selector, and it calls
    // deviceSelected itself once.
    connect(m_pDeviceSelector, &QComboBox::currentIndexChanged, this, [this](int) { deviceSelected(); });

    auto makeTable = [this](const char* name, RtPreTableModel* pModel) {
        auto* pTable = new RtPreTableView(this);
        pTable->setObjectName(QString::fromLatin1(name));
        pTable->setModel(pModel);
        pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
        pTable->setSelectionMode(QAbstractItemView::SingleSelection);
        pTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        pTable->verticalHeader()->hide();
        pTable->verticalHeader()->setDefaultSectionSize(22);
        pTable->setContextMenuPolicy(Qt::CustomContextMenu);
        return pTable;
    };

    m_pPresetModel = new RtPreTableModel(
        {QStringLiteral("Active"), QStringLiteral("Preset"), QStringLiteral("Channels")},
        {QStringLiteral("Active"), QStringLiteral("Preset"), QStringLiteral("Channels")}, this);
    m_pPresetModel->SetCheckColumn(QStringLiteral("Active"));
    RtPreTableModel::SHooks presetHooks;
    // Edits become parameter writes; the table shows them once the preset callbacks rebuild it.
    presetHooks.fnSetValue = [this](int row, const QString& id, const QVariant& v) {
        SetPresetCell(row, id, v);
    };
    presetHooks.fnEditable = [this](int, const QString&) { return SelectedParams() != nullptr; };
    // Only listed rows can be dragged, and only while RtPreCanOrder allows reordering on the unit.
    presetHooks.fnCanDrag = [this](int row) {
        return row >= 0 && row < static_cast<int>(m_vValidPresetIndexes.size()) &&
               RtPreCanOrder(SelectedParams());
    };
    presetHooks.fnDragData = [this](int row) { return DragData(row); };
    presetHooks.fnDrop = [this](const QMimeData* pData, int row, bool bDrop) {
        return ValidateDrop(pData, row, bDrop);
    };
    presetHooks.sDragType = DragType();
    m_pPresetModel->SetHooks(presetHooks);
    m_pTablePresetList = makeTable("PresetList", m_pPresetModel);
    m_pTablePresetList->setDragEnabled(true);
    m_pTablePresetList->setAcceptDrops(true);
    m_pTablePresetList->setDropIndicatorShown(true);
    m_pTablePresetList->setDragDropMode(QAbstractItemView::DragDrop);
    m_pTablePresetList->setDragDropOverwriteMode(false);
    // A drop never moves model rows: ValidateDrop rewrites sort values and the list is rebuilt.
    m_pTablePresetList->setDefaultDropAction(Qt::CopyAction);
    m_pTablePresetList->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_pTablePresetList->setColumnWidth(0, 60);
    m_pTablePresetList->setColumnWidth(2, 80);
    connect(m_pTablePresetList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { OnPresetSelectionChanged(); });

    // Both tables name their set columns InputSet1..4; RenameSet and the trigger rows look these
    // ids up.
    QStringList setIds{QStringLiteral("Index"), QStringLiteral("Outputs")};
    QStringList setHeaders{QStringLiteral("#"), QStringLiteral("Outputs")};
    QStringList trigIds{QStringLiteral("Index"), QStringLiteral("Source")};
    QStringList trigHeaders{QString(), QString()};
    for (int s = 1; s <= 4; ++s) {
        setIds << QStringLiteral("InputSet%1").arg(s);
        setHeaders << QStringLiteral("<source set %1>").arg(s);
        trigIds << QStringLiteral("InputSet%1").arg(s);
        trigHeaders << QStringLiteral("Source Set %1").arg(s);
    }
    m_pSetModel = new RtPreTableModel(setIds, setHeaders, this);
    m_pTableSetList = makeTable("SetList", m_pSetModel);
    m_pTableSetList->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_pTableSetList->setColumnWidth(0, 40);
    for (int c = 1; c < 6; ++c)
        m_pTableSetList->setColumnWidth(c, 190);

    m_pTriggerModel = new RtPreTableModel(trigIds, trigHeaders, this);
    RtPreTableModel::SHooks trigHooks;
    // Only the set names in row 0 edit in place; the other trigger cells change through the menu.
    trigHooks.fnEditable = [this](int row, const QString& id) {
        return row == 0 && id.startsWith(QStringLiteral("InputSet")) && SelectedParams();
    };
    trigHooks.fnSetValue = [this](int row, const QString& id, const QVariant& v) {
        if (row == 0)
            RenameSet(m_pTriggerModel->ColumnOf(id), v);
    };
    m_pTriggerModel->SetHooks(trigHooks);
    // Each set's text cell takes its colour from the SourceSet column of the same number.
    for (int s = 1; s <= 4; ++s)
        m_pTriggerModel->SetColourKey(QStringLiteral("InputSet%1").arg(s),
                                      QStringLiteral("SourceSet%1").arg(s));
    m_pTableTriggers = makeTable("TriggerList", m_pTriggerModel);
    m_pTableTriggers->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_pTableTriggers->setColumnWidth(0, 10);
    m_pTableTriggers->setColumnWidth(1, 130);
    for (int c = 2; c < 6; ++c)
        m_pTableTriggers->setColumnWidth(c, 190);

    pLayout->addWidget(m_pTablePresetList, 2);
    pLayout->addWidget(m_pTableSetList, 4);
    pLayout->addWidget(m_pTableTriggers, 0);
    // Six rows of 22 px plus the header and 4 px; the maximum is set equal, so the trigger table
    // keeps a fixed height.
    m_pTableTriggers->setMinimumHeight(6 * 22 + m_pTableTriggers->horizontalHeader()->sizeHint().height() +
                                       4);
    m_pTableTriggers->setMaximumHeight(m_pTableTriggers->minimumHeight());

    const TABLE aTables[] = {TABLE_PRESETS, TABLE_SETS, TABLE_TRIGGERS};
    for (TABLE eTable : aTables) {
        // Every table opens its menu through OnContextMenu and refreshes the placeholders whenever
        // its rows change.
        connect(TableOf(eTable), &QWidget::customContextMenuRequested, this,
                [this, eTable](const QPoint& pos) { OnContextMenu(eTable, pos); });
        QAbstractItemModel* pModel = TableOf(eTable)->model();
        connect(pModel, &QAbstractItemModel::modelReset, this, [this] { UpdPlaceholders(); });
        connect(pModel, &QAbstractItemModel::rowsInserted, this, [this] { UpdPlaceholders(); });
        connect(pModel, &QAbstractItemModel::rowsRemoved, this, [this] { UpdPlaceholders(); });
    }
    // Selection changes also update the placeholders, alongside the list refresh connected above.
    connect(m_pTablePresetList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdPlaceholders(); });
    resize(1000, 700);
}

const QString& RoutingPresetsViewController::Placeholder(TABLE eTable) const
{
    return RtPreView(TableOf(eTable))->m_Placeholder.Text();
}

void RoutingPresetsViewController::UpdPlaceholders()
{
    // Without a unit the pop-up says why; every other step has a line in the table it concerns.
    const bool bUnit = SelectedParams() != nullptr;
    const bool bPresets = !m_vValidPresetIndexes.empty();
    const bool bSelected = getSelectedPresetIndex() >= 0;
    // "Choose a preset above" shows only while the unit has presets and none is selected.
    const QString choose =
        bUnit && bPresets && !bSelected ? QStringLiteral("Choose a preset above") : QString();
    QString sets = choose;
    // With a preset selected, the set table explains how to fill an empty preset or, once it has
    // rows, how to change a cell.
    if (bSelected)
        sets = m_pSetModel->rowCount() == 0
                   ? QStringLiteral("Right-click the preset to set its channel count")
                   : QStringLiteral("Right-click a cell to choose its channel");
    RtPreView(m_pTablePresetList)
        ->m_Placeholder.Set(bUnit && !bPresets ? QStringLiteral("Right-click to add a preset") : QString());
    RtPreView(m_pTableSetList)->m_Placeholder.Set(sets);
    RtPreView(m_pTableTriggers)->m_Placeholder.Set(choose);
}

QTableView* RoutingPresetsViewController::TableOf(TABLE eTable) const
{
    // Any value other than the first two gives the trigger table.
    switch (eTable) {
    case TABLE_PRESETS: return m_pTablePresetList;
    case TABLE_SETS: return m_pTableSetList;
    default: return m_pTableTriggers;
    }
}

// ---------------------------------------------------------------- the unit

void RoutingPresetsViewController::updateDeviceList()
{
    // The chosen unit is remembered by serial, because the rebuilt list may order or number the
    // units differently.
    const int current = m_pDeviceSelector->currentIndex();
    const std::wstring remembered = current >= 0 && current < static_cast<int>(m_vDevices.size())
                                        ? m_vDevices[static_cast<size_t>(current)].serial
                                        : std::wstring();
    {
        // Signals are blocked so that clearing does not select "no unit" along the way;
        // deviceSelected runs once at the end.
        const QSignalBlocker block(m_pDeviceSelector);
        m_pDeviceSelector->clear();
    }
    m_vDevices.clear();
    m_pDeviceSelector->setEnabled(false);
    // Without an inventory the list stays empty and disabled, and the no-units text shows.
    if (!m_pInventory || !m_pInventoryHelper) {
        ShowNoUnits();
        return;
    }
    for (uint32_t i = 0; i < m_pInventory->GetNumDevices(); ++i) {
        SDevInfo* pDevice = m_pInventory->GetDeviceByIndex(i);
        if (!pDevice)
            continue;
        uint32_t count = 0;
        INVENT_DESC* pList = nullptr;
        IVlParams* pCandidate = nullptr;
        // A device's parameters are those of the inventory entry named by its serial; with several
        // matches, the last one wins.
        if (m_pInventory->GetInventory(&count, &pList) == VL_OK && pList) {
            for (uint32_t k = 0; k < count; ++k)
                if (pList[k].name == pDevice->serial)
                    pCandidate = pList[k].params;
        }
        SUnitInfo* pUnit = pDevice->connected ? m_Host.GetDeviceUnit(pDevice) : nullptr;
        // A unit is listed only when it is connected, at link state kLinkReady, with parameters
        // that have routing presets.
        if (!pUnit || pUnit->nLinkState != kLinkReady || !pCandidate || !RtPreHasPresets(pCandidate))
            continue;
        InventoryDevice entry;
        entry.serial = pDevice->serial;
        QString name = VlString2QString(pDevice->unitName);
        if (!name.isEmpty())
            name += QStringLiteral(", ");
        // For example, a unit named "Stage" with ID 3 shows as "Stage, ID: 3, SN: " followed by
        // its serial; without a name, the text starts at "ID:".
        entry.displayName =
            name +
            QStringLiteral("ID: %1, SN: %2").arg(pDevice->unitId).arg(VlString2QString(pDevice->serial));
        entry.vlParams = pCandidate;
        m_vDevices.push_back(entry);
    }
    // The unit chosen before, else the first one: the window never sits blank beside units it
    // could show.
    int selected = m_vDevices.empty() ? -1 : 0;
    {
        const QSignalBlocker block(m_pDeviceSelector);
        for (size_t i = 0; i < m_vDevices.size(); ++i) {
            m_pDeviceSelector->addItem(m_vDevices[i].displayName);
            if (!remembered.empty() && m_vDevices[i].serial == remembered)
                selected = static_cast<int>(i);
        }
        // An index of -1 when nothing is listed leaves the selector blank, showing the placeholder
        // set by ShowNoUnits.
        m_pDeviceSelector->setCurrentIndex(selected);
    }
    m_pDeviceSelector->setEnabled(!m_vDevices.empty());
    ShowNoUnits();
    deviceSelected();
}

void RoutingPresetsViewController::ShowNoUnits()
{
    // Qt shows the placeholder only while no entry is current, which here happens only when the
    // list is empty.
    m_pDeviceSelector->setPlaceholderText(m_vDevices.empty() ? NoUnitsText() : QString());
}

QString RoutingPresetsViewController::NoUnitsText()
{
    return QStringLiteral("No connected unit has routing presets");
}

void RoutingPresetsViewController::deviceSelected()
{
    const int i = m_pDeviceSelector->currentIndex();
    setSelectedDeviceParams(i >= 0 && i < static_cast<int>(m_vDevices.size())
                                ? m_vDevices[static_cast<size_t>(i)].vlParams
                                : nullptr);
}

IVlParams* RoutingPresetsViewController::SelectedParams() const
{
    return m_pVlParams ? m_pVlParams->GetParams() : nullptr;
}

// Swaps the parameters that all three tables read. Old subscriptions are removed before the
// multiplexer is replaced; a null pParams leaves no unit, and the tables and placeholders are
// rebuilt either way.
void RoutingPresetsViewController::setSelectedDeviceParams(IVlParams* pParams)
{
    while (!m_vVlParamsSubscriptions.empty())
        m_vVlParamsSubscriptions.pop_back();
    m_pVlParams.reset();
    if (pParams) {
        m_pVlParams = std::make_unique<IVlParamsHelper::CallbackMultiplexer>(pParams);
        const auto preset = [this](uint32_t, const PARAM_DEF*, float, std::wstring*) { updatePresetList(); };
        const auto set = [this](uint32_t, const PARAM_DEF* pDef, float, std::wstring*) {
            SetListCallback(pDef);
        };
        const auto trigger = [this](uint32_t, const PARAM_DEF* pDef, float, std::wstring*) {
            TriggerCallback(pDef);
        };
        // One parameter may feed several tables: kPidPresetSort, for instance, refreshes the
        // preset, set and trigger tables through three entries.
        const std::pair<uint32_t, IVlParamsHelper::CallbackMultiplexer::tPrototypeFn> aTable[] = {
            {kPidPresetName, preset},        {kPidPresetEnable, preset},      {kPidPresetChannels, preset},
            {kPidPresetSort, preset},        {kPidPresetOutChan, set},        {kPidPresetInChan, set},
            {kPidPresetChannels, set},       {kPidPresetInName, set},         {kPidRouteSources, set},
            {kPidRouteDestinations, set},    {kPidInputLabel, set},           {kPidOutputLabel, set},
            {kPidPresetEnable, set},         {kPidPresetTrgModeIn, set},      {kPidPresetActIn, set},
            {kPidPresetTrgInState, set},     {kPidPresetActInSt, set},        {kPidPresetSort, set},
            {kPidPresetTrgModeIn, trigger},  {kPidPresetTrgSlotIn, trigger},  {kPidPresetTrgChanIn, trigger},
            {kPidPresetInPriority, trigger}, {kPidPresetInName, trigger},     {kPidAe6Valid, trigger},
            {kPidTriggerPort, trigger},      {kPidPresetTrgInState, trigger}, {kPidPresetSort, trigger},
        };
        for (const auto& entry : aTable)
            m_vVlParamsSubscriptions.push_back(m_pVlParams->AddPrototypeCallback(entry.first, entry.second));
    }
    updatePresetList();
    updateSetList(-1, false);
    updateTriggerList(-1);
    UpdPlaceholders();
}

void RoutingPresetsViewController::SetListCallback(const PARAM_DEF* pDef)
{
    if (!pDef)
        return;
    const uint32_t c = pDef->channel;
    const uint32_t p = static_cast<uint32_t>(getSelectedPresetIndex());  // -1: no condition holds
    // Channels encode the preset: output channels run kRtPreRows per preset, input channels
    // kRtPreSets * kRtPreRows, names kRtPreSets, and triggers kRtPreSets * kRtPreTriggers.
    switch (pDef->id) {
    case kPidPresetOutChan:
        // Output and input channel changes refresh only their own row, c % kRtPreRows.
        if (c / kRtPreRows == p)
            updateSetList(static_cast<int>(c % kRtPreRows), false);
        break;
    case kPidPresetInChan:
        if (c / (kRtPreSets * kRtPreRows) == p)
            updateSetList(static_cast<int>(c % kRtPreRows), false);
        break;
    case kPidPresetInName:
        if (c / kRtPreSets == p)
            updateSetList(-1, false);
        break;
    case kPidPresetActIn:
    case kPidPresetActInSt:
        // ActIn and ActInSt use the preset number itself as their channel.
        if (c == p)
            updateSetList(-1, true);
        break;
    case kPidPresetTrgModeIn:
    case kPidPresetTrgInState:
        if (c / (kRtPreSets * kRtPreTriggers) == p)
            updateSetList(-1, true);
        break;
    case kPidPresetChannels:
        if (c == p)
            updateSetList(-1, false);
        break;
    case kPidRouteSources:
    case kPidRouteDestinations:
    case kPidInputLabel:
    case kPidOutputLabel:
        // Names arrive by the thousand when a unit reports its labels: one refresh for the lot.
        if (!m_bNamesRefreshPending) {
            m_bNamesRefreshPending = true;
            // The flag lets only the first change of a burst queue the zero-delay refresh; it
            // clears when that refresh runs.
            QTimer::singleShot(0, this, [this] {
                m_bNamesRefreshPending = false;
                updateSetList(-1, false);
            });
        }
        break;
    // Enable and sort changes, and any other id, rebuild the whole set table.
    default: updateSetList(-1, false); break;
    }
}

// Maps a parameter change to the trigger-table row that shows it: names go to row 0, priorities to
// row 1, and a trigger parameter to row c % kRtPreTriggers + 2, so trigger 1 is row 3. Changes for
// other presets are ignored; the remaining ids rebuild all rows.
void RoutingPresetsViewController::TriggerCallback(const PARAM_DEF* pDef)
{
    if (!pDef)
        return;
    const uint32_t c = pDef->channel;
    const uint32_t p = static_cast<uint32_t>(getSelectedPresetIndex());
    switch (pDef->id) {
    case kPidPresetInName:
        if (c / kRtPreSets == p)
            updateTriggerList(0);
        break;
    case kPidPresetInPriority:
        if (c / kRtPreSets == p)
            updateTriggerList(1);
        break;
    case kPidPresetTrgModeIn:
    case kPidPresetTrgSlotIn:
    case kPidPresetTrgChanIn:
    case kPidPresetTrgInState:
        if (c / (kRtPreSets * kRtPreTriggers) == p)
            updateTriggerList(static_cast<int>(c % kRtPreTriggers) + 2);
        break;
    default: updateTriggerList(-1); break;
    }
}

// ---------------------------------------------------------------- the preset list

int RoutingPresetsViewController::getSelectedPresetIndex() const
{
    const QModelIndexList rows = m_pTablePresetList->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    const int row = rows.first().row();
    if (row < 0 || row >= static_cast<int>(m_vValidPresetIndexes.size()))
        return -1;
    return static_cast<int>(m_vValidPresetIndexes[static_cast<size_t>(row)]);
}

void RoutingPresetsViewController::updatePresetList()
{
    // The selection belongs to a preset, not to a row: presets above it come and go.
    const int selectedPreset = getSelectedPresetIndex();
    m_vValidPresetIndexes.clear();
    std::vector<RtPreTableModel::tRecord> vRows;
    if (IVlParams* pParams = SelectedParams()) {
        // Presets in use are insertion-sorted by sort value, with equal values keeping
        // preset-number order: sort values 2, 1, 2 for presets 0, 1, 2 list them as 1, 0, 2.
        std::vector<float> vOrders;
        for (uint32_t n = 0; n < kRtPreMaxPresets; ++n) {
            const std::wstring name = RtPreText(pParams, kPidPresetName, n);
            const float enable = RtPreValue(pParams, kPidPresetEnable, n);
            const float order = RtPreValue(pParams, kPidPresetSort, n);
            if (!RtPreIsInUse(name, enable))
                continue;
            const auto pos =
                std::find_if(vOrders.begin(), vOrders.end(), [order](float o) { return o > order; });
            m_vValidPresetIndexes.insert(m_vValidPresetIndexes.begin() + (pos - vOrders.begin()), n);
            vOrders.insert(pos, order);
        }
        for (uint32_t n : m_vValidPresetIndexes) {
            RtPreTableModel::tRecord record;
            // An enable value above 0.5 shows as a checked "1", and anything else as "0".
            record.insert(QStringLiteral("Active"),
                          QString::number(RtPreValue(pParams, kPidPresetEnable, n) > 0.5f ? 1u : 0u));
            record.insert(QStringLiteral("Preset"), VlString2QString(RtPreText(pParams, kPidPresetName, n)));
            record.insert(QStringLiteral("Channels"),
                          QString::number(RtPreWhole(pParams, kPidPresetChannels, n)));
            vRows.push_back(record);
        }
    }
    const auto it = std::find(m_vValidPresetIndexes.begin(), m_vValidPresetIndexes.end(),
                              static_cast<uint32_t>(selectedPreset));
    const int row = selectedPreset >= 0 && it != m_vValidPresetIndexes.end()
                        ? static_cast<int>(it - m_vValidPresetIndexes.begin())
                        : -1;
    // m_bReloading stops the selection changes of the reset from refreshing the other tables.
    m_bReloading = true;
    m_pPresetModel->SetRows(std::move(vRows));
    m_bReloading = false;
    // The preset keeps its selection in its new row.
    if (row >= 0) {
        SelectPresetRow(row);
    } else if (selectedPreset >= 0) {
        // The selected preset left the list: no preset is selected, and the other lists follow.
        m_bReloading = true;
        m_pTablePresetList->selectionModel()->clearSelection();
        m_bReloading = false;
        OnPresetSelectionChanged();
    }
}

// Selects a row with m_bReloading set, so OnPresetSelectionChanged does nothing; callers refresh
// the set and trigger tables themselves where needed.
void RoutingPresetsViewController::SelectPresetRow(int row)
{
    m_bReloading = true;
    m_pTablePresetList->selectionModel()->select(
        m_pPresetModel->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Moves the current cell to the row without touching the selection just made.
    m_pTablePresetList->selectionModel()->setCurrentIndex(m_pPresetModel->index(row, 0),
                                                          QItemSelectionModel::NoUpdate);
    m_bReloading = false;
}

void RoutingPresetsViewController::OnPresetSelectionChanged()
{
    if (m_bReloading)
        return;
    updateSetList(-1, false);
    updateTriggerList(-1);
}

// Writes an edited preset cell to the preset number behind the row; the table changes once the
// callbacks report the write.
void RoutingPresetsViewController::SetPresetCell(int row, const QString& columnId, const QVariant& value)
{
    IVlParams* pParams = SelectedParams();
    if (!pParams || row < 0 || row >= static_cast<int>(m_vValidPresetIndexes.size()))
        return;
    const uint32_t n = m_vValidPresetIndexes[static_cast<size_t>(row)];
    if (columnId == QStringLiteral("Active")) {
        RtPreWrite(pParams, kPidPresetEnable, n, value.toString() == QStringLiteral("1") ? 1.0f : 0.0f);
    } else if (columnId == QStringLiteral("Preset")) {
        RtPreWriteText(pParams, kPidPresetName, n, QString2VlString(value.toString()));
    } else if (columnId == QStringLiteral("Channels")) {
        // Only a count the unit can hold is written, and rows are cleared from the count the unit
        // took: a typo must not wipe the preset.
        bool bOk = false;
        const int count = value.toString().trimmed().toInt(&bOk);
        // Text that is not a number, 0, or anything above kRtPreRows writes nothing, so "12a" or
        // "0" is dropped.
        if (!bOk || count < 1 || count > static_cast<int>(kRtPreRows))
            return;
        RtPreWrite(pParams, kPidPresetChannels, n, static_cast<float>(count));
        float accepted = 0.0f;
        if (RtPreRead(pParams, kPidPresetChannels, n, &accepted) && accepted >= 1.0f)
            removeChannels(n, -1, RtPreWhole(pParams, kPidPresetChannels, n));
    }
}

// Adds a preset at the end of the list. The listed presets are first renumbered 1..count in the
// shown order; then the lowest unused preset number is cleared and given sort count + 1 and the
// name "Preset n+1". Listed presets 1, 0, 2, for instance, get sorts 1, 2, 3, and preset 3 gets
// sort 4 and "Preset 4".
void RoutingPresetsViewController::addPreset()
{
    IVlParams* pParams = SelectedParams();
    const uint32_t count = static_cast<uint32_t>(m_vValidPresetIndexes.size());
    if (!pParams || count >= kRtPreMaxPresets)
        return;
    const uint32_t handle = m_pVlParams->GetHandle();
    const std::vector<uint32_t> vListed = m_vValidPresetIndexes;
    for (uint32_t i = 0; i < vListed.size(); ++i)
        RtPreWrite(pParams, kPidPresetSort, vListed[i], static_cast<float>(i + 1), handle);
    uint32_t n = 0;
    while (n < kRtPreMaxPresets && std::find(vListed.begin(), vListed.end(), n) != vListed.end())
        ++n;
    if (n >= kRtPreMaxPresets)
        return;
    resetPreset(n);
    RtPreWrite(pParams, kPidPresetSort, n, static_cast<float>(count + 1), handle);
    RtPreWriteText(pParams, kPidPresetName, n, QString2VlString(QStringLiteral("Preset %1").arg(n + 1)));
    // The new preset is selected only if the writes have already put it into the list through the
    // callbacks.
    const auto it = std::find(m_vValidPresetIndexes.begin(), m_vValidPresetIndexes.end(), n);
    if (it != m_vValidPresetIndexes.end()) {
        SelectPresetRow(static_cast<int>(it - m_vValidPresetIndexes.begin()));
        updateSetList(-1, false);
        updateTriggerList(-1);
    }
}

// Clears the preset of the clicked row, which need not be the selected one.
void RoutingPresetsViewController::removePreset()
{
    const int row = m_aClickedRow[TABLE_PRESETS];
    if (!SelectedParams() || row < 0 || row >= static_cast<int>(m_vValidPresetIndexes.size()))
        return;
    AbortEditing(m_pTablePresetList);
    const QModelIndexList selected = m_pTablePresetList->selectionModel()->selectedRows();
    const int selectedRow = selected.isEmpty() ? -1 : selected.first().row();
    const uint32_t n = m_vValidPresetIndexes[static_cast<size_t>(row)];
    const bool bSelectedRemoved = getSelectedPresetIndex() == static_cast<int>(n);
    resetPreset(n);
    // Another preset stays selected by itself; the removed one hands the selection to its row.
    if (bSelectedRemoved && selectedRow >= 0 && selectedRow < m_pPresetModel->rowCount()) {
        SelectPresetRow(selectedRow);
        updateSetList(-1, false);
        updateTriggerList(-1);
    }
}

void RoutingPresetsViewController::EditPresetCell(const QString& columnId)
{
    const int row = m_aClickedRow[TABLE_PRESETS];
    if (row < 0 || row >= m_pPresetModel->rowCount())
        return;
    EditLater(m_pTablePresetList, m_pPresetModel->index(row, m_pPresetModel->ColumnOf(columnId)));
}

void RoutingPresetsViewController::EditLater(QTableView* pTable, const QModelIndex& index)
{
    // After the menu has gone: its closing takes the focus, which would end the editing at once.
    QTimer::singleShot(0, pTable, [pTable, cell = QPersistentModelIndex(index)] {
        // The persistent index turns invalid if its row goes away before the timer fires.
        if (cell.isValid())
            pTable->edit(cell);
    });
}

void RoutingPresetsViewController::renamePreset()
{
    EditPresetCell(QStringLiteral("Preset"));
}

void RoutingPresetsViewController::setChannelCount()
{
    EditPresetCell(QStringLiteral("Channels"));
}

// Tags: 1 moves up one row, -1 down one, the int64 minimum to the top and the maximum to the
// bottom; a move past either end does nothing.
void RoutingPresetsViewController::movePreset(int64_t tag)
{
    const int row = m_aClickedRow[TABLE_PRESETS];
    const int count = static_cast<int>(m_vValidPresetIndexes.size());
    if (row < 0 || row >= count)
        return;
    AbortEditing(m_pTablePresetList);
    const int last = count - 1;
    int target = -1;
    if (tag == 1 && row > 0)
        target = row - 1;
    else if (tag == -1 && row < last)
        target = row + 1;
    else if (tag == std::numeric_limits<int64_t>::min() && row > 0)
        target = 0;
    else if (tag == std::numeric_limits<int64_t>::max() && row < last)
        target = last;
    if (target >= 0)
        movePresetTo(static_cast<uint32_t>(target), static_cast<uint32_t>(row));
}

// Moves the preset at row from to row to by rewriting every listed sort value: the moved preset
// gets to + 1, the rows it passes shift by one, and the rest keep i + 1. With A, B, C, D, moving
// row 0 to 2 gives B 1, C 2, A 3, D 4.
void RoutingPresetsViewController::movePresetTo(uint32_t to, uint32_t from)
{
    IVlParams* pParams = SelectedParams();
    const std::vector<uint32_t> vListed = m_vValidPresetIndexes;
    if (!pParams || from >= vListed.size() || to >= vListed.size())
        return;
    const uint32_t handle = m_pVlParams->GetHandle();
    for (uint32_t i = 0; i < vListed.size(); ++i) {
        uint32_t order = i + 1;
        if (to > from && from < i && i <= to)
            order = i;
        else if (to < from && to <= i && i < from)
            order = i + 2;
        if (to != from)
            RtPreWrite(pParams, kPidPresetSort, vListed[i], static_cast<float>(order), handle);
    }
    RtPreWrite(pParams, kPidPresetSort, vListed[from], static_cast<float>(to + 1), handle);
    // The list is rebuilt here directly, not only through the callbacks, so that row to holds the
    // moved preset when it is selected.
    updatePresetList();
    SelectPresetRow(static_cast<int>(to));
    updateSetList(-1, false);
    updateTriggerList(-1);
}

void RoutingPresetsViewController::resetPreset(uint32_t n)
{
    RtPreClearPreset(SelectedParams(), n);
}

void RoutingPresetsViewController::removeChannels(uint32_t n, int, uint32_t firstRow)
{
    RtPreClearRows(SelectedParams(), n, firstRow);
}

// ---------------------------------------------------------------- drag reordering

QMimeData* RoutingPresetsViewController::DragData(int row)
{
    // The payload is the row as an 8-byte integer in the machine's byte order, and ValidateDrop
    // reads it back the same way. Dragging is refused outside the list or while reordering is not
    // allowed.
    if (row < 0 || row >= static_cast<int>(m_vValidPresetIndexes.size()) || !RtPreCanOrder(SelectedParams()))
        return nullptr;
    const int64_t value = row;
    QByteArray bytes(sizeof(value), '\0');
    std::memcpy(bytes.data(), &value, sizeof(value));
    auto* pData = new QMimeData();
    pData->setData(DragType(), bytes);
    return pData;
}

// Checks a drag over insertion position row, which runs 0..count, and moves the preset only when
// bDrop is set. Positions source and source + 1 would leave the preset in place and are refused.
// Below the source, the target is row - 1, because removing the source shifts the later rows up:
// source 1 dropped at 4 goes to row 3.
bool RoutingPresetsViewController::ValidateDrop(const QMimeData* pData, int row, bool bDrop)
{
    const int count = static_cast<int>(m_vValidPresetIndexes.size());
    if (!pData || !SelectedParams() || !pData->hasFormat(DragType()))
        return false;
    const QByteArray bytes = pData->data(DragType());
    int64_t source = -1;
    // A payload of the wrong size is refused before it is copied.
    if (bytes.size() != static_cast<qsizetype>(sizeof(source)))
        return false;
    std::memcpy(&source, bytes.constData(), sizeof(source));
    if (source < 0 || source >= count || row < 0 || row > count || row == source || row == source + 1)
        return false;
    if (bDrop)
        movePresetTo(static_cast<uint32_t>(source < row ? row - 1 : row), static_cast<uint32_t>(source));
    return true;
}

// ---------------------------------------------------------------- context menus

void RoutingPresetsViewController::OnContextMenu(TABLE eTable, const QPoint& pos)
{
    QTableView* pTable = TableOf(eTable);
    const QModelIndex index = pTable->indexAt(pos);
    // On the heap and watched: the window, and the menu with it, may be gone when its loop returns.
    const QPointer<QMenu> pMenu = new QMenu(this);
    BuildMenu(eTable, index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1, pMenu);
    if (!pMenu->isEmpty())
        pMenu->exec(pTable->viewport()->mapToGlobal(pos));
    // If the menu went away with the window, data() is null and the delete does nothing.
    delete pMenu.data();
}

// Fills a menu after storing the clicked cell, which the triggered actions read back rather than
// capture. Set and trigger cells get their own menus; the preset table offers row actions on a
// row, Add always, and moves only where RtPreCanOrder allows them.
void RoutingPresetsViewController::BuildMenu(TABLE eTable, int row, int column, QMenu* pMenu)
{
    pMenu->clear();
    m_aClickedRow[eTable] = row;
    m_aClickedColumn[eTable] = column;
    if (eTable == TABLE_SETS) {
        UpdSetListMenu(row, column, pMenu);
        return;
    }
    if (eTable == TABLE_TRIGGERS) {
        UpdTriggerListMenu(row, column, pMenu);
        return;
    }
    // With no unit, the preset menu stays empty and is not shown.
    if (!m_pVlParams)
        return;
    const int count = static_cast<int>(m_vValidPresetIndexes.size());
    const bool bMovable = RtPreCanOrder(SelectedParams());
    if (row != -1) {
        pMenu->addAction(QStringLiteral("Rename"), this, [this] { renamePreset(); });
        pMenu->addAction(QStringLiteral("Set Channel Count"), this, [this] { setChannelCount(); });
        pMenu->addAction(QStringLiteral("Remove Preset"), this, [this] { removePreset(); });
        pMenu->addSeparator();
    }
    pMenu->addAction(QStringLiteral("Add Preset"), this, [this] { addPreset(); })->setEnabled(count <= 31);
    if (row != -1 && bMovable) {
        // Moves that would leave the row in place are greyed out.
        const bool bFirst = row == 0;
        const bool bLast = row == count - 1;
        pMenu->addSeparator();
        pMenu->addAction(QStringLiteral("Move up"), this, [this] { movePreset(1); })->setEnabled(!bFirst);
        pMenu->addAction(QStringLiteral("Move down"), this, [this] { movePreset(-1); })->setEnabled(!bLast);
        pMenu->addSeparator();
        pMenu
            ->addAction(QStringLiteral("Move to top"), this,
                        [this] { movePreset(std::numeric_limits<int64_t>::min()); })
            ->setEnabled(!bFirst);
        pMenu
            ->addAction(QStringLiteral("Move to bottom"), this,
                        [this] { movePreset(std::numeric_limits<int64_t>::max()); })
            ->setEnabled(!bLast);
    }
}
