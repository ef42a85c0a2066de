// Capability builder of the larger modular units SABA, VOLHUB, NOVA, LYRAII, MIRHUB and ZENHUB:
// a main board with a built-in Dante interface, equaliser, sums and biquads and either an ADAT
// or a DigiLink pair; optional Thunderbolt and SFP modules; eight card slots, which may also
// hold the two base boards that carry the unit's own analog or AES/headphone connectors.
// Card slot k + 1 owns the 128 routing channels from 128k.

#include "shared/vocab/VlDevType.h"
#include "unit/adapter/KALOAdaptCore.h"
#include "unit/caps/CapBuildKit.h"

namespace {

// Slot numbers handed to SlotKind: the Thunderbolt module, the first card slot (card k, counted
// from 0, is read at kSlotCard1 + k) and the SFP module.
constexpr uint32_t kSlotThunderbolt = 1;
constexpr uint32_t kSlotCard1 = 7;
constexpr uint32_t kSlotSfp = 21;
constexpr uint32_t kCards = kCapCards;
// Matches the end of the last block BuildMatrix fills: 3072 + 1024 = 4096 channels.
constexpr uint32_t kMatrixChannels = 4096;

// UpdateCapsVolHub fills this first with the firmware version, the fitted boards and the per-slot
// card kinds after the firmware gates. BuildMatrix then fills matrix from it, and the walk's rule
// and the converter loop read only this struct and the route-type flags taken from matrix.
struct VOLHUB_CONFIG : CAP_CARDS {
    uint32_t fw = 0;
    bool lyraII = false;
    bool digiMain = false;  // the DigiLink main board; otherwise the ADAT pair
    bool tb = false;
    bool sfp = false;
    VL_BOARD_KIND board[kCards] = {};  // as fitted, before the firmware gates (alias texts)
    // Holds one record per routing channel; MatrixRule answers the cross point, route type, label
    // and gain entries from it.
    CAP_MATRIX matrix{kMatrixChannels};

