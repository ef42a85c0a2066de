/*
 * Maps one encoder to the unit's parameter table. Turns, pushes and timer ticks write parameters
 * through SetTo, and UpdateKnob reads them back into a value text and an LED ring code sent as a
 * control change. ConfigKnob stores a copy of the configuration. For enumeration parameters it
 * also builds m_pValues, the ascending list of values the unit accepts, which the ring and Turn
 * use as positions. Push and ProcessTimer share m_eState and m_nTicks: a press starts counting,
 * the timer turns a long hold into switching the push parameter on, and the release decides what
 * happens. ParamChanged redraws and sends.
 */
#include "midi/C4KnobCell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "midi/C4MidiMapper.h"
#include "shared/VlParamWrite.h"

namespace {

// m_eState holds these as a plain int32_t.
enum PUSH_STATE : int32_t {
    PUSH_IDLE = 0,
    PUSH_PRESSED = 1,
    PUSH_ON = 2,
    PUSH_PRESSED_WHILE_ON = 3,
};

// Codes 1..64 turn forward by their own value, and 65 and above turn back by the code minus 64. So
// 65 is -1 and 70 is -6.
constexpr uint32_t TURN_NEGATIVE_FROM = 65;  // relative encoder code: 65..127 turn back

// Positions count whole steps from the lower limit; the tolerance keeps float noise
// (30.3 / 0.1 = 302.9999) from losing a step.
double StepsFrom(double fValue, double fLower, double fStep)
{
    return std::floor((fValue - fLower) / fStep + 1e-6);
}

std::wstring Format(const char* pFormat, double fValue, size_t nKeep)
{
    char aText[64];
    std::snprintf(aText, sizeof aText, pFormat, fValue);
    return std::wstring(aText, aText + std::min(std::strlen(aText), nKeep));
}

std::wstring FormatInt(double fValue)
{
    // Through a signed type: negative integers show their sign.
    char aText[32];
    // Non-finite values print as 0, and other values are truncated and kept within int range
    // before the cast.
    const double f = std::isfinite(fValue) ? std::clamp(std::trunc(fValue), -1e9, 1e9) : 0.0;
    std::snprintf(aText, sizeof aText, "%2d", static_cast<int>(f));
    // Only two characters are kept, so 7 shows as " 7", -5 as "-5" and 123 as "12".
    return std::wstring(aText, aText + std::min<size_t>(std::strlen(aText), 2));
}

}  // namespace

CC4KnobCell::CC4KnobCell(CC4MidiMapper* pOwner, uint8_t nIndex) : m_pOwner(pOwner), m_nIndex(nIndex) {}

bool CC4KnobCell::Available(uint32_t nIndex) const
{
    return !ParamUnavailable(m_Config.pParams->CheckCaps(nIndex, 0.0f, 0));
}

bool CC4KnobCell::ReadDef(uint32_t nIndex, PARAM_DEF* pDef) const
{
    return m_Config.pParams->GetParamDef(nIndex, pDef) == PR_DONE;
}

uint32_t CC4KnobCell::PlaceOf(float fValue) const
{
    // The rounded value must match exactly, so 2.4 finds the entry 2. An unlisted value falls to
    // place 0, the first allowed value.
    for (size_t i = 0; i < m_pValues.size(); ++i)
        if (static_cast<float>(m_pValues[i]) == std::round(fValue))
            return static_cast<uint32_t>(i);
    return 0;
}

