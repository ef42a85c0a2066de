// Fuzz target for the serial link: arbitrary bytes, cut into chunks, go to CUnitCom::Process
// with the small test model as the adapter, which checks every block the link hands it. The
// first byte chooses the chunk sizes and whether the unit has introduced itself first (a
// heartbeat and properties), so the adapter paths are reached without the fuzzer finding them.
// No port is open: what the link sends is dropped by its controller.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/unit_serial/TestSerialModel.h"
#include "unit/serial/UnitCom.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

class CCheckedModel : public TestSerialModel::CModel {
public:
    tVlResult ProcessUnitData(UNIT_DATA_TYPES kind, uint8_t* data, uint32_t length) override
    {
        switch (kind) {
        case UNIT_DATA_CONTROL:
            Check(length == 3 && (data[0] & 0xF0) == 0xB0 && data[1] < 0x80 && data[2] < 0x80);
            break;
        case UNIT_DATA_HEARTBEAT: Check(length == 5); break;
        case UNIT_DATA_PRESET: Check(length <= 509); break;
        case UNIT_DATA_MESSAGE: Check(length == 12); break;
        case UNIT_DATA_CONFIG: Check(length % 5 == 0); break;
        default: Check(false);
        }
        for (uint32_t i = kind == UNIT_DATA_CONTROL ? 1 : 0; i < length; ++i)
            Check(data[i] < 0x80);
        m_vBlocks.clear();  // keep memory flat over long runs
        return CModel::ProcessUnitData(kind, data, length);
    }
};

class CStates : public IDataCallback {
public:
    tVlResult StateChanged(UNIT_LINK_STATE s) override
    {
        Check((s & ~0x10011307u) == 0);
        return VL_OK;
    }
};

const std::vector<uint8_t> kIntroduction = {
    0xF0, 0x7D, 0x01, 1, 2, 3, 4, 5, 0xF7,                                      // heartbeat
    0xF0, 0x7D, 0x03, 1, 2, 3, 4, 0, 0,    0, 0, 4, 10, 12, 0, 0, 3, 32, 0xF7,  // properties
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static bool installed = false;
    if (!installed) {
        CInitVersion::SetFactory([](PROP_STRUCT*) { return new CCheckedModel(); });
        installed = true;
    }
    CStates states;
    CUnitCom link;
    link.SetDataCallback(&states);
    const uint8_t mode = data[0];
    if (mode & 0x80)
        link.Process(static_cast<unsigned>(kIntroduction.size()), kIntroduction.data());
    const size_t chunk = (mode & 0x7F) + 1u;
    for (size_t at = 1; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        link.Process(static_cast<unsigned>(n), data + at);
        Check(link.LinkState() == 0 || (link.LinkState() & ~0x10011307u) == 0);
    }
    return 0;
}
