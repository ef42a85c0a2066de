#pragma once
// The monitor profile editor: one window over the current monitor profile with five tabs
// (groups and channels, fold-down matrices, group formats, Pult units, LYRAST front panel).
// It owns no profile data: every edit goes to the profile (IVlProfMan, IVlGroups, IVlPultConfig
// and the monitor processing's IVlParams) or to a unit, and every list is redrawn from the
// change reports that reach it through CMonCntlCBack.
//
// The class is split by concern over several files: MonCntlConf.cpp (window, binding, main unit,
// menus), MonCntlConf_Changes.cpp (change reports), MonCntlConf_Views.cpp (outline and table
// serving), MonCntlConf_Groups.cpp (monitors and sets), MonCntlConf_Channels.cpp (channel list,
// bass management), MonCntlConf_Formats.cpp, MonCntlConf_FoldDown.cpp and MonCntlConf_Pult.cpp
// (group formats, fold-down matrices, remote units). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "app/ui/monconf/EditorViews.h"
#include "app/ui/monconf/GroupObj.h"
#include "app/ui/monconf/SwitchCells.h"
#include "shared/IVlParams.h"
#include "shared/VlInvent.h"
#include "shared/VlProfile.h"
#include "shared/VlPult.h"

// The preference keeping which group formats the editor shows collapsed.
inline constexpr const char* kCollapsedKey = "MonitorProfile.GroupFormatsCollapsed";

class BassMngtPreset;
class FoldDownField;
class FoldDownMatrix;
class CMonCntlCBack;
class IMonCntlHost;
class IVlUiServices;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

// The models whose AES/EBU channels 512..1023 are listed first and numbered from 1.
bool IsAesFirstModel(const std::wstring& type);

// The drag type of a set dragged inside the groups outline.
QString MonCntlGroupObjMimeType();

class MonCntlConf : public QWidget, public IOutlineSource, public ITableSource {
    Q_OBJECT
public:
    MonCntlConf(IMonCntlHost& host, IVlUiServices& services, QWidget* pParent = nullptr);
    ~MonCntlConf() override;
    MonCntlConf(const MonCntlConf&) = delete;
    MonCntlConf& operator=(const MonCntlConf&) = delete;

    // Binding and release (the constructor and closing the window call them).
    void viewDidLoad();
    void viewDidDisappear();

    // Main unit and top controls.
    void UpdateDevList();
    void SelectUnit(int item);
    void EnableMonitor(bool bOn);
    void Remove();
    void Import();
    bool IsLyraStudioUnit();
    // The selected main unit's inventory index (the item's tag), or -1; either output may be null.
    int GetCurrentUnit(SDevInfo** ppDevice, IVlParams** ppParams);
    void MenuNeedsUpdate(QMenu* pMenu);
    // The lines of the empty outlines and tables, saying where their actions are.
    void UpdPlaceholders();
    // The only, greyed item of a monitor's "Add fold down" menu while no matrix exists.
    static QString FoldDownFirstText();
    // Escape: the first outline or table with an open cell editor drops its edit.
    void cancelOperation();
    // The profile's file name (empty: none) and whether it has unsaved changes, for the title.
    void SetDocument(const QString& fileName, bool bEdited);
    // Opens a dialog of the editor: "BMngtPresetSegue", "GrpFrmtGenSegue" or "ImportSegue".
    void PerformSegue(const QString& identifier, const std::shared_ptr<GroupObj>& pSender);

