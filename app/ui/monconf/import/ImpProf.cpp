/*
 * Builds the import dialog that copies groups and custom formats from another profile file into
 * the current profile. OpenProfile has the host load the file into its import copy. UpdGrpList and
 * UpdFrmtList then build row maps from that copy, and ReloadTable shows them with a tick box in
 * column 0; TickChanged writes each tick back into the row map's "Import" entry. Import reads only
 * those row maps: it adds the ticked groups, translating their custom format codes through
 * MapFormat, then the ticked formats not yet handled, then copies the imported groups' parameters
 * into the main profile's parameters.
 */
#include "app/ui/monconf/import/ImpProf.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/profile/model/CProfileFile.h"
#include "app/ui/monconf/import/IProfileImport.h"
#include "app/ui/services/FileLoadError.h"
#include "app/ui/services/IVlUiServices.h"
#include "platform/qt/VlQtStrings.h"
#include "shared/VlGroupFormats.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// Row-map keys shown as table columns, in column order; the "GrpInd" and "FrmtInd" entries are
// never displayed.
const QStringList kGrpKeys = {QStringLiteral("Import"), QStringLiteral("GrpName"), QStringLiteral("GrpType"),
                              QStringLiteral("InFrmt"), QStringLiteral("OutFrmt")};
const QStringList kFrmtKeys = {QStringLiteral("Import"), QStringLiteral("FrmtName")};

// Formats match when the channel counts agree and each role code agrees in order; a file format
// with fewer role entries than channels, or a current format with channels but no role array,
// never matches.
bool SameRoles(const CHAN_FRM& cur, const SProfileFormat& imp)
{
    if (cur.chans != imp.chans || imp.roles.size() < imp.chans || (cur.chans && !cur.roles))
        return false;
    for (uint32_t i = 0; i < cur.chans; ++i)
        if (cur.roles[i].code != imp.roles[i])
            return false;
    return true;
}

uint32_t AddImportFormat(IVlGroups* pGroups, const SProfileFormat& f)
{
    // The copy is padded with 0 or cut so AddFormat gets exactly chans role codes, even when the
    // file held fewer or more.
    std::vector<uint32_t> roles = f.roles;
    roles.resize(f.chans, 0);
    return pGroups->AddFormat(f.chans, f.name, roles.data());
}

QTableWidget* MakeTable(const QString& name, const QStringList& titles, QWidget* pParent)
{
    auto* p = new QTableWidget(0, static_cast<int>(titles.size()), pParent);
    p->setObjectName(name);
    p->setHorizontalHeaderLabels(titles);
    p->verticalHeader()->hide();
    // Tables are read-only; only the tick box in column 0 changes, through its check state.
    p->setSelectionMode(QAbstractItemView::NoSelection);
    p->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p->horizontalHeader()->setStretchLastSection(true);
    p->setColumnWidth(0, 56);
    return p;
}

}  // namespace

ImpProf::ImpProf(IProfileImport& host, IVlUiServices& services, QWidget* pParent)
    : QDialog(pParent), m_Host(host), m_Services(services)
{
    setObjectName(QStringLiteral("ImpProf"));
    setWindowTitle(QStringLiteral("Import from profile"));
    setWindowModality(Qt::WindowModal);
    auto* pTop = new QVBoxLayout(this);
    OpenButton = new QPushButton(QStringLiteral("Open profile…"), this);
    OpenButton->setObjectName(QStringLiteral("OpenProfile"));
    auto* pOpenBar = new QHBoxLayout();
    pOpenBar->addWidget(OpenButton);
    pOpenBar->addStretch(1);
    pTop->addLayout(pOpenBar);
    pTop->addWidget(new QLabel(QStringLiteral("Groups"), this));
    GrpList = MakeTable(QStringLiteral("GrpList"),
                        {QStringLiteral("Import"), QStringLiteral("Name"), QStringLiteral("Type"),
                         QStringLiteral("Input format"), QStringLiteral("Output format")},
                        this);
    GrpList->setColumnWidth(1, 200);
    GrpList->setColumnWidth(2, 100);
    GrpList->setColumnWidth(3, 110);
    pTop->addWidget(GrpList, 2);
    pTop->addWidget(new QLabel(QStringLiteral("Custom group formats"), this));
    FrmtList =
        MakeTable(QStringLiteral("FrmtList"), {QStringLiteral("Import"), QStringLiteral("Name")}, this);
    pTop->addWidget(FrmtList, 1);
    auto* pBar = new QHBoxLayout();
    pBar->addStretch(1);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("Cancel"));
    ImportButton = new QPushButton(QStringLiteral("Import"), this);
    ImportButton->setObjectName(QStringLiteral("Import"));
    // Return opens a file first; once one is listed it imports.
    OpenButton->setDefault(true);
    pBar->addWidget(CancelButton);
    pBar->addWidget(ImportButton);
    pTop->addLayout(pBar);
    connect(OpenButton, &QPushButton::clicked, this, &ImpProf::OpenProfile);
    connect(ImportButton, &QPushButton::clicked, this, &ImpProf::Import);
    connect(CancelButton, &QPushButton::clicked, this, &ImpProf::Cancel);
    for (QTableWidget* p : {GrpList, FrmtList})
        connect(p, &QTableWidget::cellChanged, this, [this, p](int r, int c) { TickChanged(p, r, c); });
    resize(640, 480);
}

