#pragma once
// An older-family unit as the unit library makes it from the serial peer on a pseudo-terminal:
// the peer (its link in a folder of its own), the unit's objects over the port, and the link
// state they report. For the tests that link the unit library and the serial peer.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "shared/VlLibraries.h"
#include "shared/VlUnit.h"
#include "tests/peers/serialsim/CSerialSim.h"
#include "tests/support/WaitUntil.h"

class CSerialUnitRig : private IDataCallback {
public:
    CSerialUnitRig() = default;
    CSerialUnitRig(const CSerialUnitRig&) = delete;
    CSerialUnitRig& operator=(const CSerialUnitRig&) = delete;
    ~CSerialUnitRig() { Stop(); }

    // Starts the peer and opens the unit over its port; the test fails unless the unit becomes
    // ready.
    void Start(CSerialSim::SConfig config)
    {
        m_Dir = std::filesystem::temp_directory_path() /
                ("vlserial-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Dir);
        config.linkPath = (m_Dir / "ttyTarvo").string();
        m_pSim = std::make_unique<CSerialSim>(config);
        ASSERT_TRUE(m_pSim->Start());
        m_pUnit.reset(VlUnitMain(false, L""));
        ASSERT_NE(m_pUnit, nullptr);
        ASSERT_EQ(m_pUnit->m_pDataCom->SetDataCallback(this), VL_OK);
        const std::string path = m_pSim->Path();
        m_Port.path.assign(path.begin(), path.end());
        m_Port.available = 1;
        ASSERT_EQ(m_pUnit->m_pComControl->OpenPort(&m_Port, nullptr), VL_OK);
        ASSERT_TRUE(WaitUntil([&] { return m_nState == ULS_READY; })) << "state " << m_nState;
    }
    // The unit goes first, then the peer.
    void Stop()
    {
        m_pUnit.reset();
        m_pSim.reset();
        if (!m_Dir.empty())
            std::filesystem::remove_all(m_Dir);
        m_Dir.clear();
    }

    CSerialSim& Sim() const { return *m_pSim; }
    IVlParams* Params() const { return m_pUnit ? m_pUnit->m_pVlParams : nullptr; }

private:
    tVlResult StateChanged(UNIT_LINK_STATE state) override
    {
        m_nState = state;
        return VL_OK;
    }

    std::filesystem::path m_Dir;
    std::unique_ptr<CSerialSim> m_pSim;
    std::unique_ptr<CUnitMaster> m_pUnit;
    UNIT_LINK_STATE m_nState = 0;
    SComCont m_Port;
};
