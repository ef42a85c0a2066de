// One contract for every parameter table: a network unit's and a serial unit's (each behind its
// facade), the monitor processing and the test fake. Each is reached through IVlParams only, and
// the entries a case uses are picked from the table's own definitions, never invented. Where the
// tables differ by design (the "unchanged" test, clamping a forced value, the notify flag,
// separators in texts) the case follows the table's PARAM_RULES.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/profile/model/CProfileManager.h"
#include "app/profile/processing/CMonProcProf.h"
#include "shared/ParamEngine.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlParams.h"
#include "tests/unit_serial/TarvoRecorders.h"
#include "unit/adapter/KALOAdapt.h"
#include "unit/net/IpCom.h"
#include "unit/object/VlParams.h"
#include "unit/tarvo/TarvoAdapt.h"

namespace {

// ---------------------------------------------------------------------------- the four tables

// The unit parameters the cases use on a network unit (the table's own definitions, no linked
// rules of a model): an integer, a real, an enumeration and a text.
std::vector<uint32_t> UnitIds()
{
    return {kPidUnitId, kPidMicGain, kPidAdInput, kPidInChannelName};
}

// What a network unit's table answers, and the fake with it.
struct SNetworkContract {
    static constexpr const PARAM_RULES& kRules = kNetworkParamRules;
    static constexpr bool kNotifyFlagHeard = true;
    static constexpr bool kForceNumericResends = true;
    static constexpr bool kForceResendsText = true;
    static constexpr uint32_t kUnknownId = kPidMonSpeakerLevel;
};

// A network unit as the application holds it, every entry present and every index offered (a
// unit whose capabilities allow everything); the bytes it would send are dropped.
class CNetworkTable : public SNetworkContract {
public:
    CNetworkTable() : m_IpCom(L"SABA")
    {
        m_IpCom.SetSendCallback([](const char*, int) { return VL_OK; });
        CKALOAdapt& unit = *m_IpCom.Adapter();
        for (uint32_t i = 0; i < unit.GetNumberParams(); ++i) {
            unit.SetPresent(i, true);
            unit.SetAllOffered(i, true);
        }
        // Input 0 a microphone input, so that its "Mic Gain" takes effect.
        uint32_t input = 0;
        if (Params().GetParamIndex(kPidAdInput, 0, &input) == PR_DONE)
            Params().SetParam(input, 1.0f, nullptr, 0, false, false, 0, false, false);
    }
    IVlParams& Params() { return *m_IpCom.VlParams(); }
    static std::vector<uint32_t> Ids() { return UnitIds(); }

private:
    CIpCom m_IpCom;
};

// A TARVO (firmware 2.20, one AD/DD module, one DA module, a TDIF interface) behind its facade;
// what it would send over the link is dropped.
class CSerialTable : IUnitDataCallback {
public:
    static constexpr const PARAM_RULES& kRules = kOlderParamRules;
    static constexpr bool kNotifyFlagHeard = true;
    static constexpr bool kForceNumericResends = false;  // the family has no force numeric
    static constexpr bool kForceResendsText = false;
    static constexpr uint32_t kUnknownId = kPidMonSpeakerLevel;

    CSerialTable() : m_Facade(nullptr)
    {
        std::vector<PROP_STRUCT> props = {Mod(0, 0, 2, 20), Mod(3), Mod(8), Mod(12)};
        if (m_Adapt.Initialize(this, &m_Facade, &m_Identity) &&
            m_Adapt.SetProperties(&m_Identity, props.data(), static_cast<uint32_t>(props.size())))
            m_Facade.SetAdapter(&m_Adapt, nullptr);
    }
    IVlParams& Params() { return m_Facade; }
    static std::vector<uint32_t> Ids() { return {}; }

private:
    bool SendData(UNIT_DATA_TYPES, uint8_t*, uint32_t) override { return true; }
    void ConfStat(bool) override {}

