#pragma once
// A link on a pseudo-terminal with the small test model as its adapter factory.
#include <gtest/gtest.h>

#include "tests/unit_serial/SerialRig.h"
#include "tests/unit_serial/TestSerialModel.h"

using namespace TestSerialModel;

inline const tBytes kAnswer = {0xF0, 0x7D, 0x06, 0xF7};
inline const std::vector<tBytes> kModules = {{0, 1, 0, 4, 10}, {3, 0, 0, 1, 5}, {12, 0, 0, 2, 0}};
inline const tBytes kAfterProps = Concat({Request(5), Request(1), Request(2), Request(3)});

class CLinkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.m_Pty.Valid());
        ASSERT_EQ(m_Rig.Open(), VL_OK);
    }
    // Heartbeat, then properties: the adapter exists and the four requests went out.
    void Introduce()
    {
        m_Rig.Feed(Heartbeat());
        ASSERT_EQ(m_Rig.m_Pty.Read(9), Concat({kAnswer, Request(0)}));
        m_Rig.Feed(Properties(kModules));
        ASSERT_EQ(m_Rig.m_Pty.Read(20), kAfterProps);
        ASSERT_EQ(m_Rig.State(), ULS_SER_HEARTBEAT | ULS_SER_PROPERTIES);
    }
    std::vector<SBlock>& Blocks() { return m_Factory.m_pLast->m_vBlocks; }

    CModelFactory m_Factory;
    CSerialRig m_Rig;
};
