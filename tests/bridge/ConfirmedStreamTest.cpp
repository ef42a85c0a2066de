// The confirmed connection against a far side played by the test: packages as the unit sees
// them, acknowledges, resends on the manual clock, waiting for ring space, closing when the far
// side stops acknowledging, and the acknowledge window.
#include <gtest/gtest.h>

#include <string>

#include "bridge/stream/BBSConfirmedPackageStream.h"
#include "platform/log/VlSysLog.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "tests/bridge/BridgeTestLink.h"

namespace {

// Each test gets a fresh stream whose delivered payloads and written packages land in locked
// recorders, with time moved only by the manual loop and log lines counted by their text.
class ConfirmedStream : public ::testing::Test {
protected:
    CManualMainLoop m_Loop;
    CCapturedLog m_Log;
    CPackageLog m_Written;
    CPayloadLog m_Received;
    // Declared after the recorders, so the lambdas refer to members already built; since members
    // are destroyed in reverse order, the stream goes before them.
    BBSConfirmedPackageStream m_Stream{[this](const uint8_t* p, size_t n) { m_Received.Add(p, n); },
                                       [this](const SDataPackage& pkg) { m_Written.Add(pkg); }};

    // Waits for an empty task on the stream's queue; the tests rely on this meaning that
    // everything the stream queued earlier has already run.
    void Sync()
    {
        m_Stream.Queue().RunSync([] {});
    }
    void Write(const std::string& s)
    {
        m_Stream.sendRawPackageWithPayload(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
    // A package from the unit: data, or an acknowledge when empty.
    void FromUnit(uint16_t sequence, uint16_t acknowledge, const std::string& s = std::string())
    {
        SDataPackage pkg;
        BuildConfirmedPackage(pkg, kSubCodeData, sequence, acknowledge,
                              reinterpret_cast<const uint8_t*>(s.data()), s.size());
        m_Stream.receiveRawPackageData(pkg);
    }
    // Syncs first, so packages the stream writes from its queue are in the recorder before it is
    // emptied.
    std::vector<SDataPackage> Written()
    {
        Sync();
        return m_Written.Take();
    }
    void Advance(double d) { m_Loop.Advance(d); }
    // Opening writes a close and an open package; discarding them lets each test count only the
    // packages its own steps cause.
    void OpenAndForget()
    {
        m_Stream.open();
        Written();
    }
};

// The header words match the Close and Open cases of the package tests; acknowledge 0xFFFF is one
// before sequence 0, meaning nothing has been received yet, and only the close carries a check
// word.
TEST_F(ConfirmedStream, Open_SendsCloseThenOpen_Sequence0Acknowledge0xFFFF)
{
    m_Stream.open();
    const auto v = Written();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].Word0(), 0x800100000ull);
    EXPECT_EQ(v[0].Word1(), 0xFFF0FFF8FFFF0000ull);
    EXPECT_EQ(v[1].Word0(), 0x900100000ull);
    EXPECT_EQ(v[1].Sequence(), 0);
    EXPECT_EQ(v[1].Acknowledge(), 0xFFFF);
    EXPECT_EQ(v[1].CheckWord(), 0u);
}

// Before open, writes and received packages both vanish; after close, one close package goes out
// and later writes again produce nothing.
TEST_F(ConfirmedStream, WhileClosed_WritesDroppedAndPackagesIgnored)
{
    Write("lost");
    FromUnit(0, 0xFFFF, "ignored");
    EXPECT_TRUE(Written().empty());
    EXPECT_TRUE(m_Received.Take().empty());
    OpenAndForget();
    m_Stream.close();
    const auto v = Written();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].SubCode(), kSubCodeClose);
    Write("after close");
    EXPECT_TRUE(Written().empty());
}

// Sequence numbers count bytes, so the second 1000-byte write starts at 1000 and each package is
// 16 header bytes plus its payload, 1016. Acknowledge 1999 names the last byte of both writes, 0 +
// 2000 - 1, so nothing is left to resend.
TEST_F(ConfirmedStream, TwoWrites_NumberedByByte_Acknowledge1999EmptiesTheRingAndStopsTheTimer)
{
    OpenAndForget();
    Write(std::string(1000, 'a'));
    Write(std::string(1000, 'b'));
    auto v = Written();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].Sequence(), 0);
    EXPECT_EQ(v[0].Acknowledge(), 0xFFFF);
    EXPECT_EQ(v[0].Length(), 1016);
    EXPECT_EQ(v[1].Sequence(), 1000);
    EXPECT_EQ(PayloadOf(v[1]), std::string(1000, 'b'));

    FromUnit(0, 1999);
    Sync();
    Advance(1.0);
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(m_Log.Count("Resend package"), 0u);
}

