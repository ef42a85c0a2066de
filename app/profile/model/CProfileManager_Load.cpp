// The profile file's readers: the loader that replaces the profile and the import copy.
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "app/profile/VlSpeakerRoles.h"
#include "app/profile/model/CProfileFileScan.h"
#include "app/profile/model/CProfileManager.h"
#include "app/profile/processing/CMonProcProf.h"
#include "app/profile/remotes/CPultManager.h"
#include "platform/mainloop/MainLoop.h"
#include "shared/CConversions.h"
#include "shared/VlParamWrite.h"
#include "shared/VlRoots.h"
#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// Ids of old files that now have other names and one channel less.
constexpr uint32_t kFileOldSpeakerLevel = 0x3020040;
constexpr uint32_t kFileOldMuteSpeakers = 0x3020041;
// LoadStatus restarts device discovery each time more than this has passed since the load began or
// since the last restart.
constexpr auto REDISCOVER_AFTER = std::chrono::seconds(10);

const wchar_t* const swcLoadingProfile = L"Loading profile...";
const wchar_t* const swcConnectingTo = L" Connecting to devices: \n";

std::wstring Wide(const std::string& text)
{
    return CConversions::String2WString(text);
}

// Applies every line of a file (CR LF or LF; the last line may lack its LF); a failed line
// makes the result 0x80000003 and reading goes on. The report counts the failed lines and keeps
// the first, with the reader's reason when it has one; a group refused once complete is named
// by its "group_desc".
template <typename Fn>
tVlResult ParseLines(std::istream& in, SProfileReader* pReader, SProfileLoadReport* pReport, Fn&& fnLine)
{
    // pReader->line is raised before each line is applied, so it counts from 1. The fault is
    // cleared for each line so an earlier line's fault never carries over.
    tVlResult result = VL_OK;
    std::string line;
    while (std::getline(in, line)) {
        ++pReader->line;
        pReader->fault = SProfileLineFault{};
        if (fnLine(line.c_str()))
            continue;
        result = VL_E_INVALIDARG;
        if (pReport->failedLines++ == 0) {
            const SProfileLineFault& fault = pReader->fault;
            pReport->firstFault = fault;
            pReport->firstFailedLine = fault.line != 0 ? fault.line : pReader->line;
            std::string value;
            if (fault.line != 0)
                pReport->firstFailedKey = "group_desc";
            else
                SplitProfileLine(line.c_str(), &pReport->firstFailedKey, &value);
        }
    }
    return result;
}

// The first pair for the file ID wins. Unmapped IDs come back unchanged, and a group declared but
// not completed maps to 0.
uint32_t Translate(const std::vector<std::pair<uint32_t, uint32_t>>& map, uint32_t fileId)
{
    for (const auto& pr : map)
        if (pr.first == fileId)
            return pr.second;
    return fileId;
}

// A "file_ver" value "major.minor" into the reader; false when either number is missing.
bool ReadFileVersion(const std::string& value, SProfileReader* pReader)
{
    // The chained && stops at the first number that fails to read. "1.1" gives 1 and 1; "1" gives
    // false and leaves the reader's version as it was.
    uint32_t major = 0, minor = 0;
    CProfileScan ver(value, '.');
    ver.Uint(&major) && ver.Uint(&minor);
    if (ver.Count() < 2)
        return false;
    pReader->verMajor = major;
    pReader->verMinor = minor;
    return true;
}

// What a reader found wrong with a line, in words; empty when it cannot tell.
std::wstring LineFaultText(const SProfileLineFault& fault)
{
    // The file's own spelling of the number is preferred when the reader kept it. Example: a
    // fold-down of 8 by 8 channels reads "has 64 cells, more than the" followed by the bound.
    const std::wstring count = fault.countText.empty() ? std::to_wstring(fault.count) : Wide(fault.countText);
    const std::wstring bound = std::to_wstring(fault.bound);
    switch (fault.why) {
    case SProfileLineFault::FAULT_CELLS:
        return L"a fold-down of " + std::to_wstring(fault.inChans) + L" by " +
               std::to_wstring(fault.outChans) + L" channels has " + count + L" cells, more than the " +
               bound + L" a fold-down can have";
    case SProfileLineFault::FAULT_ELEMS:
        if (fault.foldDown)
            return L"a fold-down of " + count + L" cells, more than the " + bound + L" a fold-down can have";
        return L"a group of " + count + L" elements, more than the " + bound + L" a group can have";
    case SProfileLineFault::FAULT_UNSAID: break;
    }
    return std::wstring();
}

}  // namespace

// A value the parameter reports as outside its usable range is clamped to that range and written
// again. Any other result, or a missing definition, is returned as the first write gave it.
PARAM_RESULT SetFileParam(IVlParams* pParams, uint32_t index, float value)
{
    const PARAM_RESULT r = WriteParam(pParams, index, value);
    PARAM_DEF def;
    if (r != PR_OUTSIDE_USABLE || pParams->GetParamDef(index, &def) != PR_DONE)
        return r;
    return WriteParam(pParams, index, ClampToUsable(value, def));
}

