#pragma once
// Value-label lists that the older family's model and the network family's table both read
// (the network family's own lists are in shared/vocab/VlKaloLabels.h). Built when the library
// loads; never written afterwards (code that needs changed labels copies them).
#include <string>

namespace UnitLabels {

extern const std::wstring pwcInputs[14];
extern const std::wstring pwcDaSource[14];
extern const std::wstring pwcDigSync[10];
extern const std::wstring pwcAudMode[5];
extern const std::wstring pwcSRate[10];
extern const std::wstring pwcDoubleSr[3];
extern const std::wstring pwcSyncIn[6];
extern const std::wstring pwcVideoMode[3];
extern const std::wstring pwcSyncOut[3];
extern const std::wstring pwcDitherMode[4];
extern const std::wstring pwcMaxLine[2];
extern const std::wstring pwcTdifMode[3];
extern const std::wstring pwcMadiFrRate[2];
extern const std::wstring pwcMadiFrSize[2];
extern const std::wstring pwcMadiRxMode[2];
extern const std::wstring pwcPTHDMode[2];
extern const std::wstring pwcModes[2];
extern const std::wstring pwcAdOuts[2];
extern const std::wstring pwcDlyUnit[3];
extern const std::wstring pwcDaTypes[3];

}  // namespace UnitLabels
