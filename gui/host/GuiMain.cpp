// The library's two entry points.
#include <new>

#include "gui/host/GuiMaster.h"
#include "shared/VlLibraries.h"

VL_EXPORT CGuiMaster* VlGuiMain()
{
    return new (std::nothrow) CVlGuiMaster();
}

VL_EXPORT const char* VlGuiVersion()
{
    return "5.8.1.6";
}
