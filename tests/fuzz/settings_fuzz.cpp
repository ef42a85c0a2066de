// Feeds arbitrary bytes to the settings-file loader and then uses what it kept: the status
// callback, the file units, their card lists and their records applied to a unit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/core/settings/CVlSetup.h"
#include "tests/core_settings/SettingsFakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > (1u << 20))
        return 0;
    CFakeSetupHost host;
    CFakeMidi midi;
    midi.m_vAdd = {1, 2, 3, 4};
    CFakeLOParams layout(7, true);
    host.m_pMidi = &midi;
    host.m_pLayout = &layout;
    host.AddPort(L"/dev/ttyUSB0", L"ttyUSB0");
    auto pUnit = MakeNetworkUnit(L"SN-A", 5, L"Alpha", 2);
    auto pSerial = MakeSerialUnit(20.0f, 8);
    host.m_vUnits = {&pUnit->info, &pSerial->info};

    CVlSetup setup(&host);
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
        setup.ReadPreset(pRecord.get(), i % 2 ? &pSerial->info : &pUnit->info);
    }
    for (auto& fnStatus : sheet.m_vCallbacks)
        for (int n = 0; n < 3 && fnStatus(false); ++n) {}
    return 0;
}
