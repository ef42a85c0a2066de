#pragma once
// A guard over whole capability tables: each configuration's table is folded into one digest
// and compared with the digests kept in an .inc file, made from the code as it was when the
// file came in. The environment, under a prefix P (say VELMAR_CAP_GUARD):
//   P_WRITE=file   writes a new .inc file (after a deliberate change), and the per-id file
//                  beside it (file.inc -> fileIds.inc) where the guard keeps one
//   P_DUMP=folder  writes the whole table of each configuration that differs (of every
//                  configuration with P_DUMP_ALL=1), to compare with the same run of the earlier
//                  build
// A guard that also keeps a digest per parameter id (over every configuration, without the flat
// indices a new parameter moves) names the ids that moved when tables differ.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/support/ParamIdNames.h"

namespace tableguard {

struct GUARD_ROW {
    const char* config;
    uint64_t digest;
};

// One parameter id's digest over every configuration; a table ends with id 0.
struct GUARD_ID_ROW {
    uint32_t id;
    uint64_t digest;
};

// FNV-1a over everything read, and the same as text when a dump is asked for.
class CDigest {
public:
    explicit CDigest(std::string* text) : m_pText(text) {}
    template <typename T>
    void Add(const T& value)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char ch : bytes)
            m_nHash = (m_nHash ^ ch) * 0x100000001b3ull;
        if (m_pText != nullptr) {
            char text[24];
            if constexpr (std::is_same_v<T, float>) {
                uint32_t u = 0;
                std::memcpy(&u, &value, sizeof u);
                std::snprintf(text, sizeof text, " %08x", u);
            } else
                std::snprintf(text, sizeof text, " %llu", static_cast<unsigned long long>(value));
            *m_pText += text;
        }
    }
    void Add(const std::wstring& text)
    {
        for (wchar_t ch : text)
            Add(static_cast<uint32_t>(ch));
        Line();
    }
    void Line()
    {
        if (m_pText != nullptr)
            *m_pText += '\n';
    }
    uint64_t Value() const { return m_nHash; }

private:
    std::string* m_pText;
    uint64_t m_nHash = 0xcbf29ce484222325ull;
};

inline std::string DumpFileName(const std::string& config)
{
    std::string name = config;
    for (char& ch : name)
        if (ch == '/' || ch == '>')
            ch = '_';
    return name + ".txt";
}

inline const char* GuardEnv(const std::string& prefix, const char* suffix)
{
    return std::getenv((prefix + suffix).c_str());
}

// Per parameter id, the digest of its entries in one configuration.
using ID_DIGESTS = std::map<uint32_t, uint64_t>;

// Where the guard keeps its files and how the test names itself, for the hint that records the
// tables again.
struct GUARD_FILES {
    const char* incFile;   // from the source folder, say "tests/unit_caps/CapTableGuard.inc"
    const char* testName;  // the ctest name of the guard's test program
};

inline std::string IdsFileOf(const std::string& incFile)
{
    const std::string ext = ".inc";
    if (incFile.size() > ext.size() && incFile.compare(incFile.size() - ext.size(), ext.size(), ext) == 0)
        return incFile.substr(0, incFile.size() - ext.size()) + "Ids.inc";
    return incFile + ".ids";
}

inline std::string IdName(uint32_t id)
{
    static const auto names = ReadParamIdNames();
    for (const auto& [name, value] : names)
        if (value == id)
            return name;
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", id);
    return text;
}

// The ids whose digest over every configuration moved, one line each with the first few
// configurations that differ and have entries of it; empty when none moved.
inline std::string MovedIds(const GUARD_ID_ROW* keptIds, const std::map<uint32_t, uint64_t>& built,
                            const std::vector<std::string>& names, const std::vector<ID_DIGESTS>& perConfig,
                            const std::vector<size_t>& differ)
{
    std::map<uint32_t, uint64_t> kept;
    for (const GUARD_ID_ROW* row = keptIds; row->id != 0; ++row)
        kept[row->id] = row->digest;
    std::set<uint32_t> ids;
    for (const auto& [id, digest] : built)
        ids.insert(id);
    for (const auto& [id, digest] : kept)
        ids.insert(id);
    std::ostringstream out;
    for (uint32_t id : ids) {
        const auto k = kept.find(id);
        const auto b = built.find(id);
        const char* what = k == kept.end()          ? "new"
                           : b == built.end()       ? "gone"
                           : k->second != b->second ? "changed"
                                                    : nullptr;
        if (what == nullptr)
            continue;
        out << "  " << IdName(id) << ": " << what;
        // A new or gone id moves the flat indices of every configuration.
        size_t shown = 0, more = 0;
        for (size_t c : differ) {
            if (k != kept.end() && b != built.end() && perConfig[c].count(id) == 0)
                continue;
            if (shown < 4)
                out << (shown++ == 0 ? "; differs in " : ", ") << names[c];
            else
                ++more;
        }
        if (more > 0)
            out << " and " << more << " more";
        out << "\n";
    }
    return out.str();
}

