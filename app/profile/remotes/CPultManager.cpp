/*
 * Owns one CPultClient per Pult place and one CLyraStFpClient for the front place, creating them
 * on attach and dropping them through SetPlaceClient. Switch bindings are kept in the clients'
 * layer tables. Every stored switch or change in layer activity is sent to the configuration
 * callbacks and to the modified handler. As the monitor's parameter and group callback, it redraws
 * lamps bound to a changed parameter and unbinds those whose parameter is reported gone. It also
 * moves front-panel layers when a monitor's EuCon mode changes. Default presets bind each layer's
 * switches to one monitor's level, mute, group elements and talkback.
 */
#include "app/profile/remotes/CPultManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/profile/VlMonNames.h"
#include "shared/vocab/VlParamIds.h"

namespace {
constexpr uint32_t kPultLevel = 12;
constexpr uint32_t kFrontEncoder = 13;
constexpr uint32_t kNoLayer = ~0u;
// Returned by ElemActiveIndex when the monitor has no group; bind skips it and leaves the switch
// as it was, while -1 is stored as an unbound switch.
constexpr int32_t kNoGroup = -2;

// These results count as the parameter no longer existing, which unbinds every switch that refers
// to it.
bool Gone(PARAM_RESULT r)
{
    return r == PR_NOT_PRESENT || r == PR_BAD_INDEX || r == PR_NOT_FOUND;
}
}  // namespace

CPultManager::CPultManager(IVlProfMan* pProfMan, std::function<void(bool)> onModified)
    : m_pProfMan(pProfMan), m_fnOnModified(std::move(onModified))
{
    if (!pProfMan)
        return;
    m_pGroups = pProfMan->GetGroups();
    m_pMonitor = pProfMan->GetProfParams(VL_PROFILE_MAIN);
    // The handles are kept so the destructor can release both callbacks; with a null profile
    // manager the constructor returns before fetching either interface.
    m_Handles.Register(m_pMonitor, &IVlParams::SetVlParCallback, static_cast<IVlParCallback*>(this),
                       &IVlParams::ReleaseVlParCallback);
    m_Handles.Register(m_pGroups, &IVlGroups::SetGrpCallback, static_cast<IVlGrpCallback*>(this),
                       &IVlGroups::ReleaseGrpCallback);
}

CPultManager::~CPultManager()
{
    // The callbacks are released before any client is destroyed.
    m_Handles.ReleaseAll();
    for (auto& p : m_apClients)
        p.reset();
    m_pFront.reset();
}

tVlResult CPultManager::AttachPlace(uint32_t place, bool attach, IVlParams* pUnit)
{
    if (place >= PULT_PLACES && place != PULT_FRONT_PLACE)
        return VL_E_INVALIDARG;
    // Attaching creates the place's client if it is missing; detaching keeps the client and its
    // tables and only lets the unit go.
    if (attach)
        SetPlaceClient(place, true, pUnit);
    if (place == PULT_FRONT_PLACE) {
        if (m_pFront)
            m_pFront->Attach(pUnit, attach);
    } else if (m_apClients[place]) {
        m_apClients[place]->Attach(pUnit, attach);
    }
    return VL_OK;
}

tVlResult CPultManager::SetPlaceClient(uint32_t place, bool create, IVlParams* pUnit)
{
    if (!m_pProfMan || (place >= PULT_PLACES && place != PULT_FRONT_PLACE))
        return VL_OK;
    if (place == PULT_FRONT_PLACE) {
        if (create && !m_pFront) {
            m_pFront = std::make_unique<CLyraStFpClient>(m_pMonitor, m_pGroups);
        } else if (!create && m_pFront) {
            // The unit is detached before its client is destroyed.
            m_pFront->Attach(pUnit, false);
            m_pFront.reset();
        }
    } else if (create && !m_apClients[place]) {
        m_apClients[place] = std::make_unique<CPultClient>(m_pMonitor);
    } else if (!create && m_apClients[place]) {
        m_apClients[place]->Attach(pUnit, false);
        m_apClients[place].reset();
    }
    return VL_OK;
}

