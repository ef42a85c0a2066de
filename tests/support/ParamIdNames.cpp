/*
 * Reads the parameter-id header's text into one string and uses a regular expression to collect
 * each hex constant's name and value, in file order.
 */
#include "tests/support/ParamIdNames.h"

#include <fstream>
#include <iterator>
#include <regex>

std::vector<std::pair<std::string, uint32_t>> ReadParamIdNames()
{
    std::vector<std::pair<std::string, uint32_t>> names;
    // If the file cannot be opened, the text is empty and no definition matches.
    std::ifstream in(VL_SOURCE_DIR "/shared/vocab/VlParamIds.h");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A definition may be wrapped after the '='.
    const std::regex definition(R"(inline\s+constexpr\s+uint32_t\s+(kPid\w+)\s*=\s*(0x[0-9a-fA-F]+)\s*;)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), definition); it != std::sregex_iterator();
         ++it)
        names.emplace_back((*it)[1].str(), static_cast<uint32_t>(std::stoul((*it)[2].str(), nullptr, 16)));
    return names;
}
