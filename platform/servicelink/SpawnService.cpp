/*
 * Finds a service executable beside the running program, or in the libexec folder relative to it.
 * SpawnService starts the executable with one end of a Unix socket pair at kServiceLinkFd and
 * keeps the other end. The child reads the descriptor number back with ServiceLinkFdFromArgs.
 * Failures come back as errno values, and every descriptor opened along a failing path is closed
 * before returning.
 */
#include "platform/servicelink/SpawnService.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

bool IsExecutable(const std::string& sPath)
{
    // access checks execute permission for the real user, and an empty path never counts.
    return !sPath.empty() && ::access(sPath.c_str(), X_OK) == 0;
}

std::string ProgramFolder()
{
    char aPath[4096];
    // readlink does not add a terminator, so the string is built from the returned length n.
    const ssize_t n = ::readlink("/proc/self/exe", aPath, sizeof(aPath) - 1);
    if (n <= 0)
        return {};
    std::string s(aPath, static_cast<size_t>(n));
    const size_t nSlash = s.rfind('/');
    // "/opt/app/bin/tool" gives "/opt/app/bin". A name with no slash gives an empty folder.
    return nSlash == std::string::npos ? std::string() : s.substr(0, nSlash);
}

}  // namespace

std::string FindServiceExecutable(const std::string& sName)
{
    const std::string sFolder = ProgramFolder();
    if (sFolder.empty())
        return {};
    // Beside the program in the build tree, in libexec/velmar once installed.
    for (const std::string& s : {sFolder + "/" + sName, sFolder + "/" VELMAR_LIBEXEC_FROM_BIN "/" + sName}) {
        if (IsExecutable(s))
            return s;
    }
    return {};
}

int SpawnService(const std::string& sPath, int* pFd, pid_t* pPid)
{
    if (!pFd || !pPid || sPath.empty())
        return EINVAL;
    int aPair[2];
    // Both ends are close-on-exec, so neither leaks into other processes this one starts. Only the
    // dup2 action below hands an end to the child.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, aPair) != 0)
        return errno;
    // The child's end moves to a number above 3 first: dup2 onto the same number would keep
    // close-on-exec set.
    const int nChildEnd = ::fcntl(aPair[1], F_DUPFD_CLOEXEC, kServiceLinkFd + 1);
    ::close(aPair[1]);
    // aPair[1] is already closed here whether or not the dup succeeded, so only aPair[0] is left
    // to close.
    if (nChildEnd < 0) {
        const int err = errno;
        ::close(aPair[0]);
        return err;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 in the child clears close-on-exec on kServiceLinkFd, so that copy alone survives the
    // exec.
    posix_spawn_file_actions_adddup2(&actions, nChildEnd, kServiceLinkFd);
    std::string sArg = "--link-fd=" + std::to_string(kServiceLinkFd);
    char* argv[] = {const_cast<char*>(sPath.c_str()), sArg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns its error number directly instead of setting errno.
    const int err = ::posix_spawn(&pid, sPath.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(nChildEnd);
    // The parent's copy of the child end is closed in every case. On failure this side's end goes
    // too, so nothing is left open.
    if (err != 0) {
        ::close(aPair[0]);
        return err;
    }
    *pFd = aPair[0];
    *pPid = pid;
    return 0;
}

int ServiceLinkFdFromArgs(int argc, char** argv)
{
    static const char kPrefix[] = "--link-fd=";
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && std::strncmp(argv[i], kPrefix, sizeof(kPrefix) - 1) == 0) {
            char* pEnd = nullptr;
            // Base 10, and the text after the prefix must be all digits: "--link-fd=3" gives 3,
            // while "--link-fd=3x" is skipped and the scan goes on.
            const long n = std::strtol(argv[i] + sizeof(kPrefix) - 1, &pEnd, 10);
            if (pEnd && *pEnd == '\0' && n >= 0 && n < 65536)
                return static_cast<int>(n);
        }
    }
    // The first valid argument wins; -1 means no argument named a descriptor.
    return -1;
}
