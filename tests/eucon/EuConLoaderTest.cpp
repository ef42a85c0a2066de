// Loading the client library: a library that is missing or incomplete keeps EuCon off without
// leaving anything behind; a client that reports it runs already is used like a fresh one.
#include <cstdlib>

#include "platform/eucon/EuConSdk.h"
#include "platform/log/VlSysLog.h"
#include "tests/eucon/EuConTestKit.h"

namespace {

TEST(EuConLoader, MissingLibraryGives46AndTheRootStaysOff)
{
    CManualMainLoop loop;
    setenv("VELMAR_EUCON_LIBRARY", "/nonexistent/libEuCon2.so", 1);
    CFakeVlInvent invent;
    CFakeVlProfile profile;

    tERR result = 0;
    {
        CEuConMain main(&invent, &profile, nullptr, result);
        EXPECT_EQ(result, EU_ERR_NOT_LOADABLE);
        EXPECT_EQ(main.Node(), nullptr);
        EXPECT_EQ(main.Units(), nullptr);
        EXPECT_EQ(main.StatusChanged(L"x", VL_STATUS_READY), 0x80070005u);
        INVENT_DESC d;
        EXPECT_EQ(main.InventoryChanged(1, &d), 0x80070005u);
    }
    EXPECT_FALSE(EuConManager::IsLoaded());
    EXPECT_EQ(invent.m_Callbacks.Count(), 0u);

    CEuConMasterImpl root;
    EXPECT_FALSE(root.Initialize(&invent, &profile, nullptr));
    EXPECT_TRUE(root.FreezeNode(true));
    EXPECT_TRUE(root.StartMon(true));
    EXPECT_TRUE(root.Terminate());
    EXPECT_TRUE(root.Terminate());
    EXPECT_FALSE(root.StartMon(true));
    EXPECT_FALSE(root.FreezeMon(true));
    EXPECT_TRUE(root.FreezeNode(true));
    unsetenv("VELMAR_EUCON_LIBRARY");
}

// A library that is there but lacks an entry point of the binding is said so, once per run of
// the program however often EuCon is switched on, and named in the system report's text.
TEST(EuConLoader, MissingEntryPointGives47StartsNothingAndIsSaidOnce)
{
    static bool s_bFirstInThisRun = true;  // the log line comes once per process
    CManualMainLoop loop;
    CCapturedLog log;
    CStandInClient client(false);
    CFakeVlInvent invent;
    CFakeVlProfile profile;
    for (int attempt = 0; attempt < 2; ++attempt) {
        tERR result = 0;
        CEuConMain main(&invent, &profile, nullptr, result);
        EXPECT_EQ(result, EU_ERR_MISSING_ENTRY);
        EXPECT_EQ(main.Node(), nullptr);
    }
    EXPECT_EQ(client.Log(), "");
    EXPECT_FALSE(EuConManager::IsLoaded());

    const std::string sPath = CStandInClient::Path(false);
    const std::string sProblem = EuConManager::ClientProblem();
    EXPECT_EQ(sProblem.rfind(sPath + " lacks EuCon2_WriterClose: ", 0), 0u) << sProblem;
    EXPECT_NE(sProblem.find("platform/eucon/EuConAbi.h"), std::string::npos) << sProblem;
    EXPECT_EQ(log.Lines(), s_bFirstInThisRun ? std::vector<std::string>{"EuCon stays off: " + sProblem + "."}
                                             : std::vector<std::string>{});
    s_bFirstInThisRun = false;
    // A complete library, or none at all, leaves nothing to say.
    setenv("VELMAR_EUCON_LIBRARY", CStandInClient::Path(true), 1);
    EXPECT_EQ(EuConManager::ClientProblem(), "");
    setenv("VELMAR_EUCON_LIBRARY", "/nonexistent/libEuCon2.so", 1);
    EXPECT_EQ(EuConManager::ClientProblem(), "");
}

TEST(EuConLoader, NullInventoryCreatesNothing)
{
    CManualMainLoop loop;
    CStandInClient client;
    CEuConMasterImpl root;
    EXPECT_FALSE(root.Initialize(nullptr, nullptr, nullptr));
    EXPECT_EQ(root.Main(), nullptr);
    EXPECT_EQ(client.Log(), "");
}

// What the client's start result does to the start-up.
struct SStartCase {
    int32_t clientResult;
    bool initialised;
    bool nodeRegistered;
};

class EuConStartResult : public EuConRootTest, public ::testing::WithParamInterface<SStartCase> {};

TEST_P(EuConStartResult, OnlyZeroAndThreeGoOn)
{
    const SStartCase c = GetParam();
    m_pClient->SetInitResult(c.clientResult);
    EXPECT_EQ(Start(), c.initialised);
    EXPECT_EQ(m_pClient->Dump().find("node pid=\"Velmar\"") != std::string::npos, c.nodeRegistered);
    EXPECT_EQ(m_Invent.m_Callbacks.Count(), c.nodeRegistered ? 1u : 0u);
    Stop();
    const std::string log = m_pClient->Log();
    EXPECT_EQ(log.substr(log.size() - 8), "Destroy\n");
    EXPECT_EQ(m_pClient->Dump(), "");
    EXPECT_EQ(m_Invent.m_Callbacks.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Results, EuConStartResult,
                         ::testing::Values(SStartCase{0, true, true}, SStartCase{3, true, true},
                                           SStartCase{5, false, false}, SStartCase{46, false, false}));

}  // namespace
