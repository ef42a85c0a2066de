// The port controller over a pseudo-terminal: bytes both ways through the reader and writer
// threads, the two 512-byte queues, the one-second supervision on the manual clock, losing and
// reopening the device, and the lifecycle.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/unit_serial/SerialRig.h"

namespace fs = std::filesystem;

namespace {

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Rig.m_Pty.Valid()); }
    CSerialRig m_Rig;
};

TEST_F(SerialPortTest, BytesTravelBothWays)
{
    ASSERT_EQ(m_Rig.Open(), VL_OK);
    EXPECT_TRUE(m_Rig.Com().HasPort());
    m_Rig.m_Pty.Write(Heartbeat());
    ASSERT_TRUE(m_Rig.Pump([&] { return m_Rig.State() == ULS_SER_HEARTBEAT; }));
    // The answer, then the first request.
    EXPECT_EQ(m_Rig.m_Pty.Read(9), Concat({{0xF0, 0x7D, 0x06, 0xF7}, Request(0)}));
    EXPECT_EQ(m_Rig.Com().InputState(), COM_IN_QUEUED);
}

TEST_F(SerialPortTest, OpenRefusesNullAndEmptyPaths)
{
    EXPECT_EQ(m_Rig.Com().OpenPort(nullptr, nullptr), VL_E_POINTER);
    EXPECT_FALSE(m_Rig.Com().HasPort());
    EXPECT_EQ(m_Rig.m_Loop.TimerCount(), 0u);
    EXPECT_EQ(m_Rig.Open("/dev/null/none"), VL_E_NOTREADY);
    EXPECT_FALSE(m_Rig.Com().HasPort());
    // A regular file is no terminal.
    EXPECT_EQ(m_Rig.Open("/proc/self/status"), VL_E_NOTREADY);
    EXPECT_FALSE(m_Rig.Com().HasPort());

    m_Rig.m_Port.path.clear();
    EXPECT_EQ(m_Rig.Com().OpenPort(&m_Rig.m_Port, nullptr), VL_E_INVALIDARG);
    // The timer stays; so does a port object that is never opened.
    EXPECT_EQ(m_Rig.m_Loop.TimerCount(), 1u);
    EXPECT_TRUE(m_Rig.Com().HasPort());
}

TEST_F(SerialPortTest, PathCharactersAreCutToTheirLowByte)
{
    std::wstring path(m_Rig.m_Pty.SlavePath().begin(), m_Rig.m_Pty.SlavePath().end());
    for (wchar_t& c : path)
        c = static_cast<wchar_t>(c | 0x4100);  // 'A' above every character, cut off again
    m_Rig.m_pCom->SetDataCallback(&m_Rig.m_Log);
    m_Rig.m_Port.path = path;
    ASSERT_EQ(m_Rig.Com().OpenPort(&m_Rig.m_Port, nullptr), VL_OK);
    m_Rig.m_Pty.Write(Heartbeat());
    EXPECT_TRUE(m_Rig.Pump([&] { return m_Rig.State() == ULS_SER_HEARTBEAT; }));
}

TEST_F(SerialPortTest, TheOutputQueueHolds512Bytes)
{
    ASSERT_EQ(m_Rig.Open(), VL_OK);
    const tBytes burst(513, 0x11);
    EXPECT_EQ(m_Rig.Com().QueueOutData(513, burst.data()), VL_E_FAIL);
    // The first 512 went out; the 513th was dropped.
    EXPECT_EQ(m_Rig.m_Pty.Read(600, 1000).size(), 512u);

    EXPECT_EQ(m_Rig.Com().QueueOutData(0, burst.data()), VL_OK);
    EXPECT_EQ(m_Rig.Com().QueueOutData(1, nullptr), VL_E_POINTER);
    EXPECT_EQ(m_Rig.Com().QueueOutData(512, burst.data()), VL_OK);
    EXPECT_EQ(m_Rig.m_Pty.Read(512).size(), 512u);
}

