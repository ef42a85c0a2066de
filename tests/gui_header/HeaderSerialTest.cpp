// A unit header over a TARVO, as the unit library makes it from the serial peer on a
// pseudo-terminal: the name the user types and what every place shows of it afterwards.
#include <array>
#include <string>

#include <QLineEdit>
#include <QTest>

#include "tests/gui_header/HeaderFixture.h"
#include "tests/support/SerialUnitRig.h"
#include "tests/support/WaitUntil.h"

namespace {

using namespace hdrtest;

class HeaderSerial : public HeaderFixture {
protected:
    void SetUp() override
    {
        CSerialSim::SConfig config;
        config.heartbeatSeconds = 0.2;
        config.unitId = 4;
        config.config = {0, 2, 2, 0, 0, 1, 1, 1, 0, 0};
        ASSERT_NO_FATAL_FAILURE(m_Serial.Start(config));
        // The unit's own name may come after "ready"; it would replace a name sent before it.
        ASSERT_TRUE(WaitUntil([&] { return HeldName() == L"TARVO"; }));
        m_Invent.AddUnit(L"T", VL_STATUS_READY, m_Serial.Params());
    }
    void TearDown() override
    {
        HeaderFixture::TearDown();
        m_Invent.RemoveUnit(L"T");
        m_Serial.Stop();
    }
    // The name in the unit's memory, up to its first zero byte.
    std::string UnitName() const
    {
        const std::array<uint8_t, 12> a = m_Serial.Sim().Name();
        const std::string s(a.begin(), a.end());
        return s.substr(0, s.find('\0'));
    }
    // The name the unit object holds.
    std::wstring HeldName() const
    {
        IVlParams* pParams = m_Serial.Params();
        uint32_t nIndex = 0;
        std::wstring text;
        float fDummy = 0;
        if (pParams->GetParamIndex(kPidUnitName, 0, &nIndex) != PR_DONE ||
            pParams->GetParam(nIndex, &fDummy, &text) != PR_DONE)
            return L"(none)";
        return text;
    }

    CSerialUnitRig m_Serial;
};

// The name field takes 12 characters, what the unit keeps; the field, its tooltip and the unit
// object then hold what the unit has.
TEST_F(HeaderSerial, LongTypedName_EveryPlaceShowsWhatTheUnitKeeps)
{
    CHeader* pHeader = MakeHeader(L"T", HM_NONE);
    CVlTextEdit* pName = pHeader->GetNameField();
    ASSERT_NE(pName, nullptr);
    DoubleClick(CentreOf(pName));
    QLineEdit* pLine = VSTGUI::GetTextEditor(Frame());
    ASSERT_NE(pLine, nullptr) << "a double click opens the name's editor";
    pLine->selectAll();
    QTest::keyClicks(pLine, "Front of House Left");
    EXPECT_EQ(pLine->text(), QStringLiteral("Front of Hou"));
    QTest::keyClick(pLine, Qt::Key_Return);

    const std::string kept = "Front of Hou";
    EXPECT_TRUE(WaitUntil([&] { return UnitName() == kept; })) << UnitName();
    EXPECT_EQ(std::string(pName->getText()), kept);
    EXPECT_EQ(pName->getTooltipText(), kept);
    EXPECT_EQ(HeldName(), L"Front of Hou");
}

}  // namespace
