#pragma once
// Unique IDs for MIDI endpoints. The sequencer has none of its own, so an endpoint is named by
// a hash of "client name:port name": positive, 31 bits, never 0 (and so never -1), the same on
// every run and machine, so saved choices survive restarts and re-plugging.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/midi/IMidiClient.h"

int32_t MidiUniqueId(const std::string& sClient, const std::string& sPort);

// Gives each endpoint of the list (in service order) its ID. Endpoints that share
// "client:port" (two identical devices) are told apart by their rank: the second is hashed as
// "client:port#2", and so on.
void AssignMidiUniqueIds(std::vector<MIDI_ENDPOINT>& vEndpoints);
