// What the unit reports, applied to the table. Most words carry values by a fixed rule (which
// parameter gives the instance, which the value, how it is scaled); those are rows of one
// table. Words whose effect depends on the unit, on the configuration collection or on a
// selector parameter are handled beside it. Every value goes through UpdParameter, which
// stores it, notifies when it changed and counts it for the status poll.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "shared/BoardParts.h"
#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/KALOAdaptCore.h"
#include "unit/adapter/KALOReq.h"
#include "unit/codec/TRIProtIF_Layouts.h"

namespace {

constexpr uint32_t kConfigDone = 0x2;
constexpr uint32_t kLinkUpConfigDone = 0x3;

// Module slot of the Dante network module.
constexpr uint32_t kDanteSlot = 16;
// Module slots of the "ghwconf" and "gswver" card numbers.
constexpr int kFirstCard = 2;
// Items of one list reply that are applied; the name lists are shorter.
constexpr int kListItems = 128;
constexpr int kNameListItems = 32;

// How the instance is formed from the parameters (p1, p2, p3 from 1).
enum : uint8_t {
    CH_K,     // k
    CH_P1,    // p1 + k
    CH_2P1,   // 2 p1 + k
    CH_P2,    // 2 p1 + p2 + k (option-card ports)
    CH_BLK,   // (p1 - 1) mul + p2 - 1 + k
    CH_BLK3,  // (p1 - 1) mul + (p2 - 1) mul2 + p3 - 1 + k
};

// How the value is formed from parameter pv.
enum : uint8_t {
    V_INT,      // as received
    V_MINUS1,   // p - 1
    V_RATE,     // the unit's sample-rate code as the table's index
    V_DEC,      // decimal
    V_3_DEC,    // 3 - decimal (microphone and instrument gains of the cards)
    V_M3_DEC,   // -3 - decimal (instrument gain of LYRAST)
    V_DIV1000,  // thousandths of a millisecond
    V_STATUS,   // status letters as a code
    V_TEXT,     // text as received
    V_EMPTY,    // the empty text
    V_ISZERO,   // 1 when p is 0, else 0
    V_COLOUR,   // p, p + 1, p + 2 packed into 24 bits
    V_FPPPM,    // p + 1 of the second set (p != 0) as 2048 + p + 1
};

struct DISPATCH_ROW {
    uint16_t tag;
    uint32_t id;
    uint8_t ch;
    int16_t mul;
    int16_t mul2;
    int16_t k;
    uint8_t val;
    uint8_t pv;
    bool forced;
};

constexpr bool F = true;

#define R(tag, id, ch, mul, mul2, k, val, pv)           \
    {                                                   \
        TRI_##tag, id, ch, mul, mul2, k, val, pv, false \
    }
#define RF(tag, id, ch, mul, mul2, k, val, pv)      \
    {                                               \
        TRI_##tag, id, ch, mul, mul2, k, val, pv, F \
    }
// Shorthands of the frequent instance forms.
#define AT0(tag, id, val, pv) R(tag, id, CH_K, 0, 0, 0, val, pv)
#define AT_P1M1(tag, id, val, pv) R(tag, id, CH_P1, 0, 0, -1, val, pv)
#define AT_P1(tag, id, val, pv) R(tag, id, CH_P1, 0, 0, 0, val, pv)
#define AT_C8(tag, id, val, pv) R(tag, id, CH_BLK, 8, 0, 0, val, pv)
#define AT_C2(tag, id, val, pv) R(tag, id, CH_BLK, 2, 0, 0, val, pv)
#define AT_M(tag, id, val, pv) R(tag, id, CH_P2, 0, 0, 0, val, pv)

// Rows of one word stand together, in the order their updates are made.
const DISPATCH_ROW kRows[] = {
    // Unit identity and features.
    RF(GDEVINFO, kPidDeviceType, CH_K, 0, 0, 0, V_TEXT, 1),
    RF(GDEVINFO, kPidModelNumber, CH_K, 0, 0, 0, V_INT, 2),
    RF(GDEVINFO, kPidSerialNumber, CH_K, 0, 0, 0, V_TEXT, 3),
    RF(GDEVID, kPidUnitId, CH_K, 0, 0, 0, V_INT, 1),
    RF(GDEVID, kPidUnitName, CH_K, 0, 0, 0, V_TEXT, 2),
    RF(SDEVID, kPidUnitId, CH_K, 0, 0, 0, V_INT, 1),
    RF(SDEVID, kPidUnitName, CH_K, 0, 0, 0, V_TEXT, 2),
    AT0(GMASTER, 0x1000088, V_INT, 1),
    AT0(SMASTER, 0x1000088, V_INT, 1),
    AT0(GREMOTE, 0x1000089, V_INT, 1),

    // Clock, sync and unit status.
    AT0(GSYSTEMDELAY, 0x800d8, V_INT, 1),
    AT0(SSYSTEMDELAY, 0x800d8, V_INT, 1),
    AT0(GGENRATE, 0x80000, V_RATE, 1),
    AT0(SGENRATE, 0x80000, V_RATE, 1),
    AT0(GACTRATE, 0x80098, V_RATE, 1),
    AT0(GRATEADPTSRC, 0x80028, V_MINUS1, 1),
    AT0(SRATEADPTSRC, 0x80028, V_MINUS1, 1),
    AT0(GWCLKOUT, 0x80010, V_INT, 1),
    AT0(SWCLKOUT, 0x80010, V_INT, 1),
    AT_P1M1(GSYNCPRIO, 0x80020, V_INT, 2),
    AT_P1M1(SSYNCPRIO, 0x80020, V_INT, 2),
    AT0(GSYNCSTAT, 0x80090, V_INT, 2),
    AT0(GSYNCTERM, 0x80018, V_INT, 1),
    AT0(SSYNCTERM, 0x80018, V_INT, 1),
    AT0(GAESCHSTAT, 0x80100, V_INT, 1),
    AT0(SAESCHSTAT, 0x80100, V_INT, 1),
    AT_P1M1(GMAININPSTATUS, 0x800e0, V_STATUS, 2),
    AT_P1M1(GMAININPRATE, 0x800e1, V_RATE, 2),
    AT_P1M1(GPSUSTATUS, 0x800e8, V_INT, 2),
    AT_P1M1(GFANSTATUS, 0x800f0, V_INT, 2),
    AT0(GSINEFREQ, 0x80130, V_INT, 1),
    AT0(SSINEFREQ, 0x80130, V_INT, 1),
    AT0(GSINELEV, 0x80131, V_DEC, 1),
    AT0(SSINELEV, 0x80131, V_DEC, 1),
    AT0(GPCIECHAN, 0x80110, V_INT, 1),

    // Network ports: 0 main, 1 backbone, 2 backbone secondary, 2c + 1 / 2c + 2 Dante card c.
    RF(GIP, kPidDhcpEnable, CH_K, 0, 0, 0, V_INT, 1),
    RF(GIP, kPidIpAddress, CH_K, 0, 0, 0, V_TEXT, 2),
    RF(GIP, kPidSubnetMask, CH_K, 0, 0, 0, V_TEXT, 3),
    RF(GIP, kPidGatewayAddress, CH_K, 0, 0, 0, V_TEXT, 4),
    RF(GIP, kPidMacAddress, CH_K, 0, 0, 0, V_TEXT, 5),
    RF(SIP, kPidDhcpEnable, CH_K, 0, 0, 0, V_INT, 1),
    RF(SIP, kPidIpAddress, CH_K, 0, 0, 0, V_TEXT, 2),
    RF(SIP, kPidSubnetMask, CH_K, 0, 0, 0, V_TEXT, 3),
    RF(SIP, kPidGatewayAddress, CH_K, 0, 0, 0, V_TEXT, 4),
    RF(SIP, kPidMacAddress, CH_K, 0, 0, 0, V_EMPTY, 0),
#define BKIP(tag, port, macVal, macPos)                           \
    RF(tag, kPidDhcpEnable, CH_K, 0, 0, port, V_INT, 1),          \
        RF(tag, kPidIpAddress, CH_K, 0, 0, port, V_TEXT, 2),      \
        RF(tag, kPidSubnetMask, CH_K, 0, 0, port, V_TEXT, 3),     \
        RF(tag, kPidGatewayAddress, CH_K, 0, 0, port, V_TEXT, 4), \
        RF(tag, kPidDnsAddress, CH_K, 0, 0, port, V_TEXT, 5),     \
        RF(tag, kPidMacAddress, CH_K, 0, 0, port, macVal, macPos)
    BKIP(GBKIP, 1, V_TEXT, 6),
    RF(GBKIP, kPidModuleSerialNumber, CH_K, 0, 0, kDanteSlot, V_TEXT, 6),
    BKIP(SBKIP, 1, V_EMPTY, 0),
    RF(SBKIP, kPidModuleSerialNumber, CH_K, 0, 0, kDanteSlot, V_EMPTY, 0),
    BKIP(GBKSECIP, 2, V_TEXT, 6),
    BKIP(SBKSECIP, 2, V_EMPTY, 0),
#undef BKIP
#define DNTIP(tag, k, macVal, macPos)                                                                       \
    RF(tag, kPidDhcpEnable, CH_2P1, 0, 0, k, V_INT, 2), RF(tag, kPidIpAddress, CH_2P1, 0, 0, k, V_TEXT, 3), \
        RF(tag, kPidSubnetMask, CH_2P1, 0, 0, k, V_TEXT, 4),                                                \
        RF(tag, kPidGatewayAddress, CH_2P1, 0, 0, k, V_TEXT, 5),                                            \
        RF(tag, kPidDnsAddress, CH_2P1, 0, 0, k, V_TEXT, 6),                                                \
        RF(tag, kPidMacAddress, CH_2P1, 0, 0, k, macVal, macPos)
    DNTIP(GCDNTIP, 1, V_TEXT, 7),
    DNTIP(SCDNTIP, 1, V_EMPTY, 0),
    DNTIP(GCDNTSECIP, 2, V_TEXT, 7),
    DNTIP(SCDNTSECIP, 2, V_EMPTY, 0),
#undef DNTIP

    // Dante: [0] the unit's own interface, [p1] Dante card p1.
    RF(GBKNAME, 0x800d0, CH_K, 0, 0, 0, V_TEXT, 1),
    RF(SBKNAME, 0x800d0, CH_K, 0, 0, 0, V_TEXT, 1),
    RF(GCDNTNAME, 0x800d0, CH_P1, 0, 0, 0, V_TEXT, 2),
    RF(SCDNTNAME, 0x800d0, CH_P1, 0, 0, 0, V_TEXT, 2),
    AT0(GSWMODEIP, 0x800d2, V_INT, 1),
    AT0(SSWMODEIP, 0x800d2, V_INT, 1),
    AT_P1(GCSWMODEIP, 0x800d2, V_INT, 2),
    AT_P1(SCSWMODEIP, 0x800d2, V_INT, 2),
    AT0(GSRENAIP, 0x800d1, V_INT, 1),
    AT0(SSRENAIP, 0x800d1, V_INT, 1),
    AT_P1(GCSRENAIP, 0x800d1, V_INT, 2),
    AT_P1(SCSRENAIP, 0x800d1, V_INT, 2),
    AT_P1(GCSRCENAIP, 0x8010b, V_INT, 2),
    AT_P1(SCSRCENAIP, 0x8010b, V_INT, 2),
    AT0(GBKLOCK, 0x800d7, V_INT, 1),
    AT_P1(GCDNTLOCK, 0x800d7, V_INT, 2),
    AT0(GBKDOMAIN, 0x80108, V_INT, 1),
    AT0(GBKDOMAIN, 0x80109, V_INT, 2),
    AT0(GBKDOMAIN, 0x8010a, V_INT, 3),
    AT_P1(GCDNTDOMAIN, 0x80108, V_INT, 2),
    AT_P1(GCDNTDOMAIN, 0x80109, V_INT, 3),
    AT_P1(GCDNTDOMAIN, 0x8010a, V_INT, 4),
    AT0(GPREFMASTIP, 0x800d6, V_INT, 2),
    AT0(SPREFMASTIP, 0x800d6, V_INT, 2),
    AT0(GDPREFMASTIP, 0x800d6, V_INT, 1),
    AT0(SDPREFMASTIP, 0x800d6, V_INT, 1),
    AT_P1(GCPREFMASTIP, 0x800d6, V_INT, 2),
    AT_P1(SCPREFMASTIP, 0x800d6, V_INT, 2),
    AT0(GFRAMEIP, 0x800d4, V_INT, 2),
    AT0(GDFRAMEIP, 0x800d4, V_INT, 1),
    AT_P1(GCFRAMEIP, 0x800d4, V_INT, 2),
    AT0(GLATENCYIP, 0x800d3, V_INT, 2),
    AT0(GDLATENCYIP, 0x800d3, V_INT, 1),
    AT_P1(GCLATENCYIP, 0x800d3, V_INT, 2),
    AT0(GMAXLATENCYIP, 0x800d5, V_INT, 2),
    AT0(GDMAXLATENCYIP, 0x800d5, V_INT, 1),
    AT_P1(GCMAXLATENCYIP, 0x800d5, V_INT, 2),
    AT0(GRTCAPSIP, 0x80118, V_INT, 2),
    AT0(GRTCAPSIP, 0x80119, V_INT, 3),
    AT0(GRTCAPSIP, 0x8011a, V_INT, 4),
    AT0(GRTCAPSIP, 0x8011b, V_INT, 5),
    AT0(GDRTCAPSIP, 0x80118, V_INT, 1),
    AT0(GDRTCAPSIP, 0x80119, V_INT, 2),
    AT0(GDRTCAPSIP, 0x8011a, V_INT, 3),
    AT0(GDRTCAPSIP, 0x8011b, V_INT, 4),
    AT_P1(GCRTCAPSIP, 0x80118, V_INT, 2),
    AT_P1(GCRTCAPSIP, 0x80119, V_INT, 3),
    AT_P1(GCRTCAPSIP, 0x8011a, V_INT, 4),
    AT_P1(GCRTCAPSIP, 0x8011b, V_INT, 5),
    AT_P1M1(GDCIFSTATUS, 0x8010c, V_STATUS, 2),
    AT_P1M1(GDCIFRATE, 0x8010d, V_MINUS1, 2),
    AT_P1M1(GDCIFCHAN, 0x8010e, V_INT, 2),

    // Option slots, MADI, DigiLink, ADAT, AES and BrantLink.
    AT_P1M1(GOPTMODE, 0x80070, V_INT, 2),
    AT_P1M1(SOPTMODE, 0x80070, V_INT, 2),
    R(GCIFMODE, 0x80070, CH_P1, 0, 0, 1, V_INT, 2),
    R(SCIFMODE, 0x80070, CH_P1, 0, 0, 1, V_INT, 2),
    AT0(GOPTRED, 0x80071, V_INT, 1),
    AT0(GOPTRED, 0x80072, V_INT, 2),
    AT0(SOPTRED, 0x80071, V_INT, 1),
    AT0(SOPTRED, 0x80072, V_INT, 2),
    AT_P1(GCIFRED, 0x80071, V_INT, 2),
    AT_P1(GCIFRED, 0x80072, V_INT, 3),
    AT_P1(SCIFRED, 0x80071, V_INT, 2),
    AT_P1(SCIFRED, 0x80072, V_INT, 3),
    AT0(GOPTFASTMODE, 0x80076, V_INT, 1),
    AT0(SOPTFASTMODE, 0x80076, V_INT, 1),
    AT_P1M1(GOPTINACT, 0x80074, V_INT, 2),
    R(GCIFINACT, 0x80074, CH_P2, 0, 0, -1, V_INT, 3),
    AT_P1M1(GMADIINMODE, 0x80060, V_INT, 2),
    AT_P1M1(SMADIINMODE, 0x80060, V_INT, 2),
    AT_M(GCMADIINMODE, 0x80060, V_INT, 3),
    AT_M(SCMADIINMODE, 0x80060, V_INT, 3),
    AT_P1M1(GMADIOUTMODE, 0x80068, V_INT, 2),
    AT_P1M1(GMADIOUTMODE, 0x80040, V_INT, 4),
    AT_P1M1(GMADIOUTMODE, 0x80038, V_ISZERO, 3),
    AT_P1M1(SMADIOUTMODE, 0x80068, V_INT, 2),
    AT_P1M1(SMADIOUTMODE, 0x80040, V_INT, 4),
    AT_P1M1(SMADIOUTMODE, 0x80038, V_ISZERO, 3),
    AT_M(GCMADIOUTMODE, 0x80068, V_INT, 3),
    AT_M(GCMADIOUTMODE, 0x80040, V_INT, 5),
    AT_M(GCMADIOUTMODE, 0x80038, V_ISZERO, 4),
    AT_M(SCMADIOUTMODE, 0x80068, V_INT, 3),
    AT_M(SCMADIOUTMODE, 0x80040, V_INT, 5),
    AT_M(SCMADIOUTMODE, 0x80038, V_ISZERO, 4),
    AT_P1M1(GMADIDSDMODE, 0x80069, V_INT, 2),
    AT_P1M1(SMADIDSDMODE, 0x80069, V_INT, 2),
    AT_M(GCMADIDSDMODE, 0x80069, V_INT, 3),
    AT_M(SCMADIDSDMODE, 0x80069, V_INT, 3),
    AT_P1M1(GMADIINCHAN, 0x8006a, V_INT, 2),
    AT_M(GCIFINCHAN, 0x8006a, V_INT, 3),
    AT_M(GCMADIRXSRCENA, 0x8006b, V_INT, 3),
    AT_M(SCMADIRXSRCENA, 0x8006b, V_INT, 3),
    AT_M(GCMADITXSRCMODE, 0x8006c, V_INT, 3),
    AT_M(GCMADITXSRCMODE, 0x8006d, V_MINUS1, 4),
    AT_M(SCMADITXSRCMODE, 0x8006c, V_INT, 3),
    AT_M(SCMADITXSRCMODE, 0x8006d, V_MINUS1, 4),
    AT_C2(GCIFSTATUS, 0x80073, V_STATUS, 3),
    AT_C2(GCIFRATE, 0x80075, V_RATE, 3),
    AT0(GPHDMODE, 0x80078, V_INT, 1),
    AT0(GPHDMODE, 0x80080, V_INT, 2),
    R(GPHDMODE, 0x80080, CH_K, 0, 0, 1, V_INT, 3),
    AT0(SPHDMODE, 0x80078, V_INT, 1),
    AT0(SPHDMODE, 0x80080, V_INT, 2),
    R(SPHDMODE, 0x80080, CH_K, 0, 0, 1, V_INT, 3),
    AT_P1(GCPHDMODE, 0x80078, V_INT, 2),
    R(GCPHDMODE, 0x80080, CH_2P1, 0, 0, 0, V_INT, 3),
    R(GCPHDMODE, 0x80080, CH_2P1, 0, 0, 1, V_INT, 4),
    AT_P1(SCPHDMODE, 0x80078, V_INT, 2),
    R(SCPHDMODE, 0x80080, CH_2P1, 0, 0, 0, V_INT, 3),
    R(SCPHDMODE, 0x80080, CH_2P1, 0, 0, 1, V_INT, 4),
    AT_C2(GDLCIFSTATUS, 0x80081, V_STATUS, 3),
    AT_C2(GDLCIFRATE, 0x80082, V_RATE, 3),
    AT_P1M1(GADATINMODE, 0x80120, V_INT, 2),
    AT_P1M1(SADATINMODE, 0x80120, V_INT, 2),
    AT_P1M1(GADATOUTMODE, 0x80121, V_INT, 2),
    AT_P1M1(SADATOUTMODE, 0x80121, V_INT, 2),
    AT_P1M1(GCURADATINMODE, 0x80122, V_INT, 2),
    AT_C8(GAESRXSRCENA, 0x80101, V_INT, 3),
    AT_C8(SAESRXSRCENA, 0x80101, V_INT, 3),
    AT_C8(GAESINPSTATUS, 0x80102, V_STATUS, 3),
    AT_C8(GAESINPRATE, 0x80103, V_MINUS1, 3),
    AT_P1M1(GBRANTLINKCON, 0x80128, V_TEXT, 2),
    AT_P1M1(GBRANTLINKCON, 0x80129, V_INT, 3),
    AT_P1M1(GBRANTLINKCON, 0x8012a, V_TEXT, 4),
    AT_P1M1(GBRANTLINKCON, 0x8012b, V_TEXT, 5),
    AT_P1M1(GBRANTLINKCON, 0x8012c, V_INT, 6),
    AT_P1M1(GBRANTLINKCON, 0x8012d, V_TEXT, 7),

    // SDI.
    AT_C2(GEMBENA, 0x30000, V_INT, 3),
    AT_C2(SEMBENA, 0x30000, V_INT, 3),
    AT_C2(GTXSRCRATE, 0x30008, V_INT, 3),
    AT_C2(STXSRCRATE, 0x30008, V_INT, 3),
    R(GEMBMODE, 0x30010, CH_BLK3, 8, 4, 0, V_INT, 4),
    R(SEMBMODE, 0x30010, CH_BLK3, 8, 4, 0, V_INT, 4),
    R(GRXSRCENA, 0x30018, CH_BLK3, 8, 4, 0, V_INT, 4),
    R(SRXSRCENA, 0x30018, CH_BLK3, 8, 4, 0, V_INT, 4),
    AT_C2(GSDIRXSTAT, 0x30020, V_INT, 3),
    AT_C2(GSDIRXSTAT, 0x30028, V_INT, 4),
    AT_C2(GSDIRXSTAT, 0x30030, V_INT, 5),
    R(GSDIRXAUDRATE, 0x30039, CH_BLK3, 8, 4, 0, V_INT, 4),

    // Analog inputs and outputs: channel p2 of card p1, or LYRAST's channels directly.
    AT_P1M1(GADBRDTYPE, 0x10070, V_INT, 2),
    AT_C8(GADINPMODE, 0x10008, V_INT, 3),
    AT_C8(SADINPMODE, 0x10008, V_INT, 3),
    AT_P1M1(GLTADINPMODE, 0x10008, V_INT, 2),  // + 1 below
    AT_P1M1(SLTADINPMODE, 0x10008, V_INT, 2),
    AT0(GLTMICLINK, 0x10009, V_INT, 1),
    AT0(SLTMICLINK, 0x10009, V_INT, 1),
    AT_C8(GADMICLEVEL, 0x10010, V_3_DEC, 3),
    AT_C8(SADMICLEVEL, 0x10010, V_3_DEC, 3),
    AT_P1M1(GLTADMICLEVEL, 0x10010, V_3_DEC, 2),
    AT_P1M1(SLTADMICLEVEL, 0x10010, V_3_DEC, 2),
    AT_C8(GADINSTLEVEL, 0x10011, V_3_DEC, 3),
    AT_C8(SADINSTLEVEL, 0x10011, V_3_DEC, 3),
    AT_P1M1(GLTADINSTLEVEL, 0x10011, V_M3_DEC, 2),
    AT_P1M1(SLTADINSTLEVEL, 0x10011, V_M3_DEC, 2),
    AT_C8(GADLINELEVEL, 0x10048, V_DEC, 3),
    AT_C8(SADLINELEVEL, 0x10048, V_DEC, 3),
    AT_P1M1(GLTADLINELEVEL, 0x10048, V_DEC, 2),
    AT_P1M1(SLTADLINELEVEL, 0x10048, V_DEC, 2),
    AT_C8(GADMUTE, 0x10038, V_INT, 3),
    AT_C8(SADMUTE, 0x10038, V_INT, 3),
    AT_P1M1(GLTADMUTE, 0x10038, V_INT, 2),
    AT_P1M1(SLTADMUTE, 0x10038, V_INT, 2),
    AT_C8(GADPHANPOW, 0x10020, V_INT, 3),
    AT_C8(SADPHANPOW, 0x10020, V_INT, 3),
    AT_P1M1(GLTADPHANPOW, 0x10020, V_INT, 2),
    AT_P1M1(SLTADPHANPOW, 0x10020, V_INT, 2),
    AT_C8(GADPHASE, 0x10028, V_INT, 3),
    AT_C8(SADPHASE, 0x10028, V_INT, 3),
    AT_P1M1(GLTADPHASE, 0x10028, V_INT, 2),
    AT_P1M1(SLTADPHASE, 0x10028, V_INT, 2),
    AT_C8(GADSIGDET, 0x10050, V_INT, 3),
    AT_C8(GADOVLDET, 0x10058, V_INT, 3),
    AT_C8(GADGRP, 0x10078, V_INT, 3),
    AT_C8(SADGRP, 0x10078, V_INT, 3),
    AT_C8(GDAOUTLEVEL, kPidMaxOutputLevel, V_DEC, 3),
    AT_C8(SDAOUTLEVEL, kPidMaxOutputLevel, V_DEC, 3),
    AT_C8(GDAMUTE, kPidDaMute, V_INT, 3),
    AT_C8(SDAMUTE, kPidDaMute, V_INT, 3),
    AT_C8(GDASIGDET, 0x20020, V_INT, 3),
    AT_C8(GDAOVLDET, 0x20028, V_INT, 3),
    AT_C8(GDACARDET, 0x20030, V_INT, 3),
    AT_P1M1(GDADSDFILTER, 0x20018, V_INT, 2),
    AT_P1M1(SDADSDFILTER, 0x20018, V_INT, 2),
    AT_P1(GLTDAOUTLEVEL, kPidMaxOutputLevel, V_DEC, 2),
    AT_P1(SLTDAOUTLEVEL, kPidMaxOutputLevel, V_DEC, 2),
    AT_P1(GLTDAMUTE, kPidDaMute, V_INT, 2),
    AT_P1(SLTDAMUTE, kPidDaMute, V_INT, 2),
    AT0(GMONDAOUTLEVEL, kPidMaxOutputLevel, V_DEC, 1),
    AT0(SMONDAOUTLEVEL, kPidMaxOutputLevel, V_DEC, 1),
    AT0(GMONDAMUTE, kPidDaMute, V_INT, 1),
    AT0(SMONDAMUTE, kPidDaMute, V_INT, 1),
    R(GHPDAOUTLEVEL, kPidMaxOutputLevel, CH_P1, 0, 0, 16, V_DEC, 2),
    R(SHPDAOUTLEVEL, kPidMaxOutputLevel, CH_P1, 0, 0, 16, V_DEC, 2),
    R(GHPDAMUTE, kPidDaMute, CH_P1, 0, 0, 16, V_INT, 2),
    R(SHPDAMUTE, kPidDaMute, CH_P1, 0, 0, 16, V_INT, 2),
    R(GHPDAFILT, kPidDaFilter, CH_P1, 0, 0, 16, V_INT, 2),
    R(SHPDAFILT, kPidDaFilter, CH_P1, 0, 0, 16, V_INT, 2),
    AT0(GLTDAGAIN, 0x20009, V_INT, 1),
    AT0(SLTDAGAIN, 0x20009, V_INT, 1),
    AT_P1M1(GLTDACARDET, 0x20030, V_INT, 2),

    // Routing matrix, labels, mixer and equaliser.
    AT_P1M1(GCROSS, kPidCrossPoint, V_INT, 2),
    AT_P1M1(SCROSS, kPidCrossPoint, V_INT, 2),
    R(GDLCIFLABEL, kPidMainIfLabel, CH_BLK, 2, 0, 2, V_TEXT, 3),
    R(SDLCIFLABEL, kPidMainIfLabel, CH_BLK, 2, 0, 2, V_TEXT, 3),
    R(GCIFLABEL, kPidMainIfLabel, CH_BLK, 4, 0, 25, V_TEXT, 3),
    R(SCIFLABEL, kPidMainIfLabel, CH_BLK, 4, 0, 25, V_TEXT, 3),
    R(GSDIIFLABEL, kPidMainIfLabel, CH_BLK, 2, 0, 58, V_TEXT, 3),
    R(SSDIIFLABEL, kPidMainIfLabel, CH_BLK, 2, 0, 58, V_TEXT, 3),
#define SUMCROSS(tag)                                                                                     \
    AT_P1M1(tag, 0x190030, V_INT, 2), AT_P1M1(tag, 0x190038, V_INT, 3), AT_P1M1(tag, 0x190040, V_DEC, 4), \
        AT_P1M1(tag, 0x190048, V_INT, 6), AT_P1M1(tag, 0x190050, V_INT, 5)
    SUMCROSS(GSUMCROSS),
    SUMCROSS(SSUMCROSS),
#undef SUMCROSS
    R(GCCROSS, kPidEqCrossPoint, CH_BLK, 2048, 0, 0, V_INT, 3),
    R(SCCROSS, kPidEqCrossPoint, CH_BLK, 2048, 0, 0, V_INT, 3),
#define CSUMCROSS(tag)                                                                                \
    R(tag, 0x190090, CH_BLK, 256, 0, 0, V_INT, 3), R(tag, 0x190098, CH_BLK, 256, 0, 0, V_INT, 4),     \
        R(tag, 0x1900a0, CH_BLK, 256, 0, 0, V_DEC, 5), R(tag, 0x1900a8, CH_BLK, 256, 0, 0, V_INT, 7), \
        R(tag, 0x1900b0, CH_BLK, 256, 0, 0, V_INT, 6)
    CSUMCROSS(GCSUMCROSS),
    CSUMCROSS(SCSUMCROSS),
#undef CSUMCROSS
    R(GCBIQUAD, 0x190089, CH_BLK, 1024, 0, 0, V_TEXT, 4),
    R(GBIQUAD, 0x190089, CH_P1, 0, 0, 8192 - 1, V_TEXT, 3),
    R(GCDELAY, kPidEqDelay, CH_BLK, 128, 0, 0, V_DIV1000, 3),
    R(SCDELAY, kPidEqDelay, CH_BLK, 128, 0, 0, V_DIV1000, 3),
    R(GDELAY, kPidEqDelay, CH_P1, 0, 0, 1024 - 1, V_DIV1000, 2),
    R(SDELAY, kPidEqDelay, CH_P1, 0, 0, 1024 - 1, V_DIV1000, 2),

    // Routing presets and the remote control surface.
    AT_P1M1(GRTPREENA, kPidPresetEnable, V_INT, 2),
    AT_P1M1(SRTPREENA, kPidPresetEnable, V_INT, 2),
    AT_P1M1(GRTPRESORT, kPidPresetSort, V_INT, 2),
    AT_P1M1(SRTPRESORT, kPidPresetSort, V_INT, 2),
    AT_P1M1(GRTPRENAME, kPidPresetName, V_TEXT, 2),
    AT_P1M1(SRTPRENAME, kPidPresetName, V_TEXT, 2),
    R(GRTPREOUTCH, kPidPresetOutChan, CH_BLK, 256, 0, 0, V_INT, 3),
    R(SRTPREOUTCH, kPidPresetOutChan, CH_BLK, 256, 0, 0, V_INT, 3),
    R(GRTPREINCH, kPidPresetInChan, CH_BLK3, 1024, 256, 0, V_INT, 4),
    R(SRTPREINCH, kPidPresetInChan, CH_BLK3, 1024, 256, 0, V_INT, 4),
    R(GRTPREINNAME, kPidPresetInName, CH_BLK, 4, 0, 0, V_TEXT, 3),
    R(SRTPREINNAME, kPidPresetInName, CH_BLK, 4, 0, 0, V_TEXT, 3),
    AT_P1M1(GRTPREACTIN, kPidPresetActIn, V_INT, 2),
    AT_P1M1(SRTPREACTIN, kPidPresetActIn, V_INT, 2),
    AT_P1M1(GRTPREACTINST, kPidPresetActInSt, V_INT, 2),
    R(GRTPRETRGPRIO, kPidPresetInPriority, CH_BLK, 4, 0, 0, V_INT, 3),
    R(SRTPRETRGPRIO, kPidPresetInPriority, CH_BLK, 4, 0, 0, V_INT, 3),
#define PRINTRG(tag)                                                                                 \
    R(tag, 0x210038, CH_BLK3, 16, 4, 0, V_MINUS1, 4), R(tag, 0x210040, CH_BLK3, 16, 4, 0, V_INT, 5), \
        R(tag, 0x210048, CH_BLK3, 16, 4, 0, V_INT, 6)
    PRINTRG(GRTPRINTRG),
    PRINTRG(SRTPRINTRG),
#undef PRINTRG
    R(GRTPRINTRGST, kPidPresetTrgInState, CH_BLK3, 16, 4, 0, V_INT, 4),
    AT_P1M1(GKEYMODE, 0x200000, V_MINUS1, 2),
    AT_P1M1(GKEYMODE, 0x200008, V_INT, 3),
    AT_P1M1(SKEYMODE, 0x200000, V_MINUS1, 2),
    AT_P1M1(SKEYMODE, 0x200008, V_INT, 3),
    AT_P1M1(GKEYSTATE, 0x200010, V_INT, 2),
    AT_P1M1(SKEYSTATE, 0x200010, V_INT, 2),
    AT_P1M1(GLEDSTATE, 0x200018, V_INT, 2),
    AT_P1M1(SLEDSTATE, 0x200018, V_INT, 2),
    AT_P1M1(GRINGLEDSTATE, 0x200020, V_INT, 2),
    AT_P1M1(SRINGLEDSTATE, 0x200020, V_INT, 2),
    AT0(GLEDINT, 0x200019, V_MINUS1, 1),
    AT0(SLEDINT, 0x200019, V_MINUS1, 1),
    AT0(GROTCOUNT, 0x200028, V_INT, 1),
    AT_P1M1(GLEDCOL, 0x20001a, V_COLOUR, 2),
    AT_P1M1(SLEDCOL, 0x20001a, V_COLOUR, 2),
    AT_P1M1(GSWLEDCOL, 0x20001b, V_COLOUR, 2),
    AT_P1M1(SSWLEDCOL, 0x20001b, V_COLOUR, 2),
    AT_P1M1(GFPPPMCH, 0x200030, V_FPPPM, 2),
    AT_P1M1(SFPPPMCH, 0x200030, V_FPPPM, 2),
};

#undef AT0
#undef AT_P1M1
#undef AT_P1
#undef AT_C8
#undef AT_C2
#undef AT_M
#undef R
#undef RF

constexpr uint16_t kRowCount = static_cast<uint16_t>(sizeof kRows / sizeof kRows[0]);

// Per tag its rows in table order: order[first[tag] .. first[tag] + count[tag]). Built once.
struct ROW_RUNS {
    std::array<uint16_t, TRI_TAG_COUNT> first{};
    std::array<uint16_t, TRI_TAG_COUNT> count{};
    std::array<uint16_t, kRowCount> order{};
    ROW_RUNS()
    {
        for (uint16_t i = 0; i < kRowCount; ++i)
            ++count[kRows[i].tag];
        uint16_t next = 0;
        for (uint16_t tag = 0; tag < TRI_TAG_COUNT; ++tag) {
            first[tag] = next;
            next = static_cast<uint16_t>(next + count[tag]);
        }
        std::array<uint16_t, TRI_TAG_COUNT> filled{};
        for (uint16_t i = 0; i < kRowCount; ++i) {
            const uint16_t tag = kRows[i].tag;
            order[first[tag] + filled[tag]++] = i;
        }
    }
};

const ROW_RUNS& Runs()
{
    static const ROW_RUNS s_Runs;
    return s_Runs;
}

// Parameter k (from 1) of a decoded message by its word's layout.
const TRI_FIELD* Field(const tsROBMsg& msg, unsigned k)
{
    const TRI_LAYOUT& layout = g_aTRILayout[msg.tag];
    if (k < 1 || k > layout.nFields)
        return nullptr;
    return &layout.field[k - 1];
}

int32_t P(const tsROBMsg& msg, unsigned k)
{
    const TRI_FIELD* f = Field(msg, k);
    if (f == nullptr)
        return 0;
    if (f->type == 'I')
        return msg.GetI(f->pos);
    if (f->type == 'U')
        return static_cast<int32_t>(static_cast<uint32_t>(msg.GetU(f->pos)));
    return 0;
}

float Dec(const tsROBMsg& msg, unsigned k)
{
    const TRI_FIELD* f = Field(msg, k);
    if (f == nullptr || f->type != 'D')
        return 0.0f;
    const tsDec d = msg.GetD(f->pos);
    const float v = static_cast<float>(d.integer) + static_cast<float>(d.hundredths) / 100.0f;
    return d.sign != 0 ? -v : v;
}

// Text of an S field; C fields are copied into scratch (they carry no terminator of their own).
const char* TextOf(const tsROBMsg& msg, unsigned k, char (&scratch)[64])
{
    const TRI_FIELD* f = Field(msg, k);
    if (f == nullptr)
        return "";
    if (f->type == 'S') {
        const char* s = msg.GetS(f->pos);
        return s != nullptr ? s : "";
    }
    if (f->type == 'C' && f->size < sizeof scratch) {
        std::memcpy(scratch, msg.Bytes() + f->pos, f->size);
        scratch[f->size] = 0;
        return scratch;
    }
    return "";
}

float Status(const char* text)
{
    float code = 0.0f;
    for (const char* p = text; *p != 0; ++p) {
        if (*p == 'E')
            code = 3.0f;
        else if (*p == 'S')
            code = 2.0f;
        else if (*p == 'a')
            code = 1.0f;
    }
    return code;
}

float Rate(int32_t r)
{
    switch (r) {
    case 7: return 8.0f;
    case 8: return 9.0f;
    case 9: return 6.0f;
    case 10: return 7.0f;
    default: return static_cast<float>(r - 1);
    }
}

int64_t Channel(const DISPATCH_ROW& row, const tsROBMsg& msg)
{
    const int64_t p1 = P(msg, 1);
    const int64_t p2 = P(msg, 2);
    const int64_t p3 = P(msg, 3);
    switch (row.ch) {
    case CH_K: return row.k;
    case CH_P1: return p1 + row.k;
    case CH_2P1: return 2 * p1 + row.k;
    case CH_P2: return 2 * p1 + p2 + row.k;
    case CH_BLK: return (p1 - 1) * row.mul + p2 - 1 + row.k;
    case CH_BLK3: return (p1 - 1) * row.mul + (p2 - 1) * row.mul2 + p3 - 1 + row.k;
    default: return -1;
    }
}

void DispatchNameList(CKALOAdaptCore& a, const tsROBMsg& msg);

void ApplyRow(CKALOAdaptCore& a, const DISPATCH_ROW& row, const tsROBMsg& msg)
{
    const int64_t channel = Channel(row, msg);
    if (channel < 0 || channel > 0xFFFFFFFF)
        return;  // no such instance
    const uint32_t c = static_cast<uint32_t>(channel);
    char scratch[64];
    float value = 0.0f;
    const char* text = nullptr;
    switch (row.val) {
    case V_INT: value = static_cast<float>(P(msg, row.pv)); break;
    case V_MINUS1: value = static_cast<float>(static_cast<int64_t>(P(msg, row.pv)) - 1); break;
    case V_RATE: value = Rate(P(msg, row.pv)); break;
    case V_DEC: value = Dec(msg, row.pv); break;
    case V_3_DEC: value = 3.0f - Dec(msg, row.pv); break;
    case V_M3_DEC: value = -3.0f - Dec(msg, row.pv); break;
    case V_DIV1000: value = static_cast<float>(P(msg, row.pv)) / 1000.0f; break;
    case V_STATUS: value = Status(TextOf(msg, row.pv, scratch)); break;
    case V_TEXT: text = TextOf(msg, row.pv, scratch); break;
    case V_EMPTY: text = ""; break;
    case V_ISZERO: value = P(msg, row.pv) == 0 ? 1.0f : 0.0f; break;
    case V_COLOUR: {
        const uint32_t r = static_cast<uint32_t>(P(msg, row.pv)) & 0xFF;
        const uint32_t g = static_cast<uint32_t>(P(msg, row.pv + 1u)) & 0xFF;
        const uint32_t b = static_cast<uint32_t>(P(msg, row.pv + 2u)) & 0xFF;
        value = static_cast<float>(r * 65536u + g * 256u + b);
        break;
    }
    case V_FPPPM: {
        const int64_t ch = P(msg, row.pv + 1u);
        value = static_cast<float>(P(msg, row.pv) != 0 ? ch + 2048 : ch);
        break;
    }
    default: return;
    }
    // LYRAST input modes count from 1 on the wire, from 0 in the table.
    if (msg.tag == TRI_GLTADINPMODE || msg.tag == TRI_SLTADINPMODE)
        value += 1.0f;
    a.UpdParameter(row.id, c, value, text, row.forced);
}

void DispatchGain(CKALOAdaptCore& a, const tsROBMsg& msg)
{
    const int32_t side = msg.GetI(14);
    if (side != 0 && side != 1)
        return;
    const int64_t x = static_cast<int64_t>(msg.GetI(18)) - 1;
    if (x < 0)
        return;
    const uint32_t c = static_cast<uint32_t>(x);
    const bool in = side == 0;
    a.UpdParameter(in ? kPidInputGain : kPidOutputGain, c, Dec(msg, 3), nullptr, false);
    a.UpdParameter(in ? kPidInputMute : kPidOutputMute, c, static_cast<float>(msg.GetI(34)), nullptr, false);
    a.UpdParameter(in ? kPidInputPhase : kPidOutputPhase, c, static_cast<float>(msg.GetI(30)), nullptr,
                   false);
}

void DispatchIfLabel(CKALOAdaptCore& a, const tsROBMsg& msg)
{
    const int64_t p1 = msg.GetI(14);
    const std::wstring& type = a.DeviceType();
    int64_t i = p1;
    if (DevTypeIsOneOf(type, {DEVTYPE_LYRAST}))
        i = p1 - 1;
    else if ((p1 == 1 || p1 == 2) &&
             DevTypeIsOneOf(type, {DEVTYPE_KALO, DEVTYPE_MIRA, DEVTYPE_TRI, DEVTYPE_QUA, DEVTYPE_QUAS,
                                   DEVTYPE_LYRA, DEVTYPE_SABA, DEVTYPE_VOLHUB, DEVTYPE_NOVA, DEVTYPE_LYRAII,
                                   DEVTYPE_MIRHUB, DEVTYPE_ZENHUB}))
        i = p1 - 1;
    else if (p1 >= 3 && p1 <= 8)
        i = p1 + 16;
    if (i < 0)
        return;
    a.UpdParameter(kPidMainIfLabel, static_cast<uint32_t>(i), 0.0f, msg.GetS(18), false);
}

void DispatchCardHeadphone(CKALOAdaptCore& a, const tsROBMsg& msg)
{
    const int64_t p1 = msg.GetI(14);
    const int64_t slot = p1 + 6;
    if (slot < 0 || slot > 0xFFFF)
        return;
    uint32_t typeIndex = 0;
    if (a.GetParamIndex(kPidModuleType, static_cast<uint32_t>(slot), &typeIndex) != PR_DONE)
        return;
    std::wstring type;
    float unused = 0.0f;
    if (a.GetParam(typeIndex, &unused, &type) != PR_DONE || type.size() < kBoardPartLength)
        return;
    int64_t c = (p1 - 1) * 8 + static_cast<int64_t>(msg.GetI(18)) - 1;
    if (BoardKindOfType(std::wstring_view(type)) == BOARD_ANALOG_BASE)
        c += 4;
    if (c < 0)
        return;
    const uint32_t ch = static_cast<uint32_t>(c);
    switch (msg.tag) {
    case TRI_GCHPDAOUTLEVEL:
    case TRI_SCHPDAOUTLEVEL: a.UpdParameter(kPidMaxOutputLevel, ch, Dec(msg, 3), nullptr, false); break;
    case TRI_GCHPDAMUTE:
    case TRI_SCHPDAMUTE:
        a.UpdParameter(kPidDaMute, ch, static_cast<float>(msg.GetI(22)), nullptr, false);
        break;
    default: a.UpdParameter(kPidDaFilter, ch, static_cast<float>(msg.GetI(22)), nullptr, false); break;
    }
}

void DispatchList(CKALOAdaptCore& a, const tsROBMsg& msg)
{
    const CTRIProtIF& codec = a.Codec();
    const int64_t p1 = P(msg, 1);
    const int64_t p2 = P(msg, 2);
    const int64_t p3 = P(msg, 3);
    // Integer items: where item 0 goes and the store they come from.
    uint32_t id = 0;
    int64_t base = 0;
    int count = 0;
    int items[TRI_LST_ROUTEPRE];
    bool delay = false;
    switch (msg.tag) {
    case TRI_LCROSS:
        id = kPidCrossPoint, base = p1 - 1, count = static_cast<int>(p2);
        codec.GetCrossLst(count, items);
        break;
    case TRI_LCCROSS:
        id = kPidEqCrossPoint, base = (p1 - 1) * 2048 + p2 - 1, count = static_cast<int>(p3);
        codec.GetCrossLst(count, items);
        break;
    case TRI_LCDELAY:
        id = kPidEqDelay, base = (p1 - 1) * 128 + p2 - 1, count = static_cast<int>(p3);
        codec.GetCardDelayLst(count, items);
        delay = true;
        break;
    case TRI_LDELAY:
        id = kPidEqDelay, base = 1024 + p1 - 1, count = static_cast<int>(p2);
        codec.GetCardDelayLst(count, items);
        delay = true;
        break;
    case TRI_LRTPREENA:
    case TRI_LRTPRESORT:
    case TRI_LRTPREACTIN:
    case TRI_LRTPREACTINST:
        id = msg.tag == TRI_LRTPREENA     ? kPidPresetEnable
             : msg.tag == TRI_LRTPRESORT  ? kPidPresetSort
             : msg.tag == TRI_LRTPREACTIN ? kPidPresetActIn
                                          : kPidPresetActInSt;
        base = p1 - 1, count = static_cast<int>(p2);
        codec.GetRoutePreChns(count, items);
        break;
    case TRI_LRTPREOUTCH:
        id = kPidPresetOutChan, base = (p1 - 1) * 256 + p2 - 1, count = static_cast<int>(p3);
        codec.GetRoutePreChns(count, items);
        break;
    case TRI_LRTPREINCH:
        id = kPidPresetInChan, base = (p1 - 1) * 1024 + (p2 - 1) * 256 + p3 - 1;
        count = static_cast<int>(P(msg, 4));
        codec.GetRoutePreChns(count, items);
        break;
    case TRI_LRTPRETRGPRIO:
        id = kPidPresetInPriority, base = (p1 - 1) * 4 + p2 - 1, count = static_cast<int>(p3);
        codec.GetRoutePreChns(count, items);
        break;
    case TRI_LRTPRINTRGST:
        id = kPidPresetTrgInState, base = (p1 - 1) * 16 + (p2 - 1) * 4 + p3 - 1;
        count = static_cast<int>(P(msg, 4));
        codec.GetRoutePreChns(count, items);
        break;
    case TRI_LLABEL:
    case TRI_LRTPRENAME:
    case TRI_LRTPREINNAME: DispatchNameList(a, msg); return;
    default: return;  // list words whose entries arrive as single messages
    }
    // The stores hold at most 128 items; the codec refused larger counts already.
    if (count <= 0 || count > kListItems)
        return;
    for (int i = 0; i < count; ++i) {
        const int64_t c = base + i;
        if (c < 0)
            continue;
        // Delay items are thousandths of a millisecond, like the single replies.
        const float v = delay ? static_cast<float>(items[i]) / 1000.0f : static_cast<float>(items[i]);
        a.UpdParameter(id, static_cast<uint32_t>(c), v, nullptr, false);
    }
}

void DispatchNameList(CKALOAdaptCore& a, const tsROBMsg& msg)
{
    const CTRIProtIF& codec = a.Codec();
    if (msg.tag == TRI_LLABEL) {
        const int32_t group = P(msg, 1);
        const int count = P(msg, 3);
        if ((group != 0 && group != 1) || count <= 0 || count > TRI_LST_CHNLABEL)
            return;
        tsChnLabel labels[TRI_LST_CHNLABEL];
        codec.GetChnLabelLst(count, labels);
        const int64_t base = static_cast<int64_t>(P(msg, 2)) - 1;
        for (int i = 0; i < count; ++i) {
            labels[i].label[sizeof labels[i].label - 1] = 0;
            if (base + i >= 0)
                a.UpdParameter(group == 0 ? kPidInputLabel : kPidOutputLabel, static_cast<uint32_t>(base + i),
                               0.0f, labels[i].label, false);
        }
        return;
    }
    const int count = msg.tag == TRI_LRTPRENAME ? P(msg, 2) : P(msg, 3);
    if (count <= 0 || count > kNameListItems)
        return;
    tsRoutePreName names[TRI_LST_ROUTEPRENAME];
    codec.GetRoutePreNameLst(count, names);
    for (int i = 0; i < count; ++i) {
        names[i].name[sizeof names[i].name - 1] = 0;
        int64_t c;
        uint32_t id;
        if (msg.tag == TRI_LRTPRENAME) {
            id = kPidPresetName;
            c = static_cast<int64_t>(P(msg, 1)) - 1 + i;
        } else {
            id = kPidPresetInName;
            c = (static_cast<int64_t>(names[i].first) - 1) * 4 + names[i].second - 1;
        }
        if (c >= 0)
            a.UpdParameter(id, static_cast<uint32_t>(c), 0.0f, names[i].name, false);
    }
}

}  // namespace

