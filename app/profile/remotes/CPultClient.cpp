/*
 * Drives one Pult unit from the monitor's parameters. Attach takes the unit over by writing Master
 * on, resets every key's switch mode, and records the encoder count and key states. SelectLayer
 * picks an active layer, and ShowLayer then lights that layer's lamps from the monitor values
 * bound in its switch table. Unit reports reach UnitParamChanged: key reports go through KeyEvent
 * to ApplyKeyMode or to layer stepping, and encoder counts go to ApplyRotary for the level
 * switch's parameter. Lamps and keys do nothing until m_bMaster has been set by the unit's own
 * Master report.
 */
#include "app/profile/remotes/CPultClient.h"

#include "shared/vocab/VlParamIds.h"

namespace {
constexpr uint32_t kLayerKey = 10;
constexpr uint32_t kLevelSwitch = 12;
// RING_LAMPS is 27, so the level ring uses lamps 0..26 and each layer's position lamp follows from
// 27 upward.
constexpr uint32_t kFirstLayerLamp = 27;
}  // namespace

CPultClient::CPultClient(IVlParams* pMonitor) : m_pMonitor(pMonitor), m_bTables(pMonitor != nullptr) {}

// Returns 0 when there are no tables, when the layer is out of range (NO_LAYER included) or when
// the read fails, so a missing layer blanks its lamps.
float CPultClient::BoundValue(uint32_t layer, uint32_t sw) const
{
    float v = 0.0f;
    if (!m_bTables || layer >= PULT_LAYERS || !ReadMonitor(m_pMonitor, m_aLayers[layer][sw].param, &v))
        return 0.0f;
    return v;
}

tVlResult CPultClient::Attach(IVlParams* pUnit, bool attach)
{
    if (!pUnit && !attach)
        m_Link.Release();  // the unit is leaving: let the one that holds the handle go
    if (!pUnit || !m_pMonitor)
        return VL_E_INVALIDARG;
    if (!attach) {
        m_Link.Release();
        WriteUnit(pUnit, kPidMaster, 0, 0.0f);
        return VL_OK;
    }
    m_Link.Hold(pUnit);
    m_Link.Write(kPidMaster, 0, 1.0f);
    // Mode and value travel in one command: the value write sends it, forced when only the
    // mode changed.
    for (uint32_t k = 0; k < KEYS; ++k) {
        const PARAM_RESULT r = m_Link.Write(kPidSwitchMode, k, 0.0f, true);
        m_Link.Write(kPidSwitchModeValue, k, 0.0f, false, ParamAccepted(r));
    }
    float count = 0.0f;
    // Stored as the count that later encoder reports are handed to ApplyRotary against.
    if (m_Link.Read(kPidRotaryCount, 0, &count))
        m_nLastCount = static_cast<uint16_t>(count);
    for (uint32_t k = 0; k < KEYS; ++k) {
        float v = 0.0f;
        // Records the keys already held down, so that the first KeyEvent finds a press or release
        // edge correctly; a failed read counts as up.
        m_abKey[k] = m_Link.Read(kPidSwitchState, k, &v) && v > 0.5f;
    }
    // Returns early unless Master has already been reported on; in that case the kPidMaster report
    // in UnitParamChanged does the selection.
    SelectLayer(false);
    return VL_OK;
}

tVlResult CPultClient::SetLayerActive(uint32_t layer, bool active)
{
    if (!m_bTables)
        return VL_E_NOTREADY;
    if (layer >= PULT_LAYERS)
        return VL_E_INVALIDARG;
    m_abLayer[layer] = active;
    SelectLayer(false);
    return VL_OK;
}

tVlResult CPultClient::SelectLayer(bool next)
{
    if (!m_Link.Unit() || !m_bMaster || !m_bTables)
        return VL_E_NOTREADY;
    // With next the search starts one past the current layer and wraps, so from layer 2 it tries
    // 3, 0, 1, 2. Without next the current layer is kept if it is still active.
    uint32_t start = 0;
    if (m_nCurrent < PULT_LAYERS)
        start = next ? (m_nCurrent + 1) % PULT_LAYERS : m_nCurrent;
    uint32_t found = NO_LAYER;
    for (uint32_t i = 0; i < PULT_LAYERS && found == NO_LAYER; ++i)
        if (m_abLayer[(start + i) % PULT_LAYERS])
            found = (start + i) % PULT_LAYERS;
    m_Link.Write(kPidSwitchLedState, kLayerKey, found != NO_LAYER ? 1.0f : 0.0f);
    ShowLayer(found);
    return VL_OK;
}

