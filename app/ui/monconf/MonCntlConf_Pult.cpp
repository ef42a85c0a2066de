// Remote units and the LYRAST front panel: the Pult and front-panel outlines and their shared
// context menu with its actions. Menu items that act on a device carry its serial number and
// look the device up when they run: the inventory may have changed while the menu was open.
#include <QMenu>

#include "app/profile/VlSpeakerRoles.h"
#include "app/ui/monconf/MonCntlConf.h"
#include "app/ui/monconf/MonCntlHost.h"
#include "platform/qt/VlQtStrings.h"
#include "shared/VlParamWrite.h"
#include "shared/VlUnit.h"
#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// Only devices of these two types are offered for attaching. They are also the only ones that get
// the device-specific menu items.
bool IsPultType(const std::wstring& type)
{
    return DevTypeIsOneOf(type, {DEVTYPE_PEN, DEVTYPE_PENMOD});
}

QString LayerState(bool bActive)
{
    return bActive ? QStringLiteral("Active") : QStringLiteral("Inactive");
}

// The place an action addresses: -1 (the first free place) for a root.
int32_t ActionPlace(const PultObj& node)
{
    // Any other node passes its iPult through unchanged.
    return node.iPult == PultObj::kRootPlace ? -1 : node.iPult;
}

}  // namespace

// Each call searches the inventory as it is now. Callers treat a null result as the device no
// longer being present.
SDevInfo* MonCntlConf::DeviceBySerial(const std::wstring& serial)
{
    return FindDeviceBySerial(m_Host.GetInvent(), serial);
}

// The root is created on first use and handed to the model once. Every later call adds rows under
// that same root. With bReload the old rows are removed and the switch table is refreshed first.
void MonCntlConf::UpdPultList(bool bReload)
{
    IVlInvent* pInvent = m_Host.GetInvent();
    if (!pInvent || !m_pVlPultConf)
        return;
    if (!m_pPultRoot) {
        m_pPultRoot = PultObj::initWithData(nullptr, PultObj::kRootPlace, -1);
        PultList->Model()->SetRoot(m_pPultRoot);
    }
    // The selection is saved as place and layer numbers, because a reload destroys the node
    // objects.
    int selPlace = -1, selLayer = -1;
    if (auto* pSel = static_cast<PultObj*>(PultList->SelectedNode())) {
        selPlace = pSel->iPult;
        selLayer = pSel->iLayer;
    }
    if (bReload) {
        m_pPultRoot->removeChildren();
        // A selected unit row, or none, empties the switch table.
        UpdateSwitchList(selPlace >= 0 ? static_cast<uint32_t>(selPlace) : 0, selLayer >= 0 ? selLayer : 0,
                         true);
    }
    // Each of the PULT_PLACES entries is a device serial. An empty entry leaves that place
    // unlisted, and a null array adds no rows.
    const std::wstring* keys = m_pVlPultConf->GetPultUnits();
    for (uint32_t p = 0; keys && p < PULT_PLACES; ++p) {
        if (keys[p].empty())
            continue;
        // An assigned serial that is not in the inventory is still listed, with "-" as its name
        // and ID.
        QString name = QStringLiteral("-"), id = QStringLiteral("-");
        if (SDevInfo* pDev = DeviceBySerial(keys[p])) {
            name = VlString2QString(pDev->unitName);
            id = QString::number(static_cast<uint32_t>(pDev->unitId));
        }
        // A unit row has layer 0. Its children are layers 1..PULT_LAYERS, while IsLayerActive
        // takes the zero-based k-1.
        auto pUnit = m_pPultRoot->AddChild(static_cast<int>(p), 0, name, id, VlString2QString(keys[p]));
        for (uint32_t k = 1; k <= PULT_LAYERS; ++k)
            pUnit->AddChild(static_cast<int>(p), static_cast<int>(k),
                            QStringLiteral("Layer %1 (%2)")
                                .arg(k)
                                .arg(LayerState(m_pVlPultConf->IsLayerActive(p, k - 1))),
                            {}, {});
    }
    PultList->Model()->ReloadData();
    PultList->expandAll();
    UpdPlaceholders();
    // A node is selected again only if one matches the saved place and layer and it isn't already
    // selected.
    if (selPlace >= 0)
        if (PultObj* pNode = m_pPultRoot->findChildPult(selPlace, selLayer);
            pNode && pNode != PultList->SelectedNode())
            PultList->SelectNode(pNode);
}

