// Capability builder of the modular units KALO, MIRA, TRI, QUA, QUAS and LYRA (and of any
// device type the table does not know): a main board with fixed interfaces, an optional SFP
// module with two MADI modules, an optional Dante network module and up to eight cards.
#include <cstring>
#include <initializer_list>

#include "shared/vocab/VlDevType.h"
#include "unit/adapter/KALOAdaptCore.h"
#include "unit/caps/CapBuildKit.h"

namespace {

// Identity field ids; kIdType and kIdSwVersion are also used further down to read the Dante
// module's slot texts, and all three are reported present for every instance in the walk.
constexpr uint32_t kIdHwStatus = 0x1000048;
constexpr uint32_t kIdType = 0x1000058;
constexpr uint32_t kIdSwVersion = 0x1000068;

// Slot numbers: the SFP module sits in slot 1, card k in slot kSlotCard1 + k, and the Dante module
// in slot 16.
constexpr uint32_t kSlotSfp = 1;
constexpr uint32_t kSlotCard1 = 7;
constexpr uint32_t kSlotDante = 16;
constexpr uint32_t kCards = kCapCards;
constexpr uint32_t kMatrixChannels = 2048;

// Holds the slot inputs and firmware version gathered once before the walk; the card array and its
// helpers come from CAP_CARDS, and the matrix is built from all of these before any lookup.
struct TRI_CONFIG : CAP_CARDS {
    // Unit firmware version; all the numeric gates below compare against it.
    uint32_t fw = 0;
    // Version read from the Dante module's text; it stays 0 when no module is found, so every
    // check on it fails.
    uint32_t danteFw = 0;
    bool lyra = false;
    bool digiMain = false;
    bool sfp = false;
    bool danteModule = false;
    CAP_MATRIX matrix{kMatrixChannels};
};

// Card k gets a 64-channel block at 64 * k and a second block at 1024 + 64 * k; for example card 2
// uses 128 and 1152. Main-board interfaces follow from 512 upward.
void BuildMatrix(TRI_CONFIG& x)
{
    const uint32_t v = x.fw;
    CAP_MATRIX& m = x.matrix;
    // Input and output gains are switched on together by the same firmware threshold.
    m.inputGains = v >= 1040007;
    m.outputGains = v >= 1040007;
    for (uint32_t k = 0; k < kCards; ++k) {
        const uint32_t base = 64 * k;
        const uint32_t second = 1024 + 64 * k;
        switch (x.card[k]) {
        case CAP_CARD_AD:
        case CAP_CARD_AD2: {
            // An AD card gives eight input channels and an AD2 card two; both use interface 0, and
            // Types marks them kCapNoWrite.
            const uint32_t n = x.card[k] == CAP_CARD_AD ? 8 : 2;
            m.Interface(base, n, 0, true, false);
            m.Types(base, n, 0, kCapNoWrite);
            break;
        }
        case CAP_CARD_DA:
            m.Interface(base, 8, 1, false, true);
            m.Types(base, 8, 1, 1);
            break;
        case CAP_CARD_SDI: m.Interface(base, 32, 2, true, true); break;
        case CAP_CARD_AES:
            if (v >= 1050212)
                m.Interface(base, 16, 3, true, true);
            break;
        case CAP_CARD_MADI:
        case CAP_CARD_MADI_DUAL:
            if (v >= 1050216) {
                // The two ports of MADI card k take ids 27 + 2k and 28 + 2k; for example card 1
                // gets 29 at channel 64 and 30 at channel 1088. Before 1050216 the card adds no
                // matrix channels.
                m.Interface(base, 64, static_cast<int>(27 + 2 * k), true, true);
                m.Interface(second, 64, static_cast<int>(28 + 2 * k), true, true);
            }
            break;
        case CAP_CARD_DANTE:
            // Both blocks of a Dante card share id 44 + k, and only the first block exists before
            // 1050209.
            m.Interface(base, 64, static_cast<int>(44 + k), true, true);
            if (v >= 1050209)
                m.Interface(second, 64, static_cast<int>(44 + k), true, true);
            break;
        case CAP_CARD_DIGILINK:
            // DigiLink card k uses ids 8 + 2k and 9 + 2k; the second only from 1050209.
            m.Interface(base, 32, static_cast<int>(8 + 2 * k), true, true);
            if (v >= 1050209)
                m.Interface(second, 32, static_cast<int>(9 + 2 * k), true, true);
            break;
        case CAP_CARD_VPR:
            // Every VPR card uses interface 55 whatever its slot.
            m.Interface(base, 64, 55, true, true);
            if (v >= 1050209)
                m.Interface(second, 64, 55, true, true);
            break;
        default: break;
        }
    }
    // Main-board blocks are packed from 512: AES 512-527, DigiLink 528-591, MADI coax 592-655, SFP
    // 656-911, Dante 912-975 and sums 976-1007, which keeps them below the second card blocks at
    // 1024.
    m.Interface(512, 16, 3, true, true);  // main AES/EBU
    if (x.digiMain) {
        m.Interface(528, 32, 6, true, true);
        m.Interface(560, 32, 7, true, true);
    }
    m.Interface(592, 64, 24, true, true);  // MADI coax
    if (x.sfp) {
        m.Interface(656, 128, 25, true, true);
        m.Interface(784, 128, 26, true, true);
    }
    if (x.danteModule)
        m.Interface(912, 64, 43, true, true);
    // Sum channels exist only from 1040103 and carry the extra true flag and type 54, as on the
    // compact unit.
    if (v >= 1040103) {
        // Sum: a source with a cross point of its own.
        m.Interface(976, 32, 54, true, false, true);
        m.Types(976, 32, 54, 54);
    }
}

}  // namespace