std::wstring ProfileLoadProblem(const SProfileLoadReport& report, const std::wstring& fileName)
{
    const std::wstring file = L"\"" + fileName + L"\"";
    // A refused file gives one sentence. LOAD_READ goes on to describe truncation and failed
    // lines.
    switch (report.refusal) {
    case SProfileLoadReport::LOAD_UNREADABLE:
        return file + L" could not be read: " + Wide(std::strerror(report.error)) + L".";
    case SProfileLoadReport::LOAD_NOT_PROFILE:
        if (report.refusedLine != 0)
            return file + L" is not a monitor profile: line " + std::to_wstring(report.refusedLine) +
                   L" is longer than any line of a profile.";
        return file + L" is not a monitor profile.";
    case SProfileLoadReport::LOAD_TOO_LARGE: return file + L" is larger than any profile can be.";
    case SProfileLoadReport::LOAD_ABOVE_HEAD: {
        // 0 groups gives "without groups", 1 gives "of its 1 group", and 3 gives "of its 3
        // groups".
        const uint32_t n = report.declaredGroups;
        const std::wstring groups = n == 0   ? std::wstring(L"without groups")
                                    : n == 1 ? std::wstring(L"of its 1 group")
                                             : L"of its " + std::to_wstring(n) + L" groups";
        return file + L" is larger than a profile " + groups + L" can be.";
    }
    case SProfileLoadReport::LOAD_READ: break;
    }
    std::wstring text;
    if (report.endsInGroup)
        text = file + L" ends inside a group, which is left out.";
    else if (report.endsInFormat)
        text = file + L" ends inside a channel format, which is left out.";
    if (report.failedLines == 0)
        return text;
    if (!text.empty())
        text += L"\n";
    // When the version line is the only failure, the message speaks of the version, not of a line.
    if (report.failedLines == 1 && report.firstFailedKey == "file_ver")
        return text + file +
               L" is of a profile version this program does not read; what it could "
               L"read was loaded.";
    text += L"Line " + std::to_wstring(report.firstFailedLine) + L" of " + file + L" (" +
            Wide(report.firstFailedKey) + L") could not be applied";
    const std::wstring why = LineFaultText(report.firstFault);
    if (!why.empty())
        text += L": " + why;
    // Example: three failed lines with a known reason end "...: reason; nor could 2 other lines;
    // the rest of the file was loaded."
    if (report.failedLines > 1)
        text += (why.empty() ? L", nor could " : L"; nor could ") + std::to_wstring(report.failedLines - 1) +
                (report.failedLines == 2 ? L" other line" : L" other lines");
    return text + L"; the rest of the file was loaded.";
}

// ---------------------------------------------------------------------------------------------
// Loading

tVlResult CProfileManager::LoadProfile(const char* path, const tProfileAddStatusFn& addStatus, bool import,
                                       SProfileLoadReport* pReport)
{
    SProfileLoadReport report;
    if (!pReport)
        pReport = &report;
    // Nothing is closed before the file is known to be a profile.
    std::string text;
    if (!ReadProfileFile(path, &text, pReport))
        return VL_E_FAIL;
    std::istringstream in(std::move(text));
    // CloseProfile reports whether the node was already frozen. That decides below whether the
    // node is unfrozen.
    const bool bWasFrozen = CloseProfile(false);
    // Every file is read on its own: the version of the file read before must not change it.
    m_Reader.Reset();
    // The boards, the unit binding and the generation belong to one load. Raising the generation
    // makes status callbacks left from an earlier load return nullopt.
    m_vFileBoards.clear();
    m_bLoadUnitBound = false;
    ++m_nLoadGeneration;

    tVlResult result =
        ParseLines(in, &m_Reader, pReport, [this](const char* line) { return ParseProfile(line); });
    // A group or format the file ends inside is lost: say so.
    pReport->endsInGroup = m_Reader.group.has_value();
    pReport->endsInFormat = m_Reader.format.has_value();
    if (m_Reader.group || m_Reader.format)
        result = VL_E_INVALIDARG;
    // The maps and pending references hold this file's own IDs and mean nothing after it.
    m_Reader.groupMap.clear();
    m_Reader.formatMap.clear();
    m_Reader.pending.clear();
    m_Reader.group.reset();
    m_Reader.format.reset();

    // The EuCon node is unfrozen only when it was not frozen before the load, so a freeze already
    // in place stays.
    if (m_pEuCon && !bWasFrozen)
        m_pEuCon->FreezeNode(false);

    // Only a clean, full load registers a status poll. The start time is shared so the callback
    // can restart the timer between polls.
    if (result == VL_OK && !import && addStatus) {
        const uint32_t nGeneration = m_nLoadGeneration;
        std::weak_ptr<bool> pAlive = m_pAlive;
        auto pStart = std::make_shared<std::chrono::steady_clock::time_point>(SteadyNow());
        addStatus([this, pAlive, nGeneration, pStart](bool bCancel) -> std::optional<std::wstring> {
            // The weak pointer lets the callback outlive the manager and then return nullopt
            // without touching it.
            const auto pLock = pAlive.lock();
            if (!pLock || !*pLock || nGeneration != m_nLoadGeneration)
                return std::nullopt;  // this manager or this load is gone
            return LoadStatus(bCancel, pStart.get());
        });
    }
    return result;
}

