#pragma once
// Runs the Qt event loop of the calling (main) thread until cond holds or the bound passes.
// Returns whether cond held. Use it instead of sleeping: a test waits for a condition, never
// for a time.
#include <chrono>
#include <functional>

bool WaitUntil(const std::function<bool()>& cond,
               std::chrono::milliseconds bound = std::chrono::milliseconds(10000));