void CKALOReq::DispatchMsg(tsROBMsg& msg, int)
{
    if (m_pAdapter == nullptr || msg.tag >= TRI_TAG_COUNT)
        return;
    CKALOAdaptCore& a = *m_pAdapter;
    switch (msg.tag) {
    case TRI_ALIVEREQUEST: a.ResetSilentTicks(); return;
    case TRI_SPROG:
        if (a.ParCallback() != nullptr)
            a.ParCallback()->FlashResponse(static_cast<uint32_t>(msg.GetResult()),
                                           static_cast<uint32_t>(msg.GetI(14)));
        return;
    case TRI_GHWCONF: DispatchHwConf(msg); return;
    case TRI_GSWVER: DispatchSwVer(msg); return;
    case TRI_GDEVFEATURE: {
        static constexpr uint32_t kFeature[] = {kPidPpmFeature, kPidGainSumFeature, kPidAllCardFeature};
        const int32_t which = msg.GetI(14);
        if (which >= 1 && which <= 3)
            a.UpdParameter(kFeature[which - 1], 0, static_cast<float>(msg.GetI(18)), nullptr, true);
        return;
    }
    case TRI_GPPMID: a.CreatePpmStream(static_cast<uint32_t>(msg.GetU(14))); return;
    case TRI_GLABEL:
    case TRI_SLABEL: {
        const int32_t group = P(msg, 1);
        if (group != 0 && group != 1)
            return;
        const int64_t ch = static_cast<int64_t>(P(msg, 2)) - 1;
        if (ch >= 0)
            a.UpdParameter(group == 0 ? kPidInputLabel : kPidOutputLabel, static_cast<uint32_t>(ch), 0.0f,
                           msg.GetS(22), false);
        return;
    }
    case TRI_GIFLABEL:
    case TRI_SIFLABEL: DispatchIfLabel(a, msg); return;
    case TRI_GGAIN:
    case TRI_SGAIN: DispatchGain(a, msg); return;
    case TRI_GCHPDAOUTLEVEL:
    case TRI_SCHPDAOUTLEVEL:
    case TRI_GCHPDAMUTE:
    case TRI_SCHPDAMUTE:
    case TRI_GCHPDAFILT:
    case TRI_SCHPDAFILT: DispatchCardHeadphone(a, msg); return;
    case TRI_GSDIRXAUDSTAT: {
        const int64_t b = (static_cast<int64_t>(P(msg, 1)) - 1) * 32 +
                          (static_cast<int64_t>(P(msg, 2)) - 1) * 16 +
                          (static_cast<int64_t>(P(msg, 3)) - 1) * 4;
        const bool valid = P(msg, 4) != 0;
        for (unsigned k = 0; k < 4; ++k) {
            if (b + k < 0)
                continue;
            a.UpdParameter(kPidSdiAudioStatus, static_cast<uint32_t>(b + k),
                           valid ? static_cast<float>(P(msg, 5 + k)) : 0.0f, nullptr, false);
        }
        return;
    }
    default: break;
    }
    if (msg.tag >= TRI_FIRST_LIST) {
        DispatchList(a, msg);
        return;
    }
    const ROW_RUNS& runs = Runs();
    const uint16_t first = runs.first[msg.tag];
    const uint16_t count = runs.count[msg.tag];
    for (uint16_t i = 0; i < count; ++i)
        ApplyRow(a, kRows[runs.order[first + i]], msg);
}

