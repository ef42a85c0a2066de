#pragma once
// The exported entry points of the four libraries: a factory and a version text each
// ("5.8.1.6"). Nothing else crosses a library boundary except the interfaces these return.
// The factories return a new object owned by the caller, or null when it cannot be made.
#include <string>

#include "shared/VlExport.h"
#include "shared/VlRoots.h"
#include "shared/VlUnit.h"

// bNetwork: a network or Thunderbolt unit (true) or a serial unit; devType: its pwcDevType name.
VL_EXPORT CUnitMaster* VlUnitMain(bool bNetwork, std::wstring devType);
VL_EXPORT const char* VlUnitVersion();

VL_EXPORT CGuiMaster* VlGuiMain();
VL_EXPORT const char* VlGuiVersion();

VL_EXPORT CEuConMaster* VlEuConMain();
VL_EXPORT const char* VlEuConVersion();

VL_EXPORT CMidiMaster* VlMidiMain();
VL_EXPORT const char* VlMidiVersion();
