#pragma once
// The system log of the service processes: syslog(3) by default, or a sink a test installs to
// read the lines back. Lines are formatted here, so every sink sees the finished text.
//
// Safe from any thread. The sink is per copy of this layer (each static link keeps its own).
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

// syslog priorities without pulling <syslog.h> into every caller.
enum eVlLogLevel {
    kVlLogError = 3,
    kVlLogNotice = 5,
    kVlLogInfo = 6,
    kVlLogDebug = 7
};

void VlSysLog(eVlLogLevel eLevel, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));

class IVlLogSink {
public:
    virtual ~IVlLogSink() = default;
    // Called on the logging thread; must not log itself.
    virtual void LogLine(eVlLogLevel eLevel, const std::string& sLine) = 0;
};

// Makes pSink the receiver of every line (nullptr: syslog); returns the previous one. Swap only
// while no other thread logs, or accept that a line in flight goes to either.
IVlLogSink* SetVlLogSink(IVlLogSink* pSink);

// A sink that keeps the lines, for tests. Installs itself while it lives.
class CCapturedLog : public IVlLogSink {
public:
    CCapturedLog();
    ~CCapturedLog() override;
    CCapturedLog(const CCapturedLog&) = delete;
    CCapturedLog& operator=(const CCapturedLog&) = delete;

    void LogLine(eVlLogLevel eLevel, const std::string& sLine) override;
    std::vector<std::string> Lines() const;
    // Lines that contain sPart.
    size_t Count(const std::string& sPart) const;
    void Clear();

private:
    IVlLogSink* m_pPrevious = nullptr;
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_vLines;
};
