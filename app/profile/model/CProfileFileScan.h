#pragma once
// Splitting and scanning of profile file lines, shared by the loader and the import. A line is
// "key=value"; the key ends at '=', CR or LF, the value at an apostrophe, CR or LF. Inside the
// value, fields are separated by commas. No fixed buffers: any line length is read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// Splits a line; false when there is no key (a blank line, or one starting with '=').
inline bool SplitProfileLine(const char* line, std::string* pKey, std::string* pValue)
{
    pKey->clear();
    pValue->clear();
    if (!line)
        return false;
    const char* p = line;
    while (*p && *p != '=' && *p != '\r' && *p != '\n')
        ++p;
    if (p == line)
        return false;
    pKey->assign(line, static_cast<size_t>(p - line));
    if (*p == '=') {
        const char* v = ++p;
        while (*p && *p != '\'' && *p != '\r' && *p != '\n')
            ++p;
        pValue->assign(v, static_cast<size_t>(p - v));
    }
    return true;
}

// Reads the comma-separated fields of a value in order, as the C scan formats would: reading
// stops at the first field that does not match, and Count() tells how many were read.
class CProfileScan {
public:
    // cSep: the character between fields (',' but in "file_ver").
    explicit CProfileScan(std::string_view value, char cSep = ',') : m_Value(value), m_cSep(cSep) {}

    // "%u": optional white space and sign, then decimal digits (taken modulo 2^32).
    bool Uint(uint32_t* pOut)
    {
        if (!Separator())
            return false;
        size_t i = m_nPos;
        while (i < m_Value.size() && IsSpace(m_Value[i]))
            ++i;
        bool neg = false;
        if (i < m_Value.size() && (m_Value[i] == '+' || m_Value[i] == '-'))
            neg = m_Value[i++] == '-';
        const size_t digits = i;
        uint64_t v = 0;
        while (i < m_Value.size() && m_Value[i] >= '0' && m_Value[i] <= '9')
            v = (v * 10 + static_cast<uint64_t>(m_Value[i++] - '0')) & 0xFFFFFFFFull;
        if (i == digits)
            return Stop();
        *pOut = neg ? static_cast<uint32_t>(0u - static_cast<uint32_t>(v)) : static_cast<uint32_t>(v);
        return Took(i);
    }
    // "%f".
    bool Float(float* pOut)
    {
        if (!Separator())
            return false;
        const std::string field(m_Value.substr(m_nPos, FieldEnd() - m_nPos));
        char* end = nullptr;
        const float v = std::strtof(field.c_str(), &end);
        if (end == field.c_str())
            return Stop();
        *pOut = v;
        return Took(m_nPos + static_cast<size_t>(end - field.c_str()));
    }
    // A text field up to the next comma ("%[^,]"), or the rest of the value when last; an empty
    // field does not count, as with the C scanner, unless bEmpty lets it.
    bool Text(std::string* pOut, bool bLast, bool bEmpty = false)
    {
        if (!Separator())
            return false;
        const size_t end = bLast ? m_Value.size() : FieldEnd();
        if (end == m_nPos && !bEmpty)
            return Stop();
        pOut->assign(m_Value.substr(m_nPos, end - m_nPos));
        return Took(end);
    }
    // "%s": a run without white space.
    bool Word(std::string* pOut)
    {
        if (!Separator())
            return false;
        size_t i = m_nPos;
        while (i < m_Value.size() && IsSpace(m_Value[i]))
            ++i;
        const size_t start = i;
        while (i < m_Value.size() && !IsSpace(m_Value[i]))
            ++i;
        if (i == start)
            return Stop();
        pOut->assign(m_Value.substr(start, i - start));
        return Took(i);
    }
    int Count() const { return m_nCount; }
    // The last number read as the file writes it: without white space, plus sign and leading
    // zeros, and not taken modulo 2^32.
    std::string LastNumber() const
    {
        std::string_view f = m_Value.substr(m_nLast, m_nPos - m_nLast);
        while (!f.empty() && (IsSpace(f.front()) || f.front() == '+'))
            f.remove_prefix(1);
        const bool neg = !f.empty() && f.front() == '-';
        if (neg)
            f.remove_prefix(1);
        while (f.size() > 1 && f.front() == '0')
            f.remove_prefix(1);
        return (neg && f != "0" ? "-" : "") + std::string(f);
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
    size_t FieldEnd() const
    {
        const size_t c = m_Value.find(m_cSep, m_nPos);
        return c == std::string_view::npos ? m_Value.size() : c;
    }
    bool Separator()
    {
        if (m_bStopped)
            return false;
        if (m_nCount == 0)
            return true;
        if (m_nPos < m_Value.size() && m_Value[m_nPos] == m_cSep) {
            ++m_nPos;
            return true;
        }
        return Stop();
    }
    bool Stop()
    {
        m_bStopped = true;
        return false;
    }
    bool Took(size_t pos)
    {
        m_nLast = m_nPos;
        m_nPos = pos;
        ++m_nCount;
        return true;
    }

    std::string_view m_Value;
    char m_cSep;
    size_t m_nPos = 0;
    size_t m_nLast = 0;  // where the last field read begins
    int m_nCount = 0;
    bool m_bStopped = false;
};
