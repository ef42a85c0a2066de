// Arbitrary bytes against the receive contract: whatever arrives, the count the codec reports
// is a prefix the caller may drop, only that prefix is touched, and every decoded record is one
// the encoder can send again.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/unit_codec/CodecTestUtil.h"

namespace {

// Bytes that steer the decoder into its interesting paths more often than uniform noise.
std::vector<char> RandomBytes(std::mt19937& rng, CTRIProtIF& codec)
{
    static const char kAlphabet[] = "!%&:?,,,\r\r*'.-0123456789gslax";
    std::uniform_int_distribution<int> len(0, 700);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<char> out;
    const int n = len(rng);
    while (static_cast<int>(out.size()) < n) {
        const int p = pick(rng);
        if (p < 40) {
            out.push_back(kAlphabet[static_cast<size_t>(rng()) % (sizeof kAlphabet - 1)]);
        } else if (p < 75) {
            out.push_back(static_cast<char>(rng() & 0xFF));
        } else if (p < 90) {
            // A real word, so the layouts and lists get exercised.
            const char* w = _CmdStrTRI[codec.TagAt(static_cast<int>(rng() % TRI_TAG_COUNT))];
            out.insert(out.end(), w, w + std::strlen(w));
        } else {
            const char* num[] = {"0", "1", "-6.50", "'txt'", "*7", "128", "4294967295", "9999999"};
            const char* s = num[rng() % 8];
            out.insert(out.end(), s, s + std::strlen(s));
        }
    }
    return out;
}

bool IsSom(char c)
{
    return CTRIProtIF::IsSOM(c);
}

void CheckOneCall(CTRIProtIF& codec, std::vector<char>& buf, int& consumed, tsROBMsg& msg)
{
    const std::vector<char> before = buf;
    msg = PresetRecord();
    const tsROBMsg preset = msg;
    const int len = static_cast<int>(buf.size());
    consumed = codec.RxMsg(buf.data(), len, msg);

    ASSERT_GE(consumed, 0);
    ASSERT_LE(consumed, len);

    int som = 0;
    while (som < len && !IsSom(before[static_cast<size_t>(som)]))
        ++som;
    int cr = -1;
    for (int i = som + 1; i < len; ++i)
        if (before[static_cast<size_t>(i)] == '\r') {
            cr = i;
            break;
        }

    if (som == len) {
        ASSERT_EQ(consumed, 0) << "no start character: wait";
    } else if (cr < 0) {
        ASSERT_EQ(consumed, som) << "incomplete: only the bytes in front of the start";
    } else {
        ASSERT_EQ(consumed, cr + 1) << "complete: through the first CR after the start";
        ASSERT_EQ(buf[static_cast<size_t>(cr)], '\0');
    }

    // Only commas and the CR of the consumed message may change, and only into NULs.
    for (int i = 0; i < len; ++i) {
        const char was = before[static_cast<size_t>(i)];
        const char now = buf[static_cast<size_t>(i)];
        if (was == now)
            continue;
        ASSERT_TRUE(i > som && i < consumed) << "byte " << i << " outside the message changed";
        ASSERT_EQ(now, '\0');
        ASSERT_TRUE(was == ',' || was == '\r') << "byte " << i;
    }

    if (consumed != cr + 1 || cr < 0) {
        ASSERT_EQ(std::memcmp(&msg, &preset, sizeof msg), 0) << "nothing decoded while waiting";
        return;
    }
    if (std::memcmp(&msg, &preset, sizeof msg) == 0)
        return;  // malformed: dropped unread
    if (msg.tag == TRI_TAG_NONE) {
        ASSERT_EQ(msg.GetI(14), 1);
        ASSERT_LE(msg.GetI(18), static_cast<int>(TRI_TAG_COUNT));
        return;
    }
    ASSERT_LT(msg.tag, TRI_TAG_COUNT);

    // A decoded record goes out again as one message with its CR at the end, or not at all.
    char out[ROB_MAX_TX + 1];
    int written = -1;
    const tVlResult r = codec.Encode(msg, out, sizeof out, written);
    if (r != VL_OK) {
        ASSERT_EQ(r, VL_E_INVALIDARG);
        ASSERT_EQ(written, 0);
        return;
    }
    ASSERT_GT(written, 1);
    ASSERT_TRUE(IsSom(out[0]));
    ASSERT_EQ(out[written - 1], '\r');
    ASSERT_EQ(std::memchr(out, '\r', static_cast<size_t>(written - 1)), nullptr) << "one CR only";

    // ... and names the same word when read back.
    std::vector<char> again(out, out + written);
    tsROBMsg back = PresetRecord();
    ASSERT_EQ(codec.RxMsg(again.data(), written, back), written);
    ASSERT_TRUE(back.tag == msg.tag || back.tag == TRI_TAG_NONE);
    if (back.tag == TRI_TAG_NONE) {
        ASSERT_EQ(back.GetI(18), msg.tag);
    }
}

TEST(CodecRandomBytes, ConsumedCountContract_HoldsForArbitraryInput)
{
    std::mt19937 rng(20261212u);
    CTRIProtIF codec;
    for (int iteration = 0; iteration < 20000; ++iteration) {
        std::vector<char> buf = RandomBytes(rng, codec);
        // Drain the buffer as the caller does: drop what was consumed, call again until 0.
        for (int step = 0; step <= static_cast<int>(buf.size()) + 1; ++step) {
            int consumed = 0;
            tsROBMsg msg;
            CheckOneCall(codec, buf, consumed, msg);
            if (HasFatalFailure()) {
                FAIL() << "iteration " << iteration << " step " << step;
            }
            if (consumed == 0)
                break;
            buf.erase(buf.begin(), buf.begin() + consumed);
        }
    }
}

}  // namespace
