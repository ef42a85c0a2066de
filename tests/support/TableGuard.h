#pragma once
// A guard over whole capability tables: each configuration's table is folded into one digest
// and compared with the digests kept in an .inc file, made from the code as it was when the
// file came in. The environment, under a prefix P (say VELMAR_CAP_GUARD):
//   P_WRITE=file   writes a new .inc file (after a deliberate change)
//   P_DUMP=folder  writes the whole table of each configuration that differs (of every
//                  configuration with P_DUMP_ALL=1), to compare with the same run of the earlier
//                  build
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace tableguard {

struct GUARD_ROW {
    const char* config;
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

// Builds every configuration by name (build(k, text) gives configuration k's digest and, when
// text is not null, its table as text) and compares each with kept, ended by a null row.
inline void CheckTables(const std::string& envPrefix, const GUARD_ROW* kept,
                        const std::vector<std::string>& names,
                        const std::function<uint64_t(size_t, std::string*)>& build)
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
    size_t differ = 0;
    for (size_t k = 0; k < names.size(); ++k) {
        const std::string& name = names[k];
        std::string text;
        const uint64_t digest = build(k, dump != nullptr ? &text : nullptr);
        if (out.is_open()) {
            char row[32];
            std::snprintf(row, sizeof row, "0x%016llxull", static_cast<unsigned long long>(digest));
            out << "{\"" << name << "\", " << row << "},\n";
        }
        const auto it = golden.find(name);
        const bool same = it != golden.end() && it->second == digest;
        if (!same) {
            ++differ;
            ADD_FAILURE() << name << (it == golden.end() ? ": no digest kept" : ": table differs");
        }
        if (dump != nullptr && (!same || dumpAll))
            std::ofstream(std::string(dump) + "/" + DumpFileName(name)) << text;
    }
    EXPECT_EQ(golden.size(), names.size()) << "configurations kept that the test no longer builds";
    EXPECT_EQ(differ, 0u);
}

// The same over configurations that carry their names (member name).
template <typename CONFIG>
void CheckConfigs(const std::string& envPrefix, const GUARD_ROW* kept, const std::vector<CONFIG>& configs,
                  uint64_t (*build)(const CONFIG&, std::string*))
{
    std::vector<std::string> names;
    for (const CONFIG& config : configs)
        names.push_back(config.name);
    CheckTables(envPrefix, kept, names, [&](size_t k, std::string* text) { return build(configs[k], text); });
}

}  // namespace tableguard
