/*
 * Brings up emulated units, the application's inventory and the editor on a manual main loop, then
 * lets tests drive the editor and read back what the units received. StartRig must run first;
 * Connect announces a unit and pumps until the editor's model for it is enabled. Pump sets the
 * shared m_bIdle flag that the loop's hook reads, so a wait can hold back the editor's idle step.
 * Parameters are read through the unit's flat parameter table, faders are moved with synthetic Qt
 * mouse events, and frames are captured on screen, from the backing store or freshly redrawn so
 * DiffBox and IsNotBlank can compare them.
 */
#include "tests/gui_e2e/GuiE2eFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/core/net/CSockCont.h"
#include "app/core/settings/SUnitInfo.h"
#include "tests/support/EmulatedUnits.h"
#include "viewkit/draw/COffscreenContext.h"
#include "viewkit/frame/VkFrameHost.h"

#include "gui/ad/ADView.h"
#include "gui/da/DAView.h"
#include "shared/vocab/VlParamIds.h"

void GuiE2eFixture::TearDown()
{
    // The editor leaves the inventory before the inventory goes.
    Close();
    m_pInventory = nullptr;
    UnitRigTest::TearDown();
}

void GuiE2eFixture::StartRig(size_t nUnits, const char* pDevType)
{
    m_pDevType = pDevType;
    // A fatal assertion only returns from this function, so callers check HasFatalFailure before
    // going on.
    ASSERT_LE(nUnits, std::size(kE2eUnits));
    // The hook reads m_bIdle on every loop turn, so Pump with bIdle false keeps the editor from
    // running its idle step while the wait lasts.
    UseManualLoop(&m_Loop, false, [this] {
        if (m_bIdle && m_pEditor)
            m_pEditor->idle();
    });
    std::vector<SEmulatedUnit> vUnits;  // meters only when a test sends them
    for (size_t i = 0; i < nUnits; ++i)
        vUnits.push_back(
            {m_pDevType, kE2eUnits[i].serial, kE2eUnits[i].name, kE2eUnits[i].unitId, kE2eUnits[i].address});
    ASSERT_TRUE(StartUnits(vUnits));
    MakeInventory();
    m_pInventory = Invent();
    // As the main window: the editor exists before any unit connects.
    OpenEditor(
        {.real = kAllSections, .width = 900, .height = 600, .pInvent = m_pInventory, .sizeWidget = true});
    ASSERT_NE(Frame(), nullptr);
}

void GuiE2eFixture::Connect(size_t i, bool bIdle)
{
    ASSERT_TRUE(StartConnect(i));
    // Two waits in order: first the unit is ready on the rig side, then the editor's own list
    // holds an enabled model for it.
    ASSERT_TRUE(Pump([&] { return Ready(i); }, bIdle))
        << kE2eUnits[i].serial << " never became ready; " << Diagnose(i);
    // The editor hears of the ready unit through the inventory's notifications.
    ASSERT_TRUE(Pump([&] { return ModelOf(i) != nullptr && ModelOf(i)->IsEnabled(); }, bIdle))
        << kE2eUnits[i].serial << " never reached the editor";
}

void GuiE2eFixture::MicInputs(size_t i, const std::vector<uint32_t>& vChannels)
{
    // Channels are 0-based here and 1-based in the protocol word, so channel 3 sends "1,4,1".
    for (uint32_t c : vChannels)
        Sim(i).SetValue(0, "sadinpmode", "1," + std::to_string(c + 1) + ",1");
}

void GuiE2eFixture::Disconnect(size_t i)
{
    ASSERT_TRUE(CUnitRig::Disconnect(i));
}

bool GuiE2eFixture::Pump(const std::function<bool()>& cond, bool bIdle)
{
    m_bIdle = bIdle;
    const bool bHeld = Wait(cond);
    // Restored to true so the loop hook runs the idle step by default after a wait with bIdle
    // false.
    m_bIdle = true;
    return bHeld;
}

