// Feeds arbitrary bytes to the firmware file reader: the scan (one or two runs, by the first
// byte), both runs' records, and the header's release and type checks.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/firmware/FlashFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > (1u << 20))
        return 0;
    const bool bTwoRuns = nSize > 0 && (pData[0] & 1);
    CFlashFile file(std::vector<char>(pData, pData + nSize));
    file.Scan([bTwoRuns](const SFlashHeader& header) {
        (void)ReleaseVersion(header.release);
        (void)FlashFileFits(std::wstring(header.type.begin(), header.type.end()), L"KALO");
        return bTwoRuns ? std::optional<uint32_t>(kFlashSplitAddress) : std::nullopt;
    });
    for (uint32_t run = 0; run < 2; ++run) {
        file.Rewind();
        uint32_t pos = 0;
        std::string line;
        while (file.NextRecord(run, &pos, &line)) {}
    }
    const std::string text(reinterpret_cast<const char*>(pData), nSize);
    (void)ExtSwVer(std::wstring(text.begin(), text.end()), L"cpufw");
    return 0;
}
