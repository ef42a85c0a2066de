/*
 * Role codes combine a kind from the enum in bits 8 to 15 with an instance number in the low byte,
 * so one format can hold several speakers of a kind, as 0xC00 and 0xC01 for two left-top speakers.
 * pGenRoles holds one row per kind, pGenRoleMaxInst is parallel to it by row, and GenRoleRow finds
 * a code's row by masking off the instance. Each predefined format's role table lists its channels
 * in channel order, with texts taken from the swc name pairs. pPreChanFrm ties each format code to
 * its channel count and table, and for every format listed the count equals the table's length.
 */
#pragma once
// Speaker vocabulary of the monitor controller: speaker names, generic roles with their
// instance limits, the role tables of the predefined channel formats, the predefined formats
// themselves, the group-mode names and the text of an empty remote place.
//
// Constant data, built before any code that includes this header runs (inline definitions);
// read-only afterwards, so any thread may read it. A role's texts always come from the
// format's own table: one code can carry different names in different formats.
#include <cstdint>
#include <string>

#include "shared/VlProfile.h"

// Each speaker has a long and a short name; role tables pass both, the long one first.
inline const std::wstring swcLeft = L"Left", swcLeftSh = L"L";
inline const std::wstring swcRight = L"Right", swcRightSh = L"R";
inline const std::wstring swcCenter = L"Center", swcCenterSh = L"C";
inline const std::wstring swcLCenter = L"Left Center", swcLCenterSh = L"LC";
inline const std::wstring swcRCenter = L"Right Center", swcRCenterSh = L"RC";
// The LFE kind (0x600) takes this pair in every table.
inline const std::wstring swcSub = L"Low freq. effect", swcSubSh = L"Lfe";
inline const std::wstring swcSur = L"Mono surround", swcSurSh = L"S";
inline const std::wstring swcLSur = L"Left side", swcLSurSh = L"Ls";
inline const std::wstring swcRSur = L"Right side", swcRSurSh = L"Rs";
// The numbered side names appear only in the 9.1 family, which holds two side pairs; the 5.1 and
// 7.1 tables use the plain side names.
inline const std::wstring swcLSur1 = L"Left side 1", swcLSur1Sh = L"Ls1";
inline const std::wstring swcRSur1 = L"Right side 1", swcRSur1Sh = L"Rs1";
inline const std::wstring swcLSur2 = L"Left side 2", swcLSur2Sh = L"Ls2";
inline const std::wstring swcRSur2 = L"Right side 2", swcRSur2Sh = L"Rs2";
inline const std::wstring swcLRear = L"Left rear", swcLRearSh = L"Lr";
inline const std::wstring swcRRear = L"Right rear", swcRRearSh = L"Rr";
inline const std::wstring swcLTop = L"Left top", swcLTopSh = L"Lt";
inline const std::wstring swcRTop = L"Right top", swcRTopSh = L"Rt";
// Numbered top names appear only where a format holds two or three top pairs (x.1.4, x.1.6); the
// x.1.2 formats use the plain top names.
inline const std::wstring swcLTop1 = L"Left top 1", swcLTop1Sh = L"Lt1";
inline const std::wstring swcRTop1 = L"Right top 1", swcRTop1Sh = L"Rt1";
inline const std::wstring swcLTop2 = L"Left top 2", swcLTop2Sh = L"Lt2";
inline const std::wstring swcRTop2 = L"Right top 2", swcRTop2Sh = L"Rt2";
inline const std::wstring swcLTop3 = L"Left top 3", swcLTop3Sh = L"Lt3";
inline const std::wstring swcRTop3 = L"Right top 3", swcRTop3Sh = L"Rt3";

// Role code kinds (bits 8..15); the low byte is the instance within a format.
enum : uint32_t {
    // ROLE_NONE is row 0 of pGenRoles, with the text None and an empty short name; GenRoleRow maps
    // any code below 0x100 to it.
    ROLE_NONE = 0x000,
    // Kinds step by 0x100 in the same order as the rows of pGenRoles, so kind >> 8 equals the row,
    // e.g. ROLE_LFE 0x600 is row 6; GenRoleRow still searches rather than shifting.
    ROLE_LEFT = 0x100,
    ROLE_RIGHT = 0x200,
    ROLE_CENTER = 0x300,
    ROLE_LCENTER = 0x400,
    ROLE_RCENTER = 0x500,
    ROLE_LFE = 0x600,
    ROLE_SURROUND = 0x700,
    ROLE_LSIDE = 0x800,
    ROLE_RSIDE = 0x900,
    ROLE_LREAR = 0xA00,
    ROLE_RREAR = 0xB00,
    ROLE_LTOP = 0xC00,
    ROLE_RTOP = 0xD00,
};