    UNIT_IDENTITY m_Identity{1, 2, 3, 4};
    CVlParams m_Facade;
    CTarvoAdapt m_Adapt;
};

// The monitor processing of a profile without units (the monitor is off).
class CMonitorTable {
public:
    static constexpr const PARAM_RULES& kRules = kMonitorParamRules;
    static constexpr bool kNotifyFlagHeard = false;  // the flag has no effect here
    static constexpr bool kForceNumericResends = true;
    static constexpr bool kForceResendsText = false;
    static constexpr uint32_t kUnknownId = kPidUnitId;

    IVlParams& Params() { return *m_Profile.GetMonProc(); }
    static std::vector<uint32_t> Ids() { return {}; }

private:
    CProfileManager m_Profile{nullptr, nullptr, [] {}, [](bool) {}};
};

// The recording fake, its rows taken from the network family's table.
class CFakeTable : public SNetworkContract {
public:
    CFakeTable()
    {
        for (uint32_t id : UnitIds())
            m_Fake.AddRow(CFakeVlParams::UnitRow(id));
    }
    IVlParams& Params() { return m_Fake; }
    static std::vector<uint32_t> Ids() { return UnitIds(); }

private:
    CFakeVlParams m_Fake;
};

// ---------------------------------------------------------------------------- the contract

struct NOTE {
    uint32_t reason;
    uint32_t index;
    float value;
    std::optional<std::wstring> text;
};

class CListener : public IVlParCallback {
public:
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override
    {
        m_vNotes.push_back({reason, index, value, text ? std::optional<std::wstring>(*text) : std::nullopt});
        return VL_OK;
    }
    // Notes of a set (reasons 0 and 4) on one entry.
    std::vector<NOTE> SetNotes(uint32_t index) const
    {
        std::vector<NOTE> out;
        for (const NOTE& n : m_vNotes)
            if (n.index == index && (n.reason == PCR_VALUE || n.reason == PCR_SET_NOTIFY))
                out.push_back(n);
        return out;
    }
    std::vector<NOTE> m_vNotes;
};

// One entry of a table that a set through the interface may change.
struct ENTRY {
    uint32_t index = 0;
    PARAM_DEF def{};
};

constexpr uint32_t kRefusedFlags =
    PARAM_FLAG_READONLY | PARAM_FLAG_UNAVAILABLE | PARAM_FLAG_NOFACADE_SET | PARAM_FLAG_HIDDEN;

template <class TTable>
class ParamTableContract : public ::testing::Test {
protected:
    ParamTableContract()
    {
        m_hWriter = P().SetVlParCallback(&m_Writer);
        m_hOther = P().SetVlParCallback(&m_Other);
    }
    ~ParamTableContract() override
    {
        P().ReleaseVlParCallback(m_hWriter);
        P().ReleaseVlParCallback(m_hOther);
    }
    IVlParams& P() { return m_Table.Params(); }
    static const PARAM_RULES& Rules() { return TTable::kRules; }

