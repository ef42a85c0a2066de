#pragma once
// The six sections of the main window and the four orders they are known by. Each order has a
// purpose of its own; do not derive one from another.
#include <array>
#include <cstdint>

// A section, independent of any order.
enum VL_SECTION : uint32_t {
    SECTION_AD = 0,       // "Analog to Digital Converter Section"
    SECTION_DA,           // "Digital to Analog Converter Section"
    SECTION_MONITOR,      // "Monitor Control Section"
    SECTION_CONNECTIONS,  // "Connections Section" (the routing matrix)
    SECTION_CONFIG,       // "Configuration Section"
    SECTION_RTPRESET,     // "Routing Preset Section"
    SECTION_COUNT,
};

// Order in which a unit change is handed to the sections.
constexpr std::array<VL_SECTION, SECTION_COUNT> kSectionFanOutOrder = {
    SECTION_AD, SECTION_DA, SECTION_MONITOR, SECTION_CONNECTIONS, SECTION_CONFIG, SECTION_RTPRESET};

// Order in which the sections are stacked on screen, top to bottom.
constexpr std::array<VL_SECTION, SECTION_COUNT> kSectionScreenOrder = {
    SECTION_AD, SECTION_DA, SECTION_MONITOR, SECTION_RTPRESET, SECTION_CONNECTIONS, SECTION_CONFIG};

// A section for deferred layout work (the editor's pending update).
enum VIEW_CLASS : int32_t {
    VC_NONE = 0,
    VC_CONFIG = 1,
    VC_RTPRESET = 2,
    VC_MATRIX = 3,
    VC_MONITOR = 4,
    VC_DA = 5,
    VC_AD = 6,
    VC_ALL = 7,
};

// Layout parameter index of each section; index 1 belongs to no section.
enum : uint32_t {
    LO_PARAM_AD = 0,
    LO_PARAM_UNUSED = 1,
    LO_PARAM_DA = 2,
    LO_PARAM_CONNECTIONS = 3,
    LO_PARAM_CONFIG = 4,
    LO_PARAM_MONITOR = 5,
    LO_PARAM_RTPRESET = 6,
    LO_PARAM_COUNT = 7,
};

// Kinds of GUI channel counted per unit; channels of one kind are numbered over all units in
// inventory order.
enum CHAN_TYPE : uint32_t {
    CHAN_AD = 0,        // analog inputs
    CHAN_DA = 1,        // analog output strips
    CHAN_MATRIX = 2,    // one per unit with a routing matrix
    CHAN_CONFIG = 3,    // one per unit with a configuration panel
    CHAN_RTPRESET = 4,  // enabled routing presets
    CHAN_TYPE_COUNT = 5,
};

constexpr VIEW_CLASS SectionViewClass(VL_SECTION s)
{
    constexpr VIEW_CLASS aClass[SECTION_COUNT] = {VC_AD,     VC_DA,     VC_MONITOR,
                                                  VC_MATRIX, VC_CONFIG, VC_RTPRESET};
    return s < SECTION_COUNT ? aClass[s] : VC_NONE;
}

constexpr uint32_t SectionLayoutIndex(VL_SECTION s)
{
    constexpr uint32_t aIndex[SECTION_COUNT] = {LO_PARAM_AD,          LO_PARAM_DA,     LO_PARAM_MONITOR,
                                                LO_PARAM_CONNECTIONS, LO_PARAM_CONFIG, LO_PARAM_RTPRESET};
    return s < SECTION_COUNT ? aIndex[s] : LO_PARAM_UNUSED;
}