bool GuiE2eFixture::SyncUnit(size_t i)
{
    constexpr uint32_t kMarkerChannel = 7;
    m_Loop.RunPending();
    // Advancing the clock fires every pending send timer before the marker is queued, so the
    // marker goes out behind them.
    m_Loop.Advance(1.0);
    IVlParams* pParams = ParamsOf(i);
    const uint32_t nIndex = IndexOf(i, kPidPhaseInversion, kMarkerChannel);
    if (!pParams || nIndex == UINT32_MAX)
        return false;
    // The current value is flipped so the set is a real change: a current 1 sends 0, a current 0
    // sends 1; on channel 8 that gives "%sadphase,1,8,0" or "...,1".
    const float fMarker = ValueOf(i, kPidPhaseInversion, kMarkerChannel) > 0.5f ? 0.f : 1.f;
    const std::string marker =
        "%sadphase,1," + std::to_string(kMarkerChannel + 1) + "," + std::to_string(static_cast<int>(fMarker));
    // Only a marker arriving after this count ends the wait, so an earlier identical marker does
    // not.
    const size_t nBefore = ReceivedOf(i, marker).size();
    if (!ParamAccepted(pParams->SetParam(nIndex, fMarker, nullptr, 0, false, false, 0, false, false)))
        return false;
    return Pump([&] { return ReceivedOf(i, marker).size() > nBefore; });
}

void GuiE2eFixture::Settle()
{
    m_Loop.RunPending();
    if (m_pEditor)
        m_pEditor->idle();
}

CUnitMan* GuiE2eFixture::ModelOf(size_t i) const
{
    if (!m_pEditor)
        return nullptr;
    // Null when there is no editor or when no listed unit has unit i's key, as after a disconnect.
    const std::wstring key = Key(i);
    for (const GUI_UNIT_DESC& d : m_pEditor->GetUnits())
        if (d.key == key)
            return d.pUnitMan;
    return nullptr;
}

uint32_t GuiE2eFixture::IndexOf(size_t i, uint32_t nId, uint32_t nChannel)
{
    IVlParams* pParams = ParamsOf(i);
    uint32_t nIndex = UINT32_MAX;
    // UINT32_MAX stands for "not found" for every caller.
    if (!pParams || pParams->GetParamIndex(nId, nChannel, &nIndex) != PR_DONE)
        return UINT32_MAX;
    return nIndex;
}

float GuiE2eFixture::ValueOf(size_t i, uint32_t nId, uint32_t nChannel)
{
    IVlParams* pParams = ParamsOf(i);
    const uint32_t nIndex = IndexOf(i, nId, nChannel);
    // -1000 comes back unchanged when the unit or its index is missing.
    float fValue = -1000.f;
    if (pParams && nIndex != UINT32_MAX)
        pParams->GetParam(nIndex, &fValue, nullptr);
    return fValue;
}

CVlSection* GuiE2eFixture::AdSection() const
{
    // The cast yields null while the section is not a CADView.
    return m_pEditor ? dynamic_cast<CADView*>(m_pEditor->GetSection(SECTION_AD)) : nullptr;
}

CVlSection* GuiE2eFixture::DaSection() const
{
    return m_pEditor ? dynamic_cast<CDAView*>(m_pEditor->GetSection(SECTION_DA)) : nullptr;
}

std::vector<CVlStrip*> GuiE2eFixture::FaderStrips(CViewGroup* pGroup)
{
    std::vector<CVlStrip*> vOut;
    if (!pGroup)
        return vOut;
    for (const VIEW_CONTROL& control : pGroup->GetControls()) {
        CViewGroup* pChild = control.group.get();
        if (!pChild)
            continue;
        // A strip's own children are not searched; other groups are searched recursively, so
        // strips come out depth first in list order.
        if (auto* pStrip = dynamic_cast<CVlStrip*>(pChild)) {
            vOut.push_back(pStrip);
            continue;
        }
        for (CVlStrip* pInner : FaderStrips(pChild))
            vOut.push_back(pInner);
    }
    return vOut;
}

