/*
 * Adds the routing-matrix interfaces of a modular unit's card slots, one card at a time, according
 * to the card kind recorded for each slot. Card k gets a first block at stride × k and, for some
 * kinds, a second block at secondBase + secondStep × k, both taken from the model description. The
 * model's firmware gates decide whether AES and MADI cards appear at all and whether second blocks
 * are added for Dante, DigiLink and VPR cards. Callers must fill the unit's firmware and card list
 * before calling.
 */
#pragma once
// The card slots' part of a modular model's routing matrix, under its firmware gates (their
// rows in the walk are CapModularRows).
#include "unit/adapter/CapBuildKit.h"

inline void CapCardInterfaces(CAP_MATRIX& m, const CAP_UNIT& x, const CAP_MODULAR& model)
{
    const uint32_t v = x.fw;
    // Compared once here, so with a secondGate of 0 every firmware adds the second blocks.
    const bool second = v >= model.secondGate;
    for (uint32_t k = 0; k < kCapCards; ++k) {
        const uint32_t base = model.stride * k;
        // With a stride of 64, a secondBase of 1024 and a secondStep of 64, card k = 2 uses 128
        // and 1152. With 128, 64 and 128 it uses 256 and 320.
        const uint32_t other = model.secondBase + model.secondStep * k;
        // Cards with two interface types take two consecutive numbers per slot. For k = 1, MADI
        // gets 29 and 30 and DigiLink gets 10 and 11, while Dante simply uses 44 + k.
        const int pair = static_cast<int>(2 * k);
        switch (x.card[k]) {
        case CAP_CARD_AD:
        case CAP_CARD_AD2: {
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
            if (v >= model.aes)
                m.Interface(base, 16, 3, true, true);
            break;
        case CAP_CARD_MADI:
        case CAP_CARD_MADI_DUAL:
            if (v >= model.madi) {
                m.Interface(base, 64, 27 + pair, true, true);
                m.Interface(other, 64, 28 + pair, true, true);
            }
            break;
        case CAP_CARD_DANTE:
            m.Interface(base, 64, static_cast<int>(44 + k), true, true);
            if (second)
                m.Interface(other, 64, static_cast<int>(44 + k), true, true);
            break;
        case CAP_CARD_DIGILINK:
            m.Interface(base, 32, 8 + pair, true, true);
            if (second)
                m.Interface(other, 32, 9 + pair, true, true);
            break;
        case CAP_CARD_VPR:
            m.Interface(base, 64, 55, true, true);
            if (second)
                m.Interface(other, 64, 55, true, true);
            break;
        case CAP_CARD_ANALOG_BASE:
            // Two inputs; eight outputs, the six without an input keep no source type.
            m.Interface(base, 8, 1, false, true);
            m.Interface(base, 2, 0, true, false);
            break;
        case CAP_CARD_AES_HP_BASE:
            m.Interface(base, 4, 1, false, true);    // headphones
            m.Interface(other, 16, 3, false, true);  // AES/EBU outputs
            break;
        default: break;
        }
    }
}
