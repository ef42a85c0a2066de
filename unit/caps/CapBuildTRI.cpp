// Capability builder of the modular units KALO, MIRA, TRI, QUA, QUAS and LYRA (and of any
// device type the table does not know): a main board with fixed interfaces, an optional SFP
// module with two MADI modules, an optional Dante network module and up to eight cards.
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

#include "shared/vocab/VlDevType.h"
#include "unit/adapter/KALOAdaptCore.h"

namespace {

constexpr uint32_t kIdHwStatus = 0x1000048;
constexpr uint32_t kIdType = 0x1000058;
constexpr uint32_t kIdSwVersion = 0x1000068;
constexpr uint32_t kIdSumInput = 0x190030;

constexpr uint32_t kSlotSfp = 1;
constexpr uint32_t kSlotCard1 = 7;
constexpr uint32_t kSlotDante = 16;
constexpr uint32_t kCards = 8;
constexpr uint32_t kMatrixChannels = 2048;
constexpr int kNoInterface = 58;
constexpr int kNoWrite = -1;

enum CARD : uint8_t {
    CARD_NONE,
    CARD_AD,
    CARD_AD2,
    CARD_DA,
    CARD_SDI,
    CARD_AES,
    CARD_MADI,
    CARD_MADI_DUAL,
    CARD_DANTE,
    CARD_DIGILINK,
    CARD_VPR
};

CARD CardOf(VL_BOARD_KIND kind, uint32_t fw)
{
    switch (kind) {
    case BOARD_AD_MIC: return CARD_AD;
    case BOARD_AD_2CH_MIC: return CARD_AD2;
    case BOARD_DA:
    case BOARD_DA_STANDARD: return CARD_DA;
    case BOARD_SDI: return CARD_SDI;
    case BOARD_AES_EBU: return CARD_AES;
    case BOARD_MADI: return CARD_MADI;
    case BOARD_MADI_DUAL_SRC: return fw >= 2040302 ? CARD_MADI_DUAL : CARD_NONE;
    case BOARD_DANTE: return CARD_DANTE;
    case BOARD_DIGILINK: return CARD_DIGILINK;
    case BOARD_VPR: return CARD_VPR;
    default: return CARD_NONE;
    }
}

// One matrix channel: its roles and the type values the walk writes (kNoWrite: keep).
struct CHANNEL {
    bool source = false;
    bool dest = false;
    bool sumCross = false;  // a Sum channel: a cross point without being a destination
    int srcType = kNoInterface;
    int dstType = kNoInterface;
};

struct TRI_CONFIG {
    uint32_t fw = 0;
    uint32_t danteFw = 0;
    bool lyra = false;
    bool digiMain = false;
    bool sfp = false;
    bool danteModule = false;
    CARD card[kCards] = {};
    CHANNEL chan[kMatrixChannels];