tVlResult CC4KnobCell::ConfigKnob(const KNOB_CONFIG* pConfig)
{
    if (!pConfig)
        return VL_E_POINTER;
    m_Config = *pConfig;
    tVlResult result = VL_OK;
    // Without a parameter table, the old value list stays and the result is VL_OK.
    if (m_Config.pParams) {
        m_pValues.clear();
        PARAM_DEF def;
        if (!ReadDef(m_Config.turn.index, &def)) {
            result = VL_E_NOTREADY;
        } else if (def.kind == PARAM_KIND_ENUM) {
            // Each value from 0 up to the rounded maximum, and below 0x10000, that passes the
            // capability check is listed. The list is therefore ascending and may skip values.
            const auto nHighest = static_cast<uint32_t>(std::max(0.0f, std::round(def.max)));
            for (uint32_t v = 0; v <= nHighest && v < 0x10000; ++v)
                if (m_Config.pParams->CheckCaps(m_Config.turn.index, static_cast<float>(v), 0) == PR_DONE)
                    m_pValues.push_back(v);
        }
    }
    // Redrawn also when the definition is missing, so a knob for a parameter the unit lacks
    // shows "-" and a dark ring instead of what it showed before.
    UpdateKnob(true, false);
    return result;
}

tVlResult CC4KnobCell::GetKnobConfig(KNOB_CONFIG* pConfig) const
{
    if (!pConfig)
        return VL_E_POINTER;
    *pConfig = m_Config;
    return VL_OK;
}

tVlResult CC4KnobCell::UpdateKnob(bool bForce, bool bSend)
{
    // The old text is kept so that the line is updated only when the text actually changes.
    const std::wstring sOld = m_Config.text;
    m_Config.text.clear();
    uint32_t nRing = 0;
    uint32_t nRingKind = KNOB_RING_NONE;
    bool bIndicator = false;
    IVlParams* pParams = m_Config.pParams;

    // With no table, a disabled knob or no turn action, the text stays empty and the ring stays
    // off. Otherwise "-" shows until a value is read.
    if (pParams && m_Config.enabled && m_Config.turn.valid) {
        m_Config.text = L"-";
        PARAM_DEF def;
        float fValue = 0.0f;
        if (Available(m_Config.turn.index) && ReadDef(m_Config.turn.index, &def)) {
            double fPos = 0.0;
            if (pParams->GetParam(m_Config.turn.index, &fValue, nullptr) == PR_DONE) {
                // The position is the place in the allowed-values list for an enumeration, and
                // otherwise the whole steps from usableMin. Without a positive step it stays 0.
                if (def.kind == PARAM_KIND_ENUM)
                    fPos = PlaceOf(fValue);
                else if (def.step > 0.0f)
                    fPos = StepsFrom(fValue, def.usableMin, def.step);
                switch (def.kind) {
                case PARAM_KIND_INT: m_Config.text = FormatInt(fValue); break;
                case PARAM_KIND_REAL: m_Config.text = Format("%5.1f", fValue, 5); break;
                case PARAM_KIND_ONOFF: m_Config.text = fValue > 0.5f ? L"On" : L"Off"; break;
                case PARAM_KIND_ENUM: {
                    // Only a text the table holds.
                    const float fIdx = std::trunc(fValue);
                    m_Config.text.clear();
                    // The label index must be no greater than both usableMax and max; otherwise
                    // the text stays empty.
                    if (def.labels && fIdx >= 0.0f && fIdx <= def.usableMax && fIdx <= def.max)
                        m_Config.text = def.labels[static_cast<uint32_t>(fIdx)];
                    break;
                }
                default: m_Config.text.clear(); break;
                }
            }
            // Only a parameter with a positive step and a non-empty usable range lights the ring.
            if (def.step > 0.0f && def.usableMax > def.usableMin) {
                nRingKind = m_Config.turn.ringKind;
                if (def.kind == PARAM_KIND_ENUM) {
                    const size_t n = m_pValues.size();
                    // An enumeration ring runs from 1 for the first value to 11 for the last. For
                    // example, with 6 values, place 3 gives 3 * 10 / 5 + 1 = 7.
                    nRing = n == 0 ? 0 : n == 1 ? 1 : static_cast<uint32_t>(fPos * 10 / (n - 1)) + 1;
                } else {
                    // Steps are scaled to 0..RING_MAX. For range 0..10, step 1 and value 5: x =
                    // 5.5 and the ring is floor(6.5) = 6, while the minimum still lights 1. On/off
                    // values round down, so off is 0 and on is 11.
                    const double x = fPos * RING_MAX / ((def.usableMax - def.usableMin) / def.step);
                    const double r = def.kind == PARAM_KIND_ONOFF ? std::floor(x) : std::floor(x + 1);
                    nRing = r <= 0.0 ? 0 : static_cast<uint32_t>(std::min<double>(r, RING_MAX));
                }
                nRing = std::min(nRing, RING_MAX);
            }
        }
    }

    // A push parameter that is on replaces the ring with a full one in the push ring kind and the
    // text with the push text. It also sets the state to on.
    if (pParams && m_Config.push.valid && Available(m_Config.push.index)) {
        float fOn = 0.0f;
        if (pParams->GetParam(m_Config.push.index, &fOn, nullptr) == PR_DONE && fOn >= 0.5f) {
            m_eState = PUSH_ON;
            nRingKind = m_Config.push.ringKind;
            nRing = RING_MAX;
            m_Config.text = m_Config.push.text;
        }
    }
    if (pParams && m_Config.indicatorValid && Available(m_Config.indicatorIndex)) {
        float fOn = 0.0f;
        bIndicator = pParams->GetParam(m_Config.indicatorIndex, &fOn, nullptr) == PR_DONE && fOn >= 0.5f;
    }

    // The LED code is the ring value, plus RING_MODE_BIT for mode rings, plus RING_INDICATOR_BIT
    // when the indicator is on. For example, mode ring 11 with the indicator gives 11 + 0x20 +
    // 0x40 = 0x6B.
    uint32_t nLed = 0;
    if (nRingKind == KNOB_RING_MODE)
        nLed = nRing + RING_MODE_BIT;
    else if (nRingKind != KNOB_RING_NONE)
        nLed = nRing;
    if (bIndicator)
        nLed += RING_INDICATOR_BIT;

    // m_nLastLed suppresses repeated sends. The controller number is RING_CONTROLLER plus this
    // knob's index.
    if (bForce || nLed != m_nLastLed) {
        m_nLastLed = nLed;
        if (m_pOwner)
            m_pOwner->CreateMidi(STATUS_CONTROL, static_cast<unsigned char>(RING_CONTROLLER + m_nIndex),
                                 static_cast<unsigned char>(nLed));
    }
    if (m_Config.text != sOld && m_pOwner)
        m_pOwner->UpdateLine(m_Config.slot, bSend);
    return VL_OK;
}

