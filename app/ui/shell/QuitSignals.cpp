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
struct sigaction g_aPrevious[2] = {};

void OnSignal(int nSignal)
{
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
    }
    m_pNotifier.reset();
    for (int fd : m_aFds)
        if (fd >= 0)
            ::close(fd);
}

void CQuitSignals::Read()
{
    char buf[16];
    bool bSignalled = false;
    while (::read(m_aFds[0], buf, sizeof buf) > 0)
        bSignalled = true;
    // A second signal while the quit runs asks for nothing more.
    if (bSignalled && m_fnQuit)
        std::exchange(m_fnQuit, nullptr)();
}
