// The profile file's writer.
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/profile/model/CProfileManager.h"
#include "app/profile/processing/CMonProcProf.h"
#include "app/profile/remotes/CPultManager.h"
#include "shared/CConversions.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// PIECE_SIZE is the capacity reserved for each piece and PIECE_FULL is the size at which EndBlock
// closes it. The 2000 bytes between them leave room for the block that crosses the threshold, so
// it usually fits without the string growing past its reserve.
constexpr size_t PIECE_SIZE = 50000;
constexpr size_t PIECE_FULL = 48000;

// The format has no escaping: a line break would start a new key line, an apostrophe ends the
// value when read and a comma ends a field that is not the value's last. They become spaces.
std::string FileText(const std::wstring& text, bool bLastField)
{
    // The text is converted first and the bytes are replaced afterwards. With bLastField false,
    // "a,b" becomes "a b". With bLastField true it stays "a,b", because the reader takes the rest
    // of the line as the value.
    std::string s = CConversions::WString2String(text);
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '\'' || c == '\0' || (!bLastField && c == ','))
            c = ' ';
    return s;
}

// Gathers the text in pieces; a piece is closed between blocks once it passes PIECE_FULL.
class CPieces {
public:
    // A piece is created before anything else, so m_vPieces.back() is valid in every later call.
    CPieces() { NewPiece(); }
    // vsnprintf returns the length the full text would need. A result of 256 or more therefore
    // means the stack buffer was cut short. In that case the text is formatted a second time into
    // a string one byte longer for the terminator, and that byte is then trimmed off. A negative
    // result (a formatting error) drops the line silently.
    void Add(const char* fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        char buf[256];
        va_list args;
        va_start(args, fmt);
        const int n = vsnprintf(buf, sizeof buf, fmt, args);
        va_end(args);
        if (n < 0)
            return;
        if (static_cast<size_t>(n) < sizeof buf) {
            m_vPieces.back().append(buf, static_cast<size_t>(n));
            return;
        }
        std::string big(static_cast<size_t>(n) + 1, '\0');
        // The first va_list has already been consumed, so va_start must run again before the
        // second vsnprintf.
        va_start(args, fmt);
        vsnprintf(big.data(), big.size(), fmt, args);
        va_end(args);
        big.resize(static_cast<size_t>(n));
        m_vPieces.back() += big;
    }
    // Key and value are appended without printf formatting, so a value of any length is copied
    // whole and a '%' in it is kept as text.
    void Line(const char* key, const std::string& value)
    {
        std::string& piece = m_vPieces.back();
        piece += key;
        piece += '=';
        piece += value;
        piece += '\n';
    }
    void EndBlock()
    {
        // Pieces are closed only between blocks. Join concatenates them again, so the split does
        // not change the output; it only avoids one ever-growing string.
        if (m_vPieces.back().size() > PIECE_FULL)
            NewPiece();
    }
    // The total size is summed first so the output is reserved once. Each piece is then released
    // right after it is copied, by swapping it with an empty string. After Join the object holds
    // only empty pieces.
    std::vector<char> Join()
    {
        size_t total = 0;
        for (const std::string& p : m_vPieces)
            total += p.size();
        std::vector<char> out;
        out.reserve(total);
        for (std::string& p : m_vPieces) {
            out.insert(out.end(), p.begin(), p.end());
            std::string().swap(p);
        }
        return out;
    }

private:
    void NewPiece()
    {
        m_vPieces.emplace_back();
        m_vPieces.back().reserve(PIECE_SIZE);
    }
    std::vector<std::string> m_vPieces;
};

struct DEVICE_TEXT {
    uint32_t unitId = 0;
    std::wstring name{};
    std::wstring type{};
};

// Takes the first device whose serial equals key. With no inventory or no match, the result has
// unitId 0 and an empty name and type.
DEVICE_TEXT LookUpDevice(IVlInvent* pInvent, const std::wstring& key)
{
    DEVICE_TEXT t;
    const uint32_t n = pInvent ? pInvent->GetNumDevices() : 0;
    for (uint32_t i = 0; i < n; ++i) {
        const SDevInfo* p = pInvent->GetDeviceByIndex(i);
        if (p && p->serial == key) {
            t.unitId = static_cast<uint32_t>(p->unitId);
            t.name = p->unitName;
            t.type = p->devType;
            break;
        }
    }
    return t;
}

}  // namespace

