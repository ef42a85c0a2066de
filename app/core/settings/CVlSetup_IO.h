#pragma once
// Little-endian fields of the settings file and of unit settings records on a CVlStream.
// Writers return the stream's own result (0x80070005 for a short write); readers return false
// when fewer bytes than asked were there. Texts are 16-bit code units: the low 16 bits of each
// element of the wide string.
#include <cstdint>
#include <cstring>
#include <string>

#include "app/core/settings/CVlStream.h"

namespace VlSetupIO {

// The program name a settings file starts with.
inline constexpr wchar_t swcProgramName[] = L"Velmar";

inline tVlResult WriteBytes(CVlStream* pStream, const void* pData, uint32_t nCount)
{
    if (nCount == 0)
        return VL_OK;
    return pStream->Write(pData, nCount, nullptr);
}

inline tVlResult WriteU8(CVlStream* pStream, uint8_t nValue)
{
    return WriteBytes(pStream, &nValue, 1);
}

inline tVlResult WriteU16(CVlStream* pStream, uint16_t nValue)
{
    const uint8_t ab[2] = {static_cast<uint8_t>(nValue), static_cast<uint8_t>(nValue >> 8)};
    return WriteBytes(pStream, ab, 2);
}

inline tVlResult WriteU32(CVlStream* pStream, uint32_t nValue)
{
    const uint8_t ab[4] = {static_cast<uint8_t>(nValue), static_cast<uint8_t>(nValue >> 8),
                           static_cast<uint8_t>(nValue >> 16), static_cast<uint8_t>(nValue >> 24)};
    return WriteBytes(pStream, ab, 4);
}

inline tVlResult WriteF32(CVlStream* pStream, float fValue)
{
    uint32_t nBits = 0;
    std::memcpy(&nBits, &fValue, 4);
    return WriteU32(pStream, nBits);
}

// The first nCount elements of text as 16-bit units (the caller has checked the length).
inline tVlResult WriteUnits(CVlStream* pStream, const std::wstring& text, uint32_t nCount)
{
    for (uint32_t i = 0; i < nCount; ++i) {
        const tVlResult r = WriteU16(pStream, static_cast<uint16_t>(static_cast<uint32_t>(text[i])));
        if (r != VL_OK)
            return r;
    }
    return VL_OK;
}

inline bool ReadBytes(CVlStream* pStream, void* pBuffer, uint32_t nCount)
{
    if (nCount == 0)
        return true;
    uint32_t nRead = 0;
    return pStream->Read(pBuffer, nCount, &nRead) == VL_OK && nRead == nCount;
}

inline bool ReadU8(CVlStream* pStream, uint8_t* pValue)
{
    return ReadBytes(pStream, pValue, 1);
}

inline bool ReadU16(CVlStream* pStream, uint16_t* pValue)
{
    uint8_t ab[2] = {};
    if (!ReadBytes(pStream, ab, 2))
        return false;
    *pValue = static_cast<uint16_t>(ab[0] | (ab[1] << 8));
    return true;
}

inline bool ReadU32(CVlStream* pStream, uint32_t* pValue)
{
    uint8_t ab[4] = {};
    if (!ReadBytes(pStream, ab, 4))
        return false;
    *pValue = static_cast<uint32_t>(ab[0]) | (static_cast<uint32_t>(ab[1]) << 8) |
              (static_cast<uint32_t>(ab[2]) << 16) | (static_cast<uint32_t>(ab[3]) << 24);
    return true;
}

inline bool ReadF32(CVlStream* pStream, float* pValue)
{
    uint32_t nBits = 0;
    if (!ReadU32(pStream, &nBits))
        return false;
    std::memcpy(pValue, &nBits, 4);
    return true;
}

// Moves the position by nCount bytes; false when that passes the end.
inline bool Skip(CVlStream* pStream, uint32_t nCount)
{
    const uint64_t nTarget = static_cast<uint64_t>(pStream->GetPosition()) + nCount;
    if (nTarget > pStream->GetSize() || nTarget > 0x7FFFFFFFu)
        return false;
    return pStream->Seek(static_cast<int32_t>(nTarget), CVlStream::SEEK_ORIGIN_SET, nullptr) == VL_OK;
}

inline bool SeekTo(CVlStream* pStream, uint32_t nPosition)
{
    if (nPosition > 0x7FFFFFFFu)
        return false;
    return pStream->Seek(static_cast<int32_t>(nPosition), CVlStream::SEEK_ORIGIN_SET, nullptr) == VL_OK;
}

// A fixed text field of nBytes bytes: the units up to the first 0, the rest of the field skipped.
inline bool ReadTextField(CVlStream* pStream, uint32_t nBytes, std::wstring* pText)
{
    pText->clear();
    bool bEnded = false;
    for (uint32_t i = 0; i + 2 <= nBytes; i += 2) {
        uint16_t nUnit = 0;
        if (!ReadU16(pStream, &nUnit))
            return false;
        if (nUnit == 0)
            bEnded = true;
        else if (!bEnded)
            pText->push_back(static_cast<wchar_t>(nUnit));
    }
    return true;
}

}  // namespace VlSetupIO
