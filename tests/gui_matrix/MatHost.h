#pragma once
// An editor with the real connections section whose Detail() opens the detail matrix of a
// chosen interface pair of its first matrix unit, as a click on the overview's element does.
#include <cstdint>
#include <string>

#include "gui/host/VstEditor.h"
#include "gui/matrix/MatDet.h"
#include "gui/matrix/MatView.h"
#include "gui/model/UnitMan.h"

class CMatEditor : public CVstEditor {
public:
    CMatEditor(IGuiCont* pHost, IVlInvent* pInvent, IVlProfMan* pProf, ProgramSettings settings,
               uint32_t nDestIf, uint32_t nSrcIf)
        : CVstEditor(pHost, pInvent, pProf, settings), m_nDestIf(nDestIf), m_nSrcIf(nSrcIf)
    {}
    CMatView* Section() const { return static_cast<CMatView*>(GetSection(SECTION_CONNECTIONS)); }
    CMatGen* Overview(uint32_t u = 0) const
    {
        CMatView* p = Section();
        return p && u < p->GetOverviews().size() ? p->GetOverviews()[u].get() : nullptr;
    }
    // The overview is made anew on every rebuild: the pair is opened again when it is not open.
    CMatDet* Detail() const
    {
        CMatGen* pGen = Overview();
        if (!pGen)
            return nullptr;
        if (pGen->GetSelRow() != m_nSrcIf || pGen->GetSelCol() != m_nDestIf)
            pGen->MatElemSelected(m_nSrcIf, m_nDestIf, MAT_SEL_ELEMENT);
        return pGen->GetDetail();
    }

private:
    uint32_t m_nDestIf;
    uint32_t m_nSrcIf;
};
