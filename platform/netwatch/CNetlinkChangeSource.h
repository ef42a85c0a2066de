#pragma once
// Change notices from rtnetlink (RTMGRP_LINK, RTMGRP_IPV4_IFADDR). The socket is read on a
// serial queue; each batch of relevant messages signals the main thread, where bursts that
// arrive before the main thread runs coalesce into one notice.
#include <cstdint>
#include <memory>

#include "platform/netwatch/INetChangeSource.h"

class CRunLoopSignal;
class CSerialQueue;

class CNetlinkChangeSource : public INetChangeSource {
public:
    CNetlinkChangeSource();
    ~CNetlinkChangeSource() override;

    bool Start(std::function<void()> onChange) override;
    void Stop() override;

private:
    void DrainSocket();  // on the queue

    int m_nFd = -1;
    std::unique_ptr<CSerialQueue> m_pQueue;
    std::unique_ptr<CRunLoopSignal> m_pSignal;
    uint64_t m_hSource = 0;
};
