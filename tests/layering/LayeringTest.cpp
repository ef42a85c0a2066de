// Which folder may include which. Every source file's includes are read from the tree and
// checked against one table; the table is the picture in docs/ARCHITECTURE.md, kept here so a
// forbidden include fails the suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct SLayerRule {
    const char* folder;                   // a source folder (prefix, longest match wins)
    std::vector<const char*> mayInclude;  // project folders it may include (prefixes)
    std::vector<const char*> mayNot;      // exceptions inside mayInclude
    bool qt;                              // may include Qt headers
};

// Folders that are not listed here (tests/, bench/) may include anything.
const std::vector<SLayerRule> kRules = {
    {"shared/", {"shared/"}, {}, false},
    {"platform/qt/", {"shared/", "platform/qt/"}, {}, true},
    {"platform/mainloop/", {"shared/", "platform/mainloop/"}, {}, true},
    {"platform/log/", {"platform/log/"}, {}, false},
    // The SDK layer stands on the client library's function table alone.
    {"platform/eucon/", {"platform/eucon/", "platform/log/"}, {}, false},
    // The driver layer serves the bridge; the simulated unit on its socket is a test peer.
    {"platform/lanedriver/",
     {"shared/", "platform/lanedriver/", "platform/mainloop/", "platform/log/"},
     {},
     false},
    // The service link serves both ends of the bridge connection.
    {"platform/servicelink/", {"shared/", "platform/servicelink/", "platform/mainloop/"}, {}, false},
    {"platform/serialports/",
     {"shared/", "platform/serialports/", "platform/mainloop/", "platform/log/"},
     {},
     false},
    {"platform/", {"shared/", "platform/"}, {"platform/qt/"}, false},
    {"viewkit/", {"viewkit/", "shared/"}, {}, true},
    // Drawing knows no view, views and the frame no control: draw/ below frame/ below controls/.
    {"viewkit/draw/", {"viewkit/draw/", "shared/"}, {}, true},
    {"viewkit/frame/", {"viewkit/frame/", "viewkit/draw/", "shared/"}, {}, true},
    // unit/ in layers, each on those below it: the codec and the facade with the interfaces
    // the adapters implement; the tables; each family's adapter; each family's link; the entry.
    {"unit/", {"unit/", "shared/", "platform/mainloop/"}, {}, false},
    {"unit/codec/", {"unit/codec/", "shared/"}, {}, false},
    {"unit/object/", {"unit/object/", "shared/"}, {}, false},
    {"unit/table/", {"unit/table/", "unit/object/", "shared/"}, {}, false},
    // The network family's adapter with its capability model, request engine and meters.
    {"unit/adapter/",
     {"unit/adapter/", "unit/table/", "unit/codec/", "unit/object/", "shared/", "platform/mainloop/"},
     {},
     false},
    // The older family's tables and adapter framework reach the serial link only through
    // IUnitDataCallback (unit/object/IUnitData.h), and nothing of the network family's adapter.
    {"unit/tarvo/", {"unit/tarvo/", "unit/object/", "unit/table/", "shared/"}, {}, false},
    // The links: each knows its own family's adapter and the facade, never the other family.
    {"unit/net/", {"unit/net/", "unit/adapter/", "unit/object/", "shared/"}, {}, false},
    {"unit/serial/",
     {"unit/serial/", "unit/tarvo/", "unit/object/", "shared/", "platform/mainloop/"},
     {},
     false},
    {"unit/entry/", {"unit/entry/", "unit/net/", "unit/serial/", "unit/object/", "shared/"}, {}, false},
    {"gui/host/", {"gui/", "viewkit/", "shared/", "platform/mainloop/"}, {}, false},
    // The detail matrix, like the sections, reaches the editor only through the section host.
    {"gui/matrix/", {"gui/", "viewkit/", "shared/"}, {"gui/host/"}, false},
    // The monitor views: the profile only through shared/ contracts, the editor through the host.
    {"gui/monitor/", {"gui/", "viewkit/", "shared/"}, {"gui/host/"}, false},
    // The section base and the unit headers know no section built on them: a strip-group header
    // reaches its strips through IVlHeaderMember (gui/section/VlHeaderMember.h).
    {"gui/section/", {"gui/section/", "gui/kit/", "gui/model/", "viewkit/", "shared/"}, {}, false},
    // Sections, strips and widgets reach the editor only through gui/section/VlSectionHost.h.
    {"gui/", {"gui/", "viewkit/", "shared/", "platform/mainloop/"}, {"gui/host/"}, false},
    {"midi/", {"midi/", "shared/", "platform/mainloop/", "platform/midi/"}, {}, false},
    {"eucon/", {"eucon/", "shared/", "platform/mainloop/", "platform/eucon/"}, {}, false},
    // The node, hand-over and control set-up know no processor built on them.
    {"eucon/core/", {"eucon/core/", "shared/", "platform/mainloop/", "platform/eucon/"}, {}, false},
    // The processors stand on the node and never include the main object that owns them: they
    // reach it through IEuConMainLink (eucon/core/EuConMainLink.h).
    {"eucon/mix/",
     {"eucon/mix/", "eucon/core/", "shared/", "platform/mainloop/", "platform/eucon/"},
     {},
     false},
    {"eucon/strips/",
     {"eucon/strips/", "eucon/core/", "shared/", "platform/mainloop/", "platform/eucon/"},
     {},
     false},
    {"eucon/monitor/",
     {"eucon/monitor/", "eucon/core/", "shared/", "platform/mainloop/", "platform/eucon/"},
     {},
     false},
    {"bridge/", {"bridge/", "shared/", "platform/"}, {"platform/midi/", "platform/eucon/"}, false},
    // The profile: its vocabulary (the folder's own files) under the processing and the remotes,
    // both under the model that owns them.
    {"app/profile/", {"shared/"}, {}, false},
    {"app/profile/processing/",
     {"app/profile/processing/", "app/profile/VlMonNames.h", "app/profile/VlSpeakerRoles.h", "shared/"},
     {},
     false},
    {"app/profile/remotes/",
     {"app/profile/remotes/", "app/profile/VlMonNames.h", "app/profile/VlSpeakerRoles.h", "shared/",
      "platform/mainloop/"},
     {},
     false},
    {"app/profile/model/", {"app/profile/", "shared/", "platform/mainloop/"}, {}, false},
    {"app/core/", {"app/core/", "app/profile/", "shared/", "platform/"}, {}, true},
    // Settings file and unit records at the bottom; the connections and the discovery cycle above
    // them report through app/core/link/ and never see the inventory that owns them.
    {"app/core/settings/", {"app/core/settings/", "shared/", "platform/"}, {}, true},
    {"app/core/link/", {"app/core/link/", "shared/"}, {}, false},
    {"app/core/net/",
     {"app/core/net/", "app/core/link/", "app/core/settings/SUnitInfo.h", "shared/", "platform/"},
     {},
     true},
    {"app/core/serial/",
     {"app/core/serial/", "app/core/link/", "app/core/settings/SUnitInfo.h", "shared/", "platform/"},
     {},
     true},
    {"app/ui/", {"app/", "shared/", "platform/"}, {}, true},
    // The dialogs around the main window reach the core and the desktop services, never the
    // shell: the delegate hands them what they need of it.
    {"app/ui/clone/", {"app/core/", "app/ui/clone/", "app/ui/services/", "shared/", "platform/"}, {}, true},
    {"app/ui/about/", {"app/core/", "app/ui/about/", "app/ui/services/", "shared/", "platform/"}, {}, true},
    {"app/ui/midi/", {"app/core/", "app/ui/midi/", "app/ui/services/", "shared/", "platform/"}, {}, true},
    {"app/ui/network/",
     {"app/core/", "app/ui/network/", "app/ui/services/", "shared/", "platform/"},
     {},
     true},
    // The routing-preset editor stands beside the shell: it reaches the core through the device
    // list's host and never the shell's windows.
    {"app/ui/rtpreset/",
     {"app/ui/rtpreset/", "app/ui/devices/", "app/ui/services/", "app/core/", "shared/", "platform/"},
     {},
     true},
    // The firmware update dialog reaches the core through the device list's host, like the
    // routing-preset editor.
    {"app/ui/firmware/",
     {"app/ui/firmware/", "app/ui/devices/", "app/ui/services/", "app/core/", "shared/", "platform/"},
     {},
     true},
    // The profile editor stands on the core, the profile and the services; the shell opens it,
    // never the other way round.
    {"app/ui/monconf/",
     {"app/ui/monconf/", "app/ui/services/", "app/core/", "app/profile/", "shared/", "platform/"},
     {},
     true},
    // The import dialog reaches the profile through IProfileImport, never the editor that opens it.
    {"app/ui/monconf/import/",
     {"app/ui/monconf/import/", "app/ui/services/", "app/profile/model/", "shared/", "platform/"},
     {},
     true},
    // The fold-down grid and the format generator know only their own widgets and the profile's
    // records, never the editor that holds them.
    {"app/ui/monconf/folddown/",
     {"app/ui/monconf/folddown/", "app/ui/services/TextFormatters.h", "platform/"},
     {},
     true},
    {"app/ui/monconf/formats/", {"app/ui/monconf/formats/", "shared/", "platform/"}, {}, true},
    // Test peers play the far side on their own: none of the code under test.
    {"tests/peers/", {"tests/peers/", "shared/", "platform/"}, {}, false},
    // The stand-in client library knows the function table, not the SDK layer over it.
    {"tests/peers/eucon/", {"tests/peers/eucon/", "platform/eucon/EuConAbi.h"}, {}, false},
};

