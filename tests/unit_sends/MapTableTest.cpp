// Table entries to protocol messages: each accepted change leaves as its set word with '%', each
// status question as its get word with '?'. Expected texts are the unit's own wire format.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "shared/BoardParts.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/unit_sends/TestSendsUnit.h"

namespace {

// An entry set before the one under test, because some words carry neighbouring values. For
// example, DanteLatency 3 with Fpp 16 leaves as "%sdperformip,16,3", and the MadiOutMode rows send
// frame usage, rate and channel status from their others.
struct SOther {
    uint32_t id;
    uint32_t channel;
    float value;
    // When text is set it replaces value, so one row can set a module type or a name alongside
    // numeric entries.
    const wchar_t* text = nullptr;  // set as the entry's text instead of its value
};

// One table row: the unit model and firmware, the entry and channel under test, its value or text,
// whether the set or query path runs, the entries set beforehand, and the exact text expected.
struct SMapCase {
    const char* name;
    const wchar_t* type;
    // Firmware changes the text, not only its presence. At 2010016 the unit name is cut to 15
    // characters, and at 2010017 to 16.
    uint32_t firmware;
    // Channels map to the numbers on the wire per word. Sync priority channel 2 leaves as 3, card
    // equaliser band 2*1024+4 leaves as card 3, band 5, and main interface label channel 20 leaves
    // as port 4.
    uint32_t id;
    uint32_t channel;
    // Values can be converted on the way out. Master 0.7 leaves as 1, sine level -12.5 as -12.50,
    // equaliser delay 0.5 as 500, and colour 0x804020 is split into 128,64,32.
    float value;
    // Not every row follows the '%s' / '?g' split. HwStatus, the Dante address and SdiAudioStatus
    // produce a get word starting "%g" even on the set path.
    bool set;
    // The others are applied in the order they are listed, so a later row entry can overwrite an
    // earlier one on the same channel.
    std::vector<SOther> others;
    // Label text is cleaned before it leaves: "A\rB'C" becomes 'ABC', dropping the carriage return
    // and the quote, and č becomes '?' while é leaves as the byte 0xe9.
    const wchar_t* text;   // the entry's own text, for text entries
    // Rows that expect "" still expect SendMsg to return true.
    const char* expected;  // "" when nothing may leave
};

// With an analog base board in module slot 7, channel 5 output level and channel 6 mute and filter
// switch to the "chp" headphone words as card 1, channels 2 and 3. Channel 2 keeps the plain
// daoutlevel word as channel 3.
const std::wstring kAnalogBase = BoardPartW(BOARD_ANALOG_BASE);
// With an AES/headphone base board, channel 5 also uses the headphone word but keeps channel
// number 6, unlike the analog base's 2.
const std::wstring kAesHpBase = BoardPartW(BOARD_AES_HP_BASE);

// clang-format off
const SMapCase kCases[] = {
    // clock
    {"SampleRate6SendsCode9", L"KALO", 0, kPidSampleRate, 0, 6, true, {}, nullptr, "%sgenrate,9\r"},
    {"SampleRate7SendsCode10", L"KALO", 0, kPidSampleRate, 0, 7, true, {}, nullptr, "%sgenrate,10\r"},
    {"SampleRate8SendsCode7", L"KALO", 0, kPidSampleRate, 0, 8, true, {}, nullptr, "%sgenrate,7\r"},
    {"SampleRate2SendsCode3", L"KALO", 0, kPidSampleRate, 0, 2, true, {}, nullptr, "%sgenrate,3\r"},
    {"SampleRateQuery", L"KALO", 0, kPidSampleRate, 0, 6, false, {}, nullptr, "?ggenrate\r"},
    {"SyncPriorityCountsFromOne", L"KALO", 0, kPidSyncPriority, 2, 3, true, {}, nullptr, "%ssyncprio,3,3\r"},
    {"SyncPriorityQuery", L"KALO", 0, kPidSyncPriority, 2, 3, false, {}, nullptr, "?gsyncprio,3\r"},
    {"MasterAboveHalfIsOn", L"KALO", 0, kPidMaster, 0, 0.7f, true, {}, nullptr, "%smaster,1\r"},
    {"SineLevelDecimal", L"KALO", 0, kPidSineLevel, 0, -12.5f, true, {}, nullptr, "%ssinelev,-12.50\r"},
    {"HwStatusAsksEvenOnSetPath", L"KALO", 0, kPidModuleHwStatus, 0, 1, true, {}, nullptr, "%ghwconf,2\r"},

    // unit identity: name cut by firmware
    {"UnitName15CharsAtFw2010016", L"KALO", 2010016, kPidUnitId, 0, 5, true,
     {{kPidUnitName, 0, 0, L"ABCDEFGHIJKLMNOPQRS"}}, nullptr, "%sdevid,5,'ABCDEFGHIJKLMNO'\r"},
    {"UnitName16CharsAtFw2010017", L"KALO", 2010017, kPidUnitName, 0, 0, true,
     {{kPidUnitId, 0, 5}, {kPidUnitName, 0, 0, L"ABCDEFGHIJKLMNOPQRS"}}, nullptr,
     "%sdevid,5,'ABCDEFGHIJKLMNOP'\r"},
    {"UnitIdQuery", L"KALO", 0, kPidUnitId, 0, 5, false, {}, nullptr, "?gdevid\r"},

    // network ports and Dante
    {"AddressSetPathAsksDanteCard", L"KALO", 0, kPidIpAddress, 3, 0, true, {}, nullptr, "%gcdntip,1\r"},
    {"AddressSetPathAsksDanteSecondary", L"KALO", 0, kPidIpAddress, 4, 0, true, {}, nullptr,
     "%gcdntsecip,1\r"},
    {"MainAddressQuery", L"KALO", 0, kPidIpAddress, 0, 0, false, {}, nullptr, "?gip\r"},
    {"DanteNameOwnInterface", L"KALO", 0, kPidDanteName, 0, 0, true, {}, L"Stage", "%sbkname,'Stage'\r"},
    {"DanteNameCard", L"KALO", 0, kPidDanteName, 2, 0, true, {}, L"Stage", "%scdntname,2,'Stage'\r"},
    {"DanteLatencyLyraStOwnInterface", L"LYRAST", 0, kPidDanteLatency, 0, 3, true, {{kPidDanteFpp, 0, 16}},
     nullptr, "%sdperformip,16,3\r"},
    {"DanteLatencyKaloNamesHost", L"KALO", 0, kPidDanteLatency, 0, 3, true, {{kPidDanteFpp, 0, 16}}, nullptr,
     "%sperformip,'localhost',16,3\r"},
    {"DanteLatencyCardLyraSt", L"LYRAST", 0, kPidDanteLatency, 2, 3, true, {{kPidDanteFpp, 2, 16}}, nullptr,
     "%scperformip,2,16,3\r"},
    {"DanteFppCardKalo", L"KALO", 0, kPidDanteFpp, 2, 16, true, {{kPidDanteLatency, 2, 3}}, nullptr,
     "%scperformip,2,16,3\r"},
    {"DanteLatencyQueryKalo", L"KALO", 0, kPidDanteLatency, 0, 3, false, {}, nullptr,
     "?glatencyip,'localhost'\r"},
    {"DanteLatencyQueryLyraSt", L"LYRAST", 0, kPidDanteLatency, 0, 3, false, {}, nullptr, "?gdlatencyip\r"},
    {"DanteFppQueryCard", L"KALO", 0, kPidDanteFpp, 1, 3, false, {}, nullptr, "?gcframeip,1\r"},

    {"DanteSrcEnableOwnInterfaceSendsNothing", L"KALO", 0, kPidDanteSrcEnable, 0, 1, true, {}, nullptr, ""},
    {"DanteSrcEnableCard", L"KALO", 0, kPidDanteSrcEnable, 2, 1, true, {}, nullptr, "%scsrcenaip,2,1\r"},
    {"DanteMaxLatencyQuerySaba", L"SABA", 0, kPidDanteMaxLatency, 0, 0, false, {}, nullptr,
     "?gdmaxlatencyip\r"},
    {"DanteRxCapsQueryKaloNamesHost", L"KALO", 0, kPidDanteRxChannels, 0, 0, false, {}, nullptr,
     "?grtcapsip,'localhost'\r"},

    // option slot, MADI, DigiLink, SDI, AES, power
    {"RedundancyCard", L"KALO", 0, kPidRedundancy, 2, 1, true, {{kPidRedundancyMode, 2, 3}}, nullptr,
     "%scifred,2,1,3\r"},
    {"MadiTxSrcModeRateFromOne", L"KALO", 0, kPidMadiTxSrc, 3, 1, true, {{kPidMadiTxSrcRate, 3, 2}}, nullptr,
     "%scmaditxsrcmode,1,1,1,3\r"},
    {"AesRxSrcCardChannel", L"KALO", 0, kPidAesRxSrcEna, 10, 1, true, {}, nullptr,
     "%saesrxsrcena,2,3,1\r"},
    {"SdiAudioStatusQuery", L"KALO", 0, kPidSdiAudioStatus, 53, 0, false, {}, nullptr,
     "?gsdirxaudstat,2,2,2\r"},
    {"SdiAudioStatusSetPathAsks", L"KALO", 0, kPidSdiAudioStatus, 53, 0, true, {}, nullptr,
     "%gsdirxaudstat,2,2,2\r"},
    {"PsuStatusQuery", L"KALO", 0, kPidPsuStatus, 1, 0, false, {}, nullptr, "?gpsustatus,2\r"},
    {"OptionModeMainPort", L"KALO", 0, kPidOptionMode, 0, 1, true, {}, nullptr, "%soptmode,1,1\r"},
    {"OptionModeCard", L"KALO", 0, kPidOptionMode, 3, 1, true, {}, nullptr, "%scifmode,2,1\r"},
    {"MadiRxSrcMainPortSendsNothing", L"KALO", 0, kPidMadiRxSrc, 1, 1, true, {}, nullptr, ""},
    {"MadiRxSrcMainPortAsksNothing", L"KALO", 0, kPidMadiRxSrc, 1, 1, false, {}, nullptr, ""},
    {"MadiRxSrcCard1Port1", L"KALO", 0, kPidMadiRxSrc, 3, 1, true, {}, nullptr,
     "%scmadirxsrcena,1,1,1\r"},
    {"MadiRxSrcCard1Port2", L"KALO", 0, kPidMadiRxSrc, 4, 1, true, {}, nullptr,
     "%scmadirxsrcena,1,2,1\r"},
    {"MadiRxSrcQueryCard1Port2", L"KALO", 0, kPidMadiRxSrc, 4, 1, false, {}, nullptr,
     "?gcmadirxsrcena,1,2\r"},
    {"MadiOutModeCardFrameFlag", L"KALO", 0, kPidMadiFrameUsage, 4, 2, true,
     {{kPidMadiFrameRate, 4, 0}, {kPidMadiChannelStatus, 4, 1}}, nullptr, "%scmadioutmode,1,2,1,1,2\r"},
    {"MadiOutModeMainPort", L"KALO", 0, kPidMadiFrameRate, 1, 1, true, {{kPidMadiFrameUsage, 1, 2}, {kPidMadiChannelStatus, 1, 1}},
     nullptr, "%smadioutmode,2,1,0,2\r"},
    {"PhdModeCardCarriesBothEmulations", L"KALO", 0, kPidPhdEmulationMode, 3, 0, true,
     {{kPidDigiLinkMode, 1, 2}, {kPidPhdEmulationMode, 2, 1}}, nullptr, "%scphdmode,1,2,1,0\r"},
    {"SdiEmbedderMode", L"KALO", 0, kPidSdiEmbedderMode, 13, 1, true, {}, nullptr, "%sembmode,2,2,2,1\r"},

    // analog inputs
    {"AdInputLyraStCountsFromZero", L"LYRAST", 0, kPidAdSource, 0, 2, true, {}, nullptr,
     "%sltadinpmode,1,1\r"},
    {"AdInputCardChannel", L"KALO", 0, kPidAdSource, 9, 2, true, {}, nullptr, "%sadinpmode,2,2,2\r"},
    {"MicGainSentAsPad", L"KALO", 0, kPidMicGain, 9, 10.5f, true, {}, nullptr,
     "%sadmiclevel,2,2,-7.50\r"},
    {"MicGainLyraSt", L"LYRAST", 0, kPidMicGain, 1, 10.5f, true, {}, nullptr,
     "%sltadmiclevel,2,-7.50\r"},
    {"InstGainLyraStNegated", L"LYRAST", 0, kPidInstGain, 0, 1, true, {}, nullptr,
     "%sltadinstlevel,1,-4.00\r"},
    {"InstGainKalo", L"KALO", 0, kPidInstGain, 0, 1, true, {}, nullptr, "%sadinstlevel,1,1,2.00\r"},

    // analog outputs and the DA-card rule
    {"OutputLevelPlainCard", L"KALO", 0, kPidMaxOutputLevel, 5, -3, true, {}, nullptr,
     "%sdaoutlevel,1,6,-3.00\r"},
    {"OutputLevelAnalogBaseHeadphone", L"KALO", 0, kPidMaxOutputLevel, 5, -3, true,
     {{kPidModuleType, 7, 0, kAnalogBase.c_str()}}, nullptr, "%schpdaoutlevel,1,2,-3.00\r"},
    {"OutputLevelAnalogBaseLineOut", L"KALO", 0, kPidMaxOutputLevel, 2, -3, true,
     {{kPidModuleType, 7, 0, kAnalogBase.c_str()}}, nullptr, "%sdaoutlevel,1,3,-3.00\r"},
    {"OutputLevelAesHpBase", L"KALO", 0, kPidMaxOutputLevel, 5, -3, true,
     {{kPidModuleType, 7, 0, kAesHpBase.c_str()}}, nullptr, "%schpdaoutlevel,1,6,-3.00\r"},
    {"DaMuteAnalogBaseHeadphone", L"KALO", 0, kPidDaMute, 6, 1, true,
     {{kPidModuleType, 7, 0, kAnalogBase.c_str()}}, nullptr, "%schpdamute,1,3,1\r"},
    {"OutputLevelLyraStMonitor", L"LYRAST", 0, kPidMaxOutputLevel, 0, -3, true, {}, nullptr,
     "%smondaoutlevel,-3.00\r"},
    {"OutputLevelLyraStLine", L"LYRAST", 0, kPidMaxOutputLevel, 3, -3, true, {}, nullptr,
     "%sltdaoutlevel,3,-3.00\r"},
    {"OutputLevelLyraStHeadphone", L"LYRAST", 0, kPidMaxOutputLevel, 17, -3, true, {}, nullptr,
     "%shpdaoutlevel,1,-3.00\r"},

    {"DaFilterAnalogBaseHeadphone", L"KALO", 0, kPidDaFilter, 6, 1, true,
     {{kPidModuleType, 7, 0, kAnalogBase.c_str()}}, nullptr, "%schpdafilt,1,3,1\r"},
    {"DaMuteLyraStMonitor", L"LYRAST", 0, kPidDaMute, 0, 1, true, {}, nullptr, "%smondamute,1\r"},
    {"DaMuteLyraStLine", L"LYRAST", 0, kPidDaMute, 3, 1, true, {}, nullptr, "%sltdamute,3,1\r"},
    {"DaMuteLyraStHeadphone", L"LYRAST", 0, kPidDaMute, 18, 1, true, {}, nullptr, "%shpdamute,2,1\r"},
    {"OutputLevelQueryLyraStMonitor", L"LYRAST", 0, kPidMaxOutputLevel, 0, 0, false, {}, nullptr,
     "?gmondaoutlevel\r"},
    {"OutputLevelQueryLyraStHeadphone", L"LYRAST", 0, kPidMaxOutputLevel, 17, 0, false, {}, nullptr,
     "?ghpdaoutlevel,1\r"},
    {"DaMuteQueryPlainCard", L"KALO", 0, kPidDaMute, 5, 0, false, {}, nullptr, "?gdamute,1,6\r"},
    {"DaMuteQueryAesHpBase", L"KALO", 0, kPidDaMute, 5, 0, false,
     {{kPidModuleType, 7, 0, kAesHpBase.c_str()}}, nullptr, "?gchpdamute,1,6\r"},
    {"OutputLevelQueryAnalogBaseHeadphone", L"KALO", 0, kPidMaxOutputLevel, 13, 0, false,
     {{kPidModuleType, 8, 0, kAnalogBase.c_str()}}, nullptr, "?gchpdaoutlevel,2,2\r"},
    {"DaFilterLyraSt", L"LYRAST", 0, kPidDaFilter, 17, 1, true, {}, nullptr, "%shpdafilt,1,1\r"},
    {"DaFilterQueryLyraSt", L"LYRAST", 0, kPidDaFilter, 18, 1, false, {}, nullptr, "?ghpdafilt,2\r"},
    {"DaFilterAesHpBase", L"KALO", 0, kPidDaFilter, 6, 1, true,
     {{kPidModuleType, 7, 0, kAesHpBase.c_str()}}, nullptr, "%schpdafilt,1,7,1\r"},
    {"DaFilterPlainCard", L"KALO", 0, kPidDaFilter, 6, 1, true, {}, nullptr, "%schpdafilt,1,7,1\r"},

    // routing, labels, mixer, equaliser
    {"EqCrossPoint", L"KALO", 0, kPidEqCrossPoint, 2049, 5, true, {}, nullptr, "%sccross,2,2,5,0,0\r"},
    {"EqSumCross", L"KALO", 0, kPidEqSumGain, 257, -1.25f, true,
     {{kPidEqSumInp, 257, 2}, {kPidEqSumOut, 257, 3}, {kPidEqSumPhase, 257, 0}, {kPidEqSumMute, 257, 1}}, nullptr,
     "%scsumcross,2,2,2,3,-1.25,0,1\r"},
    {"PresetInChan", L"KALO", 0, kPidPresetInChan, 1024 + 256 + 5, 7, true, {}, nullptr,
     "%srtpreinch,2,2,6,7\r"},
    {"CrossPoint", L"KALO", 0, kPidCrossPoint, 4, 17, true, {}, nullptr, "%scross,5,17,0,0\r"},
    {"CrossPointQuery", L"KALO", 0, kPidCrossPoint, 4, 17, false, {}, nullptr, "?gcross,5\r"},
    {"OutputLabel", L"KALO", 0, kPidOutputLabel, 2, 0, true, {}, L"Out 3", "%slabel,1,3,'Out 3'\r"},
    {"LabelDropsFieldBreakers", L"KALO", 0, kPidInputLabel, 0, 0, true, {}, L"A\rB'C", "%slabel,0,1,'ABC'\r"},
    {"LabelWideCharacterBecomesQuestionMark", L"KALO", 0, kPidInputLabel, 0, 0, true, {},
     L"\u010d\u00e9", "%slabel,0,1,'?\xe9'\r"},
    {"MainIfLabelPenSendsNothing", L"PEN", 0, kPidMainIfLabel, 0, 0, true, {}, L"Main", ""},
    {"MainIfLabelKaloMainPort", L"KALO", 0, kPidMainIfLabel, 0, 0, true, {}, L"Main", "%siflabel,1,'Main'\r"},
    {"MainIfLabelKaloChannel20", L"KALO", 0, kPidMainIfLabel, 20, 0, true, {}, L"Main",
     "%siflabel,4,'Main'\r"},
    {"MainIfLabelDigiLink", L"KALO", 0, kPidMainIfLabel, 3, 0, true, {}, L"Main",
     "%sdlciflabel,1,2,'Main'\r"},
    {"MainIfLabelCard", L"KALO", 0, kPidMainIfLabel, 26, 0, true, {}, L"Main", "%sciflabel,1,2,'Main'\r"},
    {"MainIfLabelSdi", L"KALO", 0, kPidMainIfLabel, 59, 0, true, {}, L"Main",
     "%ssdiiflabel,1,2,'Main'\r"},
    {"MainIfLabelQuery", L"KALO", 0, kPidMainIfLabel, 20, 0, false, {}, L"Main", "?giflabel,4\r"},
    {"MainIfLabelKaloSecondMainPort", L"KALO", 0, kPidMainIfLabel, 1, 0, true, {}, L"Main",
     "%siflabel,2,'Main'\r"},
    {"MainIfLabelSabaSecondMainPort", L"SABA", 0, kPidMainIfLabel, 1, 0, true, {}, L"Main",
     "%siflabel,2,'Main'\r"},
    {"MainIfLabelLyraSt", L"LYRAST", 0, kPidMainIfLabel, 2, 0, true, {}, L"Main", "%siflabel,3,'Main'\r"},
    {"MainIfLabelPenChannel19", L"PEN", 0, kPidMainIfLabel, 19, 0, true, {}, L"Main",
     "%siflabel,3,'Main'\r"},
    {"MainIfLabelDigiLinkFirst", L"KALO", 0, kPidMainIfLabel, 2, 0, true, {}, L"Main",
     "%sdlciflabel,1,1,'Main'\r"},
    {"MainIfLabelLastCard", L"KALO", 0, kPidMainIfLabel, 57, 0, true, {}, L"Main",
     "%sciflabel,9,1,'Main'\r"},
    {"MainIfLabelLastSdi", L"KALO", 0, kPidMainIfLabel, 74, 0, true, {}, L"Main",
     "%ssdiiflabel,9,1,'Main'\r"},
    {"MainIfLabelQueryCard", L"KALO", 0, kPidMainIfLabel, 26, 0, false, {}, L"Main", "?gciflabel,1,2\r"},
    {"MainIfLabelCut16", L"KALO", 0, kPidMainIfLabel, 0, 0, true, {}, L"ABCDEFGHIJKLMNOPQRS",
     "%siflabel,1,'ABCDEFGHIJKLMNOP'\r"},
    {"OutputGainQuery", L"KALO", 0, kPidOutputGain, 3, 0, false, {}, nullptr, "?ggain,1,4\r"},
    {"SumCross", L"KALO", 0, kPidSumInpGain, 2, -6.5f, true,
     {{kPidSumInput, 2, 3}, {kPidSumOutput, 2, 4}, {kPidSumInpPhase, 2, 1}, {kPidSumInpMute, 2, 0}}, nullptr,
     "%ssumcross,3,3,4,-6.50,1,0\r"},
    {"EqFrequencyQuerySendsNothing", L"KALO", 0, kPidEqFrequency, 0, 1000, false, {}, nullptr, ""},
    {"EqStatQuerySabaMainBlock", L"SABA", 0, kPidEqStat, 8 * 1024 + 4, 0, false, {}, nullptr,
     "?gbiquad,5,8\r"},
    {"EqStatQueryKaloCard", L"KALO", 0, kPidEqStat, 2 * 1024 + 4, 0, false, {}, nullptr,
     "?gcbiquad,3,5,8\r"},
    {"EqStatQueryLyraSt", L"LYRAST", 0, kPidEqStat, 4, 0, false, {}, nullptr, "?gbiquad,5,6\r"},
    {"EqDelayCardInMicroseconds", L"KALO", 0, kPidEqDelay, 130, 0.5f, true, {}, nullptr,
     "%scdelay,2,3,500\r"},
    {"EqDelayLyraSt", L"LYRAST", 0, kPidEqDelay, 3, 0.5f, true, {}, nullptr, "%sdelay,4,500\r"},
    {"EqDelaySabaOwnBlock", L"SABA", 0, kPidEqDelay, 1024 + 3, 0.5f, true, {}, nullptr, "%sdelay,4,500\r"},
    {"EqDelaySabaCard", L"SABA", 0, kPidEqDelay, 130, 0.5f, true, {}, nullptr, "%scdelay,2,3,500\r"},
    {"EqDelayQueryCard", L"KALO", 0, kPidEqDelay, 130, 0.5f, false, {}, nullptr, "?gcdelay,2,3\r"},
    {"EqDelayQuerySabaOwnBlock", L"SABA", 0, kPidEqDelay, 1024 + 3, 0.5f, false, {}, nullptr,
     "?gdelay,4\r"},
    {"EqStatSetSendsNothing", L"KALO", 0, kPidEqStat, 2 * 1024 + 4, 0, true, {}, nullptr, ""},
    {"EqStatQuerySabaCard", L"SABA", 0, kPidEqStat, 1024 + 4, 0, false, {}, nullptr, "?gcbiquad,2,5,8\r"},

    // presets and the remote surface
    {"PresetName", L"KALO", 0, kPidPresetName, 0, 0, true, {}, L"Live", "%srtprename,1,'Live'\r"},
    {"PresetTriggerCarriesMode", L"KALO", 0, kPidPresetTrgChanIn, 5, 4, true,
     {{kPidPresetTrgModeIn, 5, 1}, {kPidPresetTrgSlotIn, 5, 3}}, nullptr, "%srtprintrg,1,2,2,2,3,4\r"},
    {"KeyMode", L"KALO", 0, kPidSwitchMode, 0, 2, true, {{kPidSwitchModeValue, 0, 7}}, nullptr,
     "%skeymode,1,3,7\r"},
    {"LedIntensityFromOne", L"KALO", 0, kPidLedIntensity, 0, 3, true, {}, nullptr, "%sledint,4\r"},
    {"LedColourSplit", L"KALO", 0, kPidLedColour, 0, 8405024.0f /* 0x804020 */, true, {}, nullptr,
     "%sledcol,1,128,64,32\r"},
    {"FrontPpm2048FirstSet", L"KALO", 0, kPidFrontPpmChan, 0, 2048, true, {}, nullptr,
     "%sfpppmch,1,0,2048\r"},
    {"FrontPpm2049SecondSet", L"KALO", 0, kPidFrontPpmChan, 3, 2049, true, {}, nullptr,
     "%sfpppmch,4,1,1\r"},
};
// clang-format on

void PrintTo(const SMapCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each row runs as its own parameterised test.
class MapTable : public testing::TestWithParam<SMapCase> {};

TEST_P(MapTable, SendsTheUnitsWireText)
{
    const SMapCase& c = GetParam();
    // Each row builds a fresh unit of its model and firmware, so no state carries over between
    // rows.
    SSendsRig rig(c.type, c.firmware);
    const uint32_t count = rig.unit->GetNumberParams();
    // The others are set before the entry under test, because the word reads them at send time. An
    // out-of-range index fails the row and prints the id in hex.
    for (const SOther& o : c.others) {
        ASSERT_LT(rig.Index(o.id, o.channel), count) << std::hex << o.id;
        if (o.text != nullptr)
            rig.SetText(o.id, o.channel, o.text);
        else
            rig.Set(o.id, o.channel, o.value);
    }
    const uint32_t index = rig.Index(c.id, c.channel);
    ASSERT_LT(index, count);
    // A text the unit refuses fails the row here, before anything is sent.
    if (c.text != nullptr)
        ASSERT_TRUE(rig.unit->SetText(index, c.text));
    else
        rig.unit->SetValue(index, c.value);

    // The result is true even for rows that expect no text, so a true result alone does not mean
    // anything left.
    EXPECT_TRUE(rig.unit->Req()->SendMsg(c.set, index));
    // TakeText joins everything emitted into one string, so a row expecting one message also fails
    // if a second one leaves.
    EXPECT_EQ(rig.TakeText(), c.expected);
}

// Row names become test names, so each must be unique and contain only characters gtest accepts.
INSTANTIATE_TEST_SUITE_P(Words, MapTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SMapCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(MapFailures, BadIndexAndUnmappedIdReportFalseAndSendNothing)
{
    SSendsRig rig(L"KALO");
    CKALOReq& req = *rig.unit->Req();
    // GetNumberParams is one past the last valid index, so this index is out of range.
    EXPECT_FALSE(req.SendMsg(true, rig.unit->GetNumberParams()));
    const uint32_t unmapped = rig.Index(kPidAdPresent, 0);  // presence of an AD channel: local only
    ASSERT_LT(unmapped, rig.unit->GetNumberParams());
    // An entry with no wire word makes SendMsg return false, unlike the rows that expect "", which
    // return true.
    EXPECT_FALSE(req.SendMsg(true, unmapped));
    EXPECT_TRUE(rig.Take().empty());
}

TEST(MapList, CountOneBehavesAsSingleMessage)
{
    SSendsRig rig(L"KALO");
    const uint32_t index = rig.Index(kPidCrossPoint, 4);
    rig.unit->SetValue(index, 17);
    // With a count of 1, SendListMsg returns 1 and emits the same text as the single CrossPoint
    // row, on both the set and the query path.
    EXPECT_EQ(rig.unit->Req()->SendListMsg(true, index, 1), 1u);
    EXPECT_EQ(rig.TakeText(), "%scross,5,17,0,0\r");
    EXPECT_EQ(rig.unit->Req()->SendListMsg(false, index, 1), 1u);
    EXPECT_EQ(rig.TakeText(), "?gcross,5\r");
}

}  // namespace
