/*
 * Mirrors the monitor on a front panel unit: layer lamps, key LEDs, an encoder ring and two level
 * meters. Attach holds the unit link and reads the master, remote, rotary and key state.
 * SelectLayer picks the current layer and ShowLayer paints everything from it. Key presses and the
 * unit's own row changes come back through KeyEvent and UnitParamChanged, which switch layers or
 * hand the layer's switch entry to ApplyKeyMode or ApplyRotary. Layers 0 to 3 form the control
 * room bank and the rest up to PULT_FRONT_LAYERS the monitor bank.
 */
#include "app/profile/remotes/CLyraStFpClient.h"

#include "app/profile/VlMonNames.h"
#include "shared/VlGroupFormats.h"
#include "shared/VlProfile.h"
#include "shared/vocab/VlParamIds.h"

namespace {
constexpr uint32_t kCrLayers = 4;
constexpr uint32_t kKeyHeadphone = 8;
constexpr uint32_t kKeySpeaker = 9;
constexpr uint32_t kKeyAction = 10;
constexpr uint32_t kFirstColourSwitch = 5;
constexpr uint32_t kEncoderSwitch = 13;
constexpr uint32_t kLampControlRoom = 22;
constexpr uint32_t kLampMonitor = 23;
constexpr uint32_t kFirstRingLamp = 24;
constexpr uint32_t kFirstPositionLamp = 37;
constexpr uint32_t kPositionLamps = 5;
constexpr uint32_t kMeterA = 16;
constexpr uint32_t kMeterB = 17;
// Added to a set element's port to address its meter channel.
constexpr uint32_t kSecondMeterSet = 2048;
constexpr CVlColour kBlack{0, 0, 0, 0};

bool IsCrLayer(uint32_t layer)
{
    return layer < kCrLayers;
}
bool IsMonLayer(uint32_t layer)
{
    return layer >= kCrLayers && layer < PULT_FRONT_LAYERS;
}
}  // namespace

// Tables are usable only when both monitor and groups are given. Every switch of every layer
// starts with the panel's on and off colours.
CLyraStFpClient::CLyraStFpClient(IVlParams* pMonitor, IVlGroups* pGroups)
    : m_pMonitor(pMonitor), m_pGroups(pGroups), m_bTables(pMonitor && pGroups)
{
    SPultSwitch empty;
    empty.onColour = kPultOnColour;
    empty.offColour = kPultOffColour;
    for (auto& layer : m_aLayers)
        layer.fill(empty);
}

tVlResult CLyraStFpClient::Attach(IVlParams* pUnit, bool attach)
{
    if (!pUnit && !attach)
        m_Link.Release();  // the unit is leaving: let the one that holds the handle go
    // A null unit is refused here, even after the release above.
    if (!pUnit || !m_pMonitor)
        return VL_E_INVALIDARG;
    if (!attach) {
        m_Link.Release();
        // Detaching writes master 0 through WriteUnit, since the link no longer holds the unit.
        WriteUnit(pUnit, kPidMaster, 0, 0.0f);
        return VL_OK;
    }
    m_Link.Hold(pUnit);
    float v = 0.0f;
    // m_bMaster reflects the value read, not the claim written after it; UnitParamChanged updates
    // it when the master row changes.
    m_bMaster = m_Link.Read(kPidMaster, 0, &v) && v > 0.5f;
    if (!m_bMaster)
        m_Link.Write(kPidMaster, 0, 1.0f);
    m_bRemote = m_Link.Read(kPidRemote, 0, &v) && v > 0.5f;
    // The count read here becomes the last count later handed to ApplyRotary. The key states seed
    // KeyEvent's edge detection.
    if (m_Link.Read(kPidRotaryCount, 0, &v))
        m_nLastCount = static_cast<uint16_t>(v);
    for (uint32_t k = 0; k < KEYS; ++k)
        m_abKey[k] = m_Link.Read(kPidSwitchState, k, &v) && v > 0.5f;
    SelectLayer(false, BANK_ANY, false);
    return VL_OK;
}