// On reload, the front-panel switch table is refreshed even when the model is not a LyraStudio.
// The layer rows themselves are added only for a LyraStudio.
void MonCntlConf::UpdLyraStList(bool bReload)
{
    if (!m_Host.GetInvent() || !m_pVlPultConf)
        return;
    if (!m_pLyraStRoot) {
        m_pLyraStRoot = PultObj::initWithData(nullptr, PultObj::kRootPlace, -1);
        LyraStList->Model()->SetRoot(m_pLyraStRoot);
    }
    auto* pSel = static_cast<PultObj*>(LyraStList->SelectedNode());
    const int selLayer = pSel ? pSel->iLayer : 0;
    if (bReload) {
        m_pLyraStRoot->removeChildren();
        UpdateSwitchList(PULT_FRONT_PLACE, selLayer, true);
    }
    if (!m_IsLyraStudio)
        return;
    for (uint32_t l = 0; l < PULT_FRONT_LAYERS; ++l) {
        const QString state = LayerState(m_pVlPultConf->IsLayerActive(PULT_FRONT_PLACE, l));
        // Zero-based layers 0..3 become "Control Room 1..4" and layers from 4 on become "Cue 1..":
        // l=4 gives Cue 1. Node layers are stored 1-based as l+1.
        const QString name = l < 4 ? QStringLiteral("Control Room %1 (%2)").arg(l + 1).arg(state)
                                   : QStringLiteral("Cue %1 (%2)").arg(l - 3).arg(state);
        m_pLyraStRoot->AddChild(static_cast<int>(PULT_FRONT_PLACE), static_cast<int>(l + 1), name, {}, {});
    }
    // Only a layer row chosen before the reload is selected again.
    if (bReload && selLayer > 0)
        if (PultObj* pNode = m_pLyraStRoot->findChildPult(static_cast<int>(PULT_FRONT_PLACE), selLayer))
            LyraStList->SelectNode(pNode);
}

