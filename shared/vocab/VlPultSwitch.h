#pragma once
// Remote-control switches: a row number is the switch number (or the switch-mode code) that
// the remote-unit configuration stores.
#include <string>

// Switches 0..12 of a remote unit (Pult).
inline const std::wstring pwcPultSwitch[13] = {
    L"1", L"2", L"3", L"A", L"B", L"C", L"Ref", L"Dim", L"Talk", L"Cut", L"Layer", L"External", L"Level",
};

// Switch modes 0..4.
inline const std::wstring pwcPultSwitchMode[5] = {
    L"Raw", L"Latch", L"Multi", L"One shot", L"None",
};

// Front-panel switches 0..13 of the LYRAST.
inline const std::wstring pwcLyraStSwitch[14] = {
    L"Input", L"Pre",       L"PPM Out", L"PPM Sel", L"PPM In",        L"C",        L"B",
    L"A",     L"Headphone", L"Speaker", L"Action",  L"Encoder Press", L"External", L"Encoder",
};
