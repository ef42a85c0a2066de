// Capability builder of the larger modular units SABA, VOLHUB, NOVA, LYRAII, MIRHUB and ZENHUB:
// a main board with a built-in Dante interface, equaliser, sums and biquads and either an ADAT
// or a DigiLink pair; optional Thunderbolt and SFP modules; eight card slots, which may also
// hold the two base boards that carry the unit's own analog or AES/headphone connectors.
// Card slot k + 1 owns the 128 routing channels from 128k.

#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/CapBuildKit.h"
#include "unit/adapter/CapBuildModular.h"
#include "unit/adapter/CapRows.h"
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

// CAP_DIGI_MAIN: the DigiLink main board; otherwise the ADAT pair.
struct VOLHUB_CONFIG : CAP_UNIT {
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
    if (x.Has(CAP_THUNDERBOLT))
        m.Interface(1024, 256, 52, true, true);
    m.Interface(1280, 256, 43, true, true);  // Dante main
    m.Interface(1536, 64, 24, true, true);   // MADI coax
    if (x.Has(CAP_SFP)) {
        m.Interface(1600, 128, 25, true, true);
        m.Interface(1728, 128, 26, true, true);
    }
    if (x.Has(CAP_DIGI_MAIN)) {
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

// A headphone output: min -80, max 19, default and value -30.
constexpr CAP_LIMITS kHeadphoneLevel = {
    .min = -80.0f, .max = 19.0f, .usableMin = -80.0f, .usableMax = 19.0f, .def = -30.0f};
constexpr CAP_LIMITS kBaseMicGain = {.usableMax = 69.0f};
constexpr CAP_LIMITS kBaseInstGain = {.usableMin = -15.0f, .usableMax = 69.0f};

// The model's own rows, below the matrix and the shared card rows.
const CCapTable& VolHubRows()
{
    static const CCapTable table = [] {
        const auto gate = [](uint32_t fw) { return CAP_WHEN{.fw = fw}; };
        const auto listed = [](std::vector<CAP_OFFER> offers) {
            return CAP_ROW{.id = 0, .make = CAP_MAKE_LISTED, .offers = std::move(offers)};
        };
        const auto onCard = [](CAP_ROW r, uint16_t cards, uint16_t pLo = 0, uint16_t pHi = 7) {
            r.cards = cards;
            r.per = 8;
            r.pLo = pLo;
            r.pHi = pHi;
            return r;
        };
        // An AD channel (all eight of an AD card, two of a two-channel one) and a base board's
        // analog input (its first two positions).
        const auto adChan = [&](CAP_ROW r) {
            return std::vector<CAP_ROW>{onCard(r, kCapAd), onCard(r, kCapAd2, 0, 1)};
        };
        const auto analogIn = [&](CAP_ROW r) { return onCard(r, kCapAnalogBase, 0, 1); };
        const CAP_ROW first = {.id = 0, .hi = 0};
        CCapTable t;
        t.Add(CapMatrixRows()).Add(CapModularRows(kVolHubModel));

        // Converter cards and base boards.
        t.Each({kPidAdSource, kPidAdInput}, adChan(listed({{0, 1}})));
        t.Each({kPidAdSource}, {analogIn(listed({{0, 1}}))});
        t.Each({kPidAdInput}, {analogIn(listed({{1, 2}}))});
        t.Each({kPidMicGain}, {analogIn({.id = 0, .limits = &kBaseMicGain})})
            .Each({kPidMicGain}, adChan({.id = 0}));
        t.Each({kPidInstGain}, {analogIn({.id = 0, .limits = &kBaseInstGain})});
        for (uint32_t id : {kPidPhantomPower, kPidPhaseInversion, kPidAdMute, kPidAdSignal, kPidAdOverload})
            t.Each({id}, adChan({.id = 0})).Each({id}, {analogIn({.id = 0})});
        t.Each({kPidLineClipLevel}, adChan({.id = 0}));
        t.Each({kPidAdBoardType}, {{.id = 0, .cards = kCapAnyAd}});
        t.Each({kPidAdGroup}, adChan({.id = 0, .when = gate(1010008)}))
            .Each({kPidAdGroup}, {analogIn({.id = 0, .when = gate(1010008)})});
        t.Each({kPidAdGroupGain, kPidAdGroupMute}, {{.id = 0, .when = gate(1010008)}});
        // Outputs: DA cards, six of the analog base board, two of the AES/headphone base board;
        // the base boards' headphone pairs get their level range.
        const CAP_ROW headphone = {.id = 0, .limits = &kHeadphoneLevel, .value = -30.0f};
        t.Each({kPidMaxOutputLevel},
               {onCard(headphone, kCapAnalogBase, 4, 5), onCard(headphone, kCapAesHpBase, 0, 1)});
        t.Each({kPidMaxOutputLevel, kPidDaMute, kPidDaChannelCount, kPidDaType},
               {onCard({.id = 0}, kCapDa), onCard({.id = 0}, kCapAnalogBase, 0, 5),
                onCard({.id = 0}, kCapAesHpBase, 0, 1)});
        t.Each({kPidDaFilter},
               {onCard({.id = 0}, kCapAnalogBase, 4, 5), onCard({.id = 0}, kCapAesHpBase, 0, 1)});
        t.Each({kPidDaSignal, kPidDaOverload, kPidDaCarrier},
               {onCard({.id = 0}, static_cast<uint16_t>(kCapDa | kCapAnalogBase | kCapAesHpBase))});

        // AES/EBU cards (their rows are shared).
        t.Each({kPidAesChannelStatus}, {{.id = 0, .hi = 0, .when = {.anyCard = kCapAes}}});

        // Clock and sync.
        t.Each({kPidSampleRate, kPidActSampleRate, kPidSyncOutput, kPidSyncInTerm, kPidExternalSync,
                kPidSystemDelay, kPidMinSystemDelay},
               {first});
        CAP_ROW syncInput = listed({{0, 0},
                                    {5, 5},
                                    {8, 8},
                                    {1, 2},
                                    {3, 4, {.needNot = CAP_DIGI_MAIN}},
                                    {6, 7, {.need = CAP_SFP}},
                                    {10, 10, {}, kCapDante, 1}});
        syncInput.hi = 0;
        CAP_ROW rateAdapt = listed({{0, 0},
                                    {5, 5},
                                    {8, 8},
                                    {3, 4},
                                    {9, 9, {.need = CAP_THUNDERBOLT}},
                                    {6, 7, {.need = CAP_SFP}},
                                    {10, 10, {}, static_cast<uint16_t>(kCapDante | kCapDigiLink), 1}});
        rateAdapt.hi = 0;
        t.Each({kPidSyncInput}, {syncInput}).Each({kPidSampleRateAdapt}, {rateAdapt});
        t.Each({kPidSyncPriority}, {{.id = 0, .lo = 1, .hi = 8}, {.id = 0, .lo = 10, .hi = 17}});

        // DigiLink: the main board's pair, card k (the rest is shared).
        CAP_ROW phdMain = listed({{3, 3}});
        phdMain.hi = 1;
        phdMain.when = {.need = CAP_DIGI_MAIN};
        CAP_ROW phdCard = listed({{3, 4}});
        phdCard.lo = 2;
        phdCard.cards = kCapDigiLink;
        phdCard.per = 2;
        t.Each({kPidPhdEmulationMode}, {phdMain, phdCard});

        // Network ports: 0 main, 1 and 2 the backbone, 3 + 2k and 4 + 2k Dante card k.
        t.Each({kPidDhcpEnable, kPidIpAddress, kPidSubnetMask, kPidGatewayAddress, kPidMacAddress},
               {{.id = 0, .hi = 2}, {.id = 0, .lo = 3, .cards = kCapDante, .per = 2}});

        // The built-in Dante interface (the cards are shared).
        t.Each({kPidDanteName, kPidDanteSrControl, kPidDanteSwitchMode, kPidDanteLatency, kPidDanteFpp,
                kPidDanteMaxLatency, kPidDantePrefMaster, kPidDanteLock, kPidDdmEnrollment, kPidDdmConnection,
                kPidDdmPolicy, kPidDanteRxChannels, kPidDanteTxChannels, kPidDanteRxFlows, kPidDanteTxFlows},
               {first});

        // Modules and unit status.
        t.Each({kPidPcieChanCount}, {{.id = 0, .hi = 0, .when = {.need = CAP_THUNDERBOLT}}});
        t.Each({kPidInputStatus, kPidInputSampleRate},
               {{.id = 0, .hi = 2},
                {.id = 0, .lo = 5, .hi = 5},
                {.id = 0, .lo = 3, .hi = 4, .when = {.need = CAP_SFP}},
                {.id = 0, .lo = 6, .hi = 6, .when = {.need = CAP_THUNDERBOLT}},
                {.id = 0, .lo = 7, .hi = 8, .when = gate(1000101)}});
        t.Each({kPidPsuStatus, kPidFanStatus}, {{.id = 0, .hi = 1}});
        t.Each({kPidAdatInMode, kPidAdatOutMode, kPidAdatInStat},
               {{.id = 0, .hi = 1, .when = {.needNot = CAP_DIGI_MAIN}}});
        t.Each({kPidBrantLinkSn, kPidBrantLinkId, kPidBrantLinkName, kPidBrantLinkType, kPidBrantLinkIfNo,
                kPidBrantLinkIfLabel},
               {{.id = 0, .hi = 1, .when = gate(1000303)}});
        t.Each({kPidSineFrequency, kPidSineLevel}, {{.id = 0, .hi = 0, .when = gate(1000810)}});

        // Routing presets.
        t.Each({kPidPresetEnable, kPidPresetName, kPidPresetOutChan, kPidPresetInName, kPidPresetInChan,
                kPidPresetActIn, kPidPresetInPriority, kPidPresetTrgModeIn, kPidPresetTrgChanIn,
                kPidPresetTrgInState, kPidPresetActInSt, kPidAe6Valid, kPidPresetChannels},
               {{.id = 0, .when = gate(1000701)}});
        t.Each({kPidPresetSort}, {{.id = 0, .when = gate(1010005)}});
        const uint16_t triggerCards = static_cast<uint16_t>(kCapSdi | kCapMadi | kCapDigiLink);
        CAP_ROW trgSlot = listed({{0, 0}, {1, 1, {}, static_cast<uint16_t>(triggerCards | kCapAes), 1}});
        trgSlot.when = gate(1000701);
        CAP_ROW trgPort = listed({{0, 1, {.needNot = CAP_LYRA}},
                                  {2, 2},
                                  {3, 4, {.need = CAP_SFP}},
                                  {6, 6, {.need = CAP_THUNDERBOLT}},
                                  {7, 8, {.need = CAP_LYRA}},
                                  {9, 10, {}, triggerCards, 8},
                                  {9, 16, {}, kCapAes, 8}});
        trgPort.hi = 0;
        trgPort.when = gate(1000701);
        t.Each({kPidPresetTrgSlotIn}, {trgSlot}).Each({kPidTriggerPort}, {trgPort});

        // Routing selections and aliases are worked out; interface labels.
        t.Each({kPidRouteSources, kPidRouteDestinations}, {{.id = 0, .hi = 0, .make = CAP_MAKE_HOOK}});
        t.Each({kPidInputAlias, kPidOutputAlias}, {{.id = 0, .make = CAP_MAKE_HOOK}});
        t.Each({kPidMainIfLabel}, {{.id = 0, .hi = 1},
                                   {.id = 0, .lo = 19, .hi = 20},
                                   {.id = 0, .lo = 21, .hi = 24, .when = {.need = CAP_SFP}},
                                   {.id = 0, .lo = 2, .hi = 17, .cards = kCapDigiLink, .per = 2},
                                   {.id = 0, .lo = 25, .hi = 56, .cards = kCapMadi, .per = 4},
                                   {.id = 0, .lo = 58, .hi = 73, .cards = kCapSdi, .per = 2}});

        // Sums (the equalisers are shared) and features.
        t.Each({kPidSumInput, kPidSumOutput, kPidSumInpGain, kPidSumInpMute, kPidSumInpPhase}, {{.id = 0}});
        t.Each({kPidPpmFeature, kPidGainSumFeature}, {first});
        t.Done();
        return t;
    }();
    return table;
}

}  // namespace

bool CKALOAdaptCore::UpdateCapsVolHub()
{
    // The configuration with its channel table (UpdateCaps catches a failed allocation).
    VOLHUB_CONFIG x;

    // 1. Slot inputs and 2. the firmware version.
    x.fw = ReadFirmware();
    const uint32_t v = x.fw;
    x.Set(CAP_LYRA, DevTypeIsOneOf(m_DeviceType, {DEVTYPE_LYRAII}));
    x.Set(CAP_DIGI_MAIN, SlotKindAnyStatus(0) == BOARD_MAIN_LYRAII);
    x.Set(CAP_THUNDERBOLT, SlotKind(kHubSlotThunderbolt) == BOARD_THUNDERBOLT);
    x.Set(CAP_SFP, SlotKind(kHubSlotSfp) == BOARD_SFP);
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

    // 4. The walk, with the rows worked out here: route selections and the base boards' aliases
    // (named as fitted, present from their firmware gates on).
    const auto present = [](bool b) { return b ? CAP_PRESENT : CAP_ABSENT; };
    WalkRows(VolHubRows(), x, &x.matrix, [&](uint32_t index, uint32_t id, uint32_t c) -> CAP_RULE {
        switch (id) {
        case kPidRouteSources:
        case kPidRouteDestinations: {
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
