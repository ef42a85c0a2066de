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

namespace {

std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

}  // namespace

void GuiE2eFixture::TearDown()
{
    // The editor leaves the inventory before the inventory goes; the units go before the
    // emulator stops answering.
    Close();
    if (m_pInventory) {
        for (uint32_t i = 0; i < m_pInventory->GetNumDevices(); ++i)
            m_pInventory->RemoveUnit(nullptr, m_pInventory->GetDeviceByIndex(i));
        m_Loop.RunPending();
    }
    m_pInventory.reset();
    m_Loop.RunPending();
    for (auto& pSim : m_vSims)
        pSim->Stop();
}

void GuiE2eFixture::StartRig(size_t nUnits, const char* pDevType)
{
    m_pDevType = pDevType;
    ASSERT_LE(nUnits, std::size(kE2eUnits));
    std::vector<SEmulatedUnit> vUnits;  // meters only when a test sends them
    for (size_t i = 0; i < nUnits; ++i)
        vUnits.push_back(
            {m_pDevType, kE2eUnits[i].serial, kE2eUnits[i].name, kE2eUnits[i].unitId, kE2eUnits[i].address});
    ASSERT_TRUE(StartEmulatedUnits(vUnits, &m_vSims, &m_Settings));
    m_pInventory = std::make_unique<CInventoryMaster>([] {}, [](bool) {}, m_Settings);
    // As the main window: the editor exists before any unit connects.
    OpenEditor({.real = kAllSections,
                .width = 900,
                .height = 600,
                .pInvent = m_pInventory.get(),
                .sizeWidget = true});
    ASSERT_NE(Frame(), nullptr);
}

void GuiE2eFixture::Connect(size_t i, bool bIdle)
{
    const SE2eUnit& unit = kE2eUnits[i];
    SDevInfo reply;
    reply.serial = Wide(unit.serial);
    reply.protocol = 1;
    reply.devType = Wide(m_pDevType);
    reply.address = Wide(unit.address);
    reply.unitId = static_cast<int32_t>(unit.unitId);
    reply.unitName = Wide(unit.name);
    ASSERT_EQ(m_pInventory->UpdateDevice(&reply), VL_OK);
    ASSERT_EQ(m_pInventory->AddUnit(nullptr, m_pInventory->FindDevInfo(reply.serial)), VL_OK);
    ASSERT_TRUE(Pump([&] { return IsReady(i); }, bIdle))
        << unit.serial << " never became ready; " << Diagnose(i);
    // The editor hears of the ready unit through the inventory's notifications.
    ASSERT_TRUE(Pump([&] { return ModelOf(i) != nullptr && ModelOf(i)->IsEnabled(); }, bIdle))
        << unit.serial << " never reached the editor";
}

void GuiE2eFixture::MicInputs(size_t i, const std::vector<uint32_t>& vChannels)
{
    for (uint32_t c : vChannels)
        Sim(i).SetValue(0, "sadinpmode", "1," + std::to_string(c + 1) + ",1");
}

void GuiE2eFixture::Disconnect(size_t i)
{
    SDevInfo* pDevice = m_pInventory->FindDevInfo(Wide(kE2eUnits[i].serial));
    ASSERT_NE(pDevice, nullptr);
    ASSERT_EQ(m_pInventory->RemoveUnit(nullptr, pDevice), VL_OK);
}

bool GuiE2eFixture::Pump(const std::function<bool()>& cond, bool bIdle)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::seconds(30);
    auto last = Clock::now();
    for (;;) {
        if (cond())
            return true;
        if (Clock::now() > end)
            return false;
        size_t nRan = m_Loop.RunPending();
        // The core's timers (coalesced sends, probes) follow the time that really passed, as in
        // the program.
        const auto now = Clock::now();
        const double dElapsed = std::chrono::duration<double>(now - last).count();
        if (dElapsed >= 0.001) {
            m_Loop.Advance(std::min(dElapsed, 0.1));
            last = now;
            ++nRan;
        }
        if (bIdle && m_pEditor)
            m_pEditor->idle();
        QApplication::processEvents();
        if (nRan == 0)
            std::this_thread::yield();
    }
}

