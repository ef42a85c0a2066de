#pragma once
// Makes the mapper of a mode for a new engine; the engine owns it. Null for an unknown mode.
#include "midi/IMidiMapper.h"

IMidiMapper* CreateModeMapper(MIDI_COMP_MODE eMode);