std::optional<std::wstring> CProfileManager::LoadStatus(bool bCancel,
                                                        std::chrono::steady_clock::time_point* pStart)
{
    // Returning nullopt ends the status; each ending path calls Edited(false) first.
    if (bCancel) {
        Edited(false);
        return std::nullopt;
    }
    const auto tNow = SteadyNow();
    // Example: at 12 seconds since the start, discovery is restarted, the start moves to now, and
    // GetConnectStatus runs with retry set.
    const bool bRetry = tNow - *pStart > REDISCOVER_AFTER;
    if (bRetry) {
        if (m_fnStartDiscovery)
            m_fnStartDiscovery();
        *pStart = tNow;
    }
    std::wstring sText;
    const tVlResult r = GetConnectStatus(sText, bRetry);
    // Both connected (VL_OK) and VL_E_ABORT end the status.
    if (r == VL_OK || r == VL_E_ABORT) {
        Edited(false);
        return std::nullopt;
    }
    std::wstring sShown = swcLoadingProfile;
    if (!sText.empty())
        sShown += swcConnectingTo + sText;
    return sShown;
}

tVlResult CProfileManager::GetConnectStatus(std::wstring& text, bool retry)
{
    // VL_E_ABORT here makes LoadStatus stop polling.
    if (!m_pInvent || !m_pMonProc)
        return VL_E_ABORT;
    // A profile saved without a main unit has nothing to connect: the places wait for one.
    if (m_sFileMainKey.empty())
        return VL_OK;
    // The remote places are not looked at until the main unit connects.
    if (!ConnectDevice(m_sFileMainKey, retry)) {
        text += L"  Main device: " + m_sFileMainKey + L" (\"" + m_Reader.mainName + L"\", " +
                std::to_wstring(m_Reader.mainId) + L")\n";
        return VL_E_SOCKET_BASE;  // the Pult places wait for the main unit
    }
    // Bound once: switching the monitor off again on every poll would detach the remotes
    // that are already there, and the attach below would take them over again.
    if (!m_bLoadUnitBound) {
        std::wstring key = m_sFileMainKey;
        if (SetMainUnit(key, false, -1) == VL_OK) {
            m_bLoadUnitBound = true;
            EnableMonitor(VL_PROFILE_MAIN, m_fFileMonOn != 0.0f, false);
        }
    }
    std::wstring* keys = m_pPultManager ? m_pPultManager->GetPultUnits() : nullptr;
    // Places marked unattached, and places without a key, are skipped. A place is attached only
    // when it is not active yet and RemoteActive(true) returns true.
    for (uint32_t p = 0; keys && p < PULT_PLACES; ++p) {
        if (m_Reader.unattached[p] || keys[p].empty())
            continue;
        const std::wstring key = keys[p];
        IVlParams* pUnit = ConnectDevice(key, retry);
        if (!pUnit)
            text += L"  PULT: " + key + L"\n";
        else if (!m_pPultManager->IsClientActive(p) && RemoteActive(true))
            m_pPultManager->AttachPlace(p, true, pUnit);
    }
    // Each missing device adds a line, so any text means the poll keeps waiting.
    return text.empty() ? VL_OK : VL_E_SOCKET_BASE;
}

IVlParams* CProfileManager::ConnectDevice(const std::wstring& key, bool retry)
{
    SDevInfo* pDev = nullptr;
    const uint32_t n = m_pInvent && !key.empty() ? m_pInvent->GetNumDevices() : 0;
    // Devices are matched by serial. A known but unconnected device is asked to connect and yields
    // null; a later poll looks again.
    for (uint32_t i = 0; i < n && !pDev; ++i) {
        SDevInfo* p = m_pInvent->GetDeviceByIndex(i);
        if (p && p->serial == key)
            pDev = p;
    }
    if (!pDev)
        return nullptr;
    if (!pDev->connected) {
        if (m_fnConnectUnit)
            m_fnConnectUnit(pDev);
        return nullptr;
    }
    const DEVICE d = FindDevice(key);
    if (!d.pParams)
        return nullptr;
    if (d.ready)
        return d.pParams;
    // A device with parameters that are not ready yields null. On a retry, its GUI parameters,
    // when it has them, are asked to synchronise.
    if (retry)
        if (IGuiParams* pGui = dynamic_cast<IGuiParams*>(d.pParams))
            pGui->Synchronize(true);
    return nullptr;
}

bool CProfileManager::FileChannel(uint32_t channel, uint32_t* pOut) const
{
    // Channels below 0x10000 carry no group ID and pass unchanged. Otherwise the upper 16 bits are
    // the file's group ID: 0x00050003 with file group 5 loaded as 12 becomes 0x000C0003.
    if (channel < 0x10000) {
        *pOut = channel;
        return true;
    }
    const uint32_t fileId = channel >> 16;
    for (const auto& pr : m_Reader.groupMap)
        if (pr.first == fileId && pr.second != 0) {
            *pOut = (pr.second << 16) | (channel & 0xFFFF);
            return true;
        }
    // False when the file's group is unknown or not yet completed, whose map entry is still 0.
    return false;
}

