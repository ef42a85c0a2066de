/*
 * Keeps rendered pictures in one process-wide map from key strings to images. Each picture carries
 * a use stamp from a clock that advances on every hit and every keep. The stats track the bytes
 * held. Each keep, and each change of limit, trims the map while it is over the limit by dropping
 * the older half of the entries, round after round.
 */
#include "viewkit/draw/CPictureCache.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "viewkit/draw/VkDrawQt.h"

namespace VSTGUI {

namespace {

struct SPicture {
    QImage image;
    uint64_t nLastUse = 0;
};

struct SPictureStore {
    std::unordered_map<std::string, SPicture> map;
    CPictureCacheStats stats;
    uint64_t nClock = 0;
    // Enough for every distinct box and text of many units at scale 2.
    size_t nLimit = size_t(96) << 20;

    // Drops the least recently used half of the pictures (by count) until under the limit.
    void trim()
    {
        // Each round removes at least the median entry, so the loop ends, at the latest with an
        // empty map.
        while (stats.nBytes > nLimit && !map.empty()) {
            std::vector<uint64_t> vUses;
            vUses.reserve(map.size());
            for (const auto& [key, picture] : map)
                vUses.push_back(picture.nLastUse);
            // The median use stamp. With six distinct stamps 1 to 6, nth_element puts 4 at index
            // 3, and entries stamped 4 or less go, four of the six.
            auto mid = vUses.begin() + static_cast<std::ptrdiff_t>(vUses.size() / 2);
            std::nth_element(vUses.begin(), mid, vUses.end());
            const uint64_t nOldest = *mid;
            for (auto it = map.begin(); it != map.end();) {
                if (it->second.nLastUse <= nOldest) {
                    stats.nBytes -= static_cast<size_t>(it->second.image.sizeInBytes());
                    it = map.erase(it);
                } else
                    ++it;
            }
            stats.nPictures = map.size();
        }
    }
};

SPictureStore& Store()
{
    static SPictureStore store;
    return store;
}

}  // namespace

QImage FindPicture(const std::string& key)
{
    SPictureStore& s = Store();
    auto it = s.map.find(key);
    if (it == s.map.end()) {
        ++s.stats.nMisses;
        return QImage();
    }
    ++s.stats.nHits;
    // A hit refreshes the stamp, so trim treats the picture as recently used.
    it->second.nLastUse = ++s.nClock;
    return it->second.image;
}

void KeepPicture(const std::string& key, const QImage& image)
{
    SPictureStore& s = Store();
    // operator[] makes an empty entry for a new key. Its null image counts 0 bytes, so the
    // subtraction only takes off the size of an image being replaced.
    SPicture& p = s.map[key];
    s.stats.nBytes -= static_cast<size_t>(p.image.sizeInBytes());
    p.image = image;
    p.nLastUse = ++s.nClock;
    s.stats.nBytes += static_cast<size_t>(image.sizeInBytes());
    s.stats.nPictures = s.map.size();
    // The picture just kept has the newest stamp and goes last, but it is still dropped if it
    // alone exceeds the limit.
    s.trim();
}

CPictureCacheStats GetPictureCacheStats()
{
    return Store().stats;
}

void ClearPictureCache()
{
    SPictureStore& s = Store();
    s.map.clear();
    s.stats.nPictures = 0;
    s.stats.nBytes = 0;
}

void SetPictureCacheLimit(size_t nBytes)
{
    Store().nLimit = nBytes;
    Store().trim();
}

}  // namespace VSTGUI
