#pragma once
// The board part numbers by which network units report their modules in "Type" (kPidModuleType,
// one instance per module slot). A unit reports a seven-character part number, possibly
// followed by more (a revision); only the first seven characters name the board.
//
// This is the one table of them: the capability builders, the routing channel table, the
// detail matrix, the monitor profile and the unit emulator all read it, so a unit that one of
// them recognises is recognised by all. The numbers are this program's own; every board kind
// has a distinct number, and the kinds that readers must tell apart (the main boards, the two
// base boards of slot 7) have numbers of their own.
#include <cstddef>
#include <cstdint>
#include <string_view>

enum VL_BOARD_KIND : uint32_t {
    BOARD_NONE = 0,
    // Main boards (slot 0). All are described as "Main Board".
    BOARD_MAIN_KALO,      // KALO family, with the two DigiLink main ports (channels 528 to 591)
    BOARD_MAIN_KALO2,     // second KALO-family main board, without the DigiLink ports
    BOARD_MAIN_KALO_OLD,  // older KALO-family main board: restart refused on old recovery firmware
    BOARD_MAIN_SABA,      // SABA group, with the ADAT pair
    BOARD_MAIN_LYRAII,    // SABA group, with the two DigiLink main ports
    BOARD_MAIN_LYRAST,
    BOARD_MAIN_PEN,  // remote-control units
    // Further modules.
    BOARD_FRONT_PANEL,  // six part numbers
    BOARD_SFP,
    BOARD_THUNDERBOLT,  // two part numbers, both behave alike
    // Option cards (slots 7 to 14) and base boards.
    BOARD_AD_MIC,
    BOARD_AD_2CH_MIC,
    BOARD_DA,
    BOARD_DA_STANDARD,
    BOARD_SDI,
    BOARD_AES_EBU,
    BOARD_MADI,
    BOARD_MADI_DUAL_SRC,
    BOARD_VPR,
    BOARD_DANTE,
    BOARD_DIGILINK,
    BOARD_ANALOG_BASE,  // recognised in slot 7 and in card slots of the SABA group
    BOARD_AES_HP_BASE,  // recognised in slot 7
    BOARD_KIND_COUNT,
};

inline constexpr std::size_t kBoardPartLength = 7;

// One part number. part and wpart hold the same seven ASCII characters (narrow for the
// protocol side, UTF-16 for parameter texts); description is the "Description" text of the
// board ("AD Mic Card" and "AD 2 Ch Mic Card" read "AD Line Card" / "AD 2 Ch Line Card" when
// the card's "AD Board Type" is 0: lineDescription).
struct VL_BOARD_PART {
    VL_BOARD_KIND kind;
    const char* part;
    const wchar_t* wpart;
    const wchar_t* description;
    const wchar_t* lineDescription;  // null unless an AD card
};

inline constexpr VL_BOARD_PART m_aBoardParts[] = {
    {BOARD_MAIN_KALO, "7100101", L"7100101", L"Main Board", nullptr},
    {BOARD_MAIN_KALO2, "7100102", L"7100102", L"Main Board", nullptr},
    {BOARD_MAIN_KALO_OLD, "7100050", L"7100050", L"Main Board", nullptr},
    {BOARD_MAIN_SABA, "7100201", L"7100201", L"Main Board", nullptr},
    {BOARD_MAIN_LYRAII, "7100202", L"7100202", L"Main Board", nullptr},
    {BOARD_MAIN_LYRAST, "7100301", L"7100301", L"Main Board", nullptr},
    {BOARD_MAIN_PEN, "7100401", L"7100401", L"Main Board", nullptr},
    {BOARD_FRONT_PANEL, "7200101", L"7200101", L"Front Panel", nullptr},
    {BOARD_FRONT_PANEL, "7200102", L"7200102", L"Front Panel", nullptr},
    {BOARD_FRONT_PANEL, "7200103", L"7200103", L"Front Panel", nullptr},
    {BOARD_FRONT_PANEL, "7200104", L"7200104", L"Front Panel", nullptr},
    {BOARD_FRONT_PANEL, "7200105", L"7200105", L"Front Panel", nullptr},
    {BOARD_FRONT_PANEL, "7200106", L"7200106", L"Front Panel", nullptr},
    {BOARD_SFP, "7300101", L"7300101", L"SFP Module", nullptr},
    {BOARD_THUNDERBOLT, "7300201", L"7300201", L"Thunderbolt Mod", nullptr},
    {BOARD_THUNDERBOLT, "7300202", L"7300202", L"Thunderbolt Mod", nullptr},
    {BOARD_AD_MIC, "7400101", L"7400101", L"AD Mic Card", L"AD Line Card"},
    {BOARD_AD_2CH_MIC, "7400102", L"7400102", L"AD 2 Ch Mic Card", L"AD 2 Ch Line Card"},
    {BOARD_DA, "7400201", L"7400201", L"DA Card", nullptr},
    {BOARD_DA_STANDARD, "7400202", L"7400202", L"DA Standard Card", nullptr},
    {BOARD_SDI, "7400301", L"7400301", L"SDI Card", nullptr},
    {BOARD_AES_EBU, "7400401", L"7400401", L"AES/EBU Card", nullptr},
    {BOARD_MADI, "7400501", L"7400501", L"MADI Card", nullptr},
    {BOARD_MADI_DUAL_SRC, "7400502", L"7400502", L"MADI Dual SRC Card", nullptr},
    {BOARD_VPR, "7400601", L"7400601", L"VPR Card", nullptr},
    {BOARD_DANTE, "7400701", L"7400701", L"Dante Card", nullptr},
    {BOARD_DIGILINK, "7400801", L"7400801", L"Digilink Card", nullptr},
    {BOARD_ANALOG_BASE, "7500101", L"7500101", L"Analog Base Board", nullptr},
    {BOARD_AES_HP_BASE, "7500102", L"7500102", L"AES/HP Base Board", nullptr},
};