void ImpProf::OpenProfile()
{
    // The window may be gone when a dialog's loop returns.
    const QPointer<ImpProf> pSelf(this);
    const QString path =
        m_Services.GetOpenFileName(this, QStringLiteral("Select a Profile to import from"), QDir::homePath(),
                                   QStringLiteral("Profiles (*.vlprof *.VLPROF)"));
    // Cancelling the file dialog leaves the lists and the default button as they were.
    if (path.isEmpty() || !pSelf)
        return;
    SProfileLoadReport report;
    const tVlResult result = m_Host.LoadImportProfile(path.toStdString(), &report);
    if (result != VL_OK) {
        m_Services.ShowAlert(this, QStringLiteral("LoadProfile failed"),
                             ProfileLoadErrorText(QFileInfo(path).fileName(), result, report), {},
                             IVlUiServices::ALERT_WARNING);
        if (!pSelf)
            return;
    }
    // After a failed load the lists are still rebuilt, from whatever import copy the host now
    // holds.
    UpdGrpList(true);
    UpdFrmtList(true);
    // Return moves to Import only when the file yielded at least one group or format row.
    const bool bListed = !GrpListContents.isEmpty() || !FrmtListContents.isEmpty();
    OpenButton->setDefault(!bListed);
    ImportButton->setDefault(bListed);
}

void ImpProf::UpdGrpList(bool bReload)
{
    GrpListContents.clear();
    IVlProfMan* pProfMan = m_Host.GetProfMan();
    IVlGroups* pGroups = pProfMan ? pProfMan->GetGroups() : nullptr;
    const SProfileImport* pCopy = m_Host.GetImportCopy();
    if (pGroups && pCopy) {
        // Built-in codes are named from the current profile's formats, custom codes from the
        // file's own formats; a code found in neither shows "-".
        auto formatName = [&](uint32_t code) {
            if (code < FORMAT_CUSTOM_BASE) {
                if (const CHAN_FRM* pFormat = FindFormat(pGroups, code))
                    return VlString2QString(pFormat->name);
            } else {
                for (const SProfileFormat& f : pCopy->formats)
                    if (f.code == code)
                        return VlString2QString(f.name);
            }
            return QStringLiteral("-");
        };
        // Rows are ordered source sets, output sets, fold-downs, each in file order: s marks the
        // end of the source sets and so the end of the output sets. File order Output A, Source B,
        // Fold C, Source D gives B, D, A, C. Groups of any other type are not listed.
        int s = 0, so = 0;
        for (size_t i = 0; i < pCopy->groups.size(); ++i) {
            const SProfileGroup& g = pCopy->groups[i];
            QVariantMap row;
            row[QStringLiteral("Import")] = QStringLiteral("0");
            row[QStringLiteral("GrpName")] = VlString2QString(g.name);
            row[QStringLiteral("InFrmt")] = formatName(g.fmtIn);
            row[QStringLiteral("OutFrmt")] = QStringLiteral("-");
            // The file index is kept because the list order differs from the file's, and Import
            // looks the group up by it.
            row[QStringLiteral("GrpInd")] = static_cast<qulonglong>(i);
            if (g.type == GROUP_TYPE_INPUT_SET) {
                row[QStringLiteral("GrpType")] = QStringLiteral("Source set");
                GrpListContents.insert(s++, row);
                ++so;
            } else if (g.type == GROUP_TYPE_OUTPUT_SET) {
                row[QStringLiteral("GrpType")] = QStringLiteral("Output set");
                GrpListContents.insert(so++, row);
            } else if (g.type == GROUP_TYPE_FOLDDOWN) {
                row[QStringLiteral("GrpType")] = QStringLiteral("Fold down");
                row[QStringLiteral("OutFrmt")] = formatName(g.fmtOut);
                GrpListContents.append(row);
            }
        }
    }
    if (bReload)
        ReloadTable(GrpList, GrpListContents, kGrpKeys);
}

