#pragma once
// What the peer programs' command lines share: numbers written in digits only, and the refusal
// that names what is wrong and where to read more. An empty value, a sign or a blank is a typing
// error, never 0 or the number behind it.
#include <cstdio>
#include <string>

namespace PeerCommandLine {

// A decimal number lo to hi at p, digits only; *ppEnd is set behind the digits.
inline bool LeadingNumber(const char* p, long lo, long hi, const char** ppEnd, long& nOut)
{
    const char* q = p;
    long n = 0;
    for (; *q >= '0' && *q <= '9'; ++q)
        if (n <= hi)  // once past hi it stays past, without overflowing
            n = n * 10 + (*q - '0');
    *ppEnd = q;
    if (q == p || n < lo || n > hi)
        return false;
    nOut = n;
    return true;
}

// The whole of psz is a decimal number lo to hi.
inline bool Number(const char* psz, long lo, long hi, long& nOut)
{
    const char* pEnd = nullptr;
    return LeadingNumber(psz, lo, hi, &pEnd, nOut) && *pEnd == 0;
}

// "PROGRAM: LINE" and the pointer to --help on standard error; returns the exit status, 2.
inline int Refuse(const char* pszProgram, const std::string& sLine)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", pszProgram, sLine.c_str(),
                 pszProgram);
    return 2;
}

}  // namespace PeerCommandLine