bool CPultManager::HasClient(uint32_t place) const
{
    return place == PULT_FRONT_PLACE ? m_pFront != nullptr : PultClient(place) != nullptr;
}

IVlParams* CPultManager::ClientUnit(uint32_t place) const
{
    if (place == PULT_FRONT_PLACE)
        return m_pFront ? m_pFront->Unit() : nullptr;
    CPultClient* c = PultClient(place);
    return c ? c->Unit() : nullptr;
}

void CPultManager::Changed(uint32_t what, uint32_t place, uint32_t layer, uint32_t sw, const SPultSwitch& rec)
{
    m_ConfCallbacks.NotifyAll(
        [&](IVlPultConfCallback* p) { p->PultConfChanged(what, place, layer, sw, rec); });
    if (m_fnOnModified)
        m_fnOnModified(true);
}

float CPultManager::Store(SPultSwitch* pLayer, uint32_t place, uint32_t layer, uint32_t sw,
                          const SPultSwitch& rec)
{
    pLayer[sw] = rec;
    Changed(PULT_CHANGE_SWITCH, place, layer, sw, rec);
    float v = 0.0f;
    // The return stays 0 when the bound parameter cannot be read.
    ReadMonitor(m_pMonitor, rec.param, &v);
    return v;
}

void CPultManager::Normalise(SPultSwitch& rec, bool pickMode) const
{
    if (rec.param < 0) {
        rec.mode = PULT_MODE_NONE;
        rec.modeValue = 0;
        return;
    }
    if (!pickMode)
        return;
    PARAM_DEF def;
    // Only a switch without a mode gets one chosen: RAW for a talkback-active parameter and MULTI
    // for any other parameter. The mode's modeValue is then fixed, and any value passed in for
    // RAW, LATCH or MULTI is replaced.
    if (rec.mode == PULT_MODE_NONE &&
        m_pMonitor->GetParamDef(static_cast<uint32_t>(rec.param), &def) == PR_DONE)
        rec.mode = def.id == kPidMonTBackActive ? PULT_MODE_RAW : PULT_MODE_MULTI;
    if (rec.mode == PULT_MODE_RAW)
        rec.modeValue = 0;
    else if (rec.mode == PULT_MODE_LATCH)
        rec.modeValue = 5;
    else if (rec.mode == PULT_MODE_MULTI)
        rec.modeValue = 2;
}

tVlResult CPultManager::SetSwitch(uint32_t place, uint32_t layer, uint32_t sw, SPultSwitch rec)
{
    if (!m_pMonitor)
        return VL_E_NOTREADY;
    if (place < PULT_PLACES) {
        CPultClient* c = PultClient(place);
        if (sw >= PULT_SWITCHES || layer >= PULT_LAYERS || !c || !c->Layer(layer))
            return VL_E_INVALIDARG;
        // The Pult level switch keeps the mode it was given; every other Pult switch is normalised
        // fully.
        Normalise(rec, sw != kPultLevel);
        const float v = Store(c->Layer(layer), place, layer, sw, rec);
        if (layer == c->CurrentLayer()) {
            if (sw == kPultLevel)
                c->ShowLevel(rec.param < 0, v);
            else
                c->ShowSwitch(sw, v);
        }
        return VL_OK;
    }
    if (place != PULT_FRONT_PLACE)
        return VL_E_INVALIDARG;
    if (sw >= PULT_FRONT_SWITCHES || layer >= PULT_FRONT_LAYERS || !m_pFront || !m_pFront->Layer(layer))
        return VL_E_INVALIDARG;
    // An unbound front switch gets the default off and on colours.
    if (rec.param < 0) {
        rec.offColour = kPultOffColour;
        rec.onColour = kPultOnColour;
    }
    Normalise(rec, true);
    const float v = Store(m_pFront->Layer(layer), place, layer, sw, rec);
    if (layer == m_pFront->CurrentLayer()) {
        if (sw == kFrontEncoder) {
            PARAM_DEF def;
            const bool hasDef =
                rec.param >= 0 && m_pMonitor->GetParamDef(static_cast<uint32_t>(rec.param), &def) == PR_DONE;
            m_pFront->ShowEncoder(hasDef ? &def : nullptr, rec.onColour, false, v);
        } else {
            m_pFront->ShowSwitch(sw, rec.offColour, rec.onColour, false, v);
        }
    }
    return VL_OK;
}

