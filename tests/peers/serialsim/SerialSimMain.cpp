// velmar-serialsim: an older-family unit on a pseudo-terminal, for trying the application by
// hand. Prints the path to open and runs until interrupted.
//   velmar-serialsim [--link PATH] [--identity F,M,S,R] [--unit-id N]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "tests/peers/serialsim/CSerialSim.h"

namespace {

volatile std::sig_atomic_t g_bStop = 0;

void OnSignal(int)
{
    g_bStop = 1;
}

}  // namespace

int main(int argc, char** argv)
{
    CSerialSim::SConfig config;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--link" && i + 1 < argc) {
            config.linkPath = argv[++i];
        } else if (arg == "--identity" && i + 1 < argc) {
            unsigned f, m, s, r;
            if (std::sscanf(argv[++i], "%u,%u,%u,%u", &f, &m, &s, &r) != 4) {
                std::fprintf(stderr, "bad identity\n");
                return 2;
            }
            config.identity = {static_cast<uint8_t>(f & 0x7F), static_cast<uint8_t>(m & 0x7F),
                               static_cast<uint8_t>(s & 0x7F), static_cast<uint8_t>(r & 0x7F)};
        } else if (arg == "--unit-id" && i + 1 < argc) {
            config.unitId = static_cast<uint8_t>(std::atoi(argv[++i]) & 0x7F);
        } else {
            std::fprintf(stderr, "usage: %s [--link PATH] [--identity F,M,S,R] [--unit-id N]\n", argv[0]);
            return 2;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    CSerialSim sim(config);
    if (!sim.Start()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    std::printf("%s\n", sim.Path().c_str());
    std::fflush(stdout);
    while (!g_bStop)
        ::pause();
    return 0;
}
