// Capability builder of LYRAST, the compact studio unit: fixed analog and digital interfaces,
// an optional Thunderbolt module, a built-in equaliser and a front panel. Only the module and
// the firmware version change what it has.

#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/CapBuildKit.h"
#include "unit/adapter/CapRows.h"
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

constexpr CAP_LIMITS kLineClip = {.max = 24.0f, .usableMax = 24.0f};
constexpr CAP_LIMITS kLineOutput = {.min = -66.0f, .usableMin = -66.0f, .usableMax = 18.0f};
// The headphone outputs: to 16 dB on the first firmware, to 19 dB from 0.0.1.5 on.
constexpr CAP_LIMITS kHeadphoneFirst = {
    .min = -80.0f, .max = 16.0f, .usableMin = -80.0f, .usableMax = 16.0f, .def = -30.0f};
constexpr CAP_LIMITS kHeadphone = {
    .min = -80.0f, .max = 19.0f, .usableMin = -80.0f, .usableMax = 19.0f, .def = -30.0f};
constexpr CAP_LIMITS kOwnEmulation = {.def = 5.0f};
constexpr CAP_LIMITS kEqDelay = {.max = 300.0f, .usableMax = 300.0f};

const CCapTable& LyraStRows()
{
    static const CCapTable table = [] {
        const auto listed = [](uint32_t hi, std::vector<CAP_OFFER> offers) {
            return CAP_ROW{.id = 0, .hi = hi, .make = CAP_MAKE_LISTED, .offers = std::move(offers)};
        };
        const auto upTo = [](uint32_t hi) { return CAP_ROW{.id = 0, .hi = hi}; };
        const auto span = [](uint32_t lo, uint32_t hi) { return CAP_ROW{.id = 0, .lo = lo, .hi = hi}; };
        CCapTable t;
        t.Add(CapMatrixRows());

        // Analog inputs: two mic/instrument inputs, sixteen line inputs.
        CAP_ROW lines = listed(17, {{0, 0}});
        lines.lo = 2;
        CAP_ROW rest = listed(kCapNoEnd, {});
        rest.lo = 18;
        t.Each({kPidAdSource}, {listed(1, {{1, 1}}), lines, rest});
        t.Each({kPidAdInput}, {listed(1, {{1, 2}}), lines, rest});
        t.Each({kPidAdLinkMode}, {upTo(0)});
        t.Each({kPidMicGain, kPidInstGain, kPidPhantomPower}, {upTo(1)});
        t.Each({kPidPhaseInversion, kPidAdMute}, {upTo(17)});
        t.Add({{.id = kPidLineClipLevel, .lo = 2, .hi = 17, .limits = &kLineClip}});

        // Outputs: monitor pair, sixteen lines, two headphones (17 and 18).
        t.Add({{.id = kPidMaxOutputLevel, .lo = 1, .hi = 16, .limits = &kLineOutput},
               {.id = kPidMaxOutputLevel,
                .lo = 17,
                .hi = 18,
                .when = {.fwBelow = 105},
                .limits = &kHeadphoneFirst,
                .value = -30.0f},
               {.id = kPidMaxOutputLevel,
                .lo = 17,
                .hi = 18,
                .when = {.fw = 105},
                .limits = &kHeadphone,
                .value = -30.0f},
               {.id = kPidMaxOutputLevel, .hi = 0}});
        t.Each({kPidDa6dBGain}, {upTo(0)});
        t.Each({kPidDaMute, kPidDaChannelCount}, {upTo(18)});
        t.Add({{.id = kPidDaFilter, .lo = 17, .hi = 18, .when = {.fw = 1000812}}});
        t.Each({kPidDaType}, {listed(18, {})});
        t.Each({kPidDaCarrier}, {upTo(21)});
        t.Add({{.id = kPidInputAlias, .hi = 17, .make = CAP_MAKE_HOOK},
               {.id = kPidOutputAlias, .hi = 21, .make = CAP_MAKE_HOOK}});
        t.Each({kPidMainIfLabel}, {upTo(3)});

        // Clock and sync.
        t.Each({kPidSampleRate, kPidActSampleRate, kPidSyncInput}, {listed(0, {{0, 5}})});
        t.Each({kPidSyncOutput, kPidSyncInTerm, kPidDigiLinkMode, kPidExternalSync}, {upTo(0)});
        t.Each({kPidSyncPriority}, {span(1, 5)});
        t.Each({kPidSampleRateAdapt}, {listed(0, {{0, 0}, {3, 7}, {8, 8, {.need = CAP_THUNDERBOLT}}})});
        // Every instance defaults to the studio unit's own emulation.
        CAP_ROW ownEmulation = listed(1, {{5, 5}});
        ownEmulation.id = kPidPhdEmulationMode;
        ownEmulation.limits = &kOwnEmulation;
        ownEmulation.value = 5.0f;
        t.Add({ownEmulation,
               {.id = kPidPhdEmulationMode, .make = CAP_MAKE_OFF, .limits = &kOwnEmulation, .value = 5.0f}});

        // Network: the main port and the two backbone ports; the built-in Dante interface.
        t.Each({kPidDhcpEnable, kPidIpAddress, kPidSubnetMask, kPidGatewayAddress, kPidMacAddress},
               {upTo(2)});
        t.Each({kPidDanteName, kPidDanteSrControl, kPidDanteSwitchMode, kPidDanteLatency, kPidDanteFpp,
                kPidDanteMaxLatency, kPidDantePrefMaster, kPidDanteLock, kPidDdmEnrollment, kPidDdmConnection,
                kPidDdmPolicy, kPidDanteRxChannels, kPidDanteTxChannels, kPidDanteRxFlows, kPidDanteTxFlows,
                kPidSystemDelay, kPidMinSystemDelay},
               {upTo(0)});
        t.Add({{.id = kPidPcieChanCount, .hi = 0, .when = {.fw = 1000801, .need = CAP_THUNDERBOLT}}});
        t.Each({kPidInputStatus, kPidInputSampleRate},
               {upTo(4), {.id = 0, .lo = 5, .hi = 5, .when = {.need = CAP_THUNDERBOLT}}});
        t.Each({kPidFanStatus}, {upTo(1)});

        // Routing selections.
        const CAP_OFFER shared[] = {{4, 7}, {43, 43}, {52, 52, {.need = CAP_THUNDERBOLT}}};
        t.Each({kPidRouteSources}, {listed(0, {{0, 0}, shared[0], shared[1], shared[2]})});
        t.Each({kPidRouteDestinations}, {listed(0, {{1, 1}, shared[0], shared[1], shared[2]})});

        // Summing and equaliser.
        t.Each({kPidSumInput, kPidSumOutput, kPidSumInpGain, kPidSumInpMute, kPidSumInpPhase}, {upTo(255)});
        t.Each({kPidEqType, kPidEqFrequency, kPidEqQ, kPidEqGain, kPidEqSlope, kPidEqScope, kPidEqStat},
               {span(8192, 8447)});
        t.Add({{.id = kPidEqDelay, .lo = 1024, .hi = 1039, .limits = &kEqDelay},
               {.id = kPidEqAvailable, .hi = 0, .value = 1.0f}});

        // Front panel.
        t.Each({kPidSwitchState}, {upTo(12)});
        t.Each({kPidLedColour}, {upTo(41)});
        t.Each({kPidSwitchLedColour}, {upTo(10)});
        t.Each({kPidRotaryCount}, {upTo(0)});
        t.Each({kPidFrontPpmChan}, {upTo(17)});

        // Features.
        t.Each({kPidPpmFeature, kPidGainSumFeature, kPidMaster, kPidRemote}, {upTo(0)});
        t.Add(CapIdentityRows());
        t.Done();
        return t;
    }();
    return table;
}

}  // namespace

bool CKALOAdaptCore::UpdateCapsLyraSt()
{
    // 1. Slot inputs and 2. the firmware version.
    CAP_UNIT x;
    x.Set(CAP_THUNDERBOLT, SlotKind(kLstSlotThunderbolt) == BOARD_THUNDERBOLT);
    x.fw = ReadFirmware();

    // 3. Meter settings.
    SetPpmSettings(255, true);

    const CAP_MATRIX matrix = LyraStMatrix(x.Has(CAP_THUNDERBOLT));
    LimitSumInputs();

    // 4. The walk; the aliases are the unit's own panel names.
    WalkRows(LyraStRows(), x, &matrix, [this](uint32_t index, uint32_t id, uint32_t c) -> CAP_RULE {
        if (id == kPidInputAlias)
            SetText(index, c <= 1 ? CapText(L"Mic/inst %u", c + 1) : CapText(L"Line %u", c - 1));
        else if (c <= 1)
            SetText(index, c == 0 ? L"Mon L" : L"Mon R");
        else if (c <= 17)
            SetText(index, CapText(L"Line %u", c - 1));
        else
            SetText(index, CapPairText(L"Headphone", c - 18));
        return CAP_PRESENT;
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
