// The capability rows the models share: the routing matrix's entries, the card slots of the
// modular models under each model's gates, and the identity and module rows of every converter.
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/CapRows.h"

std::vector<CAP_ROW> CapMatrixRows()
{
    std::vector<CAP_ROW> rows;
    // Each id gets one row with no conditions and every instance, so the channel table decides
    // every matrix entry.
    for (uint32_t id :
         {kPidCrossPoint, kPidRouteSrcType, kPidRouteDestType, kPidInputLabel, kPidOutputLabel, kPidInputGain,
          kPidInputMute, kPidInputPhase, kPidOutputGain, kPidOutputMute, kPidOutputPhase})
        rows.push_back({.id = id, .make = CAP_MAKE_MATRIX});
    return rows;
}

std::vector<CAP_ROW> CapIdentityRows()
{
    CCapTable t;
    // The identity entries hold only for instance 0, and the module entries for every instance, at
    // any firmware and without any card.
    t.Each({kPidDeviceType, kPidModelNumber, kPidSerialNumber, kPidUnitId, kPidUnitName},
           {{.id = 0, .hi = 0}});
    t.Each({kPidModuleHwStatus, kPidModuleDescription, kPidModuleType, kPidModuleSerialNumber,
            kPidModuleSwVersion, kPidAdPresent, kPidDaPresent},
           {{.id = 0}});
    return t.Take();
}

