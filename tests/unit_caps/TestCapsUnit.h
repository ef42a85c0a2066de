/*
 * Builds one adapter core wired to recording fakes, so a test can drive it without a network.
 * SCapsRig holds the fakes by value and the unit behind a unique_ptr, and hands the unit raw
 * pointers to them. A test calls the unit (Resync, GetStatAll, the commands), reads what left with
 * Take, and injects the unit's replies with Feed. It can also seed module slots with Slot, Card or
 * MainBoard and then call UpdateCaps. Writes made while buffering is on are joined and recorded as
 * one write when the outermost StopBuffering runs.
 */
#pragma once
// A network adapter core with its neighbours faked: the transport records what leaves (with
// buffering, so one burst is one write), the facade records notifications, the application
// records link states. Module slots are filled directly, as replies would fill them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/BoardParts.h"
#include "shared/VlUnit.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/KALOAdaptCore.h"
#include "unit/adapter/KALOReq.h"

// m_vWrites keeps each recorded write whole, so a test can check how many writes a sequence took
// as well as their text.
class CRecordingIpCom : public IIpCom {
public:
    std::vector<std::string> m_vWrites;                // one entry per write that left
    tVlResult m_nResult = VL_OK;                       // what a send returns
    std::function<void(const std::string&)> m_fnSink;  // also gets every write, if set
    void SetSendCallback(tVlSendFunc) override {}
    // Buffering nests by count: each StartBuffering must be matched by a StopBuffering before
    // anything is recorded.
    void StartBuffering() override { ++m_nLevel; }
    void StopBuffering() override
    {
        // An unmatched StopBuffering is ignored, so the count never goes below zero.
        if (m_nLevel == 0)
            return;
        // Only the outermost StopBuffering flushes, and only when text is pending, so an empty
        // burst records no empty write.
        if (--m_nLevel == 0 && !m_Pending.empty()) {
            Write(m_Pending);
            m_Pending.clear();
        }
    }
    tVlResult TxMsg(const char* bytes, int count) override
    {
        // A failing m_nResult returns before anything is buffered or recorded, so a failed send
        // leaves m_vWrites unchanged.
        if (m_nResult != VL_OK)
            return m_nResult;
        if (m_nLevel > 0)
            m_Pending.append(bytes, static_cast<size_t>(count));
        else
            Write(std::string(bytes, static_cast<size_t>(count)));
        return VL_OK;
    }
    // Always reports nothing received; incoming text reaches the unit only through SCapsRig::Feed.
    int RxMsg(char*, int, bool) override { return 0; }
    tVlResult ProcessTimer() override { return VL_OK; }
    std::string All() const
    {
        std::string all;
        for (const std::string& w : m_vWrites)
            all += w;
        return all;
    }

private:
    // Every write, buffered or direct, passes through here, so m_vWrites and m_fnSink see the same
    // writes in the same order.
    void Write(const std::string& bytes)
    {
        m_vWrites.push_back(bytes);
        if (m_fnSink)
            m_fnSink(bytes);
    }
    int m_nLevel = 0;
    std::string m_Pending;
};

// Records each notification in arrival order; the text pointer passed to UnitParamChanged is
// ignored.
class CRecordingFacade : public IUnitParCallback {
public:
    struct NOTE {
        uint32_t reason;
        uint32_t index;
        float value;
    };
    std::vector<NOTE> m_vNotes;
    std::vector<std::pair<uint32_t, uint32_t>> m_vFlash;
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring*) override
    {
        m_vNotes.push_back({reason, index, value});
        return VL_OK;
    }
    tVlResult FlashResponse(uint32_t response, uint32_t action) override
    {
        m_vFlash.emplace_back(response, action);
        return VL_OK;
    }
};

class CRecordingLink : public IDataCallback {
public:
    std::vector<UNIT_LINK_STATE> m_vStates;
    tVlResult StateChanged(UNIT_LINK_STATE state) override
    {
        m_vStates.push_back(state);
        return VL_OK;
    }
};

