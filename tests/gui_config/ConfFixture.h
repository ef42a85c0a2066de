#pragma once
// The configuration section in the GUI harness, over fake units whose configuration settings
// are rows of their family's own table.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gui/config/ConfView.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/FakeUnitRows.h"
#include "tests/support/GuiHarnessTest.h"

namespace conftest {

using VSTGUI::CPoint;
using VSTGUI::CRect;

// The table default of a setting's row.
inline constexpr float kTableDefault = std::numeric_limits<float>::quiet_NaN();
// The device type that makes an older-family unit (a TARVO): its rows come from that family's
// table.
inline constexpr const wchar_t* kOlderUnit = L"TARVO";

// One setting of a fake unit: the row its family's table defines for (id, channel), holding a
// value (text rows hold "Name <channel>").
struct SETTING {
    uint32_t id;
    uint32_t channel = 0;
    float value = kTableDefault;
    PARAM_RESULT caps = PR_DONE;  // what CheckCaps answers for every value
};

// A unit of the given type with the synchronisation settings and the settings given.
inline std::unique_ptr<CFakeVlParams> MakeConfUnit(const std::wstring& key, uint32_t id,
                                                   const std::vector<SETTING>& vSettings,
                                                   const std::wstring& type = L"KALO")
{
    auto p = std::make_unique<CFakeVlParams>();
    const bool bOlder = type == kOlderUnit;
    if (bOlder) {
        p->AddOlderRow(kPidDeviceType, 0, 1.0f);  // the family number, no text
        p->AddOlderRow(kPidUnitId, 0, static_cast<float>(id));
        p->AddOlderText(kPidUnitName, 0, L"Unit " + key);
    } else {
        AddUnitIdentity(*p, type, key, static_cast<float>(id), L"Unit " + key);
    }
    std::vector<SETTING> vAll;
    for (uint32_t sync : {kPidSampleRate, kPidSampleRateAdapt, kPidSyncInput, kPidSyncOutput})
        vAll.push_back({sync});
    if (!bOlder) {
        vAll.push_back({kPidSyncInTerm});
        vAll.push_back({kPidSystemDelay});
    }
    vAll.insert(vAll.end(), vSettings.begin(), vSettings.end());
    for (const SETTING& s : vAll) {
        const FAKE_PARAM_ROW row =
            bOlder ? CFakeVlParams::OlderRow(s.id, s.channel) : CFakeVlParams::UnitRow(s.id, s.channel);
        const float value = std::isnan(s.value) ? row.value : s.value;
        const std::wstring name = L"Name " + std::to_wstring(s.channel);
        uint32_t index = 0;
        if (row.kind == PARAM_KIND_TEXT)
            index = bOlder ? p->AddOlderText(s.id, s.channel, name) : p->AddUnitText(s.id, s.channel, name);
        else
            index = bOlder ? p->AddOlderRow(s.id, s.channel, value) : p->AddUnitRow(s.id, s.channel, value);
        if (s.caps != PR_DONE)
            p->SetCaps(index, s.caps);
    }
    return p;
}

// Settings on channels 0 .. n - 1 of which only those listed are offered; the others answer
// "not present".
inline std::vector<SETTING> Probes(uint32_t id, uint32_t n, const std::vector<uint32_t>& vOffered)
{
    std::vector<SETTING> v;
    for (uint32_t c = 0; c < n; ++c) {
        const bool bOffered = std::find(vOffered.begin(), vOffered.end(), c) != vOffered.end();
        v.push_back({id, c, kTableDefault, bOffered ? PR_DONE : PR_NOT_PRESENT});
    }
    return v;
}

inline std::vector<SETTING> operator+(std::vector<SETTING> a, const std::vector<SETTING>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A Dante card in slot 3 only.
inline std::vector<SETTING> DanteSlot3(float fSrControl = 0)
{
    auto v = Probes(kPidDanteSrControl, 9, {3});
    v[3].value = fSrControl;
    v.push_back({kPidDanteLatency, 3, 1000});
    v.push_back({kPidDantePrefMaster, 3});
    v.push_back({kPidDanteSrcEnable, 3});
    return v;
}

// The MADI settings of one port channel of a network unit.
inline std::vector<SETTING> MadiPort(uint32_t p)
{
    return {{kPidMadiFrameRate, p},       {kPidMadiFrameUsage, p}, {kPidMadiChannelStatus, p},
            {kPidMadiDsdMode, p},         {kPidMadiRxMode, p},     {kPidMadiRxSrc, p},
            {kPidMadiTxSrc, p},           {kPidMadiTxSrcRate, p},  {kPidMainIfLabel, 2 * p + 19},
            {kPidMainIfLabel, 2 * p + 20}};
}

// The one MADI port of an older-family unit (kOlderUnit): channel ranges instead of status and
// DSD format, and no sources, rates or names.
inline std::vector<SETTING> OlderMadiPort(float fInsertSwitch = kTableDefault)
{
    return {{kPidMadiFrameRate},    {kPidMadiFrameUsage},
            {kPidMadiFirstOutChan}, {kPidMadiEnableIns, 0, fInsertSwitch},
            {kPidMadiFirstInChan},  {kPidMadiRxMode},
            {kPidMadiChCount}};
}

// A MADI coax port, a MADI module (Option Mode 0) and a MADI card in slot 2 (Option Mode 3),
// the module's redundancy on or off, the card's port mode as given. The unit has the one
// "Fast Link Mode" of its module and the redundancy settings of the module (0) and the card (2).
inline std::vector<SETTING> MadiModuleAndCard2(bool bRedundancy, float fCardMode = 1)
{
    auto v = MadiPort(0) + MadiPort(1) + MadiPort(2) + MadiPort(5) + MadiPort(6);
    auto modes = Probes(kPidOptionMode, 10, {0, 1, 3});
    modes[0].value = 1;
    modes[1].value = 1;
    modes[3].value = fCardMode;
    v = v + modes;
    v.push_back({kPidFastLinkMode, 0});
    for (uint32_t c : {0u, 2u}) {
        v.push_back({kPidRedundancy, c, c == 0 && bRedundancy ? 1.0f : 0.0f});
        v.push_back({kPidRedundancyMode, c});
    }
    return v;
}

// How a test reads and drives a panel, as a user sees it: by the texts on buttons, labels and
// menu entries.
struct ConfLook {
    static std::vector<std::string> Texts(CButArr* pArr)
    {
        std::vector<std::string> v;
        for (uint32_t i = 0; pArr && i < pArr->GetNumButtons(); ++i)
            v.push_back(pArr->GetButton(i)->GetOffText());
        return v;
    }
    // Clicks the button of a row or column that carries the text (through its listener).
    static void Choose(CButArr* pArr, const std::string& sText)
    {
        for (uint32_t i = 0; i < pArr->GetNumButtons(); ++i) {
            CVlButton* pButton = pArr->GetButton(i);
            if (pButton->GetOffText() == sText) {
                pButton->setValue(1.0f);
                pButton->valueChanged();
                return;
            }
        }
        ADD_FAILURE() << "no button " << sText;
    }
    // The titles of the four groups, "" for an empty slot.
    static std::vector<std::string> Titles(CConfUnit& panel)
    {
        std::vector<std::string> v;
        for (uint32_t g = 0; g < kConfGroups; ++g)
            v.push_back(panel.HasGroup(g) ? panel.GetGroup(g)->GetBackground()->GetTitle() : "");
        return v;
    }
    // The entries of a menu; none for a missing menu (an item the panel does not show).
    static std::vector<std::string> Entries(CVlOptionMenu* pMenu)
    {
        std::vector<std::string> v;
        for (int32_t i = 0; pMenu && i < pMenu->getNbEntries(); ++i)
            v.push_back(pMenu->getEntry(i)->getTitle());
        return v;
    }
    // The item of the panel whose label reads sLabel: (group, item), or (-1, -1).
    static std::pair<int, int> Item(CConfUnit& panel, const std::string& sLabel)
    {
        for (uint32_t g = 0; g < kConfGroups; ++g) {
            if (!panel.HasGroup(g))
                continue;
            CMenuArr* pGroup = panel.GetGroup(g);
            for (uint32_t k = 0; k < pGroup->GetNumSettings(); ++k)
                if (pGroup->GetLabel(k)->getText() == sLabel)
                    return {static_cast<int>(g), static_cast<int>(k)};
        }
        return {-1, -1};
    }
    static CVlOptionMenu* MenuOf(CConfUnit& panel, const std::string& sLabel)
    {
        const auto [g, k] = Item(panel, sLabel);
        return g < 0 ? nullptr : panel.GetGroup(g)->GetMenu(k);
    }
    // Chooses the menu entry with the text, as the popup does.
    static void Pick(CVlOptionMenu* pMenu, const std::string& sEntry)
    {
        ASSERT_NE(pMenu, nullptr);
        for (int32_t i = 0; i < pMenu->getNbEntries(); ++i) {
            if (sEntry == pMenu->getEntry(i)->getTitle()) {
                pMenu->setValue(static_cast<float>(i));
                pMenu->valueChanged();
                return;
            }
        }
        ADD_FAILURE() << "no entry " << sEntry;
    }
};

// The editor with the real configuration section over the units added.
class ConfFixture : public GuiHarnessTest, public ConfLook {
protected:
    CFakeVlParams& AddUnit(const std::wstring& key, uint32_t id, const std::vector<SETTING>& vSettings,
                           const std::wstring& type = L"KALO")
    {
        return AddParams(MakeConfUnit(key, id, vSettings, type), key);
    }
    CHarnessEditor& Open() { return OpenEditor({.real = {SECTION_CONFIG}, .width = 1200, .height = 700}); }
    CConfView& View() const { return *m_pEditor->Section<CConfView>(SECTION_CONFIG); }
    CConfUnit& Panel(size_t i) const { return *View().GetPanels().at(i); }
};

}  // namespace conftest
