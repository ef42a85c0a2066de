/*
 * Turns a unit's parameter set into the configuration panel's menu descriptions. ConfViews probes
 * single parameters to decide which interface views exist. ConfScopes probes one parameter per
 * view, at a channel that advances per card, to list the scopes. ConfGroups fills the four group
 * slots for one view and scope through one builder per view. Builders only assign the slots they
 * use, and a slot left without items is cleared by the panel. Channel numbers are computed from
 * the card number that CardOf derives from the scope, and the Dante and MADI builders read live
 * values (rate control, port modes, redundancy) to pick items or groups.
 */
#include "gui/config/ConfMenus.h"

#include <cmath>

#include "shared/vocab/VlParamIds.h"

// Each table lists item texts in the order its builder adds items. A null entry is either passed
// on as an item without text (the port name fields of pcKelpMadiMenus) or is not read by any
// builder here.
const char* const pcSyncMenus[4] = {"Sync source", "Sync out", "Sync term", "Digi dly (smpls)"};
const char* const pcSampleMenus[2] = {"Sample rate", "Adapt to"};
const char* const pcDanteMenus[4] = {"Sample rate", "Latency (us)", "Preferred master", "SRC Enable"};
const char* const pcAesGenMenus[2] = {"Output chan. stat.", nullptr};
const char* const pcAesRxMenus[8] = {"SRC input 1", "SRC input 2", "SRC input 3", "SRC input 4",
                                     "SRC input 5", "SRC input 6", "SRC input 7", "SRC input 8"};
const char* const pcPhdMenus[6] = {"DigiLink mode", "Port 1 emul.", "Port 2 emul.",
                                   "Port 1 name",   "Port 2 name",  nullptr};
const char* const pcMadiGenMenus[4] = {"Fast link mode", "Port mode", "Redundancy", "Redundancy select"};
const char* const pcKelpMadiMenus[10] = {"Output frame rate",
                                         "Output frame size",
                                         "AD insert channels",
                                         "DA channels",
                                         "Input rate",
                                         "",
                                         "",
                                         "",
                                         nullptr,
                                         nullptr};
const char* const pcMadiMenus[10] = {
    "Output frame rate", "Output frame size", "Output chan. stat.", "Output DSD format", "Input rate",
    "Input SRC",         "Output SRC",        "Output rate",        "Input port name",   "Output port name"};
const char* const pcHLinkMenus[2] = {"Input port name", "Output port name"};
const char* const pcSdiTxMenus[8] = {"Embedder",     "SRC sample rate", "Group 1 mode", "Group 2 mode",
                                     "Group 3 mode", "Group 4 mode",    "Port name",    nullptr};
const char* const pcSdiRxMenus[4] = {"SRC group 1", "SRC group 2", "SRC group 3", "SRC group 4"};
const char* const pcAdatMenus[4] = {"Input mode", "Output mode", "Port name", nullptr};
const char* const pcGenMenus[2] = {"Sine frequency", "Sine level"};

// Indexed by CONF_VIEW, so its order must match the enum.
const char* const pcConfViewTexts[CONF_VIEW_COUNT] = {"Sync.", "Dante", "AES/EBU", "DigiLink",
                                                      "Madi",  "SDI",   "ADAT",    "Generator"};

