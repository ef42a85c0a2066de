#pragma once
// The four libraries build with hidden visibility; only their factory and version function carry this.
#define VL_EXPORT extern "C" __attribute__((visibility("default")))
#define VL_EXPORT_CPP __attribute__((visibility("default")))
