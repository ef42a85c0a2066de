// The facade of a serial unit: unit operations go to the link, network-only ones are refused.
#include <gtest/gtest.h>

#include "tests/unit_serial/LinkFixture.h"
#include "unit/object/VlParams.h"

namespace {

using SerialFacadeTest = CLinkFixture;

TEST_F(SerialFacadeTest, RestoreDefaultsAsksTheUnitAndMarksTheRestart)
{
    // Here the unit is not introduced. RestoreDefaults still sends Request(4), and
    // ULS_SER_DOWNLOAD is the only state flag.
    IGuiParams* pGui = m_Rig.Link().VlParams();
    EXPECT_EQ(pGui->RestoreDefaults(), VL_OK);
    EXPECT_EQ(m_Rig.m_Pty.Read(5), Request(4));
    EXPECT_EQ(m_Rig.State(), ULS_SER_DOWNLOAD);
}

TEST_F(SerialFacadeTest, SynchronizeRestartsAtLinkUpKeepingNotResponding)
{
    Introduce();
    m_Rig.Feed(Frame(4, tBytes(kPresetSize, 0)));
    IGuiParams* pGui = m_Rig.Link().VlParams();
    EXPECT_EQ(pGui->RestoreDefaults(), VL_OK);
    EXPECT_EQ(m_Rig.m_Pty.Read(5), Request(4));
    m_Rig.Tick(6);
    // After six ticks the state is 0x11007. Synchronize(true) keeps the 0x10000 bit, drops the
    // rest to 0x1 and asks again with Request(0).
    ASSERT_EQ(m_Rig.State(), 0x11007u);

    EXPECT_EQ(pGui->Synchronize(true), VL_OK);
    EXPECT_EQ(m_Rig.State(), 0x10001u);
    EXPECT_EQ(m_Rig.m_Pty.Read(5), Request(0));
}

TEST_F(SerialFacadeTest, SynchronizeOfAQuietLinkOnlyAsks)
{
    IGuiParams* pGui = m_Rig.Link().VlParams();
    // On a link that has heard nothing, the state stays 0 and only Request(0) goes out.
    EXPECT_EQ(pGui->Synchronize(false), VL_OK);
    EXPECT_EQ(m_Rig.State(), 0u);
    EXPECT_EQ(m_Rig.m_Pty.Read(5), Request(0));
}

TEST_F(SerialFacadeTest, NetworkOperationsAreRefused)
{
    Introduce();
    IGuiParams* pGui = m_Rig.Link().VlParams();
    // Each network-only call returns VL_E_FAIL, there is no PPM control, and nothing is written to
    // the terminal.
    EXPECT_EQ(pGui->Restart(true), VL_E_FAIL);
    EXPECT_EQ(pGui->Reload(false), VL_E_FAIL);
    EXPECT_EQ(pGui->Identify(1), VL_E_FAIL);
    EXPECT_EQ(pGui->SetNetwork(0, true, L"", L"", L"", L""), VL_E_FAIL);
    EXPECT_EQ(pGui->FlashProgram(0, nullptr), VL_E_FAIL);
    EXPECT_EQ(m_Rig.Link().VlParams()->GetPpmCntl(), nullptr);
    EXPECT_TRUE(m_Rig.NothingSent());
}

TEST_F(SerialFacadeTest, BeforeThePropertiesTheTableIsEmpty)
{
    CVlParams* pParams = m_Rig.Link().VlParams();
    uint32_t index = 0;
    // Before the properties arrive, the table has no entries. Lookups give PR_BAD_INDEX, block ids
    // give 0, and GetPreset gives VL_E_NOTREADY.
    EXPECT_EQ(pParams->GetNumberParams(), 0u);
    EXPECT_EQ(pParams->GetParamIndex(kIdInt, 0, &index), PR_BAD_INDEX);
    EXPECT_EQ(pParams->GetBlockID(5), 0u);
    EXPECT_EQ(pParams->GetPreset(&index, nullptr), VL_E_NOTREADY);
}

}  // namespace
