// velmar-serialsim: an older-family unit on a pseudo-terminal, for trying the application by
// hand. Prints the path to open and runs until interrupted.
//   velmar-serialsim [--link PATH] [--identity F,M,S,R] [--unit-id N]
#include <cerrno>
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

// One line naming what was wrong, then the usage; exit status 2.
int Refuse(const char* pszWhat, const std::string& sOption, const char* pszValue = nullptr)
{
    if (pszValue)
        std::fprintf(stderr, "velmar-serialsim: %s %s: %s\n%s", pszWhat, sOption.c_str(), pszValue, kUsage);
    else
        std::fprintf(stderr, "velmar-serialsim: %s %s\n%s", pszWhat, sOption.c_str(), kUsage);
    return 2;
}

// A decimal number 0 to 127 at p (digits only); *ppEnd is set behind it.
bool SevenBit(const char* p, char** ppEnd, uint8_t& nOut)
{
    if (*p < '0' || *p > '9')
        return false;
    errno = 0;
    const unsigned long n = std::strtoul(p, ppEnd, 10);
    if (errno != 0 || n > 127)
        return false;
    nOut = static_cast<uint8_t>(n);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    CSerialSim::SConfig config;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg != "--link" && arg != "--identity" && arg != "--unit-id")
            return Refuse("unknown option", arg);
        if (i + 1 >= argc)
            return Refuse("missing value for", arg);
        const char* pszValue = argv[++i];
        if (arg == "--link") {
            config.linkPath = pszValue;
        } else if (arg == "--identity") {
            // Four numbers and nothing else: a fifth or a stray character is a typing error.
            const char* p = pszValue;
            for (size_t k = 0; k < config.identity.size(); ++k) {
                char* pEnd = nullptr;
                if ((k > 0 && *p++ != ',') || !SevenBit(p, &pEnd, config.identity[k]))
                    return Refuse("bad value for", arg, pszValue);
                p = pEnd;
            }
            if (*p != 0)
                return Refuse("bad value for", arg, pszValue);
        } else {
            char* pEnd = nullptr;
            if (!SevenBit(pszValue, &pEnd, config.unitId) || *pEnd != 0)
                return Refuse("bad value for", arg, pszValue);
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