// Marks a layer as available or not, then reselects, so removing the current layer moves to
// another.
tVlResult CLyraStFpClient::SetLayerActive(uint32_t layer, bool active)
{
    if (!m_bTables)
        return VL_E_NOTREADY;
    if (layer >= PULT_FRONT_LAYERS)
        return VL_E_INVALIDARG;
    m_abLayer[layer] = active;
    SelectLayer(false, BANK_ANY, false);
    return VL_OK;
}

// Builds a search order and takes the first available layer in it. Asking for the monitor bank
// from outside it searches from layer 4 round to 3. No layer, or the control room bank from a
// monitor layer, searches from 0. Otherwise the search cycles within the current bank of four,
// starting at the current layer or, with next, the one after: current 6 with next tries 7, 4, 5,
// 6.
tVlResult CLyraStFpClient::SelectLayer(bool next, uint32_t bank, bool force)
{
    if (!IsLive() || !m_bTables)
        return VL_E_NOTREADY;
    const uint32_t cur = m_nCurrent;
    uint32_t aOrder[PULT_FRONT_LAYERS];
    uint32_t n = 0;
    if (!IsMonLayer(cur) && bank == BANK_MONITOR) {
        for (uint32_t i = 0; i < PULT_FRONT_LAYERS; ++i)
            aOrder[n++] = (i + kCrLayers) % PULT_FRONT_LAYERS;
    } else if (cur == NO_LAYER || (IsMonLayer(cur) && bank == BANK_CONTROL_ROOM)) {
        for (uint32_t i = 0; i < PULT_FRONT_LAYERS; ++i)
            aOrder[n++] = i;
    } else {
        // Within the bank of the current layer.
        const uint32_t base = cur - cur % kCrLayers;
        const uint32_t start = (cur % kCrLayers + (next ? 1 : 0)) % kCrLayers;
        for (uint32_t i = 0; i < kCrLayers; ++i)
            aOrder[n++] = base + (start + i) % kCrLayers;
    }
    uint32_t found = NO_LAYER;
    for (uint32_t i = 0; i < n && found == NO_LAYER; ++i)
        if (m_abLayer[aOrder[i]])
            found = aOrder[i];
    // A bank request switches only when the layer found is in that bank. Headphone on layer 2 with
    // no monitor layer available finds a control room layer and stays on 2. BANK_ANY takes even
    // NO_LAYER.
    if (bank == BANK_ANY || (bank == BANK_CONTROL_ROOM && !IsMonLayer(found)) ||
        (bank == BANK_MONITOR && IsMonLayer(found)))
        m_nCurrent = found;
    ShowLayer(m_nCurrent, force);
    return VL_OK;
}

