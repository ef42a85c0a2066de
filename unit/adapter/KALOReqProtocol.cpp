// The protocol table: one row per parameter and word pair, read both ways.
#include "unit/adapter/KALOReqProtocol.h"

#include <algorithm>
#include <array>

#include "shared/vocab/VlParamIds.h"
#include "unit/codec/TRIProtWords.h"

namespace {

// Marks a row that has no set word or no get word; NOTHING rows carry it in both places.
constexpr uint16_t kNoWord = TRI_TAG_NONE;

// clang-format off
// The instance rules with their constants.
#define AT(k) CH_K, 0, 0, k
// Each instance macro expands to four initialisers in row order, the rule and its three constants,
// so one token fills those columns of a PROTO_ROW or LIST_ROW. All of them are undefined after
// kListRows.
#define HOST CH_HOST, 0, 0, 0
#define P1(k) CH_P1, 0, 0, k
// TWO_P1 and PORT differ from P1 only in the rule they name; each carries one constant k in the
// last position.
#define TWO_P1(k) CH_2P1, 0, 0, k
#define PORT(k) CH_P2, 0, 0, k
// BLK puts its multiplier in the first constant and k in the third, leaving the second 0. BLK3
// instead carries two multipliers and no constant.
#define BLK(mul, k) CH_BLK, mul, 0, k
#define BLK3(mul, mul2) CH_BLK3, mul, mul2, 0
// SEL and SELP2 carry their selector in the first constant, with the other two left 0.
#define SEL(s) CH_SEL, s, 0, 0
#define SELP2(s) CH_SELP2, s, 0, 0
// OWN and INBLK share BLK's layout under rules of their own.
#define OWN(mul, k) CH_MOD, mul, 0, k
#define INBLK(mul, k) CH_INBLK, mul, 0, k
// C8 and C2 are BLK with constant 0 and multipliers 8 and 2, used by most card rows.
#define C8 BLK(8, 0)  // channel p2 of card p1, eight a card
#define C2 BLK(2, 0)  // port p2 of card p1, two a card
// A parameter the protocol does not carry: nothing is sent and nothing reports it.
#define NOTHING(id, when) {id, kNoWord, kNoWord, when, AT(0), V_INT, 0}

// kForced marks rows with PF_FORCED alone; kNet, used on every network-port row, adds PF_ASK.
constexpr uint8_t kForced = PF_FORCED;
constexpr uint8_t kNet = PF_FORCED | PF_ASK;

// Rows of one word stand in the order their updates are made; rows of one parameter in the
// order sending tries them.
constexpr PROTO_ROW kRows[] = {
    // Unit identity and features.
    {kPidDeviceType, kNoWord, TRI_GDEVINFO, W_ANY, AT(0), V_TEXT, 1, kForced},
    {kPidModelNumber, kNoWord, TRI_GDEVINFO, W_ANY, AT(0), V_INT, 2, kForced},
    {kPidSerialNumber, kNoWord, TRI_GDEVINFO, W_ANY, AT(0), V_TEXT, 3, kForced},
    {kPidUnitId, TRI_SDEVID, TRI_GDEVID, W_ANY, AT(0), V_INT, 1, kForced},
    {kPidUnitName, TRI_SDEVID, TRI_GDEVID, W_ANY, AT(0), V_NAME, 2, kForced},
    NOTHING(kPidUnitType, W_ANY),
    NOTHING(kPidEnablePropPage, W_ANY),
    NOTHING(kPidModuleDescription, W_ANY),
    // The module slots' reports drive the configuration collection: handled beside the table.
    {kPidModuleHwStatus, kNoWord, TRI_GHWCONF, W_ANY, P1(-2), V_INT, 2, PF_SEND},
    {kPidModuleType, kNoWord, TRI_GHWCONF, W_ANY, P1(-2), V_TEXT, 3, PF_SEND},
    {kPidModuleSerialNumber, kNoWord, TRI_GHWCONF, W_ANY, P1(-2), V_TEXT, 4, PF_SEND},
    {kPidModuleSwVersion, kNoWord, TRI_GSWVER, W_ANY, P1(-2), V_TEXT, 2, PF_SEND},
    {kPidPpmFeature, kNoWord, TRI_GDEVFEATURE, W_ANY, SEL(1), V_INT, 2, kForced},
    {kPidGainSumFeature, kNoWord, TRI_GDEVFEATURE, W_ANY, SEL(2), V_INT, 2, kForced},
    {kPidAllCardFeature, kNoWord, TRI_GDEVFEATURE, W_ANY, SEL(3), V_INT, 2, kForced},
    {kPidMaster, TRI_SMASTER, TRI_GMASTER, W_ANY, AT(0), V_HALF, 1},
    {kPidRemote, kNoWord, TRI_GREMOTE, W_ANY, AT(0), V_INT, 1},

    // Clock, sync and unit status.
    {kPidSystemDelay, TRI_SSYSTEMDELAY, TRI_GSYSTEMDELAY, W_ANY, AT(0), V_INT, 1},
    NOTHING(kPidTemperature, W_ANY),
    {kPidSampleRate, TRI_SGENRATE, TRI_GGENRATE, W_ANY, AT(0), V_RATE, 1},
    {kPidActSampleRate, kNoWord, TRI_GACTRATE, W_ANY, AT(0), V_RATE, 1},
    {kPidSampleRateAdapt, TRI_SRATEADPTSRC, TRI_GRATEADPTSRC, W_ANY, AT(0), V_MINUS1, 1},
    {kPidSyncOutput, TRI_SWCLKOUT, TRI_GWCLKOUT, W_ANY, AT(0), V_INT, 1},
    {kPidSyncPriority, TRI_SSYNCPRIO, TRI_GSYNCPRIO, W_ANY, P1(-1), V_INT, 2},
    {kPidExternalSync, kNoWord, TRI_GSYNCSTAT, W_ANY, AT(0), V_INT, 2},
    {kPidSyncInTerm, TRI_SSYNCTERM, TRI_GSYNCTERM, W_ANY, AT(0), V_INT, 1},
    {kPidAesChannelStatus, TRI_SAESCHSTAT, TRI_GAESCHSTAT, W_ANY, AT(0), V_INT, 1},
    {kPidInputStatus, kNoWord, TRI_GMAININPSTATUS, W_ANY, P1(-1), V_STATUS, 2},
    {kPidInputSampleRate, kNoWord, TRI_GMAININPRATE, W_ANY, P1(-1), V_RATE, 2},
    {kPidPsuStatus, kNoWord, TRI_GPSUSTATUS, W_ANY, P1(-1), V_INT, 2},
    {kPidFanStatus, kNoWord, TRI_GFANSTATUS, W_ANY, P1(-1), V_INT, 2},
    {kPidSineFrequency, TRI_SSINEFREQ, TRI_GSINEFREQ, W_ANY, AT(0), V_INT, 1},
    {kPidSineLevel, TRI_SSINELEV, TRI_GSINELEV, W_ANY, AT(0), V_DEC, 1},
    {kPidPcieChanCount, kNoWord, TRI_GPCIECHAN, W_ANY, AT(0), V_INT, 1},

    // Network ports: 0 main, 1 backbone, 2 backbone secondary, 2c + 1 / 2c + 2 Dante card c.
    // Addresses are written with SetNetwork; a change asks for the port again.
    {kPidDhcpEnable, TRI_SIP, TRI_GIP, W_N0, AT(0), V_INT, 1, kNet},
    {kPidIpAddress, TRI_SIP, TRI_GIP, W_N0, AT(0), V_TEXT, 2, kNet},
    {kPidSubnetMask, TRI_SIP, TRI_GIP, W_N0, AT(0), V_TEXT, 3, kNet},
    {kPidGatewayAddress, TRI_SIP, TRI_GIP, W_N0, AT(0), V_TEXT, 4, kNet},
    {kPidDnsAddress, TRI_SIP, TRI_GIP, W_N0, AT(0), V_TEXT, 0, kNet | PF_SEND},  // not reported
    {kPidMacAddress, TRI_SIP, TRI_GIP, W_N0, AT(0), V_MAC, 5, kNet},
#define NET_PORT(set, get, when, rule, p)                               \
    {kPidDhcpEnable, set, get, when, rule, V_INT, p, kNet},             \
        {kPidIpAddress, set, get, when, rule, V_TEXT, p + 1, kNet},     \
        {kPidSubnetMask, set, get, when, rule, V_TEXT, p + 2, kNet},    \
        {kPidGatewayAddress, set, get, when, rule, V_TEXT, p + 3, kNet}, \
        {kPidDnsAddress, set, get, when, rule, V_TEXT, p + 4, kNet},    \
        {kPidMacAddress, set, get, when, rule, V_MAC, p + 5, kNet}
    NET_PORT(TRI_SBKIP, TRI_GBKIP, W_N1, AT(1), 1),
    // The Dante module's serial number is its backbone port's MAC address.
    {kPidModuleSerialNumber, TRI_SBKIP, TRI_GBKIP, W_ANY, AT(16), V_MAC, 6, kForced | PF_REPORT},
    NET_PORT(TRI_SBKSECIP, TRI_GBKSECIP, W_N2, AT(2), 1),
    NET_PORT(TRI_SCDNTIP, TRI_GCDNTIP, W_ODD, TWO_P1(1), 2),
    NET_PORT(TRI_SCDNTSECIP, TRI_GCDNTSECIP, W_ANY, TWO_P1(2), 2),
#undef NET_PORT

    // Dante: [0] the unit's own interface, [c] Dante card c.
    {kPidDanteName, TRI_SBKNAME, TRI_GBKNAME, W_N0, AT(0), V_TEXT, 1, kForced, 32},
    {kPidDanteName, TRI_SCDNTNAME, TRI_GCDNTNAME, W_ANY, P1(0), V_TEXT, 2, kForced, 32},
    {kPidDanteSwitchMode, TRI_SSWMODEIP, TRI_GSWMODEIP, W_N0, AT(0), V_INT, 1},
    {kPidDanteSwitchMode, TRI_SCSWMODEIP, TRI_GCSWMODEIP, W_ANY, P1(0), V_INT, 2},
    {kPidDanteSrControl, TRI_SSRENAIP, TRI_GSRENAIP, W_N0, AT(0), V_INT, 1},
    {kPidDanteSrControl, TRI_SCSRENAIP, TRI_GCSRENAIP, W_ANY, P1(0), V_INT, 2},
    NOTHING(kPidDanteSrcEnable, W_N0),
    {kPidDanteSrcEnable, TRI_SCSRCENAIP, TRI_GCSRCENAIP, W_ANY, P1(0), V_INT, 2},
    {kPidDanteLock, kNoWord, TRI_GCDNTLOCK, W_NGE1, P1(0), V_INT, 2},
    {kPidDanteLock, kNoWord, TRI_GBKLOCK, W_ANY, AT(0), V_INT, 1},
    {kPidDdmEnrollment, kNoWord, TRI_GCDNTDOMAIN, W_NGE1, P1(0), V_INT, 2},
    {kPidDdmEnrollment, kNoWord, TRI_GBKDOMAIN, W_ANY, AT(0), V_INT, 1},
    {kPidDdmConnection, kNoWord, TRI_GCDNTDOMAIN, W_NGE1, P1(0), V_INT, 3},
    {kPidDdmConnection, kNoWord, TRI_GBKDOMAIN, W_ANY, AT(0), V_INT, 2},
    {kPidDdmPolicy, kNoWord, TRI_GCDNTDOMAIN, W_NGE1, P1(0), V_INT, 4},
    {kPidDdmPolicy, kNoWord, TRI_GBKDOMAIN, W_ANY, AT(0), V_INT, 3},
    // The unit's own interface: its own words on the upper types, else named by host.
    {kPidDantePrefMaster, TRI_SCPREFMASTIP, TRI_GCPREFMASTIP, W_NGE1, P1(0), V_INT, 2},
    {kPidDantePrefMaster, TRI_SDPREFMASTIP, TRI_GDPREFMASTIP, W_UPPER, AT(0), V_INT, 1},
    {kPidDantePrefMaster, TRI_SPREFMASTIP, TRI_GPREFMASTIP, W_ANY, HOST, V_INT, 2},
    // Frames per packet and latency are set together ("sperformip", beside the table).
    {kPidDanteFpp, kNoWord, TRI_GCFRAMEIP, W_NGE1, P1(0), V_INT, 2, PF_BESIDE},
    {kPidDanteFpp, kNoWord, TRI_GDFRAMEIP, W_UPPER, AT(0), V_INT, 1, PF_BESIDE},
    {kPidDanteFpp, kNoWord, TRI_GFRAMEIP, W_ANY, HOST, V_INT, 2, PF_BESIDE},
    {kPidDanteLatency, kNoWord, TRI_GCLATENCYIP, W_NGE1, P1(0), V_INT, 2, PF_BESIDE},
    {kPidDanteLatency, kNoWord, TRI_GDLATENCYIP, W_UPPER, AT(0), V_INT, 1, PF_BESIDE},
    {kPidDanteLatency, kNoWord, TRI_GLATENCYIP, W_ANY, HOST, V_INT, 2, PF_BESIDE},
    {kPidDanteMaxLatency, kNoWord, TRI_GCMAXLATENCYIP, W_NGE1, P1(0), V_INT, 2},
    {kPidDanteMaxLatency, kNoWord, TRI_GDMAXLATENCYIP, W_UPPER, AT(0), V_INT, 1},
    {kPidDanteMaxLatency, kNoWord, TRI_GMAXLATENCYIP, W_ANY, HOST, V_INT, 2},
#define RT_CAPS(id, p)                                                   \
    {id, kNoWord, TRI_GCRTCAPSIP, W_NGE1, P1(0), V_INT, p + 1},          \
        {id, kNoWord, TRI_GDRTCAPSIP, W_UPPER, AT(0), V_INT, p},         \
        {id, kNoWord, TRI_GRTCAPSIP, W_ANY, HOST, V_INT, p + 1}
    RT_CAPS(kPidDanteRxChannels, 1),
    RT_CAPS(kPidDanteTxChannels, 2),
    RT_CAPS(kPidDanteRxFlows, 3),
    RT_CAPS(kPidDanteTxFlows, 4),
#undef RT_CAPS
    {kPidDanteIfStatus, kNoWord, TRI_GDCIFSTATUS, W_ANY, P1(-1), V_STATUS, 2},
    {kPidDanteSrStatus, kNoWord, TRI_GDCIFRATE, W_ANY, P1(-1), V_MINUS1, 2},
    {kPidDanteChanCount, kNoWord, TRI_GDCIFCHAN, W_ANY, P1(-1), V_INT, 2},

    // Option slots, MADI, DigiLink, ADAT, AES and BrantLink.
    {kPidOptionMode, TRI_SOPTMODE, TRI_GOPTMODE, W_NLE1, P1(-1), V_INT, 2},
    {kPidOptionMode, TRI_SCIFMODE, TRI_GCIFMODE, W_ANY, P1(1), V_INT, 2},
    {kPidRedundancy, TRI_SOPTRED, TRI_GOPTRED, W_N0, AT(0), V_INT, 1},
    {kPidRedundancyMode, TRI_SOPTRED, TRI_GOPTRED, W_N0, AT(0), V_INT, 2},
    {kPidRedundancy, TRI_SCIFRED, TRI_GCIFRED, W_ANY, P1(0), V_INT, 2},
    {kPidRedundancyMode, TRI_SCIFRED, TRI_GCIFRED, W_ANY, P1(0), V_INT, 3},
    {kPidFastLinkMode, TRI_SOPTFASTMODE, TRI_GOPTFASTMODE, W_ANY, AT(0), V_INT, 1},
    {kPidInputActiveStatus, kNoWord, TRI_GOPTINACT, W_NLE1, P1(-1), V_INT, 2},
    {kPidInputActiveStatus, kNoWord, TRI_GCIFINACT, W_ANY, PORT(-1), V_INT, 3},
    // MADI: instances 0 - 2 the unit's own ports, from 3 the option cards' ports.
    {kPidMadiRxMode, TRI_SMADIINMODE, TRI_GMADIINMODE, W_NLE2, P1(-1), V_INT, 2},
    {kPidMadiRxMode, TRI_SCMADIINMODE, TRI_GCMADIINMODE, W_ANY, PORT(0), V_INT, 3},
    {kPidMadiChannelStatus, TRI_SMADIOUTMODE, TRI_GMADIOUTMODE, W_NLE2, P1(-1), V_INT, 2},
    {kPidMadiFrameUsage, TRI_SMADIOUTMODE, TRI_GMADIOUTMODE, W_NLE2, P1(-1), V_INT, 4},
    {kPidMadiFrameRate, TRI_SMADIOUTMODE, TRI_GMADIOUTMODE, W_NLE2, P1(-1), V_ISZERO, 3},
    {kPidMadiChannelStatus, TRI_SCMADIOUTMODE, TRI_GCMADIOUTMODE, W_ANY, PORT(0), V_INT, 3},
    {kPidMadiFrameUsage, TRI_SCMADIOUTMODE, TRI_GCMADIOUTMODE, W_ANY, PORT(0), V_INT, 5},
    {kPidMadiFrameRate, TRI_SCMADIOUTMODE, TRI_GCMADIOUTMODE, W_ANY, PORT(0), V_ISZERO, 4},
    {kPidMadiDsdMode, TRI_SMADIDSDMODE, TRI_GMADIDSDMODE, W_NLE2, P1(-1), V_INT, 2},
    {kPidMadiDsdMode, TRI_SCMADIDSDMODE, TRI_GCMADIDSDMODE, W_ANY, PORT(0), V_INT, 3},
    {kPidMadiChannelCount, kNoWord, TRI_GMADIINCHAN, W_NLE2, P1(-1), V_INT, 2},
    {kPidMadiChannelCount, kNoWord, TRI_GCIFINCHAN, W_ANY, PORT(0), V_INT, 3},
    NOTHING(kPidMadiRxSrc, W_NLE2),
    {kPidMadiRxSrc, TRI_SCMADIRXSRCENA, TRI_GCMADIRXSRCENA, W_ANY, PORT(0), V_INT, 3},
    NOTHING(kPidMadiTxSrc, W_NLE2),
    NOTHING(kPidMadiTxSrcRate, W_NLE2),
    {kPidMadiTxSrc, TRI_SCMADITXSRCMODE, TRI_GCMADITXSRCMODE, W_ANY, PORT(0), V_INT, 3},
    {kPidMadiTxSrcRate, TRI_SCMADITXSRCMODE, TRI_GCMADITXSRCMODE, W_ANY, PORT(0), V_MINUS1, 4},
    {kPidMadiInputStatus, kNoWord, TRI_GCIFSTATUS, W_ANY, C2, V_STATUS, 3},
    {kPidMadiInputRate, kNoWord, TRI_GCIFRATE, W_ANY, C2, V_RATE, 3},
    // DigiLink interface i: its mode [i] and the emulation modes of its ports [2i], [2i + 1].
    {kPidDigiLinkMode, TRI_SPHDMODE, TRI_GPHDMODE, W_N0, AT(0), V_INT, 1},
    {kPidPhdEmulationMode, TRI_SPHDMODE, TRI_GPHDMODE, W_N0, AT(0), V_INT, 2},
    {kPidPhdEmulationMode, TRI_SPHDMODE, TRI_GPHDMODE, W_N1, AT(1), V_INT, 3},
    {kPidDigiLinkMode, TRI_SCPHDMODE, TRI_GCPHDMODE, W_ANY, P1(0), V_INT, 2},
    {kPidPhdEmulationMode, TRI_SCPHDMODE, TRI_GCPHDMODE, W_EVEN, TWO_P1(0), V_INT, 3},
    {kPidPhdEmulationMode, TRI_SCPHDMODE, TRI_GCPHDMODE, W_ANY, TWO_P1(1), V_INT, 4},
    {kPidPhdInputStatus, kNoWord, TRI_GDLCIFSTATUS, W_ANY, C2, V_STATUS, 3},
    {kPidPhdInputRate, kNoWord, TRI_GDLCIFRATE, W_ANY, C2, V_RATE, 3},
    {kPidAdatInMode, TRI_SADATINMODE, TRI_GADATINMODE, W_ANY, P1(-1), V_INT, 2},
    {kPidAdatOutMode, TRI_SADATOUTMODE, TRI_GADATOUTMODE, W_ANY, P1(-1), V_INT, 2},
    {kPidAdatInStat, kNoWord, TRI_GCURADATINMODE, W_ANY, P1(-1), V_INT, 2},
    {kPidAesRxSrcEna, TRI_SAESRXSRCENA, TRI_GAESRXSRCENA, W_ANY, C8, V_INT, 3},
    {kPidAesInputStatus, kNoWord, TRI_GAESINPSTATUS, W_ANY, C8, V_STATUS, 3},
    {kPidAesInputRate, kNoWord, TRI_GAESINPRATE, W_ANY, C8, V_MINUS1, 3},
    {kPidBrantLinkSn, kNoWord, TRI_GBRANTLINKCON, W_ANY, P1(-1), V_TEXT, 2},
    {kPidBrantLinkId, kNoWord, TRI_GBRANTLINKCON, W_ANY, P1(-1), V_INT, 3},
    {kPidBrantLinkName, kNoWord, TRI_GBRANTLINKCON, W_ANY, P1(-1), V_TEXT, 4},
    {kPidBrantLinkType, kNoWord, TRI_GBRANTLINKCON, W_ANY, P1(-1), V_TEXT, 5},
    {kPidBrantLinkIfNo, kNoWord, TRI_GBRANTLINKCON, W_ANY, P1(-1), V_INT, 6},
    {kPidBrantLinkIfLabel, kNoWord, TRI_GBRANTLINKCON, W_ANY, P1(-1), V_TEXT, 7},

    // SDI ("SDI Audio Status" is reported in groups of four, beside the table).
    {kPidSdiEmbEna, TRI_SEMBENA, TRI_GEMBENA, W_ANY, C2, V_INT, 3},
    {kPidSdiTxSrcRate, TRI_STXSRCRATE, TRI_GTXSRCRATE, W_ANY, C2, V_INT, 3},
    {kPidSdiEmbedderMode, TRI_SEMBMODE, TRI_GEMBMODE, W_ANY, BLK3(8, 4), V_INT, 4},
    {kPidSdiRxSrcEna, TRI_SRXSRCENA, TRI_GRXSRCENA, W_ANY, BLK3(8, 4), V_INT, 4},
    {kPidSdiInputLock, kNoWord, TRI_GSDIRXSTAT, W_ANY, C2, V_INT, 3},
    {kPidSdiInputFormat, kNoWord, TRI_GSDIRXSTAT, W_ANY, C2, V_INT, 4},
    {kPidSdiInpFrameRate, kNoWord, TRI_GSDIRXSTAT, W_ANY, C2, V_INT, 5},
    {kPidSdiAudioStatus, kNoWord, TRI_GSDIRXAUDSTAT, W_ANY, AT(0), V_INT, 0, PF_SEND | PF_BESIDE},
    {kPidSdiAudioRate, kNoWord, TRI_GSDIRXAUDRATE, W_ANY, BLK3(8, 4), V_INT, 4},

    // Analog inputs: LYRAST's channels directly, else channel p2 of card p1.
    {kPidAdInput, TRI_SLTADINPMODE, TRI_GLTADINPMODE, W_LYRAST, P1(-1), V_PLUS1, 2},
    {kPidAdInput, TRI_SADINPMODE, TRI_GADINPMODE, W_ANY, C8, V_INT, 3},
    // The older id of the same setting, sent alike.
    {kPidAdSource, TRI_SLTADINPMODE, TRI_GLTADINPMODE, W_LYRAST, P1(-1), V_PLUS1, 2, PF_SEND},
    {kPidAdSource, TRI_SADINPMODE, TRI_GADINPMODE, W_ANY, C8, V_INT, 3, PF_SEND},
    {kPidAdLinkMode, TRI_SLTMICLINK, TRI_GLTMICLINK, W_ANY, AT(0), V_INT, 1},
    {kPidMicGain, TRI_SLTADMICLEVEL, TRI_GLTADMICLEVEL, W_LYRAST, P1(-1), V_3_DEC, 2},
    {kPidMicGain, TRI_SADMICLEVEL, TRI_GADMICLEVEL, W_ANY, C8, V_3_DEC, 3},
    // The LYRAST counts its instrument gain the other way round.
    {kPidInstGain, TRI_SLTADINSTLEVEL, TRI_GLTADINSTLEVEL, W_LYRAST, P1(-1), V_M3_DEC, 2},
    {kPidInstGain, TRI_SADINSTLEVEL, TRI_GADINSTLEVEL, W_ANY, C8, V_3_DEC, 3},
    {kPidLineClipLevel, TRI_SLTADLINELEVEL, TRI_GLTADLINELEVEL, W_LYRAST, P1(-1), V_DEC, 2},
    {kPidLineClipLevel, TRI_SADLINELEVEL, TRI_GADLINELEVEL, W_ANY, C8, V_DEC, 3},
    {kPidAdMute, TRI_SLTADMUTE, TRI_GLTADMUTE, W_LYRAST, P1(-1), V_INT, 2},
    {kPidAdMute, TRI_SADMUTE, TRI_GADMUTE, W_ANY, C8, V_INT, 3},
    {kPidPhantomPower, TRI_SLTADPHANPOW, TRI_GLTADPHANPOW, W_LYRAST, P1(-1), V_INT, 2},
    {kPidPhantomPower, TRI_SADPHANPOW, TRI_GADPHANPOW, W_ANY, C8, V_INT, 3},
    {kPidPhaseInversion, TRI_SLTADPHASE, TRI_GLTADPHASE, W_LYRAST, P1(-1), V_INT, 2},
    {kPidPhaseInversion, TRI_SADPHASE, TRI_GADPHASE, W_ANY, C8, V_INT, 3},
    {kPidAdSignal, kNoWord, TRI_GADSIGDET, W_ANY, C8, V_INT, 3},
    {kPidAdOverload, kNoWord, TRI_GADOVLDET, W_ANY, C8, V_INT, 3},
    {kPidAdBoardType, kNoWord, TRI_GADBRDTYPE, W_ANY, P1(-1), V_INT, 2},
    {kPidAdGroup, TRI_SADGRP, TRI_GADGRP, W_ANY, C8, V_INT, 3},
    NOTHING(kPidAdGroupGain, W_ANY),
    NOTHING(kPidAdGroupMute, W_ANY),

    // Analog outputs. The LYRAST has words of its own for its monitor, line and headphone
    // outputs; a card's headphone outputs have theirs, reported beside the table (which output
    // a report names follows from the card in the slot).
#define DA_OUTPUT(id, mon, line, hp, cardHp, card, val)                               \
    {id, TRI_S##mon, TRI_G##mon, W_LYRAST | W_N0, AT(0), val, 1},                     \
        {id, TRI_S##line, TRI_G##line, W_LYRAST | W_1_16, P1(0), val, 2},             \
        {id, TRI_S##hp, TRI_G##hp, W_LYRAST | W_17_18, P1(16), val, 2},               \
        NOTHING(id, W_LYRAST),                                                        \
        {id, TRI_S##cardHp, TRI_G##cardHp, W_HPANALOG, INBLK(8, 4), val, 3, PF_SEND}, \
        {id, TRI_S##cardHp, TRI_G##cardHp, W_HPAES, C8, val, 3, PF_SEND},             \
        {id, TRI_S##card, TRI_G##card, W_ANY, C8, val, 3}
    DA_OUTPUT(kPidMaxOutputLevel, MONDAOUTLEVEL, LTDAOUTLEVEL, HPDAOUTLEVEL, CHPDAOUTLEVEL, DAOUTLEVEL, V_DEC),
    DA_OUTPUT(kPidDaMute, MONDAMUTE, LTDAMUTE, HPDAMUTE, CHPDAMUTE, DAMUTE, V_INT),
#undef DA_OUTPUT
    // An analog base card's filters count from its first headphone output, every other card's
    // from its first output.
    {kPidDaFilter, TRI_SHPDAFILT, TRI_GHPDAFILT, W_LYRAST, P1(16), V_INT, 2},
    {kPidDaFilter, TRI_SCHPDAFILT, TRI_GCHPDAFILT, W_ANALOG, INBLK(8, 4), V_INT, 3, PF_SEND},
    {kPidDaFilter, TRI_SCHPDAFILT, TRI_GCHPDAFILT, W_ANY, C8, V_INT, 3, PF_SEND},
    {kPidDa6dBGain, TRI_SLTDAGAIN, TRI_GLTDAGAIN, W_ANY, AT(0), V_INT, 1},
    {kPidDsdFilter, TRI_SDADSDFILTER, TRI_GDADSDFILTER, W_ANY, P1(-1), V_INT, 2},
    {kPidDaSignal, kNoWord, TRI_GDASIGDET, W_ANY, C8, V_INT, 3},
    {kPidDaOverload, kNoWord, TRI_GDAOVLDET, W_ANY, C8, V_INT, 3},
    {kPidDaCarrier, kNoWord, TRI_GLTDACARDET, W_LYRAST, P1(-1), V_INT, 2},
    {kPidDaCarrier, kNoWord, TRI_GDACARDET, W_ANY, C8, V_INT, 3},
    NOTHING(kPidDaChannelCount, W_ANY),
    NOTHING(kPidDaType, W_ANY),

    // Routing matrix and labels. The unit's own interfaces' labels are numbered by the unit
    // when reported: handled beside the table.
    {kPidCrossPoint, TRI_SCROSS, TRI_GCROSS, W_ANY, P1(-1), V_XPOINT, 2},
    {kPidInputLabel, TRI_SLABEL, TRI_GLABEL, W_ANY, SELP2(0), V_TEXT, 3, 0, 16},
    {kPidOutputLabel, TRI_SLABEL, TRI_GLABEL, W_ANY, SELP2(1), V_TEXT, 3, 0, 16},
    {kPidMainIfLabel, TRI_SIFLABEL, TRI_GIFLABEL, W_LYRAST, P1(-1), V_TEXT, 2, PF_SEND, 16},
    {kPidMainIfLabel, TRI_SIFLABEL, TRI_GIFLABEL, W_MAINIF | W_NLE1, P1(-1), V_TEXT, 2, PF_SEND, 16},
    {kPidMainIfLabel, TRI_SIFLABEL, TRI_GIFLABEL, W_19_24, P1(16), V_TEXT, 2, PF_SEND, 16},
    {kPidMainIfLabel, TRI_SDLCIFLABEL, TRI_GDLCIFLABEL, W_2_18, BLK(2, 2), V_TEXT, 3, 0, 16},
    {kPidMainIfLabel, TRI_SCIFLABEL, TRI_GCIFLABEL, W_25_57, BLK(4, 25), V_TEXT, 3, 0, 16},
    {kPidMainIfLabel, TRI_SSDIIFLABEL, TRI_GSDIIFLABEL, W_58_74, BLK(2, 58), V_TEXT, 3, 0, 16},
    NOTHING(kPidMainIfLabel, W_ANY),
    NOTHING(kPidRouteSources, W_ANY),
    NOTHING(kPidRouteDestinations, W_ANY),
    NOTHING(kPidRouteSrcType, W_ANY),
    NOTHING(kPidRouteDestType, W_ANY),
    NOTHING(kPidInputAlias, W_ANY),
    NOTHING(kPidOutputAlias, W_ANY),

    // Mixer: p1 0 the inputs, 1 the outputs. A change goes out at once as "scmd" and later
    // coalesced as "sgain", beside the table.
    {kPidInputGain, TRI_SGAIN, TRI_GGAIN, W_ANY, SELP2(0), V_DEC, 3, PF_BESIDE},
    {kPidInputMute, TRI_SGAIN, TRI_GGAIN, W_ANY, SELP2(0), V_INT, 5, PF_BESIDE},
    {kPidInputPhase, TRI_SGAIN, TRI_GGAIN, W_ANY, SELP2(0), V_INT, 4, PF_BESIDE},
    {kPidOutputGain, TRI_SGAIN, TRI_GGAIN, W_ANY, SELP2(1), V_DEC, 3, PF_BESIDE},
    {kPidOutputMute, TRI_SGAIN, TRI_GGAIN, W_ANY, SELP2(1), V_INT, 5, PF_BESIDE},
    {kPidOutputPhase, TRI_SGAIN, TRI_GGAIN, W_ANY, SELP2(1), V_INT, 4, PF_BESIDE},
    {kPidSumInput, TRI_SSUMCROSS, TRI_GSUMCROSS, W_ANY, P1(-1), V_INT, 2},
    {kPidSumOutput, TRI_SSUMCROSS, TRI_GSUMCROSS, W_ANY, P1(-1), V_INT, 3},
    {kPidSumInpGain, TRI_SSUMCROSS, TRI_GSUMCROSS, W_ANY, P1(-1), V_DEC, 4},
    {kPidSumInpMute, TRI_SSUMCROSS, TRI_GSUMCROSS, W_ANY, P1(-1), V_INT, 6},
    {kPidSumInpPhase, TRI_SSUMCROSS, TRI_GSUMCROSS, W_ANY, P1(-1), V_INT, 5},

    // Equaliser: blocks 0 - 7 the cards, block 8 the unit's own. Bands go out beside the table
    // (coefficients coalesced).
    {kPidEqCrossPoint, TRI_SCCROSS, TRI_GCCROSS, W_ANY, BLK(2048, 0), V_XPOINT, 3},
    {kPidEqType, kNoWord, kNoWord, W_ANY, AT(0), V_INT, 0, PF_BESIDE},
    {kPidEqFrequency, kNoWord, kNoWord, W_ANY, AT(0), V_INT, 0, PF_BESIDE},
    {kPidEqQ, kNoWord, kNoWord, W_ANY, AT(0), V_INT, 0, PF_BESIDE},
    {kPidEqGain, kNoWord, kNoWord, W_ANY, AT(0), V_INT, 0, PF_BESIDE},
    {kPidEqSlope, kNoWord, kNoWord, W_ANY, AT(0), V_INT, 0, PF_BESIDE},
    NOTHING(kPidEqScope, W_ANY),
    // The status is written with the bands; asking names the filter rate code, 6 on the LYRAST.
    {kPidEqStat, kNoWord, TRI_GBIQUAD, W_LYRAST, OWN(1024, 8192), V_TEXT, 3, PF_GETONLY, 0, 6},
    {kPidEqStat, kNoWord, TRI_GBIQUAD, W_OWNEQ, OWN(1024, 8192), V_TEXT, 3, PF_GETONLY | PF_SEND, 0, 8},
    {kPidEqStat, kNoWord, TRI_GCBIQUAD, W_ANY, BLK(1024, 0), V_TEXT, 4, PF_GETONLY, 0, 8},
    {kPidEqDelay, TRI_SDELAY, TRI_GDELAY, W_OWNEQ, OWN(128, 1024), V_DIV1000, 2},
    {kPidEqDelay, TRI_SCDELAY, TRI_GCDELAY, W_ANY, BLK(128, 0), V_DIV1000, 3},
    {kPidEqSumInp, TRI_SCSUMCROSS, TRI_GCSUMCROSS, W_ANY, BLK(256, 0), V_INT, 3},
    {kPidEqSumOut, TRI_SCSUMCROSS, TRI_GCSUMCROSS, W_ANY, BLK(256, 0), V_INT, 4},
    {kPidEqSumGain, TRI_SCSUMCROSS, TRI_GCSUMCROSS, W_ANY, BLK(256, 0), V_DEC, 5},
    {kPidEqSumMute, TRI_SCSUMCROSS, TRI_GCSUMCROSS, W_ANY, BLK(256, 0), V_INT, 7},
    {kPidEqSumPhase, TRI_SCSUMCROSS, TRI_GCSUMCROSS, W_ANY, BLK(256, 0), V_INT, 6},

    // Routing presets.
    {kPidPresetEnable, TRI_SRTPREENA, TRI_GRTPREENA, W_ANY, P1(-1), V_INT, 2},
    {kPidPresetSort, TRI_SRTPRESORT, TRI_GRTPRESORT, W_ANY, P1(-1), V_INT, 2},
    {kPidPresetName, TRI_SRTPRENAME, TRI_GRTPRENAME, W_ANY, P1(-1), V_TEXT, 2, PF_BESIDE, 17},
    {kPidPresetOutChan, TRI_SRTPREOUTCH, TRI_GRTPREOUTCH, W_ANY, BLK(256, 0), V_INT, 3},
    {kPidPresetInChan, TRI_SRTPREINCH, TRI_GRTPREINCH, W_ANY, BLK3(1024, 256), V_INT, 4},
    {kPidPresetInName, TRI_SRTPREINNAME, TRI_GRTPREINNAME, W_ANY, BLK(4, 0), V_TEXT, 3, 0, 17},
    {kPidPresetActIn, TRI_SRTPREACTIN, TRI_GRTPREACTIN, W_ANY, P1(-1), V_INT, 2},
    {kPidPresetActInSt, kNoWord, TRI_GRTPREACTINST, W_ANY, P1(-1), V_INT, 2},
    {kPidPresetInPriority, TRI_SRTPRETRGPRIO, TRI_GRTPRETRGPRIO, W_ANY, BLK(4, 0), V_INT, 3},
    // The trigger's mode travels with its slot and channel.
    {kPidPresetTrgModeIn, TRI_SRTPRINTRG, TRI_GRTPRINTRG, W_ANY, BLK3(16, 4), V_MINUS1, 4, PF_QUIET},
    {kPidPresetTrgSlotIn, TRI_SRTPRINTRG, TRI_GRTPRINTRG, W_ANY, BLK3(16, 4), V_INT, 5},
    {kPidPresetTrgChanIn, TRI_SRTPRINTRG, TRI_GRTPRINTRG, W_ANY, BLK3(16, 4), V_INT, 6},
    {kPidPresetTrgInState, kNoWord, TRI_GRTPRINTRGST, W_ANY, BLK3(16, 4), V_INT, 4},
    NOTHING(kPidAe6Valid, W_ANY),
    NOTHING(kPidTriggerPort, W_ANY),
    NOTHING(kPidPresetChannels, W_ANY),

    // The remote control surface.
    {kPidSwitchMode, TRI_SKEYMODE, TRI_GKEYMODE, W_ANY, P1(-1), V_MINUS1, 2},
    {kPidSwitchModeValue, TRI_SKEYMODE, TRI_GKEYMODE, W_ANY, P1(-1), V_INT, 3},
    {kPidSwitchState, TRI_SKEYSTATE, TRI_GKEYSTATE, W_ANY, P1(-1), V_INT, 2},
    {kPidSwitchLedState, TRI_SLEDSTATE, TRI_GLEDSTATE, W_ANY, P1(-1), V_INT, 2},
    {kPidRingLedState, TRI_SRINGLEDSTATE, TRI_GRINGLEDSTATE, W_ANY, P1(-1), V_INT, 2},
    {kPidLedIntensity, TRI_SLEDINT, TRI_GLEDINT, W_ANY, AT(0), V_MINUS1, 1},
    {kPidRotaryCount, kNoWord, TRI_GROTCOUNT, W_ANY, AT(0), V_INT, 1},
    {kPidLedColour, TRI_SLEDCOL, TRI_GLEDCOL, W_ANY, P1(-1), V_COLOUR, 2},
    {kPidSwitchLedColour, TRI_SSWLEDCOL, TRI_GSWLEDCOL, W_ANY, P1(-1), V_COLOUR, 2},
    {kPidFrontPpmChan, TRI_SFPPPMCH, TRI_GFPPPMCH, W_ANY, P1(-1), V_FPPPM, 2},
};

// List words. The status poll asks for runs of these parameters with them.
constexpr LIST_ROW kListRows[] = {
    {kPidCrossPoint, TRI_LCROSS, W_ANY, P1(-1), LI_CROSS, 128, 0},
    {kPidInputLabel, TRI_LLABEL, W_ANY, SELP2(0), LI_LABEL, 32, 0},
    {kPidOutputLabel, TRI_LLABEL, W_ANY, SELP2(1), LI_LABEL, 32, 0},
    {kPidInputGain, TRI_LGAIN, W_ANY, SELP2(0), LI_NONE, 1024, 0},
    {kPidOutputGain, TRI_LGAIN, W_ANY, SELP2(1), LI_NONE, 1024, 0},
    {kPidSumInput, TRI_LSUMCROSS, W_ANY, P1(-1), LI_NONE, 1024, 0},
    {kPidEqCrossPoint, TRI_LCCROSS, W_ANY, BLK(2048, 0), LI_CROSS, 128, 2048},
    // The filter rate code stands before the filter: 6 on the LYRAST, else 8.
    {kPidEqStat, TRI_LBIQUAD, W_LYRAST, OWN(1024, 8192), LI_NONE, 1024, 1024, 1, 6},
    {kPidEqStat, TRI_LBIQUAD, W_OWNEQ, OWN(1024, 8192), LI_NONE, 1024, 1024, 1, 8},
    {kPidEqStat, TRI_LCBIQUAD, W_ANY, BLK(1024, 0), LI_NONE, 1024, 1024, 2, 8},
    {kPidEqDelay, TRI_LDELAY, W_OWNEQ, OWN(128, 1024), LI_DELAY, 128, 128},
    {kPidEqDelay, TRI_LCDELAY, W_ANY, BLK(128, 0), LI_DELAY, 128, 128},
    {kPidEqSumInp, TRI_LCSUMCROSS, W_ANY, BLK(256, 0), LI_NONE, 1024, 256},
    {kPidPresetEnable, TRI_LRTPREENA, W_ANY, P1(-1), LI_PRESET, 128, 0},
    {kPidPresetSort, TRI_LRTPRESORT, W_ANY, P1(-1), LI_PRESET, 128, 0},
    {kPidPresetName, TRI_LRTPRENAME, W_ANY, P1(-1), LI_NAME, 32, 0},
    {kPidPresetActIn, TRI_LRTPREACTIN, W_ANY, P1(-1), LI_PRESET, 128, 0},
    {kPidPresetActInSt, TRI_LRTPREACTINST, W_ANY, P1(-1), LI_PRESET, 128, 0},
    {kPidPresetOutChan, TRI_LRTPREOUTCH, W_ANY, BLK(256, 0), LI_PRESET, 128, 0},
    {kPidPresetInName, TRI_LRTPREINNAME, W_ANY, BLK(4, 0), LI_INNAME, 32, 0},
    {kPidPresetInChan, TRI_LRTPREINCH, W_ANY, BLK3(1024, 256), LI_PRESET, 128, 0},
    {kPidPresetInPriority, TRI_LRTPRETRGPRIO, W_ANY, BLK(4, 0), LI_PRESET, 128, 0},
    {kPidPresetTrgModeIn, TRI_LRTPRINTRG, W_ANY, BLK3(16, 4), LI_NONE, 1024, 0},
    {kPidPresetTrgInState, TRI_LRTPRINTRGST, W_ANY, BLK3(16, 4), LI_PRESET, 128, 0},
};

#undef AT
#undef HOST
#undef P1
#undef TWO_P1
#undef PORT
#undef BLK
#undef BLK3
#undef SEL
#undef SELP2
#undef OWN
#undef INBLK
#undef C8
#undef C2
#undef NOTHING
// clang-format on

constexpr uint16_t kRowCount = static_cast<uint16_t>(sizeof kRows / sizeof kRows[0]);

// The rows grouped by word and by parameter, each group in table order. Built once.
struct PROTO_INDEX {
    // Value-initialisation leaves tagFirst[0] at 0. The extra last entry is the end of the last
    // tag's group, so every tag's range is read as tagFirst[t] to tagFirst[t + 1] without a
    // special case.
    std::array<uint16_t, TRI_TAG_COUNT + 1> tagFirst{};  // rows of tag t: [tagFirst[t], tagFirst[t + 1])
    // A row is filed under its get word and, when it differs, its set word: at most two entries
    // per row, which this size covers.
    std::array<const PROTO_ROW*, 2 * kRowCount> byTag{};
    // Holds only rows without PF_REPORT, so ProtoRowsOfId never returns a report-only row.
    std::array<const PROTO_ROW*, kRowCount> byId{};  // row indices ordered by id, then table order
    // Number of filled byId entries; the rest of the array stays null and is never read.
    uint16_t sendRows = 0;                           // byId holds this many
    // Each id's run in byId, by hash with linear probing (count 0: a free slot).
    struct ID_SLOT {
        // The id this slot holds. A free slot's id means nothing, because count alone decides
        // whether the slot is occupied.
        uint32_t id = 0;
        // Start of the id's run in byId and its length, which is at least 1 in a filled slot.
        uint16_t first = 0;
        uint16_t count = 0;
    };
    // Must equal 2 to the power 32 - 22 = 1024 so that Slot's shift always lands inside the array.
    static constexpr uint32_t kSlots = 1024;
    // Zero-initialised, so every slot starts free.
    std::array<ID_SLOT, kSlots> slots{};

    // The product wraps modulo 2^32 and the shift keeps its top 10 bits, so the result always lies
    // between 0 and 1023.
    static uint32_t Slot(uint32_t id) { return (id * 2654435761u) >> 22; }

    // Built on the first call to Index and never changed after that, so the spans handed out point
    // into storage that lives for the rest of the program.
    PROTO_INDEX()
    {
        // A row is filed under a word only if the word is below TRI_TAG_COUNT and the row is not
        // send-only (PF_SEND). It goes under its get word, and under its set word only when that
        // differs, so a row whose two words are equal appears once.
        const auto reported = [](const PROTO_ROW& row, uint16_t tag) {
            return tag < TRI_TAG_COUNT && (row.flags & PF_SEND) == 0 &&
                   (tag == row.getTag || (tag == row.setTag && row.setTag != row.getTag));
        };
        // First pass of a counting sort: counts the rows filed under each word.
        std::array<uint16_t, TRI_TAG_COUNT> count{};
        for (const PROTO_ROW& row : kRows)
            for (uint16_t tag : {row.setTag, row.getTag})
                if (reported(row, tag))
                    ++count[tag];
        // Prefix sums turn the counts into start offsets. If word 0 has 3 rows and word 1 has 2,
        // tagFirst becomes 0, 3, 5, and word 1 owns byTag[3] and byTag[4].
        for (uint16_t t = 0; t < TRI_TAG_COUNT; ++t)
            tagFirst[t + 1u] = static_cast<uint16_t>(tagFirst[t] + count[t]);
        // Per-word fill cursors; together with tagFirst they put each row at the next free
        // position of its word's group.
        std::array<uint16_t, TRI_TAG_COUNT> filled{};
        // The second pass runs in table order, so each word's group keeps the order in which
        // updates from that word are applied. It uses the same predicate as the counting pass, so
        // every group is filled exactly.
        for (uint16_t i = 0; i < kRowCount; ++i)
            for (uint16_t tag : {kRows[i].setTag, kRows[i].getTag})
                if (reported(kRows[i], tag))
                    byTag[tagFirst[tag] + filled[tag]++] = &kRows[i];

        // Rows flagged PF_REPORT are left out here: they serve only to read a report.
        for (uint16_t i = 0; i < kRowCount; ++i)
            if ((kRows[i].flags & PF_REPORT) == 0)
                byId[sendRows++] = &kRows[i];
        // stable_sort groups equal ids while keeping their table order, which is the order in
        // which sending tries an id's rows; an unstable sort could reorder them.
        std::stable_sort(byId.begin(), byId.begin() + sendRows,
                         [](const PROTO_ROW* x, const PROTO_ROW* y) { return x->id < y->id; });
        // Walks byId in runs of one id. For ids A, A, B it records A with first 0 and count 2,
        // then B with first 2 and count 1.
        for (uint16_t first = 0, last = 0; first < sendRows; first = last) {
            const uint32_t id = byId[first]->id;
            while (last < sendRows && byId[last]->id == id)
                ++last;
            // Linear probing moves from the hashed slot to the next one with count 0. Each id is
            // inserted once, so no duplicate check is needed, and the loop ends because the static
            // assert below keeps free slots available.
            uint32_t s = Slot(id);
            while (slots[s].count != 0)
                s = (s + 1) % kSlots;
            // count fits in 16 bits because the table has fewer than 512 rows.
            slots[s] = {id, first, static_cast<uint16_t>(last - first)};
        }
    }
};
// There are at most kRowCount distinct ids, so keeping rows under 512 keeps the hash under half
// full. Every probe, in the constructor and in ProtoRowsOfId, therefore reaches a free slot.
static_assert(kRowCount < PROTO_INDEX::kSlots / 2, "the id hash stays sparse");

// The index is built on first use. The language initialises a function-local static once, even
// when the first calls run concurrently.
const PROTO_INDEX& Index()
{
    static const PROTO_INDEX s_Index;
    return s_Index;
}

// Number of rows in kListRows, used by the compile-time checks and the search below.
constexpr uint16_t kListRowCount = static_cast<uint16_t>(sizeof kListRows / sizeof kListRows[0]);

// Rows of one list word, and of one parameter, stand together: a span is their first row and count.
template <class KEY>
constexpr bool Together(KEY key)
{
    // For each pair of equal keys at i < j, the row just before j must share the key, so any row
    // with another key between them fails the check. For keys A, B, A: i = 0, j = 2, and row 1 is
    // B, so the result is false.
    for (uint16_t i = 0; i < kListRowCount; ++i)
        for (uint16_t j = i + 1; j < kListRowCount; ++j)
            if (key(kListRows[i]) == key(kListRows[j]) && key(kListRows[j - 1]) != key(kListRows[j]))
                return false;
    return true;
}
// ListRowsOf returns only the first run of matching rows, so a parameter split over two places
// would lose its later rows; these asserts stop that at compile time.
static_assert(Together([](const LIST_ROW& row) { return row.id; }), "a parameter's list rows stand together");
static_assert(Together([](const LIST_ROW& row) { return row.tag; }), "a list word's rows stand together");
// Adjacent rows of one id must agree on limit and block. With the grouping assert above, this
// makes all of an id's rows agree, which lets PollRunLimit read only the first.
constexpr bool OneRunRule()
{
    for (uint16_t i = 1; i < kListRowCount; ++i)
        if (kListRows[i].id == kListRows[i - 1].id &&
            (kListRows[i].limit != kListRows[i - 1].limit || kListRows[i].block != kListRows[i - 1].block))
            return false;
    return true;
}
static_assert(OneRunRule(), "the rows of a parameter limit its runs alike");

// Scans linearly for the first row the key accepts, then extends over the run that follows; the
// grouping asserts make that run all of the matching rows.
template <class KEY>
LIST_SPAN ListRowsOf(KEY key)
{
    for (uint16_t i = 0; i < kListRowCount; ++i) {
        if (!key(kListRows[i]))
            continue;
        uint16_t last = i;
        // The bound is checked first, so the scan never reads past the last row.
        while (last < kListRowCount && key(kListRows[last]))
            ++last;
        // The pointer is into kListRows, which has static storage, so the span stays valid.
        return {kListRows + i, static_cast<uint16_t>(last - i)};
    }
    // No match: an empty span with count 0, whose pointer is kListRows and must not be read
    // through.
    return {kListRows, 0};
}

}  // namespace

// Used by the status poll to find an id's list rows and their run limits. An id with no list word
// gets count 0.
LIST_SPAN ListRowsOfId(uint32_t id)
{
    return ListRowsOf([id](const LIST_ROW& row) { return row.id == id; });
}

// All rows that name one list word; the grouping asserts guarantee they are contiguous.
LIST_SPAN ListRowsOfTag(uint16_t tag)
{
    return ListRowsOf([tag](const LIST_ROW& row) { return row.tag == tag; });
}

// The rows that a report of this word updates, in table order.
PROTO_SPAN ProtoRowsOfTag(uint16_t tag)
{
    const PROTO_INDEX& x = Index();
    // Tags outside the table give an empty span instead of indexing past tagFirst.
    if (tag >= TRI_TAG_COUNT)
        return {x.byTag.data(), 0};
    // With the offsets from the example above, word 1 returns byTag + 3 and count 2.
    return {x.byTag.data() + x.tagFirst[tag], static_cast<uint16_t>(x.tagFirst[tag + 1u] - x.tagFirst[tag])};
}

// The rows to try when sending a parameter, in table order, with report-only rows left out.
PROTO_SPAN ProtoRowsOfId(uint32_t id)
{
    const PROTO_INDEX& x = Index();
    // Probes from the id's hashed slot until it reaches a free slot, and the sparse table bounds
    // that walk. An id that collided at insertion is found further along the same chain, since
    // slots are never removed.
    for (uint32_t s = PROTO_INDEX::Slot(id); x.slots[s].count != 0; s = (s + 1) % PROTO_INDEX::kSlots)
        if (x.slots[s].id == id)
            return {x.byId.data() + x.slots[s].first, x.slots[s].count};
    // An id the table does not know returns count 0 with a pointer to the start of byId.
    return {x.byId.data(), 0};
}