    // Position p counts within a card's group of eight entries, so only the first two positions of
    // an analog base board are inputs, matching the two input channels BuildMatrix gives that
    // board.
    bool AnalogIn(uint32_t k, uint32_t p) const { return Is(k, CAP_CARD_ANALOG_BASE) && p < 2; }
};

// Card slot k's channels start at 128k, so the slot cards fill 0..1023 and the main board's fixed
// blocks follow from 1024. A slot holding CAP_CARD_NONE or a kind without a case sets none of its
// 128 channels.
void BuildMatrix(VOLHUB_CONFIG& x)
{
    CAP_MATRIX& m = x.matrix;
    // With input gains off and output gains on, MatrixRule reports the three input gain entries
    // absent on every channel and the three output gain entries present wherever a channel is a
    // destination.
    m.inputGains = false;
    m.outputGains = true;
    for (uint32_t k = 0; k < kCards; ++k) {
        const uint32_t base = 128 * k;
        switch (x.card[k]) {
        case CAP_CARD_AD:
        case CAP_CARD_AD2: {
            // AD fills all eight channels of the slot, AD2 only the first two.
            const uint32_t n = x.card[k] == CAP_CARD_AD ? 8 : 2;
            m.Interface(base, n, 0, true, false);
            // kCapNoWrite is the type MatrixRule skips when writing route type values, so the
            // stored value of those entries stays as it was.
            m.Types(base, n, 0, kCapNoWrite);
            break;
        }
        case CAP_CARD_DA:
            m.Interface(base, 8, 1, false, true);
            m.Types(base, 8, 1, 1);
            break;
        case CAP_CARD_SDI: m.Interface(base, 32, 2, true, true); break;
        case CAP_CARD_AES: m.Interface(base, 16, 3, true, true); break;
        case CAP_CARD_MADI:
        case CAP_CARD_MADI_DUAL:
            // The two ports of a MADI card get types 27 + 2k and 28 + 2k; over card slots 0..7
            // these run 27..42, the range CheckRouteSel and CheckAE6 treat as card MADI ports.
            // Example: card slot 3 gives channels 384..447 with type 33 and 448..511 with type 34.
            m.Interface(base, 64, static_cast<int>(27 + 2 * k), true, true);
            m.Interface(base + 64, 64, static_cast<int>(28 + 2 * k), true, true);
            break;
        // Types 44 + k, so 44..51 over the slots, the range CheckAE6 maps to the Dante source
        // enable of card k.
        case CAP_CARD_DANTE: m.Interface(base, 128, static_cast<int>(44 + k), true, true); break;
        case CAP_CARD_DIGILINK:
            // Each DigiLink port takes 32 channels, but the second starts at base + 64. Types are
            // 8 + 2k and 9 + 2k, so the odd types 9..23 are the second ports that CheckRouteSel
            // gates on the card's DigiLink mode.
            m.Interface(base, 32, static_cast<int>(8 + 2 * k), true, true);
            m.Interface(base + 64, 32, static_cast<int>(9 + 2 * k), true, true);
            break;
        // Shares type 55 with the internal block at 2048, so a VPR card never appears in the route
        // selection lists built in UpdateCapsVolHub.
        case CAP_CARD_VPR: m.Interface(base, 128, 55, true, true); break;
        case CAP_CARD_ANALOG_BASE:
            // Two inputs; eight outputs, the six without an input keep no source type.
            m.Interface(base, 8, 1, false, true);
            m.Interface(base, 2, 0, true, false);
            break;
        case CAP_CARD_AES_HP_BASE:
            m.Interface(base, 4, 1, false, true);        // headphones
            m.Interface(base + 64, 16, 3, false, true);  // AES/EBU outputs
            break;
        default: break;
        }
    }
    // Fixed layout from here: Thunderbolt 1024..1279, Dante main 1280..1535, MADI coax 1536..1599,
    // SFP 1600..1855, then either DigiLink main 1856..1919 or ADAT 1920..1935, and the generators
    // at 1936 and 1937.
    if (x.tb)
        m.Interface(1024, 256, 52, true, true);
    m.Interface(1280, 256, 43, true, true);  // Dante main
    m.Interface(1536, 64, 24, true, true);   // MADI coax
    if (x.sfp) {
        m.Interface(1600, 128, 25, true, true);
        m.Interface(1728, 128, 26, true, true);
    }
    if (x.digiMain) {
        m.Interface(1856, 32, 6, true, true);
        m.Interface(1888, 32, 7, true, true);
    } else {
        m.Interface(1920, 8, 4, true, true);  // ADAT
        m.Interface(1928, 8, 5, true, true);
    }
    // The generators exist only from firmware 1000601; channels 1936 and 1937 are also the two the
    // input label rule names directly.
    if (x.fw >= 1000601) {
        m.Interface(1936, 2, 53, true, false);  // the two generators
        m.Types(1936, 2, 53, 53);
    }
    // From 2048 on every channel has its cross point: equaliser, sums, biquads.
    m.Interface(2048, 128, 55, true, true);
    m.Interface(2496, 64, 54, true, false, true);
    m.Types(2496, 64, 54, 54);
    m.Interface(3072, 1024, 57, true, true);
}

}  // namespace

