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

const char* const kUsage =
    "Usage: velmar-serialsim [options]\n"
    "Plays an older-family unit on a pseudo-terminal, prints the terminal's path and runs until\n"
    "interrupted.\n"
    "\n"
    "  --link PATH         also make PATH a symbolic link to the terminal\n"
    "  --identity F,M,S,R  the identity the unit reports, four numbers 0 to 127\n"
    "  --unit-id N         the unit's ID, 0 to 127\n"
    "  --help              this text\n";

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
                std::fprintf(stderr, "velmar-serialsim: bad identity\n%s", kUsage);
                return 2;
            }
            config.identity = {static_cast<uint8_t>(f & 0x7F), static_cast<uint8_t>(m & 0x7F),
                               static_cast<uint8_t>(s & 0x7F), static_cast<uint8_t>(r & 0x7F)};
        } else if (arg == "--unit-id" && i + 1 < argc) {
            config.unitId = static_cast<uint8_t>(std::atoi(argv[++i]) & 0x7F);
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "velmar-serialsim: unknown option or missing value: %s\n%s", arg.c_str(),
                         kUsage);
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