// Sizes both pGenRoles and pGenRoleMaxInst, which must stay parallel row for row; it equals the
// number of enum kinds.
constexpr uint32_t GEN_ROLE_COUNT = 14;

inline const CHAN_ROLE pGenRoles[GEN_ROLE_COUNT] = {
    {ROLE_NONE, L"None", L""},
    {ROLE_LEFT, swcLeft, swcLeftSh},
    {ROLE_RIGHT, swcRight, swcRightSh},
    {ROLE_CENTER, swcCenter, swcCenterSh},
    {ROLE_LCENTER, swcLCenter, swcLCenterSh},
    {ROLE_RCENTER, swcRCenter, swcRCenterSh},
    {ROLE_LFE, swcSub, swcSubSh},
    {ROLE_SURROUND, swcSur, swcSurSh},
    {ROLE_LSIDE, swcLSur, swcLSurSh},
    {ROLE_RSIDE, swcRSur, swcRSurSh},
    {ROLE_LREAR, swcLRear, swcLRearSh},
    {ROLE_RREAR, swcRRear, swcRRearSh},
    {ROLE_LTOP, swcLTop, swcLTopSh},
    {ROLE_RTOP, swcRTop, swcRTopSh},
};

// Speakers of one kind a format may hold (instances 0..n-1); kinds above 1 get a number in
// the names of user formats.
inline constexpr uint32_t pGenRoleMaxInst[GEN_ROLE_COUNT] = {1, 1, 1, 1, 1, 1, 8, 1, 12, 12, 8, 8, 12, 12};

// Format tables write codes as literals equal to an enum kind plus the instance: 0x300 is
// ROLE_CENTER, instance 0.
inline const CHAN_ROLE pMonoRoles[1] = {{0x300, swcCenter, swcCenterSh}};
inline const CHAN_ROLE pStereoRoles[2] = {{0x100, swcLeft, swcLeftSh}, {0x200, swcRight, swcRightSh}};
// Table order is channel order; in 2.1 the Lfe channel comes third, after the stereo pair.
inline const CHAN_ROLE p21Roles[3] = {
    {0x100, swcLeft, swcLeftSh}, {0x200, swcRight, swcRightSh}, {0x600, swcSub, swcSubSh}};
// Channel order is not kind order: Center (0x300) sits between Left and Right.
inline const CHAN_ROLE pLcrRoles[3] = {
    {0x100, swcLeft, swcLeftSh}, {0x300, swcCenter, swcCenterSh}, {0x200, swcRight, swcRightSh}};
inline const CHAN_ROLE pLcrsRoles[4] = {{0x100, swcLeft, swcLeftSh},
                                        {0x300, swcCenter, swcCenterSh},
                                        {0x200, swcRight, swcRightSh},
                                        {0x700, swcSur, swcSurSh}};
// 5.1 puts the two sides before Lfe, which closes the bed.
inline const CHAN_ROLE p51Roles[6] = {{0x100, swcLeft, swcLeftSh},   {0x300, swcCenter, swcCenterSh},
                                      {0x200, swcRight, swcRightSh}, {0x800, swcLSur, swcLSurSh},
                                      {0x900, swcRSur, swcRSurSh},   {0x600, swcSub, swcSubSh}};
// 5.1.2 repeats the six 5.1 rows and adds one top pair at instance 0 with the plain top names.
inline const CHAN_ROLE p512Roles[8] = {{0x100, swcLeft, swcLeftSh},   {0x300, swcCenter, swcCenterSh},
                                       {0x200, swcRight, swcRightSh}, {0x800, swcLSur, swcLSurSh},
                                       {0x900, swcRSur, swcRSurSh},   {0x600, swcSub, swcSubSh},
                                       {0xC00, swcLTop, swcLTopSh},   {0xD00, swcRTop, swcRTopSh}};
// The second top pair is instance 1 (0xC01, 0xD01), named top 2: the number in a name is the
// instance plus one.
inline const CHAN_ROLE p514Roles[10] = {{0x100, swcLeft, swcLeftSh},   {0x300, swcCenter, swcCenterSh},
                                        {0x200, swcRight, swcRightSh}, {0x800, swcLSur, swcLSurSh},
                                        {0x900, swcRSur, swcRSurSh},   {0x600, swcSub, swcSubSh},
                                        {0xC00, swcLTop1, swcLTop1Sh}, {0xD00, swcRTop1, swcRTop1Sh},
                                        {0xC01, swcLTop2, swcLTop2Sh}, {0xD01, swcRTop2, swcRTop2Sh}};
