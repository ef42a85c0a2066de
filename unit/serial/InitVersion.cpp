/*
 * Keeps the process-wide adapter factory in a function-local static, so SetFactory changes what
 * every later GetVersion call uses.
 */
#include "unit/serial/InitVersion.h"

#include <utility>

#include "unit/tarvo/TarvoAdapt.h"

namespace {

// The built-in factory: one model serves the whole older family.
CUnitAdapt* TarvoModel(PROP_STRUCT*)
{
    return new CTarvoAdapt();
}

CInitVersion::tFactory& Factory()
{
    // The static is made on first use, and SetFactory calls Factory first, so a factory set early
    // is not overwritten.
    static CInitVersion::tFactory factory = &TarvoModel;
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
    Factory() = factory ? std::move(factory) : tFactory(&TarvoModel);
    return previous;
}
