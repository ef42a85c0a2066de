#pragma once
// A strip's controls bound to unit parameters as rows. One row says which control tags write
// which parameter (id and instance rule), how the control's value becomes the parameter's
// (step, clamp, fader law, inversion), which way the row works and how the strip shows a change
// of the unit. One table per strip serves valueChanged and ParamChanged alike; the flat indices
// (and the group parameter written instead in group mode) are worked out when the strip's mode
// changes, never per event. Main thread only.
#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "gui/kit/VlParamEdit.h"
#include "shared/IVlParams.h"
#include "shared/VlParamWrite.h"

// Which instance of the parameter a row addresses.
enum tBindInst : uint8_t {
    kBindInstChannel = 0,  // the strip's channel
    kBindInstPerPair = 1,  // the channel, or its pair where the parameter comes once per pair
    kBindInstStrip = 2,    // the strip works it out (mode or layout decide)
    kBindInstTag = 3,      // the control's tag carries the flat index: tag - nTag
    kBindInstNone = 4,     // no parameter: the strip acts itself (nShow names how)
    // nInstance instances in a row, the channel's block: channel * nInstance onwards. The row
    // stands for each of them; a change names the place in the block it came from.
    kBindInstBlock = 5,
};

enum tBindDir : uint8_t {
    kBindBoth = 0,
    kBindToUnit = 1,
    kBindFromUnit = 2,
};

// How a control's value becomes the parameter's value.
enum tBindXform : uint16_t {
    kXfStep = 1u << 0,        // rounded to the definition's step (halves away from zero)
    kXfClamp = 1u << 1,       // clamped to the usable limits
    kXfInvert = 1u << 2,      // max + min - value: a control that shows the opposite sense
    kXfFaderLaw = 1u << 3,    // the strip's fader law maps the control's position first
    kXfEcho = 1u << 4,        // the written value goes back into the control at once
    kXfText = 1u << 5,        // writes the control's text
    kXfEchoStored = 1u << 6,  // the value the table kept, read back, goes into the control
    kXfMenuTag = 1u << 7,     // a menu's chosen entry gives its tag as the value
    kXfChoice = 1u << 8,      // a row of buttons choosing one: place of the tag + 1 while on, else 0
};

// Rows name their fields (designated initialisers, in this order); a field left out takes the
// default below.
struct VL_BINDING {
    int32_t nTag = -1;   // first control tag; -1: shown only
    uint32_t nTags = 0;  // tags nTag .. nTag + nTags - 1
    uint32_t id = 0;     // kPid...; 0: none (kBindInstNone), or any (a kBindInstTag row)
    tBindInst eInst = kBindInstChannel;
    uint32_t nInstance = 0;  // kBindInstStrip: what the strip makes of it; kBindInstBlock: the block
    uint16_t nXform = 0;     // tBindXform
    tBindDir eDir = kBindBoth;
    uint32_t nShow = 0;     // how the strip shows a change (the strip's own enumeration)
    uint32_t nSlot = 0;     // where it shows it (button, LED, name line)
    uint32_t nGroupId = 0;  // written instead in group mode; 0 none
};

// The index of no parameter: a row not resolved yet, or one the strip's table lacks. Index 0 is
// a real parameter.
constexpr uint32_t kBindNoIndex = ~0u;

// A strip's table with the indices it currently stands for.
class CVlBindTable {
public:
    struct BOUND {
        const VL_BINDING* pRow = nullptr;
        uint32_t nIndex = kBindNoIndex;       // the unit's parameter count when absent
        uint32_t nGroupIndex = kBindNoIndex;  // likewise; only rows with nGroupId
        uint32_t nTags = 0;
        uint32_t nInstance = 0;  // for tables whose flat indices move: the instance addressed
        // kBindInstBlock: the index of each place, and (index, place) by index for the lookup;
        // absent instances are left out of the lookup.
        std::vector<uint32_t> vPlaces{};
        std::vector<std::pair<uint32_t, uint32_t>> vByIndex{};

        // The index of a place of a block row (nIndex for other rows).
        uint32_t IndexAt(uint32_t nPlace) const
        {
            if (pRow->eInst != kBindInstBlock)
                return nIndex;
            return nPlace < vPlaces.size() ? vPlaces[nPlace] : nIndex;
        }
    };

    explicit CVlBindTable(std::span<const VL_BINDING> rows)
    {
        m_vBound.reserve(rows.size());
        for (const VL_BINDING& r : rows)
            m_vBound.push_back({&r, kBindNoIndex, kBindNoIndex, r.nTags, 0});
    }

    // Works every row's indices out: fnIndex(row) for the row's own parameter, fnGroup(row) for
    // its group parameter.
    template <class FIndex, class FGroup>
    void Resolve(FIndex fnIndex, FGroup fnGroup)
    {
        for (BOUND& b : m_vBound) {
            b.nIndex = fnIndex(*b.pRow);
            b.nGroupIndex = b.pRow->nGroupId != 0 ? fnGroup(*b.pRow) : kBindNoIndex;
        }
    }

    // Works every row's instance out (fnInstance(row)), for a table whose rows move when others
    // are made or taken away: the flat index is then looked up where it is used.
    template <class FInstance>
    void ResolveInstances(FInstance fnInstance)
    {
        for (BOUND& b : m_vBound)
            b.nInstance = fnInstance(*b.pRow);
    }

