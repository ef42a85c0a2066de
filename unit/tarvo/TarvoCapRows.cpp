// The older family's capability rows and the walk that applies them.
#include "unit/tarvo/TarvoCapRows.h"

#include <algorithm>

#include "unit/tarvo/TarvoInterpret.h"

namespace {

using I = CTarvoInterpret;

// Used as the upper end of an offer or withdrawal; Choose clips it to the parameter's own choice
// count, so from 0 to kAllChoices covers every choice.
constexpr uint8_t kAllChoices = 0xFF;
constexpr uint8_t kPhdDigital = 0x40;  // module 9 variants
constexpr uint8_t kPhdAdapter = 0x58;
constexpr uint8_t kAdLine = 0x12;  // AD/DD variants
constexpr uint8_t kAdMid = 0x13;
constexpr uint8_t kAdDigital = 0x14;
constexpr uint32_t kAnyAd = TvMod(3) | TvMod(4);
constexpr uint32_t kAnyDa = TvMod(12) | TvMod(13);
constexpr uint32_t kMadi = TvMod(15);

// Maps instance j to the last record of the module that carries it, or null when that module is
// absent. For example, AD pair 1 goes to module 3 and pair 2 to module 4, while AD channel 5 goes
// to module 4.
const PROP_STRUCT* OwnModule(const TV_UNIT& u, TV_OWN own, uint32_t j)
{
    switch (own) {
    case TV_OWN_PAIR_AD: return j < 2 ? u.mod[3] : u.mod[4];
    case TV_OWN_CHAN_AD: return j < 4 ? u.mod[3] : u.mod[4];
    case TV_OWN_CHAN_DA: return j <= 3 ? u.mod[12] : u.mod[13];
    default: return nullptr;
    }
}

// Sets choices from..to inclusive, stopping at the end of the choice vector. When from is greater
// than to, as in the withdrawal defaults 1 and 0, nothing is touched.
void Choose(INT_PARAM& p, uint32_t from, uint32_t to, bool on)
{
    for (uint32_t c = from; c <= to && c < p.choices.size(); ++c)
        p.choices[c] = on ? 1 : 0;
}

// Which sample-rate indices d (0..9) the unit's converters allow.
bool RateOffered(const TV_UNIT& u, uint32_t d)
{
    // Indices 0 to 3 hold on every unit, whatever converters it has.
    if (d < 4)
        return true;
    const PROP_STRUCT* m3 = u.mod[3];
    const PROP_STRUCT* m4 = u.mod[4];
    // Family 2 offers indices up to 8 only when both AD/DD modules are present and both are of the
    // Line variant.
    if (u.family == 2)
        return m3 && m4 && m3->variant == kAdLine && m4->variant == kAdLine && d < 9;
    if (u.family != 3)
        return false;
    const auto plain = [](const PROP_STRUCT* m) {
        return m && (m->variant == 0 || m->variant == 16 || m->variant == 17);
    };
    // In family 3, a plain converter in either slot limits the unit to indices 0 to 3.
    if (plain(m3) || plain(m4))
        return false;
    if ((u.modules & kAnyDa) != 0)
        return true;
    if (m3 && m3->variant != kAdMid)
        return true;
    // A first module of the mid variant caps the rates at index 5 unless the second module is of
    // another variant. A missing second module caps them the same way, and any DA module lifts the
    // cap before this point is reached.
    if (m3 && m3->variant == kAdMid)
        return (m4 && m4->variant != kAdMid) || (m4 && m4->variant == kAdMid && d < 6) || (!m4 && d <= 5);
    return false;
}

// The choice of Sample Rate, Sample Rate Mode or Audio Mode that sample-rate index d selects.
int RateTarget(uint32_t id, uint32_t d)
{
    // A worked case for d = 7 gives Sample Rate 7, no Sample Rate Mode choice (-1), and Audio Mode
    // 2. Indices 1 to 5 map to no Audio Mode choice.
    if (id == I::kSampleRate)
        return static_cast<int>(d);
    if (id == I::kSampleRateMode)
        return d < 6 ? static_cast<int>(d / 2) : -1;
    return d == 0 ? 0 : d >= 6 ? static_cast<int>(d - 5) : -1;
}

// The rates the converters allow; a choice goes when every index that leads to it lies beyond
// the limit in configuration entry 2.
void RateChoices(const TV_UNIT& u, INT_PARAM& p)
{
    // First enables every choice that an offered index reaches.
    for (uint32_t d = 0; d <= 9; ++d)
        if (RateOffered(u, d) || (p.def.id == I::kAudioMode && d == 0)) {
            const int c = RateTarget(p.def.id, d);
            if (c >= 0)
                Choose(p, static_cast<uint32_t>(c), static_cast<uint32_t>(c), true);
        }
    const CONF_ENTRY* c2 = u.conf[2];
    if (!c2)
        return;
    // Then clears each choice that no index from 0 up to min(data[0], 9) of entry 2 reaches. With
    // data[0] = 3, Sample Rate Mode keeps choices 0 and 1 (from d/2) and loses 2, while Audio Mode
    // keeps only 0.
    for (size_t c = 0; c < p.choices.size(); ++c) {
        bool reachable = false;
        for (uint32_t d = 0; d <= c2->data[0] && d <= 9; ++d)
            reachable = reachable || RateTarget(p.def.id, d) == static_cast<int>(c);
        if (!reachable)
            p.choices[c] = 0;
    }
}

// MADI inputs can be enabled only with the first AD/DD module, and only while an AD pair is on.
void MadiInsLimits(const TV_UNIT& u, INT_PARAM& p)
{
    // A MADI module without module 3 makes the inputs unusable. When configuration entry 0 exists,
    // the next line overrides this by the AD pairs' state alone.
    if ((u.modules & kMadi) != 0 && !u.mod[3])
        p.def.usableMax = 0.0f;
    if (u.conf[0])
        p.def.usableMax = u.active[0] ? p.def.max : p.def.min;
}

// Offers the single choice only when the unit has the given module.
TV_OFFER ByModule(uint8_t choice, uint8_t moduleId)
{
    return {choice, choice, {.allOf = TvMod(moduleId)}};
}

CRowTable<TV_ROW> BuildRows()
{
    // The default condition always holds: no modules are needed, module 0xFF is out of range, and
    // any firmware lies above -1.
    const TV_OFFER all = {0, kAllChoices};
    const TV_ROW always = {.id = 0, .offers = {all}};
    // Withdrawals by configuration entry code: the instance with choices from..to, or those
    // choices alone.
    const auto gone = [](uint8_t code, TV_BYTE byte, uint8_t atMost, uint8_t from = 1, uint8_t to = 0) {
        return TV_ROW{.id = 0,
                      .make = TV_MAKE_WITHDRAW,
                      .withdraw = {.code = code, .byte = byte, .atMost = atMost, .from = from, .to = to}};
    };
    const auto narrow = [](uint8_t code, TV_BYTE byte, uint8_t atMost, uint8_t from, uint8_t to) {
        return TV_ROW{
            .id = 0,
            .make = TV_MAKE_WITHDRAW,
            .withdraw = {
                .code = code, .byte = byte, .atMost = atMost, .absent = false, .from = from, .to = to}};
    };
    const TV_WHEN pairAd = {.own = TV_OWN_PAIR_AD};
    // The same pair module as pairAd, but not of the Line variant.
    const TV_WHEN pairAnalog = {.own = TV_OWN_PAIR_AD, .ownNot = {kAdLine, kTvNoVariant}};
    const TV_WHEN chanAnalog = {.own = TV_OWN_CHAN_AD, .ownNot = {kAdLine, kTvNoVariant}};
    const TV_WHEN phdDigital = {.module = 9, .variant = kPhdDigital};
    const TV_WHEN phdAdapter = {.module = 9, .variant = kPhdAdapter, .fwAbove = 210};

    CRowTable<TV_ROW> t;
    // AD/DD pairs: Line always, the microphone inputs on analog modules, and outside the KELP
    // the digital inputs of the interface modules on modules with analog and digital inputs.
    std::vector<TV_OFFER> sources = {{0, 0}, {1, 2, pairAnalog}};
    // Pairs each interface module ID with the AD/DD Source choice that selects its input.
    const struct {
        uint8_t moduleId, choice;
    } kSourceChoice[] = {{5, 3}, {6, 4}, {7, 5}, {8, 6}, {9, 7}, {10, 9}, {11, 8}, {15, 11}};
    for (const auto& s : kSourceChoice)
        sources.push_back({s.choice,
                           s.choice,
                           {.allOf = TvMod(s.moduleId),
                            .own = TV_OWN_PAIR_AD,
                            .ownNot = {kAdLine, kAdDigital},
                            .familyNot = 3}});
    // A pair switched to Line only keeps Line and the digital inputs; one switched off, nothing.
    t.Each({I::kAdddSource}, {{.id = 0, .when = pairAd, .offers = sources},
                              narrow(0, TV_BYTE_PAIR, 1, 1, 2),
                              gone(0, TV_BYTE_PAIR, 0, 0, 2)});
    // The input choices 0 and 1 exist only on analog pairs. A pair byte of at most 1 removes the
    // instance together with both choices.
    t.Each({I::kAdInput},
           {{.id = 0, .when = pairAnalog, .offers = {{0, 1}}}, gone(0, TV_BYTE_PAIR, 1, 0, 1)});
    // No offers are given, so a present Phantom instance has no choices set by these rows.
    t.Each({I::kPhantom}, {{.id = 0, .when = pairAnalog}, gone(0, TV_BYTE_PAIR, 1)});

    // AD/DD channels.
    t.Each({I::kMicGain, I::kDelay, I::kLowCut}, {{.id = 0, .when = chanAnalog}, gone(0, TV_BYTE_CHAN, 1)});
    t.Each({I::kPhase, I::kAdMute, I::kAdddSignal, I::kAdddOverload},
           {{.id = 0, .when = {.own = TV_OWN_CHAN_AD}}, gone(0, TV_BYTE_CHAN, 0)});
    // These rows follow the pattern of the digital source offers: a module other than Line or
    // Digital, outside family 3.
    t.Each({I::kDdCarrier},
           {{.id = 0, .when = {.own = TV_OWN_CHAN_AD, .ownNot = {kAdLine, kAdDigital}, .familyNot = 3}},
            gone(0, TV_BYTE_CHAN, 0)});
    // With entry 0 present and no AD pair switched on, Line Level goes absent and loses all its
    // choices.
    t.Each({I::kLineLevel}, {{.id = 0, .when = {.anyOf = kAnyAd}, .offers = {all}},
                             gone(0, TV_BYTE_ACTIVE, 0, 0, kAllChoices)});

    // DA channels; the mute from DA firmware 3.32 on, as (major, minor) pairs.
    t.Each({I::kDaSignal, I::kDaCarrier},
           {{.id = 0, .when = {.own = TV_OWN_CHAN_DA}}, gone(1, TV_BYTE_CHAN, 0)});
    // The version 3 << 8 | 32 is compared against verMajor << 8 | verMinor of the channel's DA
    // module.
    t.Each({I::kDaMute}, {{.id = 0, .when = {.own = TV_OWN_CHAN_DA, .ownVersion = 3 << 8 | 32, .family = 3}},
                          gone(1, TV_BYTE_CHAN, 0)});
    // The DA source: the AD outputs and each interface module's input; with every DA pair
    // switched off nothing, with every AD pair switched off not the AD outputs.
    const std::vector<TV_OFFER> daSources = {{0, 0, {.anyOf = kAnyAd}},
                                             ByModule(3, 5),
                                             ByModule(4, 6),
                                             ByModule(5, 7),
                                             ByModule(6, 8),
                                             ByModule(7, 9),
                                             ByModule(9, 10),
                                             ByModule(8, 11),
                                             ByModule(10, 14),
                                             ByModule(11, 15)};
    // With entry 1 present and no DA pair on, the source goes absent with choices 0 to 13 cleared.
    // With entry 0 present and no AD pair on, only choice 0 (the AD outputs) is cleared.
    t.Each({I::kDaSource}, {{.id = 0, .when = {.anyOf = kAnyDa}, .offers = daSources},
                            gone(1, TV_BYTE_ACTIVE, 0, 0, 13),
                            narrow(0, TV_BYTE_ACTIVE, 0, 0, 0)});

    // Clocks and rates.
    t.Each({I::kSampleRate, I::kSampleRateMode, I::kAudioMode},
           {{.id = 0}, {.id = 0, .make = TV_MAKE_RULE, .rule = RateChoices}});
    // Choices 0 to 2 and 5 are always offered. Choice 4 needs one of the listed interface modules
    // or the digital PHD variant, and choice 3 needs module 11.
    t.Add({{.id = I::kSyncInput,
            .offers =
                {{0, 2},
                 {5, 5},
                 {4, 4, {.anyOf = TvMod(5) | TvMod(6) | TvMod(7) | TvMod(8) | TvMod(10) | TvMod(14) | kMadi}},
                 {4, 4, phdDigital},
                 ByModule(3, 11)}},
           {.id = I::kDigInSync,
            .make = TV_MAKE_ANY,
            .offers = {ByModule(1, 5),
                       ByModule(2, 6),
                       ByModule(3, 7),
                       ByModule(4, 8),
                       {5, 5, phdDigital},
                       ByModule(7, 10),
                       ByModule(8, 14),
                       ByModule(9, 15)}},
           // Word clock at the single rate only from TARVO firmware 2.01 on.
           {.id = I::kClockOutput,
            .offers = {{0, 0}, {2, 2}, {1, 1, {.familyNot = 1}}, {1, 1, {.fwAbove = 200}}}},
           {.id = I::kSrAdapt, .when = phdAdapter, .offers = {{0, 0}, {5, 5}}},
           {.id = I::kDither, .when = {.family = 1}, .offers = {all}},
           {.id = I::kTdifMode, .when = {.allOf = TvMod(8)}, .offers = {all}}});

    // MADI and the PHD interface.
    t.Each({I::kMadiFrameRate, I::kMadiFrameUsage}, {{.id = 0, .when = {.allOf = kMadi}, .offers = {all}}});
    // Present only with MADI and an AD module; it goes absent when entry 0 exists and no AD pair
    // is on.
    t.Each({I::kMadiFirstOut},
           {{.id = 0, .when = {.anyOf = kAnyAd, .allOf = kMadi}}, gone(0, TV_BYTE_ACTIVE, 0)});
    // Presence comes from the MADI module, and the rule then adjusts the usable maximum; these
    // rows set no choices.
    t.Each({I::kMadiEnableIns},
           {{.id = 0, .when = {.allOf = kMadi}}, {.id = 0, .make = TV_MAKE_RULE, .rule = MadiInsLimits}});
    t.Each({I::kMadiFirstIn, I::kMadiRxMode},
           {{.id = 0, .when = {.anyOf = kAnyDa, .allOf = kMadi}, .offers = {all}}});
    // Module 9 with firmware above 2.10 gets all choices without becoming present. The second row
    // makes the parameter present only for the adapter variant.
    t.Add({{.id = I::kProToolsHd,
            .make = TV_MAKE_OFFERS,
            .when = {.allOf = TvMod(9), .fwAbove = 210},
            .offers = {all}},
           {.id = I::kProToolsHd, .when = phdAdapter}});

    // The unit's identity, status, configuration and event parameters.
    t.Each({I::kVideoSync, I::kFamilyId, I::kModelNumber, I::kSeriesNumber, I::kRunNumber, I::kUnitId,
            I::kUnitName, I::kDaUnlock, I::kExternalSync, I::kActSampleRate, I::kMadiChCount, I::kAdConfig,
            I::kDaConfig, I::kSrSupport, I::kPropertyEvent},
           {always});
    t.Done();
    return t;
}

}  // namespace

