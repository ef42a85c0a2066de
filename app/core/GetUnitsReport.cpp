/*
 * Builds a plain-text report of an inventory's units. GetUnitsReport walks the devices and asks
 * GetDeviceReport for each one; that joins GetDeviceSummary's indented label lines with a module
 * table from GetModuleList and GetModuleLine, but only for a connected unit whose connection has
 * parameters. The connection lookup is passed in as a function, so GetReportConnection can be
 * replaced; the summary calls it once and the device report calls it again. Parameters are read
 * from the unit's IVlParams by id and channel, and any read that is not PR_DONE leaves its field
 * blank or "-" instead of ending the report.
 */
#include "app/core/GetUnitsReport.h"

#include "app/core/net/CSockCont.h"
#include "app/core/settings/SUnitInfo.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// Module channels 0 to 21 are probed; only those whose hardware-status value is above 0.5 are
// listed.
constexpr uint32_t NUM_MODULES = 22;
constexpr uint32_t FIRST_CARD_MODULE = 7;  // modules 7..14 sit in card slots 1..8
constexpr uint32_t LAST_CARD_MODULE = 14;

// Status and HW Status show this when the inventory gives no unit status.
const wchar_t swcNotAvailable[] = L"-";

// The value of (id, channel) when the unit offers it; false otherwise.
bool ReadValue(IVlParams* pParams, uint32_t nId, uint32_t nChannel, uint32_t* pIndex, float* pValue)
{
    std::wstring sText;
    // Both steps must return PR_DONE; the first writes *pIndex even when the second then fails,
    // and the parameter's text is dropped.
    return pParams->GetParamIndex(nId, nChannel, pIndex) == PR_DONE &&
           pParams->GetParam(*pIndex, pValue, &sText) == PR_DONE;
}

// Returns the parameter's text form, or an empty string when the index lookup or the read fails,
// so a missing field pads out to a blank column.
std::wstring ReadText(IVlParams* pParams, uint32_t nId, uint32_t nChannel)
{
    uint32_t nIndex = 0;
    float fValue = 0.0f;
    std::wstring sText;
    if (pParams->GetParamIndex(nId, nChannel, &nIndex) != PR_DONE ||
        pParams->GetParam(nIndex, &fValue, &sText) != PR_DONE)
        return std::wstring();
    return sText;
}

// A failure parameter counts only where the unit's capabilities offer it.
bool Offered(IVlParams* pParams, uint32_t nIndex)
{
    const PARAM_RESULT r = pParams->CheckCaps(nIndex, 0.0f, 0);
    // Only these four results mark the parameter as absent; any other result of the check, PR_DONE
    // included, counts as offered.
    return r != PR_NO_EFFECT_PARAM && r != PR_NOT_PRESENT && r != PR_BAD_INDEX && r != PR_NOT_FOUND;
}

}  // namespace

// Without a device or a connection object this returns the defaults: no connection, kind 0, null
// parameters. A connection without a unit record still counts as a connection but has no
// parameters, which drops the failure check and the module list.
SReportConnection GetReportConnection(SDevInfo* pDevice)
{
    SReportConnection conn;
    if (!pDevice || !pDevice->connection)
        return conn;
    conn.bHasConnection = true;
    conn.nKind = pDevice->connection->GetKind();
    SUnitInfo* pUnit = pDevice->connection->GetUnitInfo();
    conn.pParams = pUnit ? pUnit->pVlParams : nullptr;
    return conn;
}

std::wstring GetUnitsReport(IVlInvent* pInvent)
{
    return GetUnitsReport(pInvent, GetReportConnection);
}

std::wstring GetUnitsReport(IVlInvent* pInvent, const tReportConnectionFn& fnConnection)
{
    std::wstring sReport;
    if (!pInvent)
        return sReport;
    const uint32_t nDevices = pInvent->GetNumDevices();
    // Null devices are skipped; each block gets one more newline, which leaves a blank line after
    // the summary's own trailing newline.
    for (uint32_t i = 0; i < nDevices; ++i) {
        SDevInfo* pDevice = pInvent->GetDeviceByIndex(i);
        if (!pDevice)
            continue;
        sReport += GetDeviceReport(pDevice, pInvent, fnConnection);
        sReport += L"\n";
    }
    return sReport;
}

