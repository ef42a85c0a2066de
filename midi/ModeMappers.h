#pragma once
// Makes the mapper of a mode for a new engine; the engine owns it. Null for a mode without a
// mapper in this build: the engine then runs that mode without one (no MIDI is interpreted).
#include "midi/IMidiMapper.h"

IMidiMapper* CreateModeMapper(MIDI_COMP_MODE eMode);
