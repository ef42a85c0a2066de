/*
 * Formats each line once into a 1024-byte buffer, then hands it to the sink held in the atomic
 * s_pSink or, when none is set, to syslog. CCapturedLog installs itself when made and puts the
 * previous sink back when destroyed, so nested captures must end in reverse order.
 */
#include "platform/log/VlSysLog.h"

#include <syslog.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<IVlLogSink*> s_pSink{nullptr};
}  // namespace

void VlSysLog(eVlLogLevel eLevel, const char* pszFormat, ...)
{
    char aLine[1024];
    va_list args;
    va_start(args, pszFormat);
    const int n = std::vsnprintf(aLine, sizeof(aLine), pszFormat, args);
    va_end(args);
    // Longer text is cut to 1023 characters; only a format error, a negative n, drops the line.
    if (n < 0)
        return;
    if (IVlLogSink* pSink = s_pSink.load()) {
        pSink->LogLine(eLevel, aLine);
        return;
    }
    ::syslog(static_cast<int>(eLevel), "%s", aLine);
}

IVlLogSink* SetVlLogSink(IVlLogSink* pSink)
{
    return s_pSink.exchange(pSink);
}

CCapturedLog::CCapturedLog()
{
    m_pPrevious = SetVlLogSink(this);
}

CCapturedLog::~CCapturedLog()
{
    SetVlLogSink(m_pPrevious);
}

void CCapturedLog::LogLine(eVlLogLevel, const std::string& sLine)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_vLines.push_back(sLine);
}

std::vector<std::string> CCapturedLog::Lines() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_vLines;
}

size_t CCapturedLog::Count(const std::string& sPart) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    size_t n = 0;
    for (const auto& s : m_vLines)
        n += s.find(sPart) != std::string::npos ? 1 : 0;
    return n;
}

void CCapturedLog::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_vLines.clear();
}
