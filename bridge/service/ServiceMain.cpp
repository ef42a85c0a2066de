// BoltBridgeService: started by Velmar with one end of a socket pair, it serves that one link
// and ends when the link closes. It has no name anybody else could connect to.
#include <condition_variable>
#include <mutex>

#include "bridge/service/BoltBridgeService.h"
#include "platform/lanedriver/ILaneDriver.h"
#include "platform/log/VlSysLog.h"
#include "platform/servicelink/CServiceLink.h"
#include "platform/servicelink/SpawnService.h"

int main(int argc, char** argv)
{
    VlSysLog(kVlLogNotice, "BoltBridgeService.xpc starting up.");
    const int fd = ServiceLinkFdFromArgs(argc, argv);
    if (fd < 0) {
        VlSysLog(kVlLogError, "BoltBridgeService: no link to the application, ending");
        return 2;
    }
    std::mutex mutex;
    std::condition_variable cond;
    bool bClosed = false;

    std::unique_ptr<BoltBridgeService> pService;
    // The link is read on a queue of its own; the service puts each message on its queue in
    // the order read.
    CSerialQueue linkQueue("BoltBridgeService link");
    CServiceLink link(
        fd, linkQueue, BoltBridgeServiceSignature,
        [&](const SLinkMessage& msg) {
            if (pService)
                DispatchToService(msg, *pService);
        },
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            bClosed = true;
            cond.notify_all();
        });
    CListenerProxy listener(link);
    pService = std::make_unique<BoltBridgeService>(LaneDriver(), &listener);
    link.Start();
    {
        std::unique_lock<std::mutex> lock(mutex);
        cond.wait(lock, [&] { return bClosed; });
    }
    VlSysLog(kVlLogNotice, "BoltBridgeService: link closed, ending");
    pService->CloseAll();
    pService.reset();
    return 0;
}