// The PPM entry points are stubbed to succeed, and the two PPM hooks only count their calls in
// m_nLinkLost and m_nTicks.
class CTestCapsUnit : public CKALOAdaptCore {
public:
    CTestCapsUnit(std::wstring devType, IIpCom* ipCom, IUnitParCallback* facade, IDataCallback* link)
        : CKALOAdaptCore(std::move(devType), ipCom, facade, link)
    {}
    tVlResult SetPpmPort(std::wstring, uint32_t) override { return VL_OK; }
    tVlResult EnaPpmChan(bool, uint32_t) override { return VL_OK; }
    uint32_t SetPpmCallback(IPpmCallback*) override { return 0; }
    bool ReleasePpmCallback(uint32_t) override { return false; }
    int m_nLinkLost = 0;
    int m_nTicks = 0;

protected:
    void PpmLinkLost() override { ++m_nLinkLost; }
    void PpmTimerTick() override { ++m_nTicks; }
};

// One unit with its fakes.
struct SCapsRig {
    CRecordingIpCom ipCom;
    CRecordingFacade facade;
    CRecordingLink link;
    std::unique_ptr<CTestCapsUnit> unit;

    explicit SCapsRig(const std::wstring& devType)
    {
        unit = std::make_unique<CTestCapsUnit>(devType, &ipCom, &facade, &link);
        // Initialize runs in the constructor, so every test starts from the post-Initialize state,
        // such as link state 0x1.
        unit->Initialize();
    }
    uint32_t Index(uint32_t id, uint32_t channel = 0) const { return unit->IndexOf(id, channel); }
    void Set(uint32_t id, uint32_t channel, float value) { unit->SetValue(Index(id, channel), value); }
    float Get(uint32_t id, uint32_t channel = 0) const { return unit->Value(Index(id, channel)); }
    // A module slot as "ghwconf" and "gswver" leave it: status 1 = fitted.
    void Slot(uint32_t slot, float status, const std::wstring& type, const std::wstring& version = L"")
    {
        Set(kPidModuleHwStatus, slot, status);
        unit->SetText(Index(kPidModuleType, slot), type);
        unit->SetText(Index(kPidModuleSwVersion, slot), version);
    }
    // Card numbers 1..8 map to module slots 7..14, so Card(4, ...) fills slot 10.
    void Card(uint32_t card, VL_BOARD_KIND kind) { Slot(6 + card, 1.0f, BoardPartW(kind)); }
    void MainBoard(VL_BOARD_KIND kind, const std::wstring& cpuFw)
    {
        // The version text uses the joined "cpufw: x, recovery: y" form that the unit text takes
        // after a gswver reply.
        Slot(0, 1.0f, BoardPartW(kind), L"cpufw: " + cpuFw + L", recovery: 1.1.0.1");
    }
    bool Present(uint32_t id, uint32_t channel = 0) const { return unit->IsPresent(Index(id, channel)); }
    bool Offered(uint32_t id, uint32_t channel, uint32_t item) const
    {
        return unit->IsOffered(Index(id, channel), item);
    }
    std::vector<uint32_t> OfferedList(uint32_t id, uint32_t channel = 0) const
    {
        std::vector<uint32_t> items;
        // Only item numbers 0..127 are checked; items above that never appear in the list.
        for (uint32_t i = 0; i < 128; ++i)
            if (Offered(id, channel, i))
                items.push_back(i);
        return items;
    }
    // Feeds unit text through the adapter as the transport would.
    void Feed(const std::string& text)
    {
        // The text is copied into a mutable buffer because ProcessIpData takes a non-const
        // pointer.
        std::vector<char> buffer(text.begin(), text.end());
        size_t start = 0;
        while (start < buffer.size()) {
            const int used =
                unit->ProcessIpData(buffer.data() + start, static_cast<int>(buffer.size() - start), false);
            // ProcessIpData returns how much it consumed; at zero or below the rest of the text is
            // dropped, not kept for the next Feed.
            if (used <= 0)
                break;
            start += static_cast<size_t>(used);
        }
    }
    // Everything sent so far, as one text; clears the record.
    std::string Take()
    {
        // Take empties the record, so each call returns only what was sent since the previous
        // Take.
        std::string all = ipCom.All();
        ipCom.m_vWrites.clear();
        return all;
    }
};
