/*
 * Derives endpoint IDs from 32-bit FNV-1a hashes of "client:port" names, masked to 31 bits.
 */
#include "platform/midi/MidiUniqueId.h"

#include <map>

namespace {

// FNV-1a, 32 bits.
uint32_t Fnv1a(const std::string& sText)
{
    uint32_t nHash = 2166136261u;
    for (unsigned char c : sText) {
        nHash ^= c;
        nHash *= 16777619u;
    }
    return nHash;
}

int32_t HashToId(const std::string& sKey)
{
    const uint32_t nId = Fnv1a(sKey) & 0x7FFFFFFFu;
    // The mask keeps IDs non-negative; a masked hash of 0 becomes 1 so no ID is 0.
    return nId == 0 ? 1 : static_cast<int32_t>(nId);
}

}  // namespace

int32_t MidiUniqueId(const std::string& sClient, const std::string& sPort)
{
    return HashToId(sClient + ":" + sPort);
}

void AssignMidiUniqueIds(std::vector<MIDI_ENDPOINT>& vEndpoints)
{
    std::map<std::string, unsigned> mSeen;
    for (MIDI_ENDPOINT& ep : vEndpoints) {
        const std::string sKey = ep.Name();
        // The rank counts earlier entries with the same name, so a third duplicate hashes
        // "name#3".
        const unsigned nRank = ++mSeen[sKey];
        ep.id = nRank == 1 ? HashToId(sKey) : HashToId(sKey + "#" + std::to_string(nRank));
    }
}