bool GuiE2eFixture::SyncUnit(size_t i)
{
    constexpr uint32_t kMarkerChannel = 7;
    m_Loop.RunPending();
    m_Loop.Advance(1.0);
    IVlParams* pParams = ParamsOf(i);
    const uint32_t nIndex = IndexOf(i, kPidPhaseInversion, kMarkerChannel);
    if (!pParams || nIndex == UINT32_MAX)
        return false;
    const float fMarker = ValueOf(i, kPidPhaseInversion, kMarkerChannel) > 0.5f ? 0.f : 1.f;
    const std::string marker =
        "%sadphase,1," + std::to_string(kMarkerChannel + 1) + "," + std::to_string(static_cast<int>(fMarker));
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

bool GuiE2eFixture::IsReady(size_t i)
{
    SDevInfo* pDevice = m_pInventory ? m_pInventory->FindDevInfo(Wide(kE2eUnits[i].serial)) : nullptr;
    if (!pDevice || !pDevice->connection)
        return false;
    SUnitInfo* pInfo = pDevice->connection->GetUnitInfo();
    return pInfo && pInfo->pVlParams && pInfo->nLinkState == ULS_READY;
}

IVlParams* GuiE2eFixture::ParamsOf(size_t i)
{
    SDevInfo* pDevice = m_pInventory ? m_pInventory->FindDevInfo(Wide(kE2eUnits[i].serial)) : nullptr;
    if (!pDevice || !pDevice->connection || !pDevice->connection->GetUnitInfo())
        return nullptr;
    return pDevice->connection->GetUnitInfo()->pVlParams;
}

CUnitMan* GuiE2eFixture::ModelOf(size_t i) const
{
    if (!m_pEditor)
        return nullptr;
    const std::wstring key = Wide(kE2eUnits[i].serial);
    for (const GUI_UNIT_DESC& d : m_pEditor->GetUnits())
        if (d.key == key)
            return d.pUnitMan;
    return nullptr;
}

uint32_t GuiE2eFixture::IndexOf(size_t i, uint32_t nId, uint32_t nChannel)
{
    IVlParams* pParams = ParamsOf(i);
    uint32_t nIndex = UINT32_MAX;
    if (!pParams || pParams->GetParamIndex(nId, nChannel, &nIndex) != PR_DONE)
        return UINT32_MAX;
    return nIndex;
}

float GuiE2eFixture::ValueOf(size_t i, uint32_t nId, uint32_t nChannel)
{
    IVlParams* pParams = ParamsOf(i);
    const uint32_t nIndex = IndexOf(i, nId, nChannel);
    float fValue = -1000.f;
    if (pParams && nIndex != UINT32_MAX)
        pParams->GetParam(nIndex, &fValue, nullptr);
    return fValue;
}

std::string GuiE2eFixture::Diagnose(size_t i) const
{
    const CUnitSim& sim = *m_vSims.at(i);
    std::string s = "connections " + std::to_string(sim.GetConnectionCount(0)) + ", received:";
    const std::vector<SUnitSimReceived> v = sim.GetReceived(0);
    const size_t nFirst = v.size() > 12 ? v.size() - 12 : 0;
    for (size_t k = nFirst; k < v.size(); ++k)
        s += " [" + v[k].text.substr(0, 48) + "]";
    return s + " (" + std::to_string(v.size()) + ")";
}

std::vector<std::string> GuiE2eFixture::ReceivedOf(size_t i, const std::string& prefix) const
{
    std::vector<std::string> vOut;
    for (const SUnitSimReceived& r : m_vSims.at(i)->GetReceived(0))
        if (!r.udp && r.text.compare(0, prefix.size(), prefix) == 0)
            vOut.push_back(r.text);
    return vOut;
}

CVlSection* GuiE2eFixture::AdSection() const
{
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
    const QPointF from((handle.left + handle.right) / 2, (handle.top + handle.bottom) / 2);
    const QPointF to(from.x(), from.y() + dy);
    auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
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
    pFrame->drawRect(pContext, VSTGUI::CRect(0, 0, pFrame->getWidth(), pFrame->getHeight()));
    return VSTGUI::GetBitmapImage(pContext->getBitmap()).convertToFormat(QImage::Format_ARGB32);
}

QImage GuiE2eFixture::Crop(const QImage& image, CVlSection* pSection) const
{
    if (!pSection || image.isNull())
        return QImage();
    VSTGUI::CRect r;
    pSection->GetGroupSize(r);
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
    if (image.isNull() || image.width() < 2 || image.height() < 2)
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}
