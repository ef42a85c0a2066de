#pragma once
// The network family's part of the table build: lays the shared table out from the prototype
// tables (once per process), gives each unit its own copies of the labels that can change per
// unit, with the device type's suffixes, and the default texts.
//
// CKALOAdapt derives from this class. It inherits the whole IUnitParams side; CheckDynCaps
// gives the generic range check here. The dependent-parameter rules (GenCapsCb, UpdParamLim,
// GetModParam, SetSlaveParam), SendParam and the rest of IUnitData and IPpmCntl are left to
// CKALOAdapt.
#include <string>

#include "unit/table/IpUnitAdapt.h"

class CKALOParamTable : public CIpUnitAdapt {
public:
    explicit CKALOParamTable(std::wstring deviceType);
    ~CKALOParamTable() override;

    bool InitParamInfo() override;
    PARAM_RESULT DefaultString(uint32_t id, std::wstring* text) override;
    // Releases the per-unit label copies and the table; always true.
    bool ClearParamInfo();

    PARAM_RESULT CheckDynCaps(uint32_t index, float value) override;

    const std::wstring& DeviceType() const { return m_DeviceType; }
    // The model group of this unit, worked out once: the device type never changes. Rules and
    // sends ask for it on every value.
    bool LyraSt() const { return m_bLyraSt; }
    bool SabaGroup() const { return m_bSabaGroup; }
    bool UpperGroup() const { return m_bLyraSt || m_bSabaGroup; }

    // The family's shared layout; null if the prototype tables do not match (never with the
    // shipped tables).
    static const CParamLayout* KaloLayout();

    // Model groups by device-type text.
    static bool IsLyraSt(const std::wstring& deviceType);
    // SABA, VOLHUB, NOVA, LYRAII, MIRHUB, ZENHUB.
    static bool IsSabaGroup(const std::wstring& deviceType);
    // The SABA group and LYRAST.
    static bool IsUpperGroup(const std::wstring& deviceType);

protected:
    const std::wstring m_DeviceType;

private:
    const bool m_bLyraSt;
    const bool m_bSabaGroup;

    bool MakeOwnLabels(uint32_t index, uint32_t id);
};
