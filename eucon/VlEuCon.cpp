// The library's two exported entry points.
#include <new>

#include "eucon/EuConMaster.h"
#include "shared/VlLibraries.h"

VL_EXPORT CEuConMaster* VlEuConMain()
{
    return new (std::nothrow) CEuConMasterImpl();
}

VL_EXPORT const char* VlEuConVersion()
{
    return "5.8.1.6";
}