TEST_F(SerialPortTest, OutputIsRefusedWhileThePortIsNotOffered)
{
    ASSERT_EQ(m_Rig.Open(), VL_OK);
    m_Rig.m_Port.available = 0;
    EXPECT_EQ(m_Rig.Com().ProcessDataOut(), VL_E_NOTREADY);
    const uint8_t b = 0x42;
    m_Rig.Com().QueueOutData(1, &b);
    EXPECT_TRUE(m_Rig.m_Pty.Drain().empty());
}

// The application withdraws and offers the port again while the output thread writes (a
// ThreadSanitizer run checks the flag is read safely); once offered, bytes go out again.
TEST_F(SerialPortTest, ThePortIsWithdrawnAndOfferedWhileBytesGoOut)
{
    ASSERT_EQ(m_Rig.Open(), VL_OK);
    const uint8_t b = 0x11;
    for (int i = 0; i < 200; ++i) {
        m_Rig.Com().QueueOutData(1, &b);
        m_Rig.m_Port.available = i % 2;
    }
    m_Rig.m_Pty.Read(200, 200);
    m_Rig.m_Port.available = 1;
    const uint8_t last = 0x22;
    m_Rig.Com().QueueOutData(1, &last);
    const tBytes out = m_Rig.m_Pty.Read(201, 1000);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), 0x22);
}

