// Packages from the simulated driver's slots to the raw stream's callback: check word, shapes,
// the 32-slot counter rule, the lock byte and its 100 ms break, and the write method.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/package/BBSRawPackageStream.h"
#include "platform/lanedriver/ILaneDriver.h"
#include "platform/lanedriver/LaneMemory.h"
#include "platform/log/VlSysLog.h"
#include "platform/mainloop/CSerialQueue.h"
#include "tests/lanedriver/SimFarSide.h"
#include "tests/support/WaitUntil.h"

namespace {

// The service id that the far side publishes and that the driver opens.
constexpr uint64_t kService = 4;

// A datagram record as a unit would send it, check word summed here by hand.
std::vector<uint8_t> UnitRecord(uint16_t port, const std::string& payload, bool bCheck = true)
{
    // 2052 bytes: a 2048-byte record area plus the word count at 2048. The 0xAA fill stays in
    // unused bytes, including the padding of a partial last payload word, and that padding enters
    // the sum.
    std::vector<uint8_t> v(2052, 0xAA);
    // The length counts the 16-byte header plus the payload, and the words are the header's 4 plus
    // the payload rounded up, e.g. "last" gives length 20 and 5 words, "flipped" gives 23 and 6.
    const uint16_t nLength = static_cast<uint16_t>(16 + payload.size());
    const uint32_t nWords = 4 + static_cast<uint32_t>((payload.size() + 3) / 4);
    std::memset(v.data(), 0, 16);
    v[0] = v[1] = 0xFF;
    std::memcpy(&v[2], &nLength, 2);
    v[4] = 7;
    std::memcpy(&v[6], &port, 2);
    std::memcpy(&v[16], payload.data(), payload.size());
    std::memcpy(&v[2048], &nWords, 4);
    // The sum is taken while bytes 12 to 15 are still zero, so storing 0 - nSum there makes the
    // counted words add to 0 modulo 2^32. With bCheck false a fixed word goes there instead.
    uint32_t nSum = 0;
    for (uint32_t i = 0; i < nWords; ++i) {
        uint32_t w;
        std::memcpy(&w, &v[4 * i], 4);
        nSum += w;
    }
    const uint32_t nCheck = bCheck ? 0u - nSum : 0x12345678;
    std::memcpy(&v[12], &nCheck, 4);
    return v;
}

class RawPackageStream : public ::testing::Test {
protected:
    CCapturedLog m_Log;
    CSimFarSide m_Far;
    // Members are built in declaration order, so m_Far exists before the driver takes its path.
    std::unique_ptr<ILaneDriver> m_pDriver = CreateSimLaneDriver(m_Far.Path());
    CSerialQueue m_DeviceQueue{"BBSDevice"};
    std::shared_ptr<ILaneConnection> m_pConnection;
    std::shared_ptr<BBSRawPackageStream> m_pStream;
    uint8_t* m_pMemory = nullptr;
    std::mutex m_Mutex;
    // Written by the stream's callback and read by the test thread, so both sides go through
    // m_Mutex.
    std::vector<std::string> m_vPayloads;  // as received, in order

    void SetUp() override
    {
        ASSERT_TRUE(m_Far.Accept());
        m_Far.Publish(kService, "device UID=RAW\n");
        ASSERT_TRUE(
            WaitUntil([&] { return m_pDriver->Open(kService, kLaneOpenType, m_pConnection) == VL_OK; }));
        size_t nSize = 0;
        // Maps the command memory so that Byte can read the counters and lock byte directly.
        ASSERT_EQ(m_pConnection->MapMemory(kLaneCommandMemory, m_pMemory, nSize), VL_OK);
    }
    void TearDown() override
    {
        // The stream is released on the device queue and before the connection.
        m_DeviceQueue.RunSync([&] { m_pStream.reset(); });
        m_pConnection.reset();
    }
    void Start(CLyraLiteSpinLock::tNsClock clock = {})
    {
        // The stream is created on the device queue. Its callback copies each payload under the
        // mutex, in the order it arrives.
        m_DeviceQueue.RunSync([&] {
            m_pStream = BBSRawPackageStream::Create(
                m_pConnection,
                [this](const SDataPackage& pkg) {
                    std::lock_guard<std::mutex> lock(m_Mutex);
                    m_vPayloads.emplace_back(reinterpret_cast<const char*>(pkg.Payload()),
                                             pkg.PayloadLength());
                },
                m_DeviceQueue, clock);
        });
        ASSERT_NE(m_pStream, nullptr);
    }
    size_t Received()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vPayloads.size();
    }
    std::vector<std::string> Payloads()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vPayloads;
    }
    void Send(const std::vector<uint8_t>& record) { m_Far.Package(kService, record.data(), record.size()); }
    // The byte is read through atomic_ref because the driver side writes this memory from another
    // thread.
    uint8_t Byte(size_t nOffset) { return std::atomic_ref<uint8_t>(m_pMemory[nOffset]).load(); }
};