std::vector<CViewGroup*> GuiE2eFixture::StripOwners(CViewGroup* pGroup)
{
    std::vector<CViewGroup*> vOut;
    if (!pGroup)
        return vOut;
    for (const VIEW_CONTROL& control : pGroup->GetControls()) {
        CViewGroup* pChild = control.group.get();
        if (!pChild)
            continue;
        // At the first strip child the group itself is reported once and its remaining children
        // are not searched.
        if (dynamic_cast<CVlStrip*>(pChild)) {
            vOut.push_back(pGroup);
            return vOut;
        }
        for (CViewGroup* pInner : StripOwners(pChild))
            vOut.push_back(pInner);
    }
    return vOut;
}

void GuiE2eFixture::DragFader(CVlVertSlider* pFader, double dy)
{
    QWidget* pWidget = VSTGUI::GetFrameWidget(m_pEditor->getFrame());
    ASSERT_NE(pWidget, nullptr);
    ASSERT_NE(pFader, nullptr);
    const VSTGUI::CRect handle = pFader->getHandleRect();
    // The press lands on the handle's centre, e.g. handle (10, 100, 30, 120) gives (20, 110).
    const QPointF from((handle.left + handle.right) / 2, (handle.top + handle.bottom) / 2);
    const QPointF to(from.x(), from.y() + dy);
    auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
        // The button argument names the button that changed; buttons is the state held during the
        // event.
        QMouseEvent event(type, at, pWidget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(pWidget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // In steps, as a hand would.
    for (int k = 1; k <= 4; ++k)
        send(QEvent::MouseMove, QPointF(from.x(), from.y() + dy * k / 4), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

QImage GuiE2eFixture::Grab()
{
    // Settling first lets pending work and drawing land before the capture.
    Settle();
    QWidget* pWidget = m_pEditor ? VSTGUI::GetFrameWidget(m_pEditor->getFrame()) : nullptr;
    if (!pWidget)
        return QImage();
    return pWidget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage GuiE2eFixture::Backing()
{
    Settle();
    CFrame* pFrame = m_pEditor ? m_pEditor->getFrame() : nullptr;
    if (!pFrame || !pFrame->getOffscreenContext())
        return QImage();
    return VSTGUI::GetBackingImage(pFrame).convertToFormat(QImage::Format_ARGB32);
}

QImage GuiE2eFixture::FullRedraw()
{
    CFrame* pFrame = m_pEditor ? m_pEditor->getFrame() : nullptr;
    if (!pFrame)
        return QImage();
    auto pContext = VSTGUI::COffscreenContext::create(pFrame, pFrame->getWidth(), pFrame->getHeight(),
                                                      pFrame->getBackingScale());
    if (!pContext)
        return QImage();
    // Drawing the whole frame into a new context, apart from the backing store, gives the
    // reference that idle drawing is compared with.
    pFrame->drawRect(pContext, VSTGUI::CRect(0, 0, pFrame->getWidth(), pFrame->getHeight()));
    return VSTGUI::GetBitmapImage(pContext->getBitmap()).convertToFormat(QImage::Format_ARGB32);
}

QImage GuiE2eFixture::Crop(const QImage& image, CVlSection* pSection) const
{
    if (!pSection || image.isNull())
        return QImage();
    VSTGUI::CRect r;
    pSection->GetGroupSize(r);
    // Section rects are in points; at ratio 2 a section at x 100, 300 wide, spans pixels 200 to
    // 800.
    const double s = image.devicePixelRatio();
    return image.copy(QRect(static_cast<int>(r.left * s), static_cast<int>(r.top * s),
                            static_cast<int>(r.getWidth() * s), static_cast<int>(r.getHeight() * s)));
}

QRect DiffBox(const QImage& a, const QImage& b, int nTolerance)
{
    if (a.size() != b.size())
        return QRect(QPoint(0, 0), a.size().expandedTo(b.size()));
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > nTolerance || std::abs(qGreen(p) - qGreen(q)) > nTolerance ||
                std::abs(qBlue(p) - qBlue(q)) > nTolerance || std::abs(qAlpha(p) - qAlpha(q)) > nTolerance)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

bool IsNotBlank(const QImage& image)
{
    // Null images and those under 2x2 pixels count as blank.
    if (image.isNull() || image.width() < 2 || image.height() < 2)
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}