bool CProfileManager::ParseFileShape(const std::string& key, const std::string& value, bool bImport,
                                     bool* pKnown)
{
    SProfileReader& r = m_Reader;
    *pKnown = true;
    CProfileScan scan(value);
    // Formats, group declarations and elements are read the same way for load and import. *pKnown
    // false hands the key back to the caller.
    if (key == "group_format") {
        uint32_t code = 0, chans = 0;
        std::string name;
        // A format renamed to nothing is written with an empty name.
        scan.Uint(&code) && scan.Uint(&chans) && scan.Text(&name, true, true);
        // One counter serves both format roles and group elements, and each declaration restarts
        // it.
        r.counter = 0;
        if (scan.Count() < 3)
            return false;
        r.format.reset();
        // Only custom codes with no more than MAX_FORMAT_CHANS channels are kept. Otherwise the
        // line is still accepted, but the role lines that follow fail because no format is open.
        if (code >= FORMAT_CUSTOM_BASE && chans <= SProfileReader::MAX_FORMAT_CHANS) {
            r.format = SProfileFormat{code, Wide(name), chans, std::vector<uint32_t>(chans, 0u)};
        }
        return true;
    }
    if (key == "format_role") {
        if (!r.format || r.counter >= r.format->chans)
            return false;
        uint32_t role = 0;
        const bool ok = scan.Uint(&role);
        r.format->roles[r.counter++] = ok ? role : 0;
        // After the last role, an import keeps the format under the file's code. A load adds it
        // and maps the file's code to the new one for later groups.
        if (r.counter == r.format->chans) {
            SProfileFormat f = std::move(*r.format);
            r.format.reset();
            if (bImport) {
                m_Import.formats.push_back(std::move(f));
            } else {
                const uint32_t newCode = AddFormat(f.chans, f.name, f.roles.data());
                r.formatMap.emplace_back(f.code, newCode);
            }
        }
        return ok;
    }
    if (key == "num_groups") {
        uint32_t n = 0;
        // announced falls by one for each group declared.
        if (scan.Uint(&n))
            r.announced = n;
        return true;
    }
    if (key == "group_desc") {
        // Words: ID, type, input format, output format, mode, number, channels, element count. The
        // element count is bounded before anything is sized from it.
        uint32_t w[8] = {};
        for (uint32_t& x : w)
            if (!scan.Uint(&x))
                break;
        if (scan.Count() < 8)
            return false;
        r.group.reset();
        const uint32_t nMax =
            w[1] == GROUP_TYPE_FOLDDOWN ? SProfileReader::MAX_MATRIX_ELEMS : SProfileReader::MAX_GROUP_ELEMS;
        if (w[7] > nMax) {
            r.fault.why = SProfileLineFault::FAULT_ELEMS;
            r.fault.foldDown = w[1] == GROUP_TYPE_FOLDDOWN;
            r.fault.count = w[7];
            r.fault.countText = scan.LastNumber();
            r.fault.bound = nMax;
            return false;
        }
        SProfileGroup g{w[0], w[1], w[2], w[3], w[4], w[5], w[6], {}, {}};
        if (!bImport && r.OldFormat() && g.type == GROUP_TYPE_TALKBACK)
            g.fmtIn = FORMAT_MULTI;
        g.elems.resize(w[7]);
        r.group = std::move(g);
        r.groupLine = r.line;
        r.counter = 0;
        // The map entry reads 0 until the group completes; CompleteFileGroup then fills it in or
        // pops it.
        if (!bImport)
            r.groupMap.emplace_back(w[0], 0u);
        if (r.announced > 0)
            --r.announced;
        return true;
    }
    if (key == "group_name") {
        if (!r.group)
            return false;
        r.group->name = Wide(value);
        // A group without elements completes at its name line.
        if (r.group->elems.empty())
            return CompleteFileGroup();
        return true;
    }
    if (key == "elem_desc") {
        if (!r.group || r.counter >= r.group->elems.size())
            return false;
        uint32_t w1 = 0, w0 = 0, w2 = 0;
        scan.Uint(&w1) && scan.Uint(&w0) && scan.Uint(&w2);
        if (scan.Count() < 3)
            return false;
        // Files before 1.1 refer to groups by the ID given at load; translate group references.
        if (!bImport && !r.Resolves() && w0 == ELEM_KIND_GROUP)
            w1 = Translate(r.groupMap, w1);
        GROUP_ELEM& e = r.group->elems[r.counter++];
        e.kind = w0;
        e.ref = w1;
        e.unitId = w2;
        // The last element line completes the group.
        if (r.counter == r.group->elems.size())
            return CompleteFileGroup();
        return true;
    }
    *pKnown = false;
    return true;
}

