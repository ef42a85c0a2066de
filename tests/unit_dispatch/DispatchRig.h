#pragma once
// A network adapter (meters included) with its neighbours faked: the transport records what
// leaves, the facade records notifications, the application records link states. Received
// text goes in through ProcessIpData as the transport would feed it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/unit_caps/TestCapsUnit.h"
#include "unit/adapter/KALOAdapt.h"

class CDispatchUnit : public CKALOAdapt {
public:
    using CKALOAdapt::CKALOAdapt;
    using CKALOAdaptCore::SetPpmSettings;
    void Datagram(const std::vector<uint8_t>& bytes)
    {
        std::vector<char> copy(bytes.begin(), bytes.end());
        ProcessIpData(copy.data(), static_cast<int>(copy.size()), true);
    }
};

struct SDispatchRig {
    CRecordingIpCom ipCom;
    CRecordingFacade facade;
    CRecordingLink link;
    std::unique_ptr<CDispatchUnit> unit;

    // allPresent: every entry marked present, as a unit whose capabilities offer everything.
    explicit SDispatchRig(const std::wstring& devType, bool allPresent = true)
    {
        unit = std::make_unique<CDispatchUnit>(devType, &ipCom, &facade, &link);
        unit->Initialize();
        if (allPresent)
            for (uint32_t i = 0; i < unit->GetNumberParams(); ++i)
                unit->SetPresent(i, true);
    }
    // Feeds text as received bytes, every complete message in it.
    void Rx(const std::string& text)
    {
        std::string buffer = text;
        size_t start = 0;
        while (start < buffer.size()) {
            const int used =
                unit->ProcessIpData(buffer.data() + start, static_cast<int>(buffer.size() - start), false);
            if (used <= 0)
                break;
            start += static_cast<size_t>(used);
        }
    }
    uint32_t Index(uint32_t id, uint32_t channel = 0) const { return unit->IndexOf(id, channel); }
    float Get(uint32_t id, uint32_t channel = 0) const { return unit->Value(Index(id, channel)); }
    void Set(uint32_t id, uint32_t channel, float v) { unit->SetValue(Index(id, channel), v); }
    std::wstring Text(uint32_t id, uint32_t channel = 0) const { return unit->Text(Index(id, channel)); }
    void SetText(uint32_t id, uint32_t channel, const std::wstring& t)
    {
        unit->SetText(Index(id, channel), t);
    }
    std::string Take()
    {
        std::string all = ipCom.All();
        ipCom.m_vWrites.clear();
        return all;
    }
    // Notifications for one entry.
    size_t NotesFor(uint32_t id, uint32_t channel = 0) const
    {
        size_t n = 0;
        for (const auto& note : facade.m_vNotes)
            n += note.index == Index(id, channel) ? 1 : 0;
        return n;
    }
};