std::vector<char> CProfileManager::SaveProfileToBytes()
{
    CPieces out;
    out.Add("%s=%s\n", "program_name", "Velmar");
    out.Add("%s=%u.%u.%u.%u\n", "program_ver", 5u, 8u, 1u, 6u);
    out.Add("%s=%u.%u\n", "file_ver", 1u, 2u);

    // The serial is not the last field of its line, so commas in it become spaces. The unit name
    // is last and keeps its commas.
    const DEVICE_TEXT main = LookUpDevice(m_pInvent, m_sMainKey);
    out.Add("%s=%s,%u,%s\n", "profile_unit", FileText(m_sMainKey, false).c_str(), main.unitId,
            FileText(main.name, true).c_str());
    out.Line("prof_unit_type", FileText(main.type, true));

    IVlParams* pMain = m_pMonProc ? GetMainUnitParams(nullptr) : nullptr;
    for (uint32_t slot = 0; pMain && slot < BOARD_SLOTS; ++slot) {
        uint32_t index = 0;
        float count = 0.0f;
        // Only slots whose hardware status reads above 0.5 are written; a NaN also fails the test.
        // If the module type cannot be read, the part field is written empty.
        if (pMain->GetParamIndex(kPidModuleHwStatus, slot, &index) != PR_DONE ||
            pMain->GetParam(index, &count, nullptr) != PR_DONE || !(count > 0.5f))
            continue;
        std::wstring part;
        if (pMain->GetParamIndex(kPidModuleType, slot, &index) == PR_DONE)
            pMain->GetParam(index, nullptr, &part);
        out.Add("%s=%u,%u,%s\n", "prof_unit_hw", slot, static_cast<uint32_t>(count),
                FileText(part, true).c_str());
    }

    // keys holds PULT_PLACES entries, one per place. An empty key means no unit is at that place
    // and is skipped here and in the later sections.
    std::wstring* keys = m_pPultManager ? m_pPultManager->GetPultUnits() : nullptr;
    for (uint32_t p = 0; keys && p < PULT_PLACES; ++p) {
        if (keys[p].empty())
            continue;
        const DEVICE_TEXT d = LookUpDevice(m_pInvent, keys[p]);
        out.Add("%s=%u,%s,%u,%s\n", "pult_unit", p, FileText(keys[p], false).c_str(), d.unitId,
                FileText(d.name, true).c_str());
    }

    if (m_pMonProc)
        out.Add("%s=%s,%u\n", "profile_type", "mon_proc", IsMonitorEnabled(VL_PROFILE_MAIN) ? 1u : 0u);

    for (uint32_t i = 0; i < m_Formats.Count(); ++i) {
        const CHAN_FRM& f = m_Formats[i];
        // Only user formats, those with codes from FORMAT_CUSTOM_BASE up, are written. Each is
        // followed by one format_role line per channel, which is 0 when the format has no roles.
        if (f.code < FORMAT_CUSTOM_BASE)
            continue;
        out.Add("%s=%u,%u,%s\n", "group_format", f.code, f.chans, FileText(f.name, true).c_str());
        for (uint32_t c = 0; c < f.chans; ++c)
            out.Add("%s=%u\n", "format_role", f.roles ? f.roles[c].code : 0u);
        out.EndBlock();
    }

    out.Add("%s=%u\n", "num_groups", m_nGroupCount);
    // Pass 0 writes the groups whose type is below GROUP_TYPE_SOURCES and pass 1 writes the rest.
    // Those groups therefore come first in the file whatever their order in m_apGroups, while
    // num_groups counts both passes.
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t i = 0; i < m_nGroupCount; ++i) {
            const GROUP_DEF& g = *m_apGroups[i];
            if ((static_cast<int32_t>(g.type) < static_cast<int32_t>(GROUP_TYPE_SOURCES)) != (pass == 0))
                continue;
            out.Add("%s=%u,%u,%u,%u,%u,%u,%u,%u\n", "group_desc", g.grID, g.type, g.fmtIn, g.fmtOut, g.mode,
                    g.num, g.chans, g.numElems);
            out.Line("group_name", FileText(g.name ? *g.name : std::wstring(), true));
            for (uint32_t e = 0; g.elems && e < g.numElems; ++e)
                out.Add("%s=%u,%u,%u\n", "elem_desc", g.elems[e].ref, g.elems[e].kind, g.elems[e].unitId);
            out.EndBlock();
        }
    }

    IVlParams* pMon = m_pMonProc ? static_cast<IVlParams*>(m_pMonProc.get()) : nullptr;
    const uint32_t nParams = pMon ? pMon->GetNumberParams() : 0;
    for (uint32_t i = 0; i < nParams; ++i) {
        PARAM_DEF def;
        if (pMon->GetParamDef(i, &def) != PR_DONE)
            continue;
        float value = 0.0f;
        std::wstring text;
        // A parameter that cannot be read is left out; the readers skip what is missing.
        if (pMon->GetParam(i, &value, &text) != PR_DONE)
            continue;
        // Text parameters are written with their string. All others use %f, which keeps six
        // decimal places.
        if (def.kind == PARAM_KIND_TEXT)
            out.Add("%s=%u,%u,%s\n", "mon_cntl_string", def.id, def.channel, FileText(text, true).c_str());
        else
            out.Add("%s=%u,%u,%f\n", "mon_cntl_param", def.id, def.channel, static_cast<double>(value));
        out.EndBlock();
    }

    if (m_pPultManager) {
        // Front-panel presence is read once, so the layer and switch sections below agree on
        // whether the front place is written.
        const bool bFront = m_pPultManager->HasClient(PULT_FRONT_PLACE);
        for (uint32_t p = 0; p < PULT_PLACES; ++p) {
            if (keys[p].empty())
                continue;
            for (uint32_t l = 0; l < PULT_LAYERS; ++l)
                out.Add("%s=%u,%u,%u\n", "pult_layer_act", p, l,
                        m_pPultManager->IsLayerActive(p, l) ? 1u : 0u);
            out.EndBlock();
        }
        if (bFront) {
            for (uint32_t l = 0; l < PULT_FRONT_LAYERS; ++l)
                out.Add("%s=%u,%u,%u\n", "pult_layer_act", PULT_FRONT_PLACE, l,
                        m_pPultManager->IsLayerActive(PULT_FRONT_PLACE, l) ? 1u : 0u);
            out.EndBlock();
        }
        // The bound parameter's id and channel, when the switch is bound to a live parameter.
        auto bound = [&](uint32_t place, uint32_t l, uint32_t s, SPultSwitch* pRec, PARAM_DEF* pDef) {
            *pRec = SPultSwitch{};
            // rec.param is a parameter index into pMon, and a negative value means the switch is
            // unbound. The file stores the definition's id and channel rather than the index. The
            // lambda is called only inside loops that check pMon.
            return m_pPultManager->GetSwitch(place, l, s, pRec) == VL_OK && pRec->param >= 0 &&
                   pMon->GetParamDef(static_cast<uint32_t>(pRec->param), pDef) == PR_DONE;
        };
        for (uint32_t p = 0; pMon && p < PULT_PLACES; ++p) {
            if (keys[p].empty())
                continue;
            for (uint32_t l = 0; l < PULT_LAYERS; ++l)
                for (uint32_t s = 0; s < PULT_SWITCHES; ++s) {
                    SPultSwitch rec;
                    PARAM_DEF def;
                    if (bound(p, l, s, &rec, &def))
                        out.Add("%s=%u,%u,%u,%u,%u,%u,%u\n", "pult_switch_conf", p, l, s, rec.mode,
                                rec.modeValue, def.id, def.channel);
                    // EndBlock runs after every switch, bound or not, so a piece can close between
                    // any two switches.
                    out.EndBlock();
                }
        }
        // The on and off colours are written as the 24-bit values full.toUint24 gives for them.
        const CVlColour full{255, 255, 255, 255};
        for (uint32_t l = 0; pMon && bFront && l < PULT_FRONT_LAYERS; ++l)
            for (uint32_t s = 0; s < PULT_FRONT_SWITCHES; ++s) {
                SPultSwitch rec;
                PARAM_DEF def;
                if (bound(PULT_FRONT_PLACE, l, s, &rec, &def))
                    out.Add("%s=%u,%u,%u,%u,%u,%u,%u,%u\n", "lyrast_sw_conf", l, s, rec.mode, rec.modeValue,
                            full.toUint24(rec.onColour), full.toUint24(rec.offColour), def.id, def.channel);
                out.EndBlock();
            }
    }
    return out.Join();
}

