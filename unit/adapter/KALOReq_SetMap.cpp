// Table entries to messages: one entry's set or get word, and the list requests of the status
// poll. Parameters are filled in wire order through the word's layout.
#include <cstring>

#include "shared/VlColour.h"
#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/KALOAdaptCore.h"
#include "unit/adapter/KALOReq.h"
#include "unit/adapter/KALOReqFields.h"

namespace {

uint32_t Truncated(float v)
{
    if (!(v > -2147483648.0f && v < 2147483647.0f))
        return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(v));
}

// The unit's sample-rate codes for the table's rate indices.
int32_t RateCode(int32_t v)
{
    switch (v) {
    case 6: return 9;
    case 7: return 10;
    case 8: return 7;
    case 9: return 8;
    default: return v + 1;
    }
}

// The Dante words of the unit's own interface name it by host.
constexpr const char* kLoopbackHost = "localhost";

}  // namespace

bool CKALOReq::SendMsg(bool set, uint32_t index)
{
    if (m_pAdapter == nullptr)
        return false;
    CKALOAdaptCore& a = *m_pAdapter;
    if (index >= a.GetNumberParams())
        return false;
    const uint32_t id = a.EntryId(index);
    const uint32_t n = a.EntryChannel(index);
    const float value = a.Value(index);
    const int32_t v = static_cast<int32_t>(Truncated(value));
    tsROBMsg msg;
    Prepare(msg, TRI_TAG_NONE);
    CReqFields f(msg);

    const std::wstring& type = a.DeviceType();
    const bool lyraSt = a.LyraSt();
    const bool upper = a.UpperGroup();  // rows 8-14
    const bool saba = a.SabaGroup();    // rows 9-14
    const auto i32 = [](uint32_t x) { return static_cast<int32_t>(x); };
    const int32_t n1 = i32(n + 1);
    const int32_t card8 = i32(n / 8 + 1), chan8 = i32(n % 8 + 1);
    const int32_t card2 = i32(n / 2 + 1), port2 = i32(n % 2 + 1);
    const int32_t mcard = n >= 3 ? i32((n - 3) / 2 + 1) : 0, mport = i32(2 - n % 2);
    const auto word = [&](uint16_t setTag, uint16_t getTag) -> CReqFields& {
        return f.Word(set ? setTag : getTag);
    };
    // A companion entry's value; ok turns false when the unit has no such entry.
    bool ok = true;
    const auto valueOf = [&](uint32_t cid, uint32_t channel) -> float {
        uint32_t ci = 0;
        if (a.GetParamIndex(cid, channel, &ci) != PR_DONE) {
            ok = false;
            return 0.0f;
        }
        return a.Value(ci);
    };
    const auto intOf = [&](uint32_t cid, uint32_t channel) {
        return static_cast<int32_t>(Truncated(valueOf(cid, channel)));
    };
    char text[64];
    const auto textOf = [&](uint32_t ti, unsigned chars) -> const char* {
        VlString2Char(text, chars, a.Text(ti));
        return text;
    };

    switch (id) {
    // --- unit identity, features, clock and sync ---
    case kPidDeviceType:
    case kPidModelNumber:
    case kPidSerialNumber: f.Word(TRI_GDEVINFO); break;
    case kPidUnitId:
    case kPidUnitName:
        if (!set) {
            f.Word(TRI_GDEVID);
            break;
        }
        {
            const int32_t unitId = intOf(kPidUnitId, 0);
            uint32_t ni = 0;
            if (!ok || a.GetParamIndex(kPidUnitName, 0, &ni) != PR_DONE)
                return true;
            // Older firmware keeps 15 characters of the name.
            const unsigned chars = a.FirmwareVersion() > 2010016 ? 16 : 15;
            f.Word(TRI_SDEVID).I(unitId).S(textOf(ni, chars));
        }
        break;
    case kPidUnitType:
    case kPidEnablePropPage:
    case kPidModuleDescription: return true;
    case kPidModuleHwStatus:
    case kPidModuleType:
    case kPidModuleSerialNumber: f.Word(TRI_GHWCONF).I(i32(n + 2)); break;
    case kPidModuleSwVersion: f.Word(TRI_GSWVER).I(i32(n + 2)); break;
    case kPidPpmFeature:
    case kPidGainSumFeature:
    case kPidAllCardFeature:
        f.Word(TRI_GDEVFEATURE).I(id == kPidPpmFeature ? 1 : id == kPidGainSumFeature ? 2 : 3);
        break;
    case kPidMaster: word(TRI_SMASTER, TRI_GMASTER).I(value > 0.5f ? 1 : 0); break;
    case kPidRemote: f.Word(TRI_GREMOTE); break;
    case kPidSystemDelay: word(TRI_SSYSTEMDELAY, TRI_GSYSTEMDELAY).I(v); break;
    case kPidTemperature: return true;  // reported by the unit only
    case kPidSampleRate: word(TRI_SGENRATE, TRI_GGENRATE).I(RateCode(v)); break;
    case kPidActSampleRate: f.Word(TRI_GACTRATE); break;
    case kPidSampleRateAdapt: word(TRI_SRATEADPTSRC, TRI_GRATEADPTSRC).I(v + 1); break;
    case kPidSyncPriority: word(TRI_SSYNCPRIO, TRI_GSYNCPRIO).I(n1).I(v); break;
    case kPidSyncInTerm: word(TRI_SSYNCTERM, TRI_GSYNCTERM).I(v); break;
    case kPidSyncOutput: word(TRI_SWCLKOUT, TRI_GWCLKOUT).I(v); break;
    case kPidExternalSync: f.Word(TRI_GSYNCSTAT); break;
    case kPidAesChannelStatus: word(TRI_SAESCHSTAT, TRI_GAESCHSTAT).I(v); break;
    case kPidInputStatus:
    case kPidInputSampleRate:
        f.Word(id == kPidInputStatus ? TRI_GMAININPSTATUS : TRI_GMAININPRATE).I(n1);
        break;
    case kPidSineFrequency: word(TRI_SSINEFREQ, TRI_GSINEFREQ).I(v); break;
    case kPidSineLevel: word(TRI_SSINELEV, TRI_GSINELEV).D(value); break;

    // --- network ports and Dante ---
    case kPidDhcpEnable:
    case kPidIpAddress:
    case kPidSubnetMask:
    case kPidGatewayAddress:
    case kPidDnsAddress:
    case kPidMacAddress:
        // Addresses are written with SetNetwork; both paths ask.
        if (n == 0)
            f.Word(TRI_GIP);
        else if (n == 1)
            f.Word(TRI_GBKIP);
        else if (n == 2)
            f.Word(TRI_GBKSECIP);
        else
            f.Word(n % 2 == 1 ? TRI_GCDNTIP : TRI_GCDNTSECIP).I(i32((n - 3) / 2 + 1));
        break;
    case kPidDanteName:
        if (n == 0)
            word(TRI_SBKNAME, TRI_GBKNAME).S(textOf(index, 32));
        else
            word(TRI_SCDNTNAME, TRI_GCDNTNAME).I(i32(n)).S(textOf(index, 32));
        break;
    case kPidDanteSrControl:
        if (n == 0)
            word(TRI_SSRENAIP, TRI_GSRENAIP).I(v);
        else
            word(TRI_SCSRENAIP, TRI_GCSRENAIP).I(i32(n)).I(v);
        break;
    case kPidDanteSrcEnable:
        if (n == 0)
            return true;
        word(TRI_SCSRCENAIP, TRI_GCSRCENAIP).I(i32(n)).I(v);
        break;
    case kPidDanteSwitchMode:
        if (n == 0)
            word(TRI_SSWMODEIP, TRI_GSWMODEIP).I(v);
        else
            word(TRI_SCSWMODEIP, TRI_GCSWMODEIP).I(i32(n)).I(v);
        break;
    case kPidDanteLatency:
    case kPidDanteFpp:
        if (set) {
            const int32_t latency = intOf(kPidDanteLatency, n);
            const int32_t fpp = intOf(kPidDanteFpp, n);
            if (!ok)
                return true;
            if (n >= 1)
                f.Word(TRI_SCPERFORMIP).I(i32(n)).I(fpp).I(latency);
            else if (upper)
                f.Word(TRI_SDPERFORMIP).I(fpp).I(latency);
            else
                f.Word(TRI_SPERFORMIP).S(kLoopbackHost).I(fpp).I(latency);
        } else if (id == kPidDanteLatency) {
            if (n >= 1)
                f.Word(TRI_GCLATENCYIP).I(i32(n));
            else if (upper)
                f.Word(TRI_GDLATENCYIP);
            else
                f.Word(TRI_GLATENCYIP).S(kLoopbackHost);
        } else {
            if (n >= 1)
                f.Word(TRI_GCFRAMEIP).I(i32(n));
            else if (upper)
                f.Word(TRI_GDFRAMEIP);
            else
                f.Word(TRI_GFRAMEIP).S(kLoopbackHost);
        }
        break;
    case kPidDanteMaxLatency:
        if (n >= 1)
            f.Word(TRI_GCMAXLATENCYIP).I(i32(n));
        else if (upper)
            f.Word(TRI_GDMAXLATENCYIP);
        else
            f.Word(TRI_GMAXLATENCYIP).S(kLoopbackHost);
        break;
    case kPidDantePrefMaster:
        if (n >= 1)
            word(TRI_SCPREFMASTIP, TRI_GCPREFMASTIP).I(i32(n)).I(v);
        else if (upper)
            word(TRI_SDPREFMASTIP, TRI_GDPREFMASTIP).I(v);
        else
            word(TRI_SPREFMASTIP, TRI_GPREFMASTIP).S(kLoopbackHost).I(v);
        break;
    case kPidDanteLock:
        if (n >= 1)
            f.Word(TRI_GCDNTLOCK).I(i32(n));
        else
            f.Word(TRI_GBKLOCK);
        break;
    case kPidDdmEnrollment:
    case kPidDdmConnection:
    case kPidDdmPolicy:
        if (n >= 1)
            f.Word(TRI_GCDNTDOMAIN).I(i32(n));
        else
            f.Word(TRI_GBKDOMAIN);
        break;
    case kPidDanteIfStatus:
    case kPidDanteSrStatus:
    case kPidDanteChanCount:
        f.Word(id == kPidDanteIfStatus   ? TRI_GDCIFSTATUS
               : id == kPidDanteSrStatus ? TRI_GDCIFRATE
                                         : TRI_GDCIFCHAN)
            .I(n1);
        break;
    case kPidDanteRxChannels:
    case kPidDanteTxChannels:
    case kPidDanteRxFlows:
    case kPidDanteTxFlows:
        if (n >= 1)
            f.Word(TRI_GCRTCAPSIP).I(i32(n));
        else if (upper)
            f.Word(TRI_GDRTCAPSIP);
        else
            f.Word(TRI_GRTCAPSIP).S(kLoopbackHost);
        break;
    case kPidPcieChanCount: f.Word(TRI_GPCIECHAN); break;

    // --- option slot, MADI, DigiLink, ADAT, AES, power, BrantLink, SDI ---
    case kPidOptionMode:
        if (n <= 1)
            word(TRI_SOPTMODE, TRI_GOPTMODE).I(n1).I(v);
        else
            word(TRI_SCIFMODE, TRI_GCIFMODE).I(i32(n - 1)).I(v);
        break;
    case kPidRedundancy:
    case kPidRedundancyMode: {
        if (!set) {
            if (n == 0)
                f.Word(TRI_GOPTRED);
            else
                f.Word(TRI_GCIFRED).I(i32(n));
            break;
        }
        const int32_t red = intOf(kPidRedundancy, n);
        const int32_t mode = intOf(kPidRedundancyMode, n);
        if (!ok)
            return true;
        if (n == 0)
            word(TRI_SOPTRED, TRI_GOPTRED).I(red).I(mode);
        else
            word(TRI_SCIFRED, TRI_GCIFRED).I(i32(n)).I(red).I(mode);
        break;
    }
    case kPidFastLinkMode: word(TRI_SOPTFASTMODE, TRI_GOPTFASTMODE).I(v); break;
    case kPidInputActiveStatus:
        if (n <= 1)
            f.Word(TRI_GOPTINACT).I(n1);
        else
            f.Word(TRI_GCIFINACT).I(i32(n / 2)).I(port2);
        break;
    case kPidMadiRxMode:
        if (n <= 2)
            word(TRI_SMADIINMODE, TRI_GMADIINMODE).I(n1).I(v);
        else
            word(TRI_SCMADIINMODE, TRI_GCMADIINMODE).I(mcard).I(mport).I(v);
        break;
    case kPidMadiFrameRate:
    case kPidMadiFrameUsage:
    case kPidMadiChannelStatus: {
        if (!set) {
            if (n <= 2)
                f.Word(TRI_GMADIOUTMODE).I(n1);
            else
                f.Word(TRI_GCMADIOUTMODE).I(mcard).I(mport);
            break;
        }
        const int32_t frameRate = intOf(kPidMadiFrameRate, n);
        const int32_t usage = intOf(kPidMadiFrameUsage, n);
        const int32_t status = intOf(kPidMadiChannelStatus, n);
        if (!ok)
            return true;
        const int32_t frame = frameRate == 0 ? 1 : 0;
        if (n <= 2)
            word(TRI_SMADIOUTMODE, TRI_GMADIOUTMODE).I(n1).I(status).I(frame).I(usage);
        else
            word(TRI_SCMADIOUTMODE, TRI_GCMADIOUTMODE).I(mcard).I(mport).I(status).I(frame).I(usage);
        break;
    }
    case kPidMadiDsdMode:
        if (n <= 2)
            word(TRI_SMADIDSDMODE, TRI_GMADIDSDMODE).I(n1).I(v);
        else
            word(TRI_SCMADIDSDMODE, TRI_GCMADIDSDMODE).I(mcard).I(mport).I(v);
        break;
    case kPidMadiChannelCount:
        if (n <= 2)
            f.Word(TRI_GMADIINCHAN).I(n1);
        else
            f.Word(TRI_GCIFINCHAN).I(mcard).I(mport);
        break;
    case kPidMadiRxSrc:
        if (n < 3)
            return true;
        word(TRI_SCMADIRXSRCENA, TRI_GCMADIRXSRCENA).I(mcard).I(mport).I(v);
        break;
    case kPidMadiTxSrc:
    case kPidMadiTxSrcRate: {
        if (n < 3)
            return true;
        if (!set) {
            f.Word(TRI_GCMADITXSRCMODE).I(mcard).I(mport);
            break;
        }
        const int32_t src = intOf(kPidMadiTxSrc, n);
        const int32_t rate = intOf(kPidMadiTxSrcRate, n);
        if (!ok)
            return true;
        word(TRI_SCMADITXSRCMODE, TRI_GCMADITXSRCMODE).I(mcard).I(mport).I(src).I(rate + 1);
        break;
    }
    case kPidMadiInputStatus:
    case kPidMadiInputRate:
        f.Word(id == kPidMadiInputStatus ? TRI_GCIFSTATUS : TRI_GCIFRATE).I(card2).I(port2);
        break;
    case kPidDigiLinkMode:
    case kPidPhdEmulationMode: {
        const uint32_t i = id == kPidDigiLinkMode ? n : n / 2;
        if (set) {
            const int32_t mode = intOf(kPidDigiLinkMode, i);
            const int32_t emu0 = intOf(kPidPhdEmulationMode, 2 * i);
            const int32_t emu1 = intOf(kPidPhdEmulationMode, 2 * i + 1);
            if (!ok)
                return true;
            if (i >= 1)
                f.Word(TRI_SCPHDMODE).I(i32(i)).I(mode).I(emu0).I(emu1);
            else
                f.Word(TRI_SPHDMODE).I(mode).I(emu0).I(emu1);
        } else if (i >= 1) {
            f.Word(TRI_GCPHDMODE).I(i32(i));
        } else {
            f.Word(TRI_GPHDMODE);
        }
        break;
    }
    case kPidPhdInputStatus:
    case kPidPhdInputRate:
        f.Word(id == kPidPhdInputStatus ? TRI_GDLCIFSTATUS : TRI_GDLCIFRATE).I(card2).I(port2);
        break;
    case kPidAdatInMode: word(TRI_SADATINMODE, TRI_GADATINMODE).I(n1).I(v); break;
    case kPidAdatOutMode: word(TRI_SADATOUTMODE, TRI_GADATOUTMODE).I(n1).I(v); break;
    case kPidAdatInStat: f.Word(TRI_GCURADATINMODE).I(n1); break;
    case kPidAesRxSrcEna: word(TRI_SAESRXSRCENA, TRI_GAESRXSRCENA).I(card8).I(chan8).I(v); break;
    case kPidAesInputStatus:
    case kPidAesInputRate:
        f.Word(id == kPidAesInputStatus ? TRI_GAESINPSTATUS : TRI_GAESINPRATE).I(card8).I(chan8);
        break;
    case kPidPsuStatus:
    case kPidFanStatus: f.Word(id == kPidPsuStatus ? TRI_GPSUSTATUS : TRI_GFANSTATUS).I(n1); break;
    case kPidBrantLinkSn:
    case kPidBrantLinkId:
    case kPidBrantLinkName:
    case kPidBrantLinkType:
    case kPidBrantLinkIfNo:
    case kPidBrantLinkIfLabel: f.Word(TRI_GBRANTLINKCON).I(n1); break;
    case kPidSdiEmbEna: word(TRI_SEMBENA, TRI_GEMBENA).I(card2).I(port2).I(v); break;
    case kPidSdiTxSrcRate: word(TRI_STXSRCRATE, TRI_GTXSRCRATE).I(card2).I(port2).I(v); break;
    case kPidSdiEmbedderMode:
    case kPidSdiRxSrcEna:
        (id == kPidSdiEmbedderMode ? word(TRI_SEMBMODE, TRI_GEMBMODE) : word(TRI_SRXSRCENA, TRI_GRXSRCENA))
            .I(i32(n / 8 + 1))
            .I(i32((n / 4) % 2 + 1))
            .I(i32(n % 4 + 1))
            .I(v);
        break;
    case kPidSdiInputLock:
    case kPidSdiInputFormat:
    case kPidSdiInpFrameRate: f.Word(TRI_GSDIRXSTAT).I(card2).I(port2); break;
    case kPidSdiAudioStatus:
        f.Word(TRI_GSDIRXAUDSTAT).I(i32(n / 32 + 1)).I(i32((n / 16) % 2 + 1)).I(i32((n / 4) % 4 + 1));
        break;
    case kPidSdiAudioRate:
        f.Word(TRI_GSDIRXAUDRATE).I(i32(n / 8 + 1)).I(i32((n / 4) % 2 + 1)).I(i32(n % 4 + 1));
        break;

    // --- analog inputs ---
    case kPidAdSource:
    case kPidAdInput:
        if (lyraSt)
            word(TRI_SLTADINPMODE, TRI_GLTADINPMODE).I(n1).I(v - 1);
        else
            word(TRI_SADINPMODE, TRI_GADINPMODE).I(card8).I(chan8).I(v);
        break;
    case kPidAdLinkMode: word(TRI_SLTMICLINK, TRI_GLTMICLINK).I(v); break;
    case kPidMicGain:
        if (lyraSt)
            word(TRI_SLTADMICLEVEL, TRI_GLTADMICLEVEL).I(n1).D(3.0f - value);
        else
            word(TRI_SADMICLEVEL, TRI_GADMICLEVEL).I(card8).I(chan8).D(3.0f - value);
        break;
    case kPidInstGain:
        // The LYRAST counts its instrument gain the other way round.
        if (lyraSt)
            word(TRI_SLTADINSTLEVEL, TRI_GLTADINSTLEVEL).I(n1).D(-3.0f - value);
        else
            word(TRI_SADINSTLEVEL, TRI_GADINSTLEVEL).I(card8).I(chan8).D(3.0f - value);
        break;
    case kPidLineClipLevel:
        if (lyraSt)
            word(TRI_SLTADLINELEVEL, TRI_GLTADLINELEVEL).I(n1).D(value);
        else
            word(TRI_SADLINELEVEL, TRI_GADLINELEVEL).I(card8).I(chan8).D(value);
        break;
    case kPidAdMute:
    case kPidPhantomPower:
    case kPidPhaseInversion: {
        const bool mute = id == kPidAdMute, phantom = id == kPidPhantomPower;
        if (lyraSt)
            word(mute      ? TRI_SLTADMUTE
                 : phantom ? TRI_SLTADPHANPOW
                           : TRI_SLTADPHASE,
                 mute      ? TRI_GLTADMUTE
                 : phantom ? TRI_GLTADPHANPOW
                           : TRI_GLTADPHASE)
                .I(n1)
                .I(v);
        else
            word(mute      ? TRI_SADMUTE
                 : phantom ? TRI_SADPHANPOW
                           : TRI_SADPHASE,
                 mute      ? TRI_GADMUTE
                 : phantom ? TRI_GADPHANPOW
                           : TRI_GADPHASE)
                .I(card8)
                .I(chan8)
                .I(v);
        break;
    }
    case kPidAdSignal:
    case kPidAdOverload: f.Word(id == kPidAdSignal ? TRI_GADSIGDET : TRI_GADOVLDET).I(card8).I(chan8); break;
    case kPidAdBoardType: f.Word(TRI_GADBRDTYPE).I(n1); break;
    case kPidAdGroup: word(TRI_SADGRP, TRI_GADGRP).I(card8).I(chan8).I(v); break;
    case kPidAdGroupGain:
    case kPidAdGroupMute: return true;

    // --- analog outputs ---
    case kPidMaxOutputLevel:
    case kPidDaMute: {
        const bool level = id == kPidMaxOutputLevel;
        const auto fill = [&](CReqFields& w) -> CReqFields& { return level ? w.D(value) : w.I(v); };
        if (lyraSt) {
            if (n == 0)
                fill(level ? word(TRI_SMONDAOUTLEVEL, TRI_GMONDAOUTLEVEL)
                           : word(TRI_SMONDAMUTE, TRI_GMONDAMUTE));
            else if (n <= 16)
                fill((level ? word(TRI_SLTDAOUTLEVEL, TRI_GLTDAOUTLEVEL) : word(TRI_SLTDAMUTE, TRI_GLTDAMUTE))
                         .I(i32(n)));
            else if (n <= 18)
                fill((level ? word(TRI_SHPDAOUTLEVEL, TRI_GHPDAOUTLEVEL) : word(TRI_SHPDAMUTE, TRI_GHPDAMUTE))
                         .I(i32(n - 16)));
            else
                return true;
            break;
        }
        // The card's headphone outputs have words of their own.
        const VL_BOARD_KIND kind = a.SlotKindAnyStatus(n / 8 + 7);
        int32_t chan = chan8;
        bool headphone = false;
        if (kind == BOARD_ANALOG_BASE && chan8 >= 5) {
            headphone = true;
            chan = chan8 - 4;
        } else if (kind == BOARD_AES_HP_BASE) {
            headphone = true;
        }
        if (headphone)
            fill((level ? word(TRI_SCHPDAOUTLEVEL, TRI_GCHPDAOUTLEVEL) : word(TRI_SCHPDAMUTE, TRI_GCHPDAMUTE))
                     .I(card8)
                     .I(chan));
        else
            fill((level ? word(TRI_SDAOUTLEVEL, TRI_GDAOUTLEVEL) : word(TRI_SDAMUTE, TRI_GDAMUTE))
                     .I(card8)
                     .I(chan));
        break;
    }
    case kPidDaFilter:
        if (lyraSt) {
            word(TRI_SHPDAFILT, TRI_GHPDAFILT).I(i32(n) - 16).I(v);
        } else {
            const bool base = a.SlotKindAnyStatus(n / 8 + 7) == BOARD_ANALOG_BASE;
            word(TRI_SCHPDAFILT, TRI_GCHPDAFILT).I(card8).I(base ? chan8 - 4 : chan8).I(v);
        }
        break;
    case kPidDa6dBGain: word(TRI_SLTDAGAIN, TRI_GLTDAGAIN).I(v); break;
    case kPidDsdFilter: word(TRI_SDADSDFILTER, TRI_GDADSDFILTER).I(n1).I(v); break;
    case kPidDaSignal:
    case kPidDaOverload: f.Word(id == kPidDaSignal ? TRI_GDASIGDET : TRI_GDAOVLDET).I(card8).I(chan8); break;
    case kPidDaCarrier:
        if (lyraSt)
            f.Word(TRI_GLTDACARDET).I(n1);
        else
            f.Word(TRI_GDACARDET).I(card8).I(chan8);
        break;
    case kPidDaChannelCount:
    case kPidDaType: return true;

    // --- routing matrix, labels, mixer and equaliser ---
    case kPidCrossPoint:
        if (set)
            f.Word(TRI_SCROSS).I(n1).I(v).I(0).I(0);
        else
            f.Word(TRI_GCROSS).I(n1);
        break;
    case kPidInputLabel:
    case kPidOutputLabel:
        word(TRI_SLABEL, TRI_GLABEL).I(id == kPidInputLabel ? 0 : 1).I(n1).S(textOf(index, 16));
        break;
    case kPidMainIfLabel: {
        uint16_t setTag, getTag;
        int32_t first = 0, second = -1;
        const bool mainPorts = DevTypeIsOneOf(type, {DEVTYPE_KALO, DEVTYPE_MIRA, DEVTYPE_TRI, DEVTYPE_QUA,
                                                     DEVTYPE_QUAS, DEVTYPE_LYRA}) ||
                               saba;
        if (lyraSt || (mainPorts && n <= 1)) {
            setTag = TRI_SIFLABEL, getTag = TRI_GIFLABEL, first = n1;
        } else if (n >= 19 && n <= 24) {
            setTag = TRI_SIFLABEL, getTag = TRI_GIFLABEL, first = i32(n - 16);
        } else if (n >= 2 && n <= 18) {
            setTag = TRI_SDLCIFLABEL, getTag = TRI_GDLCIFLABEL;
            first = i32((n - 2) / 2 + 1), second = i32(n % 2 + 1);
        } else if (n >= 25 && n <= 57) {
            setTag = TRI_SCIFLABEL, getTag = TRI_GCIFLABEL;
            first = i32((n - 25) / 4 + 1), second = i32((n - 1) % 4 + 1);
        } else if (n >= 58 && n <= 74) {
            setTag = TRI_SSDIIFLABEL, getTag = TRI_GSDIIFLABEL;
            first = i32((n - 58) / 2 + 1), second = i32(n % 2 + 1);
        } else {
            return true;
        }
        word(setTag, getTag).I(first);
        if (second >= 0)
            f.I(second);
        f.S(textOf(index, 16));
        break;
    }
    case kPidRouteSources:
    case kPidRouteDestinations:
    case kPidRouteSrcType:
    case kPidRouteDestType:
    case kPidInputAlias:
    case kPidOutputAlias: return true;
    case kPidInputGain:
    case kPidInputMute:
    case kPidInputPhase:
    case kPidOutputGain:
    case kPidOutputMute:
    case kPidOutputPhase:
        if (set) {
            SendGainFast(id, n);
            return true;
        }
        f.Word(TRI_GGAIN).I(id >= kPidOutputGain ? 1 : 0).I(n1);
        break;
    case kPidSumInput:
    case kPidSumOutput:
    case kPidSumInpGain:
    case kPidSumInpMute:
    case kPidSumInpPhase:
        if (set) {
            const int32_t in = intOf(kPidSumInput, n);
            const int32_t out = intOf(kPidSumOutput, n);
            const float gain = valueOf(kPidSumInpGain, n);
            const int32_t phase = intOf(kPidSumInpPhase, n);
            const int32_t mute = intOf(kPidSumInpMute, n);
            if (!ok)
                return true;
            f.Word(TRI_SSUMCROSS).I(n1).I(in).I(out).D(gain).I(phase).I(mute);
        } else {
            f.Word(TRI_GSUMCROSS).I(n1);
        }
        break;
    case kPidEqCrossPoint:
        if (set)
            f.Word(TRI_SCCROSS).I(i32(n / 2048 + 1)).I(i32(n % 2048 + 1)).I(v).I(0).I(0);
        else
            f.Word(TRI_GCCROSS).I(i32(n / 2048 + 1)).I(i32(n % 2048 + 1));
        break;
    case kPidEqType:
    case kPidEqFrequency:
    case kPidEqQ:
    case kPidEqGain:
    case kPidEqSlope:
        if (set)
            SendEqBand(n);
        return true;
    case kPidEqScope: return true;
    case kPidEqStat:
        if (set)
            return true;
        if (lyraSt || (saba && n / 1024 == 8))
            f.Word(TRI_GBIQUAD).I(i32(n % 1024 + 1)).I(lyraSt ? 6 : 8);
        else
            f.Word(TRI_GCBIQUAD).I(i32(n / 1024 + 1)).I(i32(n % 1024 + 1)).I(8);
        break;
    case kPidEqDelay: {
        const int32_t delay = static_cast<int32_t>(Truncated(value * 1000.0f));
        if (lyraSt || (saba && n / 128 == 8))
            word(TRI_SDELAY, TRI_GDELAY).I(i32(n % 128 + 1)).I(delay);
        else
            word(TRI_SCDELAY, TRI_GCDELAY).I(i32(n / 128 + 1)).I(i32(n % 128 + 1)).I(delay);
        break;
    }
    case kPidEqSumInp:
    case kPidEqSumOut:
    case kPidEqSumGain:
    case kPidEqSumMute:
    case kPidEqSumPhase:
        if (set) {
            const int32_t in = intOf(kPidEqSumInp, n);
            const int32_t out = intOf(kPidEqSumOut, n);
            const float gain = valueOf(kPidEqSumGain, n);
            const int32_t phase = intOf(kPidEqSumPhase, n);
            const int32_t mute = intOf(kPidEqSumMute, n);
            if (!ok)
                return true;
            f.Word(TRI_SCSUMCROSS)
                .I(i32(n / 256 + 1))
                .I(i32(n % 256 + 1))
                .I(in)
                .I(out)
                .D(gain)
                .I(phase)
                .I(mute);
        } else {
            f.Word(TRI_GCSUMCROSS).I(i32(n / 256 + 1)).I(i32(n % 256 + 1));
        }
        break;

    // --- routing presets and the remote control surface ---
    case kPidPresetEnable: word(TRI_SRTPREENA, TRI_GRTPREENA).I(n1).I(v); break;
    case kPidPresetSort: word(TRI_SRTPRESORT, TRI_GRTPRESORT).I(n1).I(v); break;
    case kPidPresetName:
        word(TRI_SRTPRENAME, TRI_GRTPRENAME).I(n1).S(textOf(index, 17));
        if (set)
            NoteRename(index);
        break;
    case kPidPresetOutChan:
        word(TRI_SRTPREOUTCH, TRI_GRTPREOUTCH).I(i32(n / 256 + 1)).I(i32(n % 256 + 1)).I(v);
        break;
    case kPidPresetInName:
        word(TRI_SRTPREINNAME, TRI_GRTPREINNAME).I(i32(n / 4 + 1)).I(i32(n % 4 + 1)).S(textOf(index, 17));
        break;
    case kPidPresetInChan:
        word(TRI_SRTPREINCH, TRI_GRTPREINCH)
            .I(i32(n / 1024 + 1))
            .I(i32((n / 256) % 4 + 1))
            .I(i32(n % 256 + 1))
            .I(v);
        break;
    case kPidPresetActIn: word(TRI_SRTPREACTIN, TRI_GRTPREACTIN).I(n1).I(v); break;
    case kPidPresetInPriority:
        word(TRI_SRTPRETRGPRIO, TRI_GRTPRETRGPRIO).I(i32(n / 4 + 1)).I(i32(n % 4 + 1)).I(v);
        break;
    case kPidPresetTrgSlotIn:
    case kPidPresetTrgChanIn: {
        const int32_t t1 = i32(n / 16 + 1), t2 = i32((n / 4) % 4 + 1), t3 = i32(n % 4 + 1);
        if (!set) {
            f.Word(TRI_GRTPRINTRG).I(t1).I(t2).I(t3);
            break;
        }
        // The trigger's mode travels with its slot and channel.
        const int32_t mode = intOf(kPidPresetTrgModeIn, n);
        const int32_t slot = intOf(kPidPresetTrgSlotIn, n);
        const int32_t chan = intOf(kPidPresetTrgChanIn, n);
        if (!ok)
            return true;
        f.Word(TRI_SRTPRINTRG).I(t1).I(t2).I(t3).I(mode + 1).I(slot).I(chan);
        break;
    }
    case kPidPresetTrgInState:
        f.Word(TRI_GRTPRINTRGST).I(i32(n / 16 + 1)).I(i32((n / 4) % 4 + 1)).I(i32(n % 4 + 1));
        break;
    case kPidPresetActInSt: f.Word(TRI_GRTPREACTINST).I(n1); break;
    case kPidPresetTrgModeIn:
    case kPidAe6Valid:
    case kPidTriggerPort:
    case kPidPresetChannels: return true;
    case kPidSwitchMode:
    case kPidSwitchModeValue:
        if (set) {
            const int32_t mode = intOf(kPidSwitchMode, n);
            const int32_t modeValue = intOf(kPidSwitchModeValue, n);
            if (!ok)
                return true;
            f.Word(TRI_SKEYMODE).I(n1).I(mode + 1).I(modeValue);
        } else {
            f.Word(TRI_GKEYMODE).I(n1);
        }
        break;
    case kPidSwitchState: word(TRI_SKEYSTATE, TRI_GKEYSTATE).I(n1).I(v); break;
    case kPidSwitchLedState: word(TRI_SLEDSTATE, TRI_GLEDSTATE).I(n1).I(v); break;
    case kPidLedIntensity: word(TRI_SLEDINT, TRI_GLEDINT).I(v + 1); break;
    case kPidLedColour:
    case kPidSwitchLedColour: {
        CVlColour colour;
        colour.fromUint24(static_cast<uint32_t>(v), CVlColour{255, 255, 255, 255});
        (id == kPidLedColour ? word(TRI_SLEDCOL, TRI_GLEDCOL) : word(TRI_SSWLEDCOL, TRI_GSWLEDCOL))
            .I(n1)
            .I(colour.r)
            .I(colour.g)
            .I(colour.b);
        break;
    }
    case kPidRingLedState: word(TRI_SRINGLEDSTATE, TRI_GRINGLEDSTATE).I(n1).I(v); break;
    case kPidRotaryCount: f.Word(TRI_GROTCOUNT); break;
    case kPidFrontPpmChan:
        word(TRI_SFPPPMCH, TRI_GFPPPMCH).I(n1).I(v / 2049).I(v > 2048 ? v - 2048 : v);
        break;
    default: return false;
    }
    a.MxROBCall(msg, set);
    return true;
}

