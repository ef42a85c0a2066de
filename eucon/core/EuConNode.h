#pragma once
// The program's one EuCon node: beside what EuNode does it keeps the list of meters some surface
// shows (from the client's visibility notices, on the client's thread) and writes the level
// meters of all units and monitor mixes to them in one batch per call (main thread).
#include <pthread.h>

#include <cstdint>
#include <set>
#include <vector>

#include "platform/eucon/EuConSdk.h"

// One record of level data for SendMeterData; the arrays hold m_nLegs values each.
struct tMeterData {
    uint32_t m_nMeter = 0;
    int32_t m_nLegs = 0;
    const float* m_pLevels = nullptr;
    const float* m_pLevels2 = nullptr;  // -128.0 per leg when the unit sends none
    const uint8_t* m_pFlags = nullptr;  // non-zero: the leg shows its clip indicator
};

class CEuConNode : public EuNode {
public:
    struct tVisibilityData {
        EuCommon* m_pControl = nullptr;
        uint32_t m_nHandle = 0;
        uint32_t m_nFormat = 0;  // legs in bits 27 to 31
        int32_t m_nMeter = 0;
    };

    CEuConNode();
    ~CEuConNode() override;

    // Main thread. The next meter number (1, 2, 3 ...), stored as the meter's user data.
    int AddMeter(EuControlMultiMeter* pMeter);
    // Main thread, before the meter's control is deleted: a surface keeps showing a meter until
    // it says otherwise, so the entry goes now, and a notice still on its way cannot bring the
    // number back (numbers are not reused).
    void DropMeter(int nMeter);
    // A strip leaves the node before it is deleted: its meter (0 for none) first, then the
    // processor.
    void RetireStrip(EuProcessor* pStrip, int nMeter);
    void SendMeterData(const tMeterData* pRecords, uint32_t nCount);

    // Client thread.
    void OnCallback(tEVT event, void* p1, void* p2, void* p3, int& result) override;
    void RemoveOneMeterEntry(int nMeter);
    void UpdateOneMeterEntry(const tVisibilityData& entry);

    // The visible meters now (a copy, for inspection).
    std::vector<tVisibilityData> VisibleMeters();

private:
    std::vector<tVisibilityData> m_vVisible;
    std::set<int32_t> m_sDropped;  // meters whose controls are gone
    pthread_mutex_t m_Mutex;
    int32_t m_nMeters = 0;
};
