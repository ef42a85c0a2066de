// The library's two exported entry points.
#include <new>

#include "midi/MidiMaster.h"
#include "shared/VlLibraries.h"

VL_EXPORT CMidiMaster* VlMidiMain()
{
    try {
        return new CMidiMasterImpl();
    } catch (...) {
        return nullptr;
    }
}

VL_EXPORT const char* VlMidiVersion()
{
    return "5.8.1.6";
}
