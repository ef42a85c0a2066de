// Feeds arbitrary lines to the profile loader's and the import's line readers, with a ready
// main unit, then writes the result and polls the connection step.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/profile/model/CProfileManager.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/support/CFakeVlParams.h"

namespace {

// Splits at LF as the loader's file reader does (CR stays in the line).
template <typename Fn>
void EachLine(const uint8_t* pData, size_t nSize, Fn&& fn)
{
    std::string line;
    for (size_t i = 0; i < nSize; ++i) {
        if (pData[i] == '\n') {
            fn(line.c_str());
            line.clear();
        } else {
            line += static_cast<char>(pData[i]);
        }
    }
    if (!line.empty())
        fn(line.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > (1u << 16))
        return 0;
    CFakeVlInvent invent;
    CFakeVlParams unit;
    unit.AddUnitText(kPidDeviceType, 0, L"KALO");
    unit.AddUnitText(kPidSerialNumber, 0, L"100001");
    invent.AddConnectedUnit(L"100001", L"KALO", 5, VL_STATUS_READY, &unit);

    CProfileManager prof(
        &invent, &invent, [] {}, [](bool) {});
    std::wstring key = L"100001";
    prof.SetMainUnit(key, false, -1);
    EachLine(pData, nSize, [&](const char* line) {
        prof.ParseProfile(line);
        prof.ParseImportProfile(line);
    });
    std::wstring text;
    prof.GetConnectStatus(text, true);
    const std::vector<char> bytes = prof.SaveProfileToBytes();
    if (bytes.empty())
        std::abort();  // the header lines are always written
    return 0;
}