tVlResult CPultManager::GetSwitch(uint32_t place, uint32_t layer, uint32_t sw, SPultSwitch* rec)
{
    const SPultSwitch* pLayer = nullptr;
    if (place < PULT_PLACES && sw < PULT_SWITCHES && PultClient(place))
        pLayer = PultClient(place)->Layer(layer);
    else if (place == PULT_FRONT_PLACE && sw < PULT_FRONT_SWITCHES && m_pFront)
        pLayer = m_pFront->Layer(layer);
    if (!pLayer || !rec)
        return VL_E_INVALIDARG;
    *rec = pLayer[sw];
    return VL_OK;
}

tVlResult CPultManager::SetLayerActive(uint32_t place, uint32_t layer, bool active)
{
    if (!m_pProfMan)
        return VL_E_INVALIDARG;
    bool was = false;
    if (place < PULT_PLACES) {
        CPultClient* c = PultClient(place);
        if (layer >= PULT_LAYERS || !c || !c->Layer(layer))
            return VL_E_INVALIDARG;
        was = c->IsLayerActive(layer);
        c->SetLayerActive(layer, active);
    } else if (place == PULT_FRONT_PLACE) {
        if (layer >= PULT_FRONT_LAYERS || !m_pFront || !m_pFront->Layer(layer))
            return VL_E_INVALIDARG;
        was = m_pFront->IsLayerActive(layer);
        m_pFront->SetLayerActive(layer, active);
    } else {
        return VL_OK;
    }
    if (was != active)
        Changed(PULT_CHANGE_LAYER, place, layer, 0, SPultSwitch{});
    return VL_OK;
}

bool CPultManager::IsLayerActive(uint32_t place, uint32_t layer)
{
    if (place == PULT_FRONT_PLACE)
        return m_pFront && m_pFront->IsLayerActive(layer);
    CPultClient* c = PultClient(place);
    return c && c->IsLayerActive(layer);
}

SPultSwitch* CPultManager::CopyLayer(uint32_t place, uint32_t layer, uint32_t* count)
{
    if (!count)
        return nullptr;
    *count = 0;
    const SPultSwitch* pLayer = nullptr;
    uint32_t n = 0;
    if (place < PULT_PLACES && PultClient(place)) {
        pLayer = PultClient(place)->Layer(layer);
        n = PULT_SWITCHES;
    } else if (place == PULT_FRONT_PLACE && m_pFront) {
        pLayer = m_pFront->Layer(layer);
        n = PULT_FRONT_SWITCHES;
    }
    if (!pLayer)
        return nullptr;
    // The caller owns the new[] array. On failure the result is null and *count is 0.
    auto* pCopy = new SPultSwitch[n];
    for (uint32_t i = 0; i < n; ++i)
        pCopy[i] = pLayer[i];
    *count = n;
    return pCopy;
}

tVlResult CPultManager::PasteLayer(uint32_t place, uint32_t layer, uint32_t count, const SPultSwitch* recs)
{
    if (!recs || count == 0)
        return VL_E_INVALIDARG;
    if (place < PULT_PLACES) {
        if (layer >= PULT_LAYERS)
            return VL_E_INVALIDARG;
        if (!PultClient(place))
            return VL_E_NOTREADY;
    } else if (place == PULT_FRONT_PLACE) {
        if (layer >= PULT_FRONT_LAYERS || !m_pFront)
            return VL_E_INVALIDARG;
    } else {
        return VL_E_INVALIDARG;
    }
    // Entries past the layer's switch count are rejected by SetSwitch, and no per-switch failure
    // is reported back.
    for (uint32_t i = 0; i < count; ++i)
        SetSwitch(place, layer, i, recs[i]);
    return VL_OK;
}

