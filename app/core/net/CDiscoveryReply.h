#pragma once
// The one parser of discovery replies, for the reply listener and the Thunderbolt client alike:
//   [!:]edev,0,<flag>,<unit ID>,'<name>','<type>',<field 5>,'<serial>'<CR>
// matched against the whole datagram. The quoted texts are UTF-8 with byte limits (16, 6, 16);
// a reply whose texts are not well-formed UTF-8 is refused like one that does not match.
#include <cstddef>
#include <string>

struct SDevInfo;

class CDiscoveryReply {
public:
    // Fills protocol flag, unit ID, unit name, device type, field 5 and serial number of
    // *pDevice and leaves its other fields alone. False (nothing written) when the datagram is
    // not a reply.
    static bool Parse(const char* pData, size_t nCount, SDevInfo* pDevice);
    // Well-formed UTF-8: no overlong forms, surrogates or values beyond U+10FFFF.
    static bool IsValidUtf8(const std::string& text);
};
