// Capability builder of LYRAST, the compact studio unit: fixed analog and digital interfaces,
// an optional Thunderbolt module, a built-in equaliser and a front panel. Only the module and
// the firmware version change what it has.

#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/CapBuildKit.h"
#include "unit/adapter/CapBuildModular.h"
#include "unit/adapter/KALOAdaptCore.h"

namespace {

constexpr uint32_t kLstSlotThunderbolt = 1;
constexpr uint32_t kLstMatrixChannels = 2048;

CAP_MATRIX LyraStMatrix(bool thunderbolt)
{
    // Cross points belong to the sources on this model.
    CAP_MATRIX m(kLstMatrixChannels);
    m.Interface(0, 18, 0, true, false, true);  // analog inputs, and outputs of the same number
    m.Interface(0, 22, 1, false, true, true);
    m.Interface(18, 4, 1, true, false, true);  // headphones
    m.Interface(32, 8, 4, true, true, true);   // ADAT
    m.Interface(40, 8, 5, true, true, true);
    m.Interface(64, 32, 54, true, false, true);  // sums
    m.Types(64, 32, 54, 54);
    m.Interface(128, 32, 6, true, true, true);  // DigiLink
    m.Interface(160, 32, 7, true, true, true);
    m.Interface(192, 16, 55, true, true, true);  // equaliser
    m.Interface(224, 16, 56, true, true, true);  // virtual equaliser
    m.Interface(256, 64, 43, true, true, true);  // Dante
    if (thunderbolt)
        m.Interface(512, 64, 52, true, true, true);
    m.Interface(1024, 256, 57, true, true, true);  // biquads
    m.inputGains = false;
    m.outputGains = true;
    return m;
}

}  // namespace

