#pragma once
// Starts a service process joined to this one by a Unix socket pair: the child finds its end as
// descriptor kServiceLinkFd (its command line says so with "--link-fd=3"). Nobody else can
// reach the service: it has no name to connect to.
#include <sys/types.h>
#include <string>

constexpr int kServiceLinkFd = 3;

// The executable sName beside the running program (build tree), else in ../libexec/velmar from it
// (installed); empty when neither exists.
std::string FindServiceExecutable(const std::string& sName);

// Spawns sPath; *pFd gets this side's end (close-on-exec), *pPid the child. 0 or an errno.
int SpawnService(const std::string& sPath, int* pFd, pid_t* pPid);

// The link descriptor named on a service's command line, or -1.
int ServiceLinkFdFromArgs(int argc, char** argv);
