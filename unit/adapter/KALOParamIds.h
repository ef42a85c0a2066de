/*
 * Gives the adapter its parameter id constants. When the shared vocabulary header is reachable it
 * is included and none of the definitions below is compiled, so the two sets of values must stay
 * equal, or the adapter would match different parameters depending on which tree it is built in.
 */
#pragma once
// Ids of the parameters whose rules the network family's adapter follows up, by the names of the
// shared vocabulary of parameter ids; its header takes over once the tree has it.
#if __has_include("shared/vocab/VlParamIds.h")
#include "shared/vocab/VlParamIds.h"
#else
#include <cstdint>

// Each id is an inline constexpr 32-bit value, so every file including this header shares one
// definition without duplicate-symbol errors. Rules compare these values as plain numbers against
// table entries, so a changed value silently detaches every rule that names it.
inline constexpr uint32_t kPidAdSource = 0x10000;
inline constexpr uint32_t kPidAdInput = 0x10008;
inline constexpr uint32_t kPidMicGain = 0x10010;
// The status poll asks for this gain only on a LYRAST whose CPU firmware number exceeds 110, or
// when the adapter's SabaGroup() holds. Everywhere else it is neither requested nor awaited.
inline constexpr uint32_t kPidInstGain = 0x10011;
inline constexpr uint32_t kPidAdGroupGain = 0x10012;
inline constexpr uint32_t kPidPhantomPower = 0x10020;
inline constexpr uint32_t kPidAdMute = 0x10038;
inline constexpr uint32_t kPidAdGroupMute = 0x10039;
inline constexpr uint32_t kPidLineClipLevel = 0x10048;
inline constexpr uint32_t kPidAdBoardType = 0x10070;
inline constexpr uint32_t kPidAdGroup = 0x10078;
inline constexpr uint32_t kPidMaxOutputLevel = 0x20008;
inline constexpr uint32_t kPidDa6dBGain = 0x20009;
inline constexpr uint32_t kPidSdiRxSrcEna = 0x30018;
inline constexpr uint32_t kPidSampleRate = 0x80000;
inline constexpr uint32_t kPidSyncInput = 0x80008;
inline constexpr uint32_t kPidSyncPriority = 0x80020;
inline constexpr uint32_t kPidSampleRateAdapt = 0x80028;
inline constexpr uint32_t kPidMadiFrameRate = 0x80038;
inline constexpr uint32_t kPidMadiFrameUsage = 0x80040;
inline constexpr uint32_t kPidMadiRxMode = 0x80060;
inline constexpr uint32_t kPidMadiChannelStatus = 0x80068;
inline constexpr uint32_t kPidMadiDsdMode = 0x80069;
inline constexpr uint32_t kPidMadiRxSrc = 0x8006b;
inline constexpr uint32_t kPidMadiTxSrc = 0x8006c;
inline constexpr uint32_t kPidMadiTxSrcRate = 0x8006d;
inline constexpr uint32_t kPidOptionMode = 0x80070;
inline constexpr uint32_t kPidRedundancy = 0x80071;
inline constexpr uint32_t kPidInputActiveStatus = 0x80074;
inline constexpr uint32_t kPidMadiInputRate = 0x80075;
inline constexpr uint32_t kPidFastLinkMode = 0x80076;
inline constexpr uint32_t kPidDigiLinkMode = 0x80078;
inline constexpr uint32_t kPidPhdEmulationMode = 0x80080;
inline constexpr uint32_t kPidActSampleRate = 0x80098;
inline constexpr uint32_t kPidDanteSrControl = 0x800d1;
inline constexpr uint32_t kPidDanteLatency = 0x800d3;
inline constexpr uint32_t kPidDanteFpp = 0x800d4;
inline constexpr uint32_t kPidDanteMaxLatency = 0x800d5;
inline constexpr uint32_t kPidDanteLock = 0x800d7;
inline constexpr uint32_t kPidSystemDelay = 0x800d8;
inline constexpr uint32_t kPidMinSystemDelay = 0x800d9;
inline constexpr uint32_t kPidInputSampleRate = 0x800e1;
inline constexpr uint32_t kPidAesRxSrcEna = 0x80101;
inline constexpr uint32_t kPidDdmEnrollment = 0x80108;
inline constexpr uint32_t kPidDdmPolicy = 0x8010a;
inline constexpr uint32_t kPidDanteSrcEnable = 0x8010b;
inline constexpr uint32_t kPidDanteChanCount = 0x8010e;
inline constexpr uint32_t kPidPcieChanCount = 0x80110;
inline constexpr uint32_t kPidDanteRxChannels = 0x80118;
inline constexpr uint32_t kPidDanteTxChannels = 0x80119;
inline constexpr uint32_t kPidAdatOutMode = 0x80121;
inline constexpr uint32_t kPidAdatInStat = 0x80122;
inline constexpr uint32_t kPidBrantLinkSn = 0x80128;
inline constexpr uint32_t kPidBrantLinkIfLabel = 0x8012d;
// The routing source, destination and type ids have NOTHING rows in the protocol table: no word
// sends them and no report updates them.
inline constexpr uint32_t kPidRouteSources = 0x180000;
inline constexpr uint32_t kPidRouteDestinations = 0x180008;
inline constexpr uint32_t kPidCrossPoint = 0x180010;
inline constexpr uint32_t kPidRouteSrcType = 0x180018;
inline constexpr uint32_t kPidRouteDestType = 0x180020;
inline constexpr uint32_t kPidInputLabel = 0x180028;
inline constexpr uint32_t kPidInputAlias = 0x180029;
inline constexpr uint32_t kPidPresetEnable = 0x210000;
inline constexpr uint32_t kPidPresetOutChan = 0x210010;
// These three preset ids also have NOTHING rows, so no request ever carries them.
inline constexpr uint32_t kPidAe6Valid = 0x210060;
inline constexpr uint32_t kPidTriggerPort = 0x210068;
inline constexpr uint32_t kPidPresetChannels = 0x210070;
// Module type is on the list of ids the status poll never requests. It comes with the hardware
// configuration report that the card collection of a resync asks for.
inline constexpr uint32_t kPidModuleType = 0x1000058;
#endif