// Every given condition must pass, and unset fields pass by their defaults. The firmware is
// widened to 64 bits, so a unit without a processor (fw 0) still passes the default -1. With
// fwAbove = 210, fw 211 passes and 210 fails.
bool TV_WHEN::Holds(const TV_UNIT& u, uint32_t j) const
{
    if ((anyOf != 0 && (u.modules & anyOf) == 0) || (u.modules & allOf) != allOf)
        return false;
    if (own != TV_OWN_NONE) {
        const PROP_STRUCT* m = OwnModule(u, own, j);
        if (!m || m->variant == ownNot[0] || m->variant == ownNot[1] ||
            (m->verMajor << 8 | m->verMinor) < ownVersion)
            return false;
    }
    // Any module ID of 16 or more, such as the default 0xFF, skips the variant check.
    if (module < kTvModules && (!u.mod[module] || u.mod[module]->variant != variant))
        return false;
    if ((family != 0 && u.family != family) || (familyNot != 0 && u.family == familyNot))
        return false;
    return static_cast<int64_t>(u.fw) > fwAbove;
}

const CRowTable<TV_ROW>& TarvoCapRows()
{
    // Built once, on the first call; later calls share the same table.
    static const CRowTable<TV_ROW> table = BuildRows();
    return table;
}

void WalkTarvoRows(const CRowTable<TV_ROW>& rows, const TV_UNIT& u, std::vector<INT_PARAM>& params)
{
    // Rows only ever add presence and choices or take them away. Nothing here resets an instance
    // first, so the result builds on whatever state the parameter already holds.
    for (INT_PARAM& p : params) {
        const uint32_t j = p.def.channel;
        const auto [begin, end] = rows.Rows(p.def.id);
        // Rows run in their table order, so a withdrawal placed after the offers of its id can
        // undo them.
        for (const TV_ROW* r = begin; r != end; ++r) {
            switch (r->make) {
            case TV_MAKE_ON:
            case TV_MAKE_OFFERS:
                // A failing row condition leaves presence and choices untouched; it does not clear
                // them.
                if (!r->when.Holds(u, j))
                    break;
                if (r->make == TV_MAKE_ON)
                    p.present = true;
                for (const TV_OFFER& o : r->offers)
                    if (o.when.Holds(u, j))
                        Choose(p, o.from, o.to, true);
                break;
            case TV_MAKE_ANY:
                for (const TV_OFFER& o : r->offers)
                    if (o.when.Holds(u, j)) {
                        p.present = true;
                        Choose(p, o.from, o.to, true);
                    }
                break;
            case TV_MAKE_WITHDRAW: {
                const TV_WITHDRAW& w = r->withdraw;
                // Codes of 3 or more, and entries the unit lacks, withdraw nothing.
                const CONF_ENTRY* c = w.code < 3 ? u.conf[w.code] : nullptr;
                if (!c)
                    break;
                uint8_t byte = 0;
                switch (w.byte) {
                case TV_BYTE_PAIR: byte = j < 4 ? c->data[j] : 0; break;
                // The & 3 keeps the index within the four bytes. For example, channel 9 reads byte
                // 4 & 3 = 0.
                case TV_BYTE_CHAN: byte = c->data[(j / 2) & 3]; break;
                // Only codes 0 and 1 have an active flag; any other code reads as 0.
                case TV_BYTE_ACTIVE: byte = w.code < 2 && u.active[w.code] ? 1 : 0; break;
                }
                // A byte above atMost leaves the instance as it is.
                if (byte > w.atMost)
                    break;
                if (w.absent)
                    p.present = false;
                Choose(p, w.from, w.to, false);
                break;
            }
            case TV_MAKE_RULE:
                if (r->rule)
                    r->rule(u, p);
                break;
            }
        }
    }
}