// The Dante network module of slot 16 is described as "Dante IP" whatever its number, so it is
// no row of the kind table; units (and the emulator) report this number there.
inline constexpr const char* kDanteModulePart = "7300301";
inline constexpr const wchar_t* kDanteModulePartW = L"7300301";

// The kind whose part number the first seven characters of typeText are; BOARD_NONE for a
// shorter text or an unknown number.
template <typename Char>
constexpr VL_BOARD_KIND BoardKindOfType(std::basic_string_view<Char> typeText)
{
    if (typeText.size() < kBoardPartLength)
        return BOARD_NONE;
    for (const VL_BOARD_PART& row : m_aBoardParts) {
        bool same = true;
        for (std::size_t i = 0; i < kBoardPartLength && same; ++i)
            same = static_cast<uint32_t>(typeText[i]) == static_cast<unsigned char>(row.part[i]);
        if (same)
            return row.kind;
    }
    return BOARD_NONE;
}
inline constexpr VL_BOARD_KIND BoardKindOfType(std::string_view typeText)
{
    return BoardKindOfType<char>(typeText);
}
inline constexpr VL_BOARD_KIND BoardKindOfType(std::wstring_view typeText)
{
    return BoardKindOfType<wchar_t>(typeText);
}

// The first (for most kinds the only) row of a kind; null for BOARD_NONE or an unknown kind.
inline constexpr const VL_BOARD_PART* BoardPartRow(VL_BOARD_KIND kind)
{
    for (const VL_BOARD_PART& row : m_aBoardParts) {
        if (row.kind == kind)
            return &row;
    }
    return nullptr;
}

// Part number of a kind: narrow, or UTF-16; "" for none.
inline constexpr const char* BoardPart(VL_BOARD_KIND kind)
{
    const VL_BOARD_PART* row = BoardPartRow(kind);
    return row ? row->part : "";
}
inline constexpr const wchar_t* BoardPartW(VL_BOARD_KIND kind)
{
    const VL_BOARD_PART* row = BoardPartRow(kind);
    return row ? row->wpart : L"";
}

// "Description" text of a kind ("" for none). lineInputs selects the AD cards' line texts.
inline constexpr const wchar_t* BoardDescription(VL_BOARD_KIND kind, bool lineInputs = false)
{
    const VL_BOARD_PART* row = BoardPartRow(kind);
    if (!row)
        return L"";
    return (lineInputs && row->lineDescription) ? row->lineDescription : row->description;
}

inline constexpr bool BoardIsMain(VL_BOARD_KIND kind)
{
    return kind >= BOARD_MAIN_KALO && kind <= BOARD_MAIN_PEN;
}

// The main board assumed for a device type when nothing tells the boards: one for KALO, MIRA,
// TRI, QUA, QUAS and LYRA; one for SABA, VOLHUB, NOVA, MIRHUB and ZENHUB; one for LYRAII; one
// for LYRAST. BOARD_NONE for the remote-control units and unknown texts.
template <typename Char>
constexpr VL_BOARD_KIND DefaultMainBoard(std::basic_string_view<Char> devType)
{
    auto is = [&](const char* name) {
        std::size_t n = 0;
        while (name[n] != 0)
            ++n;
        if (devType.size() != n)
            return false;
        for (std::size_t i = 0; i < n; ++i) {
            if (static_cast<uint32_t>(devType[i]) != static_cast<unsigned char>(name[i]))
                return false;
        }
        return true;
    };
    if (is("KALO") || is("MIRA") || is("TRI") || is("QUA") || is("QUAS") || is("LYRA"))
        return BOARD_MAIN_KALO;
    if (is("SABA") || is("VOLHUB") || is("NOVA") || is("MIRHUB") || is("ZENHUB"))
        return BOARD_MAIN_SABA;
    if (is("LYRAII"))
        return BOARD_MAIN_LYRAII;
    if (is("LYRAST"))
        return BOARD_MAIN_LYRAST;
    return BOARD_NONE;
}
inline constexpr VL_BOARD_KIND DefaultMainBoard(std::string_view devType)
{
    return DefaultMainBoard<char>(devType);
}
inline constexpr VL_BOARD_KIND DefaultMainBoard(std::wstring_view devType)
{
    return DefaultMainBoard<wchar_t>(devType);
}

namespace vl_board_parts_detail {
constexpr bool RowsConsistent()
{
    for (std::size_t i = 0; i < sizeof(m_aBoardParts) / sizeof(m_aBoardParts[0]); ++i) {
        const VL_BOARD_PART& row = m_aBoardParts[i];
        for (std::size_t c = 0; c <= kBoardPartLength; ++c) {
            const bool end = c == kBoardPartLength;
            if (end != (row.part[c] == 0) || end != (row.wpart[c] == 0))
                return false;
            if (static_cast<uint32_t>(row.wpart[c]) != static_cast<unsigned char>(row.part[c]))
                return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (BoardKindOfType(std::string_view(m_aBoardParts[j].part)) ==
                    BoardKindOfType(std::string_view(row.part)) &&
                m_aBoardParts[j].kind != row.kind)
                return false;
            bool samePart = true;
            for (std::size_t c = 0; c < kBoardPartLength; ++c)
                samePart = samePart && m_aBoardParts[j].part[c] == row.part[c];
            if (samePart)
                return false;
        }
    }
    return true;
}
}  // namespace vl_board_parts_detail
static_assert(vl_board_parts_detail::RowsConsistent(),
              "board part numbers: seven characters, narrow and wide alike, each used once");