TEST_F(RawPackageStream, IntactPackagesArriveInOrder_CorruptOrMisshapenOnesAreDroppedSilently)
{
    Start();
    std::vector<uint8_t> vFlipped = UnitRecord(10004, "flipped");
    // One flipped payload bit no longer matches the check word.
    vFlipped[18] ^= 0x04;
    std::vector<uint8_t> vWrongCheck = UnitRecord(10004, "zero check", false);
    std::vector<uint8_t> vHugeCount = UnitRecord(10004, "huge");
    std::memset(&vHugeCount[2048], 0xFF, 4);
    std::vector<uint8_t> vLongLength = UnitRecord(10004, "long");
    // The length's low byte becomes 0xF0, so the header claims 240 bytes that the word count does
    // not cover.
    vLongLength[2] = 0xF0;  // 240 bytes claimed, 6 words counted

    Send(UnitRecord(10004, ":edev,0,1\r"));
    Send(vFlipped);
    Send(vWrongCheck);
    Send(UnitRecord(10004, ""));  // header only
    Send(vHugeCount);
    Send(vLongLength);
    Send(UnitRecord(10002, "last"));
    // A read counter of 7 shows that all seven slots were taken, the dropped ones included.
    ASSERT_TRUE(WaitUntil([&] { return Received() >= 3 && Byte(kLaneReadCounter) == 7; }));
    // Waits for work already queued on the serial device queue, so every delivery is in before the
    // payloads are compared.
    m_DeviceQueue.RunSync([] {});
    EXPECT_EQ(Payloads(), (std::vector<std::string>{":edev,0,1\r", "", "last"}));
    EXPECT_TRUE(m_Log.Lines().empty());
}

TEST_F(RawPackageStream, ManyAtOnce_DriverStays31AheadAtMost_AllArriveInOrder)
{
    Start();
    std::mutex gate;
    std::unique_lock<std::mutex> hold(gate);
    // This task blocks the device queue until hold is unlocked, so packages pile up in the slots.
    m_DeviceQueue.Post([&] { std::lock_guard<std::mutex> wait(gate); });  // the device is busy
    for (int i = 0; i < 100; ++i)
        Send(UnitRecord(10004, "package " + std::to_string(i)));
    ASSERT_TRUE(WaitUntil(
        [&] { return static_cast<uint8_t>(Byte(kLaneWriteCounter) - Byte(kLaneReadCounter)) == 31; }));
    hold.unlock();
    ASSERT_TRUE(WaitUntil([&] { return Received() == 100; }));
    const auto v = Payloads();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(v[i], "package " + std::to_string(i));
    EXPECT_EQ(Byte(kLanePendingCount), 0);
}

TEST_F(RawPackageStream, WriteCounterExactly32Ahead_TakesNothing)
{
    Start();
    Send(UnitRecord(10004, "first"));
    ASSERT_TRUE(WaitUntil([&] { return Received() == 1; }));
    // A driver that filled all 32 slots: modulo 32 nothing waits, so stale slots stay unread.
    const uint8_t nRead = Byte(kLaneReadCounter);
    // 32 ahead is 0 modulo 32, so nothing counts as waiting and the stale slots stay unread.
    m_Far.Poke(kService, kLaneWriteCounter, {static_cast<uint8_t>(nRead + 32)});
    // The slot for read + 33 is filled before the counter moves, so the package is in place once
    // it counts.
    m_Far.Poke(kService, static_cast<uint32_t>(LaneSlotOffset(nRead + 33)), UnitRecord(10004, "after"));
    m_Far.Poke(kService, kLaneWriteCounter, {static_cast<uint8_t>(nRead + 33)});  // now one waits
    ASSERT_TRUE(WaitUntil([&] { return Received() == 2; }));
    m_DeviceQueue.RunSync([] {});
    EXPECT_EQ(Payloads(), (std::vector<std::string>{"first", "after"}));
    // Only one package was taken, so the read counter advances by one and not to the write
    // counter.
    EXPECT_EQ(Byte(kLaneReadCounter), static_cast<uint8_t>(nRead + 1));
}

