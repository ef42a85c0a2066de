#pragma once
// The strip models' tests: a frame of 700 x 500 open before each test (tests/support).
#include "tests/support/FrameFixture.h"

namespace gmtest {

using namespace VSTGUI;
using frametest::CRecordingListener;
using FrameFixture = frametest::OpenFrameFixture;

}  // namespace gmtest