bool CProfileManager::CompleteFileGroup()
{
    SProfileReader& r = m_Reader;
    SProfileGroup g = std::move(*r.group);
    r.group.reset();
    // A group refused now is named by the line that declared it.
    r.fault.line = r.groupLine;
    // A fold-down whose formats give more cells than a file holds is refused here, also on
    // import, where a custom format is the file's own.
    auto foldDownFits = [&]() {
        if (g.type != GROUP_TYPE_FOLDDOWN)
            return true;
        // On import, a custom code counts its channels from the file's own formats. FORMAT_MULTI
        // and unknown codes count 0. Example: 4 inputs by 2 outputs is 8 cells.
        auto chans = [&](uint32_t code) -> uint32_t {
            if (m_bImporting && code >= FORMAT_CUSTOM_BASE) {
                for (const SProfileFormat& f : m_Import.formats)
                    if (f.code == code)
                        return f.chans;
                return 0;
            }
            const int32_t i = FindFormatIndex(code);
            return i >= 0 && code != FORMAT_MULTI ? m_Formats[static_cast<uint32_t>(i)].chans : 0;
        };
        const uint32_t in = chans(g.fmtIn), out = chans(g.fmtOut);
        if (in * out <= FOLDDOWN_MAX_CELLS)
            return true;
        r.fault.why = SProfileLineFault::FAULT_CELLS;
        r.fault.inChans = in;
        r.fault.outChans = out;
        r.fault.count = in * out;
        r.fault.bound = FOLDDOWN_MAX_CELLS;
        return false;
    };
    if (m_bImporting) {
        if (!foldDownFits())
            return false;
        // On import, groups of other types are accepted but not kept.
        if (g.type >= GROUP_TYPE_INPUT_SET && g.type <= GROUP_TYPE_FOLDDOWN)
            m_Import.groups.push_back(std::move(g));
        return true;
    }
    // Custom codes are moved to the codes this load gave the file's formats.
    if (g.fmtIn >= FORMAT_CUSTOM_BASE)
        g.fmtIn = Translate(r.formatMap, g.fmtIn);
    if (g.fmtOut >= FORMAT_CUSTOM_BASE)
        g.fmtOut = Translate(r.formatMap, g.fmtOut);
    if (!foldDownFits()) {
        // Popping the entry leaves references to the refused group unresolved.
        if (!r.groupMap.empty())
            r.groupMap.pop_back();
        return false;
    }

    auto setMon = [&](uint32_t id, uint32_t channel, float value) {
        uint32_t index = 0;
        if (m_pMonProc && m_pMonProc->GetParamIndex(id, channel, &index) == PR_DONE)
            WriteParam(m_pMonProc.get(), index, value);
    };

    std::vector<SProfileGroup> extra;
    bool bControlRoom = false;
    // A group of type 48 becomes a Sources group and gains three groups of the same number. The
    // Monitor takes the last element when that refers to an output set; Fold-downs and Meters
    // follow.
    if (g.type == 48) {
        SProfileGroup mon{VL_INVALID_ID, GROUP_TYPE_MONITOR, 0, 0, GROUP_MODE_MONITOR, g.num, 0, g.name, {}};
        if (!g.elems.empty()) {
            const GROUP_ELEM& last = g.elems.back();
            const GROUP_DEF* pRef =
                last.kind == ELEM_KIND_GROUP ? GetGroup(Translate(r.groupMap, last.ref), nullptr) : nullptr;
            if (pRef && pRef->type == GROUP_TYPE_OUTPUT_SET) {
                mon.elems.push_back(GROUP_ELEM{last.kind, last.ref, last.unitId});
                g.elems.pop_back();
            }
        }
        extra.push_back(std::move(mon));
        extra.push_back(
            {VL_INVALID_ID, GROUP_TYPE_FOLDDOWNS, 0, 0, GROUP_MODE_SWITCHED, g.num, 0, L"Fold down", {}});
        extra.push_back({VL_INVALID_ID, GROUP_TYPE_METERS, 0, 0, GROUP_MODE_METERS, g.num, 0, L"Meters", {}});
        g.type = GROUP_TYPE_SOURCES;
        // The EuCon mode is number + 1 for numbers 0..4, and 0 otherwise: number 2 gives 3.
        setMon(kPidMonEuConMode, g.num, g.num < 5 ? static_cast<float>(g.num + 1) : 0.0f);
    } else if (!r.Resolves()) {
        if (g.type == GROUP_TYPE_MONITOR) {
            setMon(kPidMonMonitorMode, 0, 1.0f);
            setMon(kPidMonEuConMode, 0, 1.0f);
            g.name = L"Control Room";
        }
        if (g.type == GROUP_TYPE_SOURCES && (r.verMajor == 1 || (r.verMajor == 0 && r.verMinor >= 8)))
            bControlRoom = true;
    }

    // The definition borrows the name and elements only for the call; AddGroupDef copies the
    // element words.
    auto add = [&](SProfileGroup& src) -> uint32_t {
        std::wstring name = src.name;
        GROUP_DEF def;
        def.name = &name;
        def.grID = src.grID;
        def.type = src.type;
        def.fmtIn = src.fmtIn;
        def.fmtOut = src.fmtOut;
        def.mode = src.mode;
        def.num = src.num;
        def.chans = src.chans;
        def.numElems = static_cast<uint32_t>(src.elems.size());
        def.elems = src.elems.empty() ? nullptr : src.elems.data();
        return AddGroupDef(&def);
    };
    const uint32_t id = add(g);
    if (id == VL_INVALID_ID) {
        // A refused group fails its line and leaves nothing to refer to.
        if (!r.groupMap.empty())
            r.groupMap.pop_back();
        return false;
    }
    // back() is this group's entry, pushed when its group_desc line was read.
    if (!r.groupMap.empty())
        r.groupMap.back().second = id;
    if (bControlRoom)
        r.controlRoom = static_cast<int32_t>(id);
    bool ok = true;
    for (size_t i = 0; i < extra.size(); ++i) {
        const uint32_t xid = add(extra[i]);
        if (xid == VL_INVALID_ID) {
            ok = false;
            continue;
        }
        // The first extra group is the Monitor, which is linked into the control room when one was
        // recorded.
        if (i == 0 && r.controlRoom > 0)
            LinkControlRoom(xid);
    }
    if (r.Resolves() && g.type >= GROUP_TYPE_SOURCES)
        ResolveGroupRefs(static_cast<int>(id));
    return ok;
}

