#pragma once
// Makes the older family's adapter when a serial unit first sends its properties. The link
// object derives from it and takes over what it makes.
#include <functional>

#include "shared/VlSerialRecords.h"

class CUnitAdapt;

class CInitVersion {
public:
    // Makes a new adapter (owned by the caller) for a unit whose processor module is described
    // by the record (null when the unit named none); null when none can be made.
    typedef std::function<CUnitAdapt*(PROP_STRUCT* pProcessor)> tFactory;

    virtual ~CInitVersion();

    // A new adapter from the current factory, recorded (not owned) here.
    CUnitAdapt* GetVersion(PROP_STRUCT* pProcessor);

    // Replaces the factory of this process (an empty one restores the built-in); returns the
    // previous one. Main thread, while no serial unit is receiving.
    static tFactory SetFactory(tFactory factory);

protected:
    CUnitAdapt* m_pVersion = nullptr;  // the adapter made last; not owned
};
