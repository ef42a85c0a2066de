#pragma once
// The configuration section in the GUI harness, over fake units with configuration settings.
#include <memory>
#include <string>
#include <vector>

#include "gui/config/ConfView.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/GuiHarnessTest.h"

namespace conftest {

using VSTGUI::CPoint;
using VSTGUI::CRect;

// One setting of a fake unit: an enumeration of three values unless told otherwise.
struct SETTING {
    uint32_t id;
    uint32_t channel = 0;
    uint32_t kind = PARAM_KIND_ENUM;
    float max = 2;
    float value = 0;
    PARAM_RESULT caps = PR_DONE;  // what CheckCaps answers for every value
};

// A unit of the given type with the synchronisation settings and the settings given.
inline std::unique_ptr<CFakeVlParams> MakeConfUnit(const std::wstring& key, uint32_t id,
                                                   const std::vector<SETTING>& vSettings,
                                                   const std::wstring& type = L"KALO")
{
    auto p = std::make_unique<CFakeVlParams>();
    p->AddRow({.id = kPidDeviceType, .kind = PARAM_KIND_TEXT, .text = type});
    p->AddRow({.id = kPidSerialNumber, .kind = PARAM_KIND_TEXT, .text = key});
    p->AddRow({.id = kPidUnitId, .kind = PARAM_KIND_INT, .max = 255, .value = static_cast<float>(id)});
    p->AddRow({.id = kPidUnitName, .kind = PARAM_KIND_TEXT, .text = L"Unit " + key});
    p->AddRow({.id = kPidSampleRate,
               .kind = PARAM_KIND_ENUM,
               .max = 3,
               .value = 1,
               .name = L"Sample Rate",
               .labels = {L"44.1 kHz", L"48 kHz", L"88.2 kHz", L"96 kHz"}});
    p->AddRow({.id = kPidSampleRateAdapt, .kind = PARAM_KIND_ONOFF, .name = L"Sample Rate Adapt"});
    p->AddRow({.id = kPidSyncInput,
               .kind = PARAM_KIND_ENUM,
               .max = 2,
               .name = L"Sync Input",
               .labels = {L"Internal", L"Word clock", L"AES"}});
    p->AddRow({.id = kPidSyncOutput, .kind = PARAM_KIND_ENUM, .max = 1, .labels = {L"Word clock", L"AES"}});
    p->AddRow({.id = kPidSyncInTerm, .kind = PARAM_KIND_ONOFF, .name = L"Sync In Term."});
    p->AddRow({.id = kPidSystemDelay, .kind = PARAM_KIND_INT, .max = 3, .name = L"System Delay"});
    for (const SETTING& s : vSettings) {
        FAKE_PARAM_ROW row{.id = s.id, .channel = s.channel, .kind = s.kind, .max = s.max, .value = s.value};
        if (s.kind == PARAM_KIND_ENUM)
            for (uint32_t i = 0; i <= static_cast<uint32_t>(s.max); ++i)
                row.labels.push_back(L"Value " + std::to_wstring(i));
        if (s.kind == PARAM_KIND_TEXT)
            row.text = L"Name " + std::to_wstring(s.channel);
        const uint32_t index = p->AddRow(row);
        if (s.caps != PR_DONE)
            p->SetCaps(index, s.caps);
    }
    return p;
}

// Settings on channels 0 .. n - 1 of which only those listed are offered; the others answer
// "not present".
inline std::vector<SETTING> Probes(uint32_t id, uint32_t n, const std::vector<uint32_t>& vOffered,
                                   uint32_t kind = PARAM_KIND_ENUM)
{
    std::vector<SETTING> v;
    for (uint32_t c = 0; c < n; ++c) {
        const bool bOffered = std::find(vOffered.begin(), vOffered.end(), c) != vOffered.end();
        v.push_back({id, c, kind, 2, 0, bOffered ? PR_DONE : PR_NOT_PRESENT});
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
    v.push_back({kPidDanteLatency, 3, PARAM_KIND_INT, 5000, 1000});
    v.push_back({kPidDantePrefMaster, 3, PARAM_KIND_ONOFF, 1});
    v.push_back({kPidDanteSrcEnable, 3, PARAM_KIND_ONOFF, 1});
    return v;
}

// The MADI settings of one port channel.
inline std::vector<SETTING> MadiPort(uint32_t p, bool bSecondLayout)
{
    std::vector<SETTING> v{{kPidMadiFrameRate, p},
                           {kPidMadiFrameUsage, p},
                           {kPidMadiRxMode, p},
                           {kPidMadiRxSrc, p, PARAM_KIND_ONOFF, 1},
                           {kPidMadiTxSrc, p, PARAM_KIND_ONOFF, 1},
                           {kPidMadiTxSrcRate, p},
                           {kPidMainIfLabel, 2 * p + 19, PARAM_KIND_TEXT, 0},
                           {kPidMainIfLabel, 2 * p + 20, PARAM_KIND_TEXT, 0}};
    if (bSecondLayout) {
        v.push_back({kPidMadiFirstOutChan, p, PARAM_KIND_INT, 63});
        v.push_back({kPidMadiEnableIns, p, PARAM_KIND_ONOFF, 1});
        v.push_back({kPidMadiFirstInChan, p, PARAM_KIND_INT, 63});
    } else {
        v.push_back({kPidMadiChannelStatus, p});
        v.push_back({kPidMadiDsdMode, p});
    }
    return v;
}

// A MADI coax port, a MADI module (Option Mode 0) and a MADI card in slot 2 (Option Mode 3),
// the module's redundancy on or off, the card's port mode as given.
inline std::vector<SETTING> MadiModuleAndCard2(bool bRedundancy, float fCardMode = 1, bool bSecond = false)
{
    auto v = MadiPort(0, bSecond) + MadiPort(1, bSecond) + MadiPort(2, bSecond) + MadiPort(5, bSecond) +
             MadiPort(6, bSecond);
    auto modes = Probes(kPidOptionMode, 10, {0, 1, 3});
    modes[0].value = 1;
    modes[1].value = 1;
    modes[3].value = fCardMode;
    v = v + modes;
    for (uint32_t c : {0u, 1u, 2u, 9u}) {
        v.push_back({kPidFastLinkMode, c, PARAM_KIND_ONOFF, 1});
        v.push_back({kPidRedundancy, c, PARAM_KIND_ONOFF, 1, c == 0 && bRedundancy ? 1.0f : 0.0f});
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
    static std::vector<std::string> Entries(CVlOptionMenu* pMenu)
    {
        std::vector<std::string> v;
        for (int32_t i = 0; i < pMenu->getNbEntries(); ++i)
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
