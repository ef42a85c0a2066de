// Capability builder of the larger modular units SABA, VOLHUB, NOVA, LYRAII, MIRHUB and ZENHUB:
// a main board with a built-in Dante interface, equaliser, sums and biquads and either an ADAT
// or a DigiLink pair; optional Thunderbolt and SFP modules; eight card slots, which may also
// hold the two base boards that carry the unit's own analog or AES/headphone connectors.
// Card slot k + 1 owns the 128 routing channels from 128k.

#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/CapBuildKit.h"
#include "unit/adapter/CapBuildModular.h"
#include "unit/adapter/KALOAdaptCore.h"

namespace {

constexpr uint32_t kHubSlotThunderbolt = 1;
constexpr uint32_t kHubSlotCard1 = 7;
constexpr uint32_t kHubSlotSfp = 21;
constexpr uint32_t kHubCards = kCapCards;
constexpr uint32_t kHubMatrixChannels = 4096;

// Card slot k + 1 owns the 128 routing channels from 128k; every card feature counts from the
// start.
constexpr CAP_MODULAR kVolHubModel = {
    .stride = 128,
    .secondBase = 64,
    .secondStep = 128,
    .secondGate = 0,
    .aes = 0,
    .aesRate = 0,
    .madi = 0,
    .madiRate = 0,
    .madiDsd = 0,
    .sfpRedundancy = 0,
    .fastLink = 1000303,
    .optionModeMax = 1,
    .sdiAudioRate = 0,
    .digiLink = 0,
    .danteCard = 0,
    .danteSrControl = 0,
    .danteSrcEnable = 0,
    .danteLatency = 0,
    .danteStatus = 0,
    .danteFlows = 0,
    .eq = 0,
    .eqDelay = 0,
    .eqBuiltIn = true,
};

// digiMain: the DigiLink main board; otherwise the ADAT pair.
struct VOLHUB_CONFIG : CAP_UNIT {
    bool lyraII = false;
    bool tb = false;
    VL_BOARD_KIND board[kHubCards] = {};  // as fitted, before the firmware gates (alias texts)
    CAP_MATRIX matrix{kHubMatrixChannels};

    bool AnalogIn(uint32_t k, uint32_t p) const { return Is(k, CAP_CARD_ANALOG_BASE) && p < 2; }
};

void BuildMatrix(VOLHUB_CONFIG& x)
{
    CAP_MATRIX& m = x.matrix;
    m.inputGains = false;
    m.outputGains = true;
    CapCardInterfaces(m, x, kVolHubModel);
    if (x.tb)
        m.Interface(1024, 256, 52, true, true);
    m.Interface(1280, 256, 43, true, true);  // Dante main
    m.Interface(1536, 64, 24, true, true);   // MADI coax
    if (x.sfp) {
        m.Interface(1600, 128, 25, true, true);
        m.Interface(1728, 128, 26, true, true);
    }
    if (x.digiMain) {
        m.Interface(1856, 32, 6, true, true);
        m.Interface(1888, 32, 7, true, true);
    } else {
        m.Interface(1920, 8, 4, true, true);  // ADAT
        m.Interface(1928, 8, 5, true, true);
    }
    if (x.fw >= 1000601) {
        m.Interface(1936, 2, 53, true, false);  // the two generators
        m.Types(1936, 2, 53, 53);
    }
    // From 2048 on every channel has its cross point: equaliser, sums, biquads.
    m.Interface(2048, 128, 55, true, true);
    m.Interface(2496, 64, 54, true, false, true);
    m.Types(2496, 64, 54, 54);
    m.Interface(3072, 1024, 57, true, true);
}

}  // namespace