void CKALOReq::NoteRename(uint32_t index)
{
    if (std::find(m_vRenamed.begin(), m_vRenamed.end(), index) != m_vRenamed.end())
        return;
    try {
        m_vRenamed.push_back(index);
    } catch (const std::bad_alloc&) {
        // Without the note a refusal cannot restore this name; the next status poll does.
    }
}

void CKALOReq::SetRefused(const tsROBMsg& msg)
{
    if (m_pAdapter == nullptr || msg.tag != TRI_SRTPRENAME)
        return;
    // The unit takes requests in order: the answers come after every rename sent so far.
    std::vector<uint32_t> vAsk;
    vAsk.swap(m_vRenamed);
    for (uint32_t index : vAsk)
        SendMsg(false, index);
}

void CKALOReq::DispatchHwConf(const tsROBMsg& msg)
{
    CKALOAdaptCore& a = *m_pAdapter;
    const int32_t card = msg.GetI(14);
    if (card < kFirstCard)
        return;  // no such slot: nothing stored, nothing counted
    const uint32_t slot = static_cast<uint32_t>(card - kFirstCard);
    bool changed = false;
    changed |= a.UpdParameter(kPidModuleHwStatus, slot, static_cast<float>(msg.GetI(18)), nullptr, true);
    changed |= a.UpdParameter(kPidModuleType, slot, 0.0f, msg.GetS(22), true);
    changed |= a.UpdParameter(kPidModuleSerialNumber, slot, 0.0f, msg.GetS(39), true);
    if ((a.LinkState() & kConfigDone) == 0) {
        HwConfRx(slot);
        return;
    }
    // A card changed after the configuration was complete: collect it again.
    if (!changed)
        return;
    GetSwVer(card);
    // Reported even when the word stays the same: the listeners rebuild for the new card.
    a.ReportLinkState(a.LinkState() | kLinkUpConfigDone);
    a.UpdateCaps();
    GetStatAll();
}

void CKALOReq::DispatchSwVer(const tsROBMsg& msg)
{
    CKALOAdaptCore& a = *m_pAdapter;
    const int32_t card = msg.GetI(14);
    // At most five pairs of 16-character texts: the buffer always holds them.
    char text[5 * (16 + 2 + 16 + 2) + 1] = {};
    size_t used = 0;
    const auto append = [&](const char* part) {
        const size_t n = std::strlen(part);
        if (used + n < sizeof text) {
            std::memcpy(text + used, part, n + 1);
            used += n;
        }
    };
    for (unsigned k = 0; k < 5; ++k) {
        const char* name = msg.GetS(18 + 17 * k);
        const char* version = msg.GetS(103 + 17 * k);
        if (name == nullptr || version == nullptr || *name == 0 || *version == 0)
            continue;
        if (used != 0)
            append(", ");
        append(name);
        append(": ");
        append(version);
    }
    if (card < kFirstCard)
        return;
    const uint32_t slot = static_cast<uint32_t>(card - kFirstCard);
    a.UpdParameter(kPidModuleSwVersion, slot, 0.0f, text, true);
    if ((a.LinkState() & kConfigDone) == 0)
        SwVerRx(slot);
}