// Runs in a fixed order: read slots and firmware, build the matrix, set meters, walk the
// capabilities, then report converter configuration. BuildMatrix must come before the walk because
// MatrixRule reads x.matrix.
bool CKALOAdaptCore::UpdateCapsTRI()
{
    // The configuration with its channel table (UpdateCaps catches a failed allocation).
    TRI_CONFIG x;

    // 1. Slot inputs and 2. the firmware version.
    x.fw = ReadFirmware();
    // The Lyra flag only changes the DigiLink format offers under 0x80080.
    x.lyra = DevTypeIsOneOf(m_DeviceType, {DEVTYPE_LYRA});
    // Main DigiLink interfaces 6 and 7, clock entries 12 and 13 and status instances 8 and 9
    // depend on slot 0 reporting BOARD_MAIN_KALO.
    x.digiMain = SlotKindAnyStatus(0) == BOARD_MAIN_KALO;
    x.sfp = SlotKind(kSlotSfp) == BOARD_SFP;
    // A fitted slot with an empty type text does not count as a Dante module.
    x.danteModule = SlotFitted(kSlotDante) && !SlotText(kIdType, kSlotDante).empty();
    if (x.danteModule) {
        const std::wstring danteVersion = SlotText(kIdSwVersion, kSlotDante);
        x.danteFw = ExtSwVer(&danteVersion, L"swtessa");
    }
    for (uint32_t k = 0; k < kCards; ++k)
        x.card[k] = CapCardOf(SlotKind(kSlotCard1 + k), x.fw >= 2040302, false);
    BuildMatrix(x);
    const uint32_t v = x.fw;

    // 3. Meter settings.
    if (v >= 2030105)
        SetPpmSettings(255, true);
    else if (v >= 1050212)
        SetPpmSettings(510, m_bPpm16Bit);

    // The sum inputs address 2048 channels on these models.
    LimitSumInputs();

    // 4. The walk.
    const auto present = [](bool b) { return b ? CAP_PRESENT : CAP_ABSENT; };
    // Wrappers that always take a condition, so each offer below states its own gate.
    const auto offer = [this](uint32_t index, std::initializer_list<uint32_t> items, bool cond) {
        Offer(index, items, cond);
    };
    const auto offerRange = [this](uint32_t index, uint32_t from, uint32_t to, bool cond) {
        OfferRange(index, from, to, cond);
    };
    // Computed once here instead of on every callback.
    const bool anyVpr = x.Any(CAP_CARD_VPR);

    // Called for each (index, id, instance c); matrix ids are resolved by MatrixRule first and
    // never reach the switch.
    WalkCaps([&](uint32_t index, uint32_t id, uint32_t c) -> CAP_RULE {
        CAP_RULE matrixRule;
        if (MatrixRule(x.matrix, index, id, c, matrixRule))
            return matrixRule;
        // With eight channels per card, c = 19 gives card 2, channel 3.
        const uint32_t k8 = c / 8;
        const bool adChan = x.AdChan(k8, c % 8);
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
        case 0x20030: return present(x.Is(k8, CAP_CARD_DA));
        case 0x20018: return present(x.Is(c, CAP_CARD_DA));

        // SDI cards.
        case 0x30000:
        case 0x30008:
        case 0x30020:
        case 0x30028:
        // SDI entries come two per card (c / 2), except 0x30038, which has 32 per card.
        case 0x30030: return present(x.Is(c / 2, CAP_CARD_SDI));
        case 0x30010:
        case 0x30018: return present(x.Is(k8, CAP_CARD_SDI));
        case 0x30039: return present(x.Is(k8, CAP_CARD_SDI) && v >= 2000711);
        case 0x30038: return present(x.Is(c / 32, CAP_CARD_SDI));

        // AES/EBU cards.
        case 0x80101:
        case 0x80102: return present(x.Is(k8, CAP_CARD_AES) && v >= 1050212);
        case 0x80103: return present(x.Is(k8, CAP_CARD_AES) && v >= 2000207);

        // Clock and sync.
        case 0x80000:
        case 0x80098: return present(c == 0);
        case 0x80008:
        case 0x80028: {
            if (c != 0)
                return CAP_ABSENT;
            // The two ids share the SFP, Dante module and card offers. Dante card k adds source 18
            // + k from 2010013; for example card 3 adds 21. DigiLink cards add it only for
            // 0x80028.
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
                offer(index, {18 + k}, x.Is(k, CAP_CARD_DANTE) && v >= 2010013);
                offer(index, {18 + k}, adapt && x.Is(k, CAP_CARD_DIGILINK) && v >= 2020003);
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
            // Ports 0 to 2 are gated by id: 0x80069 needs 1050003, 0x8006a needs 2000207, the rest
            // need nothing. Port 0 is the coax and always exists; ports 1 and 2 need the SFP
            // module.
            const uint32_t gate = id == 0x80069 ? 1050003 : id == 0x8006a ? 2000207 : 0;
            if (c <= 2)
                return present((c == 0 || x.sfp) && v >= gate);
            const uint32_t cardGate = id == 0x8006a ? 2000207 : 1050216;
            // Card ports start at 3, two per card; for example c = 6 gives (6 - 3) / 2 = card 1.
            return present(x.IsMadi((c - 3) / 2) && v >= cardGate);
        }
        case 0x8006b: return present(c >= 3 && x.IsMadi((c - 3) / 2));
        case 0x8006c:
        case 0x8006d: return present(c >= 3 && x.Is((c - 3) / 2, CAP_CARD_MADI_DUAL) && v >= 1050216);
        // Here instances 0 and 1 are the SFP ports, and c >= 2 maps straight to card c - 2, not
        // two per card.
        case 0x80070: {
            bool on;
            if (c <= 1)
                on = x.sfp;
            else
                on = x.IsMadi(c - 2) && v >= 1050216;
            if (!on)
                return CAP_ABSENT;
            offerRange(index, 0, 2, true);
            // Format 3 is offered only on the SFP ports from 2030703.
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
        // Instances 0 and 1 are the SFP ports; card k has 2 + 2k and 3 + 2k.
        case 0x80074:
            if (c <= 1)
                return present(x.sfp && v >= 1050214);
            return present(x.IsMadi((c - 2) / 2) && v >= 1050216);
        case 0x80076: return present(c == 0 && v >= 2030703);

        // DigiLink.
        case 0x80078:
            // Instance 0 is the main board; instance c is card c - 1.
            if (c == 0)
                return present(x.digiMain);
            return present(x.Is(c - 1, CAP_CARD_DIGILINK) && v >= 2020003);
        case 0x80080:
            // Main ports 0 and 1: Lyra from 2030003 offers format 3 only; otherwise 0-1, or 0-3
            // from 2000402.
            if (c <= 1) {
                if (!x.digiMain)
                    return CAP_ABSENT;
                if (x.lyra && v >= 2030003)
                    offer(index, {3}, true);
                else
                    offerRange(index, 0, v >= 2000402 ? 3 : 1, true);
                return CAP_PRESENT_LISTED;
            }
            if (!(x.Is((c - 2) / 2, CAP_CARD_DIGILINK) && v >= 2020003))
                return CAP_ABSENT;
            // Card ports: non-Lyra offers 0-4. Lyra offers only 4 from 2030003 up to 2030102, and
            // 3 and 4 otherwise, including older firmware.
            if (!x.lyra)
                offerRange(index, 0, 4, true);
            else if (v >= 2030003 && v < 2030103)
                offer(index, {4}, true);
            else
                offer(index, {3, 4}, true);
            return CAP_PRESENT_LISTED;
        case 0x80081:
        case 0x80082: return present(x.Is(c / 2, CAP_CARD_DIGILINK) && v >= 2020003);

        // Network ports: 0 main, 1 and 2 the Dante module, 3 + 2k and 4 + 2k Dante card k.
        case 0x800a8:
        case 0x800b0:
        case 0x800b8:
        case 0x800c0:
        case 0x800c8:
        case 0x800c9:
            // Instance 0 is the main port, present for every id except 0x800c8. Ports 1 and 2 are
            // the Dante module, and port 2 needs 1030001. Card k has ports 3 + 2k and 4 + 2k; for
            // example c = 5 is card 1.
            if (c == 0)
                return present(id != 0x800c8);
            if (c <= 2)
                return present(x.danteModule && (c == 1 || v >= 1030001));
            return present(x.Is((c - 3) / 2, CAP_CARD_DANTE) && v >= 2010005);

        // Dante interfaces: 0 the module, 1 + k card k.
        case 0x800d0:
        case 0x800d2:
        case 0x800d7:
        case 0x80108:
        case 0x80109:
        case 0x8010a:
            // For the module: 0x800d0 needs nothing, 0x800d2 needs 1030001, and the rest need unit
            // firmware 2000710 and module firmware 40101.
            if (c == 0) {
                if (!x.danteModule)
                    return CAP_ABSENT;
                if (id == 0x800d0)
                    return CAP_PRESENT;
                if (id == 0x800d2)
                    return present(v >= 1030001);
                return present(v >= 2000710 && x.danteFw >= 40101);
            }
            return present(x.Is(c - 1, CAP_CARD_DANTE) && v >= 2010005);
        case 0x800d1:
            if (c == 0)
                return present(x.danteModule && v >= 1020017);
            return present(x.Is(c - 1, CAP_CARD_DANTE) && v >= 2010008);
        case 0x8010b: return present(c >= 1 && x.Is(c - 1, CAP_CARD_DANTE) && v >= 2010009);
        case 0x800d3:
        case 0x800d4:
        case 0x800d5:
        case 0x800d6:
            if (c == 0)
                return present(x.danteModule && v >= (id == 0x800d6 ? 2000103u : 2000102u));
            return present(x.Is(c - 1, CAP_CARD_DANTE) && v >= 2010010);
        case 0x8010c:
        case 0x8010d:
        // These ids index cards by c directly and have no module instance.
        case 0x8010e: return present(x.Is(c, CAP_CARD_DANTE) && v >= 2010012);
        case 0x80118:
        case 0x80119:
        case 0x8011a:
        case 0x8011b:
            if (c == 0)
                return present(x.danteModule && v >= 2020001);
            return present(x.Is(c - 1, CAP_CARD_DANTE) && v >= 2020001);

        // Unit status.
        case 0x800e0:
        case 0x800e1: {
            // 0x800e1 needs 2000207. Instances 0-7, 10 and 13 always exist; 8 and 9 need the main
            // DigiLink board; 11 and 12 need the SFP module.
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
            // Offered source ids match those BuildMatrix assigns: 3 AES, 24 coax, 6/7 main
            // DigiLink, 25/26 SFP, 43 Dante module, and per card 27 + 2k, 44 + k and 8 + 2k.
            offer(index, {3, 24}, true);
            offer(index, {6, 7}, x.digiMain);
            offer(index, {25, 26}, x.sfp);
            offer(index, {43}, x.danteModule);
            // Instance 0 of 0x180000 offers the AD interface, and of 0x180008 the DA interface.
            if (id == 0x180000)
                offer(index, {0}, x.Any(CAP_CARD_AD) || x.Any(CAP_CARD_AD2));
            else
                offer(index, {1}, x.Any(CAP_CARD_DA));
            offer(index, {2}, x.Any(CAP_CARD_SDI));
            for (uint32_t k = 0; k < kCards; ++k) {
                offer(index, {27 + 2 * k, 28 + 2 * k}, x.IsMadi(k) && v >= 1050216);
                offer(index, {44 + k}, x.Is(k, CAP_CARD_DANTE) && v >= 2010004);
                offer(index, {8 + 2 * k, 9 + 2 * k}, x.Is(k, CAP_CARD_DIGILINK) && v >= 2020003);
            }
            return CAP_PRESENT_LISTED;
        }
        case 0x180038: {
            if (v < 2020006)
                return CAP_ABSENT;
            // Labels 19 and 20 always exist; 0 and 1 need the main DigiLink board; 21-24 need SFP;
            // any other label depends on HasIfLabel.
            if (c == 19 || c == 20)
                return CAP_PRESENT;
            if (c <= 1)
                return present(x.digiMain);
            if (c >= 21 && c <= 24)
                return present(x.sfp);
            return present(x.HasIfLabel(c));
        }

        // Mixer and equaliser.
        case 0x190030:
        case 0x190038:
        case 0x190040:
        case 0x190048:
        case 0x190050: return present(c <= 255 && v >= 1040103);
        // VPR parameter instances are grouped per card by the divisor; for example 0x19008a with c
        // = 300 gives 300 / 128 = card 2.
        case 0x190058: return present(x.Is(c / 2048, CAP_CARD_VPR) && v >= 2000703);
        case 0x190060:
        case 0x190068:
        case 0x190070:
        case 0x190078:
        case 0x190080:
        case 0x190088:
        case 0x190089: return present(x.Is(c / 1024, CAP_CARD_VPR) && v >= 2000703);
        case 0x19008a: return present(x.Is(c / 128, CAP_CARD_VPR) && v >= 2000706);
        case 0x190090:
        case 0x190098:
        case 0x1900a0:
        case 0x1900a8:
        case 0x1900b0: return present(x.Is(c / 256, CAP_CARD_VPR) && v >= 2000703);
        case 0x1000081:
            // Instance 0 is set to 1 only when some card is a VPR and firmware is at least
            // 2000703.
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
        ad[i] = x.AdChan(k, i % 8);
        da[i] = x.Is(k, CAP_CARD_DA);
    }
    SetConverterConfig(ad, da);
    return true;
}
