#pragma once
// The "Devices" part of the support text the about box copies: one block per network or
// Thunderbolt unit of the inventory with its connection, status, identity and, for a connected
// unit, its hardware failures and module list. Never refused: what cannot be read shows "-" or
// is left out. Main thread only.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "shared/VlInvent.h"

// What the report needs of a device's connection object: whether there is one, its transport
// kind (1 network, 2 Thunderbolt) and its unit's parameters (null without a unit record).
struct SReportConnection {
    bool bHasConnection = false;
    uint32_t nKind = 0;
    IVlParams* pParams = nullptr;
};
typedef std::function<SReportConnection(SDevInfo* pDevice)> tReportConnectionFn;

// Reads the device's CSockCont.
SReportConnection GetReportConnection(SDevInfo* pDevice);

std::wstring GetUnitsReport(IVlInvent* pInvent);
std::wstring GetUnitsReport(IVlInvent* pInvent, const tReportConnectionFn& fnConnection);

std::wstring GetDeviceReport(SDevInfo* pDevice, IVlInvent* pInvent, const tReportConnectionFn& fnConnection);
std::wstring GetDeviceSummary(SDevInfo* pDevice, IVlInvent* pInvent, const tReportConnectionFn& fnConnection);
void AppendReportLine(std::wstring* pReport, const std::wstring& label, const std::wstring& value);
std::wstring GetStatusText(VL_STATUS status);
// The unit's failed fans and power supplies, sorted and joined with ", "; empty for none.
std::wstring GetHwStatusText(IVlParams* pParams);
std::wstring JoinTexts(const std::set<std::wstring>& texts, const std::wstring& separator);
std::wstring GetModuleList(IVlParams* pParams);
std::wstring GetModuleLine(IVlParams* pParams, uint32_t nModule);
std::wstring PadRight(const std::wstring& text, uint32_t nWidth);
