#pragma once
// Names of the parameter ids. A parameter is addressed by a 32-bit id (the upper 16 bits its
// class, the lower 16 bits an item, items spaced by 8, item + 1, + 2 .. closely related) and an
// instance; IVlParams::GetParamIndex turns the pair into a flat index.
//
// Naming: kPid + the parameter's name from the unit parameter table, one word per word of the
// name, abbreviations written as words (kPidDaMute for "DA Mute", kPidPpmFeature for "PPM
// Feature"). Where the table gives two ids one name, the name gets the word that tells them apart
// (kPidInChannelMode, kPidModuleSerialNumber). Ids of the monitor processing, which has its own
// parameter table, are kPidMon + its name.
//
// Every id of the unit table has exactly one name here, and every name is an id of its table;
// the tests of the unit table and of the monitor processing check both ways. Use these names
// instead of bare ids everywhere but in the data tables themselves.
#include <cstdint>

// ---- Unit parameters (both unit families use these ids) ----

// 0x0001: analog inputs
inline constexpr uint32_t kPidAdSource = 0x10000;  // "AD Input" 0..1; the older family's "AD-DD Source"
inline constexpr uint32_t kPidAdInput = 0x10008;
inline constexpr uint32_t kPidAdLinkMode = 0x10009;
inline constexpr uint32_t kPidMicGain = 0x10010;
inline constexpr uint32_t kPidInstGain = 0x10011;
inline constexpr uint32_t kPidAdGroupGain = 0x10012;
inline constexpr uint32_t kPidAdDelay = 0x10018;  // "Delay", older family only
inline constexpr uint32_t kPidPhantomPower = 0x10020;
inline constexpr uint32_t kPidPhaseInversion = 0x10028;
inline constexpr uint32_t kPidLowCut = 0x10030;  // "Low Cut", older family only
inline constexpr uint32_t kPidAdMute = 0x10038;
inline constexpr uint32_t kPidAdGroupMute = 0x10039;
inline constexpr uint32_t kPidDither = 0x10040;  // "Dither", older family only
inline constexpr uint32_t kPidLineClipLevel = 0x10048;
inline constexpr uint32_t kPidAdSignal = 0x10050;
inline constexpr uint32_t kPidAdOverload = 0x10058;
inline constexpr uint32_t kPidDdCarrier = 0x10060;  // "DD Carrier", older family only
inline constexpr uint32_t kPidAdOutputs = 0x10068;  // "AD Outputs", older family only
inline constexpr uint32_t kPidAdBoardType = 0x10070;
inline constexpr uint32_t kPidAdGroup = 0x10078;

// 0x0002: analog outputs
inline constexpr uint32_t kPidDaSource = 0x20000;  // "DA Source", older family only
inline constexpr uint32_t kPidMaxOutputLevel = 0x20008;
inline constexpr uint32_t kPidDa6dBGain = 0x20009;
inline constexpr uint32_t kPidDaMute = 0x20010;
inline constexpr uint32_t kPidDaChannelCount = 0x20011;
inline constexpr uint32_t kPidDaFilter = 0x20012;
inline constexpr uint32_t kPidDaType = 0x20013;
inline constexpr uint32_t kPidDsdFilter = 0x20018;
inline constexpr uint32_t kPidDaSignal = 0x20020;
inline constexpr uint32_t kPidDaOverload = 0x20028;
inline constexpr uint32_t kPidDaCarrier = 0x20030;

// 0x0003: sDI interfaces
inline constexpr uint32_t kPidSdiEmbEna = 0x30000;
inline constexpr uint32_t kPidSdiTxSrcRate = 0x30008;
inline constexpr uint32_t kPidSdiEmbedderMode = 0x30010;
inline constexpr uint32_t kPidSdiRxSrcEna = 0x30018;
inline constexpr uint32_t kPidSdiInputLock = 0x30020;
inline constexpr uint32_t kPidSdiInputFormat = 0x30028;
inline constexpr uint32_t kPidSdiInpFrameRate = 0x30030;
inline constexpr uint32_t kPidSdiAudioStatus = 0x30038;
inline constexpr uint32_t kPidSdiAudioRate = 0x30039;

