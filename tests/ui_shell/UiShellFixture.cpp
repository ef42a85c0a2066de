#include "tests/ui_shell/UiShellFixture.h"

// The private store folder of this binary is set once, before anything opens the store, by
// the main-window doubles linked in (tests/core_mainwin/MainWinDoubles.cpp): the core keeps one
// store object for the process, so the folder cannot change between tests.

void UiShellFixture::ClearStore()
{
    const std::unique_ptr<QSettings> pSettings(NewVlPreferences());
    pSettings->clear();
    pSettings->sync();
}