// One menu serves both outlines; the view that opened it decides which one is used. With no
// clicked row the root stands in, and the menu offers only adding a new remote. A layer row gets
// the layer commands. A unit row gets attach, remove, device items and the default preset.
void MonCntlConf::UpdPultMenu(QMenu* pMenu)
{
    if (!m_pVlPultConf || pMenu != PultMenu)
        return;
    COutlineView* pView = MenuOpener(pMenu) == LyraStList ? LyraStList : PultList;
    std::shared_ptr<PultObj> pNode = m_pPultRoot;
    const bool bClicked = pView->ClickedRow() >= 0;
    if (bClicked) {
        auto* p = static_cast<PultObj*>(pView->ClickedNode());
        if (!p)
            return;
        pNode = p->Self();
    }
    if (!pNode)
        return;

    if (pNode->iLayer >= 1) {
        const bool bActive = m_pVlPultConf->IsLayerActive(static_cast<uint32_t>(pNode->iPult),
                                                          static_cast<uint32_t>(pNode->iLayer - 1));
        // The item carries the target state in iCmd: 1 when the layer is inactive, so a click
        // turns it on, and 0 otherwise.
        QAction* pActive = AddMenuItem(pMenu, QStringLiteral("Active"), &MonCntlConf::ActLayer,
                                       PultObj::initWithObj(pNode, bActive ? 0 : 1));
        pActive->setCheckable(true);
        pActive->setChecked(bActive);
        pMenu->addSeparator();
        AddMenuItem(pMenu, QStringLiteral("Copy layer"), &MonCntlConf::CopyLayer,
                    PultObj::initWithObj(pNode, 0));
        // Paste is enabled only once a copy is held.
        AddMenuItem(pMenu, QStringLiteral("Paste layer"), &MonCntlConf::PasteLayer,
                    PultObj::initWithObj(pNode, 0))
            ->setEnabled(m_pCopyLayer != nullptr);
        if (pNode->iPult == static_cast<int>(PULT_FRONT_PLACE)) {
            pMenu->addSeparator();
            // "Default All preset" uses a node with layer 0, so DefPre receives a layer of -1
            // instead of a single layer.
            AddMenuItem(pMenu, QStringLiteral("Default preset"), &MonCntlConf::DefPre, pNode);
            AddMenuItem(pMenu, QStringLiteral("Default All preset"), &MonCntlConf::DefPre,
                        PultObj::initWithData(nullptr, static_cast<int>(PULT_FRONT_PLACE), 0));
        }
        return;
    }

    IVlInvent* pInvent = m_Host.GetInvent();
    // The same submenu reads "Attach" for a unit row and "Add new PULT" for the root.
    auto* pAttach = new QMenu(bClicked ? QStringLiteral("Attach") : QStringLiteral("Add new PULT"), pMenu);
    pAttach->setObjectName(QStringLiteral("AvPultMenu"));
    pMenu->addMenu(pAttach);
    // iCmd 0 marks the entry without a device, which leaves the place unattached.
    AddMenuItem(pAttach, VlString2QString(wcPultUnAtt), &MonCntlConf::AddPult,
                PultObj::initWithObj(pNode, 0));
    if (pInvent && pInvent->GetNumDevices() > 0)
        pAttach->addSeparator();
    for (uint32_t i = 0; pInvent && i < pInvent->GetNumDevices(); ++i) {
        SDevInfo* pDev = pInvent->GetDeviceByIndex(i);
        if (!pDev || !IsPultType(pDev->devType))
            continue;
        // iCmd 1 marks a device entry. The serial is stored and resolved again when the action
        // runs. The entry is disabled unless the unit's link state is ULS_READY.
        auto pCmd = PultObj::initWithObj(pNode, 1);
        pCmd->sDeviceKey = pDev->serial;
        uint32_t link = 0;
        const bool bReady = m_Host.GetDeviceUnit(pDev, nullptr, &link) && link == ULS_READY;
        AddMenuItem(pAttach,
                    QStringLiteral("%1, ID: %2, SN: %3")
                        .arg(VlString2QString(pDev->unitName))
                        .arg(static_cast<uint32_t>(pDev->unitId))
                        .arg(VlString2QString(pDev->serial)),
                    &MonCntlConf::AddPult, pCmd)
            ->setEnabled(bReady);
    }
    if (!bClicked)
        return;

    AddMenuItem(pMenu, QStringLiteral("Remove"), &MonCntlConf::RemPult, pNode);
    // Rename, Change ID, Identify and LED intensity are added only when the row's serial resolves
    // to a ready remote with a parameter interface.
    SDevInfo* pDev = DeviceBySerial(QString2VlString(pNode->nsSN));
    IVlParams* pUnit = nullptr;
    uint32_t link = 0;
    if (pDev && IsPultType(pDev->devType) && m_Host.GetDeviceUnit(pDev, &pUnit, &link) && link == ULS_READY &&
        pUnit) {
        AddMenuItem(pMenu, QStringLiteral("Rename"), &MonCntlConf::RenPult, pNode);
        AddMenuItem(pMenu, QStringLiteral("Change ID"), &MonCntlConf::ChangePultID, pNode);
        auto pIdent = PultObj::initWithObj(pNode, 0);
        pIdent->sDeviceKey = pDev->serial;
        AddMenuItem(pMenu, QStringLiteral("Identify"), &MonCntlConf::Identify, pIdent);
        AddLedMenu(pMenu, pNode, pDev, pUnit);
    }
    pMenu->addSeparator();
    AddMenuItem(pMenu, QStringLiteral("Default preset"), &MonCntlConf::DefPre, pNode);
}

// Nothing is added if the LED parameter is missing, has no labels, or CheckCaps rejects its
// default value. Otherwise there is one checkable entry for each value 0..max, with the value
// packed into iCmd shifted left by 16: v=2 gives 0x20000.
void MonCntlConf::AddLedMenu(QMenu* pMenu, const std::shared_ptr<PultObj>& pNode, SDevInfo* pDev,
                             IVlParams* pUnit)
{
    uint32_t index = 0;
    PARAM_DEF def;
    if (pUnit->GetParamIndex(kPidLedIntensity, 0, &index) != PR_DONE ||
        pUnit->GetParamDef(index, &def) != PR_DONE || !def.labels ||
        ParamUnavailable(pUnit->CheckCaps(index, def.def, 0)))
        return;
    // If the read fails, current stays -1 and no entry is checked.
    float current = -1.0f;
    pUnit->GetParam(index, &current, nullptr);
    auto* pSub = new QMenu(QStringLiteral("LED intensity"), pMenu);
    pSub->setObjectName(QStringLiteral("LedIntMenu"));
    pMenu->addMenu(pSub);
    const int last = static_cast<int>(def.max);
    for (int v = 0; v <= last; ++v) {
        auto pCmd = PultObj::initWithObj(pNode, static_cast<int64_t>(v) << 16);
        pCmd->sDeviceKey = pDev->serial;
        QAction* pItem = AddMenuItem(pSub, VlString2QString(def.labels[v]), &MonCntlConf::LedInt, pCmd);
        pItem->setCheckable(true);
        pItem->setChecked(v == static_cast<int>(current));
    }
}