// 0x0008: clocking and interfaces: sample rates, sync, MADI, option cards, redundancy,
// DigiLink, network settings, Dante, system delay, status, AES, ADAT, BrantLink, sine generator
inline constexpr uint32_t kPidSampleRate = 0x80000;
inline constexpr uint32_t kPidSyncInput = 0x80008;
inline constexpr uint32_t kPidSyncOutput = 0x80010;
inline constexpr uint32_t kPidSyncInTerm = 0x80018;
inline constexpr uint32_t kPidSyncPriority = 0x80020;
inline constexpr uint32_t kPidSampleRateAdapt = 0x80028;
inline constexpr uint32_t kPidTdifMode = 0x80030;  // "TDIF Mode", older family only
inline constexpr uint32_t kPidMadiFrameRate = 0x80038;
inline constexpr uint32_t kPidMadiFrameUsage = 0x80040;
inline constexpr uint32_t kPidMadiFirstOutChan = 0x80048;  // "MADI 1st Out Ch", older family only
inline constexpr uint32_t kPidMadiEnableIns = 0x80050;     // "MADI Enable Ins.", older family only
inline constexpr uint32_t kPidMadiFirstInChan = 0x80058;   // "MADI 1st In Ch", older family only
inline constexpr uint32_t kPidMadiRxMode = 0x80060;
inline constexpr uint32_t kPidMadiChannelStatus = 0x80068;
inline constexpr uint32_t kPidMadiDsdMode = 0x80069;
inline constexpr uint32_t kPidMadiChannelCount = 0x8006a;
inline constexpr uint32_t kPidMadiRxSrc = 0x8006b;
inline constexpr uint32_t kPidMadiTxSrc = 0x8006c;
inline constexpr uint32_t kPidMadiTxSrcRate = 0x8006d;
inline constexpr uint32_t kPidOptionMode = 0x80070;
inline constexpr uint32_t kPidRedundancy = 0x80071;
inline constexpr uint32_t kPidRedundancyMode = 0x80072;
inline constexpr uint32_t kPidMadiInputStatus = 0x80073;
inline constexpr uint32_t kPidInputActiveStatus = 0x80074;
inline constexpr uint32_t kPidMadiInputRate = 0x80075;
inline constexpr uint32_t kPidFastLinkMode = 0x80076;
inline constexpr uint32_t kPidDigiLinkMode = 0x80078;
inline constexpr uint32_t kPidPhdEmulationMode = 0x80080;
inline constexpr uint32_t kPidPhdInputStatus = 0x80081;
inline constexpr uint32_t kPidPhdInputRate = 0x80082;
inline constexpr uint32_t kPidDaUnlock = 0x80088;  // "DA Unlock", older family only
inline constexpr uint32_t kPidExternalSync = 0x80090;
inline constexpr uint32_t kPidActSampleRate = 0x80098;
inline constexpr uint32_t kPidMadiChCount = 0x800a0;  // "Madi ch. count", older family only
inline constexpr uint32_t kPidDhcpEnable = 0x800a8;
inline constexpr uint32_t kPidIpAddress = 0x800b0;
inline constexpr uint32_t kPidSubnetMask = 0x800b8;
inline constexpr uint32_t kPidGatewayAddress = 0x800c0;
inline constexpr uint32_t kPidDnsAddress = 0x800c8;
inline constexpr uint32_t kPidMacAddress = 0x800c9;
inline constexpr uint32_t kPidDanteName = 0x800d0;
inline constexpr uint32_t kPidDanteSrControl = 0x800d1;
inline constexpr uint32_t kPidDanteSwitchMode = 0x800d2;
inline constexpr uint32_t kPidDanteLatency = 0x800d3;
inline constexpr uint32_t kPidDanteFpp = 0x800d4;
inline constexpr uint32_t kPidDanteMaxLatency = 0x800d5;
inline constexpr uint32_t kPidDantePrefMaster = 0x800d6;
inline constexpr uint32_t kPidDanteLock = 0x800d7;
inline constexpr uint32_t kPidSystemDelay = 0x800d8;
inline constexpr uint32_t kPidMinSystemDelay = 0x800d9;
inline constexpr uint32_t kPidInputStatus = 0x800e0;
inline constexpr uint32_t kPidInputSampleRate = 0x800e1;
inline constexpr uint32_t kPidPsuStatus = 0x800e8;
inline constexpr uint32_t kPidFanStatus = 0x800f0;
inline constexpr uint32_t kPidTemperature = 0x800f8;
inline constexpr uint32_t kPidAesChannelStatus = 0x80100;
inline constexpr uint32_t kPidAesRxSrcEna = 0x80101;
inline constexpr uint32_t kPidAesInputStatus = 0x80102;
inline constexpr uint32_t kPidAesInputRate = 0x80103;
inline constexpr uint32_t kPidDdmEnrollment = 0x80108;
inline constexpr uint32_t kPidDdmConnection = 0x80109;
inline constexpr uint32_t kPidDdmPolicy = 0x8010a;
inline constexpr uint32_t kPidDanteSrcEnable = 0x8010b;
inline constexpr uint32_t kPidDanteIfStatus = 0x8010c;
inline constexpr uint32_t kPidDanteSrStatus = 0x8010d;
inline constexpr uint32_t kPidDanteChanCount = 0x8010e;
inline constexpr uint32_t kPidPcieChanCount = 0x80110;
inline constexpr uint32_t kPidDanteRxChannels = 0x80118;
inline constexpr uint32_t kPidDanteTxChannels = 0x80119;
inline constexpr uint32_t kPidDanteRxFlows = 0x8011a;
inline constexpr uint32_t kPidDanteTxFlows = 0x8011b;
inline constexpr uint32_t kPidAdatInMode = 0x80120;
inline constexpr uint32_t kPidAdatOutMode = 0x80121;
inline constexpr uint32_t kPidAdatInStat = 0x80122;
inline constexpr uint32_t kPidBrantLinkSn = 0x80128;
inline constexpr uint32_t kPidBrantLinkId = 0x80129;
inline constexpr uint32_t kPidBrantLinkName = 0x8012a;
inline constexpr uint32_t kPidBrantLinkType = 0x8012b;
inline constexpr uint32_t kPidBrantLinkIfNo = 0x8012c;
inline constexpr uint32_t kPidBrantLinkIfLabel = 0x8012d;
inline constexpr uint32_t kPidSineFrequency = 0x80130;
inline constexpr uint32_t kPidSineLevel = 0x80131;

