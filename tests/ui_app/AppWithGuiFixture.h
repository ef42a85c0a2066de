#pragma once
// The delegate with the application's own GUI root (its main-window editor and sections) over
// emulated units; MIDI and EuCon stay off unless a test switches EuCon on.
#include <memory>

#include "app/profile/model/CProfileManager.h"
#include "app/ui/monconf/MonCntlConf.h"
#include "gui/host/GuiMaster.h"
#include "gui/host/VstEditor.h"
#include "gui/monitor/MonView.h"
#include "tests/ui_app/AppWithUnitsFixture.h"

class AppWithGuiFixture : public AppWithUnitsFixture {
protected:
    // bEuConRoot: the real EuCon root, started only by EnableEuCon.
    void LaunchWithGui(bool bEuConRoot = false)
    {
        AppDelegate::SEnv env = MakeEnv();
        env.core.fnGuiFactory = nullptr;
        if (bEuConRoot)
            env.core.fnEuConFactory = nullptr;
        m_pDelegate = std::make_unique<AppDelegate>(std::move(env));
        m_pDelegate->WillFinishLaunching();
        m_pDelegate->DidFinishLaunching();
    }
    CProfileManager* Prof() const { return m_pDelegate->GetMainWindow()->GetProfileManager(); }
    CVstEditor* Editor() const
    {
        auto* pGui = dynamic_cast<CVlGuiMaster*>(m_pDelegate->GetMainWindow()->GetGuiMaster());
        return pGui ? pGui->GetEditor() : nullptr;
    }
    CMonView* MonitorSection() const
    {
        CVstEditor* pEd = Editor();
        return pEd ? dynamic_cast<CMonView*>(pEd->GetSection(SECTION_MONITOR)) : nullptr;
    }
    // The profile editor, opened as the user does from the Window menu.
    MonCntlConf* OpenProfileEditor()
    {
        QAction* pEntry = MenuEntry(QStringLiteral("Monitor Profile..."));
        if (!pEntry)
            return nullptr;
        pEntry->trigger();
        auto* pConf = qobject_cast<MonCntlConf*>(m_pDelegate->GetProfileEditor());
        return pConf && pConf->isVisible() ? pConf : nullptr;
    }
};
