// The recorded start-up and teardown of the main object over the stand-in client.
#include "eucon/core/ExProcessorSystem.h"
#include "tests/eucon/EuConTestKit.h"

namespace {

TEST_F(EuConRootTest, StartUpPublishesTheNodeTablesAndSystemProcessorAndTeardownRemovesThem)
{
    // Start-up order: the client is initialised, then the node is frozen while the tables and
    // System processor are added, thawed, and only then registered.
    ASSERT_TRUE(Start());
    EXPECT_EQ(m_pClient->Log(),
              "Initialize 2 32 -> 0\n"
              "Freeze node -\n"
              "AddTable VlSwitch type=0 steps=2\n"
              "AddTable VlGainTable type=0 steps=901\n"
              "AddTable VlGainTableEmpty type=0 steps=901\n"
              "AddTable VlMixGainTable type=1 steps=1121\n"
              "AddTable VlPanTable type=1 steps=201\n"
              "RegisterProcessor System\n"
              "Thaw node Velmar\n"
              "RegisterNode Velmar\n");
    EXPECT_EQ(m_pClient->Dump(),
              "node pid=\"Velmar\" a1=\"Velmar\" a5=\"Velmar\" a95=3\n"
              "  processor pid=\"System\" a5=\"System\" a17=7\n"
              "    switch id=0 a35=24\n"
              "      primitive 0 type=0 steps=2 values=0,1 mode=3\n"
              "table \"VlGainTable\" type=0 steps=901\n"
              "table \"VlGainTableEmpty\" type=0 steps=901\n"
              "table \"VlMixGainTable\" type=1 steps=1121\n"
              "table \"VlPanTable\" type=1 steps=201\n"
              "table \"VlSwitch\" type=0 steps=2\n");

    // Cleared so the next expectation covers only Stop, which undoes start-up in reverse:
    // processor before tables, node last, then Destroy.
    m_pClient->ClearLog();
    Stop();
    EXPECT_EQ(m_pClient->Log(),
              "Freeze node Velmar\n"
              "UnregisterProcessor System\n"
              "RemoveTable VlSwitch\n"
              "RemoveTable VlGainTable\n"
              "RemoveTable VlGainTableEmpty\n"
              "RemoveTable VlMixGainTable\n"
              "RemoveTable VlPanTable\n"
              "UnregisterNode Velmar\n"
              "Destroy\n");
}

TEST_F(EuConRootTest, MonitorPartFollowsStartMonAndFreezeRequests)
{
    ASSERT_TRUE(Start());
    // With the monitor not enabled in the profile, Start creates neither the monitor processor nor
    // the mix manager.
    EXPECT_EQ(Main()->MonitorProcessor(), nullptr);
    EXPECT_EQ(Main()->MixManager(), nullptr);

    m_pClient->ClearLog();
    // The monitor processor has no name: the stand-in calls it by its type (attribute 17).
    EXPECT_TRUE(m_pRoot->StartMon(true));
    EXPECT_EQ(m_pClient->Log(),
              "Freeze node Velmar\n"
              "RegisterProcessor a17=2\n"
              "RegisterProcessor Monitors\n"
              "SyncNode Velmar\n"
              "Refresh Velmar\n"
              "Thaw node Velmar\n");

    m_pClient->ClearLog();
    EXPECT_FALSE(m_pRoot->FreezeMon(true));
    EXPECT_FALSE(m_pRoot->FreezeMon(true));
    // Two identical freeze requests give a single Freeze line.
    EXPECT_EQ(m_pClient->Log(), "Freeze processor a17=2\n");

    // Frozen node: the request is ignored.
    EXPECT_FALSE(m_pRoot->FreezeNode(true));
    m_pClient->ClearLog();
    // While the node is frozen, unfreezing the monitor returns true but writes nothing.
    EXPECT_TRUE(m_pRoot->FreezeMon(false));
    EXPECT_EQ(m_pClient->Log(), "");
    EXPECT_TRUE(m_pRoot->FreezeNode(false));
    // A repeated thaw of the node returns false.
    EXPECT_FALSE(m_pRoot->FreezeNode(false));

    m_pClient->ClearLog();
    // Stopping the monitor mirrors starting it, and the monitor processor pointer is cleared
    // again.
    EXPECT_TRUE(m_pRoot->StartMon(false));
    EXPECT_EQ(m_pClient->Log(),
              "Freeze node Velmar\n"
              "UnregisterProcessor a17=2\n"
              "UnregisterProcessor Monitors\n"
              "SyncNode Velmar\n"
              "Refresh Velmar\n"
              "Thaw node Velmar\n");
    EXPECT_EQ(Main()->MonitorProcessor(), nullptr);
}

TEST_F(EuConRootTest, MonitorEnabledAtStartUpIsPublishedBeforeTheNodeRegisters)
{
    // Enabled before Start, so the monitor's two processors are registered after System and before
    // RegisterNode.
    m_Profile.EnableMonitor(0, true, false);
    ASSERT_TRUE(Start());
    ASSERT_NE(Main()->MonitorProcessor(), nullptr);
    const auto lines = LinesWith(m_pClient->Log(), "Register");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "RegisterProcessor a17=2");
    EXPECT_EQ(lines[2], "RegisterProcessor Monitors");
    EXPECT_EQ(lines[3], "RegisterNode Velmar");
}

TEST_F(EuConRootTest, OptionAltIsReadFromTheSwitchAndQueuesNothing)
{
    ASSERT_TRUE(Start());
    ExProcessorSystem* pSys = Main()->SystemProcessor();
    EXPECT_FALSE(pSys->GetOptionAlt());
    // Value index 1 on the System switch, with no member. RunPending returning 0 shows nothing was
    // queued, so GetOptionAlt reflects the switch as soon as the client flushes.
    m_pClient->Inject("System", 0, 0xFFFFFFFFu, 0, 1);
    m_pClient->Flush();
    EXPECT_EQ(m_pLoop->RunPending(), 0u);
    EXPECT_TRUE(pSys->GetOptionAlt());
    m_pClient->Inject("System", 0, 0xFFFFFFFFu, 0, 0);
    m_pClient->Flush();
    EXPECT_FALSE(pSys->GetOptionAlt());
}

}  // namespace
