#pragma once
// What the facade asks of its unit's link, whichever the family: a network unit's transport
// (CIpCom) or a serial unit's link object (CUnitCom). Main thread only.
#include "shared/VlResult.h"

class IUnitLink {
public:
    // The unit restores its defaults (a network unit clears its settings).
    virtual tVlResult RestoreDefaults() = 0;
    // The unit is asked for its state again; full also for what seldom changes.
    virtual tVlResult Synchronize(bool full) = 0;

protected:
    ~IUnitLink() = default;  // the links are owned by the unit record, never through this
};