const char* const kSourceRoots[] = {"shared", "platform", "viewkit", "unit",  "gui",  "midi",
                                    "eucon",  "bridge",   "app",     "tests", "bench"};

const SLayerRule* RuleFor(const std::string& path)
{
    const SLayerRule* best = nullptr;
    size_t bestLen = 0;
    for (const SLayerRule& r : kRules) {
        const std::string f = r.folder;
        if (path.rfind(f, 0) == 0 && f.size() > bestLen) {
            best = &r;
            bestLen = f.size();
        }
    }
    return best;
}

bool StartsWithAny(const std::string& s, const std::vector<const char*>& prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const char* p) { return s.rfind(p, 0) == 0; });
}

bool IsProjectPath(const std::string& inc)
{
    const std::string first = inc.substr(0, inc.find('/'));
    return std::any_of(std::begin(kSourceRoots), std::end(kSourceRoots),
                       [&](const char* r) { return first == r; });
}

bool IsQtHeader(const std::string& inc)
{
    return inc.size() > 1 && inc[0] == 'Q' &&
           (std::isupper(static_cast<unsigned char>(inc[1])) || inc.rfind("Qt", 0) == 0);
}

// Every violation as "file:line: text".
std::vector<std::string> CheckFile(const std::string& rel, std::istream& in, const SLayerRule& rule)
{
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> out;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (!std::regex_search(line, m, kInclude))
            continue;
        const std::string inc = m[2];
        bool bad = false;
        if (m[1] == "<") {
            bad = !rule.qt && IsQtHeader(inc);
        } else if (IsProjectPath(inc)) {
            bad = !StartsWithAny(inc, rule.mayInclude) || StartsWithAny(inc, rule.mayNot);
        }
        if (bad)
            out.push_back(rel + ":" + std::to_string(n) + ": " + line);
    }
    return out;
}

