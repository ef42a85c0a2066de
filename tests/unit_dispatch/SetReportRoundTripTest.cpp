// Round trip of every settable entry: what one unit object sends for a set, turned into the
// unit's report of that set ("!word,0,params"), must land in a second unit object with the same
// value in the same entry. Catches set words and dispatch rows that disagree on instance
// numbering, parameter position or value conversion, and reports that write a wrong entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/unit_dispatch/DispatchRig.h"
#include "unit/adapter/KALOReq.h"

namespace {

constexpr uint32_t kNotSettable = 0x00F00000;  // read-only, unavailable, facade-only, hidden

constexpr uint32_t kAny = 0xFFFFFFFF;

struct ROUNDTRIP_EXCLUSION {
    const char* word;
    uint32_t id;       // kAny: every entry sent with the word
    uint32_t channel;  // kAny: every instance
    const char* reason;
};

// Sets whose report does not carry the value back into the same entry.
const ROUNDTRIP_EXCLUSION m_aExclusions[] = {
    {"sbiquad", kAny, kAny, "equaliser band: carries coefficients, not the band's parameters"},
    {"scbiquad", kAny, kAny, "equaliser band: carries coefficients, not the band's parameters"},
    {"scmd", kAny, kAny, "fader shortcut: its report changes nothing; the timer's sgain carries the value"},
    {"sperformip", kAny, kAny, "its report changes nothing; latency and FPP come back through get words"},
    {"scperformip", kAny, kAny, "its report changes nothing; latency and FPP come back through get words"},
    {"sdperformip", kAny, kAny, "its report changes nothing; latency and FPP come back through get words"},
    {"gdevfeature", kAny, kAny, "the set only asks again: the message carries no value"},
    {"goptinact", kAny, kAny, "the set only asks again: the message carries no value"},
    {"gcifinact", kAny, kAny, "the set only asks again: the message carries no value"},
    {"gactrate", kAny, kAny, "the set only asks again: the message carries no value"},
    {"sadinpmode", kPidAdSource, kAny, "shares its word with kPidAdInput, which the report updates"},
};

const char* ExclusionOf(const std::string& word, uint32_t id, uint32_t channel)
{
    for (const ROUNDTRIP_EXCLUSION& e : m_aExclusions)
        if (word == e.word && (e.id == kAny || e.id == id) && (e.channel == kAny || e.channel == channel))
            return e.reason;
    return nullptr;
}

// Card-headphone words change nothing for a slot without a board type; give every slot one
// (not the analog base board, so no channel shift) in both objects. Every choice is offered,
// so linked settings on the set side are not refused where the receiving side stores.
void PrepareUnit(SDispatchRig& rig)
{
    for (uint32_t i = 0; i < rig.unit->GetNumberParams(); ++i) {
        if (rig.unit->EntryId(i) == kPidModuleType)
            rig.unit->SetText(i, L"9999999-01");
        PARAM_DEF def;
        if (rig.unit->GetParamDef(i, &def) == PR_DONE && def.kind == PARAM_KIND_ENUM)
            rig.unit->SetAllOffered(i, true);
    }
}

// Splits recorded output into messages ending in '\r'.
std::vector<std::string> Messages(const std::string& all)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\r', start);
        if (end == std::string::npos)
            end = all.size();
        if (end > start)
            out.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string WordOf(const std::string& msg)
{
    const size_t comma = msg.find(',');
    return msg.substr(1, comma == std::string::npos ? std::string::npos : comma - 1);
}

// "%sword,p1,p2" -> "!sword,0,p1,p2\r" (a message number, if any, dropped).
std::string AsReport(const std::string& msg)
{
    std::string body = msg.substr(1);
    const size_t star = body.find(",*");
    if (star != std::string::npos)
        body.erase(star);
    const size_t comma = body.find(',');
    if (comma == std::string::npos)
        return "!" + body + ",0\r";
    return "!" + body.substr(0, comma) + ",0" + body.substr(comma) + "\r";
}

// A value different from the current one that the entry accepts; false when there is none.
bool OtherValue(CDispatchUnit& unit, uint32_t index, const PARAM_DEF& def, float* value)
{
    const float cur = unit.Value(index);
    if (def.kind == PARAM_KIND_REAL) {
        float v = def.min + (def.max - def.min) * 0.37f;
        v = def.step > 0.0f ? def.min + std::round((v - def.min) / def.step) * def.step
                            : std::round(v * 10.0f) / 10.0f;
        if (std::fabs(v - cur) < 0.01f)
            v = def.step > 0.0f ? def.min + std::round((def.max - def.min) * 0.71f / def.step) * def.step
                                : std::round((def.min + (def.max - def.min) * 0.71f) * 10.0f) / 10.0f;
        if (std::fabs(v - cur) < 0.01f || v < def.min || v > def.max)
            return false;
        *value = v;
        return true;
    }
    const int lo = static_cast<int>(std::ceil(def.min));
    const int hi = static_cast<int>(std::floor(def.max));
    const int c = static_cast<int>(std::lround(cur));
    for (int delta = 1; delta <= hi - lo; ++delta) {
        for (int v : {c + delta, c - delta}) {
            if (v < lo || v > hi)
                continue;
            if (def.kind == PARAM_KIND_ENUM && !unit.IsOffered(index, static_cast<uint32_t>(v)))
                continue;
            *value = static_cast<float>(v);
            return true;
        }
    }
    return false;
}

TEST(SetReportRoundTrip, ReportOfASetLandsInTheSameEntryWithTheSameValue)
{
    SDispatchRig a(L"KALO");
    SDispatchRig b(L"KALO");
    PrepareUnit(a);
    PrepareUnit(b);
    a.Take();

    const uint32_t count = a.unit->GetNumberParams();
    std::map<uint32_t, uint32_t> lastChannel;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t& last = lastChannel[a.unit->EntryId(i)];
        last = std::max(last, a.unit->EntryChannel(i));
    }

