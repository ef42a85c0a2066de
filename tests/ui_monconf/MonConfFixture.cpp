/*
 * Builds the editor over an in-memory inventory and profile manager for tests. Fake units get
 * routing rows, are entered in the inventory, and may also go into the host's unit map. The
 * profile's groups are then filled with channel sets and monitors before Open builds and shows the
 * editor. The remaining helpers find tree nodes, read context-menu titles, type into cells and
 * save screenshots. The destructor releases the editor before the profile manager that the host
 * points it to.
 */
#include "tests/ui_monconf/MonConfFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "shared/vocab/VlParamIds.h"
#include "tests/profile/ProfileTestSupport.h"
#include "tests/support/FakeUnitRows.h"

std::unique_ptr<CFakeVlParams> MakeEditorUnit(const std::wstring& serial, const std::wstring& type,
                                              uint32_t unitId, uint32_t crosspoints)
{
    // Worked example: crosspoints = 20 gives channels 0..15 source type 0 and destination type 1,
    // and channels 16..19 type 3 on both sides, each with an empty input and output label.
    std::unique_ptr<CFakeVlParams> p = MakeUnit(serial, type, unitId);
    p->AddUnitText(kPidUnitName, 0, L"Unit " + serial);
    p->AddUnitRow(kPidEqAvailable, 0, 1.0f);
    // The interfaces: "AD" or "DA" by side, "SDI", "AES/EBU" and "Madi coax".
    OfferOnly(*p, p->AddUnitRow(kPidRouteSources, 0, 0.0f), {0, 2, 3, 24});
    OfferOnly(*p, p->AddUnitRow(kPidRouteDestinations, 0, 0.0f), {1, 2, 3, 24});
    // Channels 0..15 on the analog boards ("AD", "DA"), the rest "AES/EBU".
    for (uint32_t c = 0; c < crosspoints; ++c) {
        p->AddUnitRow(kPidRouteSrcType, c, c < 16 ? 0.0f : 3.0f);
        p->AddUnitRow(kPidRouteDestType, c, c < 16 ? 1.0f : 3.0f);
        p->AddUnitRow(kPidCrossPoint, c, 0.0f);
        p->AddUnitText(kPidInputLabel, c, L"");
        p->AddUnitText(kPidOutputLabel, c, L"");
    }
    return p;
}

MonConf::MonConf()
{
    // Set before the profile manager is built, so anything that reads XDG_CONFIG_HOME from here on
    // resolves under the fixture's own directory.
    qputenv("XDG_CONFIG_HOME", m_ConfigDir.path().toLocal8Bit());
    m_pProf = std::make_unique<CProfileManager>(
        &m_Invent, &m_Invent, [] {}, [](bool) {});
    // The one profile manager serves the host both as its profile and as its import profile.
    m_Host.m_pInvent = &m_Invent;
    m_Host.m_pProfMan = m_pProf.get();
    m_Host.m_pImportProf = m_pProf.get();
}

MonConf::~MonConf()
{
    m_pEditor.reset();
    m_pProf.reset();
}

CFakeVlParams* MonConf::AddUnit(const std::wstring& serial, const std::wstring& type, uint32_t unitId,
                                uint32_t linkState, bool bUsable)
{
    m_vUnits.push_back(MakeEditorUnit(serial, type, unitId));
    CFakeVlParams* pUnit = m_vUnits.back().get();
    // Only link state 7 registers the unit as ready; any other value, such as 5, leaves it
    // initializing.
    SDevInfo* pDev =
        m_Invent.AddConnectedUnit(serial, type, static_cast<int32_t>(unitId),
                                  linkState == 7 ? VL_STATUS_READY : VL_STATUS_INITIALIZING, pUnit);
    pDev->unitName = L"Unit " + serial;
    // A unit that is not usable stays in the inventory, but the host has no params or link state
    // to give for it.
    if (bUsable)
        m_Host.m_Units[pDev] = {pUnit, linkState, pUnit};
    return pUnit;
}

void MonConf::AddDevice(const std::wstring& serial, const std::wstring& type, uint32_t unitId)
{
    m_Invent.AddDevice(serial, type, static_cast<int32_t>(unitId), L"Unit " + serial);
}

void MonConf::Bind(const std::wstring& serial)
{
    std::wstring key = serial;
    ASSERT_EQ(Groups().SetMainUnit(key, false, 0), VL_OK);
}

void MonConf::Open()
{
    m_pEditor = std::make_unique<MonCntlConf>(m_Host, m_Services);
    m_pEditor->show();
    ProcessEvents();
}

void MonConf::Close()
{
    m_pEditor->close();
    m_pEditor.reset();
}

