// The fake's rows from the older (serial) family's own table: a TARVO model lays out its
// external table once per process and the fake reads its definitions back.
#include <gtest/gtest.h>

#include "tests/support/CFakeVlParams.h"
#include "unit/object/IUnitData.h"
#include "unit/object/IUnitParams.h"
#include "unit/tarvo/TarvoAdapt.h"

namespace {

// A model that is never linked: nothing it would send or report goes anywhere.
class COlderTable : IUnitDataCallback, IUnitParCallback {
public:
    COlderTable() { m_bReady = m_Adapt.Initialize(this, this, &m_Identity); }
    bool Find(uint32_t id, uint32_t channel, PARAM_DEF* def, PARAM_SET_CAT* cat)
    {
        uint32_t index = 0;
        return m_bReady && m_Adapt.GetParamIndex(id, channel, &index) == PR_DONE &&
               m_Adapt.GetParamDef(index, def) == PR_DONE && m_Adapt.GetSetCat(index, cat) == PR_DONE;
    }

private:
    bool SendData(UNIT_DATA_TYPES, uint8_t*, uint32_t) override { return true; }
    void ConfStat(bool) override {}
    tVlResult UnitParamChanged(uint32_t, uint32_t, float, std::wstring*) override { return 0; }
    tVlResult FlashResponse(uint32_t, uint32_t) override { return 0; }

    UNIT_IDENTITY m_Identity{.family = 1, .model = 2};  // TARVO
    CTarvoAdapt m_Adapt;
    bool m_bReady = false;
};

}  // namespace

FAKE_PARAM_ROW CFakeVlParams::OlderRow(uint32_t id, uint32_t channel)
{
    static COlderTable table;  // its labels stay valid while rows are copied from them
    PARAM_DEF def;
    PARAM_SET_CAT cat = PARAM_SET_NONE;
    if (!table.Find(id, channel, &def, &cat)) {
        ADD_FAILURE() << "the older family's table has no parameter 0x" << std::hex << id << " instance "
                      << std::dec << channel;
        return FAKE_PARAM_ROW{.id = id, .channel = channel};
    }
    return RowFromDef(def, cat, channel);
}

uint32_t CFakeVlParams::AddOlderRow(uint32_t id, uint32_t channel, float value)
{
    return AddHolding(OlderRow(id, channel), value);
}

uint32_t CFakeVlParams::AddOlderText(uint32_t id, uint32_t channel, const std::wstring& text)
{
    return AddHoldingText(OlderRow(id, channel), text);
}
