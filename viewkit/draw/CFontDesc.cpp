#include "viewkit/draw/CFontDesc.h"

namespace VSTGUI {

namespace {
// Never released: the standard fonts are referenced from static tables of other libraries.
CFontRef MakeStandardFont(const char* pName, CCoord dSize, int32_t nStyle = kNormalFace)
{
    return new CFontDesc(pName, dSize, nStyle);
}
}  // namespace

const CFontRef kSystemFont = MakeStandardFont("", 12);
const CFontRef kNormalFontVeryBig = MakeStandardFont("", 18);
const CFontRef kNormalFontBig = MakeStandardFont("", 14);
const CFontRef kNormalFont = MakeStandardFont("", 12);
const CFontRef kNormalFontSmall = MakeStandardFont("", 11);
const CFontRef kNormalFontSmaller = MakeStandardFont("", 10);
const CFontRef kNormalFontVerySmall = MakeStandardFont("", 9);
const CFontRef kNormalFontTiny = MakeStandardFont("", 7);
const CFontRef kSymbolFont = MakeStandardFont("Symbol", 12);

}  // namespace VSTGUI
