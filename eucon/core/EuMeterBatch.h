#pragma once
// Meter records of one batch and the storage their level and flag arrays point into; the
// pointers are fixed only when the batch is sent, so records can be added freely before.
#include <cstdint>
#include <vector>

#include "eucon/core/EuConNode.h"

class CEuMeterBatch {
public:
    void Add(uint32_t meter, const float* levels, const float* levels2, const uint8_t* flags, uint32_t legs)
    {
        m_vRecords.push_back({meter, static_cast<int32_t>(legs), nullptr, nullptr, nullptr});
        m_vLevels.insert(m_vLevels.end(), levels, levels + legs);
        m_vLevels2.insert(m_vLevels2.end(), levels2, levels2 + legs);
        m_vFlags.insert(m_vFlags.end(), flags, flags + legs);
    }
    void Add(uint32_t meter, float level, float level2, bool clip)
    {
        const uint8_t flag = clip ? 1 : 0;
        Add(meter, &level, &level2, &flag, 1);
    }
    void Send(CEuConNode* pNode)
    {
        if (m_vRecords.empty() || !pNode)
            return;
        size_t nAt = 0;
        for (tMeterData& r : m_vRecords) {
            r.m_pLevels = &m_vLevels[nAt];
            r.m_pLevels2 = &m_vLevels2[nAt];
            r.m_pFlags = &m_vFlags[nAt];
            nAt += static_cast<size_t>(r.m_nLegs);
        }
        pNode->SendMeterData(m_vRecords.data(), static_cast<uint32_t>(m_vRecords.size()));
    }

private:
    std::vector<tMeterData> m_vRecords;
    std::vector<float> m_vLevels, m_vLevels2;
    std::vector<uint8_t> m_vFlags;
};
