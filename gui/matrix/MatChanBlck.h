#pragma once
// The block of channel strips along one side of the detail matrix: one upright strip per
// visible output column, or one lying strip per visible input row, at most the maximum
// matrix size. The block scrolls by whole channels and shows, for the channel at each strip's
// position, its number, label, meter and sign. Label edits are written to the unit; the
// label shown follows what the unit reports. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/kit/ViewGroup.h"
#include "gui/matrix/MatChan.h"
#include "shared/IVlParams.h"
#include "viewkit/controls/CControl.h"

class CUnitMan;
class IVlSectionHost;

class CMatChanBlck : public VSTGUI::CControlListener, public CViewGroup, public IVlTabCallback {
public:
    // Tags of the label editors: the base plus the channel's position in its interface.
    static constexpr int32_t kTagInputLabel = 0x30000;
    static constexpr int32_t kTagOutputLabel = 0x31000;
    static constexpr uint32_t kTabRow = 0x4000;

    CMatChanBlck(const CRect& rect, CFrame* pFrame, IVlSectionHost* pHost);
    ~CMatChanBlck() override;
    CMatChanBlck(const CMatChanBlck&) = delete;
    CMatChanBlck& operator=(const CMatChanBlck&) = delete;

    // The lists stay the caller's. False without unit, source list or frame.
    bool Initialize(CUnitMan* pUnit, uint32_t nDest, uint32_t* pDestXPoints, uint32_t nSrc,
                    uint32_t* pSrcChannels, uint32_t nStatus, bool bOutput);
    void Terminate();
    // To channel pixels / 20; refreshes every strip when that changed (or with bForce).
    void SetScroll(uint32_t nPixels, bool bForce);
    // Relabels the visible strip of the channel key: the source channel number on the input
    // side, the destination channel + 1 on the output side.
    void SetLabel(uint32_t nKey, const std::wstring* pText);
    void SetStatus(uint32_t nItem, uint32_t nStatus);
    void SetActCnt(uint32_t nCount, bool bRefresh);
    // Refreshes the use mark of the output strip of destination channel + 1.
    void UpdXPointUse(uint32_t nKey);
    // Refreshes every visible meter from the unit model's levels.
    void UpdPpm();

    void GetGroupSize(CRect& rect) override { rect = m_GroupRect; }
    void PlaceViews(bool) override {}
    void valueChanged(VSTGUI::CControl* pControl) override;
    void TabCallback(uint32_t nRow, uint32_t nColumn, bool bBackwards) override;

    uint32_t GetVisibleCount() const { return m_nVisible; }
    uint32_t GetFirst() const { return m_nFirst; }
    uint32_t GetActiveCount() const { return m_nActive; }
    CMatChan* GetStrip(uint32_t i) const { return i < m_nVisible ? m_vStrips[i].get() : nullptr; }
    bool IsOutput() const { return m_bOutput; }

private:
    IVlParams* Params() const;
    // The destination channel behind output position p; false when unreadable.
    bool DestChannel(uint32_t p, uint32_t* pChannel) const;
    void UseOf(IVlParams* pParams, uint32_t p, uint32_t* pUse, uint32_t* pBlockId) const;
    uint32_t StatusAt(uint32_t p) const;

    IVlSectionHost* m_pHost;
    CUnitMan* m_pUnitMan = nullptr;
    std::vector<SharedPointer<CMatChan>> m_vStrips;
    uint32_t m_nVisible = 0;
    uint32_t m_nActive = 0;
    uint32_t m_nDest = 0;
    uint32_t* m_pDestXPoints = nullptr;
    uint32_t m_nSrc = 0;
    uint32_t* m_pSrcChannels = nullptr;
    std::vector<uint32_t> m_vStatus;
    uint32_t m_nFirst = 0;
    bool m_bOutput = false;
};