namespace {

// Indexed by scope minus kConfScopeCard1, so scope 3 reads "Card 1".
const char* const pcCardTexts[8] = {"Card 1", "Card 2", "Card 3", "Card 4",
                                    "Card 5", "Card 6", "Card 7", "Card 8"};

// An option menu item.
CONF_ITEM Menu(uint32_t id, uint32_t channel, const char* text)
{
    return {id, channel, false, text};
}

// A text field item; the panel edits it as text or as a number, depending on the parameter's kind.
CONF_ITEM Field(uint32_t id, uint32_t channel, const char* text)
{
    return {id, channel, true, text};
}

// Reads the live value of (id, channel) into f. f is zeroed first, so a failed lookup also
// overwrites any default the caller set. The result is true only when lookup and read both succeed
// and the value is finite.
bool Read(IVlParams* pParams, uint32_t id, uint32_t channel, float& f)
{
    uint32_t index = 0;
    f = 0.0f;
    return pParams->GetParamIndex(id, channel, &index) == PR_DONE &&
           pParams->GetParam(index, &f, nullptr) == PR_DONE && std::isfinite(f);
}

// The card number of a card scope (1 .. 8), 0 for "Main" and everything else.
uint32_t CardOf(uint32_t nScope)
{
    // Example: scope 3 gives card 1 and scope 10 gives card 8; Main (1), Module (2), All (0) and
    // kConfNoScope give 0.
    return nScope >= kConfScopeCard1 && nScope < kConfScopeCount ? nScope - 2 : 0;
}

bool IsCard(uint32_t nScope)
{
    return CardOf(nScope) != 0;
}

void Sync(CONF_GROUPS& g)
{
    // Only slots 0 and 2 are set, synchronization in column 1 and sampling in column 2, both on
    // the first row; slots 1 and 3 stay empty.
    g[0] = {"Synchronization",
            {Menu(kPidSyncInput, 0, pcSyncMenus[0]), Menu(kPidSyncOutput, 0, pcSyncMenus[1]),
             Menu(kPidSyncInTerm, 0, pcSyncMenus[2]), Menu(kPidSystemDelay, 0, pcSyncMenus[3])},
            1,
            CONF_ROW1};
    g[2] = {"Sampling",
            {Menu(kPidSampleRate, 0, pcSampleMenus[0]), Menu(kPidSampleRateAdapt, 0, pcSampleMenus[1])},
            2,
            CONF_ROW1};
}

void Dante(IVlParams* pParams, uint32_t c, const CONF_UNIT_FACTS& facts, CONF_GROUPS& g)
{
    // Without a usable Dante rate control on any channel, all four slots stay empty and the view
    // shows nothing.
    if (!facts.danteAvailable)
        return;
    CONF_GROUP& d = g[0];
    d = {"Dante",
         {Menu(kPidDanteSrControl, c, pcDanteMenus[0]), Field(kPidDanteLatency, c, pcDanteMenus[1]),
          Menu(kPidDantePrefMaster, c, pcDanteMenus[2]), Menu(kPidDanteSrcEnable, c, pcDanteMenus[3])},
         1,
         CONF_ROW1_LOW};
    // The rate set from outside: only the converter stays the user's.
    float f = 0.0f;
    // Example: a rate control value of 2.7 truncates to 2 and enables only item 3, SRC Enable.
    // perItemEnable makes the panel apply these per-item states instead of the unit's enabled
    // state.
    if (Read(pParams, kPidDanteSrControl, c, f) && std::trunc(f) == 2.0f) {
        d.perItemEnable = true;
        for (size_t k = 0; k < d.items.size(); ++k)
            d.items[k].enable = k == 3 ? CONF_ENABLED : CONF_DISABLED;
    }
}

void Aes(uint32_t nScope, CONF_GROUPS& g)
{
    // The channel status group on channel 0 appears at every scope; only card scopes add the
    // receivers below it.
    g[0] = {"AES/EBU outputs (all)", {Menu(kPidAesChannelStatus, 0, pcAesGenMenus[0])}, 1, CONF_ROW1};
    const uint32_t c = CardOf(nScope);
    if (c == 0)
        return;
    CONF_GROUP& rx = g[1];
    rx = {"AES/EBU inputs", {}, 1, CONF_ROW2_AFTER_PREVIOUS};
    // Card c owns receiver channels 8(c - 1) .. 8(c - 1) + 7, so card 2 gives channels 8 .. 15.
    for (uint32_t k = 0; k < 8; ++k)
        rx.items.push_back(Menu(kPidAesRxSrcEna, 8 * (c - 1) + k, pcAesRxMenus[k]));
}

void DigiLink(uint32_t nScope, CONF_GROUPS& g)
{
    const uint32_t c = CardOf(nScope);
    // Main (card 0) uses mode channel 0 and port channels 0 and 1. Card c uses mode channel c and
    // port channels 2c and 2c + 1, which the emulation and port name items share.
    g[0] = {"DigiLink",
            {Menu(kPidDigiLinkMode, c, pcPhdMenus[0]), Menu(kPidPhdEmulationMode, 2 * c, pcPhdMenus[1]),
             Menu(kPidPhdEmulationMode, 2 * c + 1, pcPhdMenus[2]),
             Field(kPidMainIfLabel, 2 * c, pcPhdMenus[3]), Field(kPidMainIfLabel, 2 * c + 1, pcPhdMenus[4])},
            1,
            CONF_ROW1};
}

// The general group of the MADI module (port 1 + 2 or port 2) or a card.
CONF_GROUP MadiGeneral(const char* pTitle, uint32_t nFast, uint32_t nOption, uint32_t nRedundancy,
                       uint32_t nColumn)
{
    // nFast selects the channel of the fast-link item, nRedundancy that of both redundancy items,
    // and nOption that of the port mode.
    return {
        pTitle,
        {Menu(kPidFastLinkMode, nFast, pcMadiGenMenus[0]), Menu(kPidOptionMode, nOption, pcMadiGenMenus[1]),
         Menu(kPidRedundancy, nRedundancy, pcMadiGenMenus[2]),
         Menu(kPidRedundancyMode, nRedundancy, pcMadiGenMenus[3])},
        nColumn,
        CONF_ROW1};
}

// The group of one port p by its mode: MADI (1), Hotlink (2) or BrantLink (3) on a module or
// card; the coax is always MADI. Port number 1 or 2 names it.
CONF_GROUP MadiPort(bool bCoax, uint32_t nPort, uint32_t p, float fMode, bool bSecondMadi, uint32_t nColumn)
{
    // Non-finite or negative modes count as 0. On a non-coax port, a mode other than 1, 2 or 3
    // yields a group with no items, so its slot is cleared.
    const uint32_t nMode = std::isfinite(fMode) && fMode >= 0.0f ? static_cast<uint32_t>(fMode) : 0;
    CONF_GROUP g;
    g.column = nColumn;
    g.row = CONF_ROW2_AFTER_GROUP0;
    const std::string sPort = " port " + std::to_string(nPort);
    if (nMode == 1 || bCoax) {
        g.title = bCoax ? "Madi coax" : "Madi" + sPort;
        // With facts.secondMadi the channel status and DSD items become the first output and first
        // input channel, and their texts come from the other table.
        const char* const* t = bSecondMadi ? pcKelpMadiMenus : pcMadiMenus;
        g.items = {Menu(kPidMadiFrameRate, p, t[0]),
                   Menu(kPidMadiFrameUsage, p, t[1]),
                   Menu(bSecondMadi ? kPidMadiFirstOutChan : kPidMadiChannelStatus, p, t[2]),
                   Menu(bSecondMadi ? kPidMadiFirstInChan : kPidMadiDsdMode, p, t[3]),
                   Menu(kPidMadiRxMode, p, t[4]),
                   Menu(kPidMadiRxSrc, p, t[5]),
                   Menu(kPidMadiTxSrc, p, t[6]),
                   Menu(kPidMadiTxSrcRate, p, t[7]),
                   Field(kPidMainIfLabel, 2 * p + 19, t[8]),
                   Field(kPidMainIfLabel, 2 * p + 20, t[9])};
    } else if (nMode == 2 || nMode == 3) {
        g.title = (nMode == 2 ? "Hotlink" : "BrantLink") + sPort;
        // Port names use the same label channels as in the MADI case: port channel p = 1 gives 21
        // and 22.
        g.items = {Field(kPidMainIfLabel, 2 * p + 19, pcHLinkMenus[0]),
                   Field(kPidMainIfLabel, 2 * p + 20, pcHLinkMenus[1])};
    }
    return g;
}

void Madi(IVlParams* pParams, uint32_t nScope, const CONF_UNIT_FACTS& facts, CONF_GROUPS& g)
{
    // Main is the coax port and Module is the MADI module; All and kConfNoScope leave every slot
    // empty.
    const bool bCoax = nScope == kConfScopeMain;
    const bool bModule = nScope == kConfScopeModule;
    const uint32_t c = CardOf(nScope);
    if (!bCoax && !bModule && c == 0)
        return;
    // s - 2 is 0 for the module and the card number for a card; it is the channel of the fast-link
    // and redundancy items.
    const uint32_t s = nScope;
    // Port channels: the coax 0, the module's ports 1 and 2, card c's ports 2c + 1 and 2c + 2.
    const uint32_t p1 = bCoax ? 0 : bModule ? 1 : 2 * c + 1;
    const uint32_t p2 = bModule ? 2 : 2 * c + 2;
    float fMode1 = 1.0f;  // the port mode before any general group: the coax is MADI
    float fMode2 = 1.0f;
    // The coax has no general group. Slot 0 stays empty, so its port group moves up to the first
    // row.
    if (!bCoax) {
        // The port mode lives on option channel 0 for the module and c + 1 for card c, so card 1
        // reads channel 2.
        const uint32_t nOption = bModule ? 0 : c + 1;
        g[0] = MadiGeneral(bModule ? "Madi module port 1 + 2" : "Madi card", s - 2, nOption, s - 2, 1);
        // Because Read zeroes the mode first, a failed read leaves mode 0 and the port group comes
        // out empty.
        Read(pParams, kPidOptionMode, nOption, fMode1);
        fMode2 = fMode1;
        float fRedundancy = 0.0f;
        Read(pParams, kPidRedundancy, s - 2, fRedundancy);
        // With redundancy off or unreadable, the module is split: port 2 gets its own general
        // group in column 2 and its own mode from option channel 1. With redundancy on, port 2
        // follows port 1's mode.
        if (bModule && !(fRedundancy > 0.5f)) {
            g[2] = MadiGeneral("Madi module port 2", 1, 1, 9, 2);
            Read(pParams, kPidOptionMode, 1, fMode2);
        }
    }
    // Both port groups are placed by group 0's height, the one in column 2 as well.
    g[1] = MadiPort(bCoax, 1, p1, fMode1, facts.secondMadi, 1);
    if (!bCoax)
        g[3] = MadiPort(false, 2, p2, fMode2, facts.secondMadi, 2);
}

void Sdi(uint32_t nScope, CONF_GROUPS& g)
{
    // Only cards carry SDI; other scopes leave all slots empty.
    const uint32_t c = CardOf(nScope);
    if (c == 0)
        return;
    // Port q sits in column q + 1, with the embedder on the first row and the deembedder below it.
    // Example for card 2, port 2: enable channel 3, mode channels 12 .. 15, port name label
    // channel 61.
    for (uint32_t q = 0; q < 2; ++q) {
        const std::string sPort = " port " + std::to_string(q + 1);
        CONF_GROUP& tx = g[2 * q];
        tx = {"SDI embedder" + sPort, {}, q + 1, CONF_ROW1};
        tx.items.push_back(Menu(kPidSdiEmbEna, 2 * (c - 1) + q, pcSdiTxMenus[0]));
        tx.items.push_back(Menu(kPidSdiTxSrcRate, 2 * (c - 1) + q, pcSdiTxMenus[1]));
        for (uint32_t k = 0; k < 4; ++k)
            tx.items.push_back(Menu(kPidSdiEmbedderMode, 8 * (c - 1) + 4 * q + k, pcSdiTxMenus[2 + k]));
        tx.items.push_back(Field(kPidMainIfLabel, 2 * (c - 1) + 58 + q, pcSdiTxMenus[6]));
        CONF_GROUP& rx = g[2 * q + 1];
        rx = {"SDI deembedder" + sPort, {}, q + 1, CONF_ROW2_AFTER_PREVIOUS};
        for (uint32_t k = 0; k < 4; ++k)
            rx.items.push_back(Menu(kPidSdiRxSrcEna, 8 * (c - 1) + 4 * q + k, pcSdiRxMenus[k]));
    }
}

void Adat(uint32_t nScope, CONF_GROUPS& g)
{
    // Card k addresses the interfaces 2k and 2k + 1; the main board 0 and 1.
    const uint32_t c = CardOf(nScope);
    // The two interfaces go in slots 0 and 2, columns 1 and 2; slots 1 and 3 stay empty.
    for (uint32_t q = 0; q < 2; ++q) {
        const uint32_t ch = 2 * c + q;
        g[2 * q] = {"ADAT interface " + std::to_string(q + 1),
                    {Menu(kPidAdatInMode, ch, pcAdatMenus[0]), Menu(kPidAdatOutMode, ch, pcAdatMenus[1]),
                     Field(kPidMainIfLabel, ch, pcAdatMenus[2])},
                    q + 1,
                    CONF_ROW1};
    }
}

}  // namespace