    bool Is(uint32_t k, CARD kind) const { return k < kCards && card[k] == kind; }
    bool IsAd(uint32_t k) const { return Is(k, CARD_AD) || Is(k, CARD_AD2); }
    bool IsMadi(uint32_t k) const { return Is(k, CARD_MADI) || Is(k, CARD_MADI_DUAL); }
    bool Any(CARD kind) const
    {
        for (uint32_t k = 0; k < kCards; ++k)
            if (card[k] == kind)
                return true;
        return false;
    }
};

void Interface(TRI_CONFIG& x, uint32_t first, uint32_t count, int type, bool source, bool dest)
{
    for (uint32_t c = first; c < first + count && c < kMatrixChannels; ++c) {
        CHANNEL& ch = x.chan[c];
        if (source) {
            ch.source = true;
            ch.srcType = type;
        }
        if (dest) {
            ch.dest = true;
            ch.dstType = type;
        }
    }
}

void BuildMatrix(TRI_CONFIG& x)
{
    const uint32_t v = x.fw;
    for (uint32_t k = 0; k < kCards; ++k) {
        const uint32_t base = 64 * k;
        const uint32_t second = 1024 + 64 * k;
        switch (x.card[k]) {
        case CARD_AD:
        case CARD_AD2:
            for (uint32_t c = base; c < base + (x.card[k] == CARD_AD ? 8 : 2); ++c) {
                x.chan[c].source = true;
                x.chan[c].srcType = 0;
                x.chan[c].dstType = kNoWrite;
            }
            break;
        case CARD_DA:
            Interface(x, base, 8, 1, false, true);
            for (uint32_t c = base; c < base + 8; ++c)
                x.chan[c].srcType = 1;
            break;
        case CARD_SDI: Interface(x, base, 32, 2, true, true); break;
        case CARD_AES:
            if (v >= 1050212)
                Interface(x, base, 16, 3, true, true);
            break;
        case CARD_MADI:
        case CARD_MADI_DUAL:
            if (v >= 1050216) {
                Interface(x, base, 64, static_cast<int>(27 + 2 * k), true, true);
                Interface(x, second, 64, static_cast<int>(28 + 2 * k), true, true);
            }
            break;
        case CARD_DANTE:
            Interface(x, base, 64, static_cast<int>(44 + k), true, true);
            if (v >= 1050209)
                Interface(x, second, 64, static_cast<int>(44 + k), true, true);
            break;
        case CARD_DIGILINK:
            Interface(x, base, 32, static_cast<int>(8 + 2 * k), true, true);
            if (v >= 1050209)
                Interface(x, second, 32, static_cast<int>(9 + 2 * k), true, true);
            break;
        case CARD_VPR:
            Interface(x, base, 64, 55, true, true);
            if (v >= 1050209)
                Interface(x, second, 64, 55, true, true);
            break;
        default: break;
        }
    }
    Interface(x, 512, 16, 3, true, true);  // main AES/EBU
    if (x.digiMain) {
        Interface(x, 528, 32, 6, true, true);
        Interface(x, 560, 32, 7, true, true);
    }
    Interface(x, 592, 64, 24, true, true);  // MADI coax
    if (x.sfp) {
        Interface(x, 656, 128, 25, true, true);
        Interface(x, 784, 128, 26, true, true);
    }
    if (x.danteModule)
        Interface(x, 912, 64, 43, true, true);
    if (v >= 1040103) {
        for (uint32_t c = 976; c <= 1007; ++c) {
            x.chan[c].source = true;
            x.chan[c].srcType = 54;
            x.chan[c].sumCross = true;
            x.chan[c].dstType = 54;
        }
    }
}

}  // namespace

