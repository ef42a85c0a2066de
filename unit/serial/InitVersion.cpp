#include "unit/serial/InitVersion.h"

#include <utility>

namespace {

// The built-in factory. The older family's own model is not part of this library yet, so a
// unit's properties find no adapter and the link reports them as unprocessed.
CUnitAdapt* NoModel(PROP_STRUCT*)
{
    return nullptr;
}

CInitVersion::tFactory& Factory()
{
    static CInitVersion::tFactory factory = &NoModel;
    return factory;
}

}  // namespace

CInitVersion::~CInitVersion() = default;

CUnitAdapt* CInitVersion::GetVersion(PROP_STRUCT* pProcessor)
{
    m_pVersion = Factory()(pProcessor);
    return m_pVersion;
}

CInitVersion::tFactory CInitVersion::SetFactory(tFactory factory)
{
    tFactory previous = std::move(Factory());
    Factory() = factory ? std::move(factory) : tFactory(&NoModel);
    return previous;
}
