// Renders the detail matrix of an emulated unit, with a few cross points made by clicks the
// unit answered, labels the unit took, and the pointer resting on a cell (cross-hair and
// tooltip), and writes it as a PNG for people to look at.
#include <QDir>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <string>

#include "shared/vocab/VlParamIds.h"
#include "tests/gui_e2e/GuiE2eFixture.h"
#include "tests/gui_matrix/MatHost.h"
#include "viewkit/frame/VkFrameHost.h"

namespace {

class MatrixShot : public GuiE2eFixture {
protected:
    // The detail of analog outputs against analog inputs.
    CMatDet* Detail() const { return MatDetail(*m_pEditor, 1, 0); }
    // The detail once its tables hold channels of both chosen interfaces.
    bool TablesReady(uint32_t nDest, uint32_t nSrc)
    {
        m_pEditor->TimerTick();
        CMatDet* pDet = Detail();
        return pDet && pDet->Tables().DestCount(nDest) > 0 && pDet->Tables().SrcCount(nSrc) > 0;
    }
    QPoint CellPoint(int c, int r) const
    {
        const VSTGUI::CRect v = Detail()->GetGrid()->GetMatrix()->getViewSize();
        return QPoint(static_cast<int>(v.left) + 20 * c + 10, static_cast<int>(v.top) + 20 * r + 10);
    }
    static void Write(const QImage& image, const char* pName)
    {
        ASSERT_TRUE(IsNotBlank(image)) << pName;
        const QString dir = QStringLiteral(VELMAR_SCREENSHOT_DIR);
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString path = QDir(dir).filePath(QString::fromUtf8(pName));
        ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
        EXPECT_EQ(QImage(path).size(), image.size());
    }
    void SetLabel(uint32_t nId, uint32_t nChannel, const wchar_t* pText)
    {
        std::wstring text = pText;
        IVlParams* p = ParamsOf(0);
        p->SetParam(IndexOf(0, nId, nChannel), 0, &text, 0, false, false, 0, false, false);
    }
};

TEST_F(MatrixShot, DetailOfAnEmulatedUnit)
{
    StartRig(1);
    ASSERT_FALSE(HasFatalFailure());
    Connect(0);
    ASSERT_FALSE(HasFatalFailure());
    // Analog inputs against analog outputs.
    ASSERT_TRUE(Pump([&] { return TablesReady(1, 0); })) << "no matrix tables; " << Diagnose(0);
    CMatDet* pDet = Detail();
    Settle();
    ASSERT_NE(pDet, nullptr);
    ASSERT_TRUE(pDet->IsShown());
    CMatrix* pGrid = pDet->GetGrid()->GetMatrix();
    const int nColumns = pGrid->GetState().size.x;
    const int nRows = pGrid->GetState().size.y;
    ASSERT_GT(nColumns, 2);
    ASSERT_GT(nRows, 2);

    // Labels for the first input and output, as the user would type them.
    uint32_t* pChannels = pDet->Tables().SrcChannels(0);
    uint32_t nFirstOut = 0;
    MatParamChannel(ParamsOf(0), pDet->Tables().DestXPoints(1)[0], &nFirstOut);
    SetLabel(kPidInputLabel, pChannels[0] - 1, L"Vox");
    SetLabel(kPidOutputLabel, nFirstOut, L"Mon L");

    // A diagonal of three cross points by clicks; each shows once the unit answered.
    QWidget* pWidget = VSTGUI::GetFrameWidget(m_pEditor->getFrame());
    for (int k = 0; k < 3; ++k)
        QTest::mouseClick(pWidget, Qt::LeftButton, Qt::NoModifier, CellPoint(k, k));
    ASSERT_TRUE(Pump([&] {
        return pGrid->GetState().Get(0, 0) && pGrid->GetState().Get(1, 1) && pGrid->GetState().Get(2, 2);
    })) << Diagnose(0);
    ASSERT_TRUE(Pump([&] { return pDet->GetSrcBlock()->GetStrip(0)->GetBack()->GetLabel() == "Vox"; }));

    // The pointer rests on a cell.
    const QPoint at = CellPoint(2, 1);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(pWidget->mapToGlobal(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &move);
    EXPECT_EQ(pGrid->GetToolTipText().rfind("Input 2\nOutput 3", 0), 0u) << pGrid->GetToolTipText();

    Write(Grab(), "matrix-detail.png");

    // The unit's largest pair, scrolled a little: scroll bars and several groups show.
    uint32_t nDest = 0, nSrc = 0;
    CMatTables& t = pDet->Tables();
    for (uint32_t j = 0; j < t.GetNumDest(); ++j)
        nDest = t.DestCount(j) > t.DestCount(nDest) ? j : nDest;
    for (uint32_t i = 0; i < t.GetNumSrc(); ++i)
        nSrc = t.SrcCount(i) > t.SrcCount(nSrc) ? i : nSrc;
    // A click on the pair's element in the overview moves the open detail there.
    const VSTGUI::CPoint elem = MatOverview(*m_pEditor)->GetElem(nSrc, nDest)->getViewSize().getCenter();
    QTest::mouseClick(pWidget, Qt::LeftButton, Qt::NoModifier,
                      QPoint(static_cast<int>(elem.x), static_cast<int>(elem.y)));
    Settle();
    ASSERT_EQ(pDet->GetDestIf(), nDest);
    ASSERT_EQ(pDet->GetSrcIf(), nSrc);
    if (CVlHorSlider* pBar = pDet->GetGrid()->GetHorizontalBar()) {
        pBar->setValueRaw(pBar->getMax() / 2);
        pDet->GetGrid()->valueChanged(pBar);
    }
    Write(Grab(), "matrix-detail-large.png");
}

// Two emulated units side by side, the first with the detail of its analog pair open: a click
// on a cell sends the cross point, and the unit's report marks the cell and the thumbnail.
TEST_F(MatrixShot, ConnectionsSectionOfTwoUnits)
{
    StartRig(2);
    ASSERT_FALSE(HasFatalFailure());
    Connect(0);
    Connect(1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Pump([&] { return MatOverview(*m_pEditor, 1) && TablesReady(1, 0); })) << Diagnose(0);
    CMatDet* pDet = Detail();
    Settle();
    ASSERT_NE(pDet, nullptr);
    ASSERT_TRUE(pDet->IsShown());
    CMatrix* pGrid = pDet->GetGrid()->GetMatrix();
    QWidget* pWidget = VSTGUI::GetFrameWidget(m_pEditor->getFrame());
    const bool bWasSet = pGrid->GetState().Get(1, 0);
    QTest::mouseClick(pWidget, Qt::LeftButton, Qt::NoModifier, CellPoint(1, 0));
    ASSERT_TRUE(Pump([&] { return pGrid->GetState().Get(1, 0) != bWasSet; })) << Diagnose(0);
    Settle();
    // Output 2 of the analog outputs in thumbnail column 1 (or its band), input 1 in row 0.
    CMatElem* pElem = MatOverview(*m_pEditor)->GetElem(0, 1);
    ASSERT_NE(pElem, nullptr);
    uint32_t nCol = 0, nRow = 0;
    ASSERT_EQ(pElem->ThumbCell(1, &nCol, &nRow), !bWasSet);
    const QImage shot = Grab();
    if (!bWasSet) {
        const VSTGUI::CRect e = pElem->getViewSize();
        const double s = shot.devicePixelRatio();
        const QColor c = shot.pixelColor(static_cast<int>((e.left + 2 + 3 * nCol + 1.5) * s),
                                         static_cast<int>((e.top + 2 + 3 * nRow + 1.5) * s));
        EXPECT_EQ(c, QColor(0, 0, 255)) << c.name().toStdString();
    }
    VSTGUI::CRect sec;
    MatSection(*m_pEditor)->GetGroupSize(sec);
    const double s = shot.devicePixelRatio();
    Write(shot.copy(QRect(static_cast<int>(sec.left * s), static_cast<int>(sec.top * s),
                          static_cast<int>(sec.getWidth() * s), static_cast<int>(sec.getHeight() * s))),
          "connections-section.png");
}

}  // namespace
