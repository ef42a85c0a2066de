#pragma once
// Receives datagrams on a local UDP port and hands each one, with the sender's dotted IPv4
// address, to a callback on the main thread. Reads run on one serial queue shared by every
// listener of the process. Create and destroy on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class UDPListenerSocket {
public:
    struct Params {
        uint64_t bufferSize = 2048;  // largest datagram delivered whole; longer ones are cut
        uint8_t portReuse = 0;       // non-zero sets SO_REUSEPORT
        uint16_t port = 0;           // 0: any free port
    };
    typedef std::function<void(const std::vector<char>& vData, const std::string& sender)> tCallback;

    // When the socket cannot be set up the listener stays silent and GetPort answers 0.
    UDPListenerSocket(tCallback fnCallback, Params params);
    // Deliveries still queued on the main thread do nothing afterwards.
    ~UDPListenerSocket();
    UDPListenerSocket(const UDPListenerSocket&) = delete;
    UDPListenerSocket& operator=(const UDPListenerSocket&) = delete;

    // Local port in host order; 0 without a socket.
    uint16_t GetPort() const;
    bool IsOpen() const { return m_pImpl != nullptr; }

    struct Pimpl;

private:
    std::unique_ptr<Pimpl> m_pImpl;
};
