// The receive road of a network unit: decode, dispatch, table update and the facade's
// notification for a stream of typical unit messages (items = messages); and one full
// 510-channel meter datagram decoded and handed to a listener.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "unit/adapter/KALOAdapt.h"
#include "unit/net/IpCom.h"
#include "unit/object/VlParams.h"

namespace {

class CCountingListener : public IVlParCallback {
public:
    uint64_t m_nNotes = 0;
    tVlResult UnitParamChanged(uint32_t, uint32_t, float, std::wstring*) override
    {
        ++m_nNotes;
        return VL_OK;
    }
};

// A burst as a unit reports it: gains, mutes, cross points, mic levels, labels. Two variants
// with different values, so every message changes its entry and is notified.
std::string Burst(int variant)
{
    // Each pass of the loop adds five messages, so a burst holds 64 × 5 = 320 messages, each
    // ending in a CR. For i = 3 and variant 0, the gain line reads "!ggain,0,0,3,-6.50,0,0\r".
    std::string s;
    for (int i = 1; i <= 64; ++i) {
        const std::string v = variant == 0 ? "-6.50" : "-7.25";
        s += "!ggain,0,0," + std::to_string(i) + "," + v + ",0," + std::to_string(variant) + "\r";
        // The 64 mutes spread over 8 groups of 8: for i = 10, the group is (9 / 8) + 1 = 2 and the
        // slot is (9 % 8) + 1 = 2.
        s += ":gadmute,0," + std::to_string((i - 1) / 8 + 1) + "," + std::to_string((i - 1) % 8 + 1) + "," +
             std::to_string(variant) + "\r";
        s += ":gcross,0," + std::to_string(i) + "," + std::to_string(i + variant) + "\r";
        // Only 8 mic level slots exist, so within one burst each slot is written 8 times with the
        // same value.
        s += ":gadmiclevel,0,1," + std::to_string((i - 1) % 8 + 1) + "," +
             (variant == 0 ? "20.00" : "30.50") + "\r";
        s += ":glabel,0,0," + std::to_string(i) + ",'" + (variant == 0 ? "Vox " : "Gtr ") +
             std::to_string(i) + "'\r";
    }
    return s;
}

void BM_DispatchMessages(benchmark::State& state)
{
    CIpCom ipCom(L"KALO");
    CKALOAdapt* a = ipCom.Adapter();
    for (uint32_t i = 0; i < a->GetNumberParams(); ++i)
        a->SetPresent(i, true);
    CCountingListener listener;
    ipCom.VlParams()->SetVlParCallback(&listener);
    const std::string bursts[2] = {Burst(0), Burst(1)};
    size_t messages = 0;
    // The count comes from bursts[0] only. Both variants emit the same five message shapes per
    // pass, and label texts contain no CR, so both bursts hold 320 messages.
    for (char c : bursts[0])
        messages += c == '\r' ? 1 : 0;
    // The buffer is sized for both bursts, so the assign in the loop never needs more capacity
    // than this.
    std::vector<char> buffer(bursts[0].size() + bursts[1].size());
    int variant = 0;
    for (auto _ : state) {
        const std::string& text = bursts[variant];
        variant ^= 1;
        buffer.assign(text.begin(), text.end());  // decoding writes into the buffer
        size_t start = 0;
        // RxMsg returns how many bytes it consumed, and the start offset advances by that much. A
        // result of zero or less ends the burst, so a message the decoder cannot take cannot stall
        // the loop.
        while (start < buffer.size()) {
            const int used =
                ipCom.RxMsg(buffer.data() + start, static_cast<int>(buffer.size() - start), false);
            if (used <= 0)
                break;
            start += static_cast<size_t>(used);
        }
    }
    benchmark::DoNotOptimize(listener.m_nNotes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(messages));
    // The alternating variants make each message carry a new value. A ratio near one therefore
    // means each message produced one notification.
    state.counters["notes/msg"] =
        benchmark::Counter(static_cast<double>(listener.m_nNotes) /
                           (static_cast<double>(state.iterations()) * static_cast<double>(messages)));
}
BENCHMARK(BM_DispatchMessages);

// The transport accepts every send and never yields received bytes. Only the datagram passed to
// ProcessIpData below reaches the unit.
class CNullIpCom : public IIpCom {
public:
    void SetSendCallback(tVlSendFunc) override {}
    void StartBuffering() override {}
    void StopBuffering() override {}
    tVlResult TxMsg(const char*, int) override { return VL_OK; }
    int RxMsg(char*, int, bool) override { return 0; }
    tVlResult ProcessTimer() override { return VL_OK; }
};

// The using declaration makes the inherited SetPpmSettings callable from the benchmark.
class CMeterUnit : public CKALOAdapt {
public:
    using CKALOAdapt::CKALOAdapt;
    using CKALOAdaptCore::SetPpmSettings;
};

class CKeepingListener : public IPpmCallback {
public:
    float m_dSum = 0.0f;
    tVlResult PpmChanged(uint32_t count, SPpmBuffer* records) override
    {
        for (uint32_t i = 0; i < count; ++i) {
            m_dSum += records[i].level;
            // Setting keep on each record is the only feedback the listener gives to the unit.
            records[i].keep = 1;
        }
        return VL_OK;
    }
};

void BM_MeterDatagram510(benchmark::State& state)
{
    CNullIpCom ipCom;
    CMeterUnit unit(L"KALO", &ipCom, nullptr, nullptr);
    unit.Initialize();
    unit.SetPpmSettings(510, false);
    unit.SetFirmwareVersion(1050212);
    unit.SetPpmPort(L"127.0.0.1", 5000);
    CKeepingListener listener;
    unit.SetPpmCallback(&listener);
    for (uint32_t c = 1; c <= 510; ++c)
        unit.EnaPpmChan(false, c);
    // The 7 in this answer matches the byte written to datagram[3] below.
    std::string answer = ":gppmid,0,7\r";
    unit.ProcessIpData(answer.data(), static_cast<int>(answer.size()), false);

    // 255 index bytes, padding to the value words, 255 packed words: 510 values.
    const uint32_t n = 255;
    // With n / 4 = 63, the value words start at 4 × 65 = 260. Bytes 0–3 are the header, byte 4 is
    // the count and bytes 5–259 are the 255 indices. The 1020 value bytes follow, for 1280 bytes
    // in all.
    std::vector<char> datagram(4 * (2 + n / 4) + 4 * n, 0);
    datagram[3] = 7;
    datagram[4] = static_cast<char>(n);
    for (uint32_t j = 0; j < n; ++j)
        datagram[5 + j] = static_cast<char>(j);
    for (uint32_t j = 0; j < n; ++j) {
        // Each word holds two 12-bit values. For j = 1 these are 37 and 91 << 12. The word is
        // stored lowest byte first.
        const uint32_t word = ((j * 37u) & 0xFFFu) | (((j * 91u) & 0xFFFu) << 12);
        for (int b = 0; b < 4; ++b)
            datagram[4 * (2 + n / 4) + 4 * j + b] = static_cast<char>(word >> (8 * b));
    }
    for (auto _ : state)
        unit.ProcessIpData(datagram.data(), static_cast<int>(datagram.size()), true);
    benchmark::DoNotOptimize(listener.m_dSum);
    // One datagram carries 510 values, so each iteration counts as 510 items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 510);
}
BENCHMARK(BM_MeterDatagram510);

}  // namespace

BENCHMARK_MAIN();