uint32_t MonConf::AddSet(const wchar_t* name, uint32_t type, uint32_t fmt,
                         const std::vector<uint32_t>& channels)
{
    return AddNamedChannelSet(Groups(), name, type, fmt, channels);
}

void MonConf::Reference(uint32_t container, uint32_t set)
{
    GROUP_ELEM el;
    el.kind = ELEM_KIND_GROUP;
    el.ref = set;
    Groups().AddElement(container, &el, false);
}

uint32_t MonConf::AddMonitor(const wchar_t* name, const std::vector<uint32_t>& outputs,
                             const std::vector<uint32_t>& sources)
{
    // The monitor's number, not its id, ties the Sources, Fold down and Meters groups to it.
    const uint32_t mon = Groups().AddGroup(name, GROUP_TYPE_MONITOR, 0, 0, GROUP_MODE_MONITOR, -1, false);
    const int32_t num = static_cast<int32_t>(Groups().GetGroup(mon, nullptr)->num);
    const uint32_t src =
        Groups().AddGroup(L"Sources", GROUP_TYPE_SOURCES, 0, 0, GROUP_MODE_SWITCHED, num, false);
    Groups().AddGroup(L"Fold down", GROUP_TYPE_FOLDDOWNS, 0, 0, GROUP_MODE_SWITCHED, num, false);
    Groups().AddGroup(L"Meters", GROUP_TYPE_METERS, 0, 0, GROUP_MODE_METERS, num, false);
    // Outputs are referenced from the monitor group itself, and sources from its Sources group.
    for (uint32_t s : outputs)
        Reference(mon, s);
    for (uint32_t s : sources)
        Reference(src, s);
    return mon;
}

uint32_t MonConf::PartOf(uint32_t type, uint32_t num)
{
    GROUP_DEF* g = Groups().GetGroupByNum(type, static_cast<int32_t>(num));
    // Gives VL_INVALID_ID when no group of that type carries that number.
    return g ? g->grID : VL_INVALID_ID;
}

GroupObj* MonConf::Node(uint32_t id) const
{
    // Gives null while the editor has no root.
    return m_pEditor->m_pRoot ? m_pEditor->m_pRoot->IsChild(id, false) : nullptr;
}

GroupObj* MonConf::NodeUnder(uint32_t parentId, uint32_t id) const
{
    GroupObj* pParent = m_pEditor->m_pRoot ? m_pEditor->m_pRoot->IsChild(parentId, true) : nullptr;
    // When the first match sits directly under the root, a deeper group with the same id is
    // preferred if there is one.
    if (pParent && pParent->GroupParent() == m_pEditor->m_pRoot.get())
        pParent = pParent->IsChild(parentId, true) ? pParent->IsChild(parentId, true) : pParent;
    // Only direct children of the parent are searched, so a match further down is not found.
    for (int i = 0; pParent && i < pParent->ChildCount(); ++i)
        if (pParent->GroupChild(i)->nGrID == id)
            return pParent->GroupChild(i);
    return nullptr;
}

QStringList MonConf::Titles(QMenu* pMenu)
{
    QStringList v;
    for (QAction* a : pMenu->actions())
        v << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return v;
}

QStringList MonConf::MenuTitles(COutlineView* pView, int row)
{
    // The events are processed so the menu is built before its titles are read, and hiding it
    // afterwards keeps the next call from finding it still open.
    pView->ContextClickRow(row);
    ProcessEvents();
    QStringList v = Titles(pView->Menu());
    pView->Menu()->hide();
    return v;
}

QStringList MonConf::MenuTitles(CRowTableView* pView, int row)
{
    pView->ContextClickRow(row);
    ProcessEvents();
    QStringList v = Titles(pView->Menu());
    pView->Menu()->hide();
    return v;
}

void MonConf::TypeIntoCell(QAbstractItemView* pView, const QModelIndex& index, const QString& text)
{
    // The index is made current before editing so that the open editor belongs to that cell; the
    // assert fails the test when no editor opens.
    pView->setCurrentIndex(index);
    pView->edit(index);
    ProcessEvents();
    ASSERT_TRUE(TypeIntoOpenEditor(pView, text)) << "no editor opened";
}

void Shoot(QWidget* pWidget, const char* pName)
{
    const QString dir = QStringLiteral(VELMAR_SCREENSHOT_DIR);
    // The directory is made first, so the save can only fail on the image itself; a failure names
    // the file.
    QDir().mkpath(dir);
    EXPECT_TRUE(pWidget->grab().toImage().save(dir + QLatin1Char('/') + QString::fromLatin1(pName))) << pName;
}

void MonConf::ProcessEvents()
{
    ProcessEditorEvents();
}
