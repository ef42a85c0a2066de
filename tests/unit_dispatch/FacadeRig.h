#pragma once
// One network unit object as the application holds it (transport, facade, adapter), with a
// recording listener on the facade and the bytes it sends collected. Sets go through the
// facade, reports through the transport's RxMsg. Every entry is marked present and offers
// every index, as a unit whose capabilities allow everything, so that a rule shows apart from
// what a model's builder offers (the emulator tests run the builders).
#include <cstdint>
#include <string>
#include <vector>

#include "shared/IVlParams.h"
#include "unit/adapter/KALOAdapt.h"
#include "unit/net/IpCom.h"
#include "unit/object/VlParams.h"

class CNoteRecorder : public IVlParCallback {
public:
    struct NOTE {
        uint32_t reason;
        uint32_t index;
        float value;
    };
    std::vector<NOTE> m_vNotes;
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring*) override
    {
        m_vNotes.push_back({reason, index, value});
        return VL_OK;
    }
};

struct SFacadeRig {
    CIpCom ipCom;
    CNoteRecorder listener;
    std::vector<std::string> sent;

    // BUILT: the capabilities stay as the unit's builder makes them (nothing present before
    // its configuration arrived).
    enum CAPS {
        ALL_PRESENT,
        BUILT
    };
    explicit SFacadeRig(const std::wstring& devType, CAPS caps = ALL_PRESENT) : ipCom(devType)
    {
        ipCom.SetSendCallback([this](const char* bytes, int count) {
            sent.emplace_back(bytes, static_cast<size_t>(count));
            return VL_OK;
        });
        Params().SetVlParCallback(&listener);
        for (uint32_t i = 0; caps == ALL_PRESENT && i < Unit().GetNumberParams(); ++i) {
            Unit().SetPresent(i, true);
            Unit().SetAllOffered(i, true);
        }
    }
    CKALOAdapt& Unit() { return *ipCom.Adapter(); }
    CVlParams& Params() { return *ipCom.VlParams(); }
    uint32_t Index(uint32_t id, uint32_t channel = 0) { return Unit().IndexOf(id, channel); }

    // A set as a control makes it: handle 0, no notify flag.
    PARAM_RESULT Set(uint32_t id, uint32_t channel, float value, uint32_t blockId = 0)
    {
        return Params().SetParam(Index(id, channel), value, nullptr, 0, false, false, blockId, false, false);
    }
    // What a reader sees.
    float Read(uint32_t id, uint32_t channel = 0)
    {
        float value = -999.0f;
        Params().GetParam(Index(id, channel), &value, nullptr);
        return value;
    }
    std::wstring ReadText(uint32_t id, uint32_t channel = 0)
    {
        std::wstring text = L"?";
        Params().GetParam(Index(id, channel), nullptr, &text);
        return text;
    }
    float Stored(uint32_t id, uint32_t channel = 0) { return Unit().Value(Index(id, channel)); }
    // The state a test starts from, as an earlier report would have left it.
    void Given(uint32_t id, uint32_t channel, float value) { Unit().SetValue(Index(id, channel), value); }
    void GivenText(uint32_t id, uint32_t channel, const std::wstring& text)
    {
        Unit().SetText(Index(id, channel), text);
    }
    PARAM_DEF Def(uint32_t id, uint32_t channel = 0)
    {
        PARAM_DEF def;
        Params().GetParamDef(Index(id, channel), &def);
        return def;
    }
    std::wstring Label(uint32_t id, uint32_t item, uint32_t channel = 0)
    {
        const PARAM_DEF def = Def(id, channel);
        return def.labels != nullptr ? def.labels[item] : L"<none>";
    }

    // Received text, every complete message in it.
    void Rx(const std::string& text)
    {
        std::string buffer = text;
        size_t start = 0;
        while (start < buffer.size()) {
            const int used =
                ipCom.RxMsg(buffer.data() + start, static_cast<int>(buffer.size() - start), false);
            if (used <= 0)
                break;
            start += static_cast<size_t>(used);
        }
    }
    // Messages sent so far whose command word is word ("sadmiclevel"); clears nothing.
    std::vector<std::string> SentWith(const std::string& word) const
    {
        std::vector<std::string> found;
        for (const std::string& chunk : sent) {
            size_t pos = 0;
            while (pos < chunk.size()) {
                const size_t end = chunk.find('\r', pos);
                const std::string msg = chunk.substr(pos, end == std::string::npos ? end : end - pos);
                if (msg.size() > word.size() && msg.compare(1, word.size(), word) == 0 &&
                    (msg.size() == word.size() + 1 || msg[word.size() + 1] == ','))
                    found.push_back(msg);
                if (end == std::string::npos)
                    break;
                pos = end + 1;
            }
        }
        return found;
    }
    // The notifications of one entry, with one reason.
    std::vector<float> Notes(uint32_t reason, uint32_t id, uint32_t channel = 0)
    {
        std::vector<float> values;
        const uint32_t index = Index(id, channel);
        for (const auto& note : listener.m_vNotes)
            if (note.reason == reason && note.index == index)
                values.push_back(note.value);
        return values;
    }
    void Clear()
    {
        listener.m_vNotes.clear();
        sent.clear();
    }
};
