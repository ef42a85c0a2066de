#pragma once
// A transport stand-in for the unit benchmarks: counts what would go to the socket and the
// buffering asked for; a link callback that ignores every state.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "shared/VlUnit.h"

class CCountingIpCom : public IIpCom {
public:
    uint64_t m_nBytes = 0;
    uint64_t m_nMessages = 0;
    uint64_t m_nBursts = 0;
    void SetSendCallback(tVlSendFunc) override {}
    void StartBuffering() override { ++m_nBursts; }
    void StopBuffering() override {}
    tVlResult TxMsg(const char* bytes, int count) override
    {
        benchmark::DoNotOptimize(bytes);
        m_nBytes += static_cast<uint64_t>(count);
        ++m_nMessages;
        return VL_OK;
    }
    int RxMsg(char*, int, bool) override { return 0; }
    tVlResult ProcessTimer() override { return VL_OK; }
};

class CQuietLink : public IDataCallback {
public:
    tVlResult StateChanged(UNIT_LINK_STATE) override { return VL_OK; }
};
