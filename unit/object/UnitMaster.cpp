#include "unit/object/UnitMaster.h"

#include <utility>

#include "unit/object/VlParams.h"

namespace {

void DeleteImpl(CUnitMaster::Impl* pImpl)
{
    delete pImpl;
}

}  // namespace

// Throws when an object cannot be made; whatever was made before is released again. A serial
// record (bNetwork false) is left empty: the serial link object is not part of this library yet,
// and VlUnitMain does not build such a record.
CUnitMaster::CUnitMaster(bool bNetwork, const std::wstring& devType)
{
    if (!bNetwork)
        return;
    auto pImpl = std::make_unique<Impl>();
    pImpl->m_pIpCom = std::make_unique<CIpCom>(devType);
    CIpCom* pIpCom = pImpl->m_pIpCom.get();

    m_pVlParams = pIpCom->VlParams();
    m_pGuiParams = pIpCom->VlParams();
    m_pComControl = nullptr;
    m_pDataCom = pIpCom;
    m_pIpCom = pIpCom;
    m_pImpl = std::unique_ptr<Impl, void (*)(Impl*)>(pImpl.release(), &DeleteImpl);
}
