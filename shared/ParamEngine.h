#pragma once
// The value rules every parameter table (IVlParams) shares: both unit families' tables, the
// monitor processing and the test fake. A table keeps its own storage and the order of its
// steps; it asks the engine to check a value against its definition, to quantise it, to tell
// an unchanged value, to store it and to notify the listeners of a set. Where the tables
// differ, they differ by their PARAM_RULES, not by code of their own.
//
// Main thread only, like the tables.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "shared/CallbackRegistry.h"
#include "shared/IVlParams.h"

struct PARAM_RULES {
    // When a number counts as unchanged (result 1: nothing stored, sent or notified).
    enum SAME : uint8_t {
        SAME_ROUNDED,  // kinds 0, 2, 3: equal once both are rounded; kind 1: stored within ±0.005
        SAME_EXACT,    // the stored value equals the value as given (the older family)
        SAME_STORED,   // the stored value equals the value as it would be stored (clamped, rounded)
    };
    SAME same = SAME_ROUNDED;
    // Store a value clamped to min..max: a forced set that the check refused (monitor processing).
    bool clamp = false;
    // The usable maximum, not the maximum, bounds the enumeration indices (monitor processing).
    bool enumByUsable = false;
    // Texts lose ',' and '\'' before they are stored: they would end a protocol field (and the
    // caller's string loses them too).
    bool stripSeparators = false;
    // An enumeration index is (int)(value + 0.5) truncated toward zero, so -1 reads as index 0
    // (the network family); otherwise it is rounded half up and -1 stays -1.
    bool enumTruncates = false;
};

// The rules of each table.
inline constexpr PARAM_RULES kNetworkParamRules{PARAM_RULES::SAME_ROUNDED, false, false, true, true};
inline constexpr PARAM_RULES kOlderParamRules{PARAM_RULES::SAME_EXACT, false, false, false};
inline constexpr PARAM_RULES kMonitorParamRules{PARAM_RULES::SAME_STORED, true, true, false};

namespace ParamEngine {

// (int)(v + 0.5) truncated toward zero, with values beyond the int range clamped instead of
// undefined.
int RoundHalf(double v);

// What a table stores for a number: kinds 0, 2 and 3 rounded half up, kind 1 as given.
inline float Quantise(uint32_t kind, float value)
{
    return kind == PARAM_KIND_REAL || kind == PARAM_KIND_TEXT ? value : static_cast<float>(RoundHalf(value));
}

// Kinds 0 to 2: 6 outside min..max (and for NaN and infinities); with usable, 4 outside the
// usable range; else 0.
PARAM_RESULT CheckRange(const PARAM_DEF& def, float value, bool usable);

// Kind 3: 6 for NaN and infinities; 5 for an index (value + 0.5 truncated toward zero, or
// rounded down) below 0, above maxIndex, or that offered(index) refuses; else 0.
template <class TOffered>
PARAM_RESULT CheckEnum(float value, float maxIndex, bool truncate, TOffered offered)
{
    if (!std::isfinite(value))
        return PR_OUT_OF_RANGE;
    const double half = static_cast<double>(value) + 0.5;
    const double v = truncate ? std::trunc(half) : std::floor(half);
    if (v < 0.0 || v >= static_cast<double>(RoundHalf(static_cast<double>(maxIndex) + 0.5)))
        return PR_BAD_ENUM;
    return offered(static_cast<uint32_t>(v)) ? PR_DONE : PR_BAD_ENUM;
}

// The check of a value by its definition's kind (texts pass).
template <class TOffered>
PARAM_RESULT CheckValue(const PARAM_RULES& rules, const PARAM_DEF& def, float value, bool usable,
                        TOffered offered)
{
    switch (def.kind) {
    case PARAM_KIND_INT:
    case PARAM_KIND_REAL:
    case PARAM_KIND_ONOFF: return CheckRange(def, value, usable);
    case PARAM_KIND_ENUM:
        return CheckEnum(value, rules.enumByUsable ? def.usableMax : def.max, rules.enumTruncates, offered);
    default: return PR_DONE;
    }
}

// The value a number is stored as under the rules.
inline float StoredForm(const PARAM_RULES& rules, const PARAM_DEF& def, float value)
{
    if (rules.clamp)
        value = std::fmin(std::fmax(value, def.min), def.max);
    return Quantise(def.kind, value);
}

// Whether setting value to an entry holding stored changes nothing.
bool Same(const PARAM_RULES& rules, const PARAM_DEF& def, float stored, float value);

// The store step of a number: 1 when unchanged and always is clear; else stored takes the
// value in its stored form and 0 is answered.
inline PARAM_RESULT StoreNumber(const PARAM_RULES& rules, const PARAM_DEF& def, float& stored, float value,
                                bool always)
{
    if (!always && Same(rules, def, stored, value))
        return PR_UNCHANGED;
    stored = StoredForm(rules, def, value);
    return PR_DONE;
}

// The store step of a text: 11 for a null text; 1 when equals(text) and always is clear; else
// the text (separators stripped by the rules) goes to store, which answers whether it could
// keep it (11 when not).
template <class TEquals, class TStore>
PARAM_RESULT StoreText(const PARAM_RULES& rules, std::wstring* text, bool always, TEquals equals,
                       TStore store)
{
    if (text == nullptr)
        return PR_BAD_INDEX;
    if (!always && equals(*text))
        return PR_UNCHANGED;
    if (rules.stripSeparators)
        std::erase_if(*text, [](wchar_t c) { return c == L',' || c == L'\''; });
    return store(*text) ? PR_DONE : PR_BAD_INDEX;
}

// Tells the listeners of a set: every place but the writer's (handle 0 skips none), with
// reason 4 when the writer asked for it, else 0. text only for text entries.
inline void NotifySet(CCallbackRegistry<IVlParCallback>& listeners, uint32_t callerHandle, bool notify,
                      uint32_t index, float value, std::wstring* text)
{
    const uint32_t reason = notify ? PCR_SET_NOTIFY : PCR_VALUE;
    listeners.Notify(callerHandle, [&](IVlParCallback* pListener) {
        pListener->UnitParamChanged(reason, index, value, text);
    });
}

}  // namespace ParamEngine