// Asks CheckCaps at *pValue when given, else at the definition's default, so the answer tells
// whether that value is allowed now. Null params, an unknown (id, channel) or an unreadable
// definition give PR_NOT_FOUND.
PARAM_RESULT ConfCaps(IVlParams* pParams, uint32_t id, uint32_t channel, float* pValue)
{
    uint32_t index = 0;
    PARAM_DEF def;
    if (!pParams || pParams->GetParamIndex(id, channel, &index) != PR_DONE ||
        pParams->GetParamDef(index, &def) != PR_DONE)
        return PR_NOT_FOUND;
    return pParams->CheckCaps(index, pValue ? *pValue : def.def, 0);
}

bool ConfUsable(IVlParams* pParams, uint32_t id, uint32_t channel)
{
    // Usable accepts any result that ParamUnavailable does not reject, while ConfFree below
    // demands exactly PR_DONE.
    return !ParamUnavailable(ConfCaps(pParams, id, channel));
}

bool ConfFree(IVlParams* pParams, uint32_t id, uint32_t channel)
{
    return ConfCaps(pParams, id, channel) == PR_DONE;
}

CONF_UNIT_FACTS ReadConfFacts(IVlParams* pParams)
{
    CONF_UNIT_FACTS f;
    uint32_t index = 0;
    // The MADI range variant is recognised just by the existence of the first output channel
    // parameter on channel 0.
    f.secondMadi = pParams && pParams->GetParamIndex(kPidMadiFirstOutChan, 0, &index) == PR_DONE;
    // Dante rate control is probed on channels 0 .. 8, stopping at the first usable one.
    for (uint32_t c = 0; c <= 8 && !f.danteAvailable; ++c)
        f.danteAvailable = ConfUsable(pParams, kPidDanteSrControl, c);
    return f;
}