void CProfileManager::LinkControlRoom(unsigned grID)
{
    GROUP_DEF* pRoom = GetGroup(static_cast<uint32_t>(m_Reader.controlRoom), nullptr);
    GROUP_DEF* pMon = GetGroup(grID, nullptr);
    if (!pRoom || !pMon || !pRoom->numElems || !pMon->numElems || !pRoom->elems || !pMon->elems)
        return;
    // The first control-room element whose ref matches any Monitor element is replaced by a
    // reference to the Monitor, keeping its unitId. Only that one element changes.
    for (uint32_t i = 0; i < pRoom->numElems; ++i)
        for (uint32_t k = 0; k < pMon->numElems; ++k)
            if (pRoom->elems[i].ref == pMon->elems[k].ref) {
                GROUP_ELEM e{};
                e.kind = ELEM_KIND_GROUP;
                e.ref = grID;
                e.unitId = pRoom->elems[i].unitId;
                SetElement(pRoom->grID, static_cast<int32_t>(i), &e, false);
                return;
            }
}

void CProfileManager::ResolveGroupRefs(int grID)
{
    SProfileReader& r = m_Reader;
    std::vector<uint32_t> ids;
    // A negative or unknown ID resolves every group.
    GROUP_DEF* pSelf = grID >= 0 ? GetGroup(static_cast<uint32_t>(grID), nullptr) : nullptr;
    if (pSelf) {
        ids.push_back(pSelf->grID);
    } else {
        for (uint32_t i = 0; i < m_nGroupCount; ++i)
            ids.push_back(m_apGroups[i]->grID);
    }
    for (uint32_t id : ids) {
        GROUP_DEF* g = GetGroup(id, nullptr);
        if (!g || static_cast<int32_t>(g->type) < static_cast<int32_t>(GROUP_TYPE_SOURCES))
            continue;
        // Any container element whose ref matches a completed file group becomes a group reference
        // to the loaded ID. The others are kept as pending (group, index) pairs.
        for (uint32_t k = 0; k < g->numElems && g->elems; ++k) {
            bool found = false;
            for (const auto& pr : r.groupMap)
                if (pr.first == g->elems[k].ref && pr.second != 0) {
                    GROUP_ELEM e = g->elems[k];
                    e.kind = ELEM_KIND_GROUP;
                    e.ref = pr.second;
                    SetElement(id, static_cast<int32_t>(k), &e, false);
                    found = true;
                    break;
                }
            if (!found)
                r.pending.emplace_back(id, k);
            // SetElement may replace the group's data, so it is fetched again before the next
            // element.
            g = GetGroup(id, nullptr);
            if (!g)
                break;
        }
    }
    // Pending pairs are retried only once a Monitor group is resolved. A pair whose ref is that
    // Monitor's file ID now points at it and leaves the list.
    if (!pSelf || pSelf->type != GROUP_TYPE_MONITOR || r.pending.empty())
        return;
    const uint32_t self = static_cast<uint32_t>(grID);
    for (auto it = r.pending.begin(); it != r.pending.end();) {
        GROUP_DEF* g = GetGroup(it->first, nullptr);
        bool resolved = false;
        if (g && g->elems && it->second < g->numElems)
            for (const auto& pr : r.groupMap)
                if (pr.second == self && g->elems[it->second].ref == pr.first) {
                    GROUP_ELEM e = g->elems[it->second];
                    e.kind = ELEM_KIND_GROUP;
                    e.ref = self;
                    SetElement(it->first, static_cast<int32_t>(it->second), &e, false);
                    resolved = true;
                    break;
                }
        it = resolved ? r.pending.erase(it) : it + 1;
    }
}

