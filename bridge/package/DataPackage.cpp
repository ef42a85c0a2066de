/*
 * Builds outgoing records and checks received ones. The Build functions reset the record, place
 * the payload with SetPackagePayload and then fill the header words. IsPackageIntact combines the
 * shape check with ComputeCheckWord.
 */
#include "bridge/package/DataPackage.h"

#include <algorithm>

void ResetPackage(SDataPackage& pkg)
{
    std::memset(pkg.m_aBytes, 0, kPackageHeaderSize);
    std::memset(pkg.Payload(), kPackageFill, kPackageMaxPayload);
    pkg.SetWordCount(kPackageMinWords);
}

size_t SetPackagePayload(SDataPackage& pkg, const uint8_t* pData, size_t n)
{
    if (pData == nullptr)
        n = 0;
    n = std::min(n, kPackageMaxPayload);
    if (n > 0)
        std::memcpy(pkg.Payload(), pData, n);
    // The payload is rounded up to whole words on top of the 4 header words: 5 bytes give 6 words
    // and a length of 21, and 2032 bytes give 512 words and a length of 2048.
    pkg.SetWordCount(static_cast<uint32_t>((n + 3) / 4 + kPackageMinWords));
    const uint16_t nLength = static_cast<uint16_t>(kPackageHeaderSize + n);
    std::memcpy(pkg.m_aBytes + 2, &nLength, sizeof(nLength));
    return n;
}

void BuildUnconfirmedPackage(SDataPackage& pkg, uint32_t nPort, const uint8_t* pData, size_t n)
{
    ResetPackage(pkg);
    const size_t nTaken = SetPackagePayload(pkg, pData, n);
    pkg.SetWord0((uint64_t(nPort & 0xFFFF) << 48) + 0x700000000ull +
                 (uint64_t(kPackageHeaderSize + nTaken) << 16) + 0xFFFF);
    pkg.SetWord1(0);
}

void BuildConfirmedPackage(SDataPackage& pkg, ePackageSubCode eSubCode, uint16_t nSequence,
                           uint16_t nAcknowledge, const uint8_t* pData, size_t n)
{
    ResetPackage(pkg);
    const size_t nTaken = SetPackagePayload(pkg, pData, n);
    // The type goes above the 3-bit sub-code: confirmed (1) with kSubCodeData (7) gives 15, which
    // lands at bits 32-37.
    const uint64_t nKind = uint64_t(kPackageConfirmed) << 3 | eSubCode;
    pkg.SetWord0((nKind << 32) + (uint64_t(kPackageHeaderSize + nTaken) << 16));
    pkg.SetWord1(uint64_t(nAcknowledge) << 16 | nSequence);
    // Word 1 is complete before the sum is taken, and the check-word slot counts as 0, so OR-ing
    // the check word in afterwards keeps the sum right.
    if (eSubCode == kSubCodeClose)
        pkg.SetWord1(pkg.Word1() | uint64_t(ComputeCheckWord(pkg)) << 32);
}

uint32_t ComputeCheckWord(const SDataPackage& pkg)
{
    const uint32_t nWords = std::min(pkg.WordCount(), kPackageMaxWords);
    uint32_t nSum = 0;
    for (uint32_t i = 0; i < nWords; ++i) {
        if (i == 3)
            continue;  // the check word itself counts as 0
        uint32_t nWord;
        std::memcpy(&nWord, pkg.m_aBytes + 4 * i, sizeof(nWord));
        nSum += nWord;
    }
    // This relies on unsigned wrap-around: adding the result to the other words' sum gives 0
    // modulo 2^32.
    return 0u - nSum;
}

bool IsPackageWellFormed(const SDataPackage& pkg)
{
    const uint32_t nWords = pkg.WordCount();
    const uint32_t nLength = pkg.Length();
    // With 6 words the length may run from 16 to 24; a length of 25 fails.
    return nWords >= kPackageMinWords && nWords <= kPackageMaxWords && nLength >= kPackageHeaderSize &&
           nLength <= std::min<uint32_t>(kPackageDataSize, 4 * nWords);
}

bool IsPackageIntact(const SDataPackage& pkg)
{
    return IsPackageWellFormed(pkg) && ComputeCheckWord(pkg) == pkg.CheckWord();
}
