#include "tests/core_net/CFakeNetUnit.h"
#include "shared/vocab/VlParamIds.h"

#include <cstring>

int CFakeIpCom::RxMsg(char* pBytes, int nCount, bool bMeter)
{
    if (bMeter) {
        m_vMeters.emplace_back(pBytes, static_cast<size_t>(nCount));
        return 0;
    }
    int nStart = 0;
    while (nStart < nCount && !std::strchr("!%&:?", pBytes[nStart]))
        ++nStart;
    if (nStart > 0)
        return nStart;
    for (int i = 0; i < nCount; ++i) {
        if (pBytes[i] == '\r') {
            pBytes[i] = '\0';
            m_vMessages.emplace_back(pBytes, static_cast<size_t>(i));
            return i + 1;
        }
    }
    return 0;
}

CFakeNetUnit::CFakeNetUnit(const std::wstring& devType, int unitId, std::function<void(CFakeNetUnit*)> fnGone)
    : m_sDevType(devType), m_fnGone(std::move(fnGone))
{
    m_nUnitIdIndex = m_Params.AddRow({.id = kPidUnitId,
                                      .kind = PARAM_KIND_INT,
                                      .max = 99,
                                      .value = static_cast<float>(unitId < 0 ? 0 : unitId),
                                      .name = L"Unit ID"});
    m_nNameIndex = m_Params.AddRow(
        {.id = kPidUnitName, .kind = PARAM_KIND_TEXT, .max = 0, .text = L"", .name = L"Unit Name"});
    m_pVlParams = unitId < 0 ? nullptr : &m_Params;
    m_pGuiParams = &m_Params;
    m_pIpCom = &m_IpCom;
    m_pDataCom = &m_DataCom;
}

CFakeNetUnit::~CFakeNetUnit()
{
    if (m_fnGone)
        m_fnGone(this);
}
