/*
 * Encodes and decodes link frames. PutU32 and GetU32 write and read 32-bit values as little-endian
 * bytes by shifting, so the wire layout does not depend on the host's byte order. EncodeLinkFrame
 * lays out the count, the method and the length-prefixed arguments. DecodeLinkFrame checks one
 * buffered frame against the method's signature, and fills msg and advances nPos only when the
 * whole frame matches.
 */
#include "platform/servicelink/LinkFrame.h"

#include <cstring>

#include "shared/CConversions.h"

namespace {

void PutU32(std::string& s, uint32_t n)
{
    // Lowest byte first: 0x01020304 becomes 04 03 02 01.
    const char a[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    s.append(a, 4);
}

uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

uint32_t SLinkMessage::Number(size_t nArg) const
{
    // An index past the end, or an argument that is not exactly 4 bytes, reads as 0, the same as a
    // real zero.
    if (nArg >= m_vArgs.size() || m_vArgs[nArg].size() != 4)
        return 0;
    return GetU32(reinterpret_cast<const uint8_t*>(m_vArgs[nArg].data()));
}

void SLinkMessage::AddNumber(uint32_t n)
{
    std::string s;
    PutU32(s, n);
    m_vArgs.push_back(std::move(s));
}

std::string EncodeLinkFrame(const SLinkMessage& msg)
{
    // The count covers the 2 method bytes plus 4 length bytes and the content of each argument.
    // One 5-byte text gives 2 + 9 = 11, so the whole frame is 15 bytes.
    size_t nCount = 2;
    for (const std::string& s : msg.m_vArgs)
        nCount += 4 + s.size();
    std::string out;
    out.reserve(4 + nCount);
    PutU32(out, static_cast<uint32_t>(nCount));
    out.push_back(char(msg.m_nMethod));
    out.push_back(char(msg.m_nMethod >> 8));
    for (const std::string& s : msg.m_vArgs) {
        PutU32(out, static_cast<uint32_t>(s.size()));
        out += s;
    }
    return out;
}

eLinkDecode DecodeLinkFrame(const uint8_t* pData, size_t nSize, size_t& nPos, tLinkSignature signature,
                            SLinkMessage& msg)
{
    // nPos is compared with nSize first, so the unsigned subtraction cannot wrap.
    if (nPos > nSize || nSize - nPos < 4)
        return kLinkNeedMore;
    const uint32_t nCount = GetU32(pData + nPos);
    // An oversized count is rejected as soon as its 4 bytes are there, instead of being waited
    // for.
    if (nCount < 2 || nCount > kMaxLinkFrame)
        return kLinkBad;
    if (nSize - nPos - 4 < nCount)
        return kLinkNeedMore;
    const uint8_t* p = pData + nPos + 4;
    const uint8_t* pEnd = p + nCount;
    const uint16_t nMethod = uint16_t(p[0] | p[1] << 8);
    // A missing signature function and an unknown method both make the frame bad.
    const char* pszSignature = signature ? signature(nMethod) : nullptr;
    if (!pszSignature)
        return kLinkBad;
    p += 2;
    SLinkMessage out;
    out.m_nMethod = nMethod;
    // Each signature character takes one argument in order. Block arguments, and any other
    // character, are taken without a content check.
    for (const char* k = pszSignature; *k; ++k) {
        if (pEnd - p < 4)
            return kLinkBad;
        const uint32_t nLen = GetU32(p);
        p += 4;
        // nLen is compared with the remaining byte count before p moves, so p never passes pEnd.
        if (nLen > static_cast<size_t>(pEnd - p))
            return kLinkBad;
        if (*k == kLinkNumber && nLen != 4)
            return kLinkBad;
        if (*k == kLinkText && !CConversions::IsValidUtf8(reinterpret_cast<const char*>(p), nLen))
            return kLinkBad;
        out.m_vArgs.emplace_back(reinterpret_cast<const char*>(p), nLen);
        p += nLen;
    }
    if (p != pEnd)
        return kLinkBad;  // trailing bytes: not the method's signature
    // msg and nPos change only here. On kLinkNeedMore or kLinkBad they keep their values, so the
    // caller can decode again once more bytes arrive.
    msg = std::move(out);
    nPos += 4 + nCount;
    return kLinkFrame;
}
