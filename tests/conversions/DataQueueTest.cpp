/*
 * Checks CDataQueue as a fixed-capacity byte store made by Create. For each parameterised
 * capacity, the queue takes exactly that many bytes, refuses the next with VL_E_FAIL, returns them
 * in order through GetAt, and after Reset accepts the full capacity again from index 0. The plain
 * tests pin the error codes for out-of-range indices, null output pointers and capacities below
 * one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "shared/CDataQueue.h"

namespace {

class DataQueueCapacity : public ::testing::TestWithParam<int> {};

TEST_P(DataQueueCapacity, FillsToCapacityAndRefusesTheNextByte)
{
    const int nCapacity = GetParam();
    std::unique_ptr<CDataQueue> pQueue(CDataQueue::Create(nCapacity));
    ASSERT_TRUE(pQueue);
    for (int i = 0; i < nCapacity; ++i) {
        // Multiplying by 7, an odd number, gives distinct bytes for any 256 consecutive indices,
        // so a misplaced byte shows. At i = 40 the 280 wraps to 24, and the check below applies
        // the same cast.
        const unsigned char b = static_cast<unsigned char>(i * 7);
        ASSERT_EQ(pQueue->Add(b), VL_OK) << "byte " << i;
    }
    const unsigned char extra = 0xEE;
    EXPECT_EQ(pQueue->Add(extra), VL_E_FAIL);

    // Starting at -1 makes a GetCount that writes nothing fail the comparison.
    int nCount = -1;
    ASSERT_EQ(pQueue->GetCount(&nCount), VL_OK);
    EXPECT_EQ(nCount, nCapacity);
    for (int i = 0; i < nCapacity; ++i) {
        unsigned char b = 0;
        ASSERT_EQ(pQueue->GetAt(i, &b), VL_OK);
        ASSERT_EQ(b, static_cast<unsigned char>(i * 7)) << "byte " << i;
    }
}

TEST_P(DataQueueCapacity, ResetFreesTheWholeCapacity)
{
    // Not a ring: after emptying, the full capacity is available again from the start.
    const int nCapacity = GetParam();
    std::unique_ptr<CDataQueue> pQueue(CDataQueue::Create(nCapacity));
    ASSERT_TRUE(pQueue);
    const unsigned char b = 1;
    for (int i = 0; i < nCapacity; ++i)
        ASSERT_EQ(pQueue->Add(b), VL_OK);
    EXPECT_EQ(pQueue->Reset(), VL_OK);
    int nCount = -1;
    pQueue->GetCount(&nCount);
    EXPECT_EQ(nCount, 0);

    const unsigned char fresh = 0x42;
    for (int i = 0; i < nCapacity; ++i)
        ASSERT_EQ(pQueue->Add(fresh), VL_OK) << "byte " << i;
    unsigned char first = 0;
    ASSERT_EQ(pQueue->GetAt(0, &first), VL_OK);
    EXPECT_EQ(first, 0x42);
}

// Capacity 1 adds the smallest size Create accepts beside the two named ones.
INSTANTIATE_TEST_SUITE_P(DataQueue, DataQueueCapacity,
                         ::testing::Values(CDataQueue::UNIT_CAPACITY, CDataQueue::MIDI_CAPACITY, 1));

TEST(DataQueue, GetAtRefusesIndicesOutsideTheHeldBytes)
{
    std::unique_ptr<CDataQueue> pQueue(CDataQueue::Create(CDataQueue::UNIT_CAPACITY));
    ASSERT_TRUE(pQueue);
    unsigned char b = 0x5A;
    EXPECT_EQ(pQueue->GetAt(0, &b), VL_E_INVALIDARG);  // empty
    const unsigned char one = 1, two = 2;
    pQueue->Add(one);
    pQueue->Add(two);
    EXPECT_EQ(pQueue->GetAt(-1, &b), VL_E_INVALIDARG);
    EXPECT_EQ(pQueue->GetAt(2, &b), VL_E_INVALIDARG);
    // The refused reads left b at 0x5A, so a failing GetAt writes nothing to its output.
    EXPECT_EQ(b, 0x5A);
    EXPECT_EQ(pQueue->GetAt(1, &b), VL_OK);
    EXPECT_EQ(b, 2);

    pQueue->Reset();
    EXPECT_EQ(pQueue->GetAt(0, &b), VL_E_INVALIDARG);  // emptied bytes are gone
}

TEST(DataQueue, NullOutPointersAreRefused)
{
    std::unique_ptr<CDataQueue> pQueue(CDataQueue::Create(CDataQueue::UNIT_CAPACITY));
    ASSERT_TRUE(pQueue);
    const unsigned char one = 1;
    pQueue->Add(one);
    EXPECT_EQ(pQueue->GetCount(nullptr), VL_E_POINTER);
    EXPECT_EQ(pQueue->GetAt(0, nullptr), VL_E_POINTER);
    // Index 5 lies outside the one held byte, yet VL_E_POINTER comes back, so the null pointer is
    // checked before the index.
    EXPECT_EQ(pQueue->GetAt(5, nullptr), VL_E_POINTER);
}

TEST(DataQueue, CreateRefusesAnEmptyCapacity)
{
    EXPECT_EQ(CDataQueue::Create(0), nullptr);
    EXPECT_EQ(CDataQueue::Create(-1), nullptr);
}

}  // namespace
