#include "platform/mainloop/RunOnMainQueue.h"

#include "platform/mainloop/MainLoop.h"

void RunOnMainQueue(std::function<void()> work)
{
    // The queued item owns the function until it has run, then destroys it, also when it throws.
    PostToMain(std::move(work));
}
