#pragma once
// The "System" processor: the surface's Option/Alt key, read by the strips when they handle a
// fader or knob move. It reacts to no surface event itself.
#include "platform/eucon/EuConSdk.h"

class ExProcessorSystem : public EuProcessor {
public:
    ExProcessorSystem();
    ~ExProcessorSystem() override;

    static void InitSwitch(EuControlSwitch* pSwitch, uint32_t id, int32_t layout, tSWITCH mode,
                           EuProcessor* pProcessor);
    // Read from the client at the moment of the call.
    bool GetOptionAlt();

    void OnPrimitiveCallback(tEVT, uint32_t, uint32_t, uint32_t, uint32_t, EuPrimitiveControl*, uint16_t,
                             void*) override
    {}

private:
    EuControlSwitch m_OptionAlt;
};