// --- Default presets ------------------------------------------------------------------------

int32_t CPultManager::MonIndex(uint32_t id, uint32_t channel) const
{
    uint32_t i = 0;
    return m_pMonitor->GetParamIndex(id, channel, &i) == PR_DONE ? static_cast<int32_t>(i) : -1;
}

int32_t CPultManager::ElemActiveIndex(uint32_t type, uint32_t monitor, uint32_t elem) const
{
    const GROUP_DEF* g = m_pGroups->GetGroupByNum(type, static_cast<int32_t>(monitor));
    if (!g)
        return kNoGroup;
    // Gives the active-flag parameter index of element elem, or -1 when the group has fewer
    // elements.
    return elem < g->numElems ? static_cast<int32_t>(g->elems[elem].aParIdx[ELEM_PAR_ACTIVE]) : -1;
}

tVlResult CPultManager::SetDefaultSwitches(uint32_t place, int32_t layer, int32_t monitor)
{
    if (!m_pGroups || !m_pMonitor)
        return VL_E_NOTREADY;
    if (place < PULT_PLACES) {
        if (layer > 3 || monitor > 15)
            return VL_E_INVALIDARG;
        // A negative layer or monitor means all of them. Layers are filled in order with monitors
        // that have a monitor group, and numbers without one are skipped. With monitors 0, 2 and 5
        // and both set to -1, layers 0, 1 and 2 get monitors 0, 2 and 5. A fixed layer takes only
        // the first matching monitor.
        uint32_t l = static_cast<uint32_t>(std::max(layer, 0));
        const uint32_t lastLayer = layer < 0 ? PULT_LAYERS - 1 : static_cast<uint32_t>(layer);
        const uint32_t lastMon = monitor < 0 ? GROUP_NUM_COUNT - 1 : static_cast<uint32_t>(monitor);
        for (uint32_t m = static_cast<uint32_t>(std::max(monitor, 0)); m <= lastMon && l <= lastLayer; ++m) {
            if (!m_pGroups->GetGroupByNum(GROUP_TYPE_MONITOR, static_cast<int32_t>(m)))
                continue;
            PultPreset(place, l++, m);
        }
        return VL_OK;
    }
    if (place != PULT_FRONT_PLACE || layer > 7)
        return VL_E_INVALIDARG;
    const uint32_t lastLayer = layer < 0 ? PULT_FRONT_LAYERS - 1 : static_cast<uint32_t>(layer);
    for (uint32_t l = static_cast<uint32_t>(std::max(layer, 0)); l <= lastLayer; ++l) {
        // Each front layer takes the first monitor whose EuCon mode equals its output. Layers 0..3
        // look for 1, so all four control-room layers share one monitor, and layers 4..7 look for
        // 2..5.
        const float output = l < 4 ? 1.0f : static_cast<float>(l - 2);
        for (uint32_t m = 0; m < GROUP_NUM_COUNT; ++m) {
            float v = 0.0f;
            if (ReadMonitor(m_pMonitor, MonIndex(kPidMonEuConMode, m), &v) && v == output) {
                FrontPreset(l, m);
                break;
            }
        }
    }
    return VL_OK;
}

tVlResult CPultManager::PultPreset(uint32_t place, uint32_t layer, uint32_t monitor)
{
    if (!m_pGroups || !m_pMonitor)
        return VL_E_FAIL;
    auto bind = [&](uint32_t sw, int32_t param) {
        if (param == kNoGroup)
            return;
        SPultSwitch rec;
        rec.param = param;
        SetSwitch(place, layer, sw, rec);
    };
    // Switch 12 is the level, 0..2 the monitor elements, 3..5 the source elements found by the
    // same monitor number, then 6 reference lock, 7 dim, 9 mute, and 8 and 11 talkback channel 0.
    // Switch 10 stays free for the layer key.
    bind(12, MonIndex(kPidMonSpeakerLevel, monitor));
    for (uint32_t e = 0; e < 3; ++e)
        bind(e, ElemActiveIndex(GROUP_TYPE_MONITOR, monitor, e));
    for (uint32_t e = 0; e < 3; ++e)
        bind(3 + e, ElemActiveIndex(GROUP_TYPE_SOURCES, monitor, e));
    bind(6, MonIndex(kPidMonReferenceLock, monitor));
    bind(7, MonIndex(kPidMonDimSpeakers, monitor));
    bind(8, MonIndex(kPidMonTBackActive, 0));
    bind(11, MonIndex(kPidMonTBackActive, 0));
    bind(9, MonIndex(kPidMonMuteSpeakers, monitor));
    SetLayerActive(place, layer, true);
    return VL_OK;
}