// Each id's rows end in a row that holds for every instance the rows before did not (from
// instance "from" on): the card rows decide those instances, and the model's own rows of the
// id come only below it.
std::vector<CAP_ROW> CapModularRows(const CAP_MODULAR& m)
{
    // A gate only sets the lowest firmware a row counts from.
    const auto gate = [](uint32_t fw) { return CAP_WHEN{.fw = fw}; };
    // off closes an id by turning off every instance no earlier row took. offFromOne starts at
    // instance 1, so instance 0 stays open for the model's own rows added later.
    const CAP_ROW off = {.id = 0, .make = CAP_MAKE_OFF};
    const CAP_ROW offFromOne = {.id = 0, .lo = 1, .make = CAP_MAKE_OFF};
    CCapTable t;
    t.Each({kPidDsdFilter}, {{.id = 0, .cards = kCapDa}, off});

    // SDI cards.
    t.Each({kPidSdiEmbEna, kPidSdiTxSrcRate, kPidSdiInputLock, kPidSdiInputFormat, kPidSdiInpFrameRate},
           {{.id = 0, .cards = kCapSdi, .per = 2}, off});
    t.Each({kPidSdiEmbedderMode, kPidSdiRxSrcEna}, {{.id = 0, .cards = kCapSdi, .per = 8}, off});
    t.Each({kPidSdiAudioRate}, {{.id = 0, .when = gate(m.sdiAudioRate), .cards = kCapSdi, .per = 8}, off});
    t.Each({kPidSdiAudioStatus}, {{.id = 0, .cards = kCapSdi, .per = 32}, off});

    // AES/EBU cards.
    t.Each({kPidAesRxSrcEna, kPidAesInputStatus},
           {{.id = 0, .when = gate(m.aes), .cards = kCapAes, .per = 8}, off});
    t.Each({kPidAesInputRate}, {{.id = 0, .when = gate(m.aesRate), .cards = kCapAes, .per = 8}, off});

    // MADI: ports 0 (coax), 1 and 2 (the SFP modules), 3 + 2k and 4 + 2k (card k).
    const auto madiPorts = [&](uint32_t id, uint32_t fixedGate, uint32_t cardGate) {
        // Port 0 counts from fixedGate, ports 1-2 also need the SFP feature, and from port 3 two
        // instances share a card slot: 3-4 are slot 0 and 5-6 slot 1.
        t.Add({{.id = id, .hi = 0, .when = gate(fixedGate)},
               {.id = id, .lo = 1, .hi = 2, .when = {.fw = fixedGate, .need = CAP_SFP}},
               {.id = id, .lo = 3, .when = gate(cardGate), .cards = kCapMadi, .per = 2},
               {.id = id, .make = CAP_MAKE_OFF}});
    };
    for (uint32_t id : {kPidMadiFrameRate, kPidMadiFrameUsage, kPidMadiRxMode, kPidMadiChannelStatus})
        madiPorts(id, 0, m.madi);
    madiPorts(kPidMadiDsdMode, m.madiDsd, m.madi);
    madiPorts(kPidMadiChannelCount, m.madiRate, m.madiRate);
    t.Each({kPidMadiRxSrc}, {{.id = 0, .lo = 3, .cards = kCapMadi, .per = 2}, off});
    // Only dual-port MADI cards have transmit source rows, which is why the refresh code skips
    // ports 0 to 2.
    t.Each({kPidMadiTxSrc, kPidMadiTxSrcRate},
           {{.id = 0, .lo = 3, .when = gate(m.madi), .cards = kCapMadiDual, .per = 2}, off});
    // Modules 0 and 1 offer modes 0..optionModeMax, plus mode 3 from the fastLink firmware on.
    // From instance 2, a card in slot c - 2 offers the same range without mode 3.
    t.Add({{.id = kPidOptionMode,
            .hi = 1,
            .when = {.need = CAP_SFP},
            .make = CAP_MAKE_LISTED,
            .offers = {{0, m.optionModeMax}, {3, 3, gate(m.fastLink)}}},
           {.id = kPidOptionMode,
            .lo = 2,
            .when = gate(m.madi),
            .cards = kCapMadi,
            .make = CAP_MAKE_LISTED,
            .offers = {{0, m.optionModeMax}}},
           {.id = kPidOptionMode, .make = CAP_MAKE_OFF}});
    // Instance 0 serves both SFP modules, and instance 1 + k serves card slot k.
    t.Each({kPidRedundancy, kPidRedundancyMode},
           {{.id = 0, .hi = 0, .when = {.fw = m.sfpRedundancy, .need = CAP_SFP}},
            {.id = 0, .lo = 1, .when = gate(m.madi), .cards = kCapMadi},
            off});
    t.Each({kPidMadiInputStatus}, {{.id = 0, .when = gate(m.madi), .cards = kCapMadi, .per = 2}, off});
    t.Each({kPidMadiInputRate}, {{.id = 0, .when = gate(m.madiRate), .cards = kCapMadi, .per = 2}, off});
    // Instances 0-1 are the modules, and from 2 on two instances share a MADI card slot.
    t.Each({kPidInputActiveStatus}, {{.id = 0, .hi = 1, .when = {.fw = m.sfpRedundancy, .need = CAP_SFP}},
                                     {.id = 0, .lo = 2, .when = gate(m.madi), .cards = kCapMadi, .per = 2},
                                     off});

    // DigiLink: the main board's pair, card k.
    t.Each({kPidDigiLinkMode}, {{.id = 0, .hi = 0, .when = {.need = CAP_DIGI_MAIN}},
                                {.id = 0, .lo = 1, .when = gate(m.digiLink), .cards = kCapDigiLink},
                                off});
    t.Each({kPidPhdInputStatus, kPidPhdInputRate},
           {{.id = 0, .when = gate(m.digiLink), .cards = kCapDigiLink, .per = 2}, off});

    // Dante cards: instance 1 + k is card k; instance 0 is left to the model.
    const auto danteCards = [&](std::initializer_list<uint32_t> ids, uint32_t fw) {
        t.Each(ids, {{.id = 0, .lo = 1, .when = gate(fw), .cards = kCapDante}, offFromOne});
    };
    danteCards({kPidDanteName, kPidDanteSwitchMode, kPidDanteLock, kPidDdmEnrollment, kPidDdmConnection,
                kPidDdmPolicy},
               m.danteCard);
    danteCards({kPidDanteSrControl}, m.danteSrControl);
    danteCards({kPidDanteLatency, kPidDanteFpp, kPidDanteMaxLatency, kPidDantePrefMaster}, m.danteLatency);
    danteCards({kPidDanteRxChannels, kPidDanteTxChannels, kPidDanteRxFlows, kPidDanteTxFlows}, m.danteFlows);
    t.Each({kPidDanteSrcEnable},
           {{.id = 0, .lo = 1, .when = gate(m.danteSrcEnable), .cards = kCapDante}, off});
    // These status entries count card slots from instance 0, not from 1.
    t.Each({kPidDanteIfStatus, kPidDanteSrStatus, kPidDanteChanCount},
           {{.id = 0, .when = gate(m.danteStatus), .cards = kCapDante}, off});

    // Equalisers: the main board's own block and VPR cards.
    const auto builtIn = [&](uint32_t lo, uint32_t hi) {
        // Without a built-in equaliser the vector is empty and Each adds nothing for these
        // instances.
        return m.eqBuiltIn ? std::vector<CAP_ROW>{{.id = 0, .lo = lo, .hi = hi}} : std::vector<CAP_ROW>{};
    };
    t.Each({kPidEqCrossPoint}, {{.id = 0, .when = gate(m.eq), .cards = kCapVpr, .per = 2048}, off});
    for (uint32_t id :
         {kPidEqType, kPidEqFrequency, kPidEqQ, kPidEqGain, kPidEqSlope, kPidEqScope, kPidEqStat})
        t.Each({id}, builtIn(8192, 9215))
            .Each({id}, {{.id = 0, .when = gate(m.eq), .cards = kCapVpr, .per = 1024}, off});
    t.Each({kPidEqDelay}, builtIn(1024, 1151))
        .Each({kPidEqDelay}, {{.id = 0, .when = gate(m.eqDelay), .cards = kCapVpr, .per = 128}, off});
    t.Each({kPidEqSumInp, kPidEqSumOut, kPidEqSumGain, kPidEqSumMute, kPidEqSumPhase},
           {{.id = 0, .when = gate(m.eq), .cards = kCapVpr, .per = 256}, off});
    // With a built-in equaliser, EqAvailable holds at 1 on every firmware. Otherwise it needs the
    // eq firmware and a VPR card, and is off without them.
    if (m.eqBuiltIn)
        t.Add({{.id = kPidEqAvailable, .hi = 0, .value = 1.0f}});
    t.Add({{.id = kPidEqAvailable, .hi = 0, .when = {.fw = m.eq, .anyCard = kCapVpr}, .value = 1.0f},
           {.id = kPidEqAvailable, .make = CAP_MAKE_OFF}});
    t.Add(CapIdentityRows());
    return t.Take();
}