    // Change reports (CMonCntlCBack forwards them).
    uint32_t GroupChanged(uint32_t reason, uint32_t grID, uint32_t element);
    uint32_t ProfileChanged(uint32_t reason, uint32_t profile);
    uint32_t PultConfChanged(uint32_t what, uint32_t place, uint32_t layer, uint32_t sw);
    uint32_t UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text);
    uint32_t InvParamChanged(SSerialInfo* pPort, SDevInfo* pDevice, uint32_t reason, uint32_t index,
                             float value, std::wstring* text);
    // Column texts of the groups outline.
    QString GetMode(uint32_t grID, bool bRoot);
    QString GetEuCon(uint32_t grID);

    // Monitors, sets and modes.
    void UpdGrView();
    void UpdGroupMenu(QMenu* pMenu);
    QString GetXpointText(uint32_t xpoint, uint8_t dest);
    // One side of the main unit's crosspoints read once: each crosspoint's interface and its
    // position among the available crosspoints of that interface (a menu names up to 2048).
    struct XPOINT_TABLE {
        std::vector<float> vSel;      // "Route Src./Dest. Type"
        std::vector<uint8_t> vState;  // 0 missing, 1 available, 2 not available
        std::vector<uint32_t> vPos;   // 1 + earlier available crosspoints of the same value
    };
    static void BuildXpointTable(IVlParams* pUnit, uint8_t dest, uint32_t count, XPOINT_TABLE* pTable);
    // GetXpointText for a given unit; with a table the position is read from it.
    static QString XpointText(SDevInfo* pDev, IVlParams* pUnit, uint32_t xpoint, uint8_t dest,
                              const XPOINT_TABLE* pTable);
    void AddMonitor(QAction* pSender);
    void RemMonitor(QAction* pSender);
    void RenameSet(QAction* pSender);
    void AddSet(QAction* pSender);
    void AddExistingSet(QAction* pSender);
    void RemoveSet(QAction* pSender);
    void MoveSet(QAction* pSender);
    void SetGrpFrm(QAction* pSender);
    void SrcSelMode(QAction* pSender);
    void MeterMode(QAction* pSender);
    void MonMode(QAction* pSender);
    void EuConMode(QAction* pSender);
    void TBackMode(QAction* pSender);

    // Channel list and bass management.
    // Bass management can be set for this output set under this node: the main unit offers it,
    // the set is no meter set and its format has Lfe roles (their sub numbers, at most 8, in
    // pSubs).
    bool BassMngtPossible(GroupObj* pNode, GROUP_DEF* pGroup, std::vector<uint32_t>* pSubs);
    void UpdateChanList(GroupObj* pNode, bool bReload, int selElem);
    void UpdChanMenu(QMenu* pMenu);
    void RenChannel(QAction* pSender);
    void RemChannel(QAction* pSender);
    void TrimChannel(QAction* pSender);
    void SelChannel(QAction* pSender);
    void FiltType(QAction* pSender);
    void FiltSlope(QAction* pSender);
    void FiltFreq(QAction* pSender);
    void BmMix(QAction* pSender);
    void BMngtPreset(QAction* pSender);
    void RemBMngt(QAction* pSender);

    // Group formats and roles (filled by their own file).
    void UpdFormatView(bool bRebuild);
    void UpdRoleList(uint32_t format);
    void UpdGroupFormatMenu(QMenu* pMenu);
    void UpdRoleMenu(QMenu* pMenu);
    void CreateFormat(QAction* pSender);
    void RenameFormat(QAction* pSender);
    void CopyFormat(QAction* pSender);
    void RemoveFormat(QAction* pSender);
    void SetRole(QAction* pSender);
    void RoleMove(bool bUp);
    void NewFormatCreated();
    void OpenFormatGenerator();
    // Fold-down matrices.
    void UpdFoldDownView();
    void UpdFoldDownMatrix();
    void UpdFoldDownDropList();
    void UpdFDownMenu(QMenu* pMenu);
    void AddMatrix(QAction* pSender);
    void RemMatrix(QAction* pSender);
    void RenMatrix(QAction* pSender);
    // FDownIn or FDownOut picked a format.
    void FDownFormatAct(QComboBox* pSender);
    // Writes a coefficient typed into the grid; true when the edit was handled.
    bool FoldDownFieldChanged(FoldDownField* pField, int row, int col);
    // "%.2f" of the level when on, empty when off.
    static QString CoefficientText(float active, float level);
    // The grid shows a coefficient's text.
    void SetFoldDownFieldStr(uint32_t element, const QString& text);
    // Remote units and the front panel.
    void UpdPultList(bool bRebuild);
    void UpdLyraStList(bool bRebuild);
    void UpdateSwitchList(uint32_t place, int layer, bool bReload);
    void UpdPultMenu(QMenu* pMenu);
    void UpdSwitchMenu(QMenu* pMenu);
    void AddPult(QAction* pSender);
    void RemPult(QAction* pSender);
    void RenPult(QAction* pSender);
    void ChangePultID(QAction* pSender);
    void Identify(QAction* pSender);
    void LedInt(QAction* pSender);
    void DefPre(QAction* pSender);
    void ActLayer(QAction* pSender);
    void CopyLayer(QAction* pSender);
    void PasteLayer(QAction* pSender);
    void SetSwitch(QAction* pSender);
    // A front-panel colour well was clicked: one pick from the colour panel, stored at once.
    void PickSwitchColour(ColorSelectorTableViewCell* pCell);
    void SwitchColorChanged(ColorSelectorTableViewCell* pCell);

    // The represented object of a menu item.
    static std::shared_ptr<GroupObj> RepresentedObject(QAction* pAction);
    static std::shared_ptr<PultObj> RepresentedPult(QAction* pAction);
    static void SetRepresentedObject(QAction* pAction, const std::shared_ptr<COutlineNode>& pNode);

    // IOutlineSource
    bool OutlineShouldEdit(COutlineView* pView, const QString& column, COutlineNode* pNode) override;
    void OutlineSetObjectValue(COutlineView* pView, const QString& column, COutlineNode* pNode,
                               const QString& text) override;
    QByteArray OutlinePasteboardWriter(COutlineView* pView, COutlineNode* pNode) override;
    bool OutlineValidateDrop(COutlineView* pView, const QByteArray& record, COutlineNode* pProposed,
                             int childIndex) override;
    bool OutlineAcceptDrop(COutlineView* pView, const QByteArray& record, COutlineNode* pProposed,
                           int childIndex) override;
    // ITableSource
    bool TableShouldEdit(CRowTableView* pView, const QString& column, int row) override;
    void TableSetObjectValue(CRowTableView* pView, const QString& column, int row,
                             const QString& text) override;

    // Interfaces and state.
    IVlProfMan* m_pVlProfMan = nullptr;
    IVlParams* m_pVlProfParams = nullptr;
    IVlGroups* m_pVlGroups = nullptr;
    IVlPultConfig* m_pVlPultConf = nullptr;
    std::unique_ptr<CMonCntlCBack> m_pMonCntlCBack;
    std::shared_ptr<GroupObj> m_pRoot;
    std::shared_ptr<GroupObj> m_pFrmtRoot;
    std::shared_ptr<PultObj> m_pPultRoot;
    std::shared_ptr<PultObj> m_pLyraStRoot;
    bool m_bSelReady = false;
    bool m_IsLyraStudio = false;
    std::unique_ptr<SPultSwitch[]> m_pCopyLayer;
    uint32_t m_nCopyLayer = 0;
    QPointer<BassMngtPreset> m_pBMngtPreViewCntl;
    QPointer<QWidget> m_pGrpFrmtGenViewCntl;
    QPointer<QWidget> m_pImportViewCntl;
    ViewBasedTableHandler* m_pViewBasedTableHandler = nullptr;

    // Row arrays of the tables (held by their models).
    QList<QVariantMap>& ChanListContents() { return ChanList->Model()->Rows(); }
    QList<QVariantMap>& FDownListContents() { return FDownList->Model()->Rows(); }
    QList<QVariantMap>& RoleListContents() { return RoleList->Model()->Rows(); }
    QList<QVariantMap>& SwitchListContents() { return PultSwitch->Model()->Rows(); }
    QList<QVariantMap>& LyraStSwitchListContents() { return LyraStSwitch->Model()->Rows(); }

    // Outlets.
    QComboBox* SelectUnitPopUp = nullptr;
    QCheckBox* EnableMonitorBox = nullptr;
    QPushButton* RemoveButton = nullptr;
    QPushButton* ImportButton = nullptr;
    COutlineView* GroupList = nullptr;
    COutlineView* FrmtList = nullptr;
    COutlineView* PultList = nullptr;
    COutlineView* LyraStList = nullptr;
    CRowTableView* ChanList = nullptr;
    CRowTableView* FDownList = nullptr;
    CRowTableView* RoleList = nullptr;
    CRowTableView* PultSwitch = nullptr;
    CRowTableView* LyraStSwitch = nullptr;
    QMenu* GroupMenu = nullptr;
    QMenu* FormatMenu = nullptr;
    QMenu* RoleMenu = nullptr;
    QMenu* ChanMenu = nullptr;
    QMenu* FDownMenu = nullptr;
    QMenu* PultMenu = nullptr;
    QMenu* SwitchMenu = nullptr;
    QComboBox* FDownIn = nullptr;
    QComboBox* FDownOut = nullptr;
    QPushButton* MoveUp = nullptr;
    QPushButton* MoveDown = nullptr;
    QLabel* UnAssTxt = nullptr;
    ::FoldDownMatrix* FoldDownMatrix = nullptr;  // the coefficient grid
    QTabWidget* MainTabView = nullptr;
    QWidget* GroupsTab = nullptr;
    QWidget* FoldDownTab = nullptr;
    QWidget* GroupFormatsTab = nullptr;
    QWidget* PultTab = nullptr;
    QWidget* LyraStudioTab = nullptr;

    IMonCntlHost& Host() { return m_Host; }
    IVlUiServices& Services() { return m_Services; }

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void BuildWindow();
    void AddPage(QWidget* pPage, const QString& title);
    // An alert raised inside a profile callback is shown after the callback returned.
    void PostAlert(const QString& title, const QString& text);
    void OutlineSelectionDidChange(COutlineView* pView);
    void TableSelectionDidChange(CRowTableView* pView);
    void FormatFolderToggled(COutlineNode* pNode, bool bCollapsed);
    // Group-outline helpers of the change handling.
    GroupObj* SelectedGroupNode() const;
    // The IDs from the top of the groups outline down to the selected node; selecting by them.
    std::vector<uint32_t> SelectionPath() const;
    void RestoreSelection(const std::vector<uint32_t>& path);
    // The fold-down matrix of FDownList's selected row.
    GROUP_DEF* SelectedFoldDown();
    // The enumeration text of a monitor-processing parameter at a channel, or a null string.
    QString EnumText(uint32_t id, uint32_t channel);
    // "Eq. Available" of the main unit passes the capability check.
    bool EqAvailable(IVlParams* pUnit);
    // Parameter index of the monitor processing, or -1.
    int ProfIndex(uint32_t id, uint32_t channel);
    float ProfValue(uint32_t id, uint32_t channel, float fallback, bool* pbExists = nullptr);
    void ProfSet(uint32_t id, uint32_t channel, float value);
    // A menu item whose action gets the item; its represented object is pNode.
    QAction* AddMenuItem(QMenu* pMenu, const QString& title, void (MonCntlConf::*action)(QAction*),
                         const std::shared_ptr<COutlineNode>& pNode);
    // A submenu with one checkable item per value of an enumeration of the monitor processing.
    void AddModeMenu(QMenu* pMenu, const QString& title, const char* pcName, uint32_t id, uint32_t num,
                     void (MonCntlConf::*action)(QAction*), const std::shared_ptr<GroupObj>& pNode);
    void SetModeParam(QAction* pSender, uint32_t id);
    // The filter items of one band (1 high pass, 0 low pass) of row r of set g.
    void AddFilterItems(QMenu* pMenu, const std::shared_ptr<GroupObj>& pNode, uint32_t g, uint32_t r,
                        uint32_t band);
    // Opens the channel-table cell that each command value of the item names.
    void EditChanCell(QAction* pSender, const std::function<QString(uint32_t)>& fnColumn);
    // The set a menu item names and the group of its parent node; false when either is missing.
    bool SetAndParent(QAction* pSender, GROUP_DEF** ppSet, GROUP_DEF** ppParent);
    // The first inventory device with that serial number, or null.
    SDevInfo* DeviceBySerial(const std::wstring& serial);
    void AddLedMenu(QMenu* pMenu, const std::shared_ptr<PultObj>& pNode, SDevInfo* pDev, IVlParams* pUnit);
    // Switch rows: the name of monitor num ("-" when none); the name of the group that element e
    // of pGroup refers to ("-" when missing); the four descriptive columns (and the colour).
    QString MonitorName(int32_t num);
    QString ReferencedName(const GROUP_DEF* pGroup, uint32_t e);
    void DescribeSwitch(uint32_t place, uint32_t layer, uint32_t sw, QVariantMap* pRec);
    // Switch-menu items: mode -1 stores the default mode.
    QAction* AddSwitchItem(QMenu* pMenu, const std::shared_ptr<PultObj>& pLayer, uint32_t sw, int32_t param,
                           int64_t mode, const QString& title);
    // A monitor-processing parameter by id and channel, titled by its definition (", suffix"
    // added); with bCheckDefault only when the capability check passes its default.
    bool AddProfItem(QMenu* pMenu, const std::shared_ptr<PultObj>& pLayer, uint32_t sw, uint32_t id,
                     uint32_t channel, bool bCheckDefault, int64_t mode, const QString& suffix);
    // A parameter by index when its definition can be read; an empty title takes its name.
    void AddElementParam(QMenu* pMenu, const std::shared_ptr<PultObj>& pLayer, uint32_t sw, uint32_t index,
                         const QString& title);
    // Numbers typed into cells.
    static bool ParseNumber(const QString& text, float* pValue);
    bool WriteClamped(IVlParams* pParams, uint32_t index, const QString& text);

    IMonCntlHost& m_Host;
    IVlUiServices& m_Services;
    QPointer<QWidget> m_pLyraStudioPage;
    QString m_LyraStudioTitle;
    bool m_bLoaded = false;
    bool m_bDisappeared = false;
};
