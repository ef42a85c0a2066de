// The five value tables the strips bind their controls to by name.
#include <cstdio>

#include "eucon/EuConMain.h"
#include "eucon/core/EuConLabels.h"

// The first argument of Initialize is the value type in ExUtils' terms (0 integer, 1 real), the
// second the number of steps; every table must be registered before InitFader looks one up by
// name.
tERR CEuConMain::InitGenTables()
{
    EuTableManager* pTables = EuTableManager::GetInstance();

    m_SwitchTable.Initialize(0, 2);
    m_SwitchTable.LoadValueTableInterpolated(0, 1);
    pTables->AddTable(wcVlSwitch, &m_SwitchTable);

    // Step i means i * 0.1 - 18 dB: step 0 is -18.0, step 180 is 0.0, step 900 is 72.0. "-18.0"
    // needs 6 bytes of szShort and "-18.0 dB" 9 of szLong.
    m_GainTable.Initialize(0, 901);
    m_GainTableEmpty.Initialize(0, 901);
    for (int i = 0; i <= 900; ++i) {
        const float fGain = static_cast<float>(i) * 0.1f + -18.0f;
        char szShort[8];
        char szLong[11];
        std::snprintf(szShort, sizeof szShort, "%.1f", fGain);
        std::snprintf(szLong, sizeof szLong, "%.1f dB", fGain);
        m_GainTable.LoadValueAt(i, szShort, szShort, szLong);
        // Same steps as the gain table, but each carries only the value 0 and no text.
        m_GainTableEmpty.LoadValueAt(i, 0);
    }
    pTables->AddTable(wcVlGainTable, &m_GainTable);
    pTables->AddTable(wcVlGainTableEmpty, &m_GainTableEmpty);

    m_MixGainTable.Initialize(1, 1121);
    m_MixGainTable.LoadValueTableInterpolated(-100.0, 12.0, 1);
    pTables->AddTable(wcVlMixGainTable, &m_MixGainTable);

    m_PanTable.Initialize(1, 201);
    m_PanTable.LoadValueTableInterpolated(-100.0, 100.0, 2);
    // Step 0 reads "100L" / "100% L", step 100 "C" / "Center", step 200 "100R"; "100% L" needs 7
    // of szLong's 10 bytes.
    for (int step = 0; step <= 200; ++step) {
        char szShort[8];
        char szLong[10];
        if (step < 100) {
            std::snprintf(szShort, sizeof szShort, "%dL", 100 - step);
            std::snprintf(szLong, sizeof szLong, "%d%% L", 100 - step);
            m_PanTable.LoadValueAt(step, szShort, szShort, szLong);
        } else if (step == 100) {
            m_PanTable.LoadValueAt(step, "C", "Center", "Center");
        } else {
            std::snprintf(szShort, sizeof szShort, "%dR", step - 100);
            std::snprintf(szLong, sizeof szLong, "%d%% R", step - 100);
            m_PanTable.LoadValueAt(step, szShort, szShort, szLong);
        }
    }
    // The result of registering the pan table is the function's result.
    return pTables->AddTable(wcVlPanTable, &m_PanTable);
}