// Makes the layer current and paints it. A layer in neither bank shows black lamps and a dark
// encoder.
tVlResult CLyraStFpClient::ShowLayer(uint32_t layer, bool force)
{
    if (!m_pMonitor || !IsLive() || !m_bTables)
        return VL_E_NOTREADY;
    m_nCurrent = layer;
    const bool cr = IsCrLayer(layer);
    const bool mon = IsMonLayer(layer);
    bool muted = false;
    if (cr || mon) {
        // The monitor whose EuCon mode equals the layer's output decides whether the mute colour
        // is shown. That output is 1 for every control room layer and layer - 2 for monitor
        // layers, so layer 5 gives 3.
        const float output = cr ? 1.0f : static_cast<float>(layer - 2);
        for (uint32_t c = 0; c < GROUP_NUM_COUNT; ++c) {
            uint32_t i = 0;
            float v = 0.0f;
            if (m_pMonitor->GetParamIndex(kPidMonEuConMode, c, &i) != PR_DONE ||
                m_pMonitor->GetParam(i, &v, nullptr) != PR_DONE || v != output)
                continue;
            muted = m_pMonitor->GetParamIndex(kPidMonMuteSpeakers, c, &i) == PR_DONE &&
                    m_pMonitor->GetParam(i, &v, nullptr) == PR_DONE && v > 0.5f;
            break;
        }
    }
    const CVlColour colour = cr || mon ? pPultLayerColours[layer] : kBlack;
    const CVlColour shown = muted ? kPultMuteColour : colour;
    // A control room layer lights lamp number layer, a monitor layer lights lamp layer - 4, and
    // control room layers also light the last lamp in the plain colour. Layer 1 gives dark, shown,
    // dark, dark, plain.
    for (uint32_t i = 0; i < kPositionLamps; ++i) {
        CVlColour c = kBlack;
        if ((cr && i == layer) || (mon && i == layer - kCrLayers))
            c = shown;
        else if (cr && i == kPositionLamps - 1)
            c = colour;
        WriteColour(kPidLedColour, kFirstPositionLamp + i, c, kPultFullColour, force);
    }
    WriteColour(kPidLedColour, kLampControlRoom, cr ? shown : kBlack, kPultFullColour, force);
    WriteColour(kPidLedColour, kLampMonitor, mon ? shown : kBlack, kPultFullColour, force);

    bool anyCr = false;
    bool anyMon = false;
    for (uint32_t l = 0; l < PULT_FRONT_LAYERS; ++l) {
        anyCr = anyCr || (IsCrLayer(l) && m_abLayer[l]);
        anyMon = anyMon || (IsMonLayer(l) && m_abLayer[l]);
    }
    // A bank key is on for the current bank, shows the off colour when its bank has an available
    // layer, and is dark otherwise. The action key is on whenever a layer is shown.
    ShowSwitch(kKeyAction, kPultOffColour, colour, force, cr || mon ? 1.0f : -1.0f);
    ShowSwitch(kKeySpeaker, kPultOffColour, colour, force, cr ? 1.0f : anyCr ? 0.0f : -1.0f);
    ShowSwitch(kKeyHeadphone, kPultOffColour, colour, force, mon ? 1.0f : anyMon ? 0.0f : -1.0f);

    if (cr || mon) {
        // Switches 5 to 7 show their rows; a missing or unreadable row is dark.
        for (uint32_t sw = kFirstColourSwitch; sw < kKeyHeadphone; ++sw) {
            const SPultSwitch& rec = m_aLayers[layer][sw];
            float v = -1.0f;
            if (rec.param >= 0 && !ReadMonitor(m_pMonitor, rec.param, &v))
                v = -1.0f;
            ShowSwitch(sw, rec.offColour, rec.onColour, force, v);
        }
        const SPultSwitch& enc = m_aLayers[layer][kEncoderSwitch];
        if (enc.param >= 0) {
            PARAM_DEF def;
            const bool hasDef = m_pMonitor->GetParamDef(static_cast<uint32_t>(enc.param), &def) == PR_DONE;
            float v = 0.0f;
            ReadMonitor(m_pMonitor, enc.param, &v);
            ShowEncoder(hasDef ? &def : nullptr, enc.onColour, force, v);
        } else {
            ShowEncoder(nullptr, enc.onColour, force, 0.0f);
        }
    } else {
        ShowEncoder(nullptr, kBlack, force, 0.0f);
    }
    ShowMeterSources(false);
    return VL_OK;
}

void CLyraStFpClient::WriteColour(uint32_t id, uint32_t channel, CVlColour colour, CVlColour scale,
                                  bool force)
{
    m_Link.Write(id, channel, static_cast<float>(scale.toUint24(colour)), false, force);
}

// Keys below switch 5 have no LED and are refused. A value below 0 is dark, up to 0.5 shows the
// off colour, and above it the on colour.
tVlResult CLyraStFpClient::ShowSwitch(uint32_t sw, CVlColour off, CVlColour on, bool force, float value)
{
    if (!IsLive() || !m_bTables || sw < kFirstColourSwitch)
        return VL_E_NOTREADY;
    const CVlColour c = value < 0.0f ? kBlack : value <= 0.5f ? off : on;
    WriteColour(kPidSwitchLedColour, sw, c, kPultWhiteColour, force);
    return VL_OK;
}

