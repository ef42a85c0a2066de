#pragma once
// One encoder of the "Mackie C4" mode: what it turns, what its push switches and what lights its
// indicator, on one unit. Turns and pushes become SetParam calls; the parameter's state shows as
// the value text in the display's bottom line and as the LED ring value.
//
// Push states: 0 idle, 1 pushed, 2 push parameter on, 3 pushed while it is on. A push held
// through four timer ticks switches the push parameter on (long push); a shorter one runs the
// turn parameter's short action at release. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/IVlParams.h"
#include "shared/VlResult.h"

// The surface's own codes, shared by the mapper and its knob cells.
inline constexpr uint32_t PRESSED_FROM = 65;            // note velocity of a press
inline constexpr unsigned char RING_CONTROLLER = 0x20;  // first LED ring controller

class CC4MidiMapper;

// One action of a knob.
struct KNOB_ACT_CONT {
    bool valid = false;
    uint32_t index = 0;     // in the unit's flat parameter table
    std::wstring text;      // push action: what the value text shows while its parameter is on
    uint32_t ringKind = 0;  // KNOB_RING_KIND
};

enum KNOB_RING_KIND : uint32_t {
    KNOB_RING_NONE = 0,
    KNOB_RING_PLAIN = 1,
    KNOB_RING_MODE = 2,  // ring with the 0x20 mode bit (on/off style)
};

// One knob's configuration; copied by value.
struct KNOB_CONFIG {
    bool enabled = false;
    uint32_t slot = 0;             // knob whose bottom-line cell shows the value
    IVlParams* pParams = nullptr;  // not owned
    std::wstring text;             // the value text
    KNOB_ACT_CONT turn;
    KNOB_ACT_CONT push;
    bool indicatorValid = false;
    uint32_t indicatorIndex = 0;
};

typedef uint32_t KNOB_ACTION;
enum : uint32_t {
    KNOB_TURN = 0,
    KNOB_PUSH = 1,
};

inline const KNOB_ACT_CONT m_kacNone{};
inline const KNOB_CONFIG m_kcBlank{};

class CC4KnobCell {
public:
    static constexpr uint32_t LONG_PUSH_TICKS = 4;
    static constexpr uint32_t RING_MAX = 11;
    static constexpr uint32_t RING_MODE_BIT = 0x20;
    static constexpr uint32_t RING_INDICATOR_BIT = 0x40;

    CC4KnobCell(CC4MidiMapper* pOwner, uint8_t nIndex);
    virtual ~CC4KnobCell() = default;
    CC4KnobCell(const CC4KnobCell&) = delete;
    CC4KnobCell& operator=(const CC4KnobCell&) = delete;

    // Takes the configuration, lists the enumeration values the unit allows and redraws (ring
    // sent, bottom line updated but not sent). 0x80070005 when the turn parameter's definition
    // cannot be read; the knob is redrawn all the same.
    tVlResult ConfigKnob(const KNOB_CONFIG* pConfig);
    tVlResult GetKnobConfig(KNOB_CONFIG* pConfig) const;
    // Recomputes ring and value text; sends the ring when forced or changed, and the line when
    // the text changed and bSend is set.
    tVlResult UpdateKnob(bool bForce, bool bSend);
    // nValue: the encoder's relative code for a turn, the note velocity for a push.
    tVlResult KnobOperate(KNOB_ACTION eAction, uint32_t nValue);
    tVlResult ProcessTimer();
    tVlResult ParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text);

    const KNOB_CONFIG& Config() const { return m_Config; }
    const std::wstring& GetText() const { return m_Config.text; }
    int32_t GetState() const { return m_eState; }
    uint32_t GetLastLed() const { return m_nLastLed; }

private:
    bool Available(uint32_t nIndex) const;
    bool ReadDef(uint32_t nIndex, PARAM_DEF* pDef) const;
    // The place of a value in the allowed-values list, 0 when not listed.
    uint32_t PlaceOf(float fValue) const;
    void Turn(uint32_t nValue);
    void Push(uint32_t nValue);
    void SetTo(uint32_t nIndex, float fValue);

    CC4MidiMapper* m_pOwner;  // not owned
    uint8_t m_nIndex;
    KNOB_CONFIG m_Config;
    int32_t m_eState = 0;
    uint32_t m_nLastLed = 0;
    uint32_t m_nTicks = 0;
    std::vector<uint32_t> m_pValues;  // enumeration values the unit allows, ascending
};
