#include "tests/ui_firmware/FreedBlockReuse.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

namespace {

std::atomic<bool> g_bArmed{false};
std::mutex g_Mutex;  // guards the rest while armed
const char* g_pInside = nullptr;
std::thread::id g_Thread;
void* g_pKept = nullptr;
std::size_t g_nKept = 0;
bool g_bReused = false;

void* Allocate(std::size_t n)
{
    if (g_bArmed.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(g_Mutex);
        if (g_pKept && n == g_nKept && std::this_thread::get_id() == g_Thread) {
            void* p = g_pKept;
            g_pKept = nullptr;
            g_bReused = true;
            return p;
        }
    }
    if (void* p = std::malloc(n != 0 ? n : 1))
        return p;
    throw std::bad_alloc();
}

// True when p is the block that holds the armed address: it is kept, not freed. Only a sized
// deletion tells the size a new object must have to take the block.
bool Keep(void* p, std::size_t n)
{
    if (!p || !g_bArmed.load(std::memory_order_acquire))
        return false;
    std::lock_guard<std::mutex> lock(g_Mutex);
    const char* pBlock = static_cast<const char*>(p);
    if (g_pKept || g_bReused || !g_pInside || g_pInside < pBlock || g_pInside >= pBlock + n)
        return false;
    g_pKept = p;
    g_nKept = n;
    return true;
}

}  // namespace

namespace FreedBlockReuse {

void Arm(const void* pInside)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_pInside = static_cast<const char*>(pInside);
    g_Thread = std::this_thread::get_id();
    g_pKept = nullptr;
    g_bReused = false;
    g_bArmed.store(true, std::memory_order_release);
}

bool Disarm()
{
    g_bArmed.store(false, std::memory_order_release);
    std::lock_guard<std::mutex> lock(g_Mutex);
    std::free(g_pKept);
    g_pKept = nullptr;
    g_pInside = nullptr;
    return g_bReused;
}

}  // namespace FreedBlockReuse

// Every form of the plain operators, so that a sanitizer's own forms never meet ours.
void* operator new(std::size_t n)
{
    return Allocate(n);
}

void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t n)
{
    return Allocate(n);
}

void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return operator new(n, std::nothrow);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t n) noexcept
{
    if (!Keep(p, n))
        std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
