// The adapter's own work: link supervision with alive requests and the not-responding bit,
// echoing the unit's probes, dropping refused replies, the restart refusal of the older main
// board and the firmware-version parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/unit_caps/TestCapsUnit.h"

namespace {

TEST(Supervision, SilentTicks_AliveRequestsThenNotRespondingOnce)
{
    // Each test builds a fresh rig for a "KALO" unit, so counters and the outgoing buffer start
    // clean.
    SCapsRig rig(L"KALO");
    // An accepted reply resets the silent-tick count to zero.
    rig.Feed(":gdevid,0,1,'Rack'\r");
    ASSERT_EQ(rig.unit->SilentTicks(), 0u);
    // Tick 1 follows an accepted message: nothing to ask.
    rig.unit->ProcessTimer();
    EXPECT_EQ(rig.Take(), "");
    // Ticks 2 to 4 each send exactly one alive request.
    for (int tick = 2; tick <= 4; ++tick) {
        rig.unit->ProcessTimer();
        EXPECT_EQ(rig.Take(), "?aliverequest\r") << "tick " << tick;
    }
    EXPECT_TRUE(rig.link.m_vStates.empty());
    rig.unit->ProcessTimer();  // tick 5
    EXPECT_EQ(rig.Take(), "");
    // On tick 5 the link is reported as not responding, once, and m_nLinkLost counts the loss.
    EXPECT_EQ(rig.link.m_vStates, (std::vector<UNIT_LINK_STATE>{0x10001}));
    EXPECT_EQ(rig.unit->m_nLinkLost, 1);
    for (int tick = 6; tick <= 8; ++tick)
        rig.unit->ProcessTimer();
    EXPECT_EQ(rig.Take(), "");
    // Ticks 6 to 8 neither send requests nor report the loss again.
    EXPECT_EQ(rig.link.m_vStates.size(), 1u);

    // An answer revives the link at the next tick.
    rig.Feed(":aliverequest,0\r");
    rig.unit->ProcessTimer();
    // The reply is taken when it arrives, but the link is reported alive again only at the next
    // tick.
    EXPECT_EQ(rig.link.m_vStates, (std::vector<UNIT_LINK_STATE>{0x10001, 0x1}));
    EXPECT_EQ(rig.Take(), "");
}

TEST(Supervision, UnitProbe_EchoedWithoutCountingAsAnswer)
{
    SCapsRig rig(L"KALO");
    rig.unit->ProcessTimer();
    rig.unit->ProcessTimer();
    rig.Take();
    const uint32_t silent = rig.unit->SilentTicks();
    // A probe from the unit starts with '&'. It is answered at once with the same name as a ':'
    // reply with status 0.
    rig.Feed("&aliverequest\r");
    EXPECT_EQ(rig.Take(), ":aliverequest,0\r");
    EXPECT_EQ(rig.unit->SilentTicks(), silent);
}

TEST(Supervision, RefusedReply_DoesNotCountAsAnswer)
{
    SCapsRig rig(L"KALO");
    rig.unit->ProcessTimer();
    rig.unit->ProcessTimer();
    // Status 5 marks a refused reply. It neither resets the silent count of 2 nor sets the unit
    // name.
    rig.Feed(":gdevid,5\r");
    EXPECT_EQ(rig.unit->SilentTicks(), 2u);
    EXPECT_EQ(rig.unit->Text(rig.Index(kPidUnitName)), L"");
}

TEST(Supervision, ResyncAndClear_RestartTheCount)
{
    SCapsRig rig(L"KALO");
    for (int i = 0; i < 3; ++i)
        rig.unit->ProcessTimer();
    // A full resync restarts the silent count, and so does clearing the settings below.
    rig.unit->Resync(true);
    EXPECT_EQ(rig.unit->SilentTicks(), 0u);
    for (int i = 0; i < 3; ++i)
        rig.unit->ProcessTimer();
    rig.unit->ClearSettings();
    EXPECT_EQ(rig.unit->SilentTicks(), 0u);
}

TEST(Receive, BytesBeforeTheFirstStartCharacter_Dropped)
{
    SCapsRig rig(L"KALO");
    std::string text = "xy?gip";
    // The two bytes before the first '?' are discarded; the test expects 2 for this text.
    EXPECT_EQ(rig.unit->ProcessIpData(text.data(), static_cast<int>(text.size()), false), 2);
    std::string datagram = "\x00\x00\x00\x07";
    // In datagram mode, these four bytes give 0.
    EXPECT_EQ(rig.unit->ProcessIpData(datagram.data(), 4, true), 0);
}

TEST(Restart, OlderMainBoard_RefusedOnEarlyRecoveryFirmware)
{
    struct ROW {
        const wchar_t* type;
        const wchar_t* version;
        tVlResult result;
    };
    const std::wstring old = BoardPartW(BOARD_MAIN_KALO_OLD);
    const ROW rows[] = {
        {old.c_str(), L"recovery: 1.0.9.9", VL_E_FAIL},
        {old.c_str(), L"recovery: 1.1.0.1", VL_OK},
        {old.c_str(), L"cpufw: 1.0.0.1, recovery: 1.0.9.9", VL_OK},
        {L"7100101", L"recovery: 1.0.9.9", VL_OK},
    };
    for (const ROW& row : rows) {
        SCapsRig rig(L"KALO");
        rig.Slot(0, 1.0f, std::wstring(row.type) + L"-B", row.version);
        EXPECT_EQ(rig.unit->Restart(true), row.result) << row.version;
        // A refused restart sends nothing; an allowed one sends "&srestart,0".
        EXPECT_EQ(rig.Take(), row.result == VL_OK ? "&srestart,0\r" : "") << row.version;
    }
}

TEST(ExtSwVer, ParsesTheTaggedVersion)
{
    struct ROW {
        const wchar_t* text;
        const wchar_t* key;
        uint32_t version;
    };
    const ROW rows[] = {
        {L"cpufw: 1.5.2.12, recovery: 1.1.0.1", L"recovery", 1010001},
        {L"cpufw: 1.5.2.12, recovery: 1.1.0.1", L"cpufw", 1050212},
        {L"recovery: 1.1.0.1", L"cpufw", 0},
        {L"cpufw: 2.3", L"cpufw", 2030000},
        {L"ccpufw: 2.0.9.0", L"cpufw", 2000900},
        {L"cpcpufw: 2.0.9.0", L"cpufw", 2000900},
        {L"aaab: 1.0.0.0", L"aab", 0},  // a single counter misses an overlapping start
        {L"", L"cpufw", 0},
        {L"cpufw: 1.0.0.0", L"", 0},
        {L"cpufw", L"cpufw", 0},
    };
    for (const ROW& row : rows) {
        const std::wstring text = row.text;
        EXPECT_EQ(CKALOAdaptCore::ExtSwVer(&text, row.key), row.version)
            << std::string(text.begin(), text.end());
    }
    // A null text also gives 0.
    EXPECT_EQ(CKALOAdaptCore::ExtSwVer(nullptr, L"cpufw"), 0u);
}

}  // namespace
