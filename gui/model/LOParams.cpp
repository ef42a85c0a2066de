/*
 * Holds the layout parameters as a fixed table of on/off definitions with one stored value each,
 * and answers reads and writes in the result codes of a unit's parameter table. Reads and writes
 * first fetch the definition and turn away hidden, unavailable or unsettable entries. A write then
 * passes through the editor's CheckCaps and the shared store rules, and only a stored change
 * reaches the listeners.
 */
#include "gui/model/LOParams.h"

#include <cmath>

#include "shared/ParamEngine.h"

namespace {

// Layout values are switches: unchanged when equal once rounded, texts as given.
constexpr PARAM_RULES kLayoutParamRules{PARAM_RULES::SAME_ROUNDED, false, false, false, false};

}  // namespace

CLOParams::CLOParams()
{
    // Every entry is an on/off switch over 0..1 in steps of 1, defaulting to 1; its id equals its
    // index and its channel is 0, which is what GetParamIndex finds it by.
    for (uint32_t i = 0; i < LO_PARAM_COUNT; ++i) {
        PARAM_DEF& def = m_aDefs[i];
        def.id = i;
        def.flags = 1;
        def.channel = 0;
        def.kind = PARAM_KIND_ONOFF;
        def.min = 0.0f;
        def.max = 1.0f;
        def.usableMin = 0.0f;
        def.usableMax = 1.0f;
        def.def = 1.0f;
        def.step = 1.0f;
    }
}

CLOParams::~CLOParams() = default;

uint32_t CLOParams::GetNumberParams()
{
    return LO_PARAM_COUNT;
}

PARAM_RESULT CLOParams::GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index)
{
    if (!index)
        return PR_BAD_INDEX;
    // A linear search by id and channel; with the constructor's table, id i on channel 0 gives
    // index i.
    for (uint32_t i = 0; i < LO_PARAM_COUNT; ++i) {
        if (m_aDefs[i].id == id && m_aDefs[i].channel == channel) {
            *index = i;
            return PR_DONE;
        }
    }
    *index = LO_PARAM_COUNT;
    // On a miss the index is set one past the table, so a caller that ignores the result holds an
    // index GetParamDef rejects.
    return PR_NOT_FOUND;
}

PARAM_RESULT CLOParams::GetParamDef(uint32_t index, PARAM_DEF* def)
{
    if (!def || index >= LO_PARAM_COUNT)
        return PR_BAD_INDEX;
    *def = m_aDefs[index];
    return PR_DONE;
}

PARAM_RESULT CLOParams::GetParam(uint32_t index, float* value, std::wstring* text)
{
    if (index >= LO_PARAM_COUNT)
        return PR_BAD_INDEX;
    PARAM_DEF def;
    const PARAM_RESULT r = GetParamDef(index, &def);
    if (r != PR_DONE)
        return r;
    // Hidden is checked before unavailable, so an entry flagged both answers PR_HIDDEN.
    if (def.flags & PARAM_FLAG_HIDDEN)
        return PR_HIDDEN;
    if (def.flags & PARAM_FLAG_UNAVAILABLE)
        return PR_NOT_AVAILABLE;
    // Text entries need the text pointer and all others the value pointer; the missing one answers
    // PR_BAD_INDEX.
    if (def.kind == PARAM_KIND_TEXT) {
        if (!text)
            return PR_BAD_INDEX;
        *text = m_aValues[index].sText;
    } else {
        if (!value)
            return PR_BAD_INDEX;
        *value = m_aValues[index].fValue;
    }
    return PR_DONE;
}

PARAM_RESULT CLOParams::SetParam(uint32_t index, float value, std::wstring* text, uint32_t callerHandle,
                                 bool /*reserved*/)
{
    if (index >= LO_PARAM_COUNT)
        return PR_BAD_INDEX;
    PARAM_DEF def;
    const PARAM_RESULT r = GetParamDef(index, &def);
    if (r != PR_DONE)
        return r;
    // The not-settable flag is checked before hidden and read-only, so it decides the answer when
    // several are set.
    if (def.flags & PARAM_FLAG_NOFACADE_SET)
        return PR_NOT_SETTABLE;
    if (def.flags & PARAM_FLAG_HIDDEN)
        return PR_HIDDEN;
    if (def.flags & PARAM_FLAG_READONLY)
        return PR_NOT_SETTABLE;

    // NaN or infinity would make every later comparison "changed"; no rule is asked about one.
    if (def.kind != PARAM_KIND_TEXT && !std::isfinite(value))
        return PR_OUT_OF_RANGE;
    const PARAM_RESULT caps = CheckCaps(index, value);
    // An unchanged answer and any answer above PR_OUTSIDE_USABLE end the call without storing; the
    // others fall through and are stored.
    if (caps == PR_UNCHANGED || caps > PR_OUTSIDE_USABLE)
        return caps;

    LO_VALUE& stored = m_aValues[index];
    const PARAM_RESULT store =
        def.kind == PARAM_KIND_TEXT
            ? ParamEngine::StoreText(
                  kLayoutParamRules, text, false, [&](const std::wstring& t) { return stored.sText == t; },
                  [&](const std::wstring& t) {
                      stored.sText = t;
                      return true;
                  })
            : ParamEngine::StoreNumber(kLayoutParamRules, def, stored.fValue, value, false);
    // Any answer other than PR_DONE from the store is returned as is, and no listener is told.
    if (store != PR_DONE)
        return store;

    // The caller's handle lets the registry skip the caller itself; listeners get reason 0 and the
    // value as passed, not as stored.
    m_Callbacks.Notify(callerHandle,
                       [&](ILOParCallback* p) { p->LayoutParamChanged(0, index, value, text); });
    // Answers CheckCaps' result, so a stored value outside the usable range still reports that to
    // the caller.
    return caps;
}

uint32_t CLOParams::SetLOParCallback(ILOParCallback* callback)
{
    // The handle returned is what SetParam's callerHandle and ReleaseLOParCallback expect.
    return m_Callbacks.Add(callback);
}

bool CLOParams::ReleaseLOParCallback(uint32_t handle)
{
    return m_Callbacks.Release(handle);
}