// 0x0010: channel modes and channel names
inline constexpr uint32_t kPidInChannelMode = 0x100000;   // "Channel Mode" of the inputs (AD)
inline constexpr uint32_t kPidOutChannelMode = 0x100008;  // "Channel Mode" of the outputs (DA)
inline constexpr uint32_t kPidInChannelName = 0x100010;
inline constexpr uint32_t kPidOutChannelName = 0x100018;
inline constexpr uint32_t kPidDelayUnitMode = 0x100020;  // "Dly unit mode", older family only

// 0x0018: routing: cross points, route sources and destinations, labels
inline constexpr uint32_t kPidRouteSources = 0x180000;
inline constexpr uint32_t kPidRouteDestinations = 0x180008;
inline constexpr uint32_t kPidCrossPoint = 0x180010;
inline constexpr uint32_t kPidRouteSrcType = 0x180018;
inline constexpr uint32_t kPidRouteDestType = 0x180020;
inline constexpr uint32_t kPidInputLabel = 0x180028;
inline constexpr uint32_t kPidInputAlias = 0x180029;
inline constexpr uint32_t kPidOutputLabel = 0x180030;
inline constexpr uint32_t kPidOutputAlias = 0x180031;
inline constexpr uint32_t kPidMainIfLabel = 0x180038;

// 0x0019: mixing and processing: gains, mutes, phases, sums, equaliser, delays
inline constexpr uint32_t kPidInputGain = 0x190000;
inline constexpr uint32_t kPidInputMute = 0x190008;
inline constexpr uint32_t kPidInputPhase = 0x190010;
inline constexpr uint32_t kPidOutputGain = 0x190018;
inline constexpr uint32_t kPidOutputMute = 0x190020;
inline constexpr uint32_t kPidOutputPhase = 0x190028;
inline constexpr uint32_t kPidSumInput = 0x190030;
inline constexpr uint32_t kPidSumOutput = 0x190038;
inline constexpr uint32_t kPidSumInpGain = 0x190040;
inline constexpr uint32_t kPidSumInpMute = 0x190048;
inline constexpr uint32_t kPidSumInpPhase = 0x190050;
inline constexpr uint32_t kPidEqCrossPoint = 0x190058;
inline constexpr uint32_t kPidEqType = 0x190060;
inline constexpr uint32_t kPidEqFrequency = 0x190068;
inline constexpr uint32_t kPidEqQ = 0x190070;
inline constexpr uint32_t kPidEqGain = 0x190078;
inline constexpr uint32_t kPidEqSlope = 0x190080;
inline constexpr uint32_t kPidEqScope = 0x190088;
inline constexpr uint32_t kPidEqStat = 0x190089;
inline constexpr uint32_t kPidEqDelay = 0x19008a;
inline constexpr uint32_t kPidEqSumInp = 0x190090;
inline constexpr uint32_t kPidEqSumOut = 0x190098;
inline constexpr uint32_t kPidEqSumGain = 0x1900a0;
inline constexpr uint32_t kPidEqSumMute = 0x1900a8;
inline constexpr uint32_t kPidEqSumPhase = 0x1900b0;

