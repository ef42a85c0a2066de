#pragma once
// Hands one piece of work from a background thread to the main thread.
#include <functional>

// Takes work over (the caller's object may die as soon as this returns) and runs it once on the
// main thread, after this call returned, in submission order. Any thread. Empty work is ignored.
void RunOnMainQueue(std::function<void()> work);
