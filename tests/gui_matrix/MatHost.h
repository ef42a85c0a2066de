#pragma once
// The connections section of an editor, and the detail matrix of a chosen interface pair of its
// first matrix unit opened as a click on the overview's element opens it.
#include <cstdint>

#include "gui/host/VstEditor.h"
#include "gui/matrix/MatDet.h"
#include "gui/matrix/MatView.h"

inline CMatView* MatSection(const CVstEditor& editor)
{
    return dynamic_cast<CMatView*>(editor.GetSection(SECTION_CONNECTIONS));
}

inline CMatGen* MatOverview(const CVstEditor& editor, uint32_t u = 0)
{
    CMatView* p = MatSection(editor);
    return p && u < p->GetOverviews().size() ? p->GetOverviews()[u].get() : nullptr;
}

// The overview is made anew on every rebuild: the pair is opened again when it is not open.
inline CMatDet* MatDetail(const CVstEditor& editor, uint32_t nDestIf, uint32_t nSrcIf)
{
    CMatGen* pGen = MatOverview(editor);
    if (!pGen)
        return nullptr;
    if (pGen->GetSelRow() != nSrcIf || pGen->GetSelCol() != nDestIf)
        pGen->MatElemSelected(nSrcIf, nDestIf, MAT_SEL_ELEMENT);
    return pGen->GetDetail();
}
