// Group formats and speaker roles: the format outline's folders with the formats in them.
// The role table, the format and role menus and their actions are still to come: their
// builders below are the places to fill.
#include "app/ui/monconf/MonCntlConf.h"
#include "platform/qt/VlQtStrings.h"

std::vector<SViewColumn> MonCntlRoleColumns()
{
    return {{QStringLiteral("Chan"), QStringLiteral("Channel"), false, 70},
            {QStringLiteral("Role"), QStringLiteral("Role"), false, 140},
            {QStringLiteral("ChRole"), QStringLiteral("Short"), false, 70}};
}

void MonCntlConf::UpdFormatView(bool)
{
    if (!m_pVlGroups)
        return;
    if (!m_pFrmtRoot) {
        m_pFrmtRoot = GroupObj::initWithData(nullptr, 0, {}, {}, {});
        FrmtList->Model()->SetRoot(m_pFrmtRoot);
    }
    const std::shared_ptr<GroupObj> pPreset =
        m_pFrmtRoot->AddChild(1, QStringLiteral("Preset formats"), {}, {});
    const std::shared_ptr<GroupObj> pCustom =
        m_pFrmtRoot->AddChild(2, QStringLiteral("Custom formats"), {}, {});
    uint32_t count = 0;
    const CHAN_FRM* pFormats = m_pVlGroups->GetFormats(&count);
    for (uint32_t i = 0; pFormats && i < count; ++i) {
        GroupObj* pFolder = pFormats[i].code >= FORMAT_CUSTOM_BASE ? pCustom.get() : pPreset.get();
        pFolder->AddChild(pFormats[i].code, VlString2QString(pFormats[i].name), {}, {});
    }
    // Formats that are gone leave their folder.
    for (GroupObj* pFolder : {pPreset.get(), pCustom.get()})
        for (int i = pFolder->ChildCount() - 1; i >= 0; --i) {
            bool bFound = false;
            for (uint32_t k = 0; pFormats && k < count && !bFound; ++k)
                bFound = pFormats[k].code == pFolder->GroupChild(i)->nGrID;
            if (!bFound)
                pFolder->RemoveChildAt(i);
        }
    FrmtList->Model()->ReloadData();
}

void MonCntlConf::UpdRoleList(uint32_t)
{
    RoleListContents().clear();
    RoleList->Model()->ReloadData();
}

void MonCntlConf::UpdGroupFormatMenu(QMenu*) {}

void MonCntlConf::UpdRoleMenu(QMenu*) {}
