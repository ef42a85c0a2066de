// Capability builder of the modular units KALO, MIRA, TRI, QUA, QUAS and LYRA (and of any
// device type the table does not know): a main board with fixed interfaces, an optional SFP
// module with two MADI modules, an optional Dante network module and up to eight cards.
#include <cstring>
#include <initializer_list>

#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/KALOAdaptCore.h"
#include "unit/adapter/CapBuildKit.h"

namespace {

constexpr uint32_t kSlotSfp = 1;
constexpr uint32_t kSlotCard1 = 7;
constexpr uint32_t kSlotDante = 16;
constexpr uint32_t kCards = kCapCards;
constexpr uint32_t kMatrixChannels = 2048;

struct TRI_CONFIG : CAP_CARDS {
    uint32_t fw = 0;
    uint32_t danteFw = 0;
    bool lyra = false;
    bool digiMain = false;
    bool sfp = false;
    bool danteModule = false;
    CAP_MATRIX matrix{kMatrixChannels};
};

void BuildMatrix(TRI_CONFIG& x)
{
    const uint32_t v = x.fw;
    CAP_MATRIX& m = x.matrix;
    m.inputGains = v >= 1040007;
    m.outputGains = v >= 1040007;
    for (uint32_t k = 0; k < kCards; ++k) {
        const uint32_t base = 64 * k;
        const uint32_t second = 1024 + 64 * k;
        switch (x.card[k]) {
        case CAP_CARD_AD:
        case CAP_CARD_AD2: {
            const uint32_t n = x.card[k] == CAP_CARD_AD ? 8 : 2;
            m.Interface(base, n, 0, true, false);
            m.Types(base, n, 0, kCapNoWrite);
            break;
        }
        case CAP_CARD_DA:
            m.Interface(base, 8, 1, false, true);
            m.Types(base, 8, 1, 1);
            break;
        case CAP_CARD_SDI: m.Interface(base, 32, 2, true, true); break;
        case CAP_CARD_AES:
            if (v >= 1050212)
                m.Interface(base, 16, 3, true, true);
            break;
        case CAP_CARD_MADI:
        case CAP_CARD_MADI_DUAL:
            if (v >= 1050216) {
                m.Interface(base, 64, static_cast<int>(27 + 2 * k), true, true);
                m.Interface(second, 64, static_cast<int>(28 + 2 * k), true, true);
            }
            break;
        case CAP_CARD_DANTE:
            m.Interface(base, 64, static_cast<int>(44 + k), true, true);
            if (v >= 1050209)
                m.Interface(second, 64, static_cast<int>(44 + k), true, true);
            break;
        case CAP_CARD_DIGILINK:
            m.Interface(base, 32, static_cast<int>(8 + 2 * k), true, true);
            if (v >= 1050209)
                m.Interface(second, 32, static_cast<int>(9 + 2 * k), true, true);
            break;
        case CAP_CARD_VPR:
            m.Interface(base, 64, 55, true, true);
            if (v >= 1050209)
                m.Interface(second, 64, 55, true, true);
            break;
        default: break;
        }
    }
    m.Interface(512, 16, 3, true, true);  // main AES/EBU
    if (x.digiMain) {
        m.Interface(528, 32, 6, true, true);
        m.Interface(560, 32, 7, true, true);
    }
    m.Interface(592, 64, 24, true, true);  // MADI coax
    if (x.sfp) {
        m.Interface(656, 128, 25, true, true);
        m.Interface(784, 128, 26, true, true);
    }
    if (x.danteModule)
        m.Interface(912, 64, 43, true, true);
    if (v >= 1040103) {
        // Sum: a source with a cross point of its own.
        m.Interface(976, 32, 54, true, false, true);
        m.Types(976, 32, 54, 54);
    }
}

}  // namespace