// Splits the definition's range over RING_LAMPS lamps. A lamp is full once the value reaches its
// top or the maximum, partly lit by the fraction inside its span, and dark below that. With a step
// of 1 from 0, value 3.5 lights lamps 0 to 2 fully and lamp 3 at half. Without a definition every
// lamp is dark.
tVlResult CLyraStFpClient::ShowEncoder(const PARAM_DEF* pDef, CVlColour colour, bool force, float value)
{
    if (!IsLive())
        return VL_E_NOTREADY;
    const float step = pDef ? (pDef->max - pDef->min) / static_cast<float>(RING_LAMPS) : 0.0f;
    for (uint32_t i = 0; i < RING_LAMPS; ++i) {
        CVlColour c = kBlack;
        if (pDef) {
            const float bottom = pDef->min + static_cast<float>(i) * step;
            const float top = pDef->min + static_cast<float>(i + 1) * step;
            if (value >= top || value >= pDef->max) {
                c = colour;
            } else if (value >= bottom && step > 0.0f) {
                const float f = (value - bottom) / step;
                c = CVlColour{static_cast<uint8_t>(static_cast<float>(colour.r) * f),
                              static_cast<uint8_t>(static_cast<float>(colour.g) * f),
                              static_cast<uint8_t>(static_cast<float>(colour.b) * f), colour.a};
            }
        }
        WriteColour(kPidLedColour, kFirstRingLamp + i, c, kPultFullColour, force);
    }
    return VL_OK;
}

// Outputs 0 when no source is found. The last element of the monitor whose active row reads above
// 0.5 picks the output set. The high byte of each role code then places that element's meter
// channel, port + 2048, as left, right or centre. Elements beyond the format's channels are
// ignored.
void CLyraStFpClient::FindMeterChannels(int32_t monitor, uint32_t* pLeft, uint32_t* pRight,
                                        uint32_t* pCentre) const
{
    *pLeft = *pRight = *pCentre = 0;
    GROUP_DEF* pMon = monitor >= 0 ? m_pGroups->GetGroupByNum(GROUP_TYPE_MONITOR, monitor) : nullptr;
    if (!pMon)
        return;
    const GROUP_ELEM* pActive = nullptr;
    for (uint32_t e = 0; e < pMon->numElems; ++e) {
        float v = 0.0f;
        if (ReadMonitor(m_pMonitor, static_cast<int32_t>(pMon->elems[e].aParIdx[ELEM_PAR_ACTIVE]), &v) &&
            v > 0.5f)
            pActive = &pMon->elems[e];
    }
    GROUP_DEF* pSet = pActive ? m_pGroups->GetGroup(pActive->ref, nullptr) : nullptr;
    if (!pSet)
        return;
    const CHAN_FRM* pFrm = FindFormat(m_pGroups, pSet->fmtIn);
    if (!pFrm || !pFrm->roles)
        return;
    for (uint32_t e = 0; e < pSet->numElems && e < pFrm->chans; ++e) {
        const uint32_t meter = pSet->elems[e].ref + kSecondMeterSet;
        switch (pFrm->roles[e].code & 0xFF00u) {
        case 0x100: *pLeft = meter; break;
        case 0x200: *pRight = meter; break;
        case 0x300: *pCentre = meter; break;
        default: break;
        }
    }
}

void CLyraStFpClient::ShowMeterSources(bool force)
{
    // The meters are the panel's like every lamp: left alone while it is not ours.
    if (!IsLive() || !m_pGroups)
        return;
    uint32_t left = 0;
    uint32_t right = 0;
    uint32_t centre = 0;
    FindMeterChannels(GetLayerMonitor(m_nCurrent), &left, &right, &centre);
    // Without a left or right channel, both meters show the centre, or 0 when no centre is found.
    const bool stereo = left != 0 || right != 0;
    m_Link.Write(kPidFrontPpmChan, kMeterA, static_cast<float>(stereo ? left : centre), false, force);
    m_Link.Write(kPidFrontPpmChan, kMeterB, static_cast<float>(stereo ? right : centre), false, force);
}