// A device entry whose serial no longer resolves ends up with an empty key, the same as the
// "unattached" entry. A root node addresses place -1.
void MonCntlConf::AddPult(QAction* pSender)
{
    std::shared_ptr<PultObj> pNode = RepresentedPult(pSender);
    if (!pNode || !m_pVlGroups)
        return;
    std::wstring key;
    if (pNode->iCmd > 0)
        if (SDevInfo* pDev = DeviceBySerial(pNode->sDeviceKey))
            key = pDev->serial;
    m_pVlGroups->SetMainUnit(key, true, ActionPlace(*pNode));
}

void MonCntlConf::RemPult(QAction* pSender)
{
    std::shared_ptr<PultObj> pNode = RepresentedPult(pSender);
    if (pNode && m_pVlGroups)
        m_pVlGroups->RemovePult(static_cast<uint32_t>(ActionPlace(*pNode)));
}

// The sender is not used. Both rename and change-ID open the cell editor on the clicked row of the
// remote outline.
void MonCntlConf::RenPult(QAction*)
{
    if (PultList->ClickedRow() >= 0)
        PultList->EditCell(PultList->ClickedNode(), QStringLiteral("Name"));
}

void MonCntlConf::ChangePultID(QAction*)
{
    if (PultList->ClickedRow() >= 0)
        PultList->EditCell(PultList->ClickedNode(), QStringLiteral("ID"));
}

void MonCntlConf::Identify(QAction* pSender)
{
    std::shared_ptr<PultObj> pNode = RepresentedPult(pSender);
    SDevInfo* pDev = pNode ? DeviceBySerial(pNode->sDeviceKey) : nullptr;
    if (IGuiParams* pGui = pDev ? m_Host.GetDeviceGui(pDev) : nullptr)
        pGui->Identify(10);
}

// The value is unpacked from bits 16..31 of iCmd, the reverse of AddLedMenu's shift.
void MonCntlConf::LedInt(QAction* pSender)
{
    std::shared_ptr<PultObj> pNode = RepresentedPult(pSender);
    SDevInfo* pDev = pNode ? DeviceBySerial(pNode->sDeviceKey) : nullptr;
    IVlParams* pUnit = nullptr;
    uint32_t index = 0;
    if (!pDev || !m_Host.GetDeviceUnit(pDev, &pUnit, nullptr) || !pUnit ||
        pUnit->GetParamIndex(kPidLedIntensity, 0, &index) != PR_DONE)
        return;
    WriteParam(pUnit, index, static_cast<float>((pNode->iCmd >> 16) & 0xFFFF));
}

void MonCntlConf::DefPre(QAction* pSender)
{
    std::shared_ptr<PultObj> pNode = RepresentedPult(pSender);
    if (!pNode || !m_pVlGroups || !m_pVlPultConf)
        return;
    // The layer passed is iLayer-1, which is -1 for a unit row and for the "Default All" node.
    m_pVlPultConf->SetDefaultSwitches(static_cast<uint32_t>(ActionPlace(*pNode)), pNode->iLayer - 1, -1);
}

void MonCntlConf::ActLayer(QAction* pSender)
{
    std::shared_ptr<PultObj> pNode = RepresentedPult(pSender);
    // iCmd holds the state to set, as chosen when the menu was built.
    if (pNode && m_pVlPultConf)
        m_pVlPultConf->SetLayerActive(static_cast<uint32_t>(pNode->iPult),
                                      static_cast<uint32_t>(pNode->iLayer - 1), pNode->iCmd != 0);
}

void MonCntlConf::CopyLayer(QAction* pSender)
{
    std::shared_ptr<PultObj> pNode = RepresentedPult(pSender);
    if (!pNode || !m_pVlPultConf)
        return;
    uint32_t count = 0;
    // reset takes ownership of the returned buffer and releases any earlier copy. The count is
    // kept only when a buffer came back.
    m_pCopyLayer.reset(m_pVlPultConf->CopyLayer(static_cast<uint32_t>(pNode->iPult),
                                                static_cast<uint32_t>(pNode->iLayer - 1), &count));
    m_nCopyLayer = m_pCopyLayer ? count : 0;
}

void MonCntlConf::PasteLayer(QAction* pSender)
{
    std::shared_ptr<PultObj> pNode = RepresentedPult(pSender);
    // The copy is kept after pasting, so it can be pasted into further layers.
    if (pNode && m_pVlPultConf && m_pCopyLayer)
        m_pVlPultConf->PasteLayer(static_cast<uint32_t>(pNode->iPult),
                                  static_cast<uint32_t>(pNode->iLayer - 1), m_nCopyLayer, m_pCopyLayer.get());
}