void ImpProf::UpdFrmtList(bool bReload)
{
    FrmtListContents.clear();
    const SProfileImport* pCopy = m_Host.GetImportCopy();
    // Without an import copy or a profile manager the list stays empty.
    for (size_t i = 0; pCopy && m_Host.GetProfMan() && i < pCopy->formats.size(); ++i) {
        QVariantMap row;
        row[QStringLiteral("Import")] = QStringLiteral("0");
        row[QStringLiteral("FrmtName")] = VlString2QString(pCopy->formats[i].name);
        row[QStringLiteral("FrmtInd")] = static_cast<qulonglong>(i);
        FrmtListContents.append(row);
    }
    if (bReload)
        ReloadTable(FrmtList, FrmtListContents, kFrmtKeys);
}

void ImpProf::ReloadTable(QTableWidget* pTable, const QList<QVariantMap>& rows, const QStringList& keys)
{
    // setItem and setCheckState emit cellChanged; the flag makes TickChanged ignore those signals
    // so filling does not rewrite the row maps.
    m_bFilling = true;
    pTable->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < keys.size(); ++c) {
            auto* pItem = new QTableWidgetItem();
            if (c == 0) {
                pItem->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
                // A tick shows for any "Import" value other than "0"; freshly built rows hold "0",
                // so every box starts clear.
                pItem->setCheckState(rows[r].value(keys[c]).toString() != QLatin1String("0") ? Qt::Checked
                                                                                             : Qt::Unchecked);
            } else {
                pItem->setFlags(Qt::ItemIsEnabled);
                pItem->setText(rows[r].value(keys[c]).toString());
            }
            pTable->setItem(r, c, pItem);
        }
    m_bFilling = false;
}

void ImpProf::TickChanged(QTableWidget* pTable, int row, int column)
{
    // Table rows line up with the row maps because ReloadTable filled them in list order.
    QList<QVariantMap>& rows = pTable == GrpList ? GrpListContents : FrmtListContents;
    if (m_bFilling || column != 0 || row < 0 || row >= rows.size())
        return;
    rows[row][QStringLiteral("Import")] =
        pTable->item(row, 0)->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
}

uint32_t ImpProf::MapFormat(uint32_t code, std::vector<bool>* pHandled, bool* pbCreated)
{
    // Import checks the profile manager, groups and import copy before calling this.
    IVlGroups* pGroups = m_Host.GetProfMan()->GetGroups();
    const SProfileImport& copy = *m_Host.GetImportCopy();
    for (size_t i = 0; i < copy.formats.size(); ++i) {
        const SProfileFormat& f = copy.formats[i];
        // File formats already mapped or imported are skipped, so a format used by several groups
        // is created at most once per Import.
        if (f.code != code || (*pHandled)[i])
            continue;
        uint32_t count = 0;
        const CHAN_FRM* pFormats = pGroups->GetFormats(&count);
        uint32_t current = VL_INVALID_ID;
        // An existing custom format is reused only when its name and every role code agree; the
        // first such match wins.
        for (uint32_t k = 0; pFormats && k < count && current == VL_INVALID_ID; ++k)
            if (pFormats[k].code >= FORMAT_CUSTOM_BASE && pFormats[k].name == f.name &&
                SameRoles(pFormats[k], f))
                current = pFormats[k].code;
        if (current == VL_INVALID_ID) {
            current = AddImportFormat(pGroups, f);
            *pbCreated = *pbCreated || current != VL_INVALID_ID;
        }
        // A failed AddFormat records no mapping, yet the format is still marked handled, so the
        // format list does not try it again.
        if (current != VL_INVALID_ID)
            m_pFrmtFileXref.emplace_back(code, current);
        (*pHandled)[i] = true;
    }
    // The mapping list is searched even when no file format matched, so a code mapped earlier in
    // this Import is still found; a code the file never held gives VL_INVALID_ID.
    for (const auto& [from, to] : m_pFrmtFileXref)
        if (from == code)
            return to;
    return VL_INVALID_ID;
}

