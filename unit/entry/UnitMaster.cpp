#include "unit/entry/UnitMaster.h"

#include <utility>

#include "unit/object/VlParams.h"
#include "unit/serial/ComCont.h"
#include "unit/serial/UnitCom.h"

namespace {

void DeleteImpl(CUnitMaster::Impl* pImpl)
{
    delete pImpl;
}

void DeleteUnitCom(CUnitCom* pUnitCom)
{
    delete pUnitCom;
}

}  // namespace

// Throws when an object cannot be made; whatever was made before is released again. A serial
// unit (bNetwork false) does not use the device-type name.
CUnitMaster::CUnitMaster(bool bNetwork, const std::wstring& devType)
{
    auto pImpl = std::make_unique<Impl>();
    if (!bNetwork) {
        pImpl->m_pUnitCom = std::unique_ptr<CUnitCom, void (*)(CUnitCom*)>(new CUnitCom(), &DeleteUnitCom);
        CUnitCom* pUnitCom = pImpl->m_pUnitCom.get();
        m_pVlParams = pUnitCom->VlParams();
        m_pGuiParams = pUnitCom->VlParams();
        m_pComControl = pUnitCom->ComCont();
        m_pDataCom = pUnitCom;
        m_pIpCom = nullptr;
        m_pImpl = std::unique_ptr<Impl, void (*)(Impl*)>(pImpl.release(), &DeleteImpl);
        return;
    }
    pImpl->m_pIpCom = std::make_unique<CIpCom>(devType);
    CIpCom* pIpCom = pImpl->m_pIpCom.get();

    m_pVlParams = pIpCom->VlParams();
    m_pGuiParams = pIpCom->VlParams();
    m_pComControl = nullptr;
    m_pDataCom = pIpCom;
    m_pIpCom = pIpCom;
    m_pImpl = std::unique_ptr<Impl, void (*)(Impl*)>(pImpl.release(), &DeleteImpl);
}
