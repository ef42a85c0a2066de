#pragma once
// What the per-model builders share: the card slots of the modular models (their part of the
// routing matrix and their rows in the walk), under each model's firmware gates, and the
// identity and module rows of every converter. Inline: the walk asks for every entry.
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/CapBuildKit.h"
#include "unit/adapter/KALOAdaptCore.h"

inline void CapCardInterfaces(CAP_MATRIX& m, const CAP_UNIT& x, const CAP_MODULAR& model)
{
    const uint32_t v = x.fw;
    const bool second = v >= model.secondGate;
    for (uint32_t k = 0; k < kCapCards; ++k) {
        const uint32_t base = model.stride * k;
        const uint32_t other = model.secondBase + model.secondStep * k;
        const int pair = static_cast<int>(2 * k);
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
            if (v >= model.aes)
                m.Interface(base, 16, 3, true, true);
            break;
        case CAP_CARD_MADI:
        case CAP_CARD_MADI_DUAL:
            if (v >= model.madi) {
                m.Interface(base, 64, 27 + pair, true, true);
                m.Interface(other, 64, 28 + pair, true, true);
            }
            break;
        case CAP_CARD_DANTE:
            m.Interface(base, 64, static_cast<int>(44 + k), true, true);
            if (second)
                m.Interface(other, 64, static_cast<int>(44 + k), true, true);
            break;
        case CAP_CARD_DIGILINK:
            m.Interface(base, 32, 8 + pair, true, true);
            if (second)
                m.Interface(other, 32, 9 + pair, true, true);
            break;
        case CAP_CARD_VPR:
            m.Interface(base, 64, 55, true, true);
            if (second)
                m.Interface(other, 64, 55, true, true);
            break;
        case CAP_CARD_ANALOG_BASE:
            // Two inputs; eight outputs, the six without an input keep no source type.
            m.Interface(base, 8, 1, false, true);
            m.Interface(base, 2, 0, true, false);
            break;
        case CAP_CARD_AES_HP_BASE:
            m.Interface(base, 4, 1, false, true);    // headphones
            m.Interface(other, 16, 3, false, true);  // AES/EBU outputs
            break;
        default: break;
        }
    }
}

