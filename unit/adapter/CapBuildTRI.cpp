// Capability builder of the modular units KALO, MIRA, TRI, QUA, QUAS and LYRA (and of any
// device type the table does not know): a main board with fixed interfaces, an optional SFP
// module with two MADI modules, an optional Dante network module and up to eight cards.
#include <cstring>
#include <initializer_list>

#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/CapBuildKit.h"
#include "unit/adapter/CapBuildModular.h"
#include "unit/adapter/CapRows.h"
#include "unit/adapter/KALOAdaptCore.h"

namespace {

// Slot numbers are passed to SlotKind and SlotFitted; card k is read from slot kSlotCard1 + k.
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

// Carries the unit flags, the firmware and the cards of CAP_UNIT together with the 2048-channel
// matrix that BuildMatrix fills and WalkRows then reads.
struct TRI_CONFIG : CAP_UNIT {
    CAP_MATRIX matrix{kMatrixChannels};
};

// Places the card blocks first; with eight cards at 64 channels each they end at 511. The main
// board's own interfaces follow from 512 to 1007, and the cards' second blocks start at 1024, so
// none of these ranges overlap.
void BuildMatrix(TRI_CONFIG& x)
{
    const uint32_t v = x.fw;
    CAP_MATRIX& m = x.matrix;
    // Below this firmware both gain flags stay off.
    m.inputGains = v >= 1040007;
    m.outputGains = v >= 1040007;
    CapCardInterfaces(m, x, kTriModel);
    m.Interface(512, 16, 3, true, true);  // main AES/EBU
    if (x.Has(CAP_DIGI_MAIN)) {
        m.Interface(528, 32, 6, true, true);
        m.Interface(560, 32, 7, true, true);
    }
    m.Interface(592, 64, 24, true, true);  // MADI coax
    if (x.Has(CAP_SFP)) {
        m.Interface(656, 128, 25, true, true);
        m.Interface(784, 128, 26, true, true);
    }
    if (x.Has(CAP_DANTE_MODULE))
        m.Interface(912, 64, 43, true, true);
    // The sum rows in TriRows use the same firmware gate, so sum parameters and their matrix
    // channels appear together.
    if (v >= 1040103) {
        // Sum: a source with a cross point of its own.
        m.Interface(976, 32, 54, true, false, true);
        m.Types(976, 32, 54, 54);
    }
}

// The model's own rows, below the matrix and the shared card rows.
const CCapTable& TriRows()
{
    // Built once on first use and independent of any unit. Each row's firmware gate, flags and
    // card masks are checked against the unit only later, during WalkRows.
    static const CCapTable table = [] {
        const auto gate = [](uint32_t fw) { return CAP_WHEN{.fw = fw}; };
        const auto listed = [](std::vector<CAP_OFFER> offers) {
            return CAP_ROW{.id = 0, .make = CAP_MAKE_LISTED, .offers = std::move(offers)};
        };
        // An AD channel: all eight of an AD card, the first two of a two-channel one.
        const auto adChan = [](CAP_ROW r) {
            // Both rows keep per = 8; only pHi narrows the two-channel card to positions 0 and 1.
            CAP_ROW two = r;
            r.cards = kCapAd;
            r.per = 8;
            two.cards = kCapAd2;
            two.per = 8;
            two.pHi = 1;
            return std::vector<CAP_ROW>{r, two};
        };
        // A row holding only instance 0.
        const CAP_ROW first = {.id = 0, .hi = 0};
        CCapTable t;
        t.Add(CapMatrixRows()).Add(CapModularRows(kTriModel));

        // Converter cards.
        t.Each({kPidAdSource, kPidAdInput}, adChan(listed({{0, 1}})));
        t.Each({kPidMicGain, kPidPhantomPower, kPidPhaseInversion, kPidAdMute, kPidLineClipLevel,
                kPidAdSignal, kPidAdOverload},
               adChan({.id = 0}));
        t.Each({kPidAdBoardType}, {{.id = 0, .when = gate(1030004), .cards = kCapAnyAd}});
        t.Each({kPidAdGroup}, adChan({.id = 0, .when = gate(2040403)}));
        t.Each({kPidAdGroupGain, kPidAdGroupMute}, {{.id = 0, .when = gate(2040403)}});
        t.Each({kPidMaxOutputLevel, kPidDaMute, kPidDaChannelCount, kPidDaType, kPidDaSignal, kPidDaOverload,
                kPidDaCarrier},
               {{.id = 0, .cards = kCapDa, .per = 8}});

        // Clock and sync.
        t.Each({kPidSampleRate, kPidActSampleRate, kPidSyncInTerm, kPidExternalSync, kPidSystemDelay,
                kPidMinSystemDelay},
               {first});
        // These module offers are appended to both the sync input list and the rate adaption list,
        // after each list's fixed offers.
        const std::vector<CAP_OFFER> syncModules = {
            {15, 16, {.need = CAP_SFP}},
            {17, 17, {.need = CAP_DANTE_MODULE}},
            {18, 18, gate(2010013), kCapDante, 1},
        };
        CAP_ROW syncInput = listed({{0, 11}, {14, 14}});
        syncInput.hi = 0;
        syncInput.offers.insert(syncInput.offers.end(), syncModules.begin(), syncModules.end());
        CAP_ROW rateAdapt = listed({{0, 0}, {2, 2}, {14, 14}, {4, 11}, {12, 13, {.need = CAP_DIGI_MAIN}}});
        rateAdapt.hi = 0;
        rateAdapt.offers.insert(rateAdapt.offers.end(), syncModules.begin(), syncModules.end());
        // The DigiLink card offer is added only to rate adaption, so value 18 appears there for a
        // Dante card (from 2010013) or a DigiLink card (from 2020003), but in sync input only for
        // a Dante card.
        rateAdapt.offers.push_back({18, 18, gate(2020003), kCapDigiLink, 1});
        t.Each({kPidSyncInput}, {syncInput}).Each({kPidSampleRateAdapt}, {rateAdapt});
        t.Each({kPidSyncOutput}, {{.id = 0, .hi = 0, .when = gate(1020016)}});
        // Instances 12 and 13 get no sync priority row.
        t.Each({kPidSyncPriority}, {{.id = 0, .lo = 1, .hi = 11},
                                    {.id = 0, .lo = 14, .hi = 17},
                                    {.id = 0, .lo = 18, .hi = 25, .when = gate(2010013)}});

        // The SFP ports' fast link (MADI is shared).
        t.Each({kPidFastLinkMode}, {{.id = 0, .hi = 0, .when = gate(2030703)}});

        // DigiLink: the main pair (LYRA emulates one kind only from 2.3.0.3), card k.
        CAP_ROW phdMain = listed({{3, 3, {.fw = 2030003, .need = CAP_LYRA}},
                                  {0, 1, {.needNot = CAP_LYRA}},
                                  {0, 1, {.fwBelow = 2030003, .need = CAP_LYRA}},
                                  {2, 3, {.fw = 2000402, .needNot = CAP_LYRA}},
                                  {2, 3, {.fw = 2000402, .fwBelow = 2030003, .need = CAP_LYRA}}});
        // Instances 0 and 1, present only with the DigiLink main board. Without CAP_LYRA the
        // offers are 0–1, plus 2–3 from 2000402. With CAP_LYRA the same holds below 2030003, and
        // from 2030003 only 3 is offered. For example, a LYRA on 2000402 offers 0–3, and on
        // 2030003 it offers 3.
        phdMain.hi = 1;
        phdMain.when = {.need = CAP_DIGI_MAIN};
        CAP_ROW phdCard = listed({{0, 4, {.needNot = CAP_LYRA}},
                                  {4, 4, {.fw = 2030003, .fwBelow = 2030103, .need = CAP_LYRA}},
                                  {3, 4, {.fwBelow = 2030003, .need = CAP_LYRA}},
                                  {3, 4, {.fw = 2030103, .need = CAP_LYRA}}});
        // Two instances per DigiLink card from instance 2. Without CAP_LYRA the offers are 0–4. A
        // LYRA offers only 4 between 2030003 and 2030103, and 3–4 below and above that window.
        phdCard.lo = 2;
        phdCard.when = gate(2020003);
        phdCard.cards = kCapDigiLink;
        phdCard.per = 2;
        t.Each({kPidPhdEmulationMode}, {phdMain, phdCard});

        // Network ports: 0 main, 1 and 2 the Dante module, 3 + 2k and 4 + 2k Dante card k.
        const std::vector<CAP_ROW> modulePorts = {
            {.id = 0, .lo = 1, .hi = 1, .when = {.need = CAP_DANTE_MODULE}},
            {.id = 0, .lo = 2, .hi = 2, .when = {.fw = 1030001, .need = CAP_DANTE_MODULE}},
            {.id = 0, .lo = 3, .when = gate(2010005), .cards = kCapDante, .per = 2},
        };
        // Port 0 gets no DNS address row, while the module and card ports in modulePorts do.
        t.Each({kPidDhcpEnable, kPidIpAddress, kPidSubnetMask, kPidGatewayAddress, kPidMacAddress}, {first});
        t.Each({kPidDhcpEnable, kPidIpAddress, kPidSubnetMask, kPidGatewayAddress, kPidMacAddress,
                kPidDnsAddress},
               modulePorts);

        // The Dante module (the cards are shared).
        const auto module = [](uint32_t fw, uint32_t need = 0) {
            // The extra need is ORed with CAP_DANTE_MODULE, so the DDM rows require both the
            // module and the DDM flag.
            return CAP_ROW{.id = 0, .hi = 0, .when = {.fw = fw, .need = CAP_DANTE_MODULE | need}};
        };
        t.Each({kPidDanteName}, {module(0)});
        t.Each({kPidDanteSwitchMode}, {module(1030001)});
        t.Each({kPidDanteLock, kPidDdmEnrollment, kPidDdmConnection, kPidDdmPolicy},
               {module(2000710, CAP_DANTE_DDM)});
        t.Each({kPidDanteSrControl}, {module(1020017)});
        t.Each({kPidDanteLatency, kPidDanteFpp, kPidDanteMaxLatency}, {module(2000102)});
        t.Each({kPidDantePrefMaster}, {module(2000103)});
        t.Each({kPidDanteRxChannels, kPidDanteTxChannels, kPidDanteRxFlows, kPidDanteTxFlows},
               {module(2020001)});

        // Unit status.
        for (uint32_t fw : {0u, 2000207u})
            t.Each({fw == 0 ? kPidInputStatus : kPidInputSampleRate},
                   {{.id = 0, .hi = 7, .when = gate(fw)},
                    {.id = 0, .lo = 10, .hi = 10, .when = gate(fw)},
                    {.id = 0, .lo = 13, .hi = 13, .when = gate(fw)},
                    {.id = 0, .lo = 8, .hi = 9, .when = {.fw = fw, .need = CAP_DIGI_MAIN}},
                    {.id = 0, .lo = 11, .hi = 12, .when = {.fw = fw, .need = CAP_SFP}}});
        // Two power supply instances on every firmware.
        t.Each({kPidPsuStatus}, {{.id = 0, .hi = 1}});
        // A third fan instance from 1030007.
        t.Each({kPidFanStatus}, {{.id = 0, .hi = 1}, {.id = 0, .lo = 2, .hi = 2, .when = gate(1030007)}});
        t.Each({kPidAesChannelStatus}, {{.id = 0, .hi = 0, .when = gate(1050001)}});
        t.Each({kPidBrantLinkSn, kPidBrantLinkId, kPidBrantLinkName, kPidBrantLinkType, kPidBrantLinkIfNo,
                kPidBrantLinkIfLabel},
               {{.id = 0, .hi = 1, .when = gate(2030703)}});

        // Routing matrix.
        const std::vector<CAP_OFFER> routes = {
            {3, 3},
            {24, 24},
            {6, 7, {.need = CAP_DIGI_MAIN}},
            {25, 26, {.need = CAP_SFP}},
            {43, 43, {.need = CAP_DANTE_MODULE}},
            {2, 2, {.anyCard = kCapSdi}},
            {27, 28, gate(1050216), kCapMadi, 2},
            {44, 44, gate(2010004), kCapDante, 1},
            {8, 9, gate(2020003), kCapDigiLink, 2},
        };
        // Sources and destinations share the main-board and card offers. Sources add type 0 for
        // any AD card and destinations type 1 for any DA card, the types that CapCardInterfaces
        // gives AD inputs and DA outputs.
        CAP_ROW sources = listed(routes);
        sources.hi = 0;
        sources.offers.push_back({0, 0, {.anyCard = kCapAnyAd}});
        CAP_ROW destinations = listed(routes);
        destinations.hi = 0;
        destinations.offers.push_back({1, 1, {.anyCard = kCapDa}});
        t.Each({kPidRouteSources}, {sources}).Each({kPidRouteDestinations}, {destinations});
        t.Each({kPidMainIfLabel},
               {{.id = 0, .lo = 19, .hi = 20, .when = gate(2020006)},
                {.id = 0, .hi = 1, .when = {.fw = 2020006, .need = CAP_DIGI_MAIN}},
                {.id = 0, .lo = 21, .hi = 24, .when = {.fw = 2020006, .need = CAP_SFP}},
                {.id = 0, .lo = 2, .hi = 17, .when = gate(2020006), .cards = kCapDigiLink, .per = 2},
                {.id = 0, .lo = 25, .hi = 56, .when = gate(2020006), .cards = kCapMadi, .per = 4},
                {.id = 0, .lo = 58, .hi = 73, .when = gate(2020006), .cards = kCapSdi, .per = 2}});

        // Sums (the equalisers are shared).
        t.Each({kPidSumInput, kPidSumOutput, kPidSumInpGain, kPidSumInpMute, kPidSumInpPhase},
               {{.id = 0, .hi = 255, .when = gate(1040103)}});

        // Unit identity and features.
        t.Each({kPidInChannelName, kPidOutChannelName}, {{.id = 0}});
        // These feature flags each exist only from their firmware gate on.
        t.Each({kPidPpmFeature}, {{.id = 0, .hi = 0, .when = gate(1040005)}});
        t.Each({kPidGainSumFeature}, {{.id = 0, .hi = 0, .when = gate(1040011)}});
        t.Each({kPidAllCardFeature}, {{.id = 0, .hi = 0, .when = gate(2000304)}});
        t.Done();
        return t;
    }();
    return table;
}

}  // namespace

