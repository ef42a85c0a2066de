#pragma once
// The far side of the simulated lane driver, played by hand: listens on a Unix socket in a
// temporary folder, sends frames as a unit simulator would and reads what the driver writes.
// Frames are encoded here from the socket's description, not with the driver's code.
#include <cstdint>
#include <string>
#include <vector>

struct SSimFrame {
    uint8_t kind = 0;
    uint64_t service = 0;
    std::vector<uint8_t> body;
};

class CSimFarSide {
public:
    CSimFarSide();
    ~CSimFarSide();
    const std::string& Path() const { return m_sPath; }
    // After the driver connected.
    bool Accept();

    void Send(uint8_t kind, uint64_t service, const std::vector<uint8_t>& body = {});
    void Publish(uint64_t service, const std::string& properties);
    void Package(uint64_t service, const uint8_t* record, size_t size);
    void HoldLock(uint64_t service, bool hold);
    void Poke(uint64_t service, uint32_t offset, const std::vector<uint8_t>& bytes);
    // Waits up to 20 s for the next frame (a bound against a hang, not a timing check).
    bool Read(SSimFrame& frame);
    void CloseLink();

private:
    bool ReadExact(uint8_t* p, size_t n);
    std::string m_sDir;
    std::string m_sPath;
    int m_nListen = -1;
    int m_nFd = -1;
};