std::wstring GetDeviceReport(SDevInfo* pDevice, IVlInvent* pInvent, const tReportConnectionFn& fnConnection)
{
    if (!pDevice)
        return std::wstring();
    std::wstring sReport = GetDeviceSummary(pDevice, pInvent, fnConnection);
    // A null lookup function counts as no connection, so only the summary is written.
    const SReportConnection conn = fnConnection ? fnConnection(pDevice) : SReportConnection();
    if (pDevice->connected && conn.bHasConnection && conn.pParams) {
        sReport += L"\n  Modules:\n";
        sReport += GetModuleList(conn.pParams);
    }
    return sReport;
}

std::wstring GetDeviceSummary(SDevInfo* pDevice, IVlInvent* pInvent, const tReportConnectionFn& fnConnection)
{
    if (!pDevice)
        return std::wstring();
    const SReportConnection conn = fnConnection ? fnConnection(pDevice) : SReportConnection();
    // For example "A123: connected (IP)", followed by the label lines added below.
    std::wstring sReport = pDevice->serial + L": ";
    if (pDevice->connected) {
        sReport += L"connected";
        if (conn.bHasConnection)
            sReport += conn.nKind == 1 ? L" (IP)" : conn.nKind == 2 ? L" (TB)" : L" (?\?)";
    } else {
        sReport += L"not connected";
    }

    std::wstring sStatus = swcNotAvailable;
    std::wstring sHwStatus = swcNotAvailable;
    VL_STATUS status = 0;
    // HW Status becomes "OK" only for a ready unit; any other known status leaves "-" there.
    if (pInvent && pInvent->GetUnitStatus(pDevice->serial, &status) == VL_OK) {
        sStatus = GetStatusText(status);
        if (status == VL_STATUS_READY)
            sHwStatus = L"OK";
    }
    // Failures found replace both "-" and "OK", so a ready unit with a failed fan shows "Fan 2
    // Fail" rather than "OK".
    if (pDevice->connected && conn.bHasConnection && conn.pParams) {
        const std::wstring sFailures = GetHwStatusText(conn.pParams);
        if (!sFailures.empty())
            sHwStatus = sFailures;
    }
    AppendReportLine(&sReport, L"Status", sStatus);
    AppendReportLine(&sReport, L"HW Status", sHwStatus);
    AppendReportLine(&sReport, L"Name", pDevice->unitName);
    AppendReportLine(&sReport, L"ID", std::to_wstring(static_cast<uint32_t>(pDevice->unitId)));
    AppendReportLine(&sReport, L"Type", pDevice->devType);
    AppendReportLine(&sReport, L"IP", pDevice->address);
    AppendReportLine(&sReport, L"TB", pDevice->tbName);
    sReport += L"\n";
    return sReport;
}

void AppendReportLine(std::wstring* pReport, const std::wstring& label, const std::wstring& value)
{
    // A null report pointer is ignored; each line starts on a new line with a two-space indent.
    if (pReport)
        *pReport += L"\n  " + label + L": " + value;
}

std::wstring GetStatusText(VL_STATUS status)
{
    switch (status) {
    case VL_STATUS_INITIALIZING: return L"Unit initializing";
    case VL_STATUS_INIT_ERROR: return L"Initialization error";
    case VL_STATUS_NOT_RESPONDING: return L"Unit not responding";
    case VL_STATUS_RESTARTING: return L"Unit restarting";
    case VL_STATUS_READY: return L"Unit ready";
    case VL_STATUS_INVALID: return L"Invalid unit/config.";
    case VL_STATUS_RECOVERY: return L"Recovery mode";
    // An unknown value is shown as its signed number, e.g. "Unknown status : 9".
    default: return L"Unknown status : " + std::to_wstring(static_cast<int32_t>(status));
    }
}

