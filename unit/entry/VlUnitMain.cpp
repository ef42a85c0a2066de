// The two entry points of libVlUnit.
#include "shared/VlLibraries.h"
#include "unit/entry/UnitMaster.h"

VL_EXPORT CUnitMaster* VlUnitMain(bool bNetwork, std::wstring devType)
{
    // Any exception while building the record becomes a null return, so no exception leaves the
    // exported entry point.
    try {
        return new CUnitMaster(bNetwork, devType);
    } catch (...) {
        return nullptr;
    }
}

VL_EXPORT const char* VlUnitVersion()
{
    return "5.8.1.6";
}