// 0x0020: remote-control switches, LEDs and rotary encoder
inline constexpr uint32_t kPidSwitchMode = 0x200000;
inline constexpr uint32_t kPidSwitchModeValue = 0x200008;
inline constexpr uint32_t kPidSwitchState = 0x200010;
inline constexpr uint32_t kPidSwitchLedState = 0x200018;
inline constexpr uint32_t kPidLedIntensity = 0x200019;
inline constexpr uint32_t kPidLedColour = 0x20001a;
inline constexpr uint32_t kPidSwitchLedColour = 0x20001b;
inline constexpr uint32_t kPidRingLedState = 0x200020;
inline constexpr uint32_t kPidRotaryCount = 0x200028;
inline constexpr uint32_t kPidFrontPpmChan = 0x200030;

// 0x0021: routing presets
inline constexpr uint32_t kPidPresetEnable = 0x210000;
inline constexpr uint32_t kPidPresetSort = 0x210001;
inline constexpr uint32_t kPidPresetName = 0x210008;
inline constexpr uint32_t kPidPresetOutChan = 0x210010;
inline constexpr uint32_t kPidPresetInName = 0x210018;
inline constexpr uint32_t kPidPresetInChan = 0x210020;
inline constexpr uint32_t kPidPresetActIn = 0x210028;
inline constexpr uint32_t kPidPresetInPriority = 0x210030;
inline constexpr uint32_t kPidPresetTrgModeIn = 0x210038;
inline constexpr uint32_t kPidPresetTrgSlotIn = 0x210040;
inline constexpr uint32_t kPidPresetTrgChanIn = 0x210048;
inline constexpr uint32_t kPidPresetTrgInState = 0x210050;
inline constexpr uint32_t kPidPresetActInSt = 0x210058;
inline constexpr uint32_t kPidAe6Valid = 0x210060;
inline constexpr uint32_t kPidTriggerPort = 0x210068;
inline constexpr uint32_t kPidPresetChannels = 0x210070;

// 0x0100: unit identity and features
inline constexpr uint32_t kPidDeviceType = 0x1000000;  // text; the older family calls it "Family ID"
inline constexpr uint32_t kPidModelNumber = 0x1000008;
inline constexpr uint32_t kPidSeriesNumber = 0x1000010;  // "Series Number", older family only
inline constexpr uint32_t kPidRunNumber = 0x1000018;     // "Run Number", older family only
inline constexpr uint32_t kPidSerialNumber = 0x1000020;
inline constexpr uint32_t kPidUnitId = 0x1000028;
inline constexpr uint32_t kPidUnitType = 0x1000030;
inline constexpr uint32_t kPidUnitName = 0x1000038;
inline constexpr uint32_t kPidEnablePropPage = 0x1000040;  // "Enable Prop Page", older family only
// Per module slot (22 instances); the table names these without "Module".
inline constexpr uint32_t kPidModuleHwStatus = 0x1000048;      // "HW Status"
inline constexpr uint32_t kPidModuleDescription = 0x1000050;   // "Description"
inline constexpr uint32_t kPidModuleType = 0x1000058;          // "Type"
inline constexpr uint32_t kPidModuleSerialNumber = 0x1000060;  // "Serial Number"
inline constexpr uint32_t kPidModuleSwVersion = 0x1000068;     // "SW Version"
inline constexpr uint32_t kPidPpmFeature = 0x1000070;
inline constexpr uint32_t kPidGainSumFeature = 0x1000078;
inline constexpr uint32_t kPidAllCardFeature = 0x1000080;
inline constexpr uint32_t kPidEqAvailable = 0x1000081;
inline constexpr uint32_t kPidMaster = 0x1000088;
inline constexpr uint32_t kPidRemote = 0x1000089;