TEST_F(SerialPortTest, AnInputOverflowEmptiesTheQueue)
{
    ASSERT_EQ(m_Rig.Open(), VL_OK);
    // 513 bytes before the main thread drains anything: however the reads split them, the
    // 513th is refused and everything pending goes.
    m_Rig.m_Pty.Write(tBytes(513, 0x00));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (m_Rig.Com().InputState() != COM_IN_OVERFLOW && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(m_Rig.Com().InputState(), COM_IN_OVERFLOW);
    m_Rig.m_Loop.RunPending();
    EXPECT_EQ(m_Rig.Com().ProcessDataIn(), VL_OK);  // nothing left to drain
    EXPECT_TRUE(m_Rig.m_Log.m_vStates.empty());

    // The next bytes are taken again.
    m_Rig.m_Pty.Write(Heartbeat());
    EXPECT_TRUE(m_Rig.Pump([&] { return m_Rig.State() == ULS_SER_HEARTBEAT; }));
}

TEST_F(SerialPortTest, SilenceMarksTheUnitNotRespondingOnce)
{
    ASSERT_EQ(m_Rig.Open(), VL_OK);
    m_Rig.m_Pty.Write(Heartbeat());
    ASSERT_TRUE(m_Rig.Pump([&] { return m_Rig.State() == ULS_SER_HEARTBEAT; }));
    ASSERT_EQ(m_Rig.m_Pty.Read(9), Concat({{0xF0, 0x7D, 0x06, 0xF7}, Request(0)}));
    m_Rig.m_Log.m_vStates.clear();

    m_Rig.Tick(5);
    EXPECT_TRUE(m_Rig.m_Log.m_vStates.empty());
    m_Rig.Tick(1);
    EXPECT_EQ(m_Rig.m_Log.m_vStates, (std::vector<UNIT_LINK_STATE>{ULS_SER_HEARTBEAT | ULS_NOT_RESPONDING}));
    m_Rig.Tick(14);
    // Cleared by hand, so that the loss reported at the 30th silent second shows.
    m_Rig.Link().UpdateState(UM_SET, 0);
    m_Rig.m_Log.m_vStates.clear();
    m_Rig.Tick(9);
    EXPECT_TRUE(m_Rig.m_Log.m_vStates.empty());
    m_Rig.Tick(1);
    EXPECT_EQ(m_Rig.Link().GetSilence(), 30u);
    EXPECT_EQ(m_Rig.m_Log.m_vStates, (std::vector<UNIT_LINK_STATE>{ULS_NOT_RESPONDING}));
    m_Rig.Tick(10);
    EXPECT_EQ(m_Rig.Link().GetSilence(), 31u);
    EXPECT_EQ(m_Rig.m_Log.m_vStates.size(), 1u);

    // A heartbeat after the silence starts the exchange again.
    m_Rig.m_Pty.Write(Heartbeat());
    ASSERT_TRUE(m_Rig.Pump([&] { return m_Rig.m_Log.m_vStates.size() == 2; }));
    EXPECT_EQ(m_Rig.m_Log.m_vStates.back(), ULS_SER_HEARTBEAT);
    EXPECT_EQ(m_Rig.Link().GetSilence(), 0u);
    EXPECT_EQ(m_Rig.m_Pty.Read(9), Concat({{0xF0, 0x7D, 0x06, 0xF7}, Request(0)}));
}

// Every open of the path is counted through inotify; the path is a FIFO, which opens but is no
// terminal, so every attempt fails and leaves no port object.
TEST_F(SerialPortTest, WithoutAPortReopensAtFiveTenFifteenTwentyAndTwentyFive)
{
    const fs::path dir = fs::temp_directory_path() / ("vlser-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path fifo = dir / "tty";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int nNotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(nNotify, 0);
    ASSERT_GE(::inotify_add_watch(nNotify, fifo.c_str(), IN_OPEN), 0);
    auto opens = [&] {
        int n = 0;
        alignas(inotify_event) char buf[4096];
        for (ssize_t got; (got = ::read(nNotify, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + got;
                 p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                ++n;
        return n;
    };

    EXPECT_EQ(m_Rig.Open(fifo.string()), VL_E_NOTREADY);
    EXPECT_EQ(opens(), 1);
    std::vector<int> reopenedAt;
    for (int t = 1; t <= 40; ++t) {
        m_Rig.Tick();
        if (opens() > 0)
            reopenedAt.push_back(t);
    }
    EXPECT_EQ(reopenedAt, (std::vector<int>{5, 10, 15, 20, 25}));
    EXPECT_FALSE(m_Rig.Com().HasPort());
    ::close(nNotify);
    fs::remove_all(dir);
}

TEST_F(SerialPortTest, AnUnpluggedDeviceIsDroppedAndTheReplugIsReopened)
{
    const fs::path dir = fs::temp_directory_path() / ("vlplug-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path link = dir / "ttyUnit";
    fs::create_symlink(m_Rig.m_Pty.SlavePath(), link);
    ASSERT_EQ(m_Rig.Open(link.string()), VL_OK);
    m_Rig.m_Pty.Write(Heartbeat());
    ASSERT_TRUE(m_Rig.Pump([&] { return m_Rig.State() == ULS_SER_HEARTBEAT; }));
    // The output thread writes on its own time: unplugged before it wrote them, the bytes of
    // this exchange would wait for the next device.
    ASSERT_EQ(m_Rig.m_Pty.Read(9), Concat({{0xF0, 0x7D, 0x06, 0xF7}, Request(0)}));

    m_Rig.m_Pty.Close();  // unplugged
    ASSERT_TRUE(m_Rig.Pump([&] { return !m_Rig.Com().HasPort(); }));

    CPty replug;
    ASSERT_TRUE(replug.Valid());
    fs::remove(link);
    fs::create_symlink(replug.SlavePath(), link);
    m_Rig.Tick(4);
    EXPECT_FALSE(m_Rig.Com().HasPort());
    m_Rig.Tick(1);  // the fifth silent second reopens
    ASSERT_TRUE(m_Rig.Com().HasPort());
    replug.Write(Heartbeat());
    ASSERT_TRUE(m_Rig.Pump([&] { return m_Rig.Link().GetSilence() == 0; }));
    EXPECT_EQ(replug.Read(4), (tBytes{0xF0, 0x7D, 0x06, 0xF7}));
    fs::remove_all(dir);
}

TEST_F(SerialPortTest, TerminateTwiceIsHarmless)
{
    ASSERT_EQ(m_Rig.Open(), VL_OK);
    EXPECT_EQ(m_Rig.m_Loop.TimerCount(), 1u);
    EXPECT_EQ(m_Rig.Com().Terminate(), VL_OK);
    EXPECT_FALSE(m_Rig.Com().HasPort());
    EXPECT_EQ(m_Rig.m_Loop.TimerCount(), 0u);
    EXPECT_EQ(m_Rig.Com().Terminate(), VL_OK);
    // Without queues nothing can be queued any more.
    const uint8_t b = 1;
    EXPECT_EQ(m_Rig.Com().QueueOutData(1, &b), VL_E_NOTREADY);
    EXPECT_EQ(m_Rig.Com().QueueInData(1, &b), VL_E_NOTREADY);
}

}  // namespace