void ImpProf::Import()
{
    IVlProfMan* pProfMan = m_Host.GetProfMan();
    const SProfileImport* pCopy = m_Host.GetImportCopy();
    IVlGroups* pGroups = pProfMan ? pProfMan->GetGroups() : nullptr;
    // Format mappings apply to one Import only.
    m_pFrmtFileXref.clear();
    if (!pGroups || !pCopy) {
        close();
        return;
    }
    // Shared by MapFormat and the format loop, so each file format is considered at most once.
    std::vector<bool> handled(pCopy->formats.size(), false);
    bool bCreated = false;
    for (const QVariantMap& row : GrpListContents) {
        const size_t i = row.value(QStringLiteral("GrpInd")).toULongLong();
        if (row.value(QStringLiteral("Import")).toString() == QLatin1String("0") || i >= pCopy->groups.size())
            continue;
        const SProfileGroup& g = pCopy->groups[i];
        uint32_t fmtIn = g.fmtIn, fmtOut = g.fmtOut;
        // A custom format the file does not hold cannot be translated: such a group is left out
        // rather than given a code that names another format here.
        if (fmtIn >= FORMAT_CUSTOM_BASE && (fmtIn = MapFormat(fmtIn, &handled, &bCreated)) == VL_INVALID_ID)
            continue;
        if (fmtOut >= FORMAT_CUSTOM_BASE &&
            (fmtOut = MapFormat(fmtOut, &handled, &bCreated)) == VL_INVALID_ID)
            continue;
        // Name and elements are copied into locals because the definition holds pointers to them,
        // which must stay valid through AddGroupDef.
        std::wstring name = g.name;
        std::vector<GROUP_ELEM> elems = g.elems;
        GROUP_DEF def;
        def.name = &name;
        def.type = g.type;
        def.fmtIn = fmtIn;
        def.fmtOut = fmtOut;
        def.mode = g.mode;
        def.num = g.num;
        def.chans = g.chans;
        def.numElems = static_cast<uint32_t>(elems.size());
        def.elems = elems.empty() ? nullptr : elems.data();
        // A group is recorded under its file ID only when it was added, so parameters of a failed
        // group are not copied.
        const uint32_t id = pGroups->AddGroupDef(&def);
        if (id != VL_INVALID_ID)
            m_pGrpFileXref.emplace_back(g.grID, id);
    }

    for (const QVariantMap& row : FrmtListContents) {
        const size_t i = row.value(QStringLiteral("FrmtInd")).toULongLong();
        if (row.value(QStringLiteral("Import")).toString() == QLatin1String("0") ||
            i >= pCopy->formats.size() || handled[i])
            continue;
        const SProfileFormat& f = pCopy->formats[i];
        uint32_t count = 0;
        const CHAN_FRM* pFormats = pGroups->GetFormats(&count);
        const CHAN_FRM* pSame = nullptr;  // the last of that name and channel count decides
        for (uint32_t k = 0; pFormats && k < count; ++k)
            if (pFormats[k].code >= FORMAT_CUSTOM_BASE && pFormats[k].name == f.name &&
                pFormats[k].chans == f.chans)
                pSame = &pFormats[k];
        if (!pSame || !SameRoles(*pSame, f))
            bCreated = AddImportFormat(pGroups, f) != VL_INVALID_ID || bCreated;
        handled[i] = true;
    }

    IVlParams* pMon = pProfMan->GetProfParams(VL_PROFILE_MAIN);
    for (const auto& [from, to] : m_pGrpFileXref)
        for (const SProfileParam& par : pCopy->params) {
            // The top 16 bits of a parameter's channel are compared with the file group ID; only
            // parameters of imported groups are copied, and none when the main profile has no
            // parameters.
            if ((par.channel >> 16) != from || !pMon)
                continue;
            if (par.id == kPidMonEqActive)
                pGroups->AddXpoint(to, par.channel & 0x3FF, static_cast<int32_t>((par.channel >> 10) & 0x3F));
            uint32_t index = 0;
            // The channel keeps its low 16 bits and takes the new group ID above them: from 3 to
            // 7, channel 0x00030005 becomes 0x00070005. Parameters the main profile has no index
            // for are skipped.
            if (pMon->GetParamIndex(par.id, (to << 16) | (par.channel & 0xFFFF), &index) == PR_DONE)
                SetFileParam(pMon, index, par.value);
        }
    // Group mappings live only for this Import.
    m_pGrpFileXref.clear();
    // The presenter is told once, after all groups and formats, if any format was added.
    if (bCreated && m_NewFormatCreated)
        m_NewFormatCreated();
    close();
}

void ImpProf::Cancel()
{
    close();
}