tVlResult CPultManager::FrontPreset(uint32_t layer, uint32_t monitor)
{
    if (!m_pGroups || layer >= PULT_FRONT_LAYERS || !m_pMonitor)
        return VL_E_FAIL;
    auto bind = [&](uint32_t sw, int32_t param) {
        if (param == kNoGroup)
            return;
        SPultSwitch rec;
        rec.param = param;
        rec.onColour = pPultLayerColours[layer];
        rec.offColour = kPultOffColour;
        SetSwitch(PULT_FRONT_PLACE, layer, sw, rec);
    };
    bind(13, MonIndex(kPidMonSpeakerLevel, monitor));
    bind(11, MonIndex(kPidMonMuteSpeakers, monitor));
    // Layers 0, 1 and 4..7 put the first three elements on switches 7, 6 and 5 in reverse order,
    // from the monitor group on layer 0 and the sources group otherwise. Layer 2 instead gets
    // talkback, reference lock and dim there, and layer 3 gets only level, mute and talkback.
    if (layer == 0 || layer == 1 || layer >= 4) {
        const uint32_t type = layer == 0 ? GROUP_TYPE_MONITOR : GROUP_TYPE_SOURCES;
        for (uint32_t e = 0; e < 3; ++e)
            bind(7 - e, ElemActiveIndex(type, monitor, e));
    }
    bind(12, MonIndex(kPidMonTBackActive, 0));
    if (layer == 2) {
        bind(5, MonIndex(kPidMonTBackActive, 0));
        bind(6, MonIndex(kPidMonReferenceLock, monitor));
        bind(7, MonIndex(kPidMonDimSpeakers, monitor));
    }
    SetLayerActive(PULT_FRONT_PLACE, layer, true);
    return VL_OK;
}

// --- Following the monitor ------------------------------------------------------------------

void CPultManager::ClearFrontLayers(uint32_t layer)
{
    // The control-room layers belong to one monitor together.
    const uint32_t last = layer == 0 ? 3 : layer;
    // Layer 0 clears the whole control-room bank 0..3, while any other layer clears only itself.
    for (uint32_t l = layer; l <= last; ++l) {
        for (uint32_t sw = 0; sw < PULT_FRONT_SWITCHES; ++sw)
            SetSwitch(PULT_FRONT_PLACE, l, sw, SPultSwitch{});
        SetLayerActive(PULT_FRONT_PLACE, l, false);
    }
}

void CPultManager::FollowEuConMode(uint32_t monitor, float value)
{
    uint32_t old = kNoLayer;
    for (uint32_t l = 0; l < PULT_FRONT_LAYERS && old == kNoLayer; ++l)
        if (m_pFront->GetLayerMonitor(l) == static_cast<int32_t>(monitor))
            old = l;
    const long v = std::lround(value);
    // Mode 1 maps to layer 0, and modes 2..5 map to layers 4..7, so mode 3 gives layer 5. Any
    // other mode gives no layer.
    const uint32_t target = v == 1 ? 0 : v >= 2 && v <= 5 ? static_cast<uint32_t>(v + 2) : kNoLayer;
    if (old == target)
        return;
    // A newly assigned monitor gets presets (all of 0..3 for the control room), and a removed one
    // is cleared. A move copies the first old layer's switches and active flag into the target
    // alone, then clears the old layer, or the whole bank if the old layer was 0.
    if (old == kNoLayer) {
        const uint32_t last = target == 0 ? 3 : target;
        for (uint32_t l = target; l <= last; ++l)
            FrontPreset(l, monitor);
    } else if (target == kNoLayer) {
        ClearFrontLayers(old);
    } else {
        const SPultSwitch* pOld = m_pFront->Layer(old);
        for (uint32_t sw = 0; sw < PULT_FRONT_SWITCHES; ++sw)
            SetSwitch(PULT_FRONT_PLACE, target, sw, pOld[sw]);
        SetLayerActive(PULT_FRONT_PLACE, target, m_pFront->IsLayerActive(old));
        ClearFrontLayers(old);
    }
    // A layer is reselected because the current one may have just been cleared or filled.
    m_pFront->SelectLayer(false, CLyraStFpClient::BANK_ANY, false);
}