// Acknowledging 999 at 0.2 s frees the first write and restarts the 300 ms timer, so the resend is
// due at 0.5 s: not by 0.499, but by 0.501, carrying only bytes 1000..1999.
TEST_F(ConfirmedStream, Acknowledge999_LeavesTheSecondThousandToResend)
{
    OpenAndForget();
    Write(std::string(1000, 'a'));
    Write(std::string(1000, 'b'));
    Written();
    Advance(0.2);
    FromUnit(0, 999);  // progress: the timer starts over
    Sync();
    Advance(0.299);
    EXPECT_TRUE(Written().empty());
    Advance(0.002);
    const auto v = Written();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].Sequence(), 1000);
    EXPECT_EQ(PayloadOf(v[0]), std::string(1000, 'b'));
}

// With nothing acknowledged, all 2000 outstanding bytes fit one 2032-byte payload and go out
// together from sequence 0; each resend re-arms the timer and adds one log line.
TEST_F(ConfirmedStream, NoAcknowledge_AllResentFromSequence0At300msAndEvery300ms)
{
    OpenAndForget();
    Write(std::string(1000, 'a'));
    Write(std::string(1000, 'b'));
    Written();
    for (int round = 1; round <= 3; ++round) {
        Advance(0.299);
        EXPECT_TRUE(Written().empty()) << "round " << round;
        Advance(0.002);
        const auto v = Written();
        ASSERT_EQ(v.size(), 1u) << "round " << round;
        EXPECT_EQ(v[0].Sequence(), 0);
        EXPECT_EQ(v[0].Acknowledge(), 0xFFFF);
        EXPECT_EQ(PayloadOf(v[0]), std::string(1000, 'a') + std::string(1000, 'b'));
        EXPECT_EQ(m_Log.Count("Resend package (sequence 0, acknowledge 65535, length 2000)"), size_t(round));
    }
}

// 5000 bytes become payloads of 2032, 2032 and 936 at sequences 0, 2032 and 4064; the resend
// repeats the same three, and the next write continues at 5000.
TEST_F(ConfirmedStream, Resend_CutsIntoPackagesOf2032AndContinuesTheNumbers)
{
    OpenAndForget();
    Write(std::string(5000, 'x'));
    auto v = Written();
    ASSERT_EQ(v.size(), 3u);  // a long write is split, not cut
    EXPECT_EQ(v[0].Length(), 2048);
    EXPECT_EQ(v[1].Sequence(), 2032);
    EXPECT_EQ(v[2].Sequence(), 4064);
    EXPECT_EQ(v[2].PayloadLength(), 936u);
    Advance(0.3);
    v = Written();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[2].Sequence(), 4064);
    Write("next");
    v = Written();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].Sequence(), 5000);
}

// ":gdevid,0\r" is 10 bytes at sequence 0, so the acknowledge names byte 9 in a 16-byte
// header-only package; a package at 500 is logged, not delivered, and answered with the same
// acknowledge.
TEST_F(ConfirmedStream, Receive_InSequenceDeliveredAndAcknowledged_OutOfSequenceOnlyAcknowledged)
{
    OpenAndForget();
    FromUnit(0, 0xFFFF, ":gdevid,0\r");
    auto v = Written();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].Length(), 16);
    EXPECT_EQ(v[0].Acknowledge(), 9);
    FromUnit(500, 0xFFFF, "from the future");
    v = Written();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].Acknowledge(), 9);  // unchanged
    EXPECT_EQ(m_Log.Count("Package out of sequence. (Expected 10, received 500)"), 1u);
    FromUnit(10, 0xFFFF);  // in sequence, empty: handed on, not acknowledged
    EXPECT_TRUE(Written().empty());
    const auto r = m_Received.Take();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], ":gdevid,0\r");
    EXPECT_EQ(r[1], "");
}

// 32000 bytes go out as 16 packages, 15 of 2032 and one of 1520. With 32767 as the most
// outstanding: after acknowledge 499, 31500 remain, so the 1000 bytes fit (32500) but not the 600
// as well (33100); after 1999, 31000 remain and the 600 fit.
TEST_F(ConfirmedStream, RingWithoutRoom_WriteWaitsAndGoesOutWholeOnceRoomIsAcknowledged)
{
    OpenAndForget();
    Write(std::string(32000, 'o'));  // close to the most that may be outstanding
    EXPECT_EQ(Written().size(), 16u);
    Write(std::string(1000, 'n'));
    Write(std::string(600, 'b'));
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(m_Log.Count("Ring buffer full."), 2u);  // once per write that waits

    FromUnit(0, 499);  // room for the first, not for both
    auto v = Written();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].Sequence(), 32000);
    EXPECT_EQ(PayloadOf(v[0]), std::string(1000, 'n'));
    FromUnit(0, 1999);
    v = Written();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].Sequence(), 33000);
    EXPECT_EQ(PayloadOf(v[0]), std::string(600, 'b'));
    EXPECT_EQ(m_Log.Count("Dropping"), 0u);
}