// Rebuilds this family's capability state in a fixed order: slots and firmware into the config,
// the channel table, meter settings, route-type flags, the walk over every entry, then the
// reported converter configuration. The walk's rule needs the config to be complete before it
// runs. Always returns true.
bool CKALOAdaptCore::UpdateCapsVolHub()
{
    // The configuration with its channel table (UpdateCaps catches a failed allocation).
    VOLHUB_CONFIG x;

    // 1. Slot inputs and 2. the firmware version.
    x.fw = ReadFirmware();
    // v is the firmware version that all the gates below compare with.
    const uint32_t v = x.fw;
    x.lyraII = DevTypeIsOneOf(m_DeviceType, {DEVTYPE_LYRAII});
    // The DigiLink main board is recognised from slot 0. Without it the main board carries the
    // ADAT pair, which also decides the sync offers and the 0x80120..0x80122 entries.
    x.digiMain = SlotKindAnyStatus(0) == BOARD_MAIN_LYRAII;
    x.tb = SlotKind(kSlotThunderbolt) == BOARD_THUNDERBOLT;
    x.sfp = SlotKind(kSlotSfp) == BOARD_SFP;
    for (uint32_t k = 0; k < kCards; ++k) {
        x.board[k] = SlotKind(kSlotCard1 + k);
        // x.board keeps the kind as fitted while x.card may be cleared below, so label texts still
        // follow the fitted board even when its entries are absent.
        CAP_CARD card = CapCardOf(x.board[k], v >= 1000806, true);
        // Base boards need firmware support: the analog base from 1000007, the AES/headphone base
        // from 1000516. With older firmware the slot counts as empty for routing and presence.
        if ((card == CAP_CARD_ANALOG_BASE && v < 1000007) || (card == CAP_CARD_AES_HP_BASE && v < 1000516))
            card = CAP_CARD_NONE;
        x.card[k] = card;
    }
    BuildMatrix(x);

    // 3. Meter settings.
    SetPpmSettings(255, true);

    // Route selections offer every type present in the table but the internal blocks.
    bool srcType[kCapNoInterface] = {};
    bool dstType[kCapNoInterface] = {};
    for (const CAP_CHANNEL& ch : x.matrix.chan) {
        // The bounds test keeps any type number outside 0..kCapNoInterface - 1 from indexing the
        // arrays.
        if (ch.source && ch.srcType >= 0 && ch.srcType < kCapNoInterface)
            srcType[ch.srcType] = true;
        if (ch.dest && ch.dstType >= 0 && ch.dstType < kCapNoInterface)
            dstType[ch.dstType] = true;
    }
    // 54, 55 and 57 are the internal block types, and 55 also covers VPR cards, so these types are
    // never offered even when present.
    for (int internal : {54, 55, 57}) {
        srcType[internal] = false;
        dstType[internal] = false;
    }

    // 4. The walk.
    const auto present = [](bool b) { return b ? CAP_PRESENT : CAP_ABSENT; };
    // SetEntryDef keeps the current value of any limit given as NaN; keep is passed wherever a
    // limit is to stay as it is.
    const float keep = kCapKeep;
    // A headphone output: min -80, max 19, default and value -30.
    const auto headphoneLevel = [this](uint32_t index) {
        SetEntryDef(index, -80.0f, 19.0f, -80.0f, 19.0f, -30.0f);
        SetValue(index, -30.0f);
    };

    // WalkCaps calls this once per entry. MatrixRule answers the matrix-indexed ids first, every
    // other id falls to the switch, and an id with no case is absent.
    WalkCaps([&](uint32_t index, uint32_t id, uint32_t c) -> CAP_RULE {
        CAP_RULE matrixRule;
        if (MatrixRule(x.matrix, index, id, c, matrixRule))
            return matrixRule;
        // Per-channel converter entries count eight entries per card: c = 21 is card 2, position
        // 5.
        const uint32_t k8 = c / 8;
        const uint32_t p = c % 8;
        const bool adChan = x.AdChan(k8, p);
        const bool analogIn = x.AnalogIn(k8, p);
        const bool analog = x.Is(k8, CAP_CARD_ANALOG_BASE);
        const bool aesHp = x.Is(k8, CAP_CARD_AES_HP_BASE);
        const bool daCard = x.Is(k8, CAP_CARD_DA);
        switch (id) {
        // Converter cards and base boards.
        case 0x10000:
        case 0x10008:
            // An AD card offers items 0 and 1. An analog base offers 0 and 1 for 0x10000 but 2 and
            // 1 for 0x10008. CheckDynCaps takes 1 as the mic selection and 2 as the instrument
            // selection.
            if (adChan)
                Offer(index, {0, 1});
            else if (analogIn)
                Offer(index, {id == 0x10000 ? 0u : 2u, 1});
            else
                return CAP_ABSENT;
            return CAP_PRESENT_LISTED;
        case 0x10010:
        case 0x10011:
            // On an analog base both gains are present with a usable maximum of 69, and the
            // instrument gain also gets a usable minimum of -15. On an AD card only 0x10010
            // exists.
            if (analogIn) {
                if (id == 0x10010)
                    SetEntryDef(index, keep, keep, keep, 69.0f, keep);
                else
                    SetEntryDef(index, keep, keep, -15.0f, 69.0f, keep);
                return CAP_PRESENT;
            }
            return present(id == 0x10010 && adChan);
        case 0x10020:
        case 0x10028:
        case 0x10038:
        case 0x10050:
        case 0x10058: return present(adChan || analogIn);
        case 0x10048: return present(adChan);
        // Indexed per card, not per channel, as CheckDynCaps reads it at c >> 3.
        case 0x10070: return present(x.IsAd(c));
        case 0x10078: return present((adChan || analogIn) && v >= 1010008);
        case 0x10012:
        case 0x10039: return present(v >= 1010008);
        case 0x20008:
            // Headphone positions are 4 and 5 on the analog base and 0 and 1 on the AES/headphone
            // base; only these get the headphone level range and default.
            if (analog && (p == 4 || p == 5))
                headphoneLevel(index);
            else if (aesHp && p < 2)
                headphoneLevel(index);
            // The analog base has six outputs here, the AES/headphone base two, and a DA card all
            // eight positions.
            return present(daCard || (analog && p < 6) || (aesHp && p < 2));
        case 0x20010:
        case 0x20011:
        case 0x20013: return present(daCard || (analog && p < 6) || (aesHp && p < 2));
        case 0x20012: return present((analog && (p == 4 || p == 5)) || (aesHp && p < 2));
        // Indexed per card: c itself is the card.
        case 0x20018: return present(x.Is(c, CAP_CARD_DA));
        case 0x20020:
        case 0x20028:
        case 0x20030: return present(daCard || analog || aesHp);

        // SDI cards.
        case 0x30000:
        case 0x30008:
        case 0x30020:
        case 0x30028:
        // Two entries per card here, eight in the next group and thirty-two in 0x30038.
        case 0x30030: return present(x.Is(c / 2, CAP_CARD_SDI));
        case 0x30010:
        case 0x30018:
        case 0x30039: return present(x.Is(k8, CAP_CARD_SDI));
        case 0x30038: return present(x.Is(c / 32, CAP_CARD_SDI));

        // AES/EBU cards.
        case 0x80101:
        case 0x80102:
        case 0x80103: return present(x.Is(k8, CAP_CARD_AES));
        case 0x80100: return present(c == 0 && x.Any(CAP_CARD_AES));

        // Clock and sync.
        case 0x80000:
        case 0x80098:
        case 0x80010:
        case 0x80018:
        case 0x80090:
        case 0x800d8:
        case 0x800d9: return present(c == 0);
        // One entry only. Both lists offer 0, 5 and 8. Rate adapt adds 3 and 4, and 9 with the
        // Thunderbolt module. Sync adds 1 and 2, and 3 and 4 without the DigiLink main board.
        // Items 6 and 7 follow the SFP modules, which CheckDynCaps also gates on option mode, and
        // 10 + k follows card k.
        case 0x80008:
        case 0x80028: {
            if (c != 0)
                return CAP_ABSENT;
            const bool adapt = id == 0x80028;
            Offer(index, {0, 5, 8});
            if (adapt) {
                Offer(index, {3, 4});
                Offer(index, {9}, x.tb);
            } else {
                Offer(index, {1, 2});
                Offer(index, {3, 4}, !x.digiMain);
            }
            Offer(index, {6, 7}, x.sfp);
            for (uint32_t k = 0; k < kCards; ++k)
                Offer(index, {10 + k}, x.Is(k, CAP_CARD_DANTE) || (adapt && x.Is(k, CAP_CARD_DIGILINK)));
            return CAP_PRESENT_LISTED;
        }
        // Entries 0 and 9 and every entry past 17 are absent.
        case 0x80020: return present((c >= 1 && c <= 8) || (c >= 10 && c <= 17));

        // MADI: ports 0 (coax), 1 and 2 (the SFP modules), 3 + 2k and 4 + 2k (card k).
        case 0x80038:
        case 0x80040:
        case 0x80060:
        case 0x80068:
        case 0x80069:
        case 0x8006a:
            // Ports 0..2 belong to the main board; c = 8 is card (8 - 3) / 2 = 2.
            if (c <= 2)
                return present(c == 0 || x.sfp);
            return present(x.IsMadi((c - 3) / 2));
        case 0x8006b: return present(c >= 3 && x.IsMadi((c - 3) / 2));
        case 0x8006c:
        case 0x8006d: return present(c >= 3 && x.Is((c - 3) / 2, CAP_CARD_MADI_DUAL));
        // One option mode entry per MADI interface: c 0 and 1 are the SFP modules, and c from 2 is
        // card c - 2. Item 3 on the modules comes with firmware 1000303, the same gate as the
        // 0x80128..0x8012d entries that CheckDynCaps ties to option mode 3.
        case 0x80070:
            if (c <= 1) {
                if (!x.sfp)
                    return CAP_ABSENT;
                Offer(index, {0, 1});
                Offer(index, {3}, v >= 1000303);
                return CAP_PRESENT_LISTED;
            }
            if (!x.IsMadi(c - 2))
                return CAP_ABSENT;
            Offer(index, {0, 1});
            return CAP_PRESENT_LISTED;
        // For redundancy, c 0 is the SFP pair and c from 1 is card c - 1, the indices
        // MadiPortCheck and CheckRouteSel read.
        case 0x80071:
        case 0x80072:
            if (c == 0)
                return present(x.sfp);
            return present(x.IsMadi(c - 1));
        case 0x80073:
        case 0x80075: return present(x.IsMadi(c / 2));
        case 0x80074:
            if (c <= 1)
                return present(x.sfp);
            return present(x.IsMadi((c - 2) / 2));

        // DigiLink: the main board's pair, card k.
        case 0x80078:
            if (c == 0)
                return present(x.digiMain);
            return present(x.Is(c - 1, CAP_CARD_DIGILINK));
        // Two entries per DigiLink pair: 0 and 1 for the main board (item 3 only), then 2 + 2k and
        // 3 + 2k for card k (items 3 and 4). CheckDynCaps reads the pair's mode at c >> 1.
        case 0x80080:
            if (c <= 1) {
                if (!x.digiMain)
                    return CAP_ABSENT;
                Offer(index, {3});
                return CAP_PRESENT_LISTED;
            }
            if (!x.Is((c - 2) / 2, CAP_CARD_DIGILINK))
                return CAP_ABSENT;
            Offer(index, {3, 4});
            return CAP_PRESENT_LISTED;
        case 0x80081:
        case 0x80082: return present(x.Is(c / 2, CAP_CARD_DIGILINK));

        // Network ports: 0 main, 1 and 2 the backbone, 3 + 2k and 4 + 2k Dante card k.
        case 0x800a8:
        case 0x800b0:
        case 0x800b8:
        case 0x800c0:
        case 0x800c9:
            if (c <= 2)
                return CAP_PRESENT;
            return present(x.Is((c - 3) / 2, CAP_CARD_DANTE));

        // Dante interfaces: 0 the built-in one, 1 + k card k.
        case 0x800d0:
        case 0x800d1:
        case 0x800d2:
        case 0x800d3:
        case 0x800d4:
        case 0x800d5:
        case 0x800d6:
        case 0x800d7:
        case 0x80108:
        case 0x80109:
        case 0x8010a:
        case 0x80118:
        case 0x80119:
        case 0x8011a:
        case 0x8011b:
            if (c == 0)
                return CAP_PRESENT;
            return present(x.Is(c - 1, CAP_CARD_DANTE));
        case 0x8010b: return present(c >= 1 && x.Is(c - 1, CAP_CARD_DANTE));
        case 0x8010c:
        case 0x8010d:
        case 0x8010e: return present(x.Is(c, CAP_CARD_DANTE));

        // Modules and unit status.
        case 0x80110: return present(c == 0 && x.tb);
        // Entries 0..2 and 5 are always present, 3 and 4 need the SFP modules, 6 needs
        // Thunderbolt, and 7 and 8 need firmware 1000101.
        case 0x800e0:
        case 0x800e1:
            return present(c <= 2 || c == 5 || ((c == 3 || c == 4) && x.sfp) || (c == 6 && x.tb) ||
                           ((c == 7 || c == 8) && v >= 1000101));
        case 0x800e8:
        case 0x800f0: return present(c <= 1);
        case 0x80120:
        case 0x80121:
        // Present only with the ADAT main board.
        case 0x80122: return present(c <= 1 && !x.digiMain);
        case 0x80128:
        case 0x80129:
        case 0x8012a:
        case 0x8012b:
        case 0x8012c:
        case 0x8012d: return present(c <= 1 && v >= 1000303);
        case 0x80130:
        case 0x80131: return present(c == 0 && v >= 1000810);

        // Routing presets.
        case 0x210000:
        case 0x210008:
        case 0x210010:
        case 0x210018:
        case 0x210020:
        case 0x210028:
        case 0x210030:
        case 0x210038:
        case 0x210048:
        case 0x210050:
        case 0x210058:
        case 0x210060:
        case 0x210070: return present(v >= 1000701);
        case 0x210001: return present(v >= 1010005);
        // Item 0 is always offered; item k + 1 is offered when card k is SDI, AES, MADI or
        // DigiLink.
        case 0x210040:
            if (v < 1000701)
                return CAP_ABSENT;
            Offer(index, {0});
            for (uint32_t k = 0; k < kCards; ++k)
                Offer(index, {k + 1},
                      x.Is(k, CAP_CARD_SDI) || x.Is(k, CAP_CARD_AES) || x.IsMadi(k) ||
                          x.Is(k, CAP_CARD_DIGILINK));
            return CAP_PRESENT_LISTED;
        // Single entry. Card k owns items 9 + 8k .. 16 + 8k: SDI, MADI and DigiLink cards offer
        // the first two, and AES cards offer all eight. Card 2 gives 25 and 26, or 25..32.
        case 0x210068:
            if (c != 0 || v < 1000701)
                return CAP_ABSENT;
            Offer(index, {0, 1}, !x.lyraII);
            Offer(index, {2});
            Offer(index, {3, 4}, x.sfp);
            Offer(index, {6}, x.tb);
            Offer(index, {7, 8}, x.lyraII);
            for (uint32_t k = 0; k < kCards; ++k) {
                Offer(index, {9 + 8 * k, 10 + 8 * k},
                      x.Is(k, CAP_CARD_SDI) || x.IsMadi(k) || x.Is(k, CAP_CARD_DIGILINK));
                OfferRange(index, 9 + 8 * k, 16 + 8 * k, x.Is(k, CAP_CARD_AES));
            }
            return CAP_PRESENT_LISTED;

        // Routing selections, aliases and interface labels.
        case 0x180000:
        // One entry listing the interface types gathered before the walk: sources for 0x180000,
        // destinations for 0x180008.
        case 0x180008: {
            if (c != 0)
                return CAP_ABSENT;
            const bool* types = id == 0x180000 ? srcType : dstType;
            for (uint32_t t = 0; t < static_cast<uint32_t>(kCapNoInterface); ++t)
                Offer(index, {t}, types[t]);
            return CAP_PRESENT_LISTED;
        }
        // The text follows the fitted board and presence follows the firmware-gated card, so an
        // analog base on too old firmware gets its texts but stays absent.
        case 0x180029: {
            if (c == 1936 || c == 1937) {
                SetText(index, c == 1936 ? L"AE6 gen." : L"Sine gen.");
                return CAP_PRESENT;
            }
            // c is a matrix channel: card k = c / 128, and pos is the channel within that card.
            const uint32_t k = c / 128;
            const uint32_t pos = c % 128;
            if (k >= kCards || pos >= 2)
                return CAP_ABSENT;
            if (x.board[k] == BOARD_ANALOG_BASE)
                SetText(index, CapText(L"Mic/inst %u", pos + 1));
            return present(x.Is(k, CAP_CARD_ANALOG_BASE));
        }
        case 0x180031: {
            const uint32_t k = c / 128;
            const uint32_t pos = c % 128;
            if (k >= kCards)
                return CAP_ABSENT;
            // Analog base outputs 0..3 are labelled as monitor pairs and 4..7 as headphone pairs;
            // the AES/headphone base's 0..3 are labelled as headphones.
            if (x.board[k] == BOARD_ANALOG_BASE && pos < 8)
                SetText(index, CapPairText(pos < 4 ? L"Monitor" : L"Headphone", pos % 4));
            else if (x.board[k] == BOARD_AES_HP_BASE && pos < 4)
                SetText(index, CapPairText(L"Headphone", pos));
            return present((x.Is(k, CAP_CARD_ANALOG_BASE) && pos < 8) ||
                           (x.Is(k, CAP_CARD_AES_HP_BASE) && pos < 4));
        }
        // Labels 0, 1, 19 and 20 are always present, and 21..24 only with the SFP modules.
        case 0x180038:
            if (c <= 1 || c == 19 || c == 20)
                return CAP_PRESENT;
            if (c >= 21 && c <= 24)
                return present(x.sfp);
            return present(x.HasIfLabel(c));

        // Summing and equaliser: the built-in blocks and VPR cards.
        case 0x190030:
        case 0x190038:
        case 0x190040:
        case 0x190048:
        case 0x190050: return CAP_PRESENT;
        // The VPR groups use a different number of entries per card: 2048, 1024, 128 or 256. The
        // 1024 and 128 groups also have a built-in range (8192..9215 and 1024..1151).
        case 0x190058: return present(x.Is(c / 2048, CAP_CARD_VPR));
        case 0x190060:
        case 0x190068:
        case 0x190070:
        case 0x190078:
        case 0x190080:
        case 0x190088:
        case 0x190089: return present((c >= 8192 && c <= 9215) || x.Is(c / 1024, CAP_CARD_VPR));
        case 0x19008a: return present((c >= 1024 && c <= 1151) || x.Is(c / 128, CAP_CARD_VPR));
        case 0x190090:
        case 0x190098:
        case 0x1900a0:
        case 0x1900a8:
        case 0x1900b0: return present(x.Is(c / 256, CAP_CARD_VPR));
        case 0x1000081:
            if (c != 0)
                return CAP_ABSENT;
            SetValue(index, 1.0f);
            return CAP_PRESENT;

        // Unit identity, module slots, features, converter configuration.
        case 0x1000000:
        case 0x1000008:
        case 0x1000020:
        case 0x1000028:
        case 0x1000038:
        case 0x1000070:
        case 0x1000078: return present(c == 0);
        case 0x1000048:
        case 0x1000050:
        case 0x1000058:
        case 0x1000060:
        case 0x1000068:
        // Their values are written after the walk, in step 5.
        case 0x2000000:
        case 0x2000008: return CAP_PRESENT;
        default: return CAP_ABSENT;
        }
    });

    // 5. The converter configuration, per instance: inputs, outputs, and the base boards'
    // headphone outputs (a base board counts by its positions in any card slot).
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t k = i / 8;
        const uint32_t p = i % 8;
        const bool analog = x.Is(k, CAP_CARD_ANALOG_BASE);
        const bool aesHp = x.Is(k, CAP_CARD_AES_HP_BASE);
        // SetReported skips missing entries and notifies only when the value changes, so repeated
        // runs stay quiet.
        SetReported(0x2000000, i, x.AdChan(k, p) || x.AnalogIn(k, p) ? 1.0f : 0.0f);
        const bool da = x.Is(k, CAP_CARD_DA) || (analog && p < 6) || (aesHp && p < 2);
        SetReported(0x2000008, i, da ? 1.0f : 0.0f);
        // Same headphone positions as in the walk; these two values are written only there, and
        // other positions keep theirs.
        if ((analog && (p == 4 || p == 5)) || (aesHp && p < 2)) {
            SetReported(0x20011, i, 2.0f);
            SetReported(0x20013, i, 2.0f);
        }
    }
    return true;
}