std::vector<std::string> CheckText(const std::string& rel, const std::string& text)
{
    std::istringstream in(text);
    const SLayerRule* rule = RuleFor(rel);
    return rule ? CheckFile(rel, in, *rule) : std::vector<std::string>{};
}

TEST(Layering, EveryIncludeOfTheTreeIsAllowed)
{
    const fs::path root = VELMAR_SOURCE_DIR;
    std::vector<std::string> violations;
    size_t files = 0;
    for (const char* top : kSourceRoots) {
        if (!fs::is_directory(root / top))
            continue;
        for (const auto& e : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            const std::string rel = fs::relative(e.path(), root).generic_string();
            const SLayerRule* rule = RuleFor(rel);
            ++files;
            if (!rule)
                continue;
            std::ifstream in(e.path());
            for (auto& v : CheckFile(rel, in, *rule))
                violations.push_back(v);
        }
    }
    EXPECT_GT(files, 100u) << "the source tree was not found at " << root;
    std::string all;
    for (const auto& v : violations)
        all += v + "\n";
    EXPECT_TRUE(violations.empty()) << "forbidden includes:\n" << all;
}

// The checker itself: a forbidden include of each kind is caught, allowed ones are not.
TEST(Layering, TheCheckerCatchesForbiddenIncludes)
{
    struct SCase {
        const char* file;
        const char* text;
        bool bad;
    };
    const SCase kCases[] = {
        {"app/core/X.cpp", "#include \"unit/net/IpCom.h\"", true},
        {"gui/ad/X.cpp", "#include <QWidget>", true},
        {"gui/ad/X.cpp", "#include \"app/core/TMainWindow.h\"", true},
        {"gui/section/X.cpp", "#include \"gui/host/VstEditor.h\"", true},
        {"gui/host/X.cpp", "#include \"gui/section/VlSection.h\"", false},
        {"gui/matrix/X.cpp", "#include \"gui/host/VstEditor.h\"", true},
        {"gui/matrix/X.cpp", "#include \"platform/mainloop/MainLoop.h\"", true},
        {"gui/matrix/X.cpp", "#include \"gui/section/VlSectionHost.h\"", false},
        {"gui/monitor/X.cpp", "#include \"app/profile/processing/CMonProcProf.h\"", true},
        {"gui/monitor/X.cpp", "#include \"gui/host/VstEditor.h\"", true},
        {"midi/X.cpp", "#include \"app/ui/shell/AppDelegate.h\"", true},
        {"unit/codec/X.cpp", "#include <QString>", true},
        {"unit/codec/X.cpp", "#  include \"gui/kit/ViewGroup.h\"", true},
        {"shared/X.h", "#include \"platform/mainloop/MainLoop.h\"", true},
        {"tests/peers/unitsim/X.cpp", "#include \"unit/codec/TRIProtIF.h\"", true},
        {"platform/netwatch/X.cpp", "#include \"platform/qt/VlQtStrings.h\"", true},
        {"gui/ad/X.cpp", "#include \"gui/kit/ViewGroup.h\"", false},
        {"unit/adapter/X.cpp", "#include \"unit/codec/TRIProtIF.h\"", false},
        {"app/ui/shell/X.cpp", "#include <QMainWindow>", false},
        {"app/ui/clone/X.cpp", "#include \"app/ui/shell/AppDelegate.h\"", true},
        {"app/ui/clone/X.cpp", "#include \"app/core/settings/CVlSetup.h\"", false},
        {"app/ui/midi/X.cpp", "#include \"app/ui/clone/CloneSettings.h\"", true},
        {"app/ui/about/X.cpp", "#include \"platform/lanedriver/ILaneDriver.h\"", false},
        {"app/ui/shell/X.cpp", "#include \"app/core/TMainWindow.h\"", false},
        {"app/ui/monconf/X.cpp", "#include \"app/ui/shell/AppDelegate.h\"", true},
        {"app/ui/monconf/X.cpp", "#include \"app/ui/devices/DeviceList.h\"", true},
        {"app/ui/monconf/X.cpp", "#include \"app/ui/shell/PreferenceKeys.h\"", true},
        {"app/ui/monconf/X.cpp", "#include \"app/ui/services/ProgramSettingsStore.h\"", false},
        {"app/ui/monconf/X.cpp", "#include \"app/profile/model/CProfileManager.h\"", false},
        {"app/ui/monconf/import/X.cpp", "#include \"app/ui/monconf/MonCntlHost.h\"", true},
        {"app/ui/monconf/import/X.cpp", "#include \"app/ui/monconf/import/IProfileImport.h\"", false},
        {"app/ui/monconf/import/X.cpp", "#include \"app/profile/model/CProfileFile.h\"", false},
        {"app/ui/monconf/folddown/X.cpp", "#include \"app/ui/monconf/MonCntlConf.h\"", true},
        {"app/ui/monconf/formats/X.cpp", "#include \"app/ui/monconf/GroupObj.h\"", true},
        {"app/ui/monconf/formats/X.cpp", "#include \"shared/VlProfile.h\"", false},
        {"unit/codec/X.cpp", "#include <cstring>", false},
        {"tests/unit_core/X.cpp", "#include \"unit/net/IpCom.h\"", false},
        {"bridge/stream/X.cpp", "#include \"app/core/TMainWindow.h\"", true},
        {"bridge/stream/X.cpp", "#include <QObject>", true},
        {"bridge/package/X.cpp", "#include \"platform/lanedriver/ILaneDriver.h\"", false},
        {"platform/lanedriver/X.cpp", "#include \"bridge/package/DataPackage.h\"", true},
        {"platform/log/X.cpp", "#include \"platform/mainloop/MainLoop.h\"", true},
        {"tests/peers/serialsim/X.cpp", "#include \"unit/serial/UnitCom.h\"", true},
        {"unit/tarvo/X.cpp", "#include \"unit/serial/UnitCom.h\"", true},
        {"unit/tarvo/X.cpp", "#include \"platform/mainloop/MainLoop.h\"", true},
        {"unit/tarvo/X.cpp", "#include \"unit/object/IUnitData.h\"", false},
        {"unit/serial/X.cpp", "#include \"unit/tarvo/UnitAdapt.h\"", false},
        {"unit/object/X.cpp", "#include \"unit/serial/UnitCom.h\"", true},
        {"unit/table/X.cpp", "#include \"unit/adapter/KALOAdaptCore.h\"", true},
        {"unit/adapter/X.cpp", "#include \"unit/net/IpCom.h\"", true},
        {"unit/adapter/X.cpp", "#include \"unit/tarvo/UnitAdapt.h\"", true},
        {"unit/serial/X.cpp", "#include \"unit/adapter/KALOAdapt.h\"", true},
        {"unit/net/X.cpp", "#include \"unit/adapter/KALOAdapt.h\"", false},
        {"unit/entry/X.cpp", "#include \"unit/serial/UnitCom.h\"", false},
        {"tests/peers/eucon/X.cpp", "#include \"platform/eucon/EuConSdk.h\"", true},
        {"tests/peers/eucon/X.cpp", "#include \"platform/eucon/EuConAbi.h\"", false},
        {"eucon/X.cpp", "#include \"platform/eucon/EuConSdk.h\"", false},
        {"eucon/X.cpp", "#include \"platform/midi/IMidiClient.h\"", true},
        {"platform/eucon/X.cpp", "#include \"platform/mainloop/MainLoop.h\"", true},
        {"platform/serialports/X.cpp", "#include \"platform/mainloop/CSerialQueue.h\"", false},
        {"platform/serialports/X.cpp", "#include \"platform/netwatch/INetChangeSource.h\"", true},
        {"app/core/serial/X.cpp", "#include \"platform/serialports/ISerialPortSource.h\"", false},
        {"viewkit/draw/X.cpp", "#include \"viewkit/frame/VkFrameHost.h\"", true},
        {"viewkit/draw/X.cpp", "#include <QPainter>", false},
        {"viewkit/frame/X.h", "#include \"viewkit/controls/CButtonState.h\"", true},
        {"viewkit/frame/X.h", "#include \"viewkit/draw/CDrawContext.h\"", false},
        {"viewkit/controls/X.cpp", "#include \"viewkit/frame/CFrame.h\"", false},
        {"gui/section/X.cpp", "#include \"gui/da/DAStrip.h\"", true},
        {"gui/section/X.cpp", "#include \"gui/kit/ViewGroup.h\"", false},
        {"gui/da/X.cpp", "#include \"gui/section/Header.h\"", false},
        {"eucon/mix/X.cpp", "#include \"eucon/EuConMain.h\"", true},
        {"eucon/strips/X.cpp", "#include \"eucon/EuConMain.h\"", true},
        {"eucon/strips/X.cpp", "#include \"eucon/mix/MixMan.h\"", true},
        {"eucon/monitor/X.cpp", "#include \"eucon/strips/UnitEuMan.h\"", true},
        {"eucon/mix/X.cpp", "#include \"eucon/core/EuConMainLink.h\"", false},
        {"eucon/X.cpp", "#include \"eucon/mix/MixMan.h\"", false},
        {"app/core/serial/X.cpp", "#include \"app/core/CInventoryMaster.h\"", true},
        {"app/core/serial/X.cpp", "#include \"app/core/link/IConnectionListener.h\"", false},
        {"app/core/net/X.cpp", "#include \"app/core/CInventoryMaster.h\"", true},
        {"app/core/net/X.cpp", "#include \"app/core/serial/CDataCom.h\"", true},
        {"app/core/net/X.cpp", "#include \"app/core/settings/SUnitInfo.h\"", false},
        {"app/core/net/X.cpp", "#include \"app/core/settings/CVlSetup.h\"", true},
        {"app/core/settings/X.cpp", "#include \"app/core/net/CSockCont.h\"", true},
        {"app/core/settings/X.cpp", "#include \"app/core/CInventoryMaster.h\"", true},
        {"app/core/link/X.h", "#include \"app/core/settings/SUnitInfo.h\"", true},
        {"app/core/X.cpp", "#include \"app/core/net/CSockCont.h\"", false},
        {"app/profile/X.h", "#include \"app/profile/model/CProfileManager.h\"", true},
        {"app/profile/processing/X.cpp", "#include \"app/profile/model/CProfileManager.h\"", true},
        {"app/profile/processing/X.cpp", "#include \"app/profile/remotes/CPultManager.h\"", true},
        {"app/profile/processing/X.cpp", "#include \"app/profile/VlSpeakerRoles.h\"", false},
        {"app/profile/remotes/X.cpp", "#include \"app/profile/processing/CMonProcProf.h\"", true},
        {"app/profile/remotes/X.cpp", "#include \"app/profile/VlMonNames.h\"", false},
        {"app/profile/model/X.cpp", "#include \"app/profile/remotes/CPultManager.h\"", false},
        {"app/profile/model/X.cpp", "#include \"app/core/CInventoryMaster.h\"", true},
    };
    for (const SCase& c : kCases)
        EXPECT_EQ(!CheckText(c.file, c.text).empty(), c.bad) << c.file << ": " << c.text;
}

