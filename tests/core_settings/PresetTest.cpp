/*
 * Tests the preset record that CVlSetup measures, writes and reads for one unit, with fake
 * parameter tables standing in for the units. Most tests pass a source unit through CloneBuffer,
 * which measures the record with GetPresetSize, writes it with WritePreset behind a 4-byte length
 * and rewinds. The buffer then goes to ReadPreset for a target, and SetTargets lists the SetParam
 * calls the target's fake recorded. Two record forms appear: a list of per-parameter entries, and
 * one whole preset block for some older-family units. The tests cover sizes, which settings carry
 * over, text cuts, short or mismatched records, card lists and null arguments.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core/settings/CVlSetup.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/core_settings/SettingsFakes.h"

namespace {

// The cloning dialog's road: a buffer of size + 4 holding size + 4, then the record.
std::unique_ptr<CVlStream> CloneBuffer(CVlSetup& setup, SUnitInfo* pSource)
{
    // GetPresetSize measures the record alone, and the prefix adds 4 for itself. The default
    // network unit measures 1008, so it gets a 1012-byte buffer whose prefix bytes read F4 03 00
    // 00.
    const uint32_t nSize = setup.GetPresetSize(pSource);
    auto pStream = std::make_unique<CVlStream>(nSize + 4);
    // Little-endian: the lowest byte comes first, and each later byte is shifted 8 more bits.
    const uint8_t ab[4] = {static_cast<uint8_t>(nSize + 4), static_cast<uint8_t>((nSize + 4) >> 8),
                           static_cast<uint8_t>((nSize + 4) >> 16), static_cast<uint8_t>((nSize + 4) >> 24)};
    EXPECT_EQ(pStream->Write(ab, 4, nullptr), VL_OK);
    EXPECT_EQ(setup.WritePreset(pStream.get(), pSource), VL_OK);
    // The buffer was made for nSize + 4 bytes, so ending anywhere but its last byte means
    // WritePreset wrote a different count than GetPresetSize measured.
    EXPECT_EQ(pStream->GetPosition(), pStream->GetSize()) << "the record is exactly its measured size";
    // Rewind so that ReadPreset starts at the length prefix.
    pStream->Seek(0, CVlStream::SEEK_ORIGIN_SET, nullptr);
    return pStream;
}

// The SetParam calls a target received, as (id, channel) pairs.
std::vector<std::pair<uint32_t, uint32_t>> SetTargets(CFakeVlParams& params)
{
    // Each recorded call holds only a parameter index. GetParamDef turns it back into the id and
    // channel that the tests compare, in call order.
    std::vector<std::pair<uint32_t, uint32_t>> v;
    for (const auto& call : params.m_vSetCalls) {
        PARAM_DEF def;
        params.GetParamDef(call.index, &def);
        v.emplace_back(def.id, def.channel);
    }
    return v;
}

// m_Setup is declared after m_Host, so the host it points at is built first and outlives it.
class PresetTest : public ::testing::Test {
protected:
    CFakeSetupHost m_Host;
    CVlSetup m_Setup{&m_Host};
};

TEST_F(PresetTest, ListForm_SizeIsFourPlusEntries)
{
    // Numeric entries take 20 bytes and text entries 144. There are 2 numeric identity rows + 4
    // gains + 1 reported value = 7 numbers, and 4 identity texts + 2 names = 6 texts: 4 + 140 +
    // 864 = 1008.
    auto pUnit = MakeNetworkUnit(L"SN-A", 5, L"Alpha");
    // 6 identity rows (4 texts), 4 gains, 2 channel names, 1 reported value.
    EXPECT_EQ(m_Setup.GetPresetSize(&pUnit->info), 4u + 7u * 20u + 6u * 144u);
}

TEST_F(PresetTest, ListForm_SetsOnlySettingsTheTargetHas)
{
    // The gain on channel c is -1 - c, so channel 1 holds -2, the value checked on the target
    // below.
    auto pSource = MakeNetworkUnit(L"SN-A", 5, L"Alpha", 4);
    CFakeVlParams& src = *pSource->pParams;
    for (uint32_t c = 0; c < 4; ++c)
        src.Store(src.IndexOf(kPidMicGain, c), -1.0f - static_cast<float>(c));
    src.StoreText(src.IndexOf(kPidInChannelName, 0), L"Vox");
    // Input gain is a reported value (category 0), so its 17 must not reach the target, which
    // keeps 0.
    src.Store(src.IndexOf(kPidInputGain), 17.0f);
    auto pTarget = MakeNetworkUnit(L"SN-B", 9, L"Beta", 2);  // fewer channels
    CFakeVlParams& dst = *pTarget->pParams;

    auto pBuffer = CloneBuffer(m_Setup, &pSource->info);
    EXPECT_EQ(m_Setup.ReadPreset(pBuffer.get(), &pTarget->info), VL_OK);

    // Identity (category 1), reported values (0) and channels 2, 3 are passed over.
    const std::vector<std::pair<uint32_t, uint32_t>> vExpected = {
        {kPidMicGain, 0}, {kPidMicGain, 1}, {kPidInChannelName, 0}, {kPidInChannelName, 1}};
    // The calls follow record order, gains first and then names. The target has only two channels,
    // so source channels 2 and 3 find no row there.
    EXPECT_EQ(SetTargets(dst), vExpected);
    EXPECT_EQ(dst.Value(dst.IndexOf(kPidMicGain, 1)), -2.0f);
    EXPECT_EQ(dst.Text(dst.IndexOf(kPidInChannelName, 0)), L"Vox");
    // The unit name is identity, so the target keeps its own.
    EXPECT_EQ(dst.Text(dst.IndexOf(kPidUnitName)), L"Beta");
    EXPECT_EQ(dst.Value(dst.IndexOf(kPidInputGain)), 0.0f);
    // Numbers are forced, texts are not; nobody's handle, no notify, no block.
    for (const auto& call : dst.m_vSetCalls) {
        EXPECT_EQ(call.force, !call.hasText);
        EXPECT_EQ(call.callerHandle, 0u);
        EXPECT_FALSE(call.notify);
        EXPECT_EQ(call.blockId, 0u);
        EXPECT_FALSE(call.noSend);
        EXPECT_FALSE(call.forceNumeric);
    }
}

TEST_F(PresetTest, ListForm_TextsNeverExceed63Characters)
{
    auto pSource = MakeNetworkUnit(L"SN-A", 5, L"Alpha");
    // 100 characters go in and the first 63 come out. With a zero unit, 63 characters fill 128
    // bytes, which is 144 less a 16-byte entry head like the one forged further down.
    pSource->pParams->StoreText(pSource->pParams->IndexOf(kPidInChannelName, 1), std::wstring(100, L'n'));
    auto pTarget = MakeNetworkUnit(L"SN-B", 9, L"Beta");
    auto pBuffer = CloneBuffer(m_Setup, &pSource->info);
    EXPECT_EQ(m_Setup.ReadPreset(pBuffer.get(), &pTarget->info), VL_OK);
    EXPECT_EQ(pTarget->pParams->Text(pTarget->pParams->IndexOf(kPidInChannelName, 1)),
              std::wstring(63, L'n'));
}

// The two families disagree on kPidDeviceType: a text on network units, the family number on
// older ones, where number 3 takes the list form.
TEST_F(PresetTest, ListForm_NumberWhereRecordHoldsTextStopsThere)
{
    // Built by hand so that the source has exactly three rows, in this order: a gain, the device
    // type as text, and a channel name.
    auto pSource = std::make_unique<FAKE_UNIT>();
    pSource->pParams = std::make_unique<CFakeVlParams>();
    CFakeVlParams& src = *pSource->pParams;
    src.AddUnitRow(kPidMicGain, 0, 3.0f);
    src.AddUnitText(kPidDeviceType, 0, L"KALO");
    src.AddUnitText(kPidInChannelName, 0, L"");
    pSource->info.pVlParams = &src;
    // Device type 3.0 makes the older-family target take the list form, so its numeric device type
    // row meets the record's text entry.
    auto pTarget = MakeSerialUnit(3.0f, 0);
    CFakeVlParams& dst = *pTarget->pParams;
    // The target gets a channel-name row too, so only the type mismatch can keep the name from
    // being set.
    dst.AddOlderText(kPidInChannelName, 0, L"");

    auto pBuffer = CloneBuffer(m_Setup, &pSource->info);
    EXPECT_EQ(m_Setup.ReadPreset(pBuffer.get(), &pTarget->info), VL_E_FAIL);
    // The gain before the mismatch stays applied; nothing after it is.
    EXPECT_EQ(SetTargets(dst), (std::vector<std::pair<uint32_t, uint32_t>>{{kPidMicGain, 0}}));
    EXPECT_EQ(dst.Value(dst.IndexOf(kPidMicGain)), 3.0f);
}

TEST_F(PresetTest, RecordCutShortFails)
{
    auto pSource = MakeNetworkUnit(L"SN-A", 5, L"Alpha");
    auto pFull = CloneBuffer(m_Setup, &pSource->info);
    const uint32_t nFull = pFull->GetSize();
    // The cuts fall inside the 4-byte prefix (0, 3), early in the record (6, 8, 30), halfway and
    // one byte short of the end. Each one must fail.
    for (uint32_t nCut : {0u, 3u, 6u, 8u, 30u, nFull / 2, nFull - 1}) {
        SCOPED_TRACE(nCut);
        // A cut of 0 is tried as a 1-byte stream.
        CVlStream cut(pFull->GetData(), nCut == 0 ? 1 : nCut);
        cut.Seek(0, CVlStream::SEEK_ORIGIN_SET, nullptr);
        auto pTarget = MakeNetworkUnit(L"SN-B", 9, L"Beta");
        EXPECT_EQ(m_Setup.ReadPreset(&cut, &pTarget->info), VL_E_FAIL);
    }
}

TEST_F(PresetTest, WholeForm_CarriesThePresetBlock)
{
    auto pSource = MakeSerialUnit(20.0f, 12);
    // The whole form measures 16 for a 12-byte preset block, 4 more than the block.
    EXPECT_EQ(m_Setup.GetPresetSize(&pSource->info), 16u);
    auto pBuffer = CloneBuffer(m_Setup, &pSource->info);

    struct CASE {
        const char* name;
        uint32_t nTargetSize;
        tVlResult result;
        bool bApplied;
    };
    // The target's block is one byte larger than the record's, so ReadPreset refuses after
    // GetPreset and never calls SetPreset.
    const CASE cases[] = {{"SameSize", 12, VL_OK, true}, {"OtherSize", 13, VL_E_FAIL, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        auto pTarget = MakeSerialUnit(20.0f, c.nTargetSize);
        // Both cases read the same buffer, so it is rewound each time.
        pBuffer->Seek(0, CVlStream::SEEK_ORIGIN_SET, nullptr);
        EXPECT_EQ(m_Setup.ReadPreset(pBuffer.get(), &pTarget->info), c.result);
        if (c.bApplied) {
            EXPECT_EQ(pTarget->pParams->m_vPreset, pSource->pParams->m_vPreset);
            // The unit is read again after the download, which leaves its link restarting.
            EXPECT_EQ(pTarget->pParams->m_vGuiCalls,
                      (std::vector<std::string>{"GetPreset", "SetPreset(12)", "Synchronize(0)"}));
        } else
            EXPECT_EQ(pTarget->pParams->m_vGuiCalls, std::vector<std::string>{"GetPreset"});
        // The whole form goes through the unit operations, and SetParam is never called in either
        // case.
        EXPECT_TRUE(pTarget->pParams->m_vSetCalls.empty());
    }
}

// An older-family record is no parameter list: parsed as entries, parts of its bytes could
// match the target's parameters and be written before the read failed.
TEST_F(PresetTest, WholeFormRecordForAListFormTargetWritesNothing)
{
    // Both size fields hold values below 256, so only their low bytes, at 0 and 4, are set.
    std::vector<uint8_t> vRecord(4 + 4 + 195);
    vRecord[0] = 4 + 195;
    vRecord[4] = 195;
    // The filler i * 7 keeps only its low byte, so the body varies and is not all zeros.
    for (size_t i = 8; i < vRecord.size(); ++i)
        vRecord[i] = static_cast<uint8_t>(i * 7);
    // The first "entry" names a setting the target has, as number kind with a 4-byte value.
    const uint32_t aEntry[] = {kPidMicGain, 0, PARAM_KIND_REAL, 4};
    // Overwrites the first 16 filler bytes, just after the two size fields.
    std::memcpy(vRecord.data() + 8, aEntry, sizeof(aEntry));
    CVlStream record(vRecord.data(), static_cast<uint32_t>(vRecord.size()));
    record.Seek(0, CVlStream::SEEK_ORIGIN_SET, nullptr);
    auto pTarget = MakeNetworkUnit(L"SN-B", 9, L"Beta");
    EXPECT_EQ(m_Setup.ReadPreset(&record, &pTarget->info), VL_E_FAIL);
    EXPECT_TRUE(pTarget->pParams->m_vSetCalls.empty());
}

TEST_F(PresetTest, DeviceTypeThreeUsesTheListForm)
{
    // Device type 3 measures as a list: 4 + 2 numeric entries of 20 bytes = 44, not the 16 a whole
    // 12-byte block would give.
    auto pUnit = MakeSerialUnit(3.0f, 12);  // two parameters, no text
    EXPECT_EQ(m_Setup.GetPresetSize(&pUnit->info), 4u + 2u * 20u);
}

TEST_F(PresetTest, UnitWithoutDeviceTypeCannotCarryARecord)
{
    auto pUnit = std::make_unique<FAKE_UNIT>();
    pUnit->pParams = std::make_unique<CFakeVlParams>();
    // The unit has a gain row but no device type row, so every call below refuses it.
    pUnit->pParams->AddUnitRow(kPidMicGain, 0, 0.0f);
    pUnit->info.pVlParams = pUnit->pParams.get();
    // Default-constructed, with no parameter table linked.
    SUnitInfo noParams;
    CVlStream stream(64);
    EXPECT_EQ(m_Setup.GetPresetSize(&pUnit->info), 0u);
    EXPECT_EQ(m_Setup.GetPresetSize(&noParams), 0u);
    EXPECT_EQ(m_Setup.GetPresetSize(nullptr), 0u);
    EXPECT_EQ(m_Setup.WritePreset(&stream, &pUnit->info), VL_E_NOTREADY);
    EXPECT_EQ(m_Setup.WritePreset(&stream, &noParams), VL_E_NOTREADY);
    // A null stream gives VL_E_POINTER, which differs from the VL_E_NOTREADY of a unit that cannot
    // carry a record.
    EXPECT_EQ(m_Setup.WritePreset(nullptr, &pUnit->info), VL_E_POINTER);
    EXPECT_EQ(m_Setup.ReadPreset(&stream, &pUnit->info), VL_E_NOTREADY);
    EXPECT_EQ(m_Setup.ReadPreset(&stream, nullptr), VL_E_POINTER);
    // An older-family unit without unit operations cannot give its block.
    auto pSerial = MakeSerialUnit(20.0f, 4);
    pSerial->info.pGuiParams = nullptr;
    EXPECT_EQ(m_Setup.GetPresetSize(&pSerial->info), 0u);
    EXPECT_EQ(m_Setup.WritePreset(&stream, &pSerial->info), VL_E_NOTREADY);
}

TEST_F(PresetTest, CardListSlotsFromModuleEntries)
{
    auto pSource = MakeNetworkUnit(L"SN-A", 5, L"Alpha", 1);
    CFakeVlParams& src = *pSource->pParams;
    // Module descriptions on channels 0 to 21 become 22 cards, with card n in slot n + 2.
    for (uint32_t n = 0; n < 22; ++n)
        src.AddUnitText(kPidModuleDescription, n, L"Card " + std::to_wstring(n));
    // Channel 7 carries the software version, so it lands on card 7 (slot 9).
    src.AddUnitText(kPidModuleSwVersion, 7, L"2.0.9.0");
    src.AddUnitRow(kPidAdBoardType, 3, 1);  // "Mic/Line"
    // The gain-sum row on channel 0 marks card 0, slot 2.
    src.AddUnitRow(kPidGainSumFeature, 0, 1);
    auto pBuffer = CloneBuffer(m_Setup, &pSource->info);

    std::vector<SCardInfo> vCards;
    EXPECT_EQ(m_Setup.ReadFileUnitCards(pBuffer.get(), &vCards), VL_OK);
    // ReadFileUnitCards leaves the stream back at position 0, where it found it.
    EXPECT_EQ(pBuffer->GetPosition(), 0u);
    ASSERT_EQ(vCards.size(), 22u);
    for (uint32_t n = 0; n < 22; ++n) {
        EXPECT_EQ(vCards[n].nSlot, n + 2);
        EXPECT_EQ(vCards[n].sDescription, L"Card " + std::to_wstring(n));
    }
    EXPECT_EQ(vCards[7].sSwVersion, L"2.0.9.0");
    EXPECT_EQ(vCards[0].bGainSum, 1);   // slot 2
    EXPECT_EQ(vCards[10].bAdBoard, 1);  // slot 9 + 3
    EXPECT_EQ(vCards[10].nSlot, 12u);

    EXPECT_EQ(m_Setup.ReadFileUnitCards(nullptr, &vCards), VL_E_INVALIDARG);
    EXPECT_EQ(m_Setup.ReadFileUnitCards(pBuffer.get(), nullptr), VL_E_INVALIDARG);
    // 40 bytes stop inside the record, and the read fails.
    CVlStream cut(pBuffer->GetData(), 40);
    EXPECT_EQ(m_Setup.ReadFileUnitCards(&cut, &vCards), VL_E_FAIL);
}

TEST_F(PresetTest, FileUnitsNeedALoadedFile)
{
    uint32_t nId = 0;
    std::wstring a, b, c;
    // Before any LoadSetup no records are held: the count is 0 and GetFileUnit gives null even for
    // index 0.
    EXPECT_EQ(m_Setup.GetNumFileUnits(), 0u);
    EXPECT_EQ(m_Setup.GetFileUnit(0, &nId, &a, &b, &c, nullptr), nullptr);
}

}  // namespace
