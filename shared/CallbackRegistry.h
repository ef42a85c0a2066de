#pragma once
// The callback registry of every notifier, and the holder its registrants keep.
//
// CCallbackRegistry: 16 places. Add returns handle = place + 1 (1..16) in the first free place,
// 0 for a null listener or a full table; the same listener may hold several handles. Release of
// any handle 1..16 clears its place and returns true (whether it was taken or not), anything
// else returns false. Notify calls the listeners in place order and skips the place of the
// caller's handle (0 skips none). A listener may release itself or any other during a
// notification: a place cleared before its turn is not called. The registry never owns a
// listener. Main thread only; nothing is locked.
//
// CCallbackHandles: (object, handle) pairs a registrant took on notifiers; each pair is
// released at the object it was taken on when the holder is destroyed or emptied.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

template <class T, std::size_t N = 16>
class CCallbackRegistry {
public:
    static constexpr std::size_t PLACES = N;

    CCallbackRegistry() = default;
    CCallbackRegistry(const CCallbackRegistry&) = delete;
    CCallbackRegistry& operator=(const CCallbackRegistry&) = delete;

    uint32_t Add(T* pListener)
    {
        if (!pListener)
            return 0;
        for (std::size_t i = 0; i < N; ++i) {
            if (!m_aPlaces[i]) {
                m_aPlaces[i] = pListener;
                return static_cast<uint32_t>(i + 1);
            }
        }
        return 0;
    }

    bool Release(int64_t handle)
    {
        if (handle < 1 || handle > static_cast<int64_t>(N))
            return false;
        m_aPlaces[static_cast<std::size_t>(handle - 1)] = nullptr;
        return true;
    }

    // The listener at a handle, null for an empty place or a handle outside 1..N.
    T* Get(int64_t handle) const
    {
        if (handle < 1 || handle > static_cast<int64_t>(N))
            return nullptr;
        return m_aPlaces[static_cast<std::size_t>(handle - 1)];
    }

    // fn(T*) for every listener but the one at skipHandle. Each place is read when its turn
    // comes, so releases during the walk take effect at once.
    template <class F>
    void Notify(uint32_t skipHandle, F&& fn) const
    {
        for (std::size_t i = 0; i < N; ++i) {
            if (i + 1 == skipHandle)
                continue;
            T* p = m_aPlaces[i];
            if (p)
                fn(p);
        }
    }

    template <class F>
    void NotifyAll(F&& fn) const
    {
        Notify(0, std::forward<F>(fn));
    }

    std::size_t Count() const
    {
        std::size_t n = 0;
        for (T* p : m_aPlaces)
            n += p ? 1 : 0;
        return n;
    }
    bool IsEmpty() const { return Count() == 0; }
    void Clear() { m_aPlaces.fill(nullptr); }

private:
    std::array<T*, N> m_aPlaces{};
};

class CCallbackHandles {
public:
    CCallbackHandles() = default;
    ~CCallbackHandles() { ReleaseAll(); }
    CCallbackHandles(const CCallbackHandles&) = delete;
    CCallbackHandles& operator=(const CCallbackHandles&) = delete;
    CCallbackHandles(CCallbackHandles&& other) noexcept : m_vEntries(std::move(other.m_vEntries))
    {
        other.m_vEntries.clear();
    }
    CCallbackHandles& operator=(CCallbackHandles&& other) noexcept
    {
        if (this != &other) {
            ReleaseAll();
            m_vEntries = std::move(other.m_vEntries);
            other.m_vEntries.clear();
        }
        return *this;
    }

    // Registers pListener with (pObj->*pfnSet) and keeps the handle for
    // (pObj->*pfnRelease)(handle). Returns the handle; 0 (nothing kept) when pObj is null or the
    // registration was refused.
    //   handles.Register(pParams, &IVlParams::SetVlParCallback, this,
    //                    &IVlParams::ReleaseVlParCallback);
    template <class TObj, class TListener, class TArg, class TRet, class TRelArg>
    uint32_t Register(std::type_identity_t<TObj>* pObj, uint32_t (TObj::*pfnSet)(TArg*), TListener* pListener,
                      TRet (TObj::*pfnRelease)(TRelArg))
    {
        if (!pObj)
            return 0;
        const uint32_t handle = (pObj->*pfnSet)(pListener);
        if (handle != 0 && !Keep(pObj, handle, pfnRelease)) {
            (pObj->*pfnRelease)(static_cast<TRelArg>(handle));
            return 0;
        }
        return handle;
    }

    // Keeps a handle taken elsewhere. False (nothing kept) for a null object, handle 0 or
    // when memory runs out.
    template <class TObj, class TRet, class TRelArg>
    bool Keep(std::type_identity_t<TObj>* pObj, uint32_t handle, TRet (TObj::*pfnRelease)(TRelArg))
    {
        if (!pObj || handle == 0)
            return false;
        try {
            m_vEntries.push_back(Entry{static_cast<const void*>(pObj), handle, [pObj, handle, pfnRelease]() {
                                           (pObj->*pfnRelease)(static_cast<TRelArg>(handle));
                                       }});
        } catch (...) {
            return false;
        }
        return true;
    }

    // Releases every handle kept for pObj at pObj; returns how many.
    std::size_t ReleaseFor(const void* pObj) { return Drop(pObj, true); }
    // Forgets the handles of pObj without calling it (the object is gone).
    std::size_t ForgetFor(const void* pObj) { return Drop(pObj, false); }

    // Releases everything, the latest registration first.
    void ReleaseAll()
    {
        while (!m_vEntries.empty()) {
            Entry e = std::move(m_vEntries.back());
            m_vEntries.pop_back();
            e.fnRelease();
        }
    }

    std::size_t Count() const { return m_vEntries.size(); }
    // The handle kept for pObj (the first one when several), 0 when none.
    uint32_t HandleFor(const void* pObj) const
    {
        for (const Entry& e : m_vEntries)
            if (e.pObj == pObj)
                return e.handle;
        return 0;
    }

private:
    struct Entry {
        const void* pObj;
        uint32_t handle;
        std::function<void()> fnRelease;
    };

    // Latest first; each entry leaves the list before its release runs, so a release that
    // comes back into this holder finds it consistent.
    std::size_t Drop(const void* pObj, bool bRelease)
    {
        std::size_t nDropped = 0;
        for (;;) {
            std::size_t i = m_vEntries.size();
            while (i > 0 && m_vEntries[i - 1].pObj != pObj)
                --i;
            if (i == 0)
                return nDropped;
            Entry e = std::move(m_vEntries[i - 1]);
            m_vEntries.erase(m_vEntries.begin() + static_cast<std::ptrdiff_t>(i - 1));
            ++nDropped;
            if (bRelease)
                e.fnRelease();
        }
    }

    std::vector<Entry> m_vEntries;
};