tVlResult CPultManager::UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring*)
{
    if (!m_pProfMan || !m_pMonitor)
        return VL_OK;
    // A caps change checks every layer, while other reasons only check each client's current
    // layer.
    const bool all = reason == PCR_CAPS;
    for (uint32_t place = 0; place < PULT_PLACES; ++place) {
        CPultClient* c = PultClient(place);
        if (!c)
            continue;
        float v = value;
        for (uint32_t layer = 0; layer < PULT_LAYERS; ++layer) {
            if (!all && layer != c->CurrentLayer())
                continue;
            for (uint32_t sw = 0; sw < PULT_SWITCHES; ++sw) {
                if (c->Layer(layer)[sw].param != static_cast<int32_t>(index))
                    continue;
                // Once a check reports the parameter gone, v stays 0 for the rest of this place's
                // switches.
                const bool gone = Gone(m_pMonitor->CheckCaps(index, v, 0));
                if (gone)
                    v = 0.0f;
                if (layer == c->CurrentLayer()) {
                    if (sw == kPultLevel)
                        c->ShowLevel(false, v);
                    else if (sw < 11)
                        c->ShowSwitch(sw, v);
                }
                if (gone)
                    SetSwitch(place, layer, sw, SPultSwitch{});
            }
        }
    }
    if (!m_pFront)
        return VL_OK;
    float v = value;
    for (uint32_t layer = 0; layer < PULT_FRONT_LAYERS; ++layer) {
        if (!all && layer != m_pFront->CurrentLayer())
            continue;
        for (uint32_t sw = 0; sw < PULT_FRONT_SWITCHES; ++sw) {
            // Copied because SetSwitch below overwrites this table entry.
            const SPultSwitch rec = m_pFront->Layer(layer)[sw];
            if (rec.param != static_cast<int32_t>(index))
                continue;
            const bool gone = Gone(m_pMonitor->CheckCaps(index, v, 0));
            if (gone)
                v = 0.0f;
            if (layer == m_pFront->CurrentLayer()) {
                if (sw == kFrontEncoder) {
                    PARAM_DEF def;
                    const bool hasDef = m_pMonitor->GetParamDef(index, &def) == PR_DONE;
                    m_pFront->ShowEncoder(hasDef ? &def : nullptr, rec.onColour, false, v);
                } else if (sw < 11) {
                    m_pFront->ShowSwitch(sw, rec.offColour, rec.onColour, false, v);
                }
            }
            if (gone)
                SetSwitch(PULT_FRONT_PLACE, layer, sw, SPultSwitch{});
        }
    }
    PARAM_DEF def;
    if (m_pMonitor->GetParamDef(index, &def) != PR_DONE)
        return VL_OK;
    // EuCon mode moves front layers, element activity refreshes the meter sources, and speaker
    // mute redraws the whole current front layer.
    if (def.id == kPidMonEuConMode)
        FollowEuConMode(def.channel, value);
    else if (def.id == kPidMonElementActive)
        m_pFront->ShowMeterSources(false);
    else if (def.id == kPidMonMuteSpeakers)
        m_pFront->ShowLayer(m_pFront->CurrentLayer(), false);
    return VL_OK;
}
