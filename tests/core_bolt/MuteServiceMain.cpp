// A bridge service that announces one unit, hands on its discovery reply and then never reads
// the link again, so everything the application sends piles up. It ends when the application's
// end of the link goes (or after twenty seconds, so that it never outlives a test).
#include <poll.h>
#include <unistd.h>

#include <cstring>

#include "platform/mainloop/CSerialQueue.h"
#include "platform/servicelink/BoltBridgeProtocol.h"
#include "platform/servicelink/CServiceLink.h"
#include "platform/servicelink/SpawnService.h"

int main(int argc, char** argv)
{
    ::alarm(20);
    const int fd = ServiceLinkFdFromArgs(argc, argv);
    if (fd < 0)
        return 2;
    const int watch = ::dup(fd);
    {
        CSerialQueue queue("mute service");
        CServiceLink link(fd, queue, BoltBridgeServiceSignature, {}, {});  // never started: never reads
        CListenerProxy app(link);
        static const char kReply[] = ":edev,0,1,5,'Mute','LYRAST',2,'424242'\r";
        app.deviceAddedWithDeviceUid("mute-1", "");
        app.receivedUnconfirmedPackageData("mute-1", reinterpret_cast<const uint8_t*>(kReply),
                                           std::strlen(kReply), 10004);
        pollfd p{watch, 0, 0};
        while (::poll(&p, 1, -1) < 0) {}
    }
    return 0;
}
