/*
 * Matches a whole datagram against one regex and copies its six captured fields into the device
 * record. It writes only after all three quoted texts pass the UTF-8 check, so a refused reply
 * leaves the record untouched.
 */
#include "app/core/net/CDiscoveryReply.h"

#include <cstdint>
#include <regex>

#include "shared/CConversions.h"
#include "shared/VlInvent.h"

namespace {
const std::regex& ReplyPattern()
{
    // A function-local static, built once on first use and shared by every later call.
    static const std::regex pattern(
        "^[!:]edev,0,(\\d),(\\d\\d?),'([^']{0,16})','([^']{0,6})',(\\d{1,3}),'([^']{0,16})'\\r$",
        std::regex::ECMAScript);
    return pattern;
}
}  // namespace

bool CDiscoveryReply::IsValidUtf8(const std::string& text)
{
    return CConversions::IsValidUtf8(text.data(), text.size());
}

bool CDiscoveryReply::Parse(const char* pData, size_t nCount, SDevInfo* pDevice)
{
    if (!pData || !pDevice)
        return false;
    try {
        std::cmatch m;
        // regex_match covers the range [pData, pData+nCount), so the entire datagram, including
        // its final CR, must fit the pattern; any trailing byte makes it fail.
        if (!std::regex_match(pData, pData + nCount, m, ReplyPattern()))
            return false;
        const std::string name = m[3].str();
        const std::string type = m[4].str();
        const std::string serial = m[6].str();
        if (!IsValidUtf8(name) || !IsValidUtf8(type) || !IsValidUtf8(serial))
            return false;
        pDevice->protocol = std::stoi(m[1].str());
        pDevice->unitId = std::stoi(m[2].str());
        pDevice->unitName = CConversions::String2WString(name);
        pDevice->devType = CConversions::String2WString(type);
        pDevice->field5 = std::stoi(m[5].str());
        pDevice->serial = CConversions::String2WString(serial);
        return true;
    } catch (...) {
        return false;
    }
}
