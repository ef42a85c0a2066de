/*
 * Helpers that controls editing a parameter share: rounding a value to the parameter's step,
 * clamping and writing it, reading the stored value back into a control, and filling a menu with
 * the enumeration values the parameter accepts. WriteRoundedParam runs the round, clamp, write and
 * echo steps in that order.
 */
#include "gui/kit/VlParamEdit.h"

#include <cmath>
#include <cstdlib>

#include "shared/CConversions.h"
#include "shared/VlParamWrite.h"

float RoundToStep(float fValue, float fStep)
{
    // NaN and infinite values pass unchanged, as does a step of 0.
    if (fStep == 0.0f || !std::isfinite(fValue))
        return fValue;
    const double q = static_cast<double>(fValue) / static_cast<double>(fStep);
    // The quotient is computed in double and moved half a step away from zero before truncating,
    // e.g. -1.25 with step 0.5 gives q -2.5, -3 after the shift, so -1.5.
    return static_cast<float>(std::trunc(q + (q >= 0 ? 0.5 : -0.5)) * static_cast<double>(fStep));
}

bool WriteRoundedParam(IVlParams* pParams, uint32_t nIndex, float v, VSTGUI::CControl* pEcho)
{
    PARAM_DEF def;
    if (!pParams || pParams->GetParamDef(nIndex, &def) != PR_DONE)
        return false;
    // Clamping after rounding keeps a value that rounds past a limit inside the usable range.
    v = ClampToUsable(RoundToStep(v, def.step), def);
    WriteParam(pParams, nIndex, v);
    // The control shows the value the parameter holds after the write, not the value that was
    // asked for.
    EchoStoredValue(pParams, nIndex, pEcho);
    return true;
}

void EchoStoredValue(IVlParams* pParams, uint32_t nIndex, VSTGUI::CControl* pEcho)
{
    float fStored = 0.0f;
    if (pEcho && pParams && pParams->GetParam(nIndex, &fStored, nullptr) == PR_DONE) {
        pEcho->setValue(fStored);
        pEcho->setDirty(true);
    }
}

int32_t FillEnumMenu(VSTGUI::COptionMenu* pMenu, IVlParams* pParams, uint32_t nIndex, const PARAM_DEF& def,
                     float fCurrent)
{
    if (!pMenu)
        return -1;
    // The menu is emptied before the checks, so a failed call leaves no stale entries.
    pMenu->removeAllEntry();
    if (!pParams || def.kind != PARAM_KIND_ENUM || !def.labels)
        return -1;
    int32_t nSelected = -1;
    for (int32_t v = 0; v <= static_cast<int32_t>(def.max); ++v) {
        if (def.labels[v].empty() || pParams->CheckCaps(nIndex, static_cast<float>(v), 0) != PR_DONE)
            continue;
        char* pTitle = CConversions::VlString2Char(def.labels[v]);
        auto pItem = VSTGUI::makeOwned<VSTGUI::CMenuItem>(pTitle ? pTitle : "", v);
        pMenu->addEntry(pItem.get());
        std::free(pTitle);
        // The answer is an entry index, not a value: with values 0 and 2 listed and 1 skipped,
        // fCurrent 1.6 rounds to 2 and gives index 1.
        if (std::lround(fCurrent) == v)
            nSelected = pMenu->getNbEntries() - 1;
    }
    return nSelected;
}