// Returns -1 when nothing matches. A row with an explicit count returns its channel. A per-element
// row returns the number of its group (channel >> 16) when that group's type is above 15. Both
// return at once. An output set instead yields the lowest monitor number that lists it, kept only
// as a fallback while later switches are checked.
int32_t CLyraStFpClient::GetLayerMonitor(uint32_t layer) const
{
    if (!m_pGroups || !m_pMonitor || layer >= PULT_FRONT_LAYERS || !m_bTables)
        return -1;
    int32_t found = -1;
    for (const SPultSwitch& rec : m_aLayers[layer]) {
        PARAM_DEF def;
        if (rec.param < 0 || m_pMonitor->GetParamDef(static_cast<uint32_t>(rec.param), &def) != PR_DONE)
            continue;
        if (def.flags & PARAM_FLAG_COUNT_EXPLICIT)
            return static_cast<int32_t>(def.channel);
        if (!(def.flags & PARAM_FLAG_PER_ELEMENT))
            continue;
        GROUP_DEF* pGroup = m_pGroups->GetGroup(def.channel >> 16, nullptr);
        if (!pGroup)
            continue;
        if (pGroup->type > 15)
            return static_cast<int32_t>(pGroup->num);
        if (pGroup->type != GROUP_TYPE_OUTPUT_SET || found >= 0)
            continue;
        for (uint32_t m = 0; m < GROUP_NUM_COUNT && found < 0; ++m) {
            GROUP_DEF* pMon = m_pGroups->GetGroupByNum(GROUP_TYPE_MONITOR, static_cast<int32_t>(m));
            for (uint32_t e = 0; pMon && e < pMon->numElems && found < 0; ++e)
                if (pMon->elems[e].ref == pGroup->grID)
                    found = static_cast<int32_t>(m);
        }
    }
    return found;
}

// Refused unless the link has a unit, the key is in range, and master and remote are both held. A
// press is an up-to-down edge. The action, headphone and speaker keys change layers on a press
// only. Other keys with a row hand both states and that key's press time to ApplyKeyMode. The
// state is stored even when no current table applies.
tVlResult CLyraStFpClient::KeyEvent(uint32_t key, bool down)
{
    if (!m_Link.Unit() || key >= KEYS || !m_bTables || !m_bMaster || !m_bRemote)
        return VL_E_NOTREADY;
    const bool wasDown = m_abKey[key];
    const bool press = !wasDown && down;
    if (HasCurrentTable()) {
        const SPultSwitch& rec = m_aLayers[m_nCurrent][key];
        if (key == kKeyAction) {
            if (press)
                SelectLayer(true, BANK_ANY, false);
        } else if (key == kKeyHeadphone) {
            if (press)
                SelectLayer(false, BANK_MONITOR, false);
        } else if (key == kKeySpeaker) {
            if (press)
                SelectLayer(false, BANK_CONTROL_ROOM, false);
        } else if (rec.param >= 0) {
            ApplyKeyMode(m_pMonitor, rec, wasDown, down, m_anPressMs[key]);
        }
    }
    m_abKey[key] = down;
    return VL_OK;
}

// Gaining master reselects the layer; gaining remote reselects with force, so every lamp is
// rewritten. A switch state becomes a key event on its channel. Rotary counts go to ApplyRotary
// for the current layer's encoder row. Both need master and a current table, and switch state
// needs remote as well.
tVlResult CLyraStFpClient::UnitParamChanged(uint32_t, uint32_t index, float value, std::wstring*)
{
    if (!m_Link.Unit() || !m_pMonitor || !m_bTables)
        return PR_BAD_INDEX;
    PARAM_DEF def;
    if (!m_Link.Definition(index, &def))
        return VL_OK;
    switch (def.id) {
    case kPidMaster:
        m_bMaster = value > 0.5f;
        if (m_bMaster)
            SelectLayer(false, BANK_ANY, false);
        return VL_OK;
    case kPidRemote:
        m_bRemote = value > 0.5f;
        if (m_bRemote)
            SelectLayer(false, BANK_ANY, true);
        return VL_OK;
    case kPidSwitchState:
        if (!m_bMaster || !m_bRemote || !HasCurrentTable())
            return PR_BAD_INDEX;
        if (def.channel < KEYS)
            KeyEvent(def.channel, value > 0.5f);
        return VL_OK;
    case kPidRotaryCount:
        if (!m_bMaster || !HasCurrentTable())
            return PR_BAD_INDEX;
        ApplyRotary(m_pMonitor, m_aLayers[m_nCurrent][kEncoderSwitch].param, value, m_nLastCount, m_bRemote);
        return VL_OK;
    default: return VL_OK;
    }
}