std::vector<CONF_VIEW> ConfViews(IVlParams* pParams)
{
    // Sync. is always offered, even without parameters. The other views follow in enum order when
    // their probe parameter is free at its default.
    std::vector<CONF_VIEW> v{CONF_VIEW_SYNC};
    if (!pParams)
        return v;
    if (ReadConfFacts(pParams).danteAvailable)
        v.push_back(CONF_VIEW_DANTE);
    if (ConfFree(pParams, kPidAesChannelStatus, 0))
        v.push_back(CONF_VIEW_AES);
    // DigiLink counts when any of mode channels 0 .. 17 is free.
    for (uint32_t c = 0; c < 18; ++c) {
        if (ConfFree(pParams, kPidDigiLinkMode, c)) {
            v.push_back(CONF_VIEW_DIGILINK);
            break;
        }
    }
    if (ConfFree(pParams, kPidMadiFrameRate, 0))
        v.push_back(CONF_VIEW_MADI);
    // SDI probes channels 0, 2, .. 14, which are the port 1 embedder channels of cards 1 .. 8 in
    // Sdi.
    for (uint32_t c = 0; c < 16; c += 2) {
        if (ConfFree(pParams, kPidSdiEmbEna, c)) {
            v.push_back(CONF_VIEW_SDI);
            break;
        }
    }
    if (ConfFree(pParams, kPidAdatInMode, 0))
        v.push_back(CONF_VIEW_ADAT);
    // The generator is probed at a value of 1000 rather than at the sine frequency's default.
    float f = 1000.0f;
    if (ConfCaps(pParams, kPidSineFrequency, 0, &f) == PR_DONE)
        v.push_back(CONF_VIEW_GENERATOR);
    return v;
}

