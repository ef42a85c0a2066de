// Constant tables of the older (serial) unit family: the internal parameters with the unit's
// memory map, the controller tables, the module names and the external cross reference.
#include "unit/tarvo/TarvoTables.h"

#include "unit/table/UnitLabels.h"

// Data tables: one row per line, aligned by hand.
// clang-format off

namespace TarvoTables {

using namespace UnitLabels;

const PARAM_DEF_STR m_aParamDefStr[kParamMapRows] = {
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

const PARAM_DEF_STR m_aExtOnlyStr[kExtOnlyStrRows] = {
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
const PARAM_MAP ParamMap[kParamMapRows] = {
    {{0, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 13.0f, 0.0f, 13.0f, 0.0f, 1.0f, &m_aParamDefStr[0].unit, &m_aParamDefStr[0].name, pwcInputs},
     18, 1, 0},
    {{1, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[1].unit, &m_aParamDefStr[1].name, pwcInputs},
     kNoAddress, 0, kNoTable},
    {{2, 0x2, 0, PARAM_KIND_REAL, -18.0f, 72.0f, -18.0f, 72.0f, -18.0f, 0.5f, &m_aParamDefStr[2].unit, &m_aParamDefStr[2].name, nullptr},
     42, 2, 0},
    {{3, 0x2, 0, PARAM_KIND_REAL, 0.0f, 100.0f, 0.0f, 100.0f, 0.0f, 0.1f, &m_aParamDefStr[3].unit, &m_aParamDefStr[3].name, nullptr},
     82, 2, 0},
    {{4, 0x3, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[4].unit, &m_aParamDefStr[4].name, nullptr},
     kNoAddress, 0, kNoTable},
    {{5, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[5].unit, &m_aParamDefStr[5].name, nullptr},
     58, 1, 0},
    {{6, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[6].unit, &m_aParamDefStr[6].name, nullptr},
     66, 1, 0},
    {{7, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[7].unit, &m_aParamDefStr[7].name, nullptr},
     74, 1, 0},
    {{8, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 1.0f, 1.0f, &m_aParamDefStr[8].unit, &m_aParamDefStr[8].name, pwcSRate},
     26, 1, 0},
    {{9, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 1.0f, 1.0f, &m_aParamDefStr[9].unit, &m_aParamDefStr[9].name, pwcDoubleSr},
     30, 1, 0},
    {{10, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 4.0f, 0.0f, 4.0f, 1.0f, 1.0f, &m_aParamDefStr[10].unit, &m_aParamDefStr[10].name, pwcAudMode},
     39, 1, 0},
    {{11, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 5.0f, 0.0f, 5.0f, 0.0f, 1.0f, &m_aParamDefStr[11].unit, &m_aParamDefStr[11].name, pwcSyncIn},
     27, 1, 0},
    {{12, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 0.0f, 1.0f, &m_aParamDefStr[12].unit, &m_aParamDefStr[12].name, pwcDigSync},
     209, 1, 0},
    {{13, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &m_aParamDefStr[13].unit, &m_aParamDefStr[13].name, pwcVideoMode},
     28, 1, 0},
    {{14, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &m_aParamDefStr[14].unit, &m_aParamDefStr[14].name, pwcSyncOut},
     187, 1, 0},
    {{15, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 0.0f, 1.0f, &m_aParamDefStr[15].unit, &m_aParamDefStr[15].name, pwcDigSync},
     114, 1, 0},
    {{16, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 3.0f, 0.0f, 3.0f, 0.0f, 1.0f, &m_aParamDefStr[16].unit, &m_aParamDefStr[16].name, pwcDitherMode},
     25, 1, 0},
    {{17, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[17].unit, &m_aParamDefStr[17].name, pwcMaxLine},
     98, 1, 0},
    {{18, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 13.0f, 0.0f, 13.0f, 0.0f, 1.0f, &m_aParamDefStr[18].unit, &m_aParamDefStr[18].name, pwcDaSource},
     29, 1, 0},
    {{19, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[19].unit, &m_aParamDefStr[19].name, nullptr},
     106, 1, 0},
    {{20, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &m_aParamDefStr[20].unit, &m_aParamDefStr[20].name, pwcTdifMode},
     188, 1, 0},
    {{21, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[21].unit, &m_aParamDefStr[21].name, pwcMadiFrRate},
     191, 1, 0},
    {{22, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[22].unit, &m_aParamDefStr[22].name, pwcMadiFrSize},
     192, 1, 0},
    {{23, 0x1, 0, PARAM_KIND_INT, 0.0f, 63.0f, 0.0f, 63.0f, 0.0f, 8.0f, &m_aParamDefStr[23].unit, &m_aParamDefStr[23].name, nullptr},
     190, 1, 0},
    {{24, 0x1, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, &m_aParamDefStr[24].unit, &m_aParamDefStr[24].name, nullptr},
     194, 1, 0},
    {{25, 0x1, 0, PARAM_KIND_INT, 0.0f, 63.0f, 0.0f, 63.0f, 0.0f, 8.0f, &m_aParamDefStr[25].unit, &m_aParamDefStr[25].name, nullptr},
     189, 1, 0},
    {{26, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[26].unit, &m_aParamDefStr[26].name, pwcMadiRxMode},
     193, 1, 0},
    {{27, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[27].unit, &m_aParamDefStr[27].name, pwcPTHDMode},
     195, 1, 0},
    {{28, 0x100001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &m_aParamDefStr[28].unit, &m_aParamDefStr[28].name, nullptr},
     kNoAddress, 0, kNoTable},
    {{29, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &m_aParamDefStr[29].unit, &m_aParamDefStr[29].name, nullptr},
     2, 1, 0},
    {{30, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &m_aParamDefStr[30].unit, &m_aParamDefStr[30].name, nullptr},
     3, 1, 0},
    {{31, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &m_aParamDefStr[31].unit, &m_aParamDefStr[31].name, nullptr},
     4, 1, 0},
    {{32, 0x1, 0, PARAM_KIND_INT, 0.0f, 99.0f, 0.0f, 99.0f, 0.0f, 1.0f, &m_aParamDefStr[32].unit, &m_aParamDefStr[32].name, nullptr},
     5, 1, 0},
    {{33, 0x1, 0, PARAM_KIND_TEXT, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &m_aParamDefStr[33].unit, &m_aParamDefStr[33].name, nullptr},
     6, 0, kNoTable},
    {{34, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[34].unit, &m_aParamDefStr[34].name, nullptr},
     213, 1, 1},
    {{35, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[35].unit, &m_aParamDefStr[35].name, nullptr},
     213, 1, 1},
    {{36, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[36].unit, &m_aParamDefStr[36].name, nullptr},
     221, 1, 1},
    {{37, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[37].unit, &m_aParamDefStr[37].name, nullptr},
     229, 1, 1},
    {{38, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[38].unit, &m_aParamDefStr[38].name, nullptr},
     237, 1, 1},
    {{39, 0x100001, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[39].unit, &m_aParamDefStr[39].name, nullptr},
     245, 1, 1},
    {{40, 0x100001, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[40].unit, &m_aParamDefStr[40].name, nullptr},
     246, 1, 1},
    {{41, 0x100001, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 1.0f, 1.0f, &m_aParamDefStr[41].unit, &m_aParamDefStr[41].name, pwcSRate},
     247, 1, 1},
    {{42, 0x100001, 0, PARAM_KIND_INT, 0.0f, 64.0f, 0.0f, 64.0f, 64.0f, 1.0f, &m_aParamDefStr[42].unit, &m_aParamDefStr[42].name, nullptr},
     248, 1, 1},
    {{43, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, &m_aParamDefStr[43].unit, &m_aParamDefStr[43].name, nullptr},
     kNoAddress, 0, kNoTable},
    {{44, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, &m_aParamDefStr[44].unit, &m_aParamDefStr[44].name, nullptr},
     kNoAddress, 0, kNoTable},
    {{45, 0x100001, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 9.0f, 1.0f, &m_aParamDefStr[45].unit, &m_aParamDefStr[45].name, nullptr},
     kNoAddress, 0, kNoTable},
    {{46, 0x100001, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[46].unit, &m_aParamDefStr[46].name, nullptr},
     kNoAddress, 0, kNoTable},
};

// Link records: row k is the definition of internal id k.
const PARAM_DEF m_aParamDefProto[kParamMapRows] = {
    {0, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 13.0f, 0.0f, 13.0f, 0.0f, 1.0f, &m_aParamDefStr[0].unit, &m_aParamDefStr[0].name, pwcInputs},
    {1, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[1].unit, &m_aParamDefStr[1].name, pwcInputs},
    {2, 0x2, 0, PARAM_KIND_REAL, -18.0f, 72.0f, -18.0f, 72.0f, -18.0f, 0.5f, &m_aParamDefStr[2].unit, &m_aParamDefStr[2].name, nullptr},
    {3, 0x2, 0, PARAM_KIND_REAL, 0.0f, 100.0f, 0.0f, 100.0f, 0.0f, 0.1f, &m_aParamDefStr[3].unit, &m_aParamDefStr[3].name, nullptr},
    {4, 0x3, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[4].unit, &m_aParamDefStr[4].name, nullptr},
    {5, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[5].unit, &m_aParamDefStr[5].name, nullptr},
    {6, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[6].unit, &m_aParamDefStr[6].name, nullptr},
    {7, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[7].unit, &m_aParamDefStr[7].name, nullptr},
    {8, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 1.0f, 1.0f, &m_aParamDefStr[8].unit, &m_aParamDefStr[8].name, pwcSRate},
    {9, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 1.0f, 1.0f, &m_aParamDefStr[9].unit, &m_aParamDefStr[9].name, pwcDoubleSr},
    {10, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 4.0f, 0.0f, 4.0f, 1.0f, 1.0f, &m_aParamDefStr[10].unit, &m_aParamDefStr[10].name, pwcAudMode},
    {11, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 5.0f, 0.0f, 5.0f, 0.0f, 1.0f, &m_aParamDefStr[11].unit, &m_aParamDefStr[11].name, pwcSyncIn},
    {12, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 0.0f, 1.0f, &m_aParamDefStr[12].unit, &m_aParamDefStr[12].name, pwcDigSync},
    {13, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &m_aParamDefStr[13].unit, &m_aParamDefStr[13].name, pwcVideoMode},
    {14, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &m_aParamDefStr[14].unit, &m_aParamDefStr[14].name, pwcSyncOut},
    {15, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 0.0f, 1.0f, &m_aParamDefStr[15].unit, &m_aParamDefStr[15].name, pwcDigSync},
    {16, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 3.0f, 0.0f, 3.0f, 0.0f, 1.0f, &m_aParamDefStr[16].unit, &m_aParamDefStr[16].name, pwcDitherMode},
    {17, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[17].unit, &m_aParamDefStr[17].name, pwcMaxLine},
    {18, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 13.0f, 0.0f, 13.0f, 0.0f, 1.0f, &m_aParamDefStr[18].unit, &m_aParamDefStr[18].name, pwcDaSource},
    {19, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[19].unit, &m_aParamDefStr[19].name, nullptr},
    {20, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &m_aParamDefStr[20].unit, &m_aParamDefStr[20].name, pwcTdifMode},
    {21, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[21].unit, &m_aParamDefStr[21].name, pwcMadiFrRate},
    {22, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[22].unit, &m_aParamDefStr[22].name, pwcMadiFrSize},
    {23, 0x1, 0, PARAM_KIND_INT, 0.0f, 63.0f, 0.0f, 63.0f, 0.0f, 8.0f, &m_aParamDefStr[23].unit, &m_aParamDefStr[23].name, nullptr},
    {24, 0x1, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, &m_aParamDefStr[24].unit, &m_aParamDefStr[24].name, nullptr},
    {25, 0x1, 0, PARAM_KIND_INT, 0.0f, 63.0f, 0.0f, 63.0f, 0.0f, 8.0f, &m_aParamDefStr[25].unit, &m_aParamDefStr[25].name, nullptr},
    {26, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[26].unit, &m_aParamDefStr[26].name, pwcMadiRxMode},
    {27, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[27].unit, &m_aParamDefStr[27].name, pwcPTHDMode},
    {28, 0x100001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &m_aParamDefStr[28].unit, &m_aParamDefStr[28].name, nullptr},
    {29, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &m_aParamDefStr[29].unit, &m_aParamDefStr[29].name, nullptr},
    {30, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &m_aParamDefStr[30].unit, &m_aParamDefStr[30].name, nullptr},
    {31, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &m_aParamDefStr[31].unit, &m_aParamDefStr[31].name, nullptr},
    {32, 0x1, 0, PARAM_KIND_INT, 0.0f, 99.0f, 0.0f, 99.0f, 0.0f, 1.0f, &m_aParamDefStr[32].unit, &m_aParamDefStr[32].name, nullptr},
    {33, 0x1, 0, PARAM_KIND_TEXT, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &m_aParamDefStr[33].unit, &m_aParamDefStr[33].name, nullptr},
    {34, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[34].unit, &m_aParamDefStr[34].name, nullptr},
    {35, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[35].unit, &m_aParamDefStr[35].name, nullptr},
    {36, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[36].unit, &m_aParamDefStr[36].name, nullptr},
    {37, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[37].unit, &m_aParamDefStr[37].name, nullptr},
    {38, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[38].unit, &m_aParamDefStr[38].name, nullptr},
    {39, 0x100001, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[39].unit, &m_aParamDefStr[39].name, nullptr},
    {40, 0x100001, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[40].unit, &m_aParamDefStr[40].name, nullptr},
    {41, 0x100001, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 1.0f, 1.0f, &m_aParamDefStr[41].unit, &m_aParamDefStr[41].name, pwcSRate},
    {42, 0x100001, 0, PARAM_KIND_INT, 0.0f, 64.0f, 0.0f, 64.0f, 64.0f, 1.0f, &m_aParamDefStr[42].unit, &m_aParamDefStr[42].name, nullptr},
    {43, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, &m_aParamDefStr[43].unit, &m_aParamDefStr[43].name, nullptr},
    {44, 0x100002, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, &m_aParamDefStr[44].unit, &m_aParamDefStr[44].name, nullptr},
    {45, 0x100001, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 9.0f, 1.0f, &m_aParamDefStr[45].unit, &m_aParamDefStr[45].name, nullptr},
    {46, 0x100001, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[46].unit, &m_aParamDefStr[46].name, nullptr},
};

const PARAM_DEF m_aParamDefAddd[4] = {
    {0, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 13.0f, 0.0f, 13.0f, 0.0f, 1.0f, &m_aParamDefStr[0].unit, &m_aParamDefStr[0].name, pwcInputs},
    {2, 0x2, 0, PARAM_KIND_REAL, -18.0f, 72.0f, -18.0f, 72.0f, -18.0f, 0.5f, &m_aParamDefStr[2].unit, &m_aParamDefStr[2].name, nullptr},
    {3, 0x2, 0, PARAM_KIND_REAL, 0.0f, 100.0f, 0.0f, 100.0f, 0.0f, 0.1f, &m_aParamDefStr[3].unit, &m_aParamDefStr[3].name, nullptr},
    {6, 0x2, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[6].unit, &m_aParamDefStr[6].name, nullptr},
};
const PARAM_DEF m_aParamDefAdInp[2] = {
    {0, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 13.0f, 0.0f, 13.0f, 0.0f, 1.0f, &m_aParamDefStr[0].unit, &m_aParamDefStr[0].name, pwcInputs},
    {1, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[1].unit, &m_aParamDefStr[1].name, pwcInputs},
};
const PARAM_DEF m_aParamDefPhan[2] = {
    {0, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 13.0f, 0.0f, 13.0f, 0.0f, 1.0f, &m_aParamDefStr[0].unit, &m_aParamDefStr[0].name, pwcInputs},
    {4, 0x3, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[4].unit, &m_aParamDefStr[4].name, nullptr},
};
const PARAM_DEF m_aParamDefSr[6] = {
    {10, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 4.0f, 0.0f, 4.0f, 1.0f, 1.0f, &m_aParamDefStr[10].unit, &m_aParamDefStr[10].name, pwcAudMode},
    {8, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 1.0f, 1.0f, &m_aParamDefStr[8].unit, &m_aParamDefStr[8].name, pwcSRate},
    {9, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 1.0f, 1.0f, &m_aParamDefStr[9].unit, &m_aParamDefStr[9].name, pwcDoubleSr},
    {41, 0x100001, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 1.0f, 1.0f, &m_aParamDefStr[41].unit, &m_aParamDefStr[41].name, pwcSRate},
    {11, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 5.0f, 0.0f, 5.0f, 0.0f, 1.0f, &m_aParamDefStr[11].unit, &m_aParamDefStr[11].name, pwcSyncIn},
    {40, 0x100001, 0, PARAM_KIND_ONOFF, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aParamDefStr[40].unit, &m_aParamDefStr[40].name, nullptr},
};
const PARAM_DEF m_aParamDefSyncIn[3] = {
    {12, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 9.0f, 0.0f, 9.0f, 0.0f, 1.0f, &m_aParamDefStr[12].unit, &m_aParamDefStr[12].name, pwcDigSync},
    {11, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 5.0f, 0.0f, 5.0f, 0.0f, 1.0f, &m_aParamDefStr[11].unit, &m_aParamDefStr[11].name, pwcSyncIn},
    {13, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &m_aParamDefStr[13].unit, &m_aParamDefStr[13].name, pwcVideoMode},
};
const PARAM_DEF m_aParamDefSerNum[4] = {
    {28, 0x100001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &m_aParamDefStr[28].unit, &m_aParamDefStr[28].name, nullptr},
    {29, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &m_aParamDefStr[29].unit, &m_aParamDefStr[29].name, nullptr},
    {30, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &m_aParamDefStr[30].unit, &m_aParamDefStr[30].name, nullptr},
    {31, 0x400001, 0, PARAM_KIND_INT, 0.0f, 127.0f, 0.0f, 127.0f, 0.0f, 1.0f, &m_aParamDefStr[31].unit, &m_aParamDefStr[31].name, nullptr},
};

// External-only definitions; the id field holds the external id.
const PARAM_DEF m_aExtOnlyProto[kExtOnlyRows] = {
    {0x10068, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aExtOnlyStr[0].unit, &m_aExtOnlyStr[0].name, pwcAdOuts},
    {0x100000, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aExtOnlyStr[1].unit, &m_aExtOnlyStr[1].name, pwcModes},
    {0x100008, 0x3, 0, PARAM_KIND_ENUM, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aExtOnlyStr[2].unit, &m_aExtOnlyStr[2].name, pwcModes},
    {0x100010, 0x2, 0, PARAM_KIND_TEXT, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &m_aExtOnlyStr[3].unit, &m_aExtOnlyStr[3].name, nullptr},
    {0x100018, 0x2, 0, PARAM_KIND_TEXT, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &m_aExtOnlyStr[4].unit, &m_aExtOnlyStr[4].name, nullptr},
    {0x100020, 0x1, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &m_aExtOnlyStr[5].unit, &m_aExtOnlyStr[5].name, pwcDlyUnit},
    {0x20011, 0x100002, 0, PARAM_KIND_INT, 1.0f, 2.0f, 1.0f, 2.0f, 1.0f, 1.0f, &m_aExtOnlyStr[6].unit, &m_aExtOnlyStr[6].name, nullptr},
    {0x20013, 0x100002, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 1.0f, &m_aExtOnlyStr[7].unit, &m_aExtOnlyStr[7].name, pwcDaTypes},
    {0x1000030, 0x100001, 0, PARAM_KIND_TEXT, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, &m_aExtOnlyStr[8].unit, &m_aExtOnlyStr[8].name, nullptr},
    {0x1000040, 0x800001, 0, PARAM_KIND_ENUM, 0.0f, 2.0f, 0.0f, 2.0f, 2.0f, 1.0f, &m_aExtOnlyStr[9].unit, &m_aExtOnlyStr[9].name, nullptr},
};
const PARAM_DEF m_SerialNumber = {0x1000020, 0x100001, 0, PARAM_KIND_TEXT, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f,
                                   &m_aExtOnlyStr[10].unit, &m_aExtOnlyStr[10].name, nullptr};

// external id, link count, first link record, set category, reserved
const PARAM_XREF m_aParamXref[kXrefRows] = {
    {0x10000, 4, m_aParamDefAddd, 2, 0},  // AD-DD Source
    {0x10008, 2, m_aParamDefAdInp, 2, 0},  // AD Input
    {0x10010, 1, &m_aParamDefProto[2], 2, 0},  // Mic Gain
    {0x10018, 1, &m_aParamDefProto[3], 2, 0},  // Delay
    {0x10020, 2, m_aParamDefPhan, 2, 0},  // Phantom Power
    {0x10028, 1, &m_aParamDefProto[5], 2, 0},  // Phase Inversion
    {0x10030, 1, &m_aParamDefProto[6], 2, 0},  // Low Cut
    {0x10038, 1, &m_aParamDefProto[7], 2, 0},  // AD Mute
    {0x10040, 1, &m_aParamDefProto[16], 2, 0},  // Dither
    {0x10048, 1, &m_aParamDefProto[17], 2, 0},  // Line Level
    {0x10050, 1, &m_aParamDefProto[34], 0, 0},  // AD/DD Signal
    {0x10058, 1, &m_aParamDefProto[35], 0, 0},  // AD/DD Overload
    {0x10060, 1, &m_aParamDefProto[36], 0, 0},  // DD Carrier
    {0x10068, 0, nullptr, 2, 0},  // AD Outputs
    {0x20000, 1, &m_aParamDefProto[18], 2, 0},  // DA Source
    {0x20010, 1, &m_aParamDefProto[19], 2, 0},  // DA Mute
    {0x20011, 0, nullptr, 0, 0},  // DA channel count
    {0x20013, 0, nullptr, 0, 0},  // DA type
    {0x20020, 1, &m_aParamDefProto[37], 0, 0},  // DA Signal
    {0x20030, 1, &m_aParamDefProto[38], 0, 0},  // DA Carrier
    {0x80000, 6, m_aParamDefSr, 2, 0},  // Sample Rate
    {0x80008, 3, m_aParamDefSyncIn, 2, 0},  // Sync Input
    {0x80010, 1, &m_aParamDefProto[14], 2, 0},  // Clock Output
    {0x80028, 1, &m_aParamDefProto[15], 2, 0},  // Sample Rate Adapt
    {0x80030, 1, &m_aParamDefProto[20], 2, 0},  // TDIF Mode
    {0x80038, 1, &m_aParamDefProto[21], 2, 0},  // MADI Frame Rate
    {0x80040, 1, &m_aParamDefProto[22], 2, 0},  // MADI Frame Usage
    {0x80048, 1, &m_aParamDefProto[23], 2, 0},  // MADI 1st Out Ch
    {0x80050, 1, &m_aParamDefProto[24], 2, 0},  // MADI Enable Ins.
    {0x80058, 1, &m_aParamDefProto[25], 2, 0},  // MADI 1st In Ch
    {0x80060, 1, &m_aParamDefProto[26], 2, 0},  // MADI Rx Mode
    {0x80078, 1, &m_aParamDefProto[27], 2, 0},  // Pro Tools HD Mode
    {0x80088, 1, &m_aParamDefProto[39], 0, 0},  // DA Unlock
    {0x80090, 1, &m_aParamDefProto[40], 0, 0},  // External Sync
    {0x80098, 1, &m_aParamDefProto[41], 0, 0},  // Act. Sample Rate
    {0x800a0, 1, &m_aParamDefProto[42], 0, 0},  // Madi ch. count
    {0x100000, 0, nullptr, 2, 0},  // Channel Mode
    {0x100008, 0, nullptr, 2, 0},  // Channel Mode
    {0x100010, 0, nullptr, 2, 0},  // In Channel Name
    {0x100018, 0, nullptr, 2, 0},  // Out Channel Name
    {0x100020, 0, nullptr, 2, 0},  // Dly unit mode
    {0x1000000, 1, &m_aParamDefProto[28], 0, 0},  // Family ID
    {0x1000008, 1, &m_aParamDefProto[29], 0, 0},  // Model Number
    {0x1000010, 1, &m_aParamDefProto[30], 0, 0},  // Series Number
    {0x1000018, 1, &m_aParamDefProto[31], 0, 0},  // Run Number
    {0x1000020, 4, m_aParamDefSerNum, 0, 0},  // Unit Serial
    {0x1000028, 1, &m_aParamDefProto[32], 1, 0},  // Unit ID
    {0x1000030, 0, nullptr, 2, 0},  // Unit Type
    {0x1000038, 1, &m_aParamDefProto[33], 1, 0},  // Unit Name
    {0x1000040, 0, nullptr, 0, 0},  // Enable Prop Page
    {0x2000000, 1, &m_aParamDefProto[43], 0, 0},  // AD configuration
    {0x2000008, 1, &m_aParamDefProto[44], 0, 0},  // DA configuration
    {0x2000010, 1, &m_aParamDefProto[45], 0, 0},  // Sample Rate support
    {0x3000000, 1, &m_aParamDefProto[46], 0, 0},  // Property event
};

// Controller number -> unit address, MIDI channel 0.
const uint32_t aMidiCntl[kControllers] = {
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
const uint32_t aEventCntl[kControllers] = {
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

const char* const pcModuleName[kModules] = {
    "Processor", "Front Panel", "Monitor", "ADDD 1",
    "ADDD 2", "AES/EBU IF", "S/PDIF IF", "Optical IF",
    "TDIF IF", "PHD IF", "AES8 IF", "ProTools IF",
    "DAC 1", "DAC 2", "SDIF-3 IF", "MADI IF",
};
const char* const pcUnknownModule = "Unknown";
const uint32_t ModuleMap[kModules] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

}  // namespace TarvoTables

namespace TarvoTables {

const char* ModuleName(uint32_t moduleId)
{
    return moduleId < kModules ? pcModuleName[moduleId] : pcUnknownModule;
}

uint32_t ModuleCode(uint32_t moduleId)
{
    return moduleId < kModules ? ModuleMap[moduleId] : kUnknownModuleCode;
}

}  // namespace TarvoTables
// clang-format on