bool CKALOAdaptCore::UpdateCapsTRI()
{
    // The configuration with its channel table (UpdateCaps catches a failed allocation).
    TRI_CONFIG x;

    // 1. Slot inputs and 2. the firmware version.
    x.fw = ReadFirmware();
    x.lyra = DevTypeIsOneOf(m_DeviceType, {DEVTYPE_LYRA});
    x.digiMain = SlotKindAnyStatus(0) == BOARD_MAIN_KALO;
    x.sfp = SlotKind(kSlotSfp) == BOARD_SFP;
    x.danteModule = SlotFitted(kSlotDante) && !SlotText(kPidModuleType, kSlotDante).empty();
    if (x.danteModule) {
        const std::wstring danteVersion = SlotText(kPidModuleSwVersion, kSlotDante);
        x.danteFw = ExtSwVer(&danteVersion, L"swtessa");
    }
    for (uint32_t k = 0; k < kCards; ++k)
        x.card[k] = CapCardOf(SlotKind(kSlotCard1 + k), x.fw >= 2040302, false);
    BuildMatrix(x);
    const uint32_t v = x.fw;

    // 3. Meter settings.
    if (v >= 2030105)
        SetPpmSettings(255, true);
    else if (v >= 1050212)
        SetPpmSettings(510, m_bPpm16Bit);

    // The sum inputs address 2048 channels on these models.
    LimitSumInputs();

    // 4. The walk.
    const auto present = [](bool b) { return b ? CAP_PRESENT : CAP_ABSENT; };
    const auto offer = [this](uint32_t index, std::initializer_list<uint32_t> items, bool cond) {
        Offer(index, items, cond);
    };
    const auto offerRange = [this](uint32_t index, uint32_t from, uint32_t to, bool cond) {
        OfferRange(index, from, to, cond);
    };
    const bool anyVpr = x.Any(CAP_CARD_VPR);

    WalkCaps([&](uint32_t index, uint32_t id, uint32_t c) -> CAP_RULE {
        CAP_RULE matrixRule;
        if (MatrixRule(x.matrix, index, id, c, matrixRule))
            return matrixRule;
        const uint32_t k8 = c / 8;
        const bool adChan = x.AdChan(k8, c % 8);
        switch (id) {
        // Converter cards.
        case kPidAdSource:
        case kPidAdInput:
            if (!adChan)
                return CAP_ABSENT;
            offer(index, {0, 1}, true);
            return CAP_PRESENT_LISTED;
        case kPidMicGain:
        case kPidPhantomPower:
        case kPidPhaseInversion:
        case kPidAdMute:
        case kPidLineClipLevel:
        case kPidAdSignal:
        case kPidAdOverload: return present(adChan);
        case kPidAdBoardType: return present(x.IsAd(c) && v >= 1030004);
        case kPidAdGroup: return present(adChan && v >= 2040403);
        case kPidAdGroupGain:
        case kPidAdGroupMute: return present(v >= 2040403);
        case kPidMaxOutputLevel:
        case kPidDaMute:
        case kPidDaChannelCount:
        case kPidDaType:
        case kPidDaSignal:
        case kPidDaOverload:
        case kPidDaCarrier: return present(x.Is(k8, CAP_CARD_DA));
        case kPidDsdFilter: return present(x.Is(c, CAP_CARD_DA));

        // SDI cards.
        case kPidSdiEmbEna:
        case kPidSdiTxSrcRate:
        case kPidSdiInputLock:
        case kPidSdiInputFormat:
        case kPidSdiInpFrameRate: return present(x.Is(c / 2, CAP_CARD_SDI));
        case kPidSdiEmbedderMode:
        case kPidSdiRxSrcEna: return present(x.Is(k8, CAP_CARD_SDI));
        case kPidSdiAudioRate: return present(x.Is(k8, CAP_CARD_SDI) && v >= 2000711);
        case kPidSdiAudioStatus: return present(x.Is(c / 32, CAP_CARD_SDI));

        // AES/EBU cards.
        case kPidAesRxSrcEna:
        case kPidAesInputStatus: return present(x.Is(k8, CAP_CARD_AES) && v >= 1050212);
        case kPidAesInputRate: return present(x.Is(k8, CAP_CARD_AES) && v >= 2000207);

        // Clock and sync.
        case kPidSampleRate:
        case kPidActSampleRate: return present(c == 0);
        case kPidSyncInput:
        case kPidSampleRateAdapt: {
            if (c != 0)
                return CAP_ABSENT;
            const bool adapt = id == kPidSampleRateAdapt;
            if (adapt) {
                offer(index, {0, 2, 14}, true);
                offerRange(index, 4, 11, true);
                offer(index, {12, 13}, x.digiMain);
            } else {
                offerRange(index, 0, 11, true);
                offer(index, {14}, true);
            }
            offer(index, {15, 16}, x.sfp);
            offer(index, {17}, x.danteModule);
            for (uint32_t k = 0; k < kCards; ++k) {
                offer(index, {18 + k}, x.Is(k, CAP_CARD_DANTE) && v >= 2010013);
                offer(index, {18 + k}, adapt && x.Is(k, CAP_CARD_DIGILINK) && v >= 2020003);
            }
            return CAP_PRESENT_LISTED;
        }
        case kPidSyncOutput: return present(c == 0 && v >= 1020016);
        case kPidSyncInTerm:
        case kPidExternalSync:
        case kPidSystemDelay:
        case kPidMinSystemDelay: return present(c == 0);
        case kPidSyncPriority:
            return present((c >= 1 && c <= 11) || (c >= 14 && c <= 17) ||
                           (c >= 18 && c <= 25 && v >= 2010013));

        // MADI: ports 0 (coax), 1 and 2 (the SFP modules), 3 + 2k and 4 + 2k (card k).
        case kPidMadiFrameRate:
        case kPidMadiFrameUsage:
        case kPidMadiRxMode:
        case kPidMadiChannelStatus:
        case kPidMadiDsdMode:
        case kPidMadiChannelCount: {
            const uint32_t gate = id == kPidMadiDsdMode ? 1050003 : id == kPidMadiChannelCount ? 2000207 : 0;
            if (c <= 2)
                return present((c == 0 || x.sfp) && v >= gate);
            const uint32_t cardGate = id == kPidMadiChannelCount ? 2000207 : 1050216;
            return present(x.IsMadi((c - 3) / 2) && v >= cardGate);
        }
        case kPidMadiRxSrc: return present(c >= 3 && x.IsMadi((c - 3) / 2));
        case kPidMadiTxSrc:
        case kPidMadiTxSrcRate:
            return present(c >= 3 && x.Is((c - 3) / 2, CAP_CARD_MADI_DUAL) && v >= 1050216);
        case kPidOptionMode: {
            bool on;
            if (c <= 1)
                on = x.sfp;
            else
                on = x.IsMadi(c - 2) && v >= 1050216;
            if (!on)
                return CAP_ABSENT;
            offerRange(index, 0, 2, true);
            offer(index, {3}, c <= 1 && v >= 2030703);
            return CAP_PRESENT_LISTED;
        }
        case kPidRedundancy:
        case kPidRedundancyMode:
            if (c == 0)
                return present(x.sfp && v >= 1050214);
            return present(x.IsMadi(c - 1) && v >= 1050216);
        case kPidMadiInputStatus: return present(x.IsMadi(c / 2) && v >= 1050216);
        case kPidMadiInputRate: return present(x.IsMadi(c / 2) && v >= 2000207);
        case kPidInputActiveStatus:
            if (c <= 1)
                return present(x.sfp && v >= 1050214);
            return present(x.IsMadi((c - 2) / 2) && v >= 1050216);
        case kPidFastLinkMode: return present(c == 0 && v >= 2030703);

        // DigiLink.
        case kPidDigiLinkMode:
            if (c == 0)
                return present(x.digiMain);
            return present(x.Is(c - 1, CAP_CARD_DIGILINK) && v >= 2020003);
        case kPidPhdEmulationMode:
            if (c <= 1) {
                if (!x.digiMain)
                    return CAP_ABSENT;
                if (x.lyra && v >= 2030003)
                    offer(index, {3}, true);
                else
                    offerRange(index, 0, v >= 2000402 ? 3 : 1, true);
                return CAP_PRESENT_LISTED;
            }
            if (!(x.Is((c - 2) / 2, CAP_CARD_DIGILINK) && v >= 2020003))
                return CAP_ABSENT;
            if (!x.lyra)
                offerRange(index, 0, 4, true);
            else if (v >= 2030003 && v < 2030103)
                offer(index, {4}, true);
            else
                offer(index, {3, 4}, true);
            return CAP_PRESENT_LISTED;
        case kPidPhdInputStatus:
        case kPidPhdInputRate: return present(x.Is(c / 2, CAP_CARD_DIGILINK) && v >= 2020003);

        // Network ports: 0 main, 1 and 2 the Dante module, 3 + 2k and 4 + 2k Dante card k.
        case kPidDhcpEnable:
        case kPidIpAddress:
        case kPidSubnetMask:
        case kPidGatewayAddress:
        case kPidDnsAddress:
        case kPidMacAddress:
            if (c == 0)
                return present(id != kPidDnsAddress);
            if (c <= 2)
                return present(x.danteModule && (c == 1 || v >= 1030001));
            return present(x.Is((c - 3) / 2, CAP_CARD_DANTE) && v >= 2010005);

        // Dante interfaces: 0 the module, 1 + k card k.
        case kPidDanteName:
        case kPidDanteSwitchMode:
        case kPidDanteLock:
        case kPidDdmEnrollment:
        case kPidDdmConnection:
        case kPidDdmPolicy:
            if (c == 0) {
                if (!x.danteModule)
                    return CAP_ABSENT;
                if (id == kPidDanteName)
                    return CAP_PRESENT;
                if (id == kPidDanteSwitchMode)
                    return present(v >= 1030001);
                return present(v >= 2000710 && x.danteFw >= 40101);
            }
            return present(x.Is(c - 1, CAP_CARD_DANTE) && v >= 2010005);
        case kPidDanteSrControl:
            if (c == 0)
                return present(x.danteModule && v >= 1020017);
            return present(x.Is(c - 1, CAP_CARD_DANTE) && v >= 2010008);
        case kPidDanteSrcEnable: return present(c >= 1 && x.Is(c - 1, CAP_CARD_DANTE) && v >= 2010009);
        case kPidDanteLatency:
        case kPidDanteFpp:
        case kPidDanteMaxLatency:
        case kPidDantePrefMaster:
            if (c == 0)
                return present(x.danteModule && v >= (id == kPidDantePrefMaster ? 2000103u : 2000102u));
            return present(x.Is(c - 1, CAP_CARD_DANTE) && v >= 2010010);
        case kPidDanteIfStatus:
        case kPidDanteSrStatus:
        case kPidDanteChanCount: return present(x.Is(c, CAP_CARD_DANTE) && v >= 2010012);
        case kPidDanteRxChannels:
        case kPidDanteTxChannels:
        case kPidDanteRxFlows:
        case kPidDanteTxFlows:
            if (c == 0)
                return present(x.danteModule && v >= 2020001);
            return present(x.Is(c - 1, CAP_CARD_DANTE) && v >= 2020001);

        // Unit status.
        case kPidInputStatus:
        case kPidInputSampleRate: {
            if (id == kPidInputSampleRate && v < 2000207)
                return CAP_ABSENT;
            return present(c <= 7 || c == 10 || c == 13 || ((c == 8 || c == 9) && x.digiMain) ||
                           ((c == 11 || c == 12) && x.sfp));
        }
        case kPidPsuStatus: return present(c <= 1);
        case kPidFanStatus: return present(c <= 1 || (c == 2 && v > 1030006));
        case kPidAesChannelStatus: return present(c == 0 && v >= 1050001);
        case kPidBrantLinkSn:
        case kPidBrantLinkId:
        case kPidBrantLinkName:
        case kPidBrantLinkType:
        case kPidBrantLinkIfNo:
        case kPidBrantLinkIfLabel: return present(c <= 1 && v >= 2030703);

        // Routing matrix.
        case kPidRouteSources:
        case kPidRouteDestinations: {
            if (c != 0)
                return CAP_ABSENT;
            offer(index, {3, 24}, true);
            offer(index, {6, 7}, x.digiMain);
            offer(index, {25, 26}, x.sfp);
            offer(index, {43}, x.danteModule);
            if (id == kPidRouteSources)
                offer(index, {0}, x.Any(CAP_CARD_AD) || x.Any(CAP_CARD_AD2));
            else
                offer(index, {1}, x.Any(CAP_CARD_DA));
            offer(index, {2}, x.Any(CAP_CARD_SDI));
            for (uint32_t k = 0; k < kCards; ++k) {
                offer(index, {27 + 2 * k, 28 + 2 * k}, x.IsMadi(k) && v >= 1050216);
                offer(index, {44 + k}, x.Is(k, CAP_CARD_DANTE) && v >= 2010004);
                offer(index, {8 + 2 * k, 9 + 2 * k}, x.Is(k, CAP_CARD_DIGILINK) && v >= 2020003);
            }
            return CAP_PRESENT_LISTED;
        }
        case kPidMainIfLabel: {
            if (v < 2020006)
                return CAP_ABSENT;
            if (c == 19 || c == 20)
                return CAP_PRESENT;
            if (c <= 1)
                return present(x.digiMain);
            if (c >= 21 && c <= 24)
                return present(x.sfp);
            return present(x.HasIfLabel(c));
        }

        // Mixer and equaliser.
        case kPidSumInput:
        case kPidSumOutput:
        case kPidSumInpGain:
        case kPidSumInpMute:
        case kPidSumInpPhase: return present(c <= 255 && v >= 1040103);
        case kPidEqCrossPoint: return present(x.Is(c / 2048, CAP_CARD_VPR) && v >= 2000703);
        case kPidEqType:
        case kPidEqFrequency:
        case kPidEqQ:
        case kPidEqGain:
        case kPidEqSlope:
        case kPidEqScope:
        case kPidEqStat: return present(x.Is(c / 1024, CAP_CARD_VPR) && v >= 2000703);
        case kPidEqDelay: return present(x.Is(c / 128, CAP_CARD_VPR) && v >= 2000706);
        case kPidEqSumInp:
        case kPidEqSumOut:
        case kPidEqSumGain:
        case kPidEqSumMute:
        case kPidEqSumPhase: return present(x.Is(c / 256, CAP_CARD_VPR) && v >= 2000703);
        case kPidEqAvailable:
            if (c == 0 && anyVpr && v >= 2000703) {
                SetValue(index, 1.0f);
                return CAP_PRESENT;
            }
            return CAP_ABSENT;

        // Unit identity and features.
        case kPidInChannelName:
        case kPidOutChannelName:
        case kPidAdPresent:
        case kPidDaPresent: return CAP_PRESENT;
        case kPidDeviceType:
        case kPidModelNumber:
        case kPidSerialNumber:
        case kPidUnitId:
        case kPidUnitName: return present(c == 0);
        case kPidModuleHwStatus:
        case kPidModuleDescription:
        case kPidModuleType:
        case kPidModuleSerialNumber:
        case kPidModuleSwVersion: return CAP_PRESENT;
        case kPidPpmFeature: return present(c == 0 && v >= 1040005);
        case kPidGainSumFeature: return present(c == 0 && v >= 1040011);
        case kPidAllCardFeature: return present(c == 0 && v >= 2000304);
        default: return CAP_ABSENT;
        }
    });

    // 5. The AD/DA configuration values.
    bool ad[64];
    bool da[64];
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t k = i / 8;
        ad[i] = x.AdChan(k, i % 8);
        da[i] = x.Is(k, CAP_CARD_DA);
    }
    SetConverterConfig(ad, da);
    return true;
}