std::vector<uint32_t> ConfScopes(IVlParams* pParams, CONF_VIEW eView)
{
    struct PROBE {
        uint32_t id;
        uint32_t step;
    };
    PROBE probe{};
    // step is how far the probed channel advances per card. Sync., Generator and unknown views
    // have no scopes.
    switch (eView) {
    case CONF_VIEW_DANTE: probe = {kPidDanteSrControl, 1}; break;
    case CONF_VIEW_AES: probe = {kPidAesRxSrcEna, 8}; break;
    case CONF_VIEW_DIGILINK: probe = {kPidDigiLinkMode, 1}; break;
    case CONF_VIEW_MADI: probe = {kPidMadiFrameRate, 1}; break;
    case CONF_VIEW_SDI: probe = {kPidSdiEmbEna, 2}; break;
    case CONF_VIEW_ADAT: probe = {kPidAdatInMode, 2}; break;
    default: return {};
    }
    std::vector<uint32_t> v;
    uint32_t c = 0;
    const bool bMadi = eView == CONF_VIEW_MADI;
    // Scope 1: the MADI coax, or the main board of Dante, DigiLink and ADAT.
    if (bMadi) {
        if (ConfUsable(pParams, probe.id, 0))
            v.push_back(kConfScopeMain);
        // From here on, MADI probes the port mode parameter: option channel 0 for the module and 2
        // .. 9 for cards 1 .. 8, the same channels Madi reads.
        probe.id = kPidOptionMode;
    } else if (eView != CONF_VIEW_AES && eView != CONF_VIEW_SDI) {
        // Dante, DigiLink and ADAT probe channel 0 for Main, then advance one step per card. AES
        // and SDI have no Main scope, so card k probes channel 8(k - 1) or 2(k - 1).
        if (ConfUsable(pParams, probe.id, c))
            v.push_back(kConfScopeMain);
        c += probe.step;
    }
    // Scope 2: the MADI module.
    if (bMadi) {
        if (ConfUsable(pParams, probe.id, c))
            v.push_back(kConfScopeModule);
        // Skips option channel 1, which belongs to the module's port 2, so card 1 probes channel
        // 2.
        c += 2;
    }
    // Example for ADAT: Main probes channel 0, card 1 probes channel 2 and card 8 probes channel
    // 16.
    for (uint32_t j = kConfScopeCard1; j < kConfScopeCount; ++j, c += probe.step)
        if (ConfUsable(pParams, probe.id, c))
            v.push_back(j);
    return v;
}

