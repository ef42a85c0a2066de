// Damaged settings files: a valid file is mutated at random (fixed seeds, a bounded number of
// rounds) and loaded. Every load must end with a defined result, and what it kept must be safe to
// use: the status callback, the file units, their card lists and their records.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "app/core/settings/CVlSetup.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "tests/core_settings/SettingsFakes.h"

namespace {

// Builds the file every round starts from: two network units (IDs 5 and 3, three and two
// channels), a MIDI fake with four entries, a layout fake, EuCon on and one serial port, saved to
// bytes; EXPECT_EQ records a failed save without stopping the caller.
std::vector<uint8_t> ValidFile()
{
    CFakeSetupHost host;
    CFakeMidi midi;
    midi.m_vAdd = {1, 2, 3, 4};
    CFakeLOParams layout(7, true);
    auto pA = MakeNetworkUnit(L"SN-A", 5, L"Alpha", 3);
    auto pB = MakeNetworkUnit(L"SN-B", 3, L"Beta", 2);
    host.m_vUnits = {&pA->info, &pB->info};
    host.m_pMidi = &midi;
    host.m_pLayout = &layout;
    host.m_bEuCon = true;
    host.AddPort(L"/dev/ttyUSB0", L"ttyUSB0");
    CVlSetup setup(&host);
    std::vector<uint8_t> v;
    EXPECT_EQ(setup.SaveSetupToBytes(&v), VL_OK);
    return v;
}

// Applies 1 to 4 random edits of six kinds in place; the loop stops once the file is empty because
// most kinds index into it.
void Mutate(std::vector<uint8_t>* pFile, std::mt19937* pRandom)
{
    std::vector<uint8_t>& v = *pFile;
    // pick(n) draws uniformly from [0, n-1] and returns 0 for n == 0, so an empty range never
    // builds a distribution whose upper bound is below its lower one.
    auto pick = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(*pRandom) : 0; };
    const int nSteps = 1 + static_cast<int>(pick(4));
    for (int s = 0; s < nSteps && !v.empty(); ++s) {
        switch (pick(6)) {
        case 0:  // one byte
            v[pick(v.size())] = static_cast<uint8_t>(pick(256));
            break;
        // The word is written little-endian, e.g. 0x7FFFFFFF becomes FF FF FF 7F; near the end
        // only the bytes that fit are written, so the length never changes.
        case 1: {  // a length-like word: all ones, zero or small
            const size_t n = pick(v.size());
            const uint32_t aWords[] = {0xFFFFFFFF, 0, 1, 4, 5, 668, 0x7FFFFFFF};
            const uint32_t w = aWords[pick(7)];
            for (size_t i = 0; i < 4 && n + i < v.size(); ++i)
                v[n + i] = static_cast<uint8_t>(w >> (8 * i));
            break;
        }
        case 2:  // cut short
            // The new size is always below the old one and may be zero, which ends the edit loop.
            v.resize(pick(v.size()));
            break;
        case 3: {  // a slice repeated
            const size_t a = pick(v.size());
            // Since a < size, at least one byte remains, so n lies in 1..min(remaining, 700) and
            // the slice stays inside the file.
            const size_t n = pick(std::min<size_t>(v.size() - a, 700)) + 1;
            // The slice is copied out first because inserting a range of a vector into that same
            // vector is undefined.
            std::vector<uint8_t> slice(v.begin() + a, v.begin() + a + n);
            v.insert(v.begin() + pick(v.size()), slice.begin(), slice.end());
            break;
        }
        case 4: {  // a slice removed
            const size_t a = pick(v.size());
            // Removes 1 to 64 bytes, clipped at the end of the file.
            v.erase(v.begin() + a, v.begin() + a + std::min<size_t>(v.size() - a, pick(64) + 1));
            break;
        }
        default:  // a tag byte somewhere
            v[pick(v.size())] = static_cast<uint8_t>(std::vector<int>{1, 2, 3, 4, 5, 6, 255}[pick(7)]);
            break;
        }
    }
}

TEST(SettingsMutationTest, DamagedFilesLoadOrFailCleanly)
{
    CManualMainLoop loop;
    const std::vector<uint8_t> vValid = ValidFile();
    // A fixed seed makes the sequence of damaged files the same on every run; SCOPED_TRACE names
    // the failing round.
    std::mt19937 random(20261212);
    for (int nRound = 0; nRound < 1500; ++nRound) {
        // Each round damages a fresh copy, so damage never accumulates across rounds.
        std::vector<uint8_t> vFile = vValid;
        Mutate(&vFile, &random);
        SCOPED_TRACE(nRound);

        CFakeSetupHost host;
        CFakeMidi midi;
        CFakeLOParams layout(7, true);
        host.m_pMidi = &midi;
        host.m_pLayout = &layout;
        host.AddPort(L"/dev/ttyUSB0", L"ttyUSB0");
        // The loading host differs from the saving one: Alpha has two channels instead of three,
        // Beta is absent and a serial unit is added, so loaded records meet units that do not
        // match them.
        auto pA = MakeNetworkUnit(L"SN-A", 5, L"Alpha", 2);
        auto pSerial = MakeSerialUnit(20.0f, 8);
        host.m_vUnits = {&pA->info, &pSerial->info};
        CVlSetup setup(&host);
        CFakeLoadingStatus sheet;
        // An empty file uses the size-only constructor rather than passing the data pointer of an
        // empty vector.
        std::unique_ptr<CVlStream> pStream =
            vFile.empty() ? std::make_unique<CVlStream>(0u)
                          : std::make_unique<CVlStream>(vFile.data(), static_cast<uint32_t>(vFile.size()));
        // The last argument alternates between true and false, so both modes are exercised.
        const tVlResult r = setup.LoadSetup(pStream.get(), &sheet, nRound % 2 == 0);
        // Only these two results are accepted, and a failed load must leave no file units behind.
        ASSERT_TRUE(r == VL_OK || r == VL_E_FAIL) << std::hex << r;
        if (r != VL_OK) {
            ASSERT_EQ(setup.GetNumFileUnits(), 0u);
        }
        ASSERT_LE(setup.GetNumFileUnits(), CVlSetup::MAX_LOADED_UNITS);
        EXPECT_EQ(layout.m_nSetCalls, 0);

        for (uint32_t i = 0; i < setup.GetNumFileUnits(); ++i) {
            uint32_t nId = 0;
            std::wstring a, b, c;
            std::vector<SCardInfo> vCards;
            // The returned record, if any, is owned and deleted here; units without one are
            // skipped.
            std::unique_ptr<CVlStream> pRecord(setup.GetFileUnit(i, &nId, &a, &b, &c, &vCards));
            if (!pRecord)
                continue;
            // Rewound so ReadPreset starts at the record's beginning; every record is read against
            // Alpha's parameters, so a mismatch must still end in OK or fail.
            pRecord->Seek(0, CVlStream::SEEK_ORIGIN_SET, nullptr);
            const tVlResult rPreset = setup.ReadPreset(pRecord.get(), &pA->info);
            EXPECT_TRUE(rPreset == VL_OK || rPreset == VL_E_FAIL) << std::hex << rPreset;
        }
        // Each callback the load registered is polled up to three times with false, stopping at
        // its first false result, to show it stays callable after LoadSetup has returned.
        for (size_t i = 0; i < sheet.m_vCallbacks.size(); ++i)
            for (int nPoll = 0; nPoll < 3; ++nPoll)
                if (!sheet.m_vCallbacks[i](false))
                    break;
    }
}

}  // namespace
