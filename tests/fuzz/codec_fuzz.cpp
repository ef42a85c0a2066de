// Fuzz target for the text-protocol codec: arbitrary received bytes are drained the way the
// adapter drains its receive buffer, every decoded record is encoded again into buffers of
// exact size (so the sanitizer sees any write past them), and the narrowing helper gets the
// same bytes as wide text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "unit/codec/TRIProtIF.h"
#include "unit/codec/TextNarrow.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void EncodeAgain(CTRIProtIF& codec, const tsROBMsg& msg, int size)
{
    std::vector<char> out(static_cast<size_t>(size));
    int written = -1;
    const tVlResult r = codec.Encode(msg, out.data(), size, written);
    Check(written >= 0 && written <= size - 1);
    if (r != VL_OK || written == 0) {
        Check(written == 0);
        return;
    }
    Check(CTRIProtIF::IsSOM(out[0]));
    Check(out[static_cast<size_t>(written) - 1] == '\r');
    Check(std::memchr(out.data(), '\r', static_cast<size_t>(written) - 1) == nullptr);
    // What we send must read back as one message.
    tsROBMsg back;
    std::memset(&back, 0, sizeof back);
    back.SetResult(-1);
    Check(codec.RxMsg(out.data(), written, back) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CTRIProtIF codec;
    std::vector<char> buf(data, data + size);
    char* p = buf.data();
    int left = static_cast<int>(buf.size());
    while (left > 0) {
        tsROBMsg msg;
        std::memset(&msg, 0, sizeof msg);
        msg.SetResult(-1);
        const int n = codec.RxMsg(p, left, msg);
        Check(n >= 0 && n <= left);
        if (n == 0)
            break;
        if (msg.tag < TRI_TAG_COUNT) {
            EncodeAgain(codec, msg, ROB_MAX_TX + 1);
            EncodeAgain(codec, msg, 1 + static_cast<int>(size % 64));
        } else {
            Check(msg.tag == TRI_TAG_NONE || msg.tag == 0);
        }
        p += n;
        left -= n;
    }

    int cross[TRI_LST_CROSS];
    codec.GetCrossLst(TRI_LST_CROSS, cross);
    tsChnLabel labels[TRI_LST_CHNLABEL];
    codec.GetChnLabelLst(TRI_LST_CHNLABEL, labels);
    for (const tsChnLabel& l : labels)
        Check(std::memchr(l.label, 0, sizeof l.label) != nullptr);
    tsRoutePreName names[TRI_LST_ROUTEPRENAME];
    codec.GetRoutePreNameLst(TRI_LST_ROUTEPRENAME, names);
    for (const tsRoutePreName& r : names)
        Check(std::memchr(r.name, 0, sizeof r.name) != nullptr);

    // The same bytes as UTF-16 code units through the narrowing.
    std::wstring wide;
    for (size_t i = 0; i + 1 < size; i += 2)
        wide.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    char narrow[65];
    const unsigned len = VlNarrowText(narrow, 64, wide);
    Check(len <= 64 && narrow[len] == '\0');
    return 0;
}
