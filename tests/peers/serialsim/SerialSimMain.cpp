// velmar-serialsim: an older-family unit on a pseudo-terminal, for trying the application by
// hand. Prints the path to open and runs until interrupted.
//   velmar-serialsim [--link PATH] [--identity F,M,S,R] [--unit-id N]
#include <csignal>
#include <cstdio>
#include <string>

#include <signal.h>

#include "tests/peers/PeerCommandLine.h"
#include "tests/peers/serialsim/CSerialSim.h"

namespace {

volatile std::sig_atomic_t g_bStop = 0;

const char* const kUsage =
    "Usage: velmar-serialsim [options]\n"
    "Plays an older-family unit on a pseudo-terminal, prints the terminal's path and runs until\n"
    "interrupted.\n"
    "\n"
    "  --link PATH         also make PATH a symbolic link to the terminal; PATH must be free or\n"
    "                      a link to a pseudo-terminal left by an earlier run\n"
    "  --identity F,M,S,R  the identity the unit reports, four numbers 0 to 127\n"
    "  --unit-id N         the unit's ID, 0 to 127\n"
    "  --help              this text\n";

void OnSignal(int)
{
    g_bStop = 1;
}

// One line naming what was wrong; exit status 2.
int Refuse(const char* pszWhat, const std::string& sOption, const char* pszValue = nullptr)
{
    std::string sLine = std::string(pszWhat) + " " + sOption;
    if (pszValue)
        sLine += std::string(": ") + pszValue;
    return PeerCommandLine::Refuse("velmar-serialsim", sLine);
}

// A decimal number 0 to 127 at p (digits only); *ppEnd is set behind it.
bool SevenBit(const char* p, const char** ppEnd, uint8_t& nOut)
{
    long n = 0;
    if (!PeerCommandLine::LeadingNumber(p, 0, 127, ppEnd, n))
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
            if (*pszValue == 0)
                return Refuse("missing value for", arg);
            config.linkPath = pszValue;
        } else if (arg == "--identity") {
            // Four numbers and nothing else: a fifth or a stray character is a typing error.
            const char* p = pszValue;
            for (size_t k = 0; k < config.identity.size(); ++k) {
                const char* pEnd = nullptr;
                if ((k > 0 && *p++ != ',') || !SevenBit(p, &pEnd, config.identity[k]))
                    return Refuse("bad value for", arg, pszValue);
                p = pEnd;
            }
            if (*p != 0)
                return Refuse("bad value for", arg, pszValue);
        } else {
            const char* pEnd = nullptr;
            if (!SevenBit(pszValue, &pEnd, config.unitId) || *pEnd != 0)
                return Refuse("bad value for", arg, pszValue);
        }
    }
    // The stop signals stay blocked except while main waits for them: none is taken by the peer's
    // thread or lost between the test and the wait, so the link is always removed.
    sigset_t stops;
    sigset_t waiting;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &stops, &waiting);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    CSerialSim sim(config);
    if (!sim.Start()) {
        const std::string sWhy = sim.LinkError();
        if (!sWhy.empty())
            return Refuse("cannot make --link", config.linkPath, sWhy.c_str());
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    std::printf("%s\n", sim.Path().c_str());
    std::fflush(stdout);
    while (!g_bStop)
        ::sigsuspend(&waiting);
    return 0;
}
