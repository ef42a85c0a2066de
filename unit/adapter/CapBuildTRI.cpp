// Capability builder of the modular units KALO, MIRA, TRI, QUA, QUAS and LYRA (and of any
// device type the table does not know): a main board with fixed interfaces, an optional SFP
// module with two MADI modules, an optional Dante network module and up to eight cards.
#include <cstring>
#include <initializer_list>

#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/CapBuildKit.h"
#include "unit/adapter/CapBuildModular.h"
#include "unit/adapter/KALOAdaptCore.h"

namespace {

constexpr uint32_t kSlotSfp = 1;
constexpr uint32_t kSlotCard1 = 7;
constexpr uint32_t kSlotDante = 16;
constexpr uint32_t kCards = kCapCards;
constexpr uint32_t kMatrixChannels = 2048;

// Card slot k + 1 owns 64 routing channels from 64k and 64 from 1024 + 64k.
constexpr CAP_MODULAR kTriModel = {
    .stride = 64,
    .secondBase = 1024,
    .secondStep = 64,
    .secondGate = 1050209,
    .aes = 1050212,
    .aesRate = 2000207,
    .madi = 1050216,
    .madiRate = 2000207,
    .madiDsd = 1050003,
    .sfpRedundancy = 1050214,
    .fastLink = 2030703,
    .optionModeMax = 2,
    .sdiAudioRate = 2000711,
    .digiLink = 2020003,
    .danteCard = 2010005,
    .danteSrControl = 2010008,
    .danteSrcEnable = 2010009,
    .danteLatency = 2010010,
    .danteStatus = 2010012,
    .danteFlows = 2020001,
    .eq = 2000703,
    .eqDelay = 2000706,
    .eqBuiltIn = false,
};

struct TRI_CONFIG : CAP_UNIT {
    uint32_t danteFw = 0;
    bool lyra = false;
    bool danteModule = false;
    CAP_MATRIX matrix{kMatrixChannels};
};

void BuildMatrix(TRI_CONFIG& x)
{
    const uint32_t v = x.fw;
    CAP_MATRIX& m = x.matrix;
    m.inputGains = v >= 1040007;
    m.outputGains = v >= 1040007;
    CapCardInterfaces(m, x, kTriModel);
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

    WalkCaps([&](uint32_t index, uint32_t id, uint32_t c) -> CAP_RULE {
        CAP_RULE shared;
        if (MatrixRule(x.matrix, index, id, c, shared) || ModularRule(x, kTriModel, index, id, c, shared))
            return shared;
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

        // The SFP ports' fast link (MADI is shared).
        case kPidFastLinkMode: return present(c == 0 && v >= 2030703);

        // DigiLink.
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

        // The Dante module (the cards are shared).
        case kPidDanteName: return present(x.danteModule);
        case kPidDanteSwitchMode: return present(x.danteModule && v >= 1030001);
        case kPidDanteLock:
        case kPidDdmEnrollment:
        case kPidDdmConnection:
        case kPidDdmPolicy: return present(x.danteModule && v >= 2000710 && x.danteFw >= 40101);
        case kPidDanteSrControl: return present(x.danteModule && v >= 1020017);
        case kPidDanteLatency:
        case kPidDanteFpp:
        case kPidDanteMaxLatency:
        case kPidDantePrefMaster:
            return present(x.danteModule && v >= (id == kPidDantePrefMaster ? 2000103u : 2000102u));
        case kPidDanteRxChannels:
        case kPidDanteTxChannels:
        case kPidDanteRxFlows:
        case kPidDanteTxFlows: return present(x.danteModule && v >= 2020001);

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

        // Sums (the equalisers are shared).
        case kPidSumInput:
        case kPidSumOutput:
        case kPidSumInpGain:
        case kPidSumInpMute:
        case kPidSumInpPhase: return present(c <= 255 && v >= 1040103);

        // Unit identity and features.
        case kPidInChannelName:
        case kPidOutChannelName: return CAP_PRESENT;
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
