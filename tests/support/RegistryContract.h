#pragma once
// The rules of every listener registry (shared/CallbackRegistry.h), checked on a notifier through
// its own interface: no place for a null listener, sixteen places handed out in order as
// handles 1..16, none for a seventeenth, releases answered by handle range only (and again for
// a place already free), a released listener not called, the first free place taken next, and
// the listeners called in place order. One table of steps for every notifier, so a notifier that
// keeps its own list or maps a result wrongly fails the same case as the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "shared/IVlParams.h"

// A listener that logs its number when it is called.
struct TAGGED_LISTENER {
    int k = 0;
    std::vector<int>* pLog = nullptr;
    void Heard() const { pLog->push_back(k); }
};

// Seventeen listeners numbered 0 .. 16 with one log; (k) is listener k, null for -1.
template <class T>
struct TAGGED_SET {
    TAGGED_SET()
    {
        for (int k = 0; k < 17; ++k) {
            a[k].k = k;
            a[k].pLog = &log;
        }
    }
    TAGGED_SET(const TAGGED_SET&) = delete;
    TAGGED_SET& operator=(const TAGGED_SET&) = delete;
    T* operator()(int k) { return k < 0 ? nullptr : &a[k]; }
    std::array<T, 17> a;
    std::vector<int> log;
};

struct CTaggedParListener : IVlParCallback, TAGGED_LISTENER {
    tVlResult UnitParamChanged(uint32_t, uint32_t, float, std::wstring*) override
    {
        Heard();
        return VL_OK;
    }
};

struct REGISTRY_UNDER_TEST {
    const char* name;
    // Registers listener k (0 .. 16) or, for -1, a null listener; the handle given.
    std::function<uint32_t(int k)> add;
    // Releases a handle; whether the notifier accepted it.
    std::function<bool(int64_t handle)> release;
    // Makes the notifier call its listeners; the listeners k that were called, in the order they
    // were first called. Empty function: the notifier cannot be made to call them here.
    std::function<std::vector<int>()> notify{};
    // Places that others hold from the start, the first ones (at most four); they stay theirs.
    uint32_t nHeld = 0;
};

inline void ExpectRegistryContract(const REGISTRY_UNDER_TEST& r)
{
    SCOPED_TRACE(r.name);
    ASSERT_LE(r.nHeld, 4u);
    // A listener called more than once for one change counts once, where it was first called.
    const auto called = [&r] {
        std::vector<int> v;
        for (int k : r.notify())
            if (std::find(v.begin(), v.end(), k) == v.end())
                v.push_back(k);
        return v;
    };
    const int nFree = 16 - static_cast<int>(r.nHeld);
    const auto handle = [&r](int k) { return static_cast<uint32_t>(k) + r.nHeld + 1; };
    EXPECT_EQ(r.add(-1), 0u) << "a null listener";
    for (int k = 0; k < nFree; ++k)
        ASSERT_EQ(r.add(k), handle(k)) << "places fill in order";
    EXPECT_EQ(r.add(16), 0u) << "a seventeenth registration";
    std::vector<int> mine(nFree);
    std::iota(mine.begin(), mine.end(), 0);
    if (r.notify) {
        EXPECT_EQ(called(), mine);
    }

    struct RELEASE {
        int64_t handle;
        bool accepted;
    };
    const RELEASE aReleases[] = {{0, false}, {17, false}, {-1, false}, {0xFFFFFFFFLL, false},
                                 {5, true},  {5, true},   {16, true}};
    for (const RELEASE& c : aReleases)
        EXPECT_EQ(r.release(c.handle), c.accepted) << "handle " << c.handle;
    const int k5 = 5 - static_cast<int>(r.nHeld) - 1;  // the listener that held place 5
    std::vector<int> left;
    for (int k = 0; k < nFree - 1; ++k)
        if (k != k5)
            left.push_back(k);
    if (r.notify) {
        EXPECT_EQ(called(), left) << "released listeners are not called";
    }

    EXPECT_EQ(r.add(16), 5u) << "the first free place is taken";
    left.insert(left.begin() + k5, 16);
    if (r.notify) {
        EXPECT_EQ(called(), left) << "in place order";
    }
    EXPECT_EQ(r.add(nFree - 1), 16u);
    for (uint32_t h = r.nHeld + 1; h <= 16; ++h)
        EXPECT_TRUE(r.release(h)) << "handle " << h;
    if (r.notify) {
        EXPECT_TRUE(called().empty());
    }
}