// Builds every configuration by name (build(k, text, ids) gives configuration k's digest and,
// when text is not null, its table as text, when ids is not null its digest per parameter id)
// and compares each with kept, ended by a null row; keptIds (null: the guard keeps none) with
// the per-id digests folded over every configuration.
inline void CheckTables(const std::string& envPrefix, const GUARD_ROW* kept,
                        const std::vector<std::string>& names,
                        const std::function<uint64_t(size_t, std::string*, ID_DIGESTS*)>& build,
                        const GUARD_ID_ROW* keptIds = nullptr, const GUARD_FILES* files = nullptr)
{
    const char* write = GuardEnv(envPrefix, "_WRITE");
    const char* dump = GuardEnv(envPrefix, "_DUMP");
    const bool dumpAll = GuardEnv(envPrefix, "_DUMP_ALL") != nullptr;
    std::map<std::string, uint64_t> golden;
    for (const GUARD_ROW* row = kept; row->config != nullptr; ++row)
        golden[row->config] = row->digest;

    std::ofstream out;
    if (write != nullptr)
        out.open(write);
    std::vector<ID_DIGESTS> perConfig(names.size());
    std::map<uint32_t, CDigest> byId;
    std::vector<size_t> differ;
    for (size_t k = 0; k < names.size(); ++k) {
        const std::string& name = names[k];
        std::string text;
        const uint64_t digest =
            build(k, dump != nullptr ? &text : nullptr, keptIds != nullptr ? &perConfig[k] : nullptr);
        if (out.is_open()) {
            char row[32];
            std::snprintf(row, sizeof row, "0x%016llxull", static_cast<unsigned long long>(digest));
            out << "{\"" << name << "\", " << row << "},\n";
        }
        for (const auto& [id, d] : perConfig[k]) {
            CDigest& all = byId.try_emplace(id, nullptr).first->second;
            for (char ch : name)
                all.Add(ch);
            all.Add(d);
        }
        const auto it = golden.find(name);
        const bool same = it != golden.end() && it->second == digest;
        if (!same) {
            differ.push_back(k);
            ADD_FAILURE() << name << (it == golden.end() ? ": no digest kept" : ": table differs");
        }
        if (dump != nullptr && (!same || dumpAll))
            std::ofstream(std::string(dump) + "/" + DumpFileName(name)) << text;
    }
    std::map<uint32_t, uint64_t> builtIds;
    for (const auto& [id, d] : byId)
        builtIds[id] = d.Value();
    if (keptIds != nullptr && write != nullptr) {
        std::ofstream ids(IdsFileOf(write));
        for (const auto& [id, digest] : builtIds) {
            char row[48];
            std::snprintf(row, sizeof row, "{0x%08xu, 0x%016llxull},\n", id,
                          static_cast<unsigned long long>(digest));
            ids << row;
        }
    }
    EXPECT_EQ(golden.size(), names.size()) << "configurations kept that the test no longer builds";
    if (keptIds != nullptr) {
        const std::string moved = MovedIds(keptIds, builtIds, names, perConfig, differ);
        if (!moved.empty())
            ADD_FAILURE() << "parameter ids whose entries moved:\n" << moved;
        else if (!differ.empty())
            ADD_FAILURE() << "no parameter id's entries moved: the flat indices alone differ";
    }
    EXPECT_EQ(differ.size(), 0u);
    if ((!differ.empty() || golden.size() != names.size()) && files != nullptr && write == nullptr)
        ADD_FAILURE() << "When the change is meant, record the tables again from the source folder:\n  "
                      << envPrefix << "_WRITE=$PWD/" << files->incFile << " bash scripts/test.sh -R '"
                      << files->testName << "'\n"
                      << (keptIds != nullptr ? "(it writes " + IdsFileOf(files->incFile) + " beside it)\n"
                                             : "")
                      << "and look at the tables with " << envPrefix << "_DUMP=folder in both builds.";
}

// As above for a guard that keeps no per-id digests.
inline void CheckTables(const std::string& envPrefix, const GUARD_ROW* kept,
                        const std::vector<std::string>& names,
                        const std::function<uint64_t(size_t, std::string*)>& build)
{
    CheckTables(envPrefix, kept, names,
                [&](size_t k, std::string* text, ID_DIGESTS*) { return build(k, text); });
}

// The same over configurations that carry their names (member name).
template <typename CONFIG>
void CheckConfigs(const std::string& envPrefix, const GUARD_ROW* kept, const std::vector<CONFIG>& configs,
                  uint64_t (*build)(const CONFIG&, std::string*), const GUARD_FILES* files = nullptr)
{
    std::vector<std::string> names;
    for (const CONFIG& config : configs)
        names.push_back(config.name);
    CheckTables(
        envPrefix, kept, names,
        [&](size_t k, std::string* text, ID_DIGESTS*) { return build(configs[k], text); }, nullptr, files);
}

// And with a digest per parameter id.
template <typename CONFIG>
void CheckConfigs(const std::string& envPrefix, const GUARD_ROW* kept, const GUARD_ID_ROW* keptIds,
                  const std::vector<CONFIG>& configs,
                  uint64_t (*build)(const CONFIG&, std::string*, ID_DIGESTS*), const GUARD_FILES* files)
{
    std::vector<std::string> names;
    for (const CONFIG& config : configs)
        names.push_back(config.name);
    CheckTables(
        envPrefix, kept, names,
        [&](size_t k, std::string* text, ID_DIGESTS* ids) { return build(configs[k], text, ids); }, keptIds,
        files);
}

}  // namespace tableguard