const char* ConfScopeText(CONF_VIEW eView, uint32_t nScope)
{
    if (nScope == kConfScopeMain)
        return eView == CONF_VIEW_MADI ? "Madi coax" : "Main";
    if (nScope == kConfScopeModule)
        return "Madi module";
    if (IsCard(nScope))
        return pcCardTexts[nScope - kConfScopeCard1];
    // Scope 0 and kConfNoScope both read "All".
    return "All";
}

CONF_GROUPS ConfGroups(IVlParams* pParams, CONF_VIEW eView, uint32_t nScope, const CONF_UNIT_FACTS& facts)
{
    // Null params give four empty groups.
    CONF_GROUPS g;
    if (!pParams)
        return g;
    switch (eView) {
    case CONF_VIEW_SYNC: Sync(g); break;
    // Dante's channel is the card number, or 0 for Main.
    case CONF_VIEW_DANTE: Dante(pParams, CardOf(nScope), facts, g); break;
    case CONF_VIEW_AES: Aes(nScope, g); break;
    case CONF_VIEW_DIGILINK: DigiLink(nScope, g); break;
    case CONF_VIEW_MADI: Madi(pParams, nScope, facts, g); break;
    case CONF_VIEW_SDI: Sdi(nScope, g); break;
    case CONF_VIEW_ADAT: Adat(nScope, g); break;
    case CONF_VIEW_GENERATOR:
        g[0] = {"Generator settings",
                {Field(kPidSineFrequency, 0, pcGenMenus[0]), Field(kPidSineLevel, 0, pcGenMenus[1])},
                1,
                CONF_ROW1};
        break;
    default: break;
    }
    return g;
}