    std::vector<std::string> mismatches;
    std::map<std::string, const char*> excluded;
    std::map<std::string, uint32_t> coveredWords;
    uint32_t covered = 0;
    for (uint32_t i = 0; i < count; ++i) {
        PARAM_DEF def;
        if (a.unit->GetParamDef(i, &def) != PR_DONE || (def.flags & kNotSettable) != 0)
            continue;
        const uint32_t id = a.unit->EntryId(i);
        const uint32_t ch = a.unit->EntryChannel(i);
        if (ch != 0 && ch != lastChannel[id])
            continue;

        float value = 0.0f;
        std::wstring text;
        if (def.kind == PARAM_KIND_TEXT) {
            text = a.unit->Text(i) == L"Rt7" ? L"Rt8" : L"Rt7";
        } else if (!OtherValue(*a.unit, i, def, &value)) {
            continue;
        }
        const PARAM_RESULT r = a.unit->SetParam(i, value, &text, true, true, 0, false, true);
        // Fader moves leave their full message to the coalescing timer: run it out.
        CKALOReq* req = a.unit->Req();
        for (int tick = 0; tick < 100 && req->GainQueued() != 0 && req->GainTimer() != 0; ++tick)
            CKALOReq::GainUpdTimer(req->GainTimer(), req);
        const std::string sent = a.Take();
        if (r > PR_OUTSIDE_USABLE || sent.empty())
            continue;

        std::vector<float> before(count);
        for (uint32_t j = 0; j < count; ++j)
            before[j] = b.unit->Value(j);
        bool fed = false;
        std::string words;
        for (const std::string& msg : Messages(sent)) {
            if (msg.size() < 2 || msg[0] != '%')
                continue;
            const std::string word = WordOf(msg);
            if (const char* reason = ExclusionOf(word, id, ch)) {
                excluded[word + " id " + std::to_string(id) + " ch " + std::to_string(ch)] = reason;
                continue;
            }
            b.Rx(AsReport(msg));
            words += (words.empty() ? "" : " ") + word;
            ++coveredWords[word];
            fed = true;
        }
        if (!fed)
            continue;
        ++covered;

        std::ostringstream line;
        if (def.kind == PARAM_KIND_TEXT) {
            if (b.unit->Text(i) != a.unit->Text(i))
                line << "text";
        } else if (std::fabs(b.unit->Value(i) - a.unit->Value(i)) > 0.005f) {
            line << "sent " << a.unit->Value(i) << " got " << b.unit->Value(i);
        }
        // A report must not write a value into some other entry that the set left alone.
        for (uint32_t j = 0; j < count; ++j) {
            if (j != i && b.unit->Value(j) != before[j] &&
                std::fabs(b.unit->Value(j) - a.unit->Value(j)) > 0.005f)
                line << " also wrote id " << a.unit->EntryId(j) << " ch " << a.unit->EntryChannel(j) << " = "
                     << b.unit->Value(j) << " (set side " << a.unit->Value(j) << ")";
        }
        if (!line.str().empty())
            mismatches.push_back("id " + std::to_string(id) + " ch " + std::to_string(ch) + " [" + words +
                                 "] " + line.str());
    }

    for (const auto& [word, reason] : excluded)
        std::cout << "excluded " << word << ": " << reason << "\n";
    std::cout << "covered " << covered << " entries over " << coveredWords.size() << " words\n";
    EXPECT_GT(covered, 0u);
    std::string list;
    for (const std::string& m : mismatches)
        list += m + "\n";
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " mismatches:\n" << list;
}

}  // namespace
