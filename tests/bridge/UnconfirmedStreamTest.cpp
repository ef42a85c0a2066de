// Datagrams through the unconfirmed stream: what goes to the device for a payload and port,
// what reaches the application from a received package, and what is refused.
#include <gtest/gtest.h>

#include <string>

#include "bridge/stream/BBSUnconfirmedPackageStream.h"
#include "platform/log/VlSysLog.h"
#include "tests/bridge/BridgeTestLink.h"

namespace {

struct SDatagram {
    uint32_t port;
    std::string payload;
};

// No queue or clock here: the tests read both recorders straight after each call, relying on the
// stream to write and deliver before it returns.
class UnconfirmedStream : public ::testing::Test {
protected:
    CCapturedLog m_Log;
    CPackageLog m_Written;
    std::vector<SDatagram> m_vReceived;
    BBSUnconfirmedPackageStream m_Stream{
        [this](uint32_t port, const uint8_t* p, size_t n) {
            m_vReceived.push_back({port, std::string(reinterpret_cast<const char*>(p), n)});
        },
        [this](const SDataPackage& pkg) { m_Written.Add(pkg); }};

    void Send(uint32_t port, const std::string& s)
    {
        m_Stream.sendRawPackageForPortNumber(port, reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
};

TEST_F(UnconfirmedStream, Send_EdevGoesOutAsOnePackageToItsPort)
{
    Send(10002, "?edev\r");
    // The port field holds 16 bits, so 65541 goes out as 5; an empty payload gives a header-only
    // package of 16 bytes and 4 words.
    Send(65541, "");
    const auto v = m_Written.Take();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].Word0(), 0x271200070016FFFFull);
    EXPECT_EQ(v[0].Word1(), 0u);
    EXPECT_EQ(v[0].Length(), 22);
    EXPECT_EQ(v[0].WordCount(), 6u);
    EXPECT_EQ(PayloadOf(v[0]), "?edev\r");
    // Six words cover 24 bytes, so the two bytes after the 6-byte payload are fill.
    EXPECT_EQ(v[0].Payload()[6], 0xAA);
    EXPECT_EQ(v[0].Payload()[7], 0xAA);
    EXPECT_EQ(v[1].Port(), 5);
    EXPECT_EQ(v[1].Length(), 16);
    EXPECT_EQ(v[1].WordCount(), 4u);
}

// 2032 bytes, the most one package holds, go out as a single 2048-byte package; 2033 produce
// nothing but a log line with the size, where the confirmed stream would split them.
TEST_F(UnconfirmedStream, Send_PayloadOverOnePackage_IsRefusedAndLoggedNotCut)
{
    Send(10003, std::string(2032, 'a'));
    Send(10003, std::string(2033, 'b'));
    const auto v = m_Written.Take();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].Length(), 2048);
    EXPECT_EQ(m_Log.Count("2033 bytes"), 1u);
}

// Unconfirmed packages reach the application with their port, an empty one as an empty payload.
TEST_F(UnconfirmedStream, Receive_DatagramWithItsPort_OthersIgnored)
{
    SDataPackage pkg;
    BuildUnconfirmedPackage(pkg, 10004, reinterpret_cast<const uint8_t*>(":edev,0\r"), 8);
    m_Stream.receiveRawPackageData(pkg);
    BuildUnconfirmedPackage(pkg, 7, nullptr, 0);
    m_Stream.receiveRawPackageData(pkg);
    BuildConfirmedPackage(pkg, kSubCodeData, 0, 0xFFFF, reinterpret_cast<const uint8_t*>("tcp"), 3);
    m_Stream.receiveRawPackageData(pkg);  // belongs to the confirmed stream

    ASSERT_EQ(m_vReceived.size(), 2u);
    EXPECT_EQ(m_vReceived[0].port, 10004u);
    EXPECT_EQ(m_vReceived[0].payload, ":edev,0\r");
    EXPECT_EQ(m_vReceived[1].port, 7u);
    EXPECT_EQ(m_vReceived[1].payload, "");
}

TEST_F(UnconfirmedStream, Receive_LengthOrWordCountOutsideTheRecord_IsDropped)
{
    const struct {
        uint32_t wordCount;
        uint16_t length;
    } kBad[] = {{4, 0}, {4, 15}, {4, 2000}, {513, 2048}, {0xFFFFFFFF, 100}, {512, 0xFFFF}};
    for (const auto& c : kBad) {
        SDataPackage pkg;
        BuildUnconfirmedPackage(pkg, 10004, reinterpret_cast<const uint8_t*>("x"), 1);
        pkg.SetWordCount(c.wordCount);
        std::memcpy(pkg.m_aBytes + 2, &c.length, 2);
        m_Stream.receiveRawPackageData(pkg);
    }
    EXPECT_TRUE(m_vReceived.empty());
}

}  // namespace
