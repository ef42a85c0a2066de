#pragma once
// Shared pieces of the EuCon tests: the stand-in client library (loaded as the client through
// VELMAR_EUCON_LIBRARY, with its test side resolved), fake units with chosen analog inputs, and
// a fixture that starts the root over the fake inventory with a hand-driven main loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eucon/EuConMain.h"
#include "eucon/EuConMaster.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "tests/peers/eucon/EuConStandIn.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/support/CFakeVlParams.h"
#include "tests/support/CFakeVlProfile.h"

class CStandInClient {
public:
    // Points VELMAR_EUCON_LIBRARY at the stand-in (or at the copy without one entry point) and
    // keeps it loaded while this lives.
    explicit CStandInClient(bool bComplete = true);
    ~CStandInClient();
    CStandInClient(const CStandInClient&) = delete;
    CStandInClient& operator=(const CStandInClient&) = delete;

    static const char* Path(bool bComplete);

    void SetInitResult(int32_t r) { m_fnSetInit(r); }
    std::string Dump() { return m_fnDump(); }
    std::string Log() { return m_fnLog(); }
    void ClearLog() { m_fnClear(); }
    std::string TableStep(const char* name, uint32_t step) { return m_fnStep(name, step); }
    void Inject(const char* proc, uint32_t control, uint32_t member, uint32_t prim, uint16_t valueIndex)
    {
        m_fnInject(proc, control, member, prim, valueIndex);
    }
    void Visibility(const std::vector<int32_t>& hidden, const std::vector<int32_t>& shown,
                    const std::vector<uint32_t>& formats = {});
    void Flush() { m_fnFlush(); }
    // One control as the dump shows it; empty when it is not on the surface.
    std::string Control(const char* proc, uint32_t control, uint32_t member = 0xFFFFFFFFu)
    {
        return m_fnDumpControl(proc, control, member);
    }
    // The current value of one primitive; NaN when the control or primitive is missing.
    double Current(const char* proc, uint32_t control, uint32_t member, uint32_t prim);
    uint64_t Delivered() { return m_fnDelivered(); }

private:
    void* m_pLib = nullptr;
    tEuStandIn_SetInitResult m_fnSetInit = nullptr;
    tEuStandIn_Dump m_fnDump = nullptr;
    tEuStandIn_Log m_fnLog = nullptr;
    tEuStandIn_ClearLog m_fnClear = nullptr;
    tEuStandIn_TableStep m_fnStep = nullptr;
    tEuStandIn_Inject m_fnInject = nullptr;
    tEuStandIn_Visibility m_fnVisibility = nullptr;
    tEuStandIn_Flush m_fnFlush = nullptr;
    tEuStandIn_Delivered m_fnDelivered = nullptr;
    tEuStandIn_DumpControl m_fnDumpControl = nullptr;
    tEuStandIn_Current m_fnCurrent = nullptr;
};

// A unit with a device type, a unit ID (the inventory's sort key) and n analog inputs.
std::unique_ptr<CFakeVlParams> MakeUnit(const std::wstring& devType, int unitId, uint32_t nAdChans);

// Lines of a text that contain the needle, in order.
std::vector<std::string> LinesWith(const std::string& text, const std::string& needle);

class EuConRootTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    bool Start();
    void Stop();
    CEuConMain* Main() const { return m_pRoot ? m_pRoot->Main() : nullptr; }
    // First surface channel and strip count per listed unit, in list order.
    std::vector<std::pair<uint32_t, uint32_t>> Channels() const;
    // Delivers what the stand-in has queued, then runs the main loop's posted blocks.
    void Pump();

    std::unique_ptr<CStandInClient> m_pClient;
    std::unique_ptr<CManualMainLoop> m_pLoop;
    CFakeVlInvent m_Invent;
    CFakeVlProfile m_Profile;
    std::unique_ptr<CEuConMasterImpl> m_pRoot;
};
