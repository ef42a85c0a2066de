// Every model's whole capability table, for each card set and firmware the other tests use and
// on both sides of every firmware gate: present flags, offered indices, values, texts, limits,
// the first-index array, the meter settings and what UpdateCaps reported. Each configuration's
// table is folded into one digest and compared with CapTableGuard.inc, made from the builders
// as they were when the table came in (tests/support/TableGuard.h: the environment variables
// VELMAR_CAP_GUARD_WRITE, _DUMP and _DUMP_ALL). Each parameter id's entries, without their flat
// indices, are folded once more over every configuration (CapTableGuardIds.inc), so that a table
// that differs names the ids that moved.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/support/TableGuard.h"
#include "tests/unit_caps/TestCapsUnit.h"

namespace {

using tableguard::CDigest;
using tableguard::GUARD_ID_ROW;
using tableguard::GUARD_ROW;
using tableguard::ID_DIGESTS;

const GUARD_ROW kGuard[] = {
#include "tests/unit_caps/CapTableGuard.inc"
    {nullptr, 0},
};

const GUARD_ID_ROW kGuardIds[] = {
#include "tests/unit_caps/CapTableGuardIds.inc"
    {0, 0},
};

const tableguard::GUARD_FILES kFiles = {"tests/unit_caps/CapTableGuard.inc", "test_unit_caps"};

// Per parameter id, what Table folds of its entries, without their flat indices.
using ID_FOLD = std::map<uint32_t, CDigest>;

CDigest& Fold(ID_FOLD& ids, uint32_t id)
{
    return ids.try_emplace(id, nullptr).first->second;
}

struct FILL {
    uint32_t slot;
    VL_BOARD_KIND kind;  // BOARD_NONE: the Dante module
    const wchar_t* version;
    float status;
};

struct CARD_SET {
    const char* name;
    std::vector<FILL> fills;
};

FILL CardAt(uint32_t card, VL_BOARD_KIND kind)
{
    return {6 + card, kind, L"", 1.0f};
}

// The TRI family: main slot 0, SFP 1, cards 7 to 14, Dante module 16.
const CARD_SET kTriSets[] = {
    {"bare", {}},
    {"equipped",
     {{1, BOARD_SFP, L"", 1.0f},
      {16, BOARD_NONE, L"swtessa: 0.4.1.1", 1.0f},
      CardAt(1, BOARD_AD_MIC),
      CardAt(2, BOARD_DA),
      CardAt(3, BOARD_DANTE),
      CardAt(4, BOARD_MADI),
      CardAt(5, BOARD_VPR),
      CardAt(6, BOARD_DIGILINK)}},
    {"full",
     {{16, BOARD_NONE, L"swtessa: 0.4.1.0", 1.0f},
      CardAt(1, BOARD_AD_2CH_MIC),
      CardAt(2, BOARD_SDI),
      CardAt(3, BOARD_AES_EBU),
      CardAt(4, BOARD_MADI_DUAL_SRC),
      CardAt(5, BOARD_DANTE),
      CardAt(6, BOARD_DA),
      CardAt(7, BOARD_DIGILINK),
      CardAt(8, BOARD_VPR)}},
    {"odd",
     {{1, BOARD_SFP, L"", 1.0f},
      CardAt(1, BOARD_ANALOG_BASE),
      CardAt(2, BOARD_AES_HP_BASE),
      {9, BOARD_AD_MIC, L"", 2.0f},
      CardAt(4, BOARD_AD_MIC),
      CardAt(8, BOARD_MADI)}},
};

// The SABA group: Thunderbolt 1, cards 7 to 14, SFP 21.
const CARD_SET kHubSets[] = {
    {"bare", {}},
    {"full",
     {{1, BOARD_THUNDERBOLT, L"", 1.0f},
      {21, BOARD_SFP, L"", 1.0f},
      CardAt(1, BOARD_AD_MIC),
      CardAt(2, BOARD_DA),
      CardAt(3, BOARD_DANTE),
      CardAt(4, BOARD_MADI_DUAL_SRC),
      CardAt(5, BOARD_VPR),
      CardAt(6, BOARD_DIGILINK),
      CardAt(7, BOARD_SDI),
      CardAt(8, BOARD_AES_EBU)}},
    {"base",
     {{21, BOARD_SFP, L"", 1.0f},
      CardAt(1, BOARD_ANALOG_BASE),
      CardAt(2, BOARD_AES_HP_BASE),
      CardAt(3, BOARD_MADI),
      CardAt(4, BOARD_AD_2CH_MIC),
      CardAt(5, BOARD_DANTE)}},
    {"mixed",
     {{1, BOARD_THUNDERBOLT, L"", 1.0f},
      CardAt(1, BOARD_AES_HP_BASE),
      CardAt(2, BOARD_AES_EBU),
      CardAt(4, BOARD_ANALOG_BASE),
      CardAt(5, BOARD_MADI),
      CardAt(6, BOARD_DA)}},
};

const CARD_SET kLyraStSets[] = {
    {"bare", {}},
    {"thunderbolt", {{1, BOARD_THUNDERBOLT, L"", 1.0f}}},
};

// Every firmware gate of the builders (each version lies above the gates before it and below
// those after it).
const uint32_t kTriFirmware[] = {
    0,       1020016, 1020017, 1030001, 1030004, 1030007, 1040005, 1040007, 1040011, 1040103, 1050001,
    1050003, 1050209, 1050212, 1050214, 1050216, 2000102, 2000103, 2000207, 2000304, 2000402, 2000703,
    2000706, 2000710, 2000711, 2010004, 2010005, 2010008, 2010009, 2010010, 2010012, 2010013, 2020001,
    2020003, 2020006, 2030003, 2030103, 2030105, 2030703, 2040302, 2040403,
};
const uint32_t kHubFirmware[] = {
    0, 1000007, 1000101, 1000303, 1000516, 1000601, 1000701, 1000806, 1000810, 1010005, 1010008,
};
const uint32_t kLyraStFirmware[] = {0, 105, 1000801, 1000812};
const uint32_t kPenFirmware[] = {0, 12};

struct GUARD_CONFIG {
    std::string name;
    std::wstring type;
    VL_BOARD_KIND main;
    uint32_t fw;
    const CARD_SET* set;
    const CARD_SET* then;  // a second configuration built over the first, or null
};

std::string Narrow(const std::wstring& w)
{
    return std::string(w.begin(), w.end());
}

std::wstring FwText(uint32_t v)
{
    wchar_t text[32];
    std::swprintf(text, 32, L"%u.%u.%u.%u", v / 1000000, v / 10000 % 100, v / 100 % 100, v % 100);
    return text;
}

void Add(std::vector<GUARD_CONFIG>& out, const wchar_t* type, VL_BOARD_KIND main, uint32_t fw,
         const CARD_SET& set, const CARD_SET* then = nullptr)
{
    std::string name = Narrow(type) + "/" + BoardPart(main) + "/" + set.name;
    if (then != nullptr)
        name += std::string(">") + then->name;
    name += "/" + std::to_string(fw);
    out.push_back({name, type, main, fw, &set, then});
}

std::vector<GUARD_CONFIG> Configs()
{
    std::vector<GUARD_CONFIG> out;
    // LYRA differs from KALO in the DigiLink emulations only.
    for (uint32_t fw : kTriFirmware) {
        for (const CARD_SET& set : kTriSets)
            Add(out, L"KALO", BOARD_MAIN_KALO, fw, set);
        Add(out, L"KALO", BOARD_MAIN_KALO2, fw, kTriSets[1]);
        Add(out, L"LYRA", BOARD_MAIN_KALO, fw, kTriSets[2]);
    }
    for (const wchar_t* type : {L"MIRA", L"TRI", L"QUA", L"QUAS", L"NOSUCH"})
        for (const CARD_SET& set : kTriSets)
            Add(out, type, BOARD_MAIN_KALO, 2040403, set);
    for (uint32_t fw : kHubFirmware) {
        for (const CARD_SET& set : kHubSets)
            Add(out, L"SABA", BOARD_MAIN_SABA, fw, set);
        Add(out, L"SABA", BOARD_MAIN_LYRAII, fw, kHubSets[1]);
        Add(out, L"LYRAII", BOARD_MAIN_LYRAII, fw, kHubSets[2]);
    }
    for (const wchar_t* type : {L"VOLHUB", L"NOVA", L"MIRHUB", L"ZENHUB"})
        for (const CARD_SET& set : kHubSets)
            Add(out, type, BOARD_MAIN_SABA, 1010008, set);
    for (uint32_t fw : kLyraStFirmware)
        for (const CARD_SET& set : kLyraStSets)
            Add(out, L"LYRAST", BOARD_MAIN_LYRAST, fw, set);
    for (const wchar_t* type : {L"PEN", L"PENMOD"})
        for (uint32_t fw : kPenFirmware)
            Add(out, type, BOARD_MAIN_PEN, fw, kTriSets[0]);
    // A second run over a changed configuration: what the first run set and what it must clear.
    Add(out, L"KALO", BOARD_MAIN_KALO, 2040403, kTriSets[2], &kTriSets[0]);
    Add(out, L"KALO", BOARD_MAIN_KALO, 2040403, kTriSets[0], &kTriSets[1]);
    Add(out, L"SABA", BOARD_MAIN_SABA, 1010008, kHubSets[1], &kHubSets[2]);
    Add(out, L"NOVA", BOARD_MAIN_LYRAII, 1010008, kHubSets[2], &kHubSets[0]);
    Add(out, L"LYRAST", BOARD_MAIN_LYRAST, 1000812, kLyraStSets[1], &kLyraStSets[0]);
    return out;
}

// The slots of set, after emptying those of the set before (if any).
void Fill(SCapsRig& rig, const GUARD_CONFIG& config, const CARD_SET& set, const CARD_SET* before)
{
    if (before != nullptr)
        for (const FILL& f : before->fills)
            rig.Slot(f.slot, 0.0f, L"");
    rig.MainBoard(config.main, FwText(config.fw));
    for (const FILL& f : set.fills)
        rig.Slot(f.slot, f.status, f.kind == BOARD_NONE ? kDanteModulePartW : BoardPartW(f.kind), f.version);
}

// Per entry: index, id, instance, present, value, offered items, the definition's limits, text;
// each also into its id's fold.
void Table(SCapsRig& rig, CDigest& d, ID_FOLD& ids)
{
    CTestCapsUnit& u = *rig.unit;
    d.Add(u.FirmwareVersion());
    d.Add(u.PpmChanMax());
    d.Add(u.Ppm16Bit());
    d.Line();
    const uint32_t n = u.GetNumberParams();
    for (uint32_t i = 0; i < n; ++i) {
        const PARAM_GROUP* g = u.EntryGroup(i);
        CDigest& e = Fold(ids, g->def.id);
        d.Add(i);
        d.Add(g->def.id);
        const auto both = [&](const auto& v) {
            d.Add(v);
            e.Add(v);
        };
        both(i - g->first);
        both(u.IsPresent(i));
        both(u.Value(i));
        if (g->def.kind == PARAM_KIND_ENUM) {
            for (uint32_t w = 0; w < g->enumCount; w += 64) {
                uint64_t bits = 0;
                for (uint32_t k = w; k < g->enumCount && k < w + 64; ++k)
                    if (u.IsOffered(i, k))
                        bits |= 1ull << (k - w);
                both(bits);
            }
        }
        PARAM_DEF def;
        const PARAM_RESULT r = u.GetParamDef(i, &def);
        both(r);
        if (r == PR_DONE)
            for (float f : {def.min, def.max, def.usableMin, def.usableMax, def.def})
                both(f);
        if (g->def.kind == PARAM_KIND_TEXT)
            both(u.Text(i));
        else
            d.Line();
    }
    for (const PARAM_FST_PROTO& f : u.FirstIndices()) {
        d.Add(f.id);
        d.Add(f.first);
        d.Line();
    }
    for (const CRecordingFacade::NOTE& note : rig.facade.m_vNotes) {
        d.Add(note.reason);
        d.Add(note.index);
        d.Add(note.value);
        d.Line();
        if (const PARAM_GROUP* g = u.EntryGroup(note.index)) {
            CDigest& e = Fold(ids, g->def.id);
            e.Add(note.reason);
            e.Add(note.index - g->first);
            e.Add(note.value);
        }
    }
}

uint64_t Build(const GUARD_CONFIG& config, std::string* text, ID_DIGESTS* pIds)
{
    SCapsRig rig(config.type);
    CDigest d(text);
    ID_FOLD ids;
    Fill(rig, config, *config.set, nullptr);
    rig.unit->UpdateCaps();
    if (config.then != nullptr) {
        Table(rig, d, ids);
        rig.facade.m_vNotes.clear();
        Fill(rig, config, *config.then, config.set);
        rig.unit->UpdateCaps();
    }
    Table(rig, d, ids);
    if (pIds != nullptr)
        for (const auto& [id, e] : ids)
            (*pIds)[id] = e.Value();
    return d.Value();
}

TEST(CapTableGuard, EveryModelsTableAsItWas)
{
    tableguard::CheckConfigs("VELMAR_CAP_GUARD", kGuard, kGuardIds, Configs(), Build, &kFiles);
}

}  // namespace