std::wstring GetHwStatusText(IVlParams* pParams)
{
    // The set sorts and de-duplicates the texts, so the result reads e.g. "Fan 1 Fail, Fan 3 Fail,
    // PSU 2 Fail".
    std::set<std::wstring> failures;
    if (!pParams)
        return std::wstring();
    struct SOURCE {
        uint32_t nId;
        uint32_t nCount;
        const wchar_t* pwcLabel;
    };
    const SOURCE aSources[] = {{kPidFanStatus, 3, L"Fan "}, {kPidPsuStatus, 2, L"PSU "}};
    for (const SOURCE& source : aSources) {
        // Labels count from 1 and channels from 0: "Fan 1" reads channel 0 and "PSU 2" reads
        // channel 1.
        for (uint32_t n = 1; n <= source.nCount; ++n) {
            uint32_t nIndex = 0;
            if (pParams->GetParamIndex(source.nId, n - 1, &nIndex) != PR_DONE || !Offered(pParams, nIndex))
                continue;
            float fValue = 0.0f;
            std::wstring sText;
            // A value above 0.5 counts as a failure; a read that fails is skipped silently.
            if (pParams->GetParam(nIndex, &fValue, &sText) == PR_DONE && fValue > 0.5f)
                failures.insert(source.pwcLabel + std::to_wstring(n) + L" Fail");
        }
    }
    return JoinTexts(failures, L", ");
}

std::wstring JoinTexts(const std::set<std::wstring>& texts, const std::wstring& separator)
{
    std::wstring sJoined;
    for (const std::wstring& text : texts) {
        if (!sJoined.empty())
            sJoined += separator;
        sJoined += text;
    }
    return sJoined;
}

std::wstring GetModuleList(IVlParams* pParams)
{
    std::wstring sList;
    if (!pParams)
        return sList;
    for (uint32_t n = 0; n < NUM_MODULES; ++n) {
        uint32_t nIndex = 0;
        float fValue = 0.0f;
        if (ReadValue(pParams, kPidModuleHwStatus, n, &nIndex, &fValue) && fValue > 0.5f)
            sList += GetModuleLine(pParams, n);
    }
    return sList;
}

std::wstring GetModuleLine(IVlParams* pParams, uint32_t nModule)
{
    // The columns are a four-space indent, description 16, slot 4, HW status 16, type 20, serial
    // 20, then the software version unpadded.
    std::wstring sLine = L"    ";
    sLine += PadRight(ReadText(pParams, kPidModuleDescription, nModule), 16);
    std::wstring sSlot;
    // Modules 7 to 14 get slots 1 to 8 (module 9 shows slot 3); every other module leaves the slot
    // column blank.
    if (nModule >= FIRST_CARD_MODULE && nModule <= LAST_CARD_MODULE)
        sSlot = std::to_wstring(nModule - 6);
    sLine += PadRight(sSlot, 4);

    std::wstring sHwStatus;
    uint32_t nIndex = 0;
    float fValue = 0.0f;
    PARAM_DEF def;
    // The status text is the enum label for the value. It needs an enum definition with labels and
    // a value in 0 to 65535, which is cut to an integer that must not exceed def.max. For example,
    // 2.0 with max 3 shows def.labels[2]; otherwise the column stays blank.
    if (ReadValue(pParams, kPidModuleHwStatus, nModule, &nIndex, &fValue) &&
        pParams->GetParamDef(nIndex, &def) == PR_DONE && def.kind == PARAM_KIND_ENUM && def.labels &&
        fValue >= 0.0f && fValue < 65536.0f) {
        const uint32_t nValue = static_cast<uint32_t>(fValue);
        if (static_cast<float>(nValue) <= def.max)
            sHwStatus = def.labels[nValue];
    }
    sLine += PadRight(sHwStatus, 16);
    sLine += PadRight(ReadText(pParams, kPidModuleType, nModule), 20);
    sLine += PadRight(ReadText(pParams, kPidModuleSerialNumber, nModule), 20);
    sLine += ReadText(pParams, kPidModuleSwVersion, nModule);
    sLine += L"\n";
    return sLine;
}

std::wstring PadRight(const std::wstring& text, uint32_t nWidth)
{
    std::wstring sPadded = text;
    // Longer text is kept whole, so an overlong field pushes the later columns to the right.
    if (sPadded.size() < nWidth)
        sPadded.append(nWidth - sPadded.size(), L' ');
    return sPadded;
}