// Folder circles: within one top folder, folder A including B while B (perhaps through others)
// includes A means neither is a layer of its own. Edges come from the quoted includes of each
// file; a circle is reported with the includes that close it.
using FolderEdges = std::map<std::string, std::map<std::string, std::string>>;  // from -> to -> example

void AddIncludeEdges(const std::string& rel, std::istream& in, FolderEdges& edges)
{
    static const std::regex kQuoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
    const std::string from = fs::path(rel).parent_path().generic_string();
    const std::string top = rel.substr(0, rel.find('/'));
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (!std::regex_search(line, m, kQuoted))
            continue;
        const std::string inc = m[1];
        const std::string to = fs::path(inc).parent_path().generic_string();
        if (to.empty() || to == from || inc.substr(0, inc.find('/')) != top)
            continue;
        edges[from].emplace(to, rel + ":" + std::to_string(n) + ": " + inc);
    }
}

// Strongly connected groups of more than one folder (Tarjan), each as its closing includes.
std::vector<std::string> FolderCircles(const FolderEdges& edges)
{
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::string> out;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        auto it = edges.find(v);
        if (it != edges.end()) {
            for (const auto& [w, example] : it->second) {
                if (!index.count(w)) {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (onStack.count(w)) {
                    low[v] = std::min(low[v], index[w]);
                }
            }
        }
        if (low[v] != index[v])
            return;
        std::set<std::string> group;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            group.insert(w);
        } while (w != v);
        if (group.size() < 2)
            return;
        std::string text = "circle:";
        for (const auto& f : group)
            text += " " + f;
        for (const auto& f : group) {
            for (const auto& [to, example] : edges.at(f))
                if (group.count(to))
                    text += "\n    " + f + " -> " + to + " (" + example + ")";
        }
        out.push_back(text);
    };
    for (const auto& [v, targets] : edges)
        if (!index.count(v))
            visit(v);
    return out;
}

