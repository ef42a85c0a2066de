#pragma once
// The rig of every GUI section test and of the benchmarks that draw the same editor: an editor
// on a shown host widget over fake units (or whatever inventory and profile a test brings),
// with the sections a test names real and the others empty, a host that records the sizes the
// editor asks for, reads of the drawn frame, and the user's mouse and keys as real Qt events
// delivered to the frame's widget. No GoogleTest here, so benchmarks can use it as it is;
// tests/support/GuiHarnessTest.h makes a fixture of it.
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/host/VstEditor.h"
#include "gui/model/UnitMan.h"
#include "gui/section/VlSection.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/support/CFakeVlParams.h"
#include "tests/support/CFakeVlProfile.h"
#include "viewkit/controls/CSlider.h"
#include "viewkit/frame/VkFrameHost.h"

// The editor's host: records every size the editor asks for and, when given a widget, sizes it
// as the main window's document view does.
class CHarnessHost : public IGuiCont {
public:
    void SetSize(uint32_t width, uint32_t height) override
    {
        m_vSizes.push_back({width, height});
        if (m_pWidget)
            m_pWidget->resize(static_cast<int>(width), static_cast<int>(height));
    }
    QWidget* m_pWidget = nullptr;
    std::vector<std::pair<uint32_t, uint32_t>> m_vSizes;
};

inline const std::vector<VL_SECTION> kAllSections = {SECTION_AD,     SECTION_DA,          SECTION_MONITOR,
                                                     SECTION_CONFIG, SECTION_CONNECTIONS, SECTION_RTPRESET};

// An editor whose named sections are the real ones; a maker may place sections of its own
// (returning null leaves the choice to the list). The other sections stay empty.
class CHarnessEditor : public CVstEditor {
public:
    using tMaker = std::function<CVlSection*(VL_SECTION, VSTGUI::CFrame*, CVstEditor*)>;

    CHarnessEditor(IGuiCont* pHost, IVlInvent* pInvent, IVlProfMan* pProf, const ProgramSettings& settings,
                   std::vector<VL_SECTION> vReal, tMaker fnMake = {})
        : CVstEditor(pHost, pInvent, pProf, settings), m_vReal(std::move(vReal)), m_fnMake(std::move(fnMake))
    {}
    template <class T>
    T* Section(VL_SECTION s) const
    {
        return dynamic_cast<T*>(GetSection(s));
    }

protected:
    CVlSection* CreateSection(VL_SECTION s, VSTGUI::CFrame* pFrame) override
    {
        if (m_fnMake)
            if (CVlSection* p = m_fnMake(s, pFrame, this))
                return p;
        if (std::find(m_vReal.begin(), m_vReal.end(), s) != m_vReal.end())
            return CVstEditor::CreateSection(s, pFrame);
        return new CVlSection(pFrame, this);
    }

private:
    std::vector<VL_SECTION> m_vReal;
    tMaker m_fnMake;
};

struct HARNESS_OPEN {
    std::vector<VL_SECTION> real{};  // the sections that are the real ones
    int width = 1200;                // of the host widget
    int height = 700;
    ProgramSettings settings{};
    CHarnessEditor::tMaker make{};
    IVlInvent* pInvent = nullptr;                   // the fake inventory when null
    IVlProfMan* pProf = nullptr;                    // the fake profile when null
    bool sizeWidget = false;                        // the host sizes the widget as the editor asks
    std::function<void(CHarnessEditor&)> before{};  // on the editor before it opens
};

class CGuiHarness {
public:
    CGuiHarness() = default;
    virtual ~CGuiHarness() { Close(); }
    CGuiHarness(const CGuiHarness&) = delete;
    CGuiHarness& operator=(const CGuiHarness&) = delete;

    // --- Units and editor ----------------------------------------------------------------------

    CFakeVlParams& AddParams(std::unique_ptr<CFakeVlParams> p, const std::wstring& key,
                             VL_STATUS status = VL_STATUS_READY)
    {
        m_vParams.push_back(std::move(p));
        m_Invent.AddUnit(key, status, m_vParams.back().get());
        return *m_vParams.back();
    }
    // A new editor on a new host widget (the open one goes first).
    CHarnessEditor& OpenEditor(const HARNESS_OPEN& o)
    {
        Close();
        m_pHostWidget = std::make_unique<QWidget>();
        m_pHostWidget->resize(o.width, o.height);
        m_pHostWidget->show();
        m_Host.m_pWidget = o.sizeWidget ? m_pHostWidget.get() : nullptr;
        m_pEditor =
            std::make_unique<CHarnessEditor>(&m_Host, o.pInvent ? o.pInvent : &m_Invent,
                                             o.pProf ? o.pProf : &m_Profile, o.settings, o.real, o.make);
        if (o.before)
            o.before(*m_pEditor);
        m_pEditor->open(m_pHostWidget.get());
        return *m_pEditor;
    }
    // The editor and its widget go; the units stay.
    void Close()
    {
        m_pEditor.reset();
        m_Host.m_pWidget = nullptr;
        m_pHostWidget.reset();
        QApplication::processEvents();
    }

    CHarnessEditor& Editor() const { return *m_pEditor; }
    VSTGUI::CFrame* Frame() const { return m_pEditor->getFrame(); }
    QWidget* Widget() const { return VSTGUI::GetFrameWidget(Frame()); }
    bool OnFrame(const VSTGUI::CView* pView) const { return pView && Frame() && Frame()->isChild(pView); }
    CUnitMan* Model(const std::wstring& key) const
    {
        for (const auto& d : m_pEditor->GetUnits())
            if (d.key == key)
                return d.pUnitMan;
        return nullptr;
    }

    // --- What the frame shows ------------------------------------------------------------------

