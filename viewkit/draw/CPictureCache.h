#pragma once
// Pictures of drawings that repeat (shaded boxes, texts), kept by what determines them so that
// the next drawing of the same thing is a copy. Filled by CDrawContext::drawPicture; main
// thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "viewkit/draw/CColor.h"

namespace VSTGUI {

struct CPictureCacheStats {
    uint64_t nHits = 0;
    uint64_t nMisses = 0;
    size_t nPictures = 0;
    size_t nBytes = 0;
};

CPictureCacheStats GetPictureCacheStats();
// Drops every picture (the counts stay).
void ClearPictureCache();
// The cache keeps at most this many bytes of pictures, dropping the least recently used.
void SetPictureCacheLimit(size_t nBytes);

// Builds the key of a picture from the values that determine it.
class CPictureKey {
public:
    explicit CPictureKey(char cKind) { m_Key.push_back(cKind); }

    template <typename T>
    CPictureKey& add(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        m_Key.append(reinterpret_cast<const char*>(&value), sizeof(T));
        return *this;
    }
    CPictureKey& add(const CColor& color)
    {
        const uint8_t a[4] = {color.red, color.green, color.blue, color.alpha};
        m_Key.append(reinterpret_cast<const char*>(a), 4);
        return *this;
    }
    // With its length, so that no two lists of texts give the same key.
    CPictureKey& add(const std::string& text)
    {
        add(static_cast<uint32_t>(text.size()));
        m_Key += text;
        return *this;
    }
    const std::string& str() const { return m_Key; }

private:
    std::string m_Key;
};

}  // namespace VSTGUI