bool CProfileManager::ParseProfile(const char* line)
{
    std::string key, value;
    // Lines that do not split into key and value are accepted.
    if (!SplitProfileLine(line, &key, &value))
        return true;
    SProfileReader& r = m_Reader;
    bool bKnown = false;
    const bool ok = ParseFileShape(key, value, false, &bKnown);
    if (bKnown)
        return ok;
    CProfileScan scan(value);
    IVlParams* pMon = m_pMonProc.get();

    if (key == "file_ver")
        return ReadFileVersion(value, &r) && ((r.verMajor == 0 && r.verMinor >= 6) || r.verMajor == 1);
    if (key == "profile_unit") {
        std::string unitKey, name;
        uint32_t id = 0;
        // A profile saved without a main unit has an empty key.
        scan.Text(&unitKey, false, true) && scan.Uint(&id) && scan.Text(&name, true);
        m_sFileMainKey = Wide(unitKey);
        r.mainId = id;
        r.mainName = Wide(name);
        // Two fields are enough; the name may be missing.
        return scan.Count() >= 2;
    }
    if (key == "prof_unit_type") {
        std::string type;
        // Empty when the main unit was not known to the inventory when saved.
        if (!scan.Word(&type))
            return value.find_first_not_of(" \t\v\f") == std::string::npos;
        m_sFileMainType = Wide(type);
        // For a main unit of DEVTYPE_LYRAST, the same key is also bound to the front-panel place.
        if (m_sFileMainType == pwcDevType[DEVTYPE_LYRAST]) {
            std::wstring k = m_sFileMainKey;
            SetMainUnit(k, true, PULT_FRONT_PLACE);
        }
        return true;
    }
    if (key == "pult_unit") {
        uint32_t place = 0, id = 0;
        std::string unitKey, name;
        scan.Uint(&place) && scan.Text(&unitKey, false) && scan.Uint(&id) && scan.Word(&name);
        if (scan.Count() < 3)
            return false;
        // Places out of range are accepted and ignored. The wcPultUnAtt key marks a place
        // unattached, so GetConnectStatus skips it.
        if (place < PULT_PLACES) {
            std::wstring k = Wide(unitKey);
            SetMainUnit(k, true, static_cast<int32_t>(place));
            if (Wide(unitKey) == wcPultUnAtt)
                r.unattached[place] = true;
        }
        return true;
    }
    if (key == "prof_unit_hw") {
        uint32_t slot = 0, count = 0;
        std::string part;
        scan.Uint(&slot) && scan.Uint(&count) && scan.Text(&part, true);
        if (scan.Count() < 2)
            return false;
        if (slot < BOARD_SLOTS)
            m_vFileBoards.push_back(SUnitBoard{Wide(part), slot, count});
        return true;
    }
    if (key == "profile_type") {
        std::string word;
        uint32_t on = 0;
        scan.Text(&word, false) && scan.Uint(&on);
        if (scan.Count() < 2)
            return false;
        if (word == "mon_proc")
            m_fFileMonOn = on != 0 ? 1.0f : 0.0f;
        return true;
    }
    if (key == "elem_par") {
        uint32_t grID = 0, elem = 0, active = 0, fifth = 0, phase = 0, solo = 0;
        float level = 0.0f, pan = 0.0f;
        scan.Uint(&grID) && scan.Uint(&elem) && scan.Uint(&active) && scan.Float(&level) &&
            scan.Uint(&fifth) && scan.Uint(&phase) && scan.Uint(&solo) && scan.Float(&pan);
        // Six fields are enough; missing solo and pan stay 0.
        if (scan.Count() < 6)
            return false;
        GROUP_DEF* g = GetGroup(Translate(r.groupMap, grID), nullptr);
        // In old files, a talkback element's values go to the talkback parameters, and the element
        // itself is set active at level 0.
        if (r.OldFormat() && g && g->type == GROUP_TYPE_TALKBACK) {
            if (!pMon)
                return true;
            uint32_t index = 0;
            if (pMon->GetParamIndex(kPidMonTBackLevel, 0, &index) == PR_DONE)
                WriteParam(pMon, index, level, nullptr, {.force = true});
            if (pMon->GetParamIndex(kPidMonTBackActive, 0, &index) == PR_DONE)
                WriteParam(pMon, index, static_cast<float>(active), nullptr, {.force = true});
            active = 1;
            level = 0.0f;
        }
        if (g && pMon && g->elems && elem < g->numElems) {
            const GROUP_ELEM& e = g->elems[elem];
            const std::pair<uint32_t, float> sets[] = {
                {e.aParIdx[ELEM_PAR_ACTIVE], static_cast<float>(active)},
                {e.aParIdx[ELEM_PAR_LEVEL], level},
                {e.aParIdx[ELEM_PAR_SOLO], static_cast<float>(solo)},
                {e.aParIdx[ELEM_PAR_PHASE], static_cast<float>(phase)},
                {e.aParIdx[ELEM_PAR_PAN], pan},
            };
            // Each value goes through SetFileParam, so values out of range are clamped.
            for (const auto& [index, v] : sets)
                SetFileParam(pMon, index, v);
        }
        return true;
    }
    if (key == "mon_cntl_param") {
        if (!pMon)
            return true;
        uint32_t id = 0, channel = 0;
        float value = 0.0f;
        scan.Uint(&id) && scan.Uint(&channel) && scan.Float(&value);
        if (scan.Count() < 3)
            return false;
        // A channel naming a group the file has not defined yet is skipped.
        if (!FileChannel(channel, &channel))
            return true;
        // AddXpoint gets bits 16 and up, bits 0..9, and bits 10..15. For example, channel
        // 0x000C0C05 gives 12, 5 and 3.
        if (id == kPidMonEqActive)
            AddXpoint(channel >> 16, channel & 0x3FF, static_cast<int32_t>((channel >> 10) & 0x3F));
        if (id == kFileOldSpeakerLevel || id == kFileOldMuteSpeakers) {
            id = id == kFileOldSpeakerLevel ? kPidMonSpeakerLevel : kPidMonMuteSpeakers;
            // An old channel 0 becomes channel 1.
            ++channel;
        }
        uint32_t index = 0;
        if (pMon->GetParamIndex(id, channel, &index) == PR_DONE)
            SetFileParam(pMon, index, value);
        return true;
    }
    if (key == "pult_layer_act") {
        if (!m_pPultManager)
            return true;
        uint32_t place = 0, layer = 0, active = 0;
        scan.Uint(&place) && scan.Uint(&layer) && scan.Uint(&active);
        if (scan.Count() < 3)
            return false;
        m_pPultManager->SetLayerActive(place, layer, active != 0);
        return true;
    }
    if (key == "pult_switch_conf" || key == "lyrast_sw_conf") {
        if (!pMon || !m_pPultManager)
            return true;
        const bool bFront = key == "lyrast_sw_conf";
        // Pult: place, layer, switch, mode, value, id, channel; front panel: layer, switch,
        // mode, value, on colour, off colour, id, channel.
        const int nFields = bFront ? 8 : 7;
        uint32_t f[8] = {};
        for (int i = 0; i < nFields; ++i)
            if (!scan.Uint(&f[i]))
                break;
        if (scan.Count() < nFields)
            return false;
        // Front-panel lines have no place field and use PULT_FRONT_PLACE. Their colour fields
        // shift id and channel two positions on.
        uint32_t w[3] = {PULT_FRONT_PLACE, f[0], f[1]};
        const uint32_t* pRest = f + 2;
        if (!bFront) {
            w[0] = f[0];
            w[1] = f[1];
            w[2] = f[2];
            pRest = f + 3;
        }
        SPultSwitch rec;
        rec.mode = pRest[0];
        rec.modeValue = pRest[1];
        uint32_t id = pRest[2], channel = pRest[3];
        if (bFront) {
            const CVlColour full{255, 255, 255, 255};
            rec.onColour.fromUint24(pRest[2], full);
            rec.offColour.fromUint24(pRest[3], full);
            id = pRest[4];
            channel = pRest[5];
        }
        if (!FileChannel(channel, &channel))
            return true;
        uint32_t index = 0;
        // A switch is stored only when its parameter exists.
        if (pMon->GetParamIndex(id, channel, &index) == PR_DONE) {
            rec.param = static_cast<int32_t>(index);
            m_pPultManager->SetSwitch(w[0], w[1], w[2], rec);
        }
        return true;
    }
    // "program_name", "program_ver", "mon_cntl_string", "lyrast_layer" and unknown keys.
    return true;
}

