/*
 * Fake transport and unit object for network-unit tests: RxMsg frames and records incoming bytes,
 * and the constructor points the unit's interfaces at its own members.
 */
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
    // Bytes before the first of !%&:? are returned alone as consumed. For example, "xx!AB\r"
    // returns 2, then "!AB\r" records "!AB" and returns 4.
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
    // With no CR yet, nothing is consumed.
    return 0;
}

CFakeNetUnit::CFakeNetUnit(const std::wstring& devType, int unitId, std::function<void(CFakeNetUnit*)> fnGone)
    : m_sDevType(devType), m_fnGone(std::move(fnGone))
{
    m_nUnitIdIndex = m_Params.AddUnitRow(kPidUnitId, 0, static_cast<float>(unitId < 0 ? 0 : unitId));
    m_nNameIndex = m_Params.AddUnitText(kPidUnitName, 0, L"");
    // A negative ID stores 0 in the row and leaves no parameter interface, while the GUI
    // parameters stay set.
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
