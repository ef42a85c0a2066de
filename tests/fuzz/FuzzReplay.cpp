// Replays a fuzz target without libFuzzer, so any compiler builds it and ctest runs it (with the
// sanitizers in their own build): first every seed file, then a fixed batch from a fixed seed,
// each input either random bytes or a seed with bytes changed, cut, doubled or spliced. The same
// inputs every run; a failing check aborts, as under libFuzzer.
//
//   <target>_replay [--count N] [--max-size N] [seed file or folder]...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

bool ReadFile(const std::filesystem::path& path, std::vector<Bytes>& vSeeds)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    vSeeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Files of a folder in name order, so the batch does not depend on the file system.
bool ReadSeeds(const std::filesystem::path& path, std::vector<Bytes>& vSeeds)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec))
        return ReadFile(path, vSeeds);
    std::vector<std::filesystem::path> vFiles;
    for (const auto& entry : std::filesystem::directory_iterator(path, ec))
        if (entry.is_regular_file())
            vFiles.push_back(entry.path());
    std::sort(vFiles.begin(), vFiles.end());
    for (const auto& file : vFiles)
        if (!ReadFile(file, vSeeds))
            return false;
    return !ec;
}

Bytes RandomBytes(std::mt19937& rng, size_t nMax)
{
    Bytes v(rng() % (nMax + 1));
    for (uint8_t& b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

// One seed changed the way a mutating fuzzer would: a few bytes replaced (often by a boundary
// value), a cut, a repeated piece, or a splice with another seed.
Bytes Mutate(std::mt19937& rng, const std::vector<Bytes>& vSeeds, size_t nMax)
{
    Bytes v = vSeeds[rng() % vSeeds.size()];
    static constexpr uint8_t kEdges[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, '\n', ';', '='};
    switch (rng() % 4) {
    case 0:
        for (uint32_t n = rng() % 4 + 1; n > 0 && !v.empty(); --n)
            v[rng() % v.size()] = rng() % 2 ? static_cast<uint8_t>(rng()) : kEdges[rng() % sizeof kEdges];
        break;
    case 1: v.resize(v.empty() ? 0 : rng() % v.size()); break;
    case 2:
        if (!v.empty()) {
            const size_t nFrom = rng() % v.size();
            const size_t nLen = rng() % (v.size() - nFrom) + 1;
            const Bytes piece(v.begin() + static_cast<std::ptrdiff_t>(nFrom),
                              v.begin() + static_cast<std::ptrdiff_t>(nFrom + nLen));
            v.insert(v.begin() + static_cast<std::ptrdiff_t>(rng() % (v.size() + 1)), piece.begin(),
                     piece.end());
        }
        break;
    default: {
        const Bytes& other = vSeeds[rng() % vSeeds.size()];
        v.resize(v.empty() ? 0 : rng() % v.size());
        v.insert(v.end(),
                 other.begin() + static_cast<std::ptrdiff_t>(other.empty() ? 0 : rng() % other.size()),
                 other.end());
        break;
    }
    }
    if (v.size() > nMax)
        v.resize(nMax);
    return v;
}

void Run(const Bytes& v)
{
    // Exactly the input's size, so a read past it meets the sanitizer.
    std::unique_ptr<uint8_t[]> p(new uint8_t[v.size() ? v.size() : 1]);
    if (!v.empty())
        std::memcpy(p.get(), v.data(), v.size());
    LLVMFuzzerTestOneInput(p.get(), v.size());
}

}  // namespace

int main(int argc, char** argv)
{
    uint32_t nCount = 2000;
    size_t nMaxSize = 512;
    std::vector<Bytes> vSeeds;
    for (int i = 1; i < argc; ++i) {
        const std::string sArg = argv[i];
        if ((sArg == "--count" || sArg == "--max-size") && i + 1 < argc) {
            const unsigned long n = std::strtoul(argv[++i], nullptr, 10);
            if (sArg == "--count")
                nCount = static_cast<uint32_t>(n);
            else
                nMaxSize = n;
        } else if (!ReadSeeds(sArg, vSeeds)) {
            std::fprintf(stderr, "cannot read seeds from %s\n", sArg.c_str());
            return 2;
        }
    }
    for (const Bytes& v : vSeeds)
        Run(v);
    std::mt19937 rng(20261213u);
    for (uint32_t i = 0; i < nCount; ++i)
        Run(!vSeeds.empty() && rng() % 2 ? Mutate(rng, vSeeds, nMaxSize) : RandomBytes(rng, nMaxSize));
    std::printf("%zu seeds and %u generated inputs replayed\n", vSeeds.size(), nCount);
    return 0;
}
