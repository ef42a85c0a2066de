// Value-label lists; rows that repeat another list are copies of it, so the lists that copy are
// defined after the lists they copy (one translation unit).
#include "unit/table/UnitLabels.h"

// Label lists: rows laid out by hand.
// clang-format off

namespace UnitLabels {

// Indices 3 to 11 of this list are copied by index into pwcDaSource and pwcDigSync, so inserting
// or reordering entries here changes labels in both of those lists.
const std::wstring pwcInputs[14] = {
    L"Line", L"Mic", L"Mic +48 V", L"AES/EBU", L"S/PDIF", L"Optical", L"TDIF", L"PHD", L"ProTools",
    L"8 AES/EBU", L"SDIF-3", L"Madi", L"Multi 1", L"Multi 2",
};
// Same length as pwcInputs, with indices 3 to 11 copied from it at the same index, so a source
// index gets the same label in both lists; indices 0 to 2 share one label and 12 to 13 are empty.
const std::wstring pwcDaSource[14] = {
    L"AD/DD", L"AD/DD", L"AD/DD", pwcInputs[3], pwcInputs[4], pwcInputs[5], pwcInputs[6],
    pwcInputs[7], pwcInputs[8], pwcInputs[9], pwcInputs[10], pwcInputs[11], L"", L"",
};
// Entry k for k from 1 to 9 is pwcInputs[k + 2]; TarvoAdapt copies entries 1 to 9 into slots 4 to
// 12 of its sync list.
const std::wstring pwcDigSync[10] = {
    L"None", pwcInputs[3], pwcInputs[4], pwcInputs[5], pwcInputs[6], pwcInputs[7], pwcInputs[8],
    pwcInputs[9], pwcInputs[10], pwcInputs[11],
};
const std::wstring pwcAudMode[5] = {
    L"PCM", L"DSD 64 fs", L"DSD 128 fs", L"DXD", L"384 kHz",
};
// Indices 6 to 9 copy pwcAudMode 1 to 4, so rate index k of 6 or more carries the label of audio
// mode k - 5, e.g. rate 7 reads pwcAudMode[2].
const std::wstring pwcSRate[10] = {
    L"44.1 kHz", L"48 kHz", L"88.2 kHz", L"96 kHz", L"176.4 kHz", L"192 kHz", pwcAudMode[1],
    pwcAudMode[2], pwcAudMode[3], pwcAudMode[4],
};
const std::wstring pwcDoubleSr[3] = {
    L"1 x Fext", L"2 x Fext", L"4 x Fext",
};
// Only the first four entries feed the sync list built in TarvoAdapt.
const std::wstring pwcSyncIn[6] = {
    L"Internal", L"AES 11", L"Word clock", L"Super clock", L"Digital input", L"Video",
};
// Copied in order into slots 13 to 15 of the sync list built in TarvoAdapt.
const std::wstring pwcVideoMode[3] = {
    L"Video, 25 Hz", L"Video, 29.97 Hz", L"Video, 30 Hz",
};
const std::wstring pwcSyncOut[3] = {
    L"Word clock, base", L"Word clock", L"Super clock",
};
const std::wstring pwcDitherMode[4] = {
    L"24 bit", L"20 bit", L"18 bit", L"16 bit",
};
const std::wstring pwcMaxLine[2] = {
    L"0 dB", L"-9 dB",
};
const std::wstring pwcTdifMode[3] = {
    L"TDIF 1", L"TDIF 96", L"TDIF DS",
};
const std::wstring pwcMadiFrRate[2] = {
    L"Legacy", L"High",
};
const std::wstring pwcMadiFrSize[2] = {
    L"Normal", L"Extended",
};
const std::wstring pwcMadiRxMode[2] = {
    L"Auto", L"As AD",
};
const std::wstring pwcPTHDMode[2] = {
    L"Normal", L"Sub",
};
const std::wstring pwcModes[2] = {
    L"Mono", L"Stereo",
};
const std::wstring pwcAdOuts[2] = {
    L"DA", L"Madi",
};
const std::wstring pwcDlyUnit[3] = {
    L"ms", L"m", L"ft",
};
const std::wstring pwcDaTypes[3] = {
    L"Line", L"Monitor", L"Headphone",
};

}  // namespace UnitLabels
// clang-format on