    // The first settable entry of a kind whose check accepts every value fit(def) names.
    std::optional<ENTRY> Find(std::function<bool(const PARAM_DEF&)> kind,
                              std::function<std::vector<float>(const PARAM_DEF&)> values = {})
    {
        const std::vector<uint32_t> ids = TTable::Ids();
        for (uint32_t i = 0; i < P().GetNumberParams(); ++i) {
            PARAM_DEF def;
            if (P().GetParamDef(i, &def) != PR_DONE || (def.flags & kRefusedFlags) || !kind(def))
                continue;
            if (!ids.empty() && std::find(ids.begin(), ids.end(), def.id) == ids.end())
                continue;
            bool fits = P().CheckCaps(i, def.def, 0) == PR_DONE;
            for (float v : values ? values(def) : std::vector<float>())
                fits = fits && P().CheckCaps(i, v, 0) == PR_DONE;
            if (fits)
                return ENTRY{i, def};
        }
        return std::nullopt;
    }
    // A whole number w with w + 1 inside the usable range.
    static float Whole(const PARAM_DEF& def) { return std::ceil(def.usableMin); }
    // A real inside the usable range, a quarter up, in hundredths, with room for half a unit.
    static float Real(const PARAM_DEF& def)
    {
        return std::round((def.usableMin + (def.usableMax - def.usableMin) * 0.25f) * 100.0f) / 100.0f;
    }
    std::optional<ENTRY> Rounded()
    {
        return Find(
            [](const PARAM_DEF& d) {
                return (d.kind == PARAM_KIND_INT || d.kind == PARAM_KIND_ONOFF) &&
                       Whole(d) + 1.0f <= d.usableMax;
            },
            [](const PARAM_DEF& d) {
                return std::vector<float>{Whole(d), Whole(d) + 1.0f};
            });
    }
    std::optional<ENTRY> RealEntry()
    {
        return Find(
            [](const PARAM_DEF& d) { return d.kind == PARAM_KIND_REAL && d.usableMax - d.usableMin >= 2.0f; },
            [](const PARAM_DEF& d) {
                return std::vector<float>{Real(d), Real(d) + 0.5f};
            });
    }
    std::optional<ENTRY> Enumeration()
    {
        return Find([](const PARAM_DEF& d) { return d.kind == PARAM_KIND_ENUM && d.max >= 1.0f; },
                    [](const PARAM_DEF& d) { return std::vector<float>{d.def < 0.5f ? 1.0f : 0.0f}; });
    }
    std::optional<ENTRY> Text()
    {
        return Find([](const PARAM_DEF& d) { return d.kind == PARAM_KIND_TEXT; });
    }

    PARAM_RESULT Set(uint32_t index, float value, uint32_t caller = 0, bool force = false,
                     bool notify = false, bool forceNumeric = false)
    {
        return P().SetParam(index, value, nullptr, caller, force, notify, 0, false, forceNumeric);
    }
    PARAM_RESULT SetText(uint32_t index, std::wstring* text, bool force = false)
    {
        return P().SetParam(index, 0.0f, text, 0, force, false, 0, false, false);
    }
    float Read(uint32_t index)
    {
        float value = NAN;
        EXPECT_EQ(P().GetParam(index, &value, nullptr), PR_DONE);
        return value;
    }
    std::wstring ReadText(uint32_t index)
    {
        std::wstring text = L"?";
        EXPECT_EQ(P().GetParam(index, nullptr, &text), PR_DONE);
        return text;
    }
    void Forget()
    {
        m_Writer.m_vNotes.clear();
        m_Other.m_vNotes.clear();
    }

    TTable m_Table;
    CListener m_Writer;
    CListener m_Other;
    uint32_t m_hWriter = 0;
    uint32_t m_hOther = 0;
};

using Tables = ::testing::Types<CNetworkTable, CSerialTable, CMonitorTable, CFakeTable>;

class TableNames {
public:
    template <class T>
    static std::string GetName(int)
    {
        if (std::is_same_v<T, CNetworkTable>)
            return "Network";
        if (std::is_same_v<T, CSerialTable>)
            return "Serial";
        if (std::is_same_v<T, CMonitorTable>)
            return "Monitor";
        return "Fake";
    }
};
TYPED_TEST_SUITE(ParamTableContract, Tables, TableNames);

TYPED_TEST(ParamTableContract, InRangeSetIsStoredAndEveryOtherListenerHearsItOnce)
{
    for (auto entry : {this->Rounded(), this->RealEntry(), this->Enumeration()}) {
        ASSERT_TRUE(entry.has_value());
        const uint32_t i = entry->index;
        const float now = this->Read(i);
        float v = entry->def.kind == PARAM_KIND_REAL ? this->Real(entry->def) : this->Whole(entry->def);
        if (entry->def.kind == PARAM_KIND_ENUM)
            v = now < 0.5f ? 1.0f : 0.0f;
        else if (v == now)
            v += entry->def.kind == PARAM_KIND_REAL ? 0.5f : 1.0f;
        SCOPED_TRACE(this->P().GetParamLabel(i));
        this->Forget();

        EXPECT_TRUE(ParamAccepted(this->Set(i, v, this->m_hWriter)));
        EXPECT_FLOAT_EQ(this->Read(i), v);
        EXPECT_TRUE(this->m_Writer.SetNotes(i).empty()) << "the writer hears no echo";
        const std::vector<NOTE> heard = this->m_Other.SetNotes(i);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].reason, PCR_VALUE);
        EXPECT_FLOAT_EQ(heard[0].value, v);
        EXPECT_FALSE(heard[0].text.has_value());
    }
}