// 0x0200: analog input and output configuration
inline constexpr uint32_t kPidAdPresent = 0x2000000;  // "AD configuration": AD channel n exists (instance n)
inline constexpr uint32_t kPidDaPresent = 0x2000008;  // "DA configuration": DA channel n exists (instance n)
inline constexpr uint32_t kPidSampleRateSupport = 0x2000010;  // "Sample Rate support", older family only

// 0x0300: unit events
inline constexpr uint32_t kPidPropertyEvent = 0x3000000;  // "Property event", older family only

// ---- Monitor processing (class 0x0302), its own IVlParams ----

// Per monitor (instance = monitor number 0..15) unless noted.
inline constexpr uint32_t kPidMonSpeakerLevel = 0x3020010;
inline constexpr uint32_t kPidMonDimSpeakers = 0x3020018;
inline constexpr uint32_t kPidMonMuteSpeakers = 0x3020020;
inline constexpr uint32_t kPidMonDimLevel = 0x3020028;  // one instance
inline constexpr uint32_t kPidMonReferenceLock = 0x3020029;
inline constexpr uint32_t kPidMonSourcesSummed = 0x302002a;
inline constexpr uint32_t kPidMonDelayTime = 0x302002b;
inline constexpr uint32_t kPidMonDelayEnable = 0x302002c;  // "Mon. Delay Enable"
inline constexpr uint32_t kPidMonMonitorMode = 0x3020042;
inline constexpr uint32_t kPidMonEuConMode = 0x3020043;  // "EuCon mon mode"
inline constexpr uint32_t kPidMonTBackMode = 0x3020048;
inline constexpr uint32_t kPidMonTBackLevel = 0x3020050;   // one instance
inline constexpr uint32_t kPidMonTBackActive = 0x3020058;  // one instance
inline constexpr uint32_t kPidMonMeterMode = 0x3020060;
inline constexpr uint32_t kPidMonShowSrcMix = 0x3020068;
// Usage of the unit's summing and equaliser resources, read only, one instance each.
inline constexpr uint32_t kPidMonSumError = 0x3020070;
inline constexpr uint32_t kPidMonSumFunctions = 0x3020078;
inline constexpr uint32_t kPidMonSumInputs = 0x3020080;
inline constexpr uint32_t kPidMonEqError = 0x3020088;
inline constexpr uint32_t kPidMonEqChannels = 0x3020090;
inline constexpr uint32_t kPidMonEqBiquads = 0x3020098;

// Per group element (instance = group ID << 16 | element).
inline constexpr uint32_t kPidMonElementActive = 0x3021000;
inline constexpr uint32_t kPidMonElementLevel = 0x3021010;
inline constexpr uint32_t kPidMonElementMute = 0x3021018;
inline constexpr uint32_t kPidMonElementSolo = 0x3021020;
inline constexpr uint32_t kPidMonElementPhase = 0x3021028;
inline constexpr uint32_t kPidMonElementPan = 0x3021030;
inline constexpr uint32_t kPidMonElementDelay = 0x3021038;

// Speaker equaliser: per band, then per LFE, then per group.
inline constexpr uint32_t kPidMonEqActive = 0x3022000;
inline constexpr uint32_t kPidMonEqType = 0x3022008;
inline constexpr uint32_t kPidMonEqFrequency = 0x3022010;
inline constexpr uint32_t kPidMonEqQ = 0x3022018;
inline constexpr uint32_t kPidMonEqGain = 0x3022020;
inline constexpr uint32_t kPidMonEqSlope = 0x3022028;
inline constexpr uint32_t kPidMonBassMngtActive = 0x3022030;
inline constexpr uint32_t kPidMonBassMngtLevel = 0x3022038;
inline constexpr uint32_t kPidMonBassMngtPhase = 0x3022040;
inline constexpr uint32_t kPidMonAllEqActive = 0x3022048;
inline constexpr uint32_t kPidMonGroupBassMngtActive = 0x3022050;  // "Bass Mngt Active" of a group
