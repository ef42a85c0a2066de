#pragma once
// The row and column labels of the overview matrix. A row label names a source interface,
// shows the user's label under the name and, while some output uses the interface, a status
// sign; its tooltip tells the status, whether the input is used and the BrantLink peer. A
// column label names a destination interface, turned by 90 degrees. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/kit/VlGuiElem.h"

class CMatGen;
class CUnitMan;
class IVlSectionHost;

// Status texts of an input status value (0 .. 3); "" for others.
const char* MatStatusText(uint32_t nStatus);

class CMatHorText : public CVlBack {
public:
    static constexpr CCoord kWidth = 120;
    static constexpr CCoord kHeight = 28;
    enum tActiveIn : uint32_t {
        kActiveNone = 0,
        kActiveFirst = 1,
        kActiveSecond = 2,
    };

    CMatHorText(const CRect& rect, IVlSectionHost* pHost, CMatGen* pGen);

    // Keeps the interface's channel list (the detail's, not owned) and makes statusCount
    // zeroed items. False without unit or host.
    bool Initialize(CUnitMan* pUnit, uint32_t nIfIndex, uint32_t nRow, uint32_t nChannels,
                    const uint32_t* pChannels, uint32_t nStatusCount);
    // Name from the interface list, label and BrantLink texts from their parameters (0: none).
    bool UpdateText(uint32_t nIfIndex, uint32_t nRow, uint32_t nLabelIndex, uint32_t nConnName,
                    uint32_t nConnLabel);
    void SetStatus(uint32_t nItem, uint32_t nStatus, bool bRedundant, uint32_t nSecond);
    void SetActiveIn(uint32_t nActive);
    // The in-use flags are recomputed when the label is next drawn: many echoes, one count.
    void InUseNeedsUpd();
    void UpdInUse();

    // The status the sign shows, and whether any output uses the interface.
    uint32_t ShownStatus() const;
    bool InUse() const;

    void draw(CDrawContext* pContext) override;
    VSTGUI::CMouseEventResult onMouseDown(CPoint& where, const VSTGUI::CButtonState& buttons) override;

    uint32_t GetRow() const { return m_nRow; }
    const std::string& GetName() const { return m_sName; }
    const std::string& GetLabel() const { return m_sLabel; }
    bool InUseStale() const { return m_bInUseStale; }
    bool IsRedundant() const { return m_bRedundant; }
    uint32_t GetActiveIn() const { return m_nActiveIn; }
    uint32_t GetStatusCount() const { return static_cast<uint32_t>(m_vStatus.size()); }

private:
    void UpdateTooltip();

    IVlSectionHost* m_pHost;
    CMatGen* m_pGen;
    CUnitMan* m_pUnitMan = nullptr;
    uint32_t m_nRow = 0;
    uint32_t m_nChannels = 0;
    const uint32_t* m_pChannels = nullptr;
    std::vector<uint32_t> m_vStatus;
    std::vector<uint8_t> m_vInUse;
    bool m_bRedundant = false;
    uint32_t m_nSecond = 0;
    uint32_t m_nActiveIn = kActiveNone;
    std::string m_sName, m_sLabel, m_sConnName, m_sConnLabel;
    bool m_bInUseStale = false;
};

class CMatVertText : public CVlBack {
public:
    static constexpr CCoord kWidth = 28;
    static constexpr CCoord kHeight = 120;

    CMatVertText(const CRect& rect, IVlSectionHost* pHost, CMatGen* pGen);

    bool Initialize(CUnitMan* pUnit, uint32_t nIfIndex, uint32_t nColumn);
    bool UpdateText(uint32_t nIfIndex, uint32_t nColumn, uint32_t nLabelIndex);

    void draw(CDrawContext* pContext) override;
    VSTGUI::CMouseEventResult onMouseDown(CPoint& where, const VSTGUI::CButtonState& buttons) override;

    uint32_t GetColumn() const { return m_nColumn; }
    const std::string& GetName() const { return m_sName; }
    const std::string& GetLabel() const { return m_sLabel; }

private:
    IVlSectionHost* m_pHost;
    CMatGen* m_pGen;
    CUnitMan* m_pUnitMan = nullptr;
    uint32_t m_nColumn = 0;
    std::string m_sName, m_sLabel;
};