TEST_F(RawPackageStream, LockHeldPast100ms_LogsOncePerTakeAndProceeds)
{
    std::atomic<int64_t> nNow{0};
    // Every look at the clock adds 1 ms, so a held lock runs past 100 ms after about a hundred
    // looks; each break logs 101 ms.
    Start([&] { return nNow += 1000000; });  // each look at the clock: 1 ms later
    // A stalled driver holds the lock byte with two packages put in its slots.
    m_Far.HoldLock(kService, true);
    ASSERT_TRUE(WaitUntil([&] { return m_Log.Count("possible deadlock") == 1; }));
    const std::vector<uint8_t> a = UnitRecord(10004, "one"), b = UnitRecord(10004, "two");
    const uint8_t nWrite = Byte(kLaneWriteCounter);
    // The lock is held again before the two packages go in, so taking them meets a second hold.
    m_Far.HoldLock(kService, true);
    m_Far.Poke(kService, static_cast<uint32_t>(LaneSlotOffset(nWrite + 1)), a);
    m_Far.Poke(kService, static_cast<uint32_t>(LaneSlotOffset(nWrite + 2)), b);
    // The write counter moves last, after both slots are filled.
    m_Far.Poke(kService, kLaneWriteCounter, {static_cast<uint8_t>(nWrite + 2)});
    ASSERT_TRUE(WaitUntil([&] { return Received() == 2; }));
    m_DeviceQueue.RunSync([] {});
    EXPECT_EQ(Payloads(), (std::vector<std::string>{"one", "two"}));
    const auto vLines = m_Log.Lines();
    size_t nBreaks = 0;
    for (const auto& s : vLines) {
        if (s.find("lanedriver: CLyraLiteSpinLock - possible deadlock,- breaking lock! this: 0x") == 0) {
            ++nBreaks;
            EXPECT_NE(s.find(", elapsed 101 ms"), std::string::npos) << s;
        }
    }
    // Each hold is found by exactly one take, which breaks it; the take after finds it free.
    EXPECT_EQ(nBreaks, 2u);
    EXPECT_EQ(m_Log.Count("unlocked but the flag was not set"), 0u);
    m_Far.HoldLock(kService, false);
}

TEST_F(RawPackageStream, WriteMethod_GoesToTheUnit_FailureIsLogged)
{
    Start();
    SSimFrame frame;
    // The first frame the far side reads comes from opening the connection.
    ASSERT_TRUE(m_Far.Read(frame));  // opened
    SDataPackage pkg;
    BuildUnconfirmedPackage(pkg, 10002, reinterpret_cast<const uint8_t*>("?edev\r"), 6);
    // The write reaches the far side as a frame of kind 18 carrying the whole 2052 bytes
    // unchanged.
    BBSRawPackageStream::writePackage(*m_pConnection, pkg.m_aBytes, sizeof(pkg.m_aBytes));
    ASSERT_TRUE(m_Far.Read(frame));
    EXPECT_EQ(frame.kind, 18);
    ASSERT_EQ(frame.body.size(), 2052u);
    EXPECT_EQ(std::memcmp(frame.body.data(), pkg.m_aBytes, 2052), 0);

    m_Far.Send(2, kService);  // the service terminates
    // Writes are retried until the failure appears in the log, since the termination reaches the
    // driver at some later point.
    ASSERT_TRUE(WaitUntil([&] {
        BBSRawPackageStream::writePackage(*m_pConnection, pkg.m_aBytes, sizeof(pkg.m_aBytes));
        return m_Log.Count("Could not write package data to service (") > 0;
    }));
}

// A user client that refuses what the stream asks of it.
class CRefusingConnection : public ILaneConnection {
public:
    bool m_bMap = false;
    // While m_bMap is false mapping fails with ENOMEM; once it is set, the class's own buffer is
    // handed out.
    tVlResult MapMemory(uint32_t, uint8_t*& pAddress, size_t& nSize) override
    {
        if (!m_bMap)
            return VlErrno(ENOMEM);
        pAddress = m_aMemory;
        nSize = sizeof(m_aMemory);
        return VL_OK;
    }
    void UnmapMemory(uint32_t, uint8_t*) override {}
    // Always fails with EIO, so with mapping allowed Create stops at registering its callback.
    tVlResult CallAsyncMethod(uint32_t, CSerialQueue&, std::function<void()>) override
    {
        return VlErrno(EIO);
    }
    tVlResult CallStructMethod(uint32_t, const void*, size_t) override { return VlErrno(EIO); }

private:
    uint8_t m_aMemory[kLaneMemorySize] = {};
};

TEST(RawPackageStreamCreate, MemoryOrCallbackRefused_NoStreamAndTheReasonLogged)
{
    CCapturedLog log;
    CSerialQueue queue("BBSDevice");
    auto pConnection = std::make_shared<CRefusingConnection>();
    // The first Create fails at mapping and logs it once; the second gets past mapping and fails
    // at the callback.
    EXPECT_EQ(BBSRawPackageStream::Create(
                  pConnection, [](const SDataPackage&) {}, queue),
              nullptr);
    EXPECT_EQ(log.Count("Could not map command data memory ("), 1u);
    pConnection->m_bMap = true;
    EXPECT_EQ(BBSRawPackageStream::Create(
                  pConnection, [](const SDataPackage&) {}, queue),
              nullptr);
    EXPECT_EQ(log.Count("Could not connect ucmRegisterCommandCallback method ("), 1u);
}

}  // namespace
