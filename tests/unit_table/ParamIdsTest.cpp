// The names of shared/vocab/VlParamIds.h against the unit table: every id of the table has
// exactly one name, and every unit-parameter name is an id of the table.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "shared/vocab/VlParamIds.h"
#include "tests/support/ParamIdNames.h"
#include "unit/table/KaloProtoTables.h"

namespace {

constexpr uint32_t kMonitorClass = 0x302;

TEST(ParamIds, UnitTable_EveryIdNamedOnce_EveryNameAnId)
{
    const auto names = ReadParamIdNames();
    ASSERT_FALSE(names.empty()) << "shared/vocab/VlParamIds.h not read";

    std::set<uint32_t> table;
    for (const KaloTables::PARAM_PROTO& row : KaloTables::UnitParamProto)
        table.insert(row.id);

    std::map<uint32_t, std::vector<std::string>> named;
    std::set<std::string> seen;
    for (const auto& [name, id] : names) {
        EXPECT_TRUE(seen.insert(name).second) << name << " defined twice";
        if ((id >> 16) == kMonitorClass)
            continue;
        named[id].push_back(name);
        EXPECT_EQ(table.count(id), 1u) << name << " = 0x" << std::hex << id << " is no id of the table";
    }
    for (uint32_t id : table) {
        const auto it = named.find(id);
        EXPECT_TRUE(it != named.end() && it->second.size() == 1)
            << "0x" << std::hex << id << " has " << (it == named.end() ? 0 : it->second.size()) << " names";
    }

    // The text read is the header the code compiles.
    const std::map<std::string, uint32_t> byName(names.begin(), names.end());
    EXPECT_EQ(byName.at("kPidUnitName"), kPidUnitName);
    EXPECT_EQ(byName.at("kPidAdPresent"), kPidAdPresent);
    EXPECT_EQ(byName.at("kPidEqSumPhase"), kPidEqSumPhase);
}

}  // namespace
