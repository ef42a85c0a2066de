/*
 * Runs the family adapter against a transport that keeps each TxMsg payload as a string, with a
 * facade that is wired back to the adapter. SSendsRig builds the adapter over the transport,
 * facade and link callback, initializes it and sets the firmware, and only then hands the adapter
 * to the facade. Its helpers turn an id and channel into a table index for setting values, text or
 * presence. Take splits the recorded writes into messages and clears the record.
 */
#pragma once
// A network unit as the application sees it (facade over the family adapter) with a transport
// that records every write, on a main loop driven by hand.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mainloop/CManualMainLoop.h"
#include "shared/VlUnit.h"
#include "unit/adapter/KALOAdapt.h"
#include "unit/adapter/KALOReq.h"
#include "unit/object/VlParams.h"

class CSendsIpCom : public IIpCom {
public:
    std::vector<std::string> m_vWrites;
    void SetSendCallback(tVlSendFunc) override {}
    void StartBuffering() override {}
    void StopBuffering() override {}
    tVlResult TxMsg(const char* bytes, int count) override
    {
        // The payload is copied with its count as length. A write of count zero leaves an empty
        // string, which Take then skips.
        m_vWrites.emplace_back(bytes, static_cast<size_t>(count));
        return VL_OK;
    }
    int RxMsg(char*, int, bool) override { return 0; }
    tVlResult ProcessTimer() override { return VL_OK; }
};

class CSendsLink : public IDataCallback {
public:
    tVlResult StateChanged(UNIT_LINK_STATE) override { return VL_OK; }
};

struct SSendsRig {
    CManualMainLoop loop;
    CSendsIpCom ipCom;
    CSendsLink link;
    CVlParams facade{nullptr};
    std::unique_ptr<CKALOAdapt> unit;

    explicit SSendsRig(const std::wstring& devType, uint32_t firmware = 0)
    {
        // The facade is a member declared before the adapter, so it already exists when its
        // address is handed over here.
        unit = std::make_unique<CKALOAdapt>(devType, &ipCom, &facade, &link);
        unit->Initialize();
        unit->SetFirmwareVersion(firmware);
        // The same adapter object fills both of the facade's adapter slots.
        facade.SetAdapter(unit.get(), unit.get());
    }
    // Releases the adapter while the facade, link and transport are still alive.
    ~SSendsRig() { unit.reset(); }

    uint32_t Index(uint32_t id, uint32_t channel = 0) const { return unit->IndexOf(id, channel); }
    void Set(uint32_t id, uint32_t channel, float value) { unit->SetValue(Index(id, channel), value); }
    void SetText(uint32_t id, uint32_t channel, const std::wstring& text)
    {
        unit->SetText(Index(id, channel), text);
    }
    void Present(uint32_t id, uint32_t channel) { unit->SetPresent(Index(id, channel), true); }
    // Everything sent so far, one entry per message; clears the record.
    std::vector<std::string> Take()
    {
        std::vector<std::string> all;
        for (const std::string& w : ipCom.m_vWrites) {
            size_t start = 0;
            while (start < w.size()) {
                // A piece with no trailing carriage return ends at the last byte and is kept as a
                // message of its own. For example, "AB\rC" gives "AB\r" and then "C".
                size_t cr = w.find('\r', start);
                if (cr == std::string::npos)
                    cr = w.size() - 1;
                all.push_back(w.substr(start, cr - start + 1));
                start = cr + 1;
            }
        }
        ipCom.m_vWrites.clear();
        return all;
    }
    std::string TakeText()
    {
        std::string text;
        // This goes through Take, so it also clears the record.
        for (const std::string& m : Take())
            text += m;
        return text;
    }
};
