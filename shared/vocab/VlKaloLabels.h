#pragma once
// Value labels of the network family's enumerated parameters, indexed by the value. The
// parameter definitions point at these rows; code that needs per-unit labels copies a table
// (the tables never change after start-up).
#include <string>

// Label lists: rows laid out by hand.
// clang-format off

// Single texts from which the routing, sync and trigger rows are copied.
inline const std::wstring wcPhd = L"DigiLink";
inline const std::wstring wcAdat = L"ADAT";
inline const std::wstring wcMadiCoax = L"Madi coax";
inline const std::wstring wcDanteMain = L"Dante main";
inline const std::wstring wcThunderBolt = L"Thunderbolt";
inline const std::wstring wcGenerators = L"Generators";

inline const std::wstring pwcKaloInputs[3] = {L"Line", L"Mic", L"Inst"};
inline const std::wstring pwcSyncTerm[2] = {L"High Z", L"75 ohm"};
inline const std::wstring pwcAdatMode[3] = {L"ADAT", L"SPDIF", L"Auto"};
inline const std::wstring pwcChanStat[2] = {L"Transparent", L"Default"};
inline const std::wstring pwcMadiDsd[2] = {L"Native", L"DSD over PCM"};
inline const std::wstring pwcMadiTxSrc[3] = {L"Disable", L"Follow Madi In", L"Set Rate"};
inline const std::wstring pwcAdBrdType[2] = {L"Line", L"Mic/Line"};
inline const std::wstring pwcOptMode[4] = {L"Disabled", L"Madi", L"ZEL Hotlink", L"BrantLink"};
inline const std::wstring pwcOptFastMode[2] = {L"BrantLink", L"ZEL Hotlink"};
inline const std::wstring pwcRedMode[3] = {L"Auto select", L"Interface 1", L"Interface 2"};
inline const std::wstring pwcPHDKALOMode[2] = {L"Pri/Exp", L"Pri/Pri"};
inline const std::wstring pwcPHDEmuMode[8] = {
    L"HDIO", L"HDMADI", L"LYRA 16x16", L"LYRA 32x32", L"DigiLink Card", L"LYRA Studio",
    L"LYRA II 16x16", L"LYRA II 32x32",
};
inline const std::wstring pwcInputStatus[4] = {
    L"OK", L"Input Loss", L"Sync Error", L"Signal Error",
};
inline const std::wstring pwcHwStatus[4] = {L"", L"OK", L"Error", L"Invalid"};
inline const std::wstring pwcSdiSRates[8] = {
    L"48 kHz", L"44.1 kHz", L"32 kHz", L"Unknown", L"96 kHz", L"Unknown", L"Unknown", L"Unknown",
};
inline const std::wstring pwcSdiEmbMode[5] = {
    L"Remove", L"Pass", L"Insert sync", L"Insert async", L"Insert SRC",
};
inline const std::wstring pwcSdiFormat[4] = {L"Invalid", L"SD", L"HD", L"3G"};
inline const std::wstring pwcSdiFrRate[8] = {
    L"23.98 Hz", L"24 Hz", L"25 Hz", L"29.97 Hz", L"30 Hz", L"50 Hz", L"59.94 Hz", L"60 Hz",
};
inline const std::wstring pwcDanteSrate[3] = {L"Free", L"Follow", L"Locked"};
inline const std::wstring pwcSwitchMode[2] = {L"Switched", L"Redundant"};
inline const std::wstring pwcDdmEnrollMode[4] = {
    L"Undefined", L"None", L"Not enrolled", L"Enrolled",
};
inline const std::wstring pwcDdmConnMode[4] = {
    L"None", L"Connecting", L"Disconnected", L"Connected",
};
inline const std::wstring pwcDdmPolicy[4] = {
    L"Undefined", L"No access", L"Read only", L"Read/write",
};
inline const std::wstring pwcRtPreInTrg[4] = {L"Disabled", L"AE6", L"Signal", L"Port"};
inline const std::wstring pwcRtPreTrgSl[9] = {
    L"Main Board", L"Card 1", L"Card 2", L"Card 3", L"Card 4", L"Card 5", L"Card 6", L"Card 7",
    L"Card 8",
};
// Labels of the "Switch Mode" parameter; not the same texts as pwcPultSwitchMode.
inline const std::wstring pwcPultSwMode[5] = {
    L"Raw", L"Momentary/latch", L"Multi", L"One shot", L"None",
};
inline const std::wstring pwcPultIntMode[3] = {L"Low", L"Normal", L"High"};
// Sync labels that replace the option-module rows, chosen by the module's mode.
inline const std::wstring pwcKaloRouteOptHl[2] = {L"Hotlink 1", L"Hotlink 2"};
inline const std::wstring pwcKaloRouteOptMadi[2] = {L"Madi mod. 1", L"Madi mod. 2"};
inline const std::wstring pwcKaloRouteOptDl[2] = {L"BrantLink 1", L"BrantLink 2"};