tVlResult CC4KnobCell::KnobOperate(KNOB_ACTION eAction, uint32_t nValue)
{
    if (!m_Config.pParams || !m_Config.enabled)
        return VL_OK;
    // Actions beyond a push are rejected. A missing table or a disabled knob makes the call do
    // nothing and still return VL_OK.
    if (eAction > KNOB_PUSH)
        return VL_E_INVALIDARG;
    if (eAction == KNOB_TURN)
        Turn(nValue);
    else
        Push(nValue);
    return VL_OK;
}

void CC4KnobCell::SetTo(uint32_t nIndex, float fValue)
{
    WriteParam(m_Config.pParams, nIndex, fValue);
}

void CC4KnobCell::Turn(uint32_t nValue)
{
    const uint32_t nIndex = m_Config.turn.index;
    PARAM_DEF def;
    float fCur = 0.0f;
    // Code 0 is no movement: nothing to write.
    if (nValue == 0 || m_eState != PUSH_IDLE || !m_Config.turn.valid || !Available(nIndex) ||
        !ReadDef(nIndex, &def) || m_Config.pParams->GetParam(nIndex, &fCur, nullptr) != PR_DONE)
        return;
    const double d =
        nValue < TURN_NEGATIVE_FROM ? static_cast<double>(nValue) : -static_cast<double>(nValue - 64);
    // An enumeration moves d times the step from its current place, is floored and is held within
    // the list. For example, place 2 with step 1 and code 66 (d = -2) gives place 0.
    if (def.kind == PARAM_KIND_ENUM && !m_pValues.empty()) {
        const double fPlace = std::floor(std::max(0.0, d * def.step + PlaceOf(fCur)));
        const size_t nLast = m_pValues.size() - 1;
        const size_t nPlace = fPlace >= static_cast<double>(nLast) ? nLast : static_cast<size_t>(fPlace);
        SetTo(nIndex, static_cast<float>(m_pValues[nPlace]));
        return;
    }
    if (def.kind == PARAM_KIND_ENUM)
        return;  // the unit allows no value
    // Other kinds move d steps and are clamped to the usable range. For example, 10 with step 0.5
    // and code 3 gives 11.5.
    const double fNew = std::clamp(fCur + d * def.step, static_cast<double>(def.usableMin),
                                   static_cast<double>(def.usableMax));
    SetTo(nIndex, static_cast<float>(fNew));
}