// 7.1 inserts the rear pair between the sides and Lfe, so Lfe is the eighth channel.
inline const CHAN_ROLE p71Roles[8] = {{0x100, swcLeft, swcLeftSh},   {0x300, swcCenter, swcCenterSh},
                                      {0x200, swcRight, swcRightSh}, {0x800, swcLSur, swcLSurSh},
                                      {0x900, swcRSur, swcRSurSh},   {0xA00, swcLRear, swcLRearSh},
                                      {0xB00, swcRRear, swcRRearSh}, {0x600, swcSub, swcSubSh}};
// 7.1.2 adds one plain-named top pair after Lfe, as 5.1.2 does after 5.1.
inline const CHAN_ROLE p712Roles[10] = {{0x100, swcLeft, swcLeftSh},   {0x300, swcCenter, swcCenterSh},
                                        {0x200, swcRight, swcRightSh}, {0x800, swcLSur, swcLSurSh},
                                        {0x900, swcRSur, swcRSurSh},   {0xA00, swcLRear, swcLRearSh},
                                        {0xB00, swcRRear, swcRRearSh}, {0x600, swcSub, swcSubSh},
                                        {0xC00, swcLTop, swcLTopSh},   {0xD00, swcRTop, swcRTopSh}};
inline const CHAN_ROLE p714Roles[12] = {
    {0x100, swcLeft, swcLeftSh},   {0x300, swcCenter, swcCenterSh}, {0x200, swcRight, swcRightSh},
    {0x800, swcLSur, swcLSurSh},   {0x900, swcRSur, swcRSurSh},     {0xA00, swcLRear, swcLRearSh},
    {0xB00, swcRRear, swcRRearSh}, {0x600, swcSub, swcSubSh},       {0xC00, swcLTop1, swcLTop1Sh},
    {0xD00, swcRTop1, swcRTop1Sh}, {0xC01, swcLTop2, swcLTop2Sh},   {0xD01, swcRTop2, swcRTop2Sh}};
// 7.1.6 adds a third top pair at instance 2 (0xC02, 0xD02); three instances of each top kind stay
// within the limit of 12 in pGenRoleMaxInst.
inline const CHAN_ROLE p716Roles[14] = {
    {0x100, swcLeft, swcLeftSh},   {0x300, swcCenter, swcCenterSh}, {0x200, swcRight, swcRightSh},
    {0x800, swcLSur, swcLSurSh},   {0x900, swcRSur, swcRSurSh},     {0xA00, swcLRear, swcLRearSh},
    {0xB00, swcRRear, swcRRearSh}, {0x600, swcSub, swcSubSh},       {0xC00, swcLTop1, swcLTop1Sh},
    {0xD00, swcRTop1, swcRTop1Sh}, {0xC01, swcLTop2, swcLTop2Sh},   {0xD01, swcRTop2, swcRTop2Sh},
    {0xC02, swcLTop3, swcLTop3Sh}, {0xD02, swcRTop3, swcRTop3Sh}};
// 9.1 carries two side pairs, instances 0 and 1 of each side kind, named side 1 and side 2, and no
// top speakers.
inline const CHAN_ROLE p91Roles[10] = {{0x100, swcLeft, swcLeftSh},   {0x300, swcCenter, swcCenterSh},
                                       {0x200, swcRight, swcRightSh}, {0x800, swcLSur1, swcLSur1Sh},
                                       {0x900, swcRSur1, swcRSur1Sh}, {0x801, swcLSur2, swcLSur2Sh},
                                       {0x901, swcRSur2, swcRSur2Sh}, {0xA00, swcLRear, swcLRearSh},
                                       {0xB00, swcRRear, swcRRearSh}, {0x600, swcSub, swcSubSh}};
// 9.1.2 follows with one plain-named top pair after Lfe.
inline const CHAN_ROLE p912Roles[12] = {
    {0x100, swcLeft, swcLeftSh},   {0x300, swcCenter, swcCenterSh}, {0x200, swcRight, swcRightSh},
    {0x800, swcLSur1, swcLSur1Sh}, {0x900, swcRSur1, swcRSur1Sh},   {0x801, swcLSur2, swcLSur2Sh},
    {0x901, swcRSur2, swcRSur2Sh}, {0xA00, swcLRear, swcLRearSh},   {0xB00, swcRRear, swcRRearSh},
    {0x600, swcSub, swcSubSh},     {0xC00, swcLTop, swcLTopSh},     {0xD00, swcRTop, swcRTopSh}};
