#pragma once
// Filling a request record in wire order: each call writes the next parameter field of the
// word's layout, so a mapping lists its parameters as the unit reads them.
#include <cstdint>

#include "unit/codec/TRIProtIF.h"
#include "unit/codec/TRIProtIF_Layouts.h"

// A decimal parameter from a value: sign flag, integer part, hundredths (rounded half up in
// single precision); 0.00 for a value that is not finite or too large for the field.
tsDec VlDecimal(float x);

class CReqFields {
public:
    explicit CReqFields(tsROBMsg& msg) : m_Msg(msg) {}

    // Sets the word and starts again at its first field.
    CReqFields& Word(uint16_t tag)
    {
        m_Msg.tag = tag;
        m_nNext = 0;
        return *this;
    }
    CReqFields& I(int32_t v)
    {
        if (const TRI_FIELD* f = Next()) {
            if (f->type == 'U')
                m_Msg.SetU(f->pos, static_cast<uint32_t>(v));
            else if (f->type == 'I')
                m_Msg.SetI(f->pos, v);
        }
        return *this;
    }
    CReqFields& U(uint32_t v) { return I(static_cast<int32_t>(v)); }
    CReqFields& D(float x)
    {
        if (const TRI_FIELD* f = Next(); f != nullptr && f->type == 'D')
            m_Msg.SetD(f->pos, VlDecimal(x));
        return *this;
    }
    // A text field: S fields keep at most size - 1 bytes, C fields size.
    CReqFields& S(const char* text)
    {
        if (const TRI_FIELD* f = Next()) {
            if (f->type == 'S')
                m_Msg.SetS(f->pos, f->size, text);
            else if (f->type == 'C')
                m_Msg.SetC(f->pos, f->size, text);
        }
        return *this;
    }

private:
    const TRI_FIELD* Next()
    {
        if (m_Msg.tag >= TRI_TAG_COUNT)
            return nullptr;
        const TRI_LAYOUT& layout = g_aTRILayout[m_Msg.tag];
        const unsigned count = layout.nFields > layout.nReqFields ? layout.nFields : layout.nReqFields;
        if (m_nNext >= count || m_nNext >= 8)
            return nullptr;
        return &layout.field[m_nNext++];
    }

    tsROBMsg& m_Msg;
    unsigned m_nNext = 0;
};