TEST(Layering, NoFolderCirclesWithinATopFolder)
{
    const fs::path root = VELMAR_SOURCE_DIR;
    FolderEdges edges;
    for (const char* top : kSourceRoots) {
        if (!fs::is_directory(root / top))
            continue;
        for (const auto& e : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            std::ifstream in(e.path());
            AddIncludeEdges(fs::relative(e.path(), root).generic_string(), in, edges);
        }
    }
    std::string all;
    for (const auto& c : FolderCircles(edges))
        all += c + "\n";
    EXPECT_TRUE(all.empty()) << all;
}

TEST(Layering, TheCircleCheckFindsCirclesThroughSeveralFolders)
{
    struct SCase {
        std::vector<std::pair<const char*, const char*>> files;
        bool circle;
    };
    const SCase kCases[] = {
        // Two folders including each other.
        {{{"gui/da/S.cpp", "#include \"gui/section/H.h\""}, {"gui/section/H.cpp", "#include \"gui/da/S.h\""}},
         true},
        // Three folders round.
        {{{"unit/a/X.h", "#include \"unit/b/Y.h\""},
          {"unit/b/Y.h", "#include \"unit/c/Z.h\""},
          {"unit/c/Z.cpp", "#include \"unit/a/X.h\""}},
         true},
        // A parent folder and its child count as two folders.
        {{{"eucon/M.cpp", "#include \"eucon/mix/P.h\""}, {"eucon/mix/P.cpp", "#include \"eucon/M.h\""}},
         true},
        // One way only, and includes across top folders, are no circle.
        {{{"unit/a/X.h", "#include \"unit/b/Y.h\""}, {"unit/b/Y.h", "#include \"shared/Z.h\""}}, false},
        {{{"app/core/X.cpp", "#include \"unit/object/Y.h\""},
          {"unit/object/Y.cpp", "#include \"app/core/X.h\""}},
         false},
    };
    for (const SCase& c : kCases) {
        FolderEdges edges;
        for (const auto& [file, text] : c.files) {
            std::istringstream in(text);
            AddIncludeEdges(file, in, edges);
        }
        EXPECT_EQ(!FolderCircles(edges).empty(), c.circle) << c.files.front().first;
    }
}

}  // namespace