TYPED_TEST(ParamTableContract, TheNotifyFlagReachesTheListenersWhereTheTableHonoursIt)
{
    const auto entry = this->RealEntry();
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(ParamAccepted(this->Set(entry->index, this->Real(entry->def), 0, false, true)));
    const std::vector<NOTE> heard = this->m_Writer.SetNotes(entry->index);
    ASSERT_EQ(heard.size(), 1u) << "handle 0 skips nobody";
    EXPECT_EQ(heard[0].reason, TypeParam::kNotifyFlagHeard ? PCR_SET_NOTIFY : PCR_VALUE);
}

TYPED_TEST(ParamTableContract, RoundedKindsStoreWholeNumbersAndTellTheStoredValue)
{
    const auto entry = this->Rounded();
    ASSERT_TRUE(entry.has_value());
    const uint32_t i = entry->index;
    const float w = this->Whole(entry->def);
    ASSERT_TRUE(ParamAccepted(this->Set(i, w + 1.0f)) || this->Read(i) == w + 1.0f);
    this->Forget();

    EXPECT_TRUE(ParamAccepted(this->Set(i, w + 0.4f)));
    EXPECT_EQ(this->Read(i), w);
    std::vector<NOTE> heard = this->m_Other.SetNotes(i);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].value, w) << "listeners hear what the table holds";

    this->Forget();
    EXPECT_TRUE(ParamAccepted(this->Set(i, w + 0.6f)));
    EXPECT_EQ(this->Read(i), w + 1.0f);
    heard = this->m_Other.SetNotes(i);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].value, w + 1.0f);
}

TYPED_TEST(ParamTableContract, RealsAreStoredAsGiven)
{
    const auto entry = this->RealEntry();
    ASSERT_TRUE(entry.has_value());
    const float v = this->Real(entry->def) + 0.123f;
    EXPECT_TRUE(ParamAccepted(this->Set(entry->index, v)));
    EXPECT_EQ(this->Read(entry->index), v);
}

TYPED_TEST(ParamTableContract, AnUnchangedValueIsNeitherStoredNorNotified)
{
    const auto whole = this->Rounded();
    const auto real = this->RealEntry();
    ASSERT_TRUE(whole.has_value() && real.has_value());
    const float w = this->Whole(whole->def);
    const float r = this->Real(real->def);
    for (const auto& [index, v] : {std::pair(whole->index, w), std::pair(real->index, r)}) {
        const PARAM_RESULT first = this->Set(index, v);
        ASSERT_TRUE(ParamAccepted(first) || first == PR_UNCHANGED);
    }
    this->Forget();

    // The same value.
    EXPECT_EQ(this->Set(whole->index, w), PR_UNCHANGED);
    EXPECT_EQ(this->Set(real->index, r), PR_UNCHANGED);
    EXPECT_TRUE(this->m_Other.SetNotes(whole->index).empty());
    EXPECT_TRUE(this->m_Other.SetNotes(real->index).empty());

    // A value that rounds to the stored one, and a real within 0.005: unchanged unless the
    // table compares exactly.
    const bool exact = this->Rules().same == PARAM_RULES::SAME_EXACT;
    const PARAM_RESULT nearWhole = this->Set(whole->index, w + 0.3f);
    EXPECT_EQ(this->Read(whole->index), w);
    EXPECT_EQ(nearWhole == PR_UNCHANGED, !exact);
    const bool tolerant = this->Rules().same == PARAM_RULES::SAME_ROUNDED;
    const PARAM_RESULT nearReal = this->Set(real->index, r + 0.004f);
    EXPECT_EQ(nearReal == PR_UNCHANGED, tolerant);
    EXPECT_EQ(this->Read(real->index), tolerant ? r : r + 0.004f);
    EXPECT_EQ(this->m_Other.SetNotes(real->index).size(), tolerant ? 0u : 1u);

    // Force numeric (always send) stores and tells again where the table knows it.
    this->Forget();
    const PARAM_RESULT again = this->Set(real->index, this->Read(real->index), 0, false, false, true);
    EXPECT_EQ(again != PR_UNCHANGED, TypeParam::kForceNumericResends);
    EXPECT_EQ(this->m_Other.SetNotes(real->index).size(), TypeParam::kForceNumericResends ? 1u : 0u);
}