tVlResult CPultClient::ShowLayer(uint32_t layer)
{
    if (!m_pMonitor || !m_bTables)
        return VL_E_NOTREADY;
    m_nCurrent = layer;
    for (uint32_t i = 0; i < PULT_LAYERS; ++i)
        m_Link.Write(kPidRingLedState, kFirstLayerLamp + i, i == layer ? 1.0f : 0.0f);
    for (uint32_t sw = 0; sw < kLayerKey; ++sw)
        ShowSwitch(sw, BoundValue(layer, sw));
    // No current layer reads nothing: the ring shows 0 dB.
    ShowLevel(false, BoundValue(layer, kLevelSwitch));
    return VL_OK;
}

tVlResult CPultClient::ShowSwitch(uint32_t sw, float value)
{
    if (!m_Link.Unit() || !m_bMaster || sw == kLayerKey || !m_bTables)
        return VL_E_NOTREADY;
    m_Link.Write(kPidSwitchLedState, sw, value);
    return VL_OK;
}

tVlResult CPultClient::ShowLevel(bool off, float level)
{
    if (!m_Link.Unit() || !m_bMaster)
        return VL_E_NOTREADY;
    // Lamp r sits at 2r-40 dB, from lamp 0 at -40 to lamp 26 at +12. At -36 dB (x=4) only lamp 2
    // has d=0 and gets 2. At -35 dB (x=5) lamps 2 and 3 have |d|=1 and both get 3. At -34.5 dB
    // lamp 2 has d=1.5 and gets 1, while lamp 3 gets 3. Levels beyond either end light the end
    // lamp with 3.
    const float x = level + 40.0f;
    for (uint32_t r = 0; r < RING_LAMPS; ++r) {
        float state = 3.0f;
        const float d = x - 2.0f * static_cast<float>(r);
        if (off)
            state = 0.0f;
        else if ((r == 0 && x < -0.005f) || (r == RING_LAMPS - 1 && x > 52.005f))
            state = 3.0f;
        else if (d > 1.995f || d < -1.995f)
            state = 0.0f;
        else if (d > 1.005f || d < -1.005f)
            state = 1.0f;
        else if (d > -0.005f && d < 0.005f)
            state = 2.0f;
        m_Link.Write(kPidRingLedState, r, state);
    }
    return VL_OK;
}

tVlResult CPultClient::KeyEvent(uint32_t key, bool down)
{
    if (!m_Link.Unit() || key >= KEYS || !m_bTables || !m_bMaster)
        return VL_E_NOTREADY;
    const bool wasDown = m_abKey[key];
    if (HasCurrentTable()) {
        const SPultSwitch& rec = m_aLayers[m_nCurrent][key];
        if (key == kLayerKey) {
            if (!wasDown && down)
                SelectLayer(true);
        } else if (rec.param >= 0) {
            ApplyKeyMode(m_pMonitor, rec, wasDown, down, m_anPressMs[key]);
        }
    }
    // Updated even when no layer is current, so the next edge is measured against the real key
    // state.
    m_abKey[key] = down;
    return VL_OK;
}

tVlResult CPultClient::UnitParamChanged(uint32_t, uint32_t index, float value, std::wstring*)
{
    if (!m_Link.Unit() || !m_pMonitor || !m_bTables)
        return PR_BAD_INDEX;
    PARAM_DEF def;
    if (!m_Link.Definition(index, &def))
        return VL_OK;
    switch (def.id) {
    case kPidSwitchState:
        if (!m_bMaster || !HasCurrentTable())
            return PR_BAD_INDEX;
        if (def.channel < KEYS)
            KeyEvent(def.channel, value > 0.5f);
        return VL_OK;
    case kPidMaster:
        m_bMaster = value > 0.5f;
        if (m_bMaster)
            SelectLayer(false);
        return VL_OK;
    case kPidRotaryCount:
        if (!m_bMaster || !HasCurrentTable())
            return PR_BAD_INDEX;
        ApplyRotary(m_pMonitor, m_aLayers[m_nCurrent][kLevelSwitch].param, value, m_nLastCount);
        return VL_OK;
    default: return VL_OK;
    }
}
