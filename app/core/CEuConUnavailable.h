#pragma once
// The EuCon root used while the program is built without libVlEuCon: it never initialises, so
// EuCon stays off (the main-window object terminates and drops it at once).
#include "shared/VlRoots.h"

class CEuConUnavailable : public CEuConMaster {
public:
    bool Initialize(IVlInvent*, IVlProfMan*, void*) override { return false; }
    bool Terminate() override { return true; }
    bool FreezeNode(bool) override { return true; }
    bool FreezeMon(bool) override { return true; }
    bool StartMon(bool) override { return false; }
};
