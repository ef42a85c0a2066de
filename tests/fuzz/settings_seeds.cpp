// Writes the settings-file fuzz target's seeds: files saved the way the settings tests save them
// (CVlSetup over the settings tests' host and units), each one that the fuzz target's own host
// loads, so a fuzzer starts past the header inside valid chunks.
//
//   settings_seeds --write FOLDER   writes the seeds there (tests/fuzz/seeds/settings/)
//   settings_seeds --check FOLDER   fails unless FOLDER holds exactly these seeds
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/core/settings/CVlSetup.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/core_settings/SettingsFakes.h"
#include "tests/fuzz/SettingsFuzzHost.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct SSeed {
    const char* pszName;
    Bytes vBytes;
};

// Stand-in for a serial connection object: only its address matters.
char g_cSerialCom;

// The installation the settings tests save from: units, a serial port, MIDI and the layout.
struct SSource {
    CFakeSetupHost host;
    CFakeMidi midi;
    CFakeLOParams layout;
    std::vector<std::unique_ptr<FAKE_UNIT>> vUnits;

    SSource()
    {
        midi.m_nIn = 4;
        midi.m_nOut = 2;
        midi.m_nMode = 1;
        midi.m_vAdd = {0xAA, 0xBB};
        host.m_pMidi = &midi;
        host.m_pLayout = &layout;
        host.AddPort(L"/dev/ttyUSB0", L"ttyUSB0");
    }
    FAKE_UNIT& Add(std::unique_ptr<FAKE_UNIT> pUnit)
    {
        vUnits.push_back(std::move(pUnit));
        host.m_vUnits.push_back(&vUnits.back()->info);
        return *vUnits.back();
    }
    Bytes Save()
    {
        CVlSetup setup(&host);
        Bytes v;
        return setup.SaveSetupToBytes(&v) == VL_OK ? v : Bytes();
    }
};

std::vector<SSeed> MakeSeeds()
{
    std::vector<SSeed> vSeeds;
    {
        // The fuzz target's own units, with values moved away from their defaults.
        SSource source;
        CFakeVlParams& a = *source.Add(MakeNetworkUnit(L"SN-A", 5, L"Alpha", 2)).pParams;
        a.Store(a.IndexOf(kPidMicGain, 1), -7.0f);
        a.StoreText(a.IndexOf(kPidInChannelName, 0), L"Kick");
        a.Store(a.IndexOf(kPidInputGain), 42.0f);
        FAKE_UNIT& serial = source.Add(MakeSerialUnit(20.0f, 8));
        serial.pParams->AddOlderRow(kPidModelNumber, 0, 2);
        serial.pParams->AddOlderRow(kPidSeriesNumber, 0, 3);
        serial.pParams->AddOlderRow(kPidRunNumber, 0, 7);
        source.host.m_vPorts[0]->connection = reinterpret_cast<CDataCom*>(&g_cSerialCom);
        serial.info.pSerialCom = reinterpret_cast<CDataCom*>(&g_cSerialCom);
        vSeeds.push_back({"network-and-serial", source.Save()});
    }
    {
        // Two network units, EuCon on, one unit the target does not have.
        SSource source;
        source.host.m_bEuCon = true;
        CFakeVlParams& a = *source.Add(MakeNetworkUnit(L"SN-A", 5, L"Alpha")).pParams;
        a.Store(a.IndexOf(kPidMicGain, 3), 1.5f);
        CFakeVlParams& b = *source.Add(MakeNetworkUnit(L"SN-B", 3, L"Beta")).pParams;
        b.Store(b.IndexOf(kPidMicGain, 2), -12.0f);
        b.StoreText(b.IndexOf(kPidInChannelName, 1), L"Snare");
        vSeeds.push_back({"two-network-units", source.Save()});
    }
    {
        // No MIDI and a port without a unit: the shortest chunks.
        SSource source;
        source.host.m_pMidi = nullptr;
        source.Add(MakeNetworkUnit(L"SN-A", 5, L"Alpha", 2));
        vSeeds.push_back({"one-unit-no-midi", source.Save()});
    }
    return vSeeds;
}

// Each seed must load as a whole into the fuzz target's installation.
bool LoadsInTheFuzzTarget(const Bytes& v)
{
    SSettingsFuzzHost fuzz;
    CVlSetup setup(&fuzz.host);
    CFakeLoadingStatus sheet;
    CVlStream stream(v.data(), static_cast<uint32_t>(v.size()));
    return setup.LoadSetup(&stream, &sheet, false) == VL_OK && setup.GetNumFileUnits() > 0;
}

Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "--write") != 0 && std::strcmp(argv[1], "--check") != 0)) {
        std::fprintf(stderr, "usage: settings_seeds --write|--check FOLDER\n");
        return 2;
    }
    const bool bWrite = std::strcmp(argv[1], "--write") == 0;
    const std::filesystem::path folder = argv[2];
    const std::vector<SSeed> vSeeds = MakeSeeds();
    int nFailed = 0;
    for (const SSeed& seed : vSeeds) {
        if (seed.vBytes.empty() || !LoadsInTheFuzzTarget(seed.vBytes)) {
            std::fprintf(stderr, "%s: not a settings file the fuzz target loads\n", seed.pszName);
            ++nFailed;
            continue;
        }
        const std::filesystem::path path = folder / seed.pszName;
        if (bWrite) {
            std::filesystem::create_directories(folder);
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(seed.vBytes.data()),
                      static_cast<std::streamsize>(seed.vBytes.size()));
            if (!out) {
                std::fprintf(stderr, "%s: cannot write\n", path.c_str());
                ++nFailed;
            }
        } else if (ReadFile(path) != seed.vBytes) {
            std::fprintf(stderr, "%s differs from what is saved now: settings_seeds --write %s\n",
                         path.c_str(), folder.c_str());
            ++nFailed;
        }
    }
    if (!bWrite) {
        std::error_code ec;
        size_t nFiles = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            nFiles += entry.is_regular_file() ? 1 : 0;
        if (ec || nFiles != vSeeds.size()) {
            std::fprintf(stderr, "%s holds %zu files, not the %zu seeds\n", folder.c_str(), nFiles,
                         vSeeds.size());
            ++nFailed;
        }
    }
    return nFailed == 0 ? 0 : 1;
}