void CC4KnobCell::Push(uint32_t nValue)
{
    // Any push event restarts the long-push count.
    m_nTicks = 0;
    if (nValue >= PRESSED_FROM) {
        // A press records whether the push parameter was already on, so the release can tell the
        // two cases apart.
        m_eState = m_eState == PUSH_ON ? PUSH_PRESSED_WHILE_ON : PUSH_PRESSED;
        return;
    }
    const int32_t eWas = m_eState;
    // A release without a recorded press does nothing. After a long push the state is already
    // PUSH_ON, so that release ends here.
    if (eWas != PUSH_PRESSED && eWas != PUSH_PRESSED_WHILE_ON)
        return;
    m_eState = PUSH_IDLE;
    PARAM_DEF def;
    // A press made while the push parameter was on switches it off by writing its usable minimum.
    if (eWas == PUSH_PRESSED_WHILE_ON) {
        if (m_Config.push.valid && Available(m_Config.push.index) && ReadDef(m_Config.push.index, &def))
            SetTo(m_Config.push.index, def.usableMin);
        return;
    }
    // The short push.
    const uint32_t nIndex = m_Config.turn.index;
    if (!m_Config.turn.valid || !Available(nIndex) || !ReadDef(nIndex, &def))
        return;
    // On a short push, parameters that are not on/off go to their default, and on/off parameters
    // toggle between their usable minimum and maximum.
    if (def.kind != PARAM_KIND_ONOFF) {
        SetTo(nIndex, def.def);
        return;
    }
    float fCur = 0.0f;
    if (m_Config.pParams->GetParam(nIndex, &fCur, nullptr) == PR_DONE)
        SetTo(nIndex, fCur > 0.5f ? def.usableMin : def.usableMax);
}

tVlResult CC4KnobCell::ProcessTimer()
{
    // Ticks are counted only while pressed and only when a push action exists.
    if (!m_Config.pParams || !m_Config.push.valid || m_eState != PUSH_PRESSED)
        return VL_OK;
    // The fourth tick after the press makes it a long push.
    if (++m_nTicks < LONG_PUSH_TICKS)
        return VL_OK;
    // The state turns on before the write, so the coming release no longer runs the short action.
    m_eState = PUSH_ON;
    PARAM_DEF def;
    if (Available(m_Config.push.index) && ReadDef(m_Config.push.index, &def))
        SetTo(m_Config.push.index, def.usableMax);
    return VL_OK;
}

tVlResult CC4KnobCell::ParamChanged(uint32_t /*reason*/, uint32_t /*index*/, float /*value*/,
                                    std::wstring* /*text*/)
{
    // Any parameter change redraws the knob, sending the ring only if its code changed and the
    // line if the text changed.
    return UpdateKnob(false, true);
}
