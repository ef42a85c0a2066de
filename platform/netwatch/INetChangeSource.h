#pragma once
// Notices that the machine's network interfaces changed (an IPv4 address or a link's state).
// A notice says only "something changed"; the listener looks for itself.
#include <functional>
#include <memory>

class INetChangeSource {
public:
    virtual ~INetChangeSource() = default;
    // Starts watching; onChange then runs on the main thread after changes (a burst may give
    // one call or several). Returns false when nothing can be watched: no notice ever comes.
    // Main thread.
    virtual bool Start(std::function<void()> onChange) = 0;
    // Stops watching; onChange is not called after this returns. Main thread.
    virtual void Stop() = 0;
};

// The real source: an rtnetlink socket on the link and IPv4 address groups.
std::unique_ptr<INetChangeSource> CreateNetlinkChangeSource();
