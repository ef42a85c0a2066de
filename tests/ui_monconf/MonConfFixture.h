#pragma once
// The profile editor over the real profile model, a fake inventory and fake units whose
// connections the test sets up. Alerts are recorded and answered from a queue.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "app/profile/model/CProfileManager.h"
#include "app/ui/monconf/MonCntlConf.h"
#include "app/ui/monconf/MonCntlHost.h"
#include "app/ui/services/IVlUiServices.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/support/CFakeVlParams.h"
#include "tests/support/ProfileGroups.h"
#include "tests/ui_devlist/DeviceListFixture.h"
#include "tests/ui_monconf/CFakeMonCntlHost.h"
#include "tests/ui_monconf/EditorUser.h"

// Readable QString failures.
inline void PrintTo(const QString& text, std::ostream* pOut)
{
    *pOut << '"' << text.toStdString() << '"';
}

// A main unit: identity, boards, "Eq. Available" and the routing parameters the editor names
// crosspoints by, as the network family's table defines them. Interfaces offered: 0 "AD"
// (sources) or 1 "DA" (destinations), 2 "SDI", 3 "AES/EBU", 24 "Madi coax". Source side:
// crosspoints 0..15 AD, 16..31 AES/EBU; destination side: 0..15 DA, 16..31 AES/EBU.
std::unique_ptr<CFakeVlParams> MakeEditorUnit(const std::wstring& serial, const std::wstring& type,
                                              uint32_t unitId, uint32_t crosspoints = 32);

// Writes what the widget shows to the screenshot folder, for people to look at.
void Shoot(QWidget* pWidget, const char* pName);

class MonConf : public ::testing::Test {
protected:
    MonConf();
    ~MonConf() override;

    // A connected device with a unit (link state 7 = ready, or another word), listed by the
    // inventory; no unit record at all when bUsable is false.
    CFakeVlParams* AddUnit(const std::wstring& serial, const std::wstring& type, uint32_t unitId,
                           uint32_t linkState = 7, bool bUsable = true);
    // A device that is not connected.
    void AddDevice(const std::wstring& serial, const std::wstring& type, uint32_t unitId);
    void Bind(const std::wstring& serial);
    void Open();
    void Close();

    IVlGroups& Groups() { return *m_pProf->GetGroups(); }
    uint32_t AddSet(const wchar_t* name, uint32_t type, uint32_t fmt,
                    const std::vector<uint32_t>& channels = {});
    // A monitor with its three parts; returns the monitor's ID.
    uint32_t AddMonitor(const wchar_t* name, const std::vector<uint32_t>& outputs,
                        const std::vector<uint32_t>& sources = {});
    uint32_t PartOf(uint32_t type, uint32_t num);
    void Reference(uint32_t container, uint32_t set);

    // The node of the groups outline with that ID under the node named by path ("" root).
    GroupObj* Node(uint32_t id) const;
    GroupObj* NodeUnder(uint32_t parentId, uint32_t id) const;
    // The menu a right-click on that row opens (-1 below the rows), as titles; "-" a separator.
    QStringList MenuTitles(COutlineView* pView, int row);
    QStringList MenuTitles(CRowTableView* pView, int row);
    static QStringList Titles(QMenu* pMenu);
    // Types into a cell as the user does: the view's editor opens, the text goes in, Return.
    void TypeIntoCell(QAbstractItemView* pView, const QModelIndex& index, const QString& text);
    void ProcessEvents();

    QTemporaryDir m_ConfigDir;
    CFakeVlInvent m_Invent;
    std::vector<std::unique_ptr<CFakeVlParams>> m_vUnits;
    std::unique_ptr<CProfileManager> m_pProf;
    CFakeMonCntlHost m_Host;
    CRecordingUiServices m_Services;
    std::unique_ptr<MonCntlConf> m_pEditor;
};
