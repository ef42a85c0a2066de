#include "midi/ModeMappers.h"

IMidiMapper* CreateModeMapper(MIDI_COMP_MODE eMode)
{
    // The "ProTools PRE" and "Mackie C4" mappers are not part of this build yet.
    (void)eMode;
    return nullptr;
}
