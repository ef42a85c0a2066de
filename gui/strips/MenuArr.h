#pragma once
// A box of labelled settings in columns: each setting has a label, a pop-up menu and, in the
// menu's place, a text entry field; a per-setting mode bit chooses which of the two is offered.
// Settings are addressed by index; the menu and the entry field of a setting share a tag.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/strips/ArrBox.h"

class CMenuArr : public CArrBox {
public:
    static constexpr double kRowHeight = 16;

    explicit CMenuArr(CFrame* pFrame);
    ~CMenuArr() override;

    // n settings, k per column; menu i and field i carry firstTag + i. Children are made once
    // and kept while n stays the same. False without listener or menu bitmap.
    bool Initialize(const CPoint& position, double dGap, uint32_t n, uint32_t k, int32_t nFirstTag,
                    CBitmap* pMenu, CBitmap* pMenuOpen, CBitmap* pFieldBack, CControlListener* pListener,
                    bool bTitle, double dLabelWidth);
    void Terminate();

    void SetVlColor(const CColor& back, const CColor& label);
    // Index -1: every setting.
    void SetFont(int32_t nIndex, VSTGUI::CFontRef pFont, int32_t nStyle, const CColor& label,
                 const CColor& control);
    // true: the entry field is offered instead of the menu. Takes effect when the setting is
    // made available again.
    void SetMenuMode(uint32_t nIndex, bool bFieldMode);
    bool GetMenuMode(uint32_t nIndex) const;
    void SetMenuTag(uint32_t nIndex, int32_t nTag);
    uint32_t GetMenuTag(uint32_t nIndex) const;
    bool GetMenuIndex(uint32_t& nIndex, int32_t nTag) const;
    CVlOptionMenu* GetMenu(uint32_t nIndex) const;
    CVlTextEdit* GetEdit(uint32_t nIndex) const;
    CVlTextEdit* GetLabel(uint32_t nIndex) const;
    void SetMenuText(uint32_t nIndex, const char* pText);
    void SetMenuAvail(int32_t nIndex, bool bAvail);
    void SetMenuEnabled(int32_t nIndex, bool bEnabled);

    uint32_t GetNumSettings() const { return m_nSettings; }
    // Entries of setting i: label 1 + i, menu 1 + n + i, field 1 + 2n + i.
    VIEW_CONTROL* LabelEntry(uint32_t nIndex) { return Entry(1 + nIndex); }
    VIEW_CONTROL* MenuEntry(uint32_t nIndex) { return Entry(1 + m_nSettings + nIndex); }
    VIEW_CONTROL* EditEntry(uint32_t nIndex) { return Entry(1 + 2 * m_nSettings + nIndex); }

private:
    VIEW_CONTROL* Entry(uint32_t i) { return i < m_vControls.size() ? &m_vControls[i] : nullptr; }
    // The settings an index names: all for -1, none when out of range.
    bool Range(int32_t nIndex, uint32_t& nFirst, uint32_t& nEnd) const;

    uint32_t m_nSettings = 0;
    std::vector<SharedPointer<CVlOptionMenu>> m_vMenus;
    std::vector<SharedPointer<CVlTextEdit>> m_vLabels;
    std::vector<SharedPointer<CVlTextEdit>> m_vEdits;
    std::vector<bool> m_vFieldMode;
};