inline const CHAN_ROLE p914Roles[14] = {
    {0x100, swcLeft, swcLeftSh},   {0x300, swcCenter, swcCenterSh}, {0x200, swcRight, swcRightSh},
    {0x800, swcLSur1, swcLSur1Sh}, {0x900, swcRSur1, swcRSur1Sh},   {0x801, swcLSur2, swcLSur2Sh},
    {0x901, swcRSur2, swcRSur2Sh}, {0xA00, swcLRear, swcLRearSh},   {0xB00, swcRRear, swcRRearSh},
    {0x600, swcSub, swcSubSh},     {0xC00, swcLTop1, swcLTop1Sh},   {0xD00, swcRTop1, swcRTop1Sh},
    {0xC01, swcLTop2, swcLTop2Sh}, {0xD01, swcRTop2, swcRTop2Sh}};
// 9.1.6 is the largest table, 16 channels; Lfe is the tenth, ahead of the three top pairs.
inline const CHAN_ROLE p916Roles[16] = {
    {0x100, swcLeft, swcLeftSh},   {0x300, swcCenter, swcCenterSh}, {0x200, swcRight, swcRightSh},
    {0x800, swcLSur1, swcLSur1Sh}, {0x900, swcRSur1, swcRSur1Sh},   {0x801, swcLSur2, swcLSur2Sh},
    {0x901, swcRSur2, swcRSur2Sh}, {0xA00, swcLRear, swcLRearSh},   {0xB00, swcRRear, swcRRearSh},
    {0x600, swcSub, swcSubSh},     {0xC00, swcLTop1, swcLTop1Sh},   {0xD00, swcRTop1, swcRTop1Sh},
    {0xC01, swcLTop2, swcLTop2Sh}, {0xD01, swcRTop2, swcRTop2Sh},   {0xC02, swcLTop3, swcLTop3Sh},
    {0xD02, swcRTop3, swcRTop3Sh}};

// Sizes pPreChanFrm: sixteen bed formats plus Multi.
constexpr uint32_t PRE_CHAN_FRM_COUNT = 17;

// Codes rise by 16 per bed layout and by one per variant of a bed. "Multi" has no channels
// and no role table.
inline const CHAN_FRM pPreChanFrm[PRE_CHAN_FRM_COUNT] = {
    {16, L"Mono", 1, pMonoRoles},   {32, L"Stereo", 2, pStereoRoles}, {33, L"2.1", 3, p21Roles},
    {48, L"LCR", 3, pLcrRoles},     {64, L"LCRS", 4, pLcrsRoles},     {80, L"5.1", 6, p51Roles},
    {81, L"5.1.2", 8, p512Roles},   {82, L"5.1.4", 10, p514Roles},    {96, L"7.1", 8, p71Roles},
    {97, L"7.1.2", 10, p712Roles},  {98, L"7.1.4", 12, p714Roles},    {99, L"7.1.6", 14, p716Roles},
    {112, L"9.1", 10, p91Roles},    {113, L"9.1.2", 12, p912Roles},   {114, L"9.1.4", 14, p914Roles},
    {115, L"9.1.6", 16, p916Roles}, {128, L"Multi", 0, nullptr},
};

// Row 0 names mode 16, row 1 mode 48; the rows are not indexed by the mode value.
inline const std::wstring pwcGrModes[2] = {L"Switched", L"Summed"};

// Key text of a remote place that holds no unit.
inline const std::wstring wcPultUnAtt = L"<unattached>";

// Row of pGenRoles for a role code (its low byte cleared), or -1 for no valid kind.
inline int GenRoleRow(uint32_t roleCode)
{
    // Clearing the low byte drops the instance: 0xC01 becomes 0xC00, which the loop finds at row
    // 12 (ROLE_LTOP).
    const uint32_t kind = roleCode & ~0xFFu;
    for (uint32_t i = 0; i < GEN_ROLE_COUNT; ++i)
        if (pGenRoles[i].code == kind)
            return static_cast<int>(i);
    // A kind above 0xD00, e.g. 0xE05, matches no row; -1 is not a row, so it must be checked
    // before indexing pGenRoles or pGenRoleMaxInst.
    return -1;
}
