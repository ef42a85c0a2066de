// Packed texts must give back exactly the code units they were given, at every width.
#include <gtest/gtest.h>

#include <string>

#include "unit/table/PackedText.h"

namespace {

// Checks that CPackedText gives back the exact code units it was given and reports a heap size
// that follows the widest unit in the text. The cases cover one-, two- and four-byte widths, lone
// surrogate units and an embedded NUL. The other tests check that Equals compares every unit and
// that assigning an empty text leaves an empty object.
TEST(PackedText, RoundTrip_EveryWidth_KeepsEveryCodeUnit)
{
    const struct {
        const char* name;
        std::wstring text;
        // The expected size is 0 when the text is empty. Otherwise it is 5 plus the unit count
        // times one, two or four bytes, set by the largest unit. For example, "above latin-1" has
        // seven units, one of which is 0x10D, so the size is 5 + 2*7 = 19.
        size_t heapBytes;
    } cases[] = {
        {"empty", L"", 0},
        {"ascii", L"Studio A", 5 + 8},
        {"latin-1 top", std::wstring{L'a', wchar_t(0xFF), wchar_t(0x80)}, 5 + 3},
        {"above latin-1", L"Regie \u010D", 5 + 2 * 7},
        {"surrogate pair units", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, 5 + 4},
        {"beyond 16 bits", std::wstring{L'x', wchar_t(0x1F600)}, 5 + 8},
        {"embedded NUL", std::wstring{L'a', L'\0', L'b'}, 5 + 3},
    };
    for (const auto& c : cases) {
        CPackedText packed;
        // ASSERT stops the loop here, because the reads below mean nothing if Assign failed.
        ASSERT_TRUE(packed.Assign(c.text)) << c.name;
        EXPECT_EQ(packed.Get(), c.text) << c.name;
        EXPECT_TRUE(packed.Equals(c.text)) << c.name;
        EXPECT_EQ(packed.Empty(), c.text.empty()) << c.name;
        EXPECT_EQ(packed.HeapBytes(), c.heapBytes) << c.name;
    }
}

TEST(PackedText, Equals_DiffersInLengthOrOneUnit_False)
{
    CPackedText packed;
    ASSERT_TRUE(packed.Assign(L"abc"));
    EXPECT_FALSE(packed.Equals(L"ab"));
    EXPECT_FALSE(packed.Equals(L"abcd"));
    // Same length, differing in a single unit.
    EXPECT_FALSE(packed.Equals(L"abC"));
    // 0x163 shares its low byte with 'c'.
    EXPECT_FALSE(packed.Equals(std::wstring{L'a', L'b', wchar_t(0x163)}));
    // This case is the reverse of the one above: the stored text now needs two-byte units and the
    // probe is one-byte text. The low bytes alone would match here.
    ASSERT_TRUE(packed.Assign(std::wstring{L'a', L'b', wchar_t(0x163)}));
    EXPECT_FALSE(packed.Equals(L"abc"));
}

TEST(PackedText, AssignEmpty_ReleasesAndReadsEmpty)
{
    CPackedText packed;
    ASSERT_TRUE(packed.Assign(L"abc"));
    // Assigning an empty text must succeed after a non-empty one, and the next three checks make
    // sure no old content is still readable.
    ASSERT_TRUE(packed.Assign(L""));
    EXPECT_TRUE(packed.Empty());
    EXPECT_EQ(packed.Get(), L"");
    EXPECT_TRUE(packed.Equals(L""));
}

}  // namespace