TYPED_TEST(ParamTableContract, OutOfRangeIsRefusedOrClampedWhenForced)
{
    for (auto entry : {this->Rounded(), this->RealEntry()}) {
        ASSERT_TRUE(entry.has_value());
        const uint32_t i = entry->index;
        const PARAM_DEF& def = entry->def;
        SCOPED_TRACE(this->P().GetParamLabel(i));
        const float before = this->Read(i);
        this->Forget();

        for (float v : {def.max + 1.0f, def.min - 1.0f, NAN, INFINITY}) {
            EXPECT_EQ(this->Set(i, v), PR_OUT_OF_RANGE) << v;
            EXPECT_EQ(this->P().CheckCaps(i, v, 0), PR_OUT_OF_RANGE) << v;
        }
        EXPECT_EQ(this->Read(i), before);
        EXPECT_TRUE(this->m_Other.SetNotes(i).empty());

        // Forced, the monitor processing stores the nearest limit; a unit refuses still.
        const PARAM_RESULT forced = this->Set(i, def.max + 1.0f, 0, true);
        if (this->Rules().clamp) {
            EXPECT_TRUE(ParamAccepted(forced) || forced == PR_OUT_OF_RANGE);
            EXPECT_EQ(this->Read(i), def.max);
            ASSERT_EQ(this->m_Other.SetNotes(i).size(), 1u);
            EXPECT_EQ(this->m_Other.SetNotes(i)[0].value, def.max);
        } else {
            EXPECT_EQ(forced, PR_OUT_OF_RANGE);
            EXPECT_EQ(this->Read(i), before);
            EXPECT_TRUE(this->m_Other.SetNotes(i).empty());
        }
        EXPECT_EQ(this->Set(i, NAN, 0, true), PR_OUT_OF_RANGE) << "never stored, even forced";
    }
}

TYPED_TEST(ParamTableContract, EnumerationIndexesOutsideTheLabelsAreRefused)
{
    const auto entry = this->Enumeration();
    ASSERT_TRUE(entry.has_value());
    const uint32_t i = entry->index;
    const float before = this->Read(i);
    const float bound = this->Rules().enumByUsable ? entry->def.usableMax : entry->def.max;
    for (float v : {-2.0f, bound + 1.0f}) {
        EXPECT_EQ(this->Set(i, v), PR_BAD_ENUM) << v;
        EXPECT_EQ(this->P().CheckCaps(i, v, 0), PR_BAD_ENUM) << v;
    }
    EXPECT_EQ(this->Set(i, NAN), PR_OUT_OF_RANGE);
    EXPECT_EQ(this->Read(i), before);
    EXPECT_TRUE(this->m_Other.SetNotes(i).empty());
}

TYPED_TEST(ParamTableContract, TextsAreStoredComparedAndTold)
{
    const auto entry = this->Text();
    if (!entry.has_value()) {
        // The monitor processing's rows are all numbers.
        EXPECT_TRUE((std::is_same_v<TypeParam, CMonitorTable>));
        return;
    }
    const uint32_t i = entry->index;
    std::wstring text = L"Vocal, 'A'";
    const std::wstring stored = this->Rules().stripSeparators ? L"Vocal A" : text;

    EXPECT_EQ(this->SetText(i, &text), PR_DONE);
    EXPECT_EQ(this->ReadText(i), stored);
    EXPECT_EQ(text, stored) << "the caller's text is what was stored";
    std::vector<NOTE> heard = this->m_Other.SetNotes(i);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].text, std::optional<std::wstring>(stored));

    this->Forget();
    std::wstring same = stored;
    EXPECT_EQ(this->SetText(i, &same), PR_UNCHANGED);
    EXPECT_TRUE(this->m_Other.SetNotes(i).empty());
    EXPECT_EQ(this->SetText(i, &same, true) != PR_UNCHANGED, TypeParam::kForceResendsText);

    EXPECT_EQ(this->SetText(i, nullptr), PR_BAD_INDEX);
    EXPECT_EQ(this->P().GetParam(i, nullptr, nullptr), PR_BAD_INDEX);
}

