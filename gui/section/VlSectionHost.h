#pragma once
// What the sections, their headers and their strips need of the editor that holds them: the
// bitmap set and colour scheme, the layout parameters, the unit list, and the resizing and
// re-stacking of the sections. The editor implements it; nothing below the editor includes
// the editor's own header. Main thread only.
#include <cstdint>

#include "gui/kit/VlBitmaps.h"
#include "shared/IVlParams.h"
#include "shared/SectionOrder.h"
#include "shared/VlGuiHost.h"

class CUnitMan;
class IVlProfMan;

class IVlSectionHost {
public:
    // The bitmaps are shared by every section; the AD strips keep their images in its caches.
    virtual CVlBitmaps& Bitmaps() = 0;
    virtual const CColor& GetColor(uint32_t nIndex) const = 0;
    virtual ILOParams* LayoutParams() = 0;
    // A copy of the program's preferences (the matrix reads its maximum size).
    virtual ProgramSettings GetProgramSettings() const = 0;

    virtual uint32_t GetNumUnits(CHAN_TYPE type) const = 0;
    virtual uint32_t GetNumChans(CHAN_TYPE type) const = 0;
    // Null past the last channel of the kind.
    virtual CUnitMan* GetUnitMan(CHAN_TYPE type, uint32_t nChan) const = 0;
    // Null for a unit the editor does not hold, or one that is not usable.
    virtual IVlParams* GetVlParams(CUnitMan* pUnit) const = 0;
    // The model of the monitor profile's main unit, null when it is not listed.
    virtual CUnitMan* GetMonUnitMan() = 0;
    // The monitor profile, null when the editor has none.
    virtual IVlProfMan* GetVlProfMan() const = 0;

    // Sizes the host to the stacked sections; bForce also when the size did not change.
    virtual bool ResizeParent(bool bForce) = 0;
    // Re-stacks the sections below the one of viewClass.
    virtual void UpdSucViews(VIEW_CLASS viewClass) = 0;

protected:
    ~IVlSectionHost() = default;
};