inline bool CKALOAdaptCore::ModularRule(const CAP_UNIT& x, const CAP_MODULAR& model, uint32_t index,
                                        uint32_t id, uint32_t c, CAP_RULE& rule)
{
    const uint32_t v = x.fw;
    const uint32_t k8 = c / 8;
    const auto present = [&rule](bool b) {
        rule = b ? CAP_PRESENT : CAP_ABSENT;
        return true;
    };
    // Instance 0 is the model's own Dante interface, 1 + k card k.
    const auto danteCard = [&](uint32_t gate) {
        return c != 0 && present(x.Is(c - 1, CAP_CARD_DANTE) && v >= gate);
    };
    switch (id) {
    case kPidDsdFilter: return present(x.Is(c, CAP_CARD_DA));

    // SDI cards.
    case kPidSdiEmbEna:
    case kPidSdiTxSrcRate:
    case kPidSdiInputLock:
    case kPidSdiInputFormat:
    case kPidSdiInpFrameRate: return present(x.Is(c / 2, CAP_CARD_SDI));
    case kPidSdiEmbedderMode:
    case kPidSdiRxSrcEna: return present(x.Is(k8, CAP_CARD_SDI));
    case kPidSdiAudioRate: return present(x.Is(k8, CAP_CARD_SDI) && v >= model.sdiAudioRate);
    case kPidSdiAudioStatus: return present(x.Is(c / 32, CAP_CARD_SDI));

    // AES/EBU cards.
    case kPidAesRxSrcEna:
    case kPidAesInputStatus: return present(x.Is(k8, CAP_CARD_AES) && v >= model.aes);
    case kPidAesInputRate: return present(x.Is(k8, CAP_CARD_AES) && v >= model.aesRate);

    // MADI: ports 0 (coax), 1 and 2 (the SFP modules), 3 + 2k and 4 + 2k (card k).
    case kPidMadiFrameRate:
    case kPidMadiFrameUsage:
    case kPidMadiRxMode:
    case kPidMadiChannelStatus:
    case kPidMadiDsdMode:
    case kPidMadiChannelCount: {
        const bool count = id == kPidMadiChannelCount;
        if (c <= 2) {
            const uint32_t gate = id == kPidMadiDsdMode ? model.madiDsd : count ? model.madiRate : 0;
            return present((c == 0 || x.sfp) && v >= gate);
        }
        return present(x.IsMadi((c - 3) / 2) && v >= (count ? model.madiRate : model.madi));
    }
    case kPidMadiRxSrc: return present(c >= 3 && x.IsMadi((c - 3) / 2));
    case kPidMadiTxSrc:
    case kPidMadiTxSrcRate:
        return present(c >= 3 && x.Is((c - 3) / 2, CAP_CARD_MADI_DUAL) && v >= model.madi);
    case kPidOptionMode:
        if (!(c <= 1 ? x.sfp : x.IsMadi(c - 2) && v >= model.madi))
            return present(false);
        OfferRange(index, 0, model.optionModeMax);
        Offer(index, {3}, c <= 1 && v >= model.fastLink);
        rule = CAP_PRESENT_LISTED;
        return true;
    case kPidRedundancy:
    case kPidRedundancyMode:
        if (c == 0)
            return present(x.sfp && v >= model.sfpRedundancy);
        return present(x.IsMadi(c - 1) && v >= model.madi);
    case kPidMadiInputStatus: return present(x.IsMadi(c / 2) && v >= model.madi);
    case kPidMadiInputRate: return present(x.IsMadi(c / 2) && v >= model.madiRate);
    case kPidInputActiveStatus:
        if (c <= 1)
            return present(x.sfp && v >= model.sfpRedundancy);
        return present(x.IsMadi((c - 2) / 2) && v >= model.madi);

    // DigiLink: the main board's pair, card k.
    case kPidDigiLinkMode:
        if (c == 0)
            return present(x.digiMain);
        return present(x.Is(c - 1, CAP_CARD_DIGILINK) && v >= model.digiLink);
    case kPidPhdInputStatus:
    case kPidPhdInputRate: return present(x.Is(c / 2, CAP_CARD_DIGILINK) && v >= model.digiLink);

    // Dante cards; instance 0 is left to the model.
    case kPidDanteName:
    case kPidDanteSwitchMode:
    case kPidDanteLock:
    case kPidDdmEnrollment:
    case kPidDdmConnection:
    case kPidDdmPolicy: return danteCard(model.danteCard);
    case kPidDanteSrControl: return danteCard(model.danteSrControl);
    case kPidDanteLatency:
    case kPidDanteFpp:
    case kPidDanteMaxLatency:
    case kPidDantePrefMaster: return danteCard(model.danteLatency);
    case kPidDanteRxChannels:
    case kPidDanteTxChannels:
    case kPidDanteRxFlows:
    case kPidDanteTxFlows: return danteCard(model.danteFlows);
    case kPidDanteSrcEnable:
        return present(c >= 1 && x.Is(c - 1, CAP_CARD_DANTE) && v >= model.danteSrcEnable);
    case kPidDanteIfStatus:
    case kPidDanteSrStatus:
    case kPidDanteChanCount: return present(x.Is(c, CAP_CARD_DANTE) && v >= model.danteStatus);

    // Equalisers: the main board's own block and VPR cards.
    case kPidEqCrossPoint: return present(x.Is(c / 2048, CAP_CARD_VPR) && v >= model.eq);
    case kPidEqType:
    case kPidEqFrequency:
    case kPidEqQ:
    case kPidEqGain:
    case kPidEqSlope:
    case kPidEqScope:
    case kPidEqStat:
        return present((model.eqBuiltIn && c >= 8192 && c <= 9215) ||
                       (x.Is(c / 1024, CAP_CARD_VPR) && v >= model.eq));
    case kPidEqDelay:
        return present((model.eqBuiltIn && c >= 1024 && c <= 1151) ||
                       (x.Is(c / 128, CAP_CARD_VPR) && v >= model.eqDelay));
    case kPidEqSumInp:
    case kPidEqSumOut:
    case kPidEqSumGain:
    case kPidEqSumMute:
    case kPidEqSumPhase: return present(x.Is(c / 256, CAP_CARD_VPR) && v >= model.eq);
    case kPidEqAvailable:
        if (c != 0 || !(model.eqBuiltIn || (x.Any(CAP_CARD_VPR) && v >= model.eq)))
            return present(false);
        SetValue(index, 1.0f);
        return present(true);
    default: return IdentityRule(id, c, rule);
    }
}

inline bool CKALOAdaptCore::IdentityRule(uint32_t id, uint32_t c, CAP_RULE& rule)
{
    switch (id) {
    case kPidDeviceType:
    case kPidModelNumber:
    case kPidSerialNumber:
    case kPidUnitId:
    case kPidUnitName: rule = c == 0 ? CAP_PRESENT : CAP_ABSENT; return true;
    case kPidModuleHwStatus:
    case kPidModuleDescription:
    case kPidModuleType:
    case kPidModuleSerialNumber:
    case kPidModuleSwVersion:
    case kPidAdPresent:
    case kPidDaPresent: rule = CAP_PRESENT; return true;
    default: return false;
    }
}