TYPED_TEST(ParamTableContract, UnknownIdsAndIndexesAreRefused)
{
    const uint32_t count = this->P().GetNumberParams();
    ASSERT_GT(count, 0u);
    uint32_t index = 0;
    EXPECT_EQ(this->P().GetParamIndex(TypeParam::kUnknownId, 0, &index), PR_NOT_FOUND);
    EXPECT_EQ(index, count);
    EXPECT_EQ(this->P().GetParamIndex(TypeParam::kUnknownId, 0, nullptr), PR_BAD_INDEX);

    float value = 0.0f;
    PARAM_DEF def;
    EXPECT_EQ(this->P().GetParamDef(count, &def), PR_BAD_INDEX);
    EXPECT_EQ(this->P().GetParam(count, &value, nullptr), PR_BAD_INDEX);
    EXPECT_EQ(this->Set(count, 0.0f), PR_BAD_INDEX);
    EXPECT_EQ(this->P().CheckCaps(count, 0.0f, 0), PR_BAD_INDEX);
    EXPECT_TRUE(this->m_Other.m_vNotes.empty());
}

// ---------------------------------------------------------------------------- the fake's rows

std::wstring Text(const std::wstring* p)
{
    return p != nullptr ? *p : std::wstring();
}

// Every parameter of a real unit, rebuilt in the fake from its family's table, is defined as the
// unit defines it through its facade. The usable range and the labels follow the unit's state
// (sample rate, per-unit label copies) and are left out.
template <class TABLE>
void ExpectTheFakesRowsAsTheUnit(TABLE& table, FAKE_PARAM_ROW (*fnRow)(uint32_t, uint32_t))
{
    IVlParams& real = table.Params();
    CFakeVlParams fake;
    ASSERT_GT(real.GetNumberParams(), 0u);
    for (uint32_t i = 0; i < real.GetNumberParams(); ++i) {
        PARAM_DEF def;
        PARAM_SET_CAT cat = PARAM_SET_NONE;
        if (real.GetParamDef(i, &def) != PR_DONE || real.GetSetCat(i, &cat) != PR_DONE)
            continue;  // kept away from the facade
        SCOPED_TRACE(testing::Message()
                     << "id 0x" << std::hex << def.id << " instance " << std::dec << def.channel);
        const uint32_t n = fake.AddRow(fnRow(def.id, def.channel));
        PARAM_DEF row;
        PARAM_SET_CAT rowCat = PARAM_SET_NONE;
        ASSERT_EQ(fake.GetParamDef(n, &row), PR_DONE);
        ASSERT_EQ(fake.GetSetCat(n, &rowCat), PR_DONE);
        EXPECT_EQ(row.kind, def.kind);
        EXPECT_EQ(row.min, def.min);
        EXPECT_EQ(row.max, def.max);
        EXPECT_EQ(row.step, def.step);
        EXPECT_EQ(row.def, def.def);
        EXPECT_EQ(row.flags, def.flags);
        EXPECT_EQ(rowCat, cat);
        EXPECT_EQ(Text(row.name), Text(def.name));
        EXPECT_EQ(Text(row.unit), Text(def.unit));
        if (::testing::Test::HasFailure())
            return;  // one parameter's report is enough
    }
}

TEST(FakeRowsFromTheTables, NetworkUnit)
{
    CNetworkTable table;
    ExpectTheFakesRowsAsTheUnit(table, &CFakeVlParams::UnitRow);
}

TEST(FakeRowsFromTheTables, OlderUnit)
{
    CSerialTable table;
    ExpectTheFakesRowsAsTheUnit(table, &CFakeVlParams::OlderRow);
}

}  // namespace
