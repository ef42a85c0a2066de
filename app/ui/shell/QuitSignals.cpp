#include "app/ui/shell/QuitSignals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include <QSocketNotifier>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};
volatile sig_atomic_t g_nWriteFd = -1;
// Set once a quit is under way: a later signal ends the program at once.
volatile sig_atomic_t g_bQuitAsked = 0;
struct sigaction g_aPrevious[2] = {};

// The end a signal has without a handler. Async-signal-safe.
void EndBySignal(int nSignal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(nSignal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, nSignal);
    // Inside the handler the signal is blocked; unblocked, the raised one is delivered at once.
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(nSignal);
    ::_exit(128 + nSignal);
}

void OnSignal(int nSignal)
{
    // The quit may be stuck where no event loop reads the pipe any more.
    if (g_bQuitAsked)
        EndBySignal(nSignal);
    const int nSaved = errno;
    const char c = static_cast<char>(nSignal);
    if (g_nWriteFd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(g_nWriteFd, &c, 1);
    }
    errno = nSaved;
}

}  // namespace

CQuitSignals::CQuitSignals(std::function<void()> fnQuit, QObject* pParent)
    : QObject(pParent), m_fnQuit(std::move(fnQuit))
{
    if (g_nWriteFd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_aFds) != 0)
        return;
    g_bQuitAsked = 0;
    g_nWriteFd = m_aFds[1];
    m_pNotifier = std::make_unique<QSocketNotifier>(m_aFds[0], QSocketNotifier::Read);
    connect(m_pNotifier.get(), &QSocketNotifier::activated, this, [this] { Read(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &action, &g_aPrevious[i]);
    m_bInstalled = true;
}

CQuitSignals::~CQuitSignals()
{
    if (m_bInstalled) {
        for (int i = 0; i < 2; ++i)
            ::sigaction(kSignals[i], &g_aPrevious[i], nullptr);
        g_nWriteFd = -1;
        g_bQuitAsked = 0;
    }
    m_pNotifier.reset();
    for (int fd : m_aFds)
        if (fd >= 0)
            ::close(fd);
}

void CQuitSignals::QuitUnderWay()
{
    g_bQuitAsked = 1;
}

void CQuitSignals::Read()
{
    char buf[16];
    ssize_t nRead = 0;
    int nSignals = 0;
    int nLast = 0;
    while ((nRead = ::read(m_aFds[0], buf, sizeof buf)) > 0) {
        nSignals += static_cast<int>(nRead);
        nLast = static_cast<unsigned char>(buf[nRead - 1]);
    }
    if (nSignals == 0)
        return;
    if (m_fnQuit) {
        std::exchange(m_fnQuit, nullptr)();
        g_bQuitAsked = 1;
        --nSignals;
    }
    // A second signal while the quit runs ends the program; the quit has told the units.
    if (nSignals > 0)
        EndBySignal(nLast);
}