bool CProfileManager::SaveProfile(const char* path)
{
    // A null or empty path fails before anything is built or touched on disk.
    if (!path || !*path)
        return false;
    const std::vector<char> bytes = SaveProfileToBytes();
    // A link is saved through to the file it names, which keeps its mode; a new file gets the
    // mode a plain create would give it.
    std::string target = path;
    // realpath fails for a file that does not exist yet; the path is then used as given.
    if (char* pReal = realpath(path, nullptr)) {
        target = pReal;
        free(pReal);
    }
    mode_t mode = 0;
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so the old mask is restored at once. With a mask
        // of 022 the new file gets 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    // Written beside the target and renamed over it, so a failed write keeps the old file.
    std::string tmp = target + ".XXXXXX";
    // mkstemp replaces the six X's and creates the file in the target's directory. This keeps the
    // final rename within one file system.
    const int fd = mkstemp(tmp.data());
    if (fd < 0)
        return false;
    FILE* f = fdopen(fd, "w");
    if (!f) {
        close(fd);
        unlink(tmp.c_str());
        return false;
    }
    // Each step runs before ok is tested, so fclose always runs and the descriptor is released
    // even after a failed write. fchmod is needed because mkstemp creates the file with owner-only
    // access. fsync runs before the rename so the new contents are on disk before they replace the
    // old file.
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = fflush(f) == 0 && ok;
    ok = fchmod(fileno(f), mode) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = fclose(f) == 0 && ok;
    // The rename happens only when every step succeeded. On any failure the temporary file is
    // removed and the target is left as it was.
    if (ok)
        ok = rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok)
        unlink(tmp.c_str());
    return ok;
}
