/*
 * Turns a mode into a newly allocated mapper of one of two types, or null for any other mode.
 */
#include "midi/ModeMappers.h"

#include "midi/C4MidiMapper.h"
#include "midi/PToolsMapper.h"

IMidiMapper* CreateModeMapper(MIDI_COMP_MODE eMode)
{
    switch (eMode) {
    case MIDI_COMP_PROTOOLS_PRE: return new CPToolsMapper();
    case MIDI_COMP_MACKIE_C4: return new CC4MidiMapper();
    default: return nullptr;
    }
}
