#pragma once
// Names of the routing matrix's channels as the routing-preset editor shows them:
// "<interface>, ch. <k>" where k counts the valid channels of that interface from 1, then
// " (<second name>)" and, when asked for, " - <label>". A channel or interface the unit does
// not offer is "< invalid >". One namer serves one refresh or one menu: the channels' interfaces
// and positions are read once, on the first name asked for.
#include <cstdint>
#include <vector>

#include <QString>

#include "shared/IVlParams.h"

class CRtPreChannelNames {
public:
    CRtPreChannelNames(IVlParams* pParams, bool bDest);

    // False when no name can be made (no unit, no such channel, no interface list or name).
    bool Name(uint32_t channel, bool bAddLabel, QString* pText);
    // The channel's interface number, -1 when it is not valid (missing or not offered).
    int32_t InterfaceOf(uint32_t channel);
    // The interface list (channel 0 of the side's list parameter): its index and definition.
    bool InterfaceList(uint32_t* pIndex, PARAM_DEF* pDef) const;
    QString InterfaceName(uint32_t i) const;
    bool IsDest() const { return m_bDest; }

private:
    void Scan(uint32_t upTo);

    IVlParams* m_pParams;
    bool m_bDest;
    uint32_t m_nIfId;
    std::vector<int32_t> m_vInterface;  // per channel: interface number, -1 not valid
    std::vector<uint32_t> m_vPosition;  // per valid channel: its place in its interface from 1
};