// Route Sources and Route Destinations.
inline const std::wstring pwcKaloRoute[58] = {
    L"AD", L"DA", L"SDI", L"AES/EBU",
    wcAdat, wcAdat,                                                      // 4-5
    wcPhd, wcPhd, wcPhd, wcPhd, wcPhd, wcPhd, wcPhd, wcPhd, wcPhd,       // 6-14
    wcPhd, wcPhd, wcPhd, wcPhd, wcPhd, wcPhd, wcPhd, wcPhd, wcPhd,       // 15-23
    wcMadiCoax, L"Madi module - 1", L"Madi module - 2",                  // 24-26
    L"Madi", L"Madi", L"Madi", L"Madi", L"Madi", L"Madi", L"Madi", L"Madi",  // 27-34
    L"Madi", L"Madi", L"Madi", L"Madi", L"Madi", L"Madi", L"Madi", L"Madi",  // 35-42
    wcDanteMain,                                                         // 43
    L"Dante", L"Dante", L"Dante", L"Dante", L"Dante", L"Dante", L"Dante", L"Dante",  // 44-51
    wcThunderBolt, wcGenerators, L"Sum", L"Eq", L"Virt Eq", L"Biquads",  // 52-57
};

// Sync Input and Sample Rate Adapt; the start of their per-unit label copies for every model
// outside the SABA group.
inline const std::wstring pwcKaloSync[26] = {
    L"Internal", L"Word clock", L"AES 11", L"Video",
    L"AES/EBU", L"AES/EBU", L"AES/EBU", L"AES/EBU",                      // 4-7
    L"AES/EBU", L"AES/EBU", L"AES/EBU", L"AES/EBU",                      // 8-11
    wcPhd, wcPhd, wcMadiCoax, L"Madi module - 1", L"Madi module - 2", wcDanteMain,  // 12-17
    L"Card 1", L"Card 2", L"Card 3", L"Card 4", L"Card 5", L"Card 6", L"Card 7", L"Card 8",
};

// The same for the SABA group (SABA, VOLHUB, NOVA, LYRAII, MIRHUB, ZENHUB); rows 18-25 empty.
inline const std::wstring pwcVolHubSync[26] = {
    L"Internal", L"Word clock", L"Video", wcAdat, wcAdat, wcMadiCoax, L"Madi module - 1",
    L"Madi module - 2", wcDanteMain, wcThunderBolt,                      // 0-9
    L"Card 1", L"Card 2", L"Card 3", L"Card 4", L"Card 5", L"Card 6", L"Card 7", L"Card 8",
};

// The same for a LYRAST; rows 9-25 empty.
inline const std::wstring pwcLStSync[26] = {
    L"Internal", L"Word clock", L"Loop Sync", wcAdat, wcAdat, wcDanteMain, wcPhd, wcPhd,
    wcThunderBolt,
};

// Trigger port; rows 9-72 empty.
inline const std::wstring pwcTrgPorts[73] = {
    wcAdat, wcAdat, wcMadiCoax, L"Madi module - 1", L"Madi module - 2", wcDanteMain,
    wcThunderBolt, wcPhd, wcPhd,
};

// System Delay and Min system delay: "Minimum", then the row number as text.
inline const std::wstring pwSysDly[32] = {
    L"Minimum", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10",
    L"11", L"12", L"13", L"14", L"15", L"16", L"17", L"18", L"19", L"20",
    L"21", L"22", L"23", L"24", L"25", L"26", L"27", L"28", L"29", L"30", L"31",
};

// AD Group.
inline const std::wstring pwcAdGroup[33] = {
    L"Not grouped",
    L"Group 1", L"Group 2", L"Group 3", L"Group 4", L"Group 5", L"Group 6", L"Group 7",
    L"Group 8", L"Group 9", L"Group 10", L"Group 11", L"Group 12", L"Group 13", L"Group 14",
    L"Group 15", L"Group 16", L"Group 17", L"Group 18", L"Group 19", L"Group 20", L"Group 21",
    L"Group 22", L"Group 23", L"Group 24", L"Group 25", L"Group 26", L"Group 27", L"Group 28",
    L"Group 29", L"Group 30", L"Group 31", L"Group 32",
};
// clang-format on