uint32_t CKALOReq::SendListMsg(bool set, uint32_t index, uint32_t count)
{
    if (m_pAdapter == nullptr)
        return 0;
    CKALOAdaptCore& a = *m_pAdapter;
    const uint32_t total = a.GetNumberParams();
    if (count == 0 || index >= total)
        return 0;
    if (count == 1) {
        SendMsg(set, index);
        return 1;
    }
    const uint32_t id = a.EntryId(index);
    const uint32_t n = a.EntryChannel(index);
    uint32_t k = 1;
    while (k < count && index + k < total && a.EntryId(index + k) == id &&
           a.EntryChannel(index + k) == n + k && a.IsPresent(index + k))
        ++k;

    const bool lyraSt = a.LyraSt();
    const bool saba = a.SabaGroup();
    // Block 8 of the equaliser is the unit's own, addressed without a card number.
    const auto mainEq = [&](uint32_t block) { return lyraSt || (saba && block == 8); };
    const int32_t ik = static_cast<int32_t>(k);
    const auto i32 = [](uint32_t x) { return static_cast<int32_t>(x); };

    tsROBMsg msg;
    Prepare(msg, TRI_TAG_NONE);
    switch (id) {
    case kPidCrossPoint:
        msg.tag = TRI_LCROSS;
        msg.SetI(14, i32(n + 1));
        msg.SetI(18, ik);
        break;
    case kPidInputLabel:
    case kPidOutputLabel:
        msg.tag = TRI_LLABEL;
        msg.SetI(14, id == kPidInputLabel ? 0 : 1);
        msg.SetI(18, i32(n + 1));
        msg.SetI(22, ik);
        break;
    case kPidInputGain:
    case kPidOutputGain:
        msg.tag = TRI_LGAIN;
        msg.SetI(14, id == kPidInputGain ? 0 : 1);
        msg.SetI(18, i32(n + 1));
        msg.SetI(22, ik);
        break;
    case kPidSumInput:
        msg.tag = TRI_LSUMCROSS;
        msg.SetI(14, i32(n + 1));
        msg.SetI(18, ik);
        break;
    case kPidEqCrossPoint:
        msg.tag = TRI_LCCROSS;
        msg.SetI(14, i32(n / 2048 + 1));
        msg.SetI(18, i32(n % 2048 + 1));
        msg.SetI(22, ik);
        break;
    case kPidEqStat:
        if (mainEq(n / 1024)) {
            msg.tag = TRI_LBIQUAD;
            msg.SetI(18, lyraSt ? 6 : 8);
            msg.SetI(22, i32(n % 1024 + 1));
            msg.SetI(26, ik);
        } else {
            msg.tag = TRI_LCBIQUAD;
            msg.SetI(14, i32(n / 1024 + 1));
            msg.SetI(18, 8);
            msg.SetI(22, i32(n % 1024 + 1));
            msg.SetI(26, ik);
        }
        break;
    case kPidEqDelay:
        if (mainEq(n / 128)) {
            msg.tag = TRI_LDELAY;
            msg.SetI(18, i32(n % 128 + 1));
            msg.SetI(22, ik);
        } else {
            msg.tag = TRI_LCDELAY;
            msg.SetI(14, i32(n / 128 + 1));
            msg.SetI(18, i32(n % 128 + 1));
            msg.SetI(22, ik);
        }
        break;
    case kPidEqSumInp:
        msg.tag = TRI_LCSUMCROSS;
        msg.SetI(14, i32(n / 256 + 1));
        msg.SetI(18, i32(n % 256 + 1));
        msg.SetI(22, ik);
        break;
    case kPidPresetEnable:
    case kPidPresetSort:
    case kPidPresetName:
    case kPidPresetActIn:
    case kPidPresetActInSt:
        msg.tag = id == kPidPresetEnable  ? TRI_LRTPREENA
                  : id == kPidPresetSort  ? TRI_LRTPRESORT
                  : id == kPidPresetName  ? TRI_LRTPRENAME
                  : id == kPidPresetActIn ? TRI_LRTPREACTIN
                                          : TRI_LRTPREACTINST;
        msg.SetI(14, i32(n + 1));
        msg.SetI(26, ik);
        break;
    case kPidPresetOutChan:
        msg.tag = TRI_LRTPREOUTCH;
        msg.SetI(14, i32(n / 256 + 1));
        msg.SetI(22, i32(n % 256 + 1));
        msg.SetI(26, ik);
        break;
    case kPidPresetInName:
        msg.tag = TRI_LRTPREINNAME;
        msg.SetI(14, i32(n / 4 + 1));
        msg.SetI(18, i32(n % 4 + 1));
        msg.SetI(26, ik);
        break;
    case kPidPresetInChan:
        msg.tag = TRI_LRTPREINCH;
        msg.SetI(14, i32(n / 1024 + 1));
        msg.SetI(18, i32((n / 256) % 4 + 1));
        msg.SetI(22, i32(n % 256 + 1));
        msg.SetI(26, ik);
        break;
    case kPidPresetInPriority:
        msg.tag = TRI_LRTPRETRGPRIO;
        msg.SetI(14, i32(n / 4 + 1));
        msg.SetI(18, i32(n % 4 + 1));
        msg.SetI(26, ik);
        break;
    case kPidPresetTrgModeIn:
    case kPidPresetTrgInState:
        msg.tag = id == kPidPresetTrgModeIn ? TRI_LRTPRINTRG : TRI_LRTPRINTRGST;
        msg.SetI(14, i32(n / 16 + 1));
        msg.SetI(18, i32((n / 4) % 4 + 1));
        msg.SetI(22, i32(n % 4 + 1));
        msg.SetI(26, ik);
        break;
    default: return 0;
    }
    a.MxROBCall(msg, false);
    return k;
}
