#pragma once
// Device-type names of the network family, as units report them in kPidDeviceType and as
// VlUnitMain receives them. Code compares a unit's text with these rows; the named rows below
// exist so nobody counts positions by hand.
//
// Like every vocabulary table, this is an inline definition: each deliverable gets one copy,
// and it is built before any namespace-scope object of a file that includes this header.
#include <cstdint>
#include <initializer_list>
#include <string>

enum VL_DEV_TYPE : uint32_t {
    DEVTYPE_KALO = 0,
    DEVTYPE_MIRA = 1,
    DEVTYPE_TRI = 2,
    DEVTYPE_QUA = 3,
    DEVTYPE_QUAS = 4,
    DEVTYPE_PEN = 5,     // remote control unit (Pult)
    DEVTYPE_PENMOD = 6,  // remote control unit (Pult)
    DEVTYPE_LYRA = 7,
    DEVTYPE_LYRAST = 8,
    DEVTYPE_SABA = 9,
    DEVTYPE_VOLHUB = 10,
    DEVTYPE_NOVA = 11,
    DEVTYPE_LYRAII = 12,
    DEVTYPE_MIRHUB = 13,
    DEVTYPE_ZENHUB = 14,
    DEVTYPE_COUNT = 15,
};

inline const std::wstring pwcDevType[DEVTYPE_COUNT] = {
    L"KALO",   L"MIRA", L"TRI",    L"QUA",  L"QUAS",   L"PEN",    L"PENMOD", L"LYRA",
    L"LYRAST", L"SABA", L"VOLHUB", L"NOVA", L"LYRAII", L"MIRHUB", L"ZENHUB",
};

// Row of a device-type text, or -1 for a text that names no model (exact, case-sensitive).
int DevTypeRow(const std::wstring& text);

// True when text is the name of one of the given rows.
bool DevTypeIsOneOf(const std::wstring& text, std::initializer_list<VL_DEV_TYPE> rows);
