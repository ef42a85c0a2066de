// The older family's whole capability table, for each family, module set, processor firmware and
// run of configuration entries the other tests use, and on both sides of every gate: per
// internal parameter its presence, offered choices and limits; per external entry its
// definition, value and which values it takes; what the model reported to the link and the
// facade on the way. Each configuration's table is folded into one digest and compared with
// TarvoCapGuard.inc, made from the model as it was when the table came in
// (tests/support/TableGuard.h: VELMAR_TARVO_GUARD_WRITE, _DUMP and _DUMP_ALL).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TableGuard.h"
#include "tests/unit_serial/TarvoRecorders.h"
#include "unit/tarvo/TarvoAdapt.h"

namespace {

using tableguard::CDigest;
using tableguard::GUARD_ROW;

const GUARD_ROW kTarvoGuard[] = {
#include "tests/unit_serial/TarvoCapGuard.inc"
    {nullptr, 0},
};

struct FAMILY {
    const char* name;
    UNIT_IDENTITY id;
};

// TARVO, BRISA, KELP, Lotus2 (a KELP by its model byte) and two families the model does not know.
const FAMILY kFamilies[] = {
    {"tarvo", {1, 2, 3, 4}},     {"brisa", {2, 5, 1, 2}}, {"kelp", {3, 0, 1, 2}},
    {"lotus2", {3, 0x10, 1, 2}}, {"f4", {4, 0, 1, 1}},    {"f9", {9, 0, 1, 2}},
};

struct MODULE_SET {
    const char* name;
    std::vector<PROP_STRUCT> props;  // the processor's record (module 0) first, if any
};

// Variants: 0x12 a line-only AD, 0x13 and 0x14 the other AD kinds, 0, 16 and 17 the plain ones;
// module 9 (PHD) digital as 0x40, with the sample-rate adapter as 0x58; 20 is no module known.
const MODULE_SET kSets[] = {
    {"bare", {}},
    {"cpu", {Mod(0, 0, 2, 20)}},
    {"tarvo", {Mod(0, 0, 2, 20), Mod(3), Mod(8), Mod(12)}},
    {"sim", {Mod(0, 0, 4, 10), Mod(1), Mod(3, 1, 2, 5), Mod(12, 0, 3, 32)}},
    {"full",
     {Mod(0, 0, 2, 20), Mod(1), Mod(2), Mod(3), Mod(4), Mod(5), Mod(6), Mod(7), Mod(8), Mod(9, 0x40), Mod(10),
      Mod(11), Mod(12, 0, 3, 32), Mod(13, 0, 4, 10), Mod(14), Mod(15)}},
    {"phd", {Mod(0, 0, 2, 20), Mod(3), Mod(9, 0x58), Mod(12, 0, 3, 31)}},
    {"madi", {Mod(0, 0, 2, 20), Mod(3, 0x14), Mod(4, 0x12), Mod(15), Mod(13, 0, 3, 32)}},
    {"madida", {Mod(0, 0, 2, 20), Mod(4), Mod(11), Mod(12, 0, 2, 99), Mod(15)}},
    {"ad13", {Mod(0, 0, 2, 20), Mod(3, 0x13), Mod(4, 0x13), Mod(12)}},
    {"ad13solo", {Mod(0, 0, 2, 20), Mod(3, 0x13)}},
    {"plain", {Mod(0, 0, 2, 20), Mod(3, 0), Mod(4, 17), Mod(13)}},
    {"line", {Mod(0, 0, 2, 20), Mod(3, 0x12), Mod(4, 0x12)}},
    {"twice", {Mod(0, 0, 2, 20), Mod(3, 0x12), Mod(3), Mod(9, 0x40), Mod(9, 0x58), Mod(20), Mod(14)}},
};

struct RUN {
    const char* name;
    std::vector<tBytes> configs;  // configuration frames, one after the other
};

const tBytes kOff{0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
const tBytes kOn{0, 2, 2, 2, 2, 1, 1, 1, 1, 1, 2, 9, 0, 0, 0};
const tBytes kLimit{2, 2, 0, 0, 0};

const RUN kRuns[] = {
    {"none", {}},
    {"off", {kOff}},
    {"on", {kOn}},
    {"line", {{0, 1, 2, 0, 0}}},
    {"sim", {{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 1, 0, 0, 0}}},
    {"mixed", {{0, 0, 1, 2, 0, 1, 1, 0, 0, 1, 2, 5, 1, 0, 0}}},
    {"adoff", {{0, 0, 0, 0, 0, 1, 1, 1, 1, 1}}},
    {"daoff", {{0, 2, 2, 2, 2, 1, 0, 0, 0, 0}}},
    {"second", {{0, 0, 0, 2, 1, 1, 0, 0, 1, 0}}},
    {"phd", {{2, 9, 1, 0, 0}}},
    {"limit", {kLimit}},
    {"repeated", {{0, 2, 2, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0}}},
    {"off>on", {kOff, kOn}},
    {"on>empty", {kOn, {}}},
    {"limit>on>off", {kLimit, kOn, kOff}},
};

struct TARVO_CONFIG {
    std::string name;
    const FAMILY* family;
    const MODULE_SET* set;
    int fw;  // the processor's version in hundredths, -1: as the set has it
    const RUN* run;
};

std::vector<TARVO_CONFIG> Configs()
{
    std::vector<TARVO_CONFIG> out;
    const auto add = [&](const FAMILY& f, const MODULE_SET& set, int fw, const RUN& run) {
        std::string name = std::string(f.name) + "/" + set.name + "/" + run.name;
        if (fw >= 0)
            name += "/" + std::to_string(fw);
        out.push_back({name, &f, &set, fw, &run});
    };
    for (const FAMILY& f : kFamilies)
        for (const MODULE_SET& set : kSets) {
            const bool every = f.id.family == 1 || f.id.family == 3;
            for (const RUN& run : kRuns)
                if (every || run.name == std::string("none") || run.name == std::string("on") ||
                    run.name == std::string("off"))
                    add(f, set, -1, run);
        }
    // Either side of the firmware gates (2.00, 2.10 and 2.13).
    const auto named = [](const auto& rows, const std::string& name) -> const auto&
    {
        for (const auto& row : rows)
            if (row.name == name)
                return row;
        return rows[0];
    };
    for (const char* family : {"tarvo", "kelp"})
        for (int fw : {199, 200, 201, 210, 211, 213, 214})
            for (const char* set : {"full", "phd", "madi"})
                for (const char* run : {"none", "phd"})
                    add(named(kFamilies, family), named(kSets, set), fw, named(kRuns, run));
    return out;
}

// Per internal parameter: index, id, instance, presence, choices, limits. Per external entry:
// index, definition, value (or text) and what CheckCaps says of each value it may take.
void Table(CTarvoAdapt& adapt, CDigest& d)
{
    CTarvoInterpret& in = adapt.Interpreter();
    for (uint32_t i = 0; i < in.NumParams(); ++i) {
        const INT_PARAM* p = in.Param(i);
        d.Add(i);
        d.Add(p->def.id);
        d.Add(p->def.channel);
        d.Add(p->present);
        for (uint8_t c : p->choices)
            d.Add(c);
        for (float f : {p->def.min, p->def.max, p->def.usableMin, p->def.usableMax, p->def.def})
            d.Add(f);
        d.Line();
    }
    for (uint32_t e = 0; e < adapt.GetNumberParams(); ++e) {
        d.Add(e);
        PARAM_DEF def;
        const PARAM_RESULT r = adapt.GetParamDef(e, &def);
        d.Add(r);
        if (r != PR_DONE) {
            d.Line();
            continue;
        }
        d.Add(def.id);
        d.Add(def.channel);
        for (float f : {def.min, def.max, def.usableMin, def.usableMax, def.def})
            d.Add(f);
        float value = 0.0f;
        std::wstring text;
        d.Add(adapt.GetParam(e, &value, def.kind == PARAM_KIND_TEXT ? &text : nullptr));
        d.Add(value);
        if (def.kind == PARAM_KIND_ENUM || def.kind == PARAM_KIND_ONOFF)
            for (int v = static_cast<int>(def.min); v <= static_cast<int>(def.max) && v < 64; ++v)
                d.Add(adapt.CheckCaps(e, static_cast<float>(v), 0));
        else if (def.kind != PARAM_KIND_TEXT)
            d.Add(adapt.CheckCaps(e, value, 0));
        d.Add(text);
    }
}

// What the model sent and reported since the last step.
void Notes(CLinkRecorder& link, CFacadeRecorder& facade, CDigest& d)
{
    for (bool valid : link.m_vConf)
        d.Add(valid);
    d.Line();
    for (const auto& sent : link.m_vSent) {
        d.Add(static_cast<uint32_t>(sent.first));
        for (uint8_t b : sent.second)
            d.Add(b);
        d.Line();
    }
    for (const auto& [reason, index, value] : facade.m_vChanges) {
        d.Add(reason);
        d.Add(index);
        d.Add(value);
        d.Line();
    }
    link.m_vConf.clear();
    link.m_vSent.clear();
    facade.m_vChanges.clear();
}

uint64_t Build(const TARVO_CONFIG& config, std::string* text)
{
    CLinkRecorder link;
    CFacadeRecorder facade;
    CTarvoAdapt adapt;
    UNIT_IDENTITY id = config.family->id;
    CDigest d(text);
    std::vector<PROP_STRUCT> props = config.set->props;
    if (config.fw >= 0) {
        props.at(0).verMajor = static_cast<uint8_t>(config.fw / 100);
        props.at(0).verMinor = static_cast<uint8_t>(config.fw % 100);
    }
    EXPECT_TRUE(adapt.Initialize(&link, &facade, &id));
    EXPECT_TRUE(adapt.SetProperties(&id, props.data(), static_cast<uint32_t>(props.size())));
    Notes(link, facade, d);
    Table(adapt, d);
    for (tBytes frame : config.run->configs) {
        adapt.ProcessUnitData(UNIT_DATA_CONFIG, frame.data(), static_cast<uint32_t>(frame.size()));
        Notes(link, facade, d);
        Table(adapt, d);
    }
    return d.Value();
}

TEST(TarvoCapGuard, EveryFamilysTableAsItWas)
{
    static const tableguard::GUARD_FILES kFiles = {"tests/unit_serial/TarvoCapGuard.inc", "test_unit_serial"};
    tableguard::CheckConfigs("VELMAR_TARVO_GUARD", kTarvoGuard, Configs(), Build, &kFiles);
}

}  // namespace
