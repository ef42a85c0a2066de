#include "app/core/net/CDiscoveryReply.h"

#include <cstdint>
#include <regex>

#include "shared/CConversions.h"
#include "shared/VlInvent.h"

namespace {
const std::regex& ReplyPattern()
{
    static const std::regex pattern(
        "^[!:]edev,0,(\\d),(\\d\\d?),'([^']{0,16})','([^']{0,6})',(\\d{1,3}),'([^']{0,16})'\\r$",
        std::regex::ECMAScript);
    return pattern;
}
}  // namespace

bool CDiscoveryReply::IsValidUtf8(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t nMore = 0;
        uint32_t cp = 0;
        uint32_t minCp = 0;
        if ((c & 0xE0) == 0xC0) {
            nMore = 1, cp = c & 0x1F, minCp = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            nMore = 2, cp = c & 0x0F, minCp = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            nMore = 3, cp = c & 0x07, minCp = 0x10000;
        } else {
            return false;
        }
        if (i + nMore >= n)
            return false;
        for (size_t k = 1; k <= nMore; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < minCp || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += nMore + 1;
    }
    return true;
}

bool CDiscoveryReply::Parse(const char* pData, size_t nCount, SDevInfo* pDevice)
{
    if (!pData || !pDevice)
        return false;
    try {
        std::cmatch m;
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
