// Capability builder of LYRAST, the compact studio unit: fixed analog and digital interfaces,
// an optional Thunderbolt module, a built-in equaliser and a front panel. Only the module and
// the firmware version change what it has.

#include "unit/adapter/KALOAdaptCore.h"
#include "unit/caps/CapBuildKit.h"

namespace {

constexpr uint32_t kSlotThunderbolt = 1;
constexpr uint32_t kMatrixChannels = 2048;

CAP_MATRIX LyraStMatrix(bool thunderbolt)
{
    // Cross points belong to the sources on this model.
    CAP_MATRIX m(kMatrixChannels);
    m.Interface(0, 18, 0, true, false, true);  // analog inputs, and outputs of the same number
    m.Interface(0, 22, 1, false, true, true);
    m.Interface(18, 4, 1, true, false, true);  // headphones
    m.Interface(32, 8, 4, true, true, true);   // ADAT
    m.Interface(40, 8, 5, true, true, true);
    m.Interface(64, 32, 54, true, false, true);  // sums
    m.Types(64, 32, 54, 54);
    m.Interface(128, 32, 6, true, true, true);  // DigiLink
    m.Interface(160, 32, 7, true, true, true);
    m.Interface(192, 16, 55, true, true, true);  // equaliser
    m.Interface(224, 16, 56, true, true, true);  // virtual equaliser
    m.Interface(256, 64, 43, true, true, true);  // Dante
    if (thunderbolt)
        m.Interface(512, 64, 52, true, true, true);
    m.Interface(1024, 256, 57, true, true, true);  // biquads
    m.inputGains = false;
    m.outputGains = true;
    return m;
}

}  // namespace