bool CKALOAdaptCore::UpdateCapsLyraSt()
{
    // 1. Slot inputs and 2. the firmware version.
    const VL_BOARD_KIND tbKind = SlotKind(kLstSlotThunderbolt);
    const bool tb = tbKind == BOARD_THUNDERBOLT;
    const uint32_t v = ReadFirmware();

    // 3. Meter settings.
    SetPpmSettings(255, true);

    const CAP_MATRIX matrix = LyraStMatrix(tb);
    LimitSumInputs();
    const auto present = [](bool b) { return b ? CAP_PRESENT : CAP_ABSENT; };
    const float keep = kCapKeep;

    // 4. The walk.
    WalkCaps([&](uint32_t index, uint32_t id, uint32_t c) -> CAP_RULE {
        CAP_RULE shared;
        if (MatrixRule(matrix, index, id, c, shared))
            return shared;
        switch (id) {
        // Analog inputs: two mic/instrument inputs, sixteen line inputs.
        case kPidAdSource:
        case kPidAdInput:
            if (c <= 1) {
                Offer(index, {1});
                Offer(index, {2}, id == kPidAdInput);
            } else if (c <= 17)
                Offer(index, {0});
            return CAP_PRESENT_LISTED;
        case kPidAdLinkMode: return present(c == 0);
        case kPidMicGain:
        case kPidInstGain:
        case kPidPhantomPower: return present(c <= 1);
        case kPidPhaseInversion:
        case kPidAdMute: return present(c <= 17);
        case kPidLineClipLevel:
            if (c < 2 || c > 17)
                return CAP_ABSENT;
            SetEntryDef(index, keep, 24.0f, keep, 24.0f, keep);
            return CAP_PRESENT;

        // Outputs: monitor pair, sixteen lines, two headphones (17 and 18).
        case kPidMaxOutputLevel:
            if (c >= 1 && c <= 16) {
                SetEntryDef(index, -66.0f, keep, -66.0f, 18.0f, keep);
            } else if (c == 17 || c == 18) {
                const float max = v < 105 ? 16.0f : 19.0f;
                SetEntryDef(index, -80.0f, max, -80.0f, max, -30.0f);
                SetValue(index, -30.0f);
            }
            return present(c <= 18);
        case kPidDa6dBGain: return present(c == 0);
        case kPidDaMute:
        case kPidDaChannelCount: return present(c <= 18);
        case kPidDaFilter: return present((c == 17 || c == 18) && v >= 1000812);
        case kPidDaType: return c <= 18 ? CAP_PRESENT_LISTED : CAP_ABSENT;
        case kPidDaCarrier: return present(c <= 21);
        case kPidInputAlias:
            if (c > 17)
                return CAP_ABSENT;
            SetText(index, c <= 1 ? CapText(L"Mic/inst %u", c + 1) : CapText(L"Line %u", c - 1));
            return CAP_PRESENT;
        case kPidOutputAlias:
            if (c > 21)
                return CAP_ABSENT;
            if (c <= 1)
                SetText(index, c == 0 ? L"Mon L" : L"Mon R");
            else if (c <= 17)
                SetText(index, CapText(L"Line %u", c - 1));
            else
                SetText(index, CapPairText(L"Headphone", c - 18));
            return CAP_PRESENT;
        case kPidMainIfLabel: return present(c <= 3);

        // Clock and sync.
        case kPidSampleRate:
        case kPidActSampleRate:
        case kPidSyncInput:
            if (c != 0)
                return CAP_ABSENT;
            OfferRange(index, 0, 5);
            return CAP_PRESENT_LISTED;
        case kPidSyncOutput:
        case kPidSyncInTerm:
        case kPidDigiLinkMode:
        case kPidExternalSync: return present(c == 0);
        case kPidSyncPriority: return present(c >= 1 && c <= 5);
        case kPidSampleRateAdapt:
            if (c != 0)
                return CAP_ABSENT;
            Offer(index, {0});
            OfferRange(index, 3, 7);
            Offer(index, {8}, tb);
            return CAP_PRESENT_LISTED;
        case kPidPhdEmulationMode:
            // Every instance defaults to the studio unit's own emulation.
            SetEntryDef(index, keep, keep, keep, keep, 5.0f);
            SetValue(index, 5.0f);
            if (c > 1)
                return CAP_ABSENT;
            Offer(index, {5});
            return CAP_PRESENT_LISTED;

        // Network: the main port and the two backbone ports; the built-in Dante interface.
        case kPidDhcpEnable:
        case kPidIpAddress:
        case kPidSubnetMask:
        case kPidGatewayAddress:
        case kPidMacAddress: return present(c <= 2);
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
        case kPidDanteTxFlows:
        case kPidSystemDelay:
        case kPidMinSystemDelay: return present(c == 0);
        case kPidPcieChanCount: return present(c == 0 && tb && v >= 1000801);
        case kPidInputStatus:
        case kPidInputSampleRate: return present(c <= 4 || (c == 5 && tb));
        case kPidFanStatus: return present(c <= 1);

        // Routing selections.
        case kPidRouteSources:
        case kPidRouteDestinations:
            if (c != 0)
                return CAP_ABSENT;
            Offer(index, {id == kPidRouteSources ? 0u : 1u, 4, 5, 6, 7, 43});
            Offer(index, {52}, tb);
            return CAP_PRESENT_LISTED;

        // Summing and equaliser.
        case kPidSumInput:
        case kPidSumOutput:
        case kPidSumInpGain:
        case kPidSumInpMute:
        case kPidSumInpPhase: return present(c <= 255);
        case kPidEqType:
        case kPidEqFrequency:
        case kPidEqQ:
        case kPidEqGain:
        case kPidEqSlope:
        case kPidEqScope:
        case kPidEqStat: return present(c >= 8192 && c <= 8447);
        case kPidEqDelay:
            if (c < 1024 || c > 1039)
                return CAP_ABSENT;
            SetEntryDef(index, keep, 300.0f, keep, 300.0f, keep);
            return CAP_PRESENT;
        case kPidEqAvailable:
            if (c != 0)
                return CAP_ABSENT;
            SetValue(index, 1.0f);
            return CAP_PRESENT;

        // Front panel.
        case kPidSwitchState: return present(c <= 12);
        case kPidLedColour: return present(c <= 41);
        case kPidSwitchLedColour: return present(c <= 10);
        case kPidRotaryCount: return present(c == 0);
        case kPidFrontPpmChan: return present(c <= 17);

        // Features.
        case kPidPpmFeature:
        case kPidGainSumFeature:
        case kPidMaster:
        case kPidRemote: return present(c == 0);
        default: return IdentityRule(id, c, shared) ? shared : CAP_ABSENT;
        }
    });

    // 5. The converter configuration: eighteen inputs; the monitor pair, sixteen line outputs
    // and the first headphone pair (17, 18), each set in this order per instance.
    for (uint32_t i = 0; i <= 17; ++i)
        SetReported(kPidAdPresent, i, 1.0f);
    for (uint32_t i = 0; i <= 18; ++i) {
        SetReported(kPidDaPresent, i, 1.0f);
        if (i == 0 || i >= 17) {
            SetReported(kPidDaChannelCount, i, 2.0f);
            SetReported(kPidDaType, i, i == 0 ? 1.0f : 2.0f);
        }
    }
    // The walk gave the line outputs their range for the switch off; with it on they move up.
    if (Exists(kPidDa6dBGain, 0) && ValueOf(kPidDa6dBGain, 0) != 0.0f)
        UpdParamLim(IndexOf(kPidDa6dBGain, 0));
    return true;
}