// ---------------------------------------------------------------------------------------------
// Import copy

tVlResult CProfileManager::LoadImportProfile(const char* path, SProfileLoadReport* pReport)
{
    SProfileLoadReport report;
    if (!pReport)
        pReport = &report;
    if (!path || !m_pMonProc)
        return VL_E_INVALIDARG;
    std::string text;
    if (!ReadProfileFile(path, &text, pReport))
        return VL_E_FAIL;
    std::istringstream in(std::move(text));
    m_Import = SProfileImport{};
    m_Reader.Reset();
    tVlResult result =
        ParseLines(in, &m_Reader, pReport, [this](const char* line) { return ParseImportProfile(line); });
    pReport->endsInGroup = m_Reader.group.has_value();
    pReport->endsInFormat = m_Reader.format.has_value();
    if (m_Reader.group || m_Reader.format)
        result = VL_E_INVALIDARG;
    m_Reader.group.reset();
    m_Reader.format.reset();
    return result;
}

bool CProfileManager::ParseImportProfile(const char* line)
{
    std::string key, value;
    if (!SplitProfileLine(line, &key, &value))
        return true;
    bool bKnown = false;
    // The flag is set only around ParseFileShape, so only CompleteFileGroup sees the import path.
    m_bImporting = true;
    const bool ok = ParseFileShape(key, value, true, &bKnown);
    m_bImporting = false;
    if (bKnown)
        return ok;
    CProfileScan scan(value);
    if (key == "file_ver")
        return ReadFileVersion(value, &m_Reader) &&
               (m_Reader.verMajor >= 2 || (m_Reader.verMajor == 1 && m_Reader.verMinor >= 1));
    // Element parameter lines fail on import.
    if (key == "elem_par")
        return false;
    if (key == "mon_cntl_param") {
        if (!m_pMonProc)
            return true;
        SProfileParam par;
        scan.Uint(&par.id) && scan.Uint(&par.channel) && scan.Float(&par.value);
        if (scan.Count() < 3)
            return false;
        // Only parameter IDs from kPidMonElementActive upward are kept.
        if (par.id >= kPidMonElementActive)
            m_Import.params.push_back(std::move(par));
        return true;
    }
    return true;
}
