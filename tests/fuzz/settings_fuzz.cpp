// Feeds arbitrary bytes to the settings-file loader and then uses what it kept: the status
// callback, the file units, their card lists and their records applied to a unit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/core/settings/CVlSetup.h"
#include "tests/core_settings/SettingsFakes.h"
#include "tests/fuzz/SettingsFuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > (1u << 20))
        return 0;
    SSettingsFuzzHost fuzz;
    CVlSetup setup(&fuzz.host);
    CFakeLoadingStatus sheet;
    CVlStream stream(pData, static_cast<uint32_t>(nSize));
    const bool bImport = nSize > 0 && (pData[nSize - 1] & 1);
    const tVlResult r = setup.LoadSetup(&stream, &sheet, bImport);
    if (r != VL_OK && r != VL_E_FAIL)
        std::abort();

    for (uint32_t i = 0; i < setup.GetNumFileUnits(); ++i) {
        uint32_t nId = 0;
        std::wstring a, b, c;
        std::vector<SCardInfo> vCards;
        std::unique_ptr<CVlStream> pRecord(setup.GetFileUnit(i, &nId, &a, &b, &c, &vCards));
        if (!pRecord)
            continue;
        pRecord->Seek(0, CVlStream::SEEK_ORIGIN_SET, nullptr);
        setup.ReadPreset(pRecord.get(), i % 2 ? &fuzz.pSerial->info : &fuzz.pUnit->info);
    }
    for (auto& fnStatus : sheet.m_vCallbacks)
        for (int n = 0; n < 3 && fnStatus(false); ++n) {}
    return 0;
}