    // Works the indices of the block rows out for channel nChannel: fnFind(id, instance) answers
    // an instance's index, nMissing when absent. Their nIndex becomes nMissing.
    template <class FFind>
    void ResolveBlocks(uint32_t nChannel, uint32_t nMissing, FFind fnFind)
    {
        for (BOUND& b : m_vBound) {
            const VL_BINDING& r = *b.pRow;
            if (r.eInst != kBindInstBlock)
                continue;
            b.nIndex = nMissing;
            b.vPlaces.resize(r.nInstance);
            b.vByIndex.clear();
            for (uint32_t k = 0; k < r.nInstance; ++k) {
                b.vPlaces[k] = fnFind(r.id, nChannel * r.nInstance + k);
                if (b.vPlaces[k] != nMissing)
                    b.vByIndex.emplace_back(b.vPlaces[k], k);
            }
            std::sort(b.vByIndex.begin(), b.vByIndex.end());
        }
    }

    // The tag count of rows whose control count is known only at run time (a button row).
    void SetTagCount(uint32_t nShow, uint32_t nTags)
    {
        for (BOUND& b : m_vBound)
            if (b.pRow->nShow == nShow)
                b.nTags = nTags;
    }

    // The row a control's tag writes; nullptr when none.
    const BOUND* FromTag(int32_t nTag) const
    {
        for (const BOUND& b : m_vBound)
            if (Writes(b, nTag))
                return &b;
        return nullptr;
    }

    // The row a control's tag writes for parameter id, where rows of one tag range differ by
    // parameter; a row with id 0 takes any. nullptr when none.
    const BOUND* FromTag(int32_t nTag, uint32_t id) const
    {
        for (const BOUND& b : m_vBound)
            if (Writes(b, nTag) && (b.pRow->id == 0 || b.pRow->id == id))
                return &b;
        return nullptr;
    }

    // Calls fn(row) for every row showing parameter id on instance, in table order (tables
    // resolved with ResolveInstances).
    template <class F>
    void ForInstance(uint32_t id, uint32_t nInstance, F fn) const
    {
        for (const BOUND& b : m_vBound)
            if (b.pRow->eDir != kBindToUnit && b.pRow->id == id && b.nInstance == nInstance)
                fn(b);
    }

    // Calls fn(row) for every row showing parameter index, in table order; fn(row, place) is
    // told the place of a block row's instance. The index is compared when the row comes up:
    // fn may resolve the table again.
    template <class F>
    void ForIndex(uint32_t index, F fn) const
    {
        for (const BOUND& b : m_vBound) {
            if (b.pRow->eDir == kBindToUnit)
                continue;
            uint32_t nPlace = 0;
            if (b.pRow->eInst == kBindInstBlock) {
                const auto it = std::lower_bound(b.vByIndex.begin(), b.vByIndex.end(), std::pair(index, 0u));
                if (it == b.vByIndex.end() || it->first != index)
                    continue;
                nPlace = it->second;
            } else if (b.nIndex != index) {
                continue;
            }
            if constexpr (std::is_invocable_v<F&, const BOUND&, uint32_t>)
                fn(b, nPlace);
            else
                fn(b);
        }
    }

    const BOUND* FromShow(uint32_t nShow, uint32_t nSlot = 0) const
    {
        for (const BOUND& b : m_vBound)
            if (b.pRow->nShow == nShow && b.pRow->nSlot == nSlot)
                return &b;
        return nullptr;
    }

private:
    static bool Writes(const BOUND& b, int32_t nTag)
    {
        return b.pRow->eDir != kBindFromUnit && b.pRow->nTag >= 0 && nTag >= b.pRow->nTag &&
               nTag - b.pRow->nTag < static_cast<int64_t>(b.nTags);
    }

    std::vector<BOUND> m_vBound;
};

// A kXfChoice row's value for a click on control nTag: its place in the row + 1 while the
// control is on, 0 when it was released. Other rows: the control's value.
inline float BindChoice(const VL_BINDING& row, int32_t nTag, float fControl)
{
    if (!(row.nXform & kXfChoice))
        return fControl;
    return fControl != 0.0f ? static_cast<float>(nTag - row.nTag + 1) : 0.0f;
}

// The control's value as the row's parameter takes it: inverted, rounded to the step, clamped.
inline float BindTransform(const VL_BINDING& row, float fValue, const PARAM_DEF& def)
{
    if (row.nXform & kXfInvert)
        fValue = def.max + def.min - fValue;
    if (row.nXform & kXfStep)
        fValue = RoundToStep(fValue, def.step);
    if (row.nXform & kXfClamp)
        fValue = ClampToUsable(fValue, def);
    return fValue;
}

// Writes v (the control's value, any fader law or menu entry already applied) through the row's
// transform; with kXfEchoStored the stored value goes back into pControl. False when the
// definition cannot be read: nothing is written then.
inline bool WriteBound(IVlParams* p, const VL_BINDING& row, uint32_t nIndex, float v,
                       VSTGUI::CControl* pControl)
{
    PARAM_DEF def;
    if (!p || p->GetParamDef(nIndex, &def) != PR_DONE)
        return false;
    WriteParam(p, nIndex, BindTransform(row, v, def));
    if (row.nXform & kXfEchoStored)
        EchoStoredValue(p, nIndex, pControl);
    return true;
}