// Two acknowledged 32000-byte writes bring the next sequence to 64000, so the 2000-byte write runs
// past 65535 yet goes out, and is resent, as one package in order.
TEST_F(ConfirmedStream, ResendAcrossTheEndOfTheNumbers_InOrderInOneResend)
{
    OpenAndForget();
    Write(std::string(32000, 'o'));
    FromUnit(0, 31999);
    Write(std::string(32000, 'p'));
    FromUnit(0, 63999);
    Written();
    Write(std::string(1000, 'v') + std::string(1000, 'w'));
    auto v = Written();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].Sequence(), 64000);
    Advance(0.3);
    v = Written();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].Sequence(), 64000);
    EXPECT_EQ(PayloadOf(v[0]), std::string(1000, 'v') + std::string(1000, 'w'));
    // 65999 truncates to 463, the last byte of the wrapped write, which frees it.
    FromUnit(0, static_cast<uint16_t>(65999));
    Write("z");
    v = Written();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].Sequence(), 464);  // 66000 modulo 65536
}

// With 30000 acknowledged, 32767 more bytes leave 30000..62766 outstanding: 15 packages for the
// first write and 17 for the second. Counted forward from 29999, acknowledge 9999 would be 45536
// ahead, past all that was sent, so it frees nothing.
TEST_F(ConfirmedStream, StaleAcknowledge_WithHalfTheNumbersOutstanding_FreesNothing)
{
    OpenAndForget();
    Write(std::string(30000, 's'));
    FromUnit(0, 29999);
    Write(std::string(32767, 't'));  // the most that may be outstanding
    EXPECT_EQ(Written().size(), 15u + 17u);
    FromUnit(0, 9999);  // a late copy of an old acknowledge
    Advance(0.3);
    const auto v = Written();
    ASSERT_EQ(v.size(), 17u);  // everything still outstanding is resent
    EXPECT_EQ(v[0].Sequence(), 30000);
}

// 5000 lies past the 1000 bytes sent and 60000 behind them, so neither frees anything; 999 then
// frees the write and no resend follows.
TEST_F(ConfirmedStream, AcknowledgeOutsideTheWindow_ChangesNothing)
{
    OpenAndForget();
    Write(std::string(1000, 'a'));
    Written();
    FromUnit(0, 5000);   // beyond what was sent
    FromUnit(0, 60000);  // long before it
    Advance(0.3);
    auto v = Written();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].Sequence(), 0);
    EXPECT_EQ(PayloadOf(v[0]), std::string(1000, 'a'));
    FromUnit(0, 999);
    Advance(1.0);
    EXPECT_TRUE(Written().empty());
}

// The unit's 4-byte packages at 0, 4 and 8 are each delivered and acknowledged, but their
// acknowledge 0xFFFF frees none of our bytes, so the timer keeps running.
TEST_F(ConfirmedStream, PackagesWithoutProgress_DoNotHoldBackTheResend)
{
    OpenAndForget();
    Write(std::string(100, 'a'));
    Written();
    uint16_t nSeq = 0;
    for (int i = 0; i < 3; ++i) {
        Advance(0.1);
        FromUnit(nSeq, 0xFFFF, "chat");  // the unit talks but acknowledges nothing of ours
        nSeq += 4;
    }
    auto v = Written();
    ASSERT_EQ(v.size(), 4u);  // three acknowledges and the resend at 300 ms
    EXPECT_EQ(m_Log.Count("Resend package (sequence 0, acknowledge"), 1u);
}

// int(kSteps) - 1 steps of 0.3 s stay short of the close period and 0.6 s more pass it; the close
// carries its check word, and a new open sends close, open and data from sequence 0.
TEST_F(ConfirmedStream, NoProgressFor10s_ClosesTheConnection_AndOpenStartsAgain)
{
    OpenAndForget();
    Write("hello");
    Written();
    const double kSteps = BBSResendBuffer::kNoProgressCloseSeconds / 0.3;
    for (int i = 0; i < int(kSteps) - 1; ++i)
        Advance(0.3);
    EXPECT_EQ(m_Log.Count("closing the connection"), 0u);
    Advance(0.6);
    EXPECT_EQ(m_Log.Count("closing the connection"), 1u);
    auto v = Written();
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.back().SubCode(), kSubCodeClose);
    EXPECT_TRUE(IsPackageIntact(v.back()));
    Write("dropped");
    Advance(1.0);
    EXPECT_TRUE(Written().empty());

    m_Stream.open();
    Write("again");
    v = Written();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[2].Sequence(), 0);
    EXPECT_EQ(PayloadOf(v[2]), "again");
}

}  // namespace
