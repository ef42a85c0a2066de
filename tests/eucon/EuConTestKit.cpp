#include "tests/eucon/EuConTestKit.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "eucon/strips/UnitEuMan.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/FakeUnitRows.h"

// A missing symbol records a non-fatal test failure and leaves the pointer null, so the test goes
// on with the entry points that were found.
template <class T>
static void Bind(void* pLib, T& fn, const char* name)
{
    fn = reinterpret_cast<T>(dlsym(pLib, name));
    if (!fn)
        ADD_FAILURE() << "stand-in lacks " << name;
}

const char* CStandInClient::Path(bool bComplete)
{
    return bComplete ? VELMAR_TEST_EUCON_STANDIN : VELMAR_TEST_EUCON_INCOMPLETE;
}

CStandInClient::CStandInClient(bool bComplete)
{
    // The variable is overwritten (third argument 1) before the root starts, so the root picks up
    // this path and not one left over from an earlier test.
    setenv("VELMAR_EUCON_LIBRARY", Path(bComplete), 1);
    m_pLib = dlopen(Path(bComplete), RTLD_NOW | RTLD_LOCAL);
    // When the library fails to load, every function pointer stays null and the constructor
    // returns early.
    if (!m_pLib) {
        ADD_FAILURE() << dlerror();
        return;
    }
    Bind(m_pLib, m_fnSetInit, "EuStandIn_SetInitResult");
    Bind(m_pLib, m_fnDump, "EuStandIn_Dump");
    Bind(m_pLib, m_fnLog, "EuStandIn_Log");
    Bind(m_pLib, m_fnClear, "EuStandIn_ClearLog");
    Bind(m_pLib, m_fnStep, "EuStandIn_TableStep");
    Bind(m_pLib, m_fnInject, "EuStandIn_Inject");
    Bind(m_pLib, m_fnVisibility, "EuStandIn_Visibility");
    Bind(m_pLib, m_fnFlush, "EuStandIn_Flush");
    Bind(m_pLib, m_fnDelivered, "EuStandIn_Delivered");
    Bind(m_pLib, m_fnDumpControl, "EuStandIn_DumpControl");
    Bind(m_pLib, m_fnCurrent, "EuStandIn_Current");
    // Resets the init result to 0 and empties the log, so each client starts from the same state.
    m_fnSetInit(0);
    m_fnClear();
}

CStandInClient::~CStandInClient()
{
    // The library is closed only if it was loaded, and the variable is removed so that no later
    // fixture sees this path.
    if (m_pLib)
        dlclose(m_pLib);
    unsetenv("VELMAR_EUCON_LIBRARY");
}

double CStandInClient::Current(const char* proc, uint32_t control, uint32_t member, uint32_t prim)
{
    double d = 0.0;
    // A nonzero return means the control or primitive is missing. NaN never compares equal, so an
    // EXPECT_EQ against any number fails in that case.
    if (m_fnCurrent(proc, control, member, prim, &d) != 0)
        return std::nan("");
    return d;
}

void CStandInClient::Visibility(const std::vector<int32_t>& hidden, const std::vector<int32_t>& shown,
                                const std::vector<uint32_t>& formats)
{
    // An empty formats list is passed as null. When formats is given it shares the count of shown,
    // so it must be exactly as long as shown.
    m_fnVisibility(hidden.data(), static_cast<uint32_t>(hidden.size()), shown.data(),
                   formats.empty() ? nullptr : formats.data(), static_cast<uint32_t>(shown.size()));
}

std::unique_ptr<CFakeVlParams> MakeUnit(const std::wstring& devType, int unitId, uint32_t nAdChans)
{
    auto p = std::make_unique<CFakeVlParams>();
    p->AddUnitText(kPidDeviceType, 0, devType);
    p->AddUnitRow(kPidUnitId, 0, static_cast<float>(unitId));
    // Always writes 64 presence rows. For example, nAdChans 8 sets rows 0..7 to 1 and rows 8..63
    // to 0.
    for (uint32_t n = 0; n < 64; ++n)
        p->AddUnitRow(kPidAdPresent, n, n < nAdChans ? 1.0f : 0.0f);
    return p;
}

std::vector<std::string> LinesWith(const std::string& text, const std::string& needle)
{
    std::vector<std::string> v;
    // getline splits on '\n', so a final line without a newline is still checked.
    std::istringstream is(text);
    for (std::string line; std::getline(is, line);)
        if (line.find(needle) != std::string::npos)
            v.push_back(line);
    return v;
}

void EuConRootTest::SetUp()
{
    m_pLoop = std::make_unique<CManualMainLoop>();
    m_pClient = std::make_unique<CStandInClient>();
}

void EuConRootTest::TearDown()
{
    // The root is terminated while the client library is still loaded, and the loop is released
    // last.
    Stop();
    m_pClient.reset();
    m_pLoop.reset();
}

bool EuConRootTest::Start()
{
    m_pRoot = std::make_unique<CEuConMasterImpl>();
    // The third argument to Initialize is null, and the boolean result tells the test whether the
    // start succeeded.
    return m_pRoot->Initialize(&m_Invent, &m_Profile, nullptr);
}

void EuConRootTest::Stop()
{
    if (m_pRoot) {
        m_pRoot->Terminate();
        m_pRoot.reset();
    }
}

std::vector<std::pair<uint32_t, uint32_t>> EuConRootTest::Channels() const
{
    std::vector<std::pair<uint32_t, uint32_t>> v;
    // Returns an empty list when the root is not started or has no unit list.
    if (Main() && Main()->Units())
        for (const EU_UNIT_DESC& u : *Main()->Units())
            v.emplace_back(u.man->GetAdChan(), u.man->GetNumAdChans());
    return v;
}

void EuConRootTest::Pump()
{
    // Flushing first turns the injected records into posted blocks, and RunPending then runs them.
    // In the reverse order the moves would stay queued.
    m_pClient->Flush();
    m_pLoop->RunPending();
}
