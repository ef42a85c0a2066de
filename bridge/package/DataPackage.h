#pragma once
// One Thunderbolt package: the 2052-byte record that the driver's slots hold, its write method
// takes and both package streams build and read. Little-endian, no padding: 16 header bytes,
// up to 2032 payload bytes, then the count of 32-bit words that make up the package.
//
// Header word 0: marker (bits 0-15), length incl. header (16-31), sub-code (32-34), type (35-37),
// port (48-63). Word 1: sequence (0-15), acknowledge (16-31), check word (32-63). The check word
// makes the first wordCount words sum to 0 modulo 2^32.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "packages are read in place as little-endian");

constexpr size_t kPackageSize = 2052;
constexpr size_t kPackageHeaderSize = 16;
constexpr size_t kPackageDataSize = 2048;  // the counted words' area
constexpr size_t kPackageMaxPayload = 2032;
constexpr uint32_t kPackageMinWords = 4;
constexpr uint32_t kPackageMaxWords = 512;
constexpr uint8_t kPackageFill = 0xAA;  // payload bytes past the payload

enum ePackageType : uint8_t {
    kPackageUnconfirmed = 0,
    kPackageConfirmed = 1
};
enum ePackageSubCode : uint8_t {
    kSubCodeClose = 0,
    kSubCodeOpen = 1,
    kSubCodeData = 7
};

struct SDataPackage {
    uint8_t m_aBytes[kPackageSize];

    uint64_t Word0() const { return Load<uint64_t>(0); }
    uint64_t Word1() const { return Load<uint64_t>(8); }
    void SetWord0(uint64_t n) { Store<uint64_t>(0, n); }
    void SetWord1(uint64_t n) { Store<uint64_t>(8, n); }

    uint16_t Length() const { return Load<uint16_t>(2); }
    uint8_t SubCode() const { return m_aBytes[4] & 7; }
    uint8_t Type() const { return (m_aBytes[4] >> 3) & 7; }
    uint16_t Port() const { return Load<uint16_t>(6); }
    uint16_t Sequence() const { return Load<uint16_t>(8); }
    uint16_t Acknowledge() const { return Load<uint16_t>(10); }
    uint32_t CheckWord() const { return Load<uint32_t>(12); }
    uint32_t WordCount() const { return Load<uint32_t>(kPackageDataSize); }
    void SetWordCount(uint32_t n) { Store<uint32_t>(kPackageDataSize, n); }

    const uint8_t* Payload() const { return m_aBytes + kPackageHeaderSize; }
    uint8_t* Payload() { return m_aBytes + kPackageHeaderSize; }
    // Length minus the header; meaningful only for a well-formed package.
    size_t PayloadLength() const { return Length() - kPackageHeaderSize; }

private:
    template <typename T>
    T Load(size_t nOffset) const
    {
        T n;
        std::memcpy(&n, m_aBytes + nOffset, sizeof(T));
        return n;
    }
    template <typename T>
    void Store(size_t nOffset, T n)
    {
        std::memcpy(m_aBytes + nOffset, &n, sizeof(T));
    }
};
static_assert(sizeof(SDataPackage) == kPackageSize);

// A fresh record: header zero, payload area 0xAA, wordCount 4.
void ResetPackage(SDataPackage& pkg);

// Puts n bytes (cut to 2032) at the payload and sets wordCount and length; other header fields
// stay. A null pointer makes an empty package. Returns the bytes taken.
size_t SetPackagePayload(SDataPackage& pkg, const uint8_t* pData, size_t n);

// The datagram to port (its low 16 bits); n must be at most 2032.
void BuildUnconfirmedPackage(SDataPackage& pkg, uint32_t nPort, const uint8_t* pData, size_t n);

// A confirmed package: data (an empty one is an acknowledge), open or close. Only close carries
// a computed check word, the others 0, as the far side expects. n must be at most 2032.
void BuildConfirmedPackage(SDataPackage& pkg, ePackageSubCode eSubCode, uint16_t nSequence,
                           uint16_t nAcknowledge, const uint8_t* pData, size_t n);

// What the check word must be for the first wordCount words to sum to 0. wordCount must be at
// most 512.
uint32_t ComputeCheckWord(const SDataPackage& pkg);

// The only shapes a received package may have: 4 <= wordCount <= 512 and
// 16 <= length <= min(2048, 4 * wordCount). Anything else would read stale or foreign bytes.
bool IsPackageWellFormed(const SDataPackage& pkg);

// Well formed and its check word right.
bool IsPackageIntact(const SDataPackage& pkg);
