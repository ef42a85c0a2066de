#pragma once
// Names of the parameters the network adapter derives or keeps for the application and never
// asks the unit for. Row k names the adapter's k-th such definition.
//
// The older family has its own, shorter table of the same name; the namespace keeps the two
// from ever resolving to one another at link time (an inline table and a plain global of the
// same unmangled name would merge silently).
#include "shared/vocab/VlParamDefStr.h"

namespace VlKalo {

inline const PARAM_DEF_STR m_aExtOnlyStr[27] = {
    {L"", L"AD Input"},         {L"dB", L"AD Group Gain"},  {L"", L"AD Group Mute"},
    {L"", L"Sync Input"},       {L"", L"Route Sources"},    {L"", L"Route Destinations"},
    {L"", L"Route Src. Type"},  {L"", L"Route Dest. Type"}, {L"", L"Input Alias"},
    {L"", L"Output Alias"},     {L"", L"AE6 Valid"},        {L"", L"Trigger port"},
    {L"", L"Preset channels"},  {L"", L"Eq. Available"},    {L"", L"Min system delay"},
    {L"", L"DA channel count"}, {L"", L"DA type"},          {L"", L"Channel Mode"},
    {L"", L"Channel Mode"},     {L"", L"In Channel Name"},  {L"", L"Out Channel Name"},
    {L"", L"Dly unit mode"},    {L"", L"Unit Type"},        {L"", L"Enable Prop Page"},
    {L"", L"AD configuration"}, {L"", L"DA configuration"}, {L"", L"Unit Serial"},
};

}  // namespace VlKalo