    // The whole frame drawn anew into its backing image; false without one.
    bool Render()
    {
        if (!Frame() || !Frame()->getOffscreenContext())
            return false;
        Frame()->invalid();
        Frame()->idle();
        return true;
    }
    // Only what changed drawn, as the editor's idle step does; false without a backing image.
    bool Idle()
    {
        if (!Frame() || !Frame()->getOffscreenContext())
            return false;
        Frame()->idle();
        return true;
    }
    QImage Image() const { return VSTGUI::GetBackingImage(Frame()); }
    // The pixel at a frame point as last drawn.
    QColor Pixel(double x, double y) const
    {
        const QImage img = Image();
        const double s = img.devicePixelRatio();
        return img.pixelColor(static_cast<int>(x * s), static_cast<int>(y * s));
    }
    // The same after drawing the whole frame.
    QColor DrawnPixel(double x, double y)
    {
        Render();
        return Pixel(x, y);
    }
    // Pixels of the rectangle brighter than the threshold in every channel.
    int BrightPixels(const VSTGUI::CRect& r, int nThreshold) const
    {
        const QImage img = Image();
        const double s = img.devicePixelRatio();
        int n = 0;
        for (int y = static_cast<int>(r.top * s); y < static_cast<int>(r.bottom * s); ++y)
            for (int x = static_cast<int>(r.left * s); x < static_cast<int>(r.right * s); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.red() > nThreshold && c.green() > nThreshold && c.blue() > nThreshold ? 1 : 0;
            }
        return n;
    }
    // The frame's image as a PNG in a folder; false when it could not be written as drawn.
    bool SaveShot(const QString& dir, const char* pName) const
    {
        const QImage img = Image();
        if (img.isNull() || !QDir().mkpath(dir))
            return false;
        const QString path = QDir(dir).filePath(QString::fromUtf8(pName));
        QFile::remove(path);
        return img.save(path, "PNG") && QImage(path).size() == img.size();
    }

    // --- The user's mouse and keys, as Qt events on the frame's widget ---------------------------

    static QPoint At(const VSTGUI::CPoint& p) { return QPoint(static_cast<int>(p.x), static_cast<int>(p.y)); }
    static QPoint CentreOf(const VSTGUI::CView* pView) { return At(pView->getViewSize().getCenter()); }
    // The user chooses a slider for the wheel: a click on its handle gives it the focus.
    void ChooseSlider(const VSTGUI::CSlider* pSlider) { Click(At(pSlider->getHandleRect().getCenter())); }
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(Widget(), button, mods, at);
    }
    void DoubleClick(QPoint at) { QTest::mouseDClick(Widget(), Qt::LeftButton, Qt::NoModifier, at); }
    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(Widget(), button, mods, at);
    }
    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseRelease(Widget(), button, mods, at);
    }
    // The pointer moves to a point, with the buttons held.
    void Move(QPoint at, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(Widget()->mapToGlobal(at)), Qt::NoButton,
                         held, mods);
        QApplication::sendEvent(Widget(), &move);
    }
    // Press at one point, move to another in steps, release there; the keys held throughout.
    void Drag(QPoint from, QPoint to, int nSteps = 4, Qt::KeyboardModifiers mods = Qt::NoModifier,
              Qt::MouseButton button = Qt::LeftButton)
    {
        Press(from, button, mods);
        for (int k = 1; k <= nSteps; ++k)
            Move(from + (to - from) * k / nSteps, button, mods);
        Release(to, button, mods);
    }
    // One wheel notch (120 eighths of a degree per step) at a point; positive turns away from
    // the user. False when the widget did not take it.
    bool Wheel(QPoint at, int nSteps, Qt::KeyboardModifiers mods = Qt::NoModifier, bool bHorizontal = false)
    {
        const QPoint delta = bHorizontal ? QPoint(120 * nSteps, 0) : QPoint(0, 120 * nSteps);
        QWheelEvent wheel(QPointF(at), QPointF(Widget()->mapToGlobal(at)), QPoint(), delta, Qt::NoButton,
                          mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Widget(), &wheel);
        return wheel.isAccepted();
    }
    // Opens the line editor of a text field by its tab place, types, and ends with the key (or by
    // moving the focus away when nKey is 0). False when no line editor opened.
    bool TypeAt(CVlTextEdit* pField, uint32_t nRow, uint32_t nCol, const char* pText, int nKey)
    {
        pField->SetFocus(nRow, nCol, true);
        QLineEdit* pLine = VSTGUI::GetTextEditor(Frame());
        if (!pLine)
            return false;
        pLine->clear();
        QTest::keyClicks(pLine, pText);
        if (nKey)
            QTest::keyClick(pLine, static_cast<Qt::Key>(nKey));
        else
            Frame()->setFocusView(nullptr);
        return true;
    }

    // --- What the units were told -----------------------------------------------------------------

    // The writes a fake unit took since its last clear, as (index, value).
    static std::vector<std::pair<uint32_t, float>> Writes(const CFakeVlParams& p)
    {
        std::vector<std::pair<uint32_t, float>> v;
        for (const auto& c : p.m_vSetCalls)
            v.emplace_back(c.index, c.value);
        return v;
    }
    std::vector<std::pair<uint32_t, float>> Writes(size_t nUnit = 0) const
    {
        return Writes(*m_vParams.at(nUnit));
    }
    void ClearWrites()
    {
        for (auto& p : m_vParams)
            p->m_vSetCalls.clear();
    }

    std::vector<std::unique_ptr<CFakeVlParams>> m_vParams;
    CFakeVlInvent m_Invent;
    CFakeVlProfile m_Profile;
    CHarnessHost m_Host;
    std::unique_ptr<QWidget> m_pHostWidget;
    std::unique_ptr<CHarnessEditor> m_pEditor;
};
