// Constant tables of the older (serial) unit family: the internal parameters with the unit's
// memory map, the controller tables, the module names and the external cross reference.
#include "unit/tarvo/TarvoTables.h"

#include <iterator>

#include "unit/table/UnitLabels.h"

// Data tables: one row per line, aligned by hand.
// clang-format off

namespace TarvoTables {

using namespace UnitLabels;

// Unit and name text for each internal id, in id order, so row k belongs to id k. The rows of
// kTvParamMap and kTvDefProto, and the link-record arrays below, hold the addresses of these
// members. Moving or inserting a row here therefore renames other parameters without any error.
// The size check further down compares counts, not order. Only Mic Gain (dB) and Delay (ms) carry
// a unit text.
const PARAM_DEF_STR kTvDefStr[] = {
    {L"", L"AD-DD Source"},
    {L"", L"AD Input"},
    {L"dB", L"Mic Gain"},
    {L"ms", L"Delay"},
    {L"", L"Phantom Power"},
    {L"", L"Phase Inversion"},
    {L"", L"Low Cut"},
    {L"", L"AD Mute"},
    {L"", L"Sample Rate"},
    {L"", L"Sample Rate Mode"},
    {L"", L"Audio Mode"},
    {L"", L"Sync Input"},
    {L"", L"Dig In Sync"},
    {L"", L"Video Sync"},
    {L"", L"Clock Output"},
    {L"", L"Sample Rate Adapt"},
    {L"", L"Dither"},
    {L"", L"Line Level"},
    {L"", L"DA Source"},
    {L"", L"DA Mute"},
    {L"", L"TDIF Mode"},
    {L"", L"MADI Frame Rate"},
    {L"", L"MADI Frame Usage"},
    {L"", L"MADI 1st Out Ch"},
    {L"", L"MADI Enable Ins."},
    {L"", L"MADI 1st In Ch"},
    {L"", L"MADI Rx Mode"},
    {L"", L"Pro Tools HD Mode"},
    {L"", L"Family ID"},
    {L"", L"Model Number"},
    {L"", L"Series Number"},
    {L"", L"Run Number"},
    {L"", L"Unit ID"},
    {L"", L"Unit Name"},
    {L"", L"AD/DD Signal"},
    {L"", L"AD/DD Overload"},
    {L"", L"DD Carrier"},
    {L"", L"DA Signal"},
    {L"", L"DA Carrier"},
    {L"", L"DA Unlock"},
    {L"", L"External Sync"},
    {L"", L"Act. Sample Rate"},
    {L"", L"Madi ch. count"},
    {L"", L"AD configuration"},
    {L"", L"DA configuration"},
    {L"", L"Sample Rate support"},
    {L"", L"Property event"},
};

// Names of the external-only definitions, matched to kTvExtOnlyProto by position, plus one
// trailing row for m_SerialNumber at index 10. The two "Channel Mode" rows are separate entries
// because they serve the two external ids 0x100000 and 0x100008. Merging them would shift every
// later name onto the wrong definition.
const PARAM_DEF_STR kTvExtOnlyStr[] = {
    {L"", L"AD Outputs"},
    {L"", L"Channel Mode"},
    {L"", L"Channel Mode"},
    {L"", L"In Channel Name"},
    {L"", L"Out Channel Name"},
    {L"", L"Dly unit mode"},
    {L"", L"DA channel count"},
    {L"", L"DA type"},
    {L"", L"Unit Type"},
    {L"", L"Enable Prop Page"},
    {L"", L"Unit Serial"},
};

// id, flags, channel, kind, min, max, usable min, usable max, default, step, unit, name, labels;
// unit address base (kNoAddress none), data bytes per instance, control table (kNoTable none)
const PARAM_MAP kTvParamMap[] = {
    {{0, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 13.0f, 0.0f, 13.0f, 0.0f, 1.0f, &kTvDefStr[0].unit, &kTvDefStr[0].name, pwcInputs},
     18, 1, 0},
    {{1, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[1].unit, &kTvDefStr[1].name, pwcInputs},
     kNoAddress, 0, kNoTable},
    {{2, 0x2, 0, PARAM_KIND_REAL, -18.0f, 72.0f, -18.0f, 72.0f, -18.0f, 0.5f, &kTvDefStr[2].unit, &kTvDefStr[2].name, nullptr},
     42, 2, 0},
    {{3, 0x2, 0, PARAM_KIND_REAL, 0.0f, 100.0f, 0.0f, 100.0f, 0.0f, 0.1f, &kTvDefStr[3].unit, &kTvDefStr[3].name, nullptr},
     82, 2, 0},
    {{4, 0x3, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[4].unit, &kTvDefStr[4].name, nullptr},
     kNoAddress, 0, kNoTable},
    {{5, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[5].unit, &kTvDefStr[5].name, nullptr},
     58, 1, 0},
    {{6, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[6].unit, &kTvDefStr[6].name, nullptr},
     66, 1, 0},
    {{7, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[7].unit, &kTvDefStr[7].name, nullptr},
     74, 1, 0},
    {{8, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 1.0f, 1.0f, &kTvDefStr[8].unit, &kTvDefStr[8].name, pwcSRate},
     26, 1, 0},
    {{9, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 1.0f, 1.0f, &kTvDefStr[9].unit, &kTvDefStr[9].name, pwcDoubleSr},
     30, 1, 0},
    {{10, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 4.0f, 0.0f, 4.0f, 1.0f, 1.0f, &kTvDefStr[10].unit, &kTvDefStr[10].name, pwcAudMode},
     39, 1, 0},
    {{11, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 5.0f, 0.0f, 5.0f, 0.0f, 1.0f, &kTvDefStr[11].unit, &kTvDefStr[11].name, pwcSyncIn},
     27, 1, 0},
    {{12, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 0.0f, 1.0f, &kTvDefStr[12].unit, &kTvDefStr[12].name, pwcDigSync},
     209, 1, 0},
    {{13, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &kTvDefStr[13].unit, &kTvDefStr[13].name, pwcVideoMode},
     28, 1, 0},
    {{14, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &kTvDefStr[14].unit, &kTvDefStr[14].name, pwcSyncOut},
     187, 1, 0},
    {{15, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 0.0f, 1.0f, &kTvDefStr[15].unit, &kTvDefStr[15].name, pwcDigSync},
     114, 1, 0},
    {{16, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 3.0f, 0.0f, 3.0f, 0.0f, 1.0f, &kTvDefStr[16].unit, &kTvDefStr[16].name, pwcDitherMode},
     25, 1, 0},
    {{17, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[17].unit, &kTvDefStr[17].name, pwcMaxLine},
     98, 1, 0},
    {{18, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 13.0f, 0.0f, 13.0f, 0.0f, 1.0f, &kTvDefStr[18].unit, &kTvDefStr[18].name, pwcDaSource},
     29, 1, 0},
    {{19, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[19].unit, &kTvDefStr[19].name, nullptr},
     106, 1, 0},
    {{20, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &kTvDefStr[20].unit, &kTvDefStr[20].name, pwcTdifMode},
     188, 1, 0},
    {{21, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[21].unit, &kTvDefStr[21].name, pwcMadiFrRate},
     191, 1, 0},
    {{22, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[22].unit, &kTvDefStr[22].name, pwcMadiFrSize},
     192, 1, 0},
    {{23, 0x1, 0, PARAM_KIND_INT, 0.0f, 63.0f, 0.0f, 63.0f, 0.0f, 8.0f, &kTvDefStr[23].unit, &kTvDefStr[23].name, nullptr},
     190, 1, 0},
    {{24, 0x1, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, &kTvDefStr[24].unit, &kTvDefStr[24].name, nullptr},
     194, 1, 0},
    {{25, 0x1, 0, PARAM_KIND_INT, 0.0f, 63.0f, 0.0f, 63.0f, 0.0f, 8.0f, &kTvDefStr[25].unit, &kTvDefStr[25].name, nullptr},
     189, 1, 0},
    {{26, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[26].unit, &kTvDefStr[26].name, pwcMadiRxMode},
     193, 1, 0},
    {{27, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[27].unit, &kTvDefStr[27].name, pwcPTHDMode},
     195, 1, 0},
    {{28, 0x100001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &kTvDefStr[28].unit, &kTvDefStr[28].name, nullptr},
     kNoAddress, 0, kNoTable},
    {{29, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &kTvDefStr[29].unit, &kTvDefStr[29].name, nullptr},
     2, 1, 0},
    {{30, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &kTvDefStr[30].unit, &kTvDefStr[30].name, nullptr},
     3, 1, 0},
    {{31, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &kTvDefStr[31].unit, &kTvDefStr[31].name, nullptr},
     4, 1, 0},
    {{32, 0x1, 0, PARAM_KIND_INT, 0.0f, 99.0f, 0.0f, 99.0f, 0.0f, 1.0f, &kTvDefStr[32].unit, &kTvDefStr[32].name, nullptr},
     5, 1, 0},
    {{33, 0x1, 0, PARAM_KIND_TEXT, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &kTvDefStr[33].unit, &kTvDefStr[33].name, nullptr},
     6, 0, kNoTable},
    {{34, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[34].unit, &kTvDefStr[34].name, nullptr},
     213, 1, 1},
    {{35, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[35].unit, &kTvDefStr[35].name, nullptr},
     213, 1, 1},
    {{36, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[36].unit, &kTvDefStr[36].name, nullptr},
     221, 1, 1},
    {{37, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[37].unit, &kTvDefStr[37].name, nullptr},
     229, 1, 1},
    {{38, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[38].unit, &kTvDefStr[38].name, nullptr},
     237, 1, 1},
    {{39, 0x100001, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[39].unit, &kTvDefStr[39].name, nullptr},
     245, 1, 1},
    {{40, 0x100001, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[40].unit, &kTvDefStr[40].name, nullptr},
     246, 1, 1},
    {{41, 0x100001, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 1.0f, 1.0f, &kTvDefStr[41].unit, &kTvDefStr[41].name, pwcSRate},
     247, 1, 1},
    {{42, 0x100001, 0, PARAM_KIND_INT, 0.0f, 64.0f, 0.0f, 64.0f, 64.0f, 1.0f, &kTvDefStr[42].unit, &kTvDefStr[42].name, nullptr},
     248, 1, 1},
    {{43, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, &kTvDefStr[43].unit, &kTvDefStr[43].name, nullptr},
     kNoAddress, 0, kNoTable},
    {{44, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, &kTvDefStr[44].unit, &kTvDefStr[44].name, nullptr},
     kNoAddress, 0, kNoTable},
    {{45, 0x100001, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 9.0f, 1.0f, &kTvDefStr[45].unit, &kTvDefStr[45].name, nullptr},
     kNoAddress, 0, kNoTable},
    {{46, 0x100001, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[46].unit, &kTvDefStr[46].name, nullptr},
     kNoAddress, 0, kNoTable},
};

// Link records: row k is the definition of internal id k.
const PARAM_DEF kTvDefProto[] = {
    {0, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 13.0f, 0.0f, 13.0f, 0.0f, 1.0f, &kTvDefStr[0].unit, &kTvDefStr[0].name, pwcInputs},
    {1, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[1].unit, &kTvDefStr[1].name, pwcInputs},
    {2, 0x2, 0, PARAM_KIND_REAL, -18.0f, 72.0f, -18.0f, 72.0f, -18.0f, 0.5f, &kTvDefStr[2].unit, &kTvDefStr[2].name, nullptr},
    {3, 0x2, 0, PARAM_KIND_REAL, 0.0f, 100.0f, 0.0f, 100.0f, 0.0f, 0.1f, &kTvDefStr[3].unit, &kTvDefStr[3].name, nullptr},
    {4, 0x3, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[4].unit, &kTvDefStr[4].name, nullptr},
    {5, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[5].unit, &kTvDefStr[5].name, nullptr},
    {6, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[6].unit, &kTvDefStr[6].name, nullptr},
    {7, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[7].unit, &kTvDefStr[7].name, nullptr},
    {8, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 1.0f, 1.0f, &kTvDefStr[8].unit, &kTvDefStr[8].name, pwcSRate},
    {9, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 1.0f, 1.0f, &kTvDefStr[9].unit, &kTvDefStr[9].name, pwcDoubleSr},
    {10, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 4.0f, 0.0f, 4.0f, 1.0f, 1.0f, &kTvDefStr[10].unit, &kTvDefStr[10].name, pwcAudMode},
    {11, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 5.0f, 0.0f, 5.0f, 0.0f, 1.0f, &kTvDefStr[11].unit, &kTvDefStr[11].name, pwcSyncIn},
    {12, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 0.0f, 1.0f, &kTvDefStr[12].unit, &kTvDefStr[12].name, pwcDigSync},
    {13, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &kTvDefStr[13].unit, &kTvDefStr[13].name, pwcVideoMode},
    {14, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &kTvDefStr[14].unit, &kTvDefStr[14].name, pwcSyncOut},
    {15, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 0.0f, 1.0f, &kTvDefStr[15].unit, &kTvDefStr[15].name, pwcDigSync},
    {16, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 3.0f, 0.0f, 3.0f, 0.0f, 1.0f, &kTvDefStr[16].unit, &kTvDefStr[16].name, pwcDitherMode},
    {17, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[17].unit, &kTvDefStr[17].name, pwcMaxLine},
    {18, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 13.0f, 0.0f, 13.0f, 0.0f, 1.0f, &kTvDefStr[18].unit, &kTvDefStr[18].name, pwcDaSource},
    {19, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[19].unit, &kTvDefStr[19].name, nullptr},
    {20, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &kTvDefStr[20].unit, &kTvDefStr[20].name, pwcTdifMode},
    {21, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[21].unit, &kTvDefStr[21].name, pwcMadiFrRate},
    {22, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[22].unit, &kTvDefStr[22].name, pwcMadiFrSize},
    {23, 0x1, 0, PARAM_KIND_INT, 0.0f, 63.0f, 0.0f, 63.0f, 0.0f, 8.0f, &kTvDefStr[23].unit, &kTvDefStr[23].name, nullptr},
    {24, 0x1, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, &kTvDefStr[24].unit, &kTvDefStr[24].name, nullptr},
    {25, 0x1, 0, PARAM_KIND_INT, 0.0f, 63.0f, 0.0f, 63.0f, 0.0f, 8.0f, &kTvDefStr[25].unit, &kTvDefStr[25].name, nullptr},
    {26, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[26].unit, &kTvDefStr[26].name, pwcMadiRxMode},
    {27, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[27].unit, &kTvDefStr[27].name, pwcPTHDMode},
    {28, 0x100001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &kTvDefStr[28].unit, &kTvDefStr[28].name, nullptr},
    {29, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &kTvDefStr[29].unit, &kTvDefStr[29].name, nullptr},
    {30, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &kTvDefStr[30].unit, &kTvDefStr[30].name, nullptr},
    {31, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &kTvDefStr[31].unit, &kTvDefStr[31].name, nullptr},
    {32, 0x1, 0, PARAM_KIND_INT, 0.0f, 99.0f, 0.0f, 99.0f, 0.0f, 1.0f, &kTvDefStr[32].unit, &kTvDefStr[32].name, nullptr},
    {33, 0x1, 0, PARAM_KIND_TEXT, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &kTvDefStr[33].unit, &kTvDefStr[33].name, nullptr},
    {34, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[34].unit, &kTvDefStr[34].name, nullptr},
    {35, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[35].unit, &kTvDefStr[35].name, nullptr},
    {36, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[36].unit, &kTvDefStr[36].name, nullptr},
    {37, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[37].unit, &kTvDefStr[37].name, nullptr},
    {38, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[38].unit, &kTvDefStr[38].name, nullptr},
    {39, 0x100001, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[39].unit, &kTvDefStr[39].name, nullptr},
    {40, 0x100001, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[40].unit, &kTvDefStr[40].name, nullptr},
    {41, 0x100001, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 1.0f, 1.0f, &kTvDefStr[41].unit, &kTvDefStr[41].name, pwcSRate},
    {42, 0x100001, 0, PARAM_KIND_INT, 0.0f, 64.0f, 0.0f, 64.0f, 64.0f, 1.0f, &kTvDefStr[42].unit, &kTvDefStr[42].name, nullptr},
    {43, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, &kTvDefStr[43].unit, &kTvDefStr[43].name, nullptr},
    {44, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, &kTvDefStr[44].unit, &kTvDefStr[44].name, nullptr},
    {45, 0x100001, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 9.0f, 1.0f, &kTvDefStr[45].unit, &kTvDefStr[45].name, nullptr},
    {46, 0x100001, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[46].unit, &kTvDefStr[46].name, nullptr},
};

// Link records of external id 0x10000 (AD-DD Source): internal ids 0, 2, 3 and 6. Each record
// repeats the values of the matching kTvDefProto row rather than pointing at it. A change to a
// definition there has to be made here too, and in every other link array that lists the same id.
// kTvXref takes the link count from std::size of this array, so adding or removing a record needs
// no second edit.
const PARAM_DEF m_aParamDefAddd[] = {
    {0, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 13.0f, 0.0f, 13.0f, 0.0f, 1.0f, &kTvDefStr[0].unit, &kTvDefStr[0].name, pwcInputs},
    {2, 0x2, 0, PARAM_KIND_REAL, -18.0f, 72.0f, -18.0f, 72.0f, -18.0f, 0.5f, &kTvDefStr[2].unit, &kTvDefStr[2].name, nullptr},
    {3, 0x2, 0, PARAM_KIND_REAL, 0.0f, 100.0f, 0.0f, 100.0f, 0.0f, 0.1f, &kTvDefStr[3].unit, &kTvDefStr[3].name, nullptr},
    {6, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[6].unit, &kTvDefStr[6].name, nullptr},
};
// Link records of AD Input (0x10008): the AD-DD Source selector, id 0, comes first, then id 1.
// Both carry flag bits 0x3, which GroupInstances reads as four instances each. Both use the
// pwcInputs labels, although id 1 spans only the values 0 and 1.
const PARAM_DEF m_aParamDefAdInp[] = {
    {0, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 13.0f, 0.0f, 13.0f, 0.0f, 1.0f, &kTvDefStr[0].unit, &kTvDefStr[0].name, pwcInputs},
    {1, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[1].unit, &kTvDefStr[1].name, pwcInputs},
};
// Link records of Phantom Power (0x10020): again id 0 first, then id 4. Phantom Power has
// kNoAddress, zero bytes and kNoTable in kTvParamMap, so no controller number in either table
// carries it.
const PARAM_DEF m_aParamDefPhan[] = {
    {0, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 13.0f, 0.0f, 13.0f, 0.0f, 1.0f, &kTvDefStr[0].unit, &kTvDefStr[0].name, pwcInputs},
    {4, 0x3, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[4].unit, &kTvDefStr[4].name, nullptr},
};
// Link records of Sample Rate (0x80000), in the order Audio Mode, Sample Rate, Sample Rate Mode,
// Act. Sample Rate, Sync Input, External Sync (ids 10, 8, 9, 41, 11, 40), which is not id order.
// The cross reference covers them as one contiguous run from the first record, so inserting a
// record here changes which ids follow which. Ids 41 and 40 carry flag 0x100001, and their
// addresses 247 and 246 lie in the range reached through aEventCntl.
const PARAM_DEF m_aParamDefSr[] = {
    {10, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 4.0f, 0.0f, 4.0f, 1.0f, 1.0f, &kTvDefStr[10].unit, &kTvDefStr[10].name, pwcAudMode},
    {8, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 1.0f, 1.0f, &kTvDefStr[8].unit, &kTvDefStr[8].name, pwcSRate},
    {9, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 1.0f, 1.0f, &kTvDefStr[9].unit, &kTvDefStr[9].name, pwcDoubleSr},
    {41, 0x100001, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 1.0f, 1.0f, &kTvDefStr[41].unit, &kTvDefStr[41].name, pwcSRate},
    {11, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 5.0f, 0.0f, 5.0f, 0.0f, 1.0f, &kTvDefStr[11].unit, &kTvDefStr[11].name, pwcSyncIn},
    {40, 0x100001, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvDefStr[40].unit, &kTvDefStr[40].name, nullptr},
};
// Link records of Sync Input (0x80008): Dig In Sync, Sync Input and Video Sync (ids 12, 11, 13).
// Id 11 is thus reached from two external entries, this one and Sample Rate, with identical
// definition values in both arrays.
const PARAM_DEF m_aParamDefSyncIn[] = {
    {12, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 0.0f, 1.0f, &kTvDefStr[12].unit, &kTvDefStr[12].name, pwcDigSync},
    {11, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 5.0f, 0.0f, 5.0f, 0.0f, 1.0f, &kTvDefStr[11].unit, &kTvDefStr[11].name, pwcSyncIn},
    {13, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &kTvDefStr[13].unit, &kTvDefStr[13].name, pwcVideoMode},
};
// Link records of Unit Serial (0x1000020): Family ID, Model Number, Series Number and Run Number
// (ids 28 to 31). Only the last three have unit memory, one byte each at addresses 2, 3 and 4;
// Family ID has kNoAddress in kTvParamMap. Their flags differ as well: 0x100001 for Family ID and
// 0x400001 for the other three.
const PARAM_DEF m_aParamDefSerNum[] = {
    {28, 0x100001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &kTvDefStr[28].unit, &kTvDefStr[28].name, nullptr},
    {29, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &kTvDefStr[29].unit, &kTvDefStr[29].name, nullptr},
    {30, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &kTvDefStr[30].unit, &kTvDefStr[30].name, nullptr},
    {31, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &kTvDefStr[31].unit, &kTvDefStr[31].name, nullptr},
};

// External-only definitions; the id field holds the external id.
const PARAM_DEF kTvExtOnlyProto[] = {
    {0x10068, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvExtOnlyStr[0].unit, &kTvExtOnlyStr[0].name, pwcAdOuts},
    {0x100000, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvExtOnlyStr[1].unit, &kTvExtOnlyStr[1].name, pwcModes},
    {0x100008, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvExtOnlyStr[2].unit, &kTvExtOnlyStr[2].name, pwcModes},
    {0x100010, 0x2, 0, PARAM_KIND_TEXT, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &kTvExtOnlyStr[3].unit, &kTvExtOnlyStr[3].name, nullptr},
    {0x100018, 0x2, 0, PARAM_KIND_TEXT, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &kTvExtOnlyStr[4].unit, &kTvExtOnlyStr[4].name, nullptr},
    {0x100020, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &kTvExtOnlyStr[5].unit, &kTvExtOnlyStr[5].name, pwcDlyUnit},
    {0x20011, 0x100002, 0, PARAM_KIND_INT, 1.0f, 2.0f, 1.0f, 2.0f, 1.0f, 1.0f, &kTvExtOnlyStr[6].unit, &kTvExtOnlyStr[6].name, nullptr},
    {0x20013, 0x100002, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &kTvExtOnlyStr[7].unit, &kTvExtOnlyStr[7].name, pwcDaTypes},
    {0x1000030, 0x100001, 0, PARAM_KIND_TEXT, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &kTvExtOnlyStr[8].unit, &kTvExtOnlyStr[8].name, nullptr},
    {0x1000040, 0x800001, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 2.0f, 1.0f, &kTvExtOnlyStr[9].unit, &kTvExtOnlyStr[9].name, nullptr},
};
// Definition of the unit serial as a text item, with external id 0x1000020, the same id as the
// Unit Serial cross-reference row. It sits outside kTvExtOnlyProto, so FindExtOnly(0x1000020)
// returns null and callers reach it by this name. Its strings are the extra last row of
// kTvExtOnlyStr, index 10.
const PARAM_DEF m_SerialNumber = {0x1000020, 0x100001, 0, PARAM_KIND_TEXT, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f,
                                   &kTvExtOnlyStr[10].unit, &kTvExtOnlyStr[10].name, nullptr};

// external id, link count, first link record, set category, reserved
const PARAM_XREF kTvXref[] = {
    {0x10000, std::size(m_aParamDefAddd), m_aParamDefAddd, 2, 0},  // AD-DD Source
    {0x10008, std::size(m_aParamDefAdInp), m_aParamDefAdInp, 2, 0},  // AD Input
    {0x10010, 1, &kTvDefProto[2], 2, 0},  // Mic Gain
    {0x10018, 1, &kTvDefProto[3], 2, 0},  // Delay
    {0x10020, std::size(m_aParamDefPhan), m_aParamDefPhan, 2, 0},  // Phantom Power
    {0x10028, 1, &kTvDefProto[5], 2, 0},  // Phase Inversion
    {0x10030, 1, &kTvDefProto[6], 2, 0},  // Low Cut
    {0x10038, 1, &kTvDefProto[7], 2, 0},  // AD Mute
    {0x10040, 1, &kTvDefProto[16], 2, 0},  // Dither
    {0x10048, 1, &kTvDefProto[17], 2, 0},  // Line Level
    {0x10050, 1, &kTvDefProto[34], 0, 0},  // AD/DD Signal
    {0x10058, 1, &kTvDefProto[35], 0, 0},  // AD/DD Overload
    {0x10060, 1, &kTvDefProto[36], 0, 0},  // DD Carrier
    {0x10068, 0, nullptr, 2, 0},  // AD Outputs
    {0x20000, 1, &kTvDefProto[18], 2, 0},  // DA Source
    {0x20010, 1, &kTvDefProto[19], 2, 0},  // DA Mute
    {0x20011, 0, nullptr, 0, 0},  // DA channel count
    {0x20013, 0, nullptr, 0, 0},  // DA type
    {0x20020, 1, &kTvDefProto[37], 0, 0},  // DA Signal
    {0x20030, 1, &kTvDefProto[38], 0, 0},  // DA Carrier
    {0x80000, std::size(m_aParamDefSr), m_aParamDefSr, 2, 0},  // Sample Rate
    {0x80008, std::size(m_aParamDefSyncIn), m_aParamDefSyncIn, 2, 0},  // Sync Input
    {0x80010, 1, &kTvDefProto[14], 2, 0},  // Clock Output
    {0x80028, 1, &kTvDefProto[15], 2, 0},  // Sample Rate Adapt
    {0x80030, 1, &kTvDefProto[20], 2, 0},  // TDIF Mode
    {0x80038, 1, &kTvDefProto[21], 2, 0},  // MADI Frame Rate
    {0x80040, 1, &kTvDefProto[22], 2, 0},  // MADI Frame Usage
    {0x80048, 1, &kTvDefProto[23], 2, 0},  // MADI 1st Out Ch
    {0x80050, 1, &kTvDefProto[24], 2, 0},  // MADI Enable Ins.
    {0x80058, 1, &kTvDefProto[25], 2, 0},  // MADI 1st In Ch
    {0x80060, 1, &kTvDefProto[26], 2, 0},  // MADI Rx Mode
    {0x80078, 1, &kTvDefProto[27], 2, 0},  // Pro Tools HD Mode
    {0x80088, 1, &kTvDefProto[39], 0, 0},  // DA Unlock
    {0x80090, 1, &kTvDefProto[40], 0, 0},  // External Sync
    {0x80098, 1, &kTvDefProto[41], 0, 0},  // Act. Sample Rate
    {0x800a0, 1, &kTvDefProto[42], 0, 0},  // Madi ch. count
    {0x100000, 0, nullptr, 2, 0},  // Channel Mode
    {0x100008, 0, nullptr, 2, 0},  // Channel Mode
    {0x100010, 0, nullptr, 2, 0},  // In Channel Name
    {0x100018, 0, nullptr, 2, 0},  // Out Channel Name
    {0x100020, 0, nullptr, 2, 0},  // Dly unit mode
    {0x1000000, 1, &kTvDefProto[28], 0, 0},  // Family ID
    {0x1000008, 1, &kTvDefProto[29], 0, 0},  // Model Number
    {0x1000010, 1, &kTvDefProto[30], 0, 0},  // Series Number
    {0x1000018, 1, &kTvDefProto[31], 0, 0},  // Run Number
    {0x1000020, std::size(m_aParamDefSerNum), m_aParamDefSerNum, 0, 0},  // Unit Serial
    {0x1000028, 1, &kTvDefProto[32], 1, 0},  // Unit ID
    {0x1000030, 0, nullptr, 2, 0},  // Unit Type
    {0x1000038, 1, &kTvDefProto[33], 1, 0},  // Unit Name
    {0x1000040, 0, nullptr, 0, 0},  // Enable Prop Page
    {0x2000000, 1, &kTvDefProto[43], 0, 0},  // AD configuration
    {0x2000008, 1, &kTvDefProto[44], 0, 0},  // DA configuration
    {0x2000010, 1, &kTvDefProto[45], 0, 0},  // Sample Rate support
    {0x3000000, 1, &kTvDefProto[46], 0, 0},  // Property event
};

// Controller number -> unit address, MIDI channel 0.
const uint32_t aMidiCntl[] = {
    kNoAddress, kNoAddress, kNoAddress, kNoAddress, 42, 44, 46, 48,  // 0-7
    50, 52, 54, 56, 82, 84, 86, 88,  // 8-15
    90, 92, 94, 96, kNoAddress, kNoAddress, kNoAddress, kNoAddress,  // 16-23
    kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress,  // 24-31
    kNoAddress, kNoAddress, kNoAddress, kNoAddress, 43, 45, 47, 49,  // 32-39
    51, 53, 55, 57, 83, 85, 87, 89,  // 40-47
    91, 93, 95, 97, kNoAddress, kNoAddress, kNoAddress, kNoAddress,  // 48-55
    kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress,  // 56-63
    58, 59, 60, 61, 62, 63, 64, 65,  // 64-71
    66, 67, 68, 69, 70, 71, 72, 73,  // 72-79
    74, 75, 76, 77, 78, 79, 80, 81,  // 80-87
    106, 107, 108, 109, 110, 111, 112, 113,  // 88-95
    25, 26, 27, 28, 209, 187, 212, 18,  // 96-103
    19, 20, 21, 98, 99, 100, 101, 188,  // 104-111
    189, 190, 191, 5, 3, 4, 29, 30,  // 112-119
    39, 2, 192, 193, 194, 195, 114, kNoAddress,  // 120-127
};
// Controller number -> unit address, MIDI channel 1 (status bytes).
const uint32_t aEventCntl[] = {
    kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress,  // 0-7
    kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress,  // 8-15
    kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress,  // 16-23
    kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress,  // 24-31
    kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress,  // 32-39
    kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress,  // 40-47
    kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress,  // 48-55
    kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress,  // 56-63
    213, 214, 215, 216, 217, 218, 219, 220,  // 64-71
    221, 222, 223, 224, 225, 226, 227, 228,  // 72-79
    229, 230, 231, 232, 233, 234, 235, 236,  // 80-87
    237, 238, 239, 240, 241, 242, 243, 244,  // 88-95
    245, 246, 247, 248, kNoAddress, kNoAddress, kNoAddress, kNoAddress,  // 96-103
    kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress,  // 104-111
    kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress,  // 112-119
    kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress, kNoAddress,  // 120-127
};

// Module names indexed by module ID 0 to 15, as eight-bit text. ModuleName checks the bound before
// indexing, so callers may pass any ID. For example, ID 3 gives "ADDD 1" and ID 15 gives "MADI
// IF".
const char* const pcModuleName[] = {
    "Processor", "Front Panel", "Monitor", "ADDD 1",
    "ADDD 2", "AES/EBU IF", "S/PDIF IF", "Optical IF",
    "TDIF IF", "PHD IF", "AES8 IF", "ProTools IF",
    "DAC 1", "DAC 2", "SDIF-3 IF", "MADI IF",
};
// Text that ModuleName returns for any module ID of kModules (16) or more, so a caller never
// receives a null pointer from it.
const char* const pcUnknownModule = "Unknown";
// Module ID to module code. Every entry equals its index, so ModuleCode returns the ID itself for
// 0 to 15 and kUnknownModuleCode, 16, for anything larger, and the two ranges do not overlap.
// Changing an entry here changes that module's code without touching its name.
const uint32_t ModuleMap[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Spans over the row arrays, as declared in the header. constinit forces constant initialization,
// so code in other translation units may read them, even from its own static initializers, without
// depending on initialization order. Each span takes its length from its array, so the row count
// follows the table without a separate constant.
constinit const std::span<const PARAM_DEF_STR> m_aParamDefStr{kTvDefStr};
// The interpreter's internal view: row k holds id k's definition, address and controller table.
// The layout matches the controller tables. Mic Gain starts at 42 with two bytes and eight
// instances (flag bits 2), covering 42 to 57. aMidiCntl sends controllers 4 to 11 to the even
// addresses 42 to 56 and controllers 36 to 43 to the odd ones 43 to 57.
constinit const std::span<const PARAM_MAP> ParamMap{kTvParamMap};
// Spans kTvDefProto, into whose rows the single-link cross-reference entries point directly, such
// as &kTvDefProto[2] for Mic Gain. Those entries are pointers with a count of 1, so reordering
// kTvDefProto moves them onto other parameters.
constinit const std::span<const PARAM_DEF> m_aParamDefProto{kTvDefProto};
// External-only definitions searched by FindExtOnly. Their id field holds the external id, not an
// internal one, and each matching cross-reference row has zero links and a null link pointer.
constinit const std::span<const PARAM_DEF> m_aExtOnlyProto{kTvExtOnlyProto};
// Cross reference searched by FindXref, which returns the first row with a given id. The ids are
// listed in ascending order and each occurs once, so the first match is the only one.
constinit const std::span<const PARAM_XREF> m_aParamXref{kTvXref};

// Checks only that the three per-id tables have the same number of rows, 47 each. It does not
// check that row k of each table carries id k, so that pairing has to be kept by hand when rows
// are added.
static_assert(std::size(kTvDefStr) == std::size(kTvParamMap) && std::size(kTvDefProto) == std::size(kTvParamMap),
              "one name and one link record per internal parameter");
// kTvExtOnlyStr has one row per kTvExtOnlyProto row, ten, plus the serial's name at index 10. A
// name for a new external-only definition must go before that last row, and m_SerialNumber's index
// must move with it.
static_assert(std::size(kTvExtOnlyStr) == std::size(kTvExtOnlyProto) + 1, "the unit serial's name comes last");
// Both controller tables need 128 entries so that any seven-bit controller number, 0 to 127,
// indexes inside them; kNoAddress marks a controller that carries nothing. In aEventCntl,
// controllers 64 to 99 map one to one onto addresses 213 to 248. For example, controller 96 gives
// 245 (DA Unlock) and controller 99 gives 248 (Madi ch. count). AD/DD Signal and AD/DD Overload
// both start at 213, eight one-byte instances each, so controllers 64 to 71 serve both.
static_assert(std::size(aMidiCntl) == kControllers && std::size(aEventCntl) == kControllers,
              "one address per controller");
// ModuleName and ModuleCode compare against kModules, so this check keeps that bound equal to the
// real row counts. Without it, a shorter table would be read past its end for the last IDs.
static_assert(std::size(pcModuleName) == kModules && std::size(ModuleMap) == kModules, "one row per module ID");

}  // namespace TarvoTables

namespace TarvoTables {

// Returns the module's name for IDs 0 to 15 and the shared "Unknown" text otherwise. The parameter
// is unsigned, so a negative value converted by a caller becomes large and also falls to
// "Unknown".
const char* ModuleName(uint32_t moduleId)
{
    // One comparison is enough because moduleId cannot be below zero. For example, 15 reads the
    // last row and 16 returns pcUnknownModule.
    return moduleId < kModules ? pcModuleName[moduleId] : pcUnknownModule;
}

// Returns the module code for a module ID, with kUnknownModuleCode (16) for IDs outside the table.
uint32_t ModuleCode(uint32_t moduleId)
{
    // Uses the same bound as ModuleName, so a name and a code exist for the same set of IDs. For
    // example, ModuleCode(7) reads ModuleMap[7], which is 7, and ModuleCode(200) gives 16.
    return moduleId < kModules ? ModuleMap[moduleId] : kUnknownModuleCode;
}

}  // namespace TarvoTables
// clang-format on