bool CKALOAdaptCore::UpdateCapsLyraSt()
{
    // 1. Slot inputs and 2. the firmware version.
    const VL_BOARD_KIND tbKind = SlotKind(kSlotThunderbolt);
    const bool tb = tbKind == BOARD_THUNDERBOLT;
    const uint32_t v = ReadFirmware();

    // 3. Meter settings.
    SetPpmSettings(255, true);

    const CAP_MATRIX matrix = LyraStMatrix(tb);
    LimitSumInputs();
    const auto present = [](bool b) { return b ? CAP_PRESENT : CAP_ABSENT; };
    const float keep = kCapKeep;

    // 4. The walk.
    WalkCaps([&](uint32_t index, uint32_t id, uint32_t c) -> CAP_RULE {
        CAP_RULE matrixRule;
        if (MatrixRule(matrix, index, id, c, matrixRule))
            return matrixRule;
        switch (id) {
        // Analog inputs: two mic/instrument inputs, sixteen line inputs.
        case 0x10000:
        case 0x10008:
            if (c <= 1) {
                Offer(index, {1});
                Offer(index, {2}, id == 0x10008);
            } else if (c <= 17)
                Offer(index, {0});
            return CAP_PRESENT_LISTED;
        case 0x10009: return present(c == 0);
        case 0x10010:
        case 0x10011:
        case 0x10020: return present(c <= 1);
        case 0x10028:
        case 0x10038: return present(c <= 17);
        case 0x10048:
            if (c < 2 || c > 17)
                return CAP_ABSENT;
            SetEntryDef(index, keep, 24.0f, keep, 24.0f, keep);
            return CAP_PRESENT;

        // Outputs: monitor pair, sixteen lines, two headphones (17 and 18).
        case 0x20008:
            if (c >= 1 && c <= 16) {
                SetEntryDef(index, -66.0f, keep, -66.0f, 18.0f, keep);
            } else if (c == 17 || c == 18) {
                const float max = v < 105 ? 16.0f : 19.0f;
                SetEntryDef(index, -80.0f, max, -80.0f, max, -30.0f);
                SetValue(index, -30.0f);
            }
            return present(c <= 18);
        case 0x20009: return present(c == 0);
        case 0x20010:
        case 0x20011: return present(c <= 18);
        case 0x20012: return present((c == 17 || c == 18) && v >= 1000812);
        case 0x20013: return c <= 18 ? CAP_PRESENT_LISTED : CAP_ABSENT;
        case 0x20030: return present(c <= 21);
        case 0x180029:
            if (c > 17)
                return CAP_ABSENT;
            SetText(index, c <= 1 ? CapText(L"Mic/inst %u", c + 1) : CapText(L"Line %u", c - 1));
            return CAP_PRESENT;
        case 0x180031:
            if (c > 21)
                return CAP_ABSENT;
            if (c <= 1)
                SetText(index, c == 0 ? L"Mon L" : L"Mon R");
            else if (c <= 17)
                SetText(index, CapText(L"Line %u", c - 1));
            else
                SetText(index, CapPairText(L"Headphone", c - 18));
            return CAP_PRESENT;
        case 0x180038: return present(c <= 3);

        // Clock and sync.
        case 0x80000:
        case 0x80098:
        case 0x80008:
            if (c != 0)
                return CAP_ABSENT;
            OfferRange(index, 0, 5);
            return CAP_PRESENT_LISTED;
        case 0x80010:
        case 0x80018:
        case 0x80078:
        case 0x80090: return present(c == 0);
        case 0x80020: return present(c >= 1 && c <= 5);
        case 0x80028:
            if (c != 0)
                return CAP_ABSENT;
            Offer(index, {0});
            OfferRange(index, 3, 7);
            Offer(index, {8}, tb);
            return CAP_PRESENT_LISTED;
        case 0x80080:
            // Every instance defaults to the studio unit's own emulation.
            SetEntryDef(index, keep, keep, keep, keep, 5.0f);
            SetValue(index, 5.0f);
            if (c > 1)
                return CAP_ABSENT;
            Offer(index, {5});
            return CAP_PRESENT_LISTED;

        // Network: the main port and the two backbone ports; the built-in Dante interface.
        case 0x800a8:
        case 0x800b0:
        case 0x800b8:
        case 0x800c0:
        case 0x800c9: return present(c <= 2);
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
        case 0x800d8:
        case 0x800d9: return present(c == 0);
        case 0x80110: return present(c == 0 && tb && v >= 1000801);
        case 0x800e0:
        case 0x800e1: return present(c <= 4 || (c == 5 && tb));
        case 0x800f0: return present(c <= 1);

        // Routing selections.
        case 0x180000:
        case 0x180008:
            if (c != 0)
                return CAP_ABSENT;
            Offer(index, {id == 0x180000 ? 0u : 1u, 4, 5, 6, 7, 43});
            Offer(index, {52}, tb);
            return CAP_PRESENT_LISTED;

        // Summing and equaliser.
        case 0x190030:
        case 0x190038:
        case 0x190040:
        case 0x190048:
        case 0x190050: return present(c <= 255);
        case 0x190060:
        case 0x190068:
        case 0x190070:
        case 0x190078:
        case 0x190080:
        case 0x190088:
        case 0x190089: return present(c >= 8192 && c <= 8447);
        case 0x19008a:
            if (c < 1024 || c > 1039)
                return CAP_ABSENT;
            SetEntryDef(index, keep, 300.0f, keep, 300.0f, keep);
            return CAP_PRESENT;
        case 0x1000081:
            if (c != 0)
                return CAP_ABSENT;
            SetValue(index, 1.0f);
            return CAP_PRESENT;

        // Front panel.
        case 0x200010: return present(c <= 12);
        case 0x20001a: return present(c <= 41);
        case 0x20001b: return present(c <= 10);
        case 0x200028: return present(c == 0);
        case 0x200030: return present(c <= 17);

        // Unit identity, module slots, features, converter configuration.
        case 0x1000000:
        case 0x1000008:
        case 0x1000020:
        case 0x1000028:
        case 0x1000038:
        case 0x1000070:
        case 0x1000078:
        case 0x1000088:
        case 0x1000089: return present(c == 0);
        case 0x1000048:
        case 0x1000050:
        case 0x1000058:
        case 0x1000060:
        case 0x1000068:
        case 0x2000000:
        case 0x2000008: return CAP_PRESENT;
        default: return CAP_ABSENT;
        }
    });

    // 5. The converter configuration: eighteen inputs; the monitor pair, sixteen line outputs
    // and the first headphone pair (17, 18), each set in this order per instance.
    for (uint32_t i = 0; i <= 17; ++i)
        SetReported(0x2000000, i, 1.0f);
    for (uint32_t i = 0; i <= 18; ++i) {
        SetReported(0x2000008, i, 1.0f);
        if (i == 0 || i >= 17) {
            SetReported(0x20011, i, 2.0f);
            SetReported(0x20013, i, i == 0 ? 1.0f : 2.0f);
        }
    }
    return true;
}
