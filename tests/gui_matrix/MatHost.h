#pragma once
// A stand-in for the connections section until the overview exists: a section that opens the
// detail matrix of the first unit with a routing matrix on a chosen interface pair and hands
// it the unit's changes, meter levels and timer ticks.
#include <cstdint>
#include <string>

#include "gui/host/VstEditor.h"
#include "gui/matrix/MatDet.h"
#include "gui/model/UnitMan.h"
#include "gui/section/VlSection.h"

class CMatHostSection : public CVlSection {
public:
    CMatHostSection(CFrame* pFrame, IVlSectionHost* pHost, uint32_t nDestIf, uint32_t nSrcIf)
        : CVlSection(pFrame, pHost), m_nDestIf(nDestIf), m_nSrcIf(nSrcIf)
    {}
    ~CMatHostSection() override { ClearSection(); }

    void UpdateView() override
    {
        CUnitMan* pUnit = m_pHost->GetUnitMan(CHAN_MATRIX, 0);
        if (!pUnit) {
            CVlSection::UpdateView();
            return;
        }
        if (!m_pDet || m_pUnit != pUnit) {
            m_pDet = VSTGUI::makeOwned<CMatDet>(VSTGUI::CRect(), m_pFrame, m_pHost);
            m_pDet->Initialize(pUnit);
            m_pUnit = pUnit;
        }
        m_vControls.clear();
        m_vControls.push_back({.view = nullptr,
                               .group = m_pDet,
                               .position = VSTGUI::CPoint(0, 0),
                               .active = true,
                               .shown = true});
        m_nControls = 1;
        m_bVisible = true;
        Open(m_nDestIf, m_nSrcIf);
    }
    // Opens another pair of the unit.
    void Open(uint32_t nDestIf, uint32_t nSrcIf)
    {
        m_nDestIf = nDestIf;
        m_nSrcIf = nSrcIf;
        if (!m_pDet)
            return;
        m_pDet->MoveTo(m_GroupRect.getTopLeft());
        m_pDet->SelectMatDet(true, nDestIf, nSrcIf);
        VSTGUI::CRect r;
        m_pDet->GetGroupSize(r);
        m_GroupRect = r;
        m_pHost->ResizeParent(false);
    }
    void PlaceViews(bool) override
    {
        if (m_pDet)
            m_pDet->MoveTo(m_GroupRect.getTopLeft());
    }
    tVlResult ParamChanged(CUnitMan* pUnit, bool bUnitLevel, uint32_t reason, uint32_t index, float value,
                           std::wstring* text) override
    {
        if (m_pDet && !bUnitLevel)
            m_pDet->ParamChanged(pUnit, reason, index, value, text);
        return 0;
    }
    void PpmChanged(CUnitMan* pUnit) override
    {
        if (m_pDet)
            m_pDet->PpmChanged(pUnit);
    }
    void TimerTick() override
    {
        if (m_pDet)
            m_pDet->UpdateIfStale();
    }
    CMatDet* Detail() const { return m_pDet; }

protected:
    bool HasContent() const override { return m_pDet != nullptr; }
    void ReleaseContent() override { m_pDet = nullptr; }

private:
    uint32_t m_nDestIf;
    uint32_t m_nSrcIf;
    CUnitMan* m_pUnit = nullptr;
    VSTGUI::SharedPointer<CMatDet> m_pDet;
};

// An editor whose connections section is the host above; the other sections stay empty.
class CMatEditor : public CVstEditor {
public:
    CMatEditor(IGuiCont* pHost, IVlInvent* pInvent, IVlProfMan* pProf, ProgramSettings settings,
               uint32_t nDestIf, uint32_t nSrcIf)
        : CVstEditor(pHost, pInvent, pProf, settings), m_nDestIf(nDestIf), m_nSrcIf(nSrcIf)
    {}
    CMatHostSection* Host() const { return static_cast<CMatHostSection*>(GetSection(SECTION_CONNECTIONS)); }
    CMatDet* Detail() const { return Host() ? Host()->Detail() : nullptr; }

protected:
    CVlSection* CreateSection(VL_SECTION s, VSTGUI::CFrame* pFrame) override
    {
        if (s == SECTION_CONNECTIONS)
            return new CMatHostSection(pFrame, this, m_nDestIf, m_nSrcIf);
        return new CVlSection(pFrame, this);
    }

private:
    uint32_t m_nDestIf;
    uint32_t m_nSrcIf;
};