bool CKALOAdaptCore::UpdateCapsTRI()
{
    // The configuration: about 20 KB, so not on the stack.
    std::unique_ptr<TRI_CONFIG> px;
    try {
        px = std::make_unique<TRI_CONFIG>();
    } catch (const std::bad_alloc&) {
        return true;
    }
    TRI_CONFIG& x = *px;

    // 1. Slot inputs and 2. the firmware version.
    const std::wstring mainVersion = SlotText(kIdSwVersion, 0);
    x.fw = ExtSwVer(&mainVersion, L"cpufw");
    m_nFwVersion = x.fw;
    x.lyra = DevTypeIsOneOf(m_DeviceType, {DEVTYPE_LYRA});
    x.digiMain = SlotKindAnyStatus(0) == BOARD_MAIN_KALO;
    x.sfp = SlotKind(kSlotSfp) == BOARD_SFP;
    x.danteModule = SlotFitted(kSlotDante) && !SlotText(kIdType, kSlotDante).empty();
    if (x.danteModule) {
        const std::wstring danteVersion = SlotText(kIdSwVersion, kSlotDante);
        x.danteFw = ExtSwVer(&danteVersion, L"swtessa");
    }
    for (uint32_t k = 0; k < kCards; ++k)
        x.card[k] = CardOf(SlotKind(kSlotCard1 + k), x.fw);
    BuildMatrix(x);
    const uint32_t v = x.fw;

    // 3. Meter settings.
    if (v >= 2030105)
        SetPpmSettings(255, true);
    else if (v >= 1050212)
        SetPpmSettings(510, m_bPpm16Bit);

    // The sum inputs address 2048 channels on these models.
    SetMaxOverride(kIdSumInput, 2048.0f);
    if (const PARAM_GROUP* sum = Layout()->FindGroup(kIdSumInput))
        for (uint32_t c = 0; c < sum->count; ++c)
            SetUsableRange(sum->first + c, sum->def.usableMin, 2048.0f);

    // 4. The walk.
    const auto present = [](bool b) { return b ? CAP_PRESENT : CAP_ABSENT; };
    // Offers exactly the listed indices where cond holds.
    const auto offer = [this](uint32_t index, std::initializer_list<uint32_t> items, bool cond) {
        if (cond)
            for (uint32_t i : items)
                SetOffered(index, i, true);
    };
    const auto offerRange = [this](uint32_t index, uint32_t from, uint32_t to, bool cond) {
        if (cond)
            for (uint32_t i = from; i <= to; ++i)
                SetOffered(index, i, true);
    };
    const bool anyVpr = x.Any(CARD_VPR);

    WalkCaps([&](uint32_t index, uint32_t id, uint32_t c) -> CAP_RULE {
        const uint32_t k8 = c / 8;
        const bool adChan = x.IsAd(k8) && (!x.Is(k8, CARD_AD2) || c % 8 < 2);
        switch (id) {
        // Converter cards.
        case 0x10000:
        case 0x10008:
            if (!adChan)
                return CAP_ABSENT;
            offer(index, {0, 1}, true);
            return CAP_PRESENT_LISTED;
        case 0x10010:
        case 0x10020:
        case 0x10028:
        case 0x10038:
        case 0x10048:
        case 0x10050:
        case 0x10058: return present(adChan);
        case 0x10070: return present(x.IsAd(c) && v >= 1030004);
        case 0x10078: return present(adChan && v >= 2040403);
        case 0x10012:
        case 0x10039: return present(v >= 2040403);
        case 0x20008:
        case 0x20010:
        case 0x20011:
        case 0x20013:
        case 0x20020:
        case 0x20028:
        case 0x20030: return present(x.Is(k8, CARD_DA));
        case 0x20018: return present(x.Is(c, CARD_DA));

        // SDI cards.
        case 0x30000:
        case 0x30008:
        case 0x30020:
        case 0x30028:
        case 0x30030: return present(x.Is(c / 2, CARD_SDI));
        case 0x30010:
        case 0x30018: return present(x.Is(k8, CARD_SDI));
        case 0x30039: return present(x.Is(k8, CARD_SDI) && v >= 2000711);
        case 0x30038: return present(x.Is(c / 32, CARD_SDI));

        // AES/EBU cards.
        case 0x80101:
        case 0x80102: return present(x.Is(k8, CARD_AES) && v >= 1050212);
        case 0x80103: return present(x.Is(k8, CARD_AES) && v >= 2000207);

        // Clock and sync.
        case 0x80000:
        case 0x80098: return present(c == 0);
        case 0x80008:
        case 0x80028: {
            if (c != 0)
                return CAP_ABSENT;
            const bool adapt = id == 0x80028;
            if (adapt) {
                offer(index, {0, 2, 14}, true);
                offerRange(index, 4, 11, true);
                offer(index, {12, 13}, x.digiMain);
            } else {
                offerRange(index, 0, 11, true);
                offer(index, {14}, true);
            }
            offer(index, {15, 16}, x.sfp);
            offer(index, {17}, x.danteModule);
            for (uint32_t k = 0; k < kCards; ++k) {
                offer(index, {18 + k}, x.Is(k, CARD_DANTE) && v >= 2010013);
                offer(index, {18 + k}, adapt && x.Is(k, CARD_DIGILINK) && v >= 2020003);
            }
            return CAP_PRESENT_LISTED;
        }
        case 0x80010: return present(c == 0 && v >= 1020016);
        case 0x80018:
        case 0x80090:
        case 0x800d8:
        case 0x800d9: return present(c == 0);
        case 0x80020:
            return present((c >= 1 && c <= 11) || (c >= 14 && c <= 17) ||
                           (c >= 18 && c <= 25 && v >= 2010013));

        // MADI: ports 0 (coax), 1 and 2 (the SFP modules), 3 + 2k and 4 + 2k (card k).
        case 0x80038:
        case 0x80040:
        case 0x80060:
        case 0x80068:
        case 0x80069:
        case 0x8006a: {
            const uint32_t gate = id == 0x80069 ? 1050003 : id == 0x8006a ? 2000207 : 0;
            if (c <= 2)
                return present((c == 0 || x.sfp) && v >= gate);
            const uint32_t cardGate = id == 0x8006a ? 2000207 : 1050216;
            return present(x.IsMadi((c - 3) / 2) && v >= cardGate);
        }
        case 0x8006b: return present(c >= 3 && x.IsMadi((c - 3) / 2));
        case 0x8006c:
        case 0x8006d: return present(c >= 3 && x.Is((c - 3) / 2, CARD_MADI_DUAL) && v >= 1050216);
        case 0x80070: {
            bool on;
            if (c <= 1)
                on = x.sfp;
            else
                on = x.IsMadi(c - 2) && v >= 1050216;
            if (!on)
                return CAP_ABSENT;
            offerRange(index, 0, 2, true);
            offer(index, {3}, c <= 1 && v >= 2030703);
            return CAP_PRESENT_LISTED;
        }
        case 0x80071:
        case 0x80072:
            if (c == 0)
                return present(x.sfp && v >= 1050214);
            return present(x.IsMadi(c - 1) && v >= 1050216);
        case 0x80073: return present(x.IsMadi(c / 2) && v >= 1050216);
        case 0x80075: return present(x.IsMadi(c / 2) && v >= 2000207);
        case 0x80074:
            if (c <= 1)
                return present(x.sfp && v >= 1050214);
            return present(x.IsMadi((c - 2) / 2) && v >= 1050216);
        case 0x80076: return present(c == 0 && v >= 2030703);

        // DigiLink.
        case 0x80078:
            if (c == 0)
                return present(x.digiMain);
            return present(x.Is(c - 1, CARD_DIGILINK) && v >= 2020003);
        case 0x80080:
            if (c <= 1) {
                if (!x.digiMain)
                    return CAP_ABSENT;
                if (x.lyra && v >= 2030003)
                    offer(index, {3}, true);
                else
                    offerRange(index, 0, v >= 2000402 ? 3 : 1, true);
                return CAP_PRESENT_LISTED;
            }
            if (!(x.Is((c - 2) / 2, CARD_DIGILINK) && v >= 2020003))
                return CAP_ABSENT;
            if (!x.lyra)
                offerRange(index, 0, 4, true);
            else if (v >= 2030003 && v < 2030103)
                offer(index, {4}, true);
            else
                offer(index, {3, 4}, true);
            return CAP_PRESENT_LISTED;
        case 0x80081:
        case 0x80082: return present(x.Is(c / 2, CARD_DIGILINK) && v >= 2020003);

        // Network ports: 0 main, 1 and 2 the Dante module, 3 + 2k and 4 + 2k Dante card k.
        case 0x800a8:
        case 0x800b0:
        case 0x800b8:
        case 0x800c0:
        case 0x800c8:
        case 0x800c9:
            if (c == 0)
                return present(id != 0x800c8);
            if (c <= 2)
                return present(x.danteModule && (c == 1 || v >= 1030001));
            return present(x.Is((c - 3) / 2, CARD_DANTE) && v >= 2010005);

        // Dante interfaces: 0 the module, 1 + k card k.
        case 0x800d0:
        case 0x800d2:
        case 0x800d7:
        case 0x80108:
        case 0x80109:
        case 0x8010a:
            if (c == 0) {
                if (!x.danteModule)
                    return CAP_ABSENT;
                if (id == 0x800d0)
                    return CAP_PRESENT;
                if (id == 0x800d2)
                    return present(v >= 1030001);
                return present(v >= 2000710 && x.danteFw >= 40101);
            }
            return present(x.Is(c - 1, CARD_DANTE) && v >= 2010005);
        case 0x800d1:
            if (c == 0)
                return present(x.danteModule && v >= 1020017);
            return present(x.Is(c - 1, CARD_DANTE) && v >= 2010008);
        case 0x8010b: return present(c >= 1 && x.Is(c - 1, CARD_DANTE) && v >= 2010009);
        case 0x800d3:
        case 0x800d4:
        case 0x800d5:
        case 0x800d6:
            if (c == 0)
                return present(x.danteModule && v >= (id == 0x800d6 ? 2000103u : 2000102u));
            return present(x.Is(c - 1, CARD_DANTE) && v >= 2010010);
        case 0x8010c:
        case 0x8010d:
        case 0x8010e: return present(x.Is(c, CARD_DANTE) && v >= 2010012);
        case 0x80118:
        case 0x80119:
        case 0x8011a:
        case 0x8011b:
            if (c == 0)
                return present(x.danteModule && v >= 2020001);
            return present(x.Is(c - 1, CARD_DANTE) && v >= 2020001);

        // Unit status.
        case 0x800e0:
        case 0x800e1: {
            if (id == 0x800e1 && v < 2000207)
                return CAP_ABSENT;
            return present(c <= 7 || c == 10 || c == 13 || ((c == 8 || c == 9) && x.digiMain) ||
                           ((c == 11 || c == 12) && x.sfp));
        }
        case 0x800e8: return present(c <= 1);
        case 0x800f0: return present(c <= 1 || (c == 2 && v > 1030006));
        case 0x80100: return present(c == 0 && v >= 1050001);
        case 0x80128:
        case 0x80129:
        case 0x8012a:
        case 0x8012b:
        case 0x8012c:
        case 0x8012d: return present(c <= 1 && v >= 2030703);

        // Routing matrix.
        case 0x180000:
        case 0x180008: {
            if (c != 0)
                return CAP_ABSENT;
            offer(index, {3, 24}, true);
            offer(index, {6, 7}, x.digiMain);
            offer(index, {25, 26}, x.sfp);
            offer(index, {43}, x.danteModule);
            if (id == 0x180000)
                offer(index, {0}, x.Any(CARD_AD) || x.Any(CARD_AD2));
            else
                offer(index, {1}, x.Any(CARD_DA));
            offer(index, {2}, x.Any(CARD_SDI));
            for (uint32_t k = 0; k < kCards; ++k) {
                offer(index, {27 + 2 * k, 28 + 2 * k}, x.IsMadi(k) && v >= 1050216);
                offer(index, {44 + k}, x.Is(k, CARD_DANTE) && v >= 2010004);
                offer(index, {8 + 2 * k, 9 + 2 * k}, x.Is(k, CARD_DIGILINK) && v >= 2020003);
            }
            return CAP_PRESENT_LISTED;
        }
        case 0x180010: return present(c < kMatrixChannels && (x.chan[c].dest || x.chan[c].sumCross));
        case 0x180018:
        case 0x180020: {
            if (c >= kMatrixChannels)
                return CAP_ABSENT;
            const CHANNEL& ch = x.chan[c];
            const int type = id == 0x180018 ? ch.srcType : ch.dstType;
            if (type != kNoWrite)
                SetValue(index, static_cast<float>(type));
            return present(id == 0x180018 ? ch.source : ch.dest);
        }
        case 0x180028: return present(c < kMatrixChannels && x.chan[c].source);
        case 0x180030: return present(c < kMatrixChannels && x.chan[c].dest);
        case 0x190000:
        case 0x190008:
        case 0x190010: return present(c < kMatrixChannels && x.chan[c].source && v >= 1040007);
        case 0x190018:
        case 0x190020:
        case 0x190028: return present(c < kMatrixChannels && x.chan[c].dest && v >= 1040007);
        case 0x180038: {
            if (v < 2020006)
                return CAP_ABSENT;
            if (c == 19 || c == 20)
                return CAP_PRESENT;
            if (c <= 1)
                return present(x.digiMain);
            if (c >= 21 && c <= 24)
                return present(x.sfp);
            if (c >= 2 && c <= 17)
                return present(x.Is((c - 2) / 2, CARD_DIGILINK));
            if (c >= 25 && c <= 56)
                return present(x.IsMadi((c - 25) / 4));
            if (c >= 58 && c <= 73)
                return present(x.Is((c - 58) / 2, CARD_SDI));
            return CAP_ABSENT;
        }

        // Mixer and equaliser.
        case 0x190030:
        case 0x190038:
        case 0x190040:
        case 0x190048:
        case 0x190050: return present(c <= 255 && v >= 1040103);
        case 0x190058: return present(x.Is(c / 2048, CARD_VPR) && v >= 2000703);
        case 0x190060:
        case 0x190068:
        case 0x190070:
        case 0x190078:
        case 0x190080:
        case 0x190088:
        case 0x190089: return present(x.Is(c / 1024, CARD_VPR) && v >= 2000703);
        case 0x19008a: return present(x.Is(c / 128, CARD_VPR) && v >= 2000706);
        case 0x190090:
        case 0x190098:
        case 0x1900a0:
        case 0x1900a8:
        case 0x1900b0: return present(x.Is(c / 256, CARD_VPR) && v >= 2000703);
        case 0x1000081:
            if (c == 0 && anyVpr && v >= 2000703) {
                SetValue(index, 1.0f);
                return CAP_PRESENT;
            }
            return CAP_ABSENT;

        // Unit identity and features.
        case 0x100010:
        case 0x100018:
        case 0x2000000:
        case 0x2000008: return CAP_PRESENT;
        case 0x1000000:
        case 0x1000008:
        case 0x1000020:
        case 0x1000028:
        case 0x1000038: return present(c == 0);
        case kIdHwStatus:
        case 0x1000050:
        case kIdType:
        case 0x1000060:
        case kIdSwVersion: return CAP_PRESENT;
        case 0x1000070: return present(c == 0 && v >= 1040005);
        case 0x1000078: return present(c == 0 && v >= 1040011);
        case 0x1000080: return present(c == 0 && v >= 2000304);
        default: return CAP_ABSENT;
        }
    });

    // 5. The AD/DA configuration values.
    bool ad[64];
    bool da[64];
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t k = i / 8;
        ad[i] = x.Is(k, CARD_AD) || (x.Is(k, CARD_AD2) && i % 8 < 2);
        da[i] = x.Is(k, CARD_DA);
    }
    SetConverterConfig(ad, da);
    return true;
}
