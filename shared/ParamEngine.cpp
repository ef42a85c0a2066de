/*
 * Holds the out-of-line value rules: the clamped half-up rounding that quantising and enumeration
 * checks share, the range check of numeric kinds, and the sameness test that lets a store step
 * skip an unchanged value.
 */
#include "shared/ParamEngine.h"

#include <limits>

namespace ParamEngine {

int RoundHalf(double v)
{
    const double d = v + 0.5;
    // NaN fails this comparison too and yields the int minimum; truncation turns -1.0 into -0.5,
    // then 0.
    if (!(d > static_cast<double>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (d >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(d);
}

PARAM_RESULT CheckRange(const PARAM_DEF& def, float value, bool usable)
{
    // Written so that NaN fails too; infinities are outside every range.
    if (!std::isfinite(value) || !(value >= def.min && value <= def.max))
        return PR_OUT_OF_RANGE;
    // This runs only after the full range passes, so a value outside both ranges answers out of
    // range.
    if (usable && (value < def.usableMin || value > def.usableMax))
        return PR_OUTSIDE_USABLE;
    return PR_DONE;
}

bool Same(const PARAM_RULES& rules, const PARAM_DEF& def, float stored, float value)
{
    switch (rules.same) {
    case PARAM_RULES::SAME_EXACT: return stored == value;
    case PARAM_RULES::SAME_STORED: return StoredForm(rules, def, value) == stored;
    case PARAM_RULES::SAME_ROUNDED:
    default:
        if (def.kind == PARAM_KIND_REAL) {
            const double v = value;
            const double s = stored;
            // The window is half-open: a stored value 0.005 below counts as the same, and one
            // 0.005 above counts as changed.
            return s >= v - 0.005 && s < v + 0.005;
        }
        return RoundHalf(value) == RoundHalf(stored);
    }
}

}  // namespace ParamEngine