bool CKALOAdaptCore::UpdateCapsVolHub()
{
    // The configuration with its channel table (UpdateCaps catches a failed allocation).
    VOLHUB_CONFIG x;

    // 1. Slot inputs and 2. the firmware version.
    x.fw = ReadFirmware();
    const uint32_t v = x.fw;
    x.lyraII = DevTypeIsOneOf(m_DeviceType, {DEVTYPE_LYRAII});
    x.digiMain = SlotKindAnyStatus(0) == BOARD_MAIN_LYRAII;
    x.tb = SlotKind(kHubSlotThunderbolt) == BOARD_THUNDERBOLT;
    x.sfp = SlotKind(kHubSlotSfp) == BOARD_SFP;
    for (uint32_t k = 0; k < kHubCards; ++k) {
        x.board[k] = SlotKind(kHubSlotCard1 + k);
        CAP_CARD card = CapCardOf(x.board[k], v >= 1000806, true);
        if ((card == CAP_CARD_ANALOG_BASE && v < 1000007) || (card == CAP_CARD_AES_HP_BASE && v < 1000516))
            card = CAP_CARD_NONE;
        x.card[k] = card;
    }
    BuildMatrix(x);

    // 3. Meter settings.
    SetPpmSettings(255, true);

    // Route selections offer every type present in the table but the internal blocks.
    bool srcType[kCapNoInterface] = {};
    bool dstType[kCapNoInterface] = {};
    for (const CAP_CHANNEL& ch : x.matrix.chan) {
        if (ch.source && ch.srcType >= 0 && ch.srcType < kCapNoInterface)
            srcType[ch.srcType] = true;
        if (ch.dest && ch.dstType >= 0 && ch.dstType < kCapNoInterface)
            dstType[ch.dstType] = true;
    }
    for (int internal : {54, 55, 57}) {
        srcType[internal] = false;
        dstType[internal] = false;
    }

    // 4. The walk.
    const auto present = [](bool b) { return b ? CAP_PRESENT : CAP_ABSENT; };
    const float keep = kCapKeep;
    // A headphone output: min -80, max 19, default and value -30.
    const auto headphoneLevel = [this](uint32_t index) {
        SetEntryDef(index, -80.0f, 19.0f, -80.0f, 19.0f, -30.0f);
        SetValue(index, -30.0f);
    };

    WalkCaps([&](uint32_t index, uint32_t id, uint32_t c) -> CAP_RULE {
        CAP_RULE shared;
        if (MatrixRule(x.matrix, index, id, c, shared) || ModularRule(x, kVolHubModel, index, id, c, shared))
            return shared;
        const uint32_t k8 = c / 8;
        const uint32_t p = c % 8;
        const bool adChan = x.AdChan(k8, p);
        const bool analogIn = x.AnalogIn(k8, p);
        const bool analog = x.Is(k8, CAP_CARD_ANALOG_BASE);
        const bool aesHp = x.Is(k8, CAP_CARD_AES_HP_BASE);
        const bool daCard = x.Is(k8, CAP_CARD_DA);
        switch (id) {
        // Converter cards and base boards.
        case kPidAdSource:
        case kPidAdInput:
            if (adChan)
                Offer(index, {0, 1});
            else if (analogIn)
                Offer(index, {id == kPidAdSource ? 0u : 2u, 1});
            else
                return CAP_ABSENT;
            return CAP_PRESENT_LISTED;
        case kPidMicGain:
        case kPidInstGain:
            if (analogIn) {
                if (id == kPidMicGain)
                    SetEntryDef(index, keep, keep, keep, 69.0f, keep);
                else
                    SetEntryDef(index, keep, keep, -15.0f, 69.0f, keep);
                return CAP_PRESENT;
            }
            return present(id == kPidMicGain && adChan);
        case kPidPhantomPower:
        case kPidPhaseInversion:
        case kPidAdMute:
        case kPidAdSignal:
        case kPidAdOverload: return present(adChan || analogIn);
        case kPidLineClipLevel: return present(adChan);
        case kPidAdBoardType: return present(x.IsAd(c));
        case kPidAdGroup: return present((adChan || analogIn) && v >= 1010008);
        case kPidAdGroupGain:
        case kPidAdGroupMute: return present(v >= 1010008);
        case kPidMaxOutputLevel:
            if (analog && (p == 4 || p == 5))
                headphoneLevel(index);
            else if (aesHp && p < 2)
                headphoneLevel(index);
            return present(daCard || (analog && p < 6) || (aesHp && p < 2));
        case kPidDaMute:
        case kPidDaChannelCount:
        case kPidDaType: return present(daCard || (analog && p < 6) || (aesHp && p < 2));
        case kPidDaFilter: return present((analog && (p == 4 || p == 5)) || (aesHp && p < 2));
        case kPidDaSignal:
        case kPidDaOverload:
        case kPidDaCarrier: return present(daCard || analog || aesHp);

        // AES/EBU cards (their rows are shared).
        case kPidAesChannelStatus: return present(c == 0 && x.Any(CAP_CARD_AES));

        // Clock and sync.
        case kPidSampleRate:
        case kPidActSampleRate:
        case kPidSyncOutput:
        case kPidSyncInTerm:
        case kPidExternalSync:
        case kPidSystemDelay:
        case kPidMinSystemDelay: return present(c == 0);
        case kPidSyncInput:
        case kPidSampleRateAdapt: {
            if (c != 0)
                return CAP_ABSENT;
            const bool adapt = id == kPidSampleRateAdapt;
            Offer(index, {0, 5, 8});
            if (adapt) {
                Offer(index, {3, 4});
                Offer(index, {9}, x.tb);
            } else {
                Offer(index, {1, 2});
                Offer(index, {3, 4}, !x.digiMain);
            }
            Offer(index, {6, 7}, x.sfp);
            for (uint32_t k = 0; k < kHubCards; ++k)
                Offer(index, {10 + k}, x.Is(k, CAP_CARD_DANTE) || (adapt && x.Is(k, CAP_CARD_DIGILINK)));
            return CAP_PRESENT_LISTED;
        }
        case kPidSyncPriority: return present((c >= 1 && c <= 8) || (c >= 10 && c <= 17));

        // DigiLink: the main board's pair, card k (the rest is shared).
        case kPidPhdEmulationMode:
            if (c <= 1) {
                if (!x.digiMain)
                    return CAP_ABSENT;
                Offer(index, {3});
                return CAP_PRESENT_LISTED;
            }
            if (!x.Is((c - 2) / 2, CAP_CARD_DIGILINK))
                return CAP_ABSENT;
            Offer(index, {3, 4});
            return CAP_PRESENT_LISTED;

        // Network ports: 0 main, 1 and 2 the backbone, 3 + 2k and 4 + 2k Dante card k.
        case kPidDhcpEnable:
        case kPidIpAddress:
        case kPidSubnetMask:
        case kPidGatewayAddress:
        case kPidMacAddress:
            if (c <= 2)
                return CAP_PRESENT;
            return present(x.Is((c - 3) / 2, CAP_CARD_DANTE));

        // The built-in Dante interface (the cards are shared).
        case kPidDanteName:
        case kPidDanteSrControl:
        case kPidDanteSwitchMode:
        case kPidDanteLatency:
        case kPidDanteFpp:
        case kPidDanteMaxLatency:
        case kPidDantePrefMaster:
        case kPidDanteLock:
        case kPidDdmEnrollment:
        case kPidDdmConnection:
        case kPidDdmPolicy:
        case kPidDanteRxChannels:
        case kPidDanteTxChannels:
        case kPidDanteRxFlows:
        case kPidDanteTxFlows: return CAP_PRESENT;

        // Modules and unit status.
        case kPidPcieChanCount: return present(c == 0 && x.tb);
        case kPidInputStatus:
        case kPidInputSampleRate:
            return present(c <= 2 || c == 5 || ((c == 3 || c == 4) && x.sfp) || (c == 6 && x.tb) ||
                           ((c == 7 || c == 8) && v >= 1000101));
        case kPidPsuStatus:
        case kPidFanStatus: return present(c <= 1);
        case kPidAdatInMode:
        case kPidAdatOutMode:
        case kPidAdatInStat: return present(c <= 1 && !x.digiMain);
        case kPidBrantLinkSn:
        case kPidBrantLinkId:
        case kPidBrantLinkName:
        case kPidBrantLinkType:
        case kPidBrantLinkIfNo:
        case kPidBrantLinkIfLabel: return present(c <= 1 && v >= 1000303);
        case kPidSineFrequency:
        case kPidSineLevel: return present(c == 0 && v >= 1000810);

        // Routing presets.
        case kPidPresetEnable:
        case kPidPresetName:
        case kPidPresetOutChan:
        case kPidPresetInName:
        case kPidPresetInChan:
        case kPidPresetActIn:
        case kPidPresetInPriority:
        case kPidPresetTrgModeIn:
        case kPidPresetTrgChanIn:
        case kPidPresetTrgInState:
        case kPidPresetActInSt:
        case kPidAe6Valid:
        case kPidPresetChannels: return present(v >= 1000701);
        case kPidPresetSort: return present(v >= 1010005);
        case kPidPresetTrgSlotIn:
            if (v < 1000701)
                return CAP_ABSENT;
            Offer(index, {0});
            for (uint32_t k = 0; k < kHubCards; ++k)
                Offer(index, {k + 1},
                      x.Is(k, CAP_CARD_SDI) || x.Is(k, CAP_CARD_AES) || x.IsMadi(k) ||
                          x.Is(k, CAP_CARD_DIGILINK));
            return CAP_PRESENT_LISTED;
        case kPidTriggerPort:
            if (c != 0 || v < 1000701)
                return CAP_ABSENT;
            Offer(index, {0, 1}, !x.lyraII);
            Offer(index, {2});
            Offer(index, {3, 4}, x.sfp);
            Offer(index, {6}, x.tb);
            Offer(index, {7, 8}, x.lyraII);
            for (uint32_t k = 0; k < kHubCards; ++k) {
                Offer(index, {9 + 8 * k, 10 + 8 * k},
                      x.Is(k, CAP_CARD_SDI) || x.IsMadi(k) || x.Is(k, CAP_CARD_DIGILINK));
                OfferRange(index, 9 + 8 * k, 16 + 8 * k, x.Is(k, CAP_CARD_AES));
            }
            return CAP_PRESENT_LISTED;

        // Routing selections, aliases and interface labels.
        case kPidRouteSources:
        case kPidRouteDestinations: {
            if (c != 0)
                return CAP_ABSENT;
            const bool* types = id == kPidRouteSources ? srcType : dstType;
            for (uint32_t t = 0; t < static_cast<uint32_t>(kCapNoInterface); ++t)
                Offer(index, {t}, types[t]);
            return CAP_PRESENT_LISTED;
        }
        case kPidInputAlias: {
            if (c == 1936 || c == 1937) {
                SetText(index, c == 1936 ? L"AE6 gen." : L"Sine gen.");
                return CAP_PRESENT;
            }
            const uint32_t k = c / 128;
            const uint32_t pos = c % 128;
            if (k >= kHubCards || pos >= 2)
                return CAP_ABSENT;
            if (x.board[k] == BOARD_ANALOG_BASE)
                SetText(index, CapText(L"Mic/inst %u", pos + 1));
            return present(x.Is(k, CAP_CARD_ANALOG_BASE));
        }
        case kPidOutputAlias: {
            const uint32_t k = c / 128;
            const uint32_t pos = c % 128;
            if (k >= kHubCards)
                return CAP_ABSENT;
            if (x.board[k] == BOARD_ANALOG_BASE && pos < 8)
                SetText(index, CapPairText(pos < 4 ? L"Monitor" : L"Headphone", pos % 4));
            else if (x.board[k] == BOARD_AES_HP_BASE && pos < 4)
                SetText(index, CapPairText(L"Headphone", pos));
            return present((x.Is(k, CAP_CARD_ANALOG_BASE) && pos < 8) ||
                           (x.Is(k, CAP_CARD_AES_HP_BASE) && pos < 4));
        }
        case kPidMainIfLabel:
            if (c <= 1 || c == 19 || c == 20)
                return CAP_PRESENT;
            if (c >= 21 && c <= 24)
                return present(x.sfp);
            return present(x.HasIfLabel(c));

        // Sums (the equalisers are shared).
        case kPidSumInput:
        case kPidSumOutput:
        case kPidSumInpGain:
        case kPidSumInpMute:
        case kPidSumInpPhase: return CAP_PRESENT;

        // Features.
        case kPidPpmFeature:
        case kPidGainSumFeature: return present(c == 0);
        default: return CAP_ABSENT;
        }
    });

    // 5. The converter configuration, per instance: inputs, outputs, and the base boards'
    // headphone outputs (a base board counts by its positions in any card slot).
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t k = i / 8;
        const uint32_t p = i % 8;
        const bool analog = x.Is(k, CAP_CARD_ANALOG_BASE);
        const bool aesHp = x.Is(k, CAP_CARD_AES_HP_BASE);
        SetReported(kPidAdPresent, i, x.AdChan(k, p) || x.AnalogIn(k, p) ? 1.0f : 0.0f);
        const bool da = x.Is(k, CAP_CARD_DA) || (analog && p < 6) || (aesHp && p < 2);
        SetReported(kPidDaPresent, i, da ? 1.0f : 0.0f);
        if ((analog && (p == 4 || p == 5)) || (aesHp && p < 2)) {
            SetReported(kPidDaChannelCount, i, 2.0f);
            SetReported(kPidDaType, i, 2.0f);
        }
    }
    return true;
}