// The order matters: flags, firmware and cards must be set before BuildMatrix reads them. The
// matrix must exist before WalkRows, which receives it, and the converter arrays read the same
// cards afterwards.
bool CKALOAdaptCore::UpdateCapsTRI()
{
    // The configuration with its channel table (UpdateCaps catches a failed allocation).
    TRI_CONFIG x;

    // 1. Slot inputs and 2. the firmware version.
    x.fw = ReadFirmware();
    // CAP_LYRA only selects the LYRA-specific emulation offers in TriRows.
    x.Set(CAP_LYRA, DevTypeIsOneOf(m_DeviceType, {DEVTYPE_LYRA}));
    x.Set(CAP_DIGI_MAIN, SlotKindAnyStatus(0) == BOARD_MAIN_KALO);
    x.Set(CAP_SFP, SlotKind(kSlotSfp) == BOARD_SFP);
    // A fitted Dante slot whose module type text is empty is treated as having no module.
    const bool danteModule = SlotFitted(kSlotDante) && !SlotText(kPidModuleType, kSlotDante).empty();
    x.Set(CAP_DANTE_MODULE, danteModule);
    if (danteModule) {
        const std::wstring danteVersion = SlotText(kPidModuleSwVersion, kSlotDante);
        // The DDM flag is set only when a module was found; otherwise it is not touched here.
        x.Set(CAP_DANTE_DDM, ExtSwVer(&danteVersion, L"swtessa") >= 40101);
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
    WalkRows(TriRows(), x, &x.matrix, nullptr);

    // 5. The AD/DA configuration values.
    bool ad[64];
    // One entry per instance i = 8k + p for eight cards of eight positions. For example, i = 19 is
    // card 2, position 3, so ad[19] is AdChan(2, 3). Every position of a DA card is marked in da.
    bool da[64];
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t k = i / 8;
        ad[i] = x.AdChan(k, i % 8);
        da[i] = x.Is(k, CAP_CARD_DA);
    }
    // Both arrays are filled for all 64 instances before this single call.
    SetConverterConfig(ad, da);
    return true;
}
