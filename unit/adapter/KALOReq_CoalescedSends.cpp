// Coalesced gain and equaliser sends. A fader move sends the compact "scmd" word at once and
// queues its channel; an equaliser band sends its coefficients at the unit's running rate at
// once and queues the band for the other rates. Two 0.1 s timers drain the queues, ten keys a
// tick, starting 0.1 s after the last change of a burst.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/KALOAdaptCore.h"
#include "unit/adapter/KALOReq.h"

namespace {

// A head equal to its tail means an empty ring, so each ring holds at most its mask value of
// entries: 4095 gain keys, and 8191 equaliser entries (255 on a LyraSt unit).
constexpr uint32_t kGainMask = 0xfff;
constexpr uint32_t kEqMask = 0x1fff;
constexpr uint32_t kEqMaskLyraSt = 0xff;
// Gain keys are channel+1 for inputs and channel+0x801 for outputs, so a key of 0 never names a
// channel and is skipped wherever a ring is read.
constexpr uint32_t kOutputKey = 0x800;  // gain keys above it are outputs
constexpr uint32_t kDrainPerTick = 10;
constexpr double kTick = 0.1;

// Indexed by rate code; CreateBiqString reads only codes 1 to 8.
constexpr double kRates[9] = {0, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};

// Truncates toward zero. NaN fails both comparisons, so NaN gives 0, as do values outside the
// int32 range.
int32_t Trunc(double v)
{
    if (!(v > -2147483648.0 && v < 2147483647.0))
        return 0;
    return static_cast<int32_t>(v);
}

// A value of another entry of the same family, through the adapter's lookup; 0 and found
// false when the unit has no such entry.
float Companion(CKALOAdaptCore& a, uint32_t id, uint32_t channel, bool* found = nullptr)
{
    uint32_t index = 0;
    const bool ok = a.GetParamIndex(id, channel, &index) == PR_DONE;
    if (found != nullptr)
        *found = ok;
    return ok ? a.Value(index) : 0.0f;
}

}  // namespace

// Rounds to hundredths by adding 0.5 before truncating: -7.25 gives sign 1 and scaled 725.5, so
// integer 7 and hundredths 25. Non-finite values, and magnitudes whose integer part would not fit
// 16 bits, return the default tsDec.
tsDec VlDecimal(float x)
{
    tsDec d;
    if (!std::isfinite(x))
        return d;
    if (x < 0.0f) {
        d.sign = 1;
        x = -x;
    }
    const float scaled = x * 100.0f + 0.5f;
    if (!(scaled < 6553600.0f))
        return d;  // beyond what the field holds
    const uint32_t t = static_cast<uint32_t>(scaled);
    d.integer = static_cast<uint16_t>(t / 100);
    d.hundredths = static_cast<uint16_t>(scaled - 100.0f * static_cast<float>(t / 100));
    return d;
}

uint32_t CKALOReq::GainQueued() const
{
    // The count survives wrap-around: head 4090 and tail 5 give (5-4090)&0xfff = 11.
    return (m_nGainTail - m_nGainHead) & kGainMask;
}

uint32_t CKALOReq::EqQueued() const
{
    return (m_nEqTail - m_nEqHead) & EqMask();
}

uint32_t CKALOReq::EqMask() const
{
    // The mask follows the unit type at each call, so every ring operation picks its size from
    // LyraSt at that moment.
    return m_pAdapter != nullptr && m_pAdapter->LyraSt() ? kEqMaskLyraSt : kEqMask;
}

// --- gains -----------------------------------------------------------------------------------

void CKALOReq::AppendGain(uint32_t key)
{
    // A key already waiting is not queued twice. The drain reads the current values when it sends,
    // so one entry covers a whole burst of moves.
    for (uint32_t i = m_nGainHead; i != m_nGainTail; i = (i + 1) & kGainMask)
        if (m_vGainQueue[i] == key)
            return;
    // A full ring sends its oldest key now rather than lose one.
    if (((m_nGainTail + 1) & kGainMask) == m_nGainHead) {
        const uint32_t oldest = m_vGainQueue[m_nGainHead];
        m_nGainHead = (m_nGainHead + 1) & kGainMask;
        if (oldest != 0)
            SendGainKey(oldest);
    }
    m_vGainQueue[m_nGainTail] = key;
    m_nGainTail = (m_nGainTail + 1) & kGainMask;
}

void CKALOReq::SendGainFast(uint32_t id, uint32_t channel)
{
    CKALOAdaptCore& a = *m_pAdapter;
    // Any id from kPidOutputGain up is treated as an output.
    const bool output = id >= kPidOutputGain;
    AppendGain(output ? channel + kOutputKey + 1 : channel + 1);

    const float gain = Companion(a, output ? kPidOutputGain : kPidInputGain, channel);
    const int32_t mute = Trunc(Companion(a, output ? kPidOutputMute : kPidInputMute, channel));
    const int32_t phase = Trunc(Companion(a, output ? kPidOutputPhase : kPidInputPhase, channel));

    // 14-bit signed mantissa in 1/1024 over a 6-bit exponent of 2 biased by 32.
    uint32_t word = 0;
    // A muted channel sends word 0.
    if (mute == 0) {
        // x counts factors of two (6.0206 per doubling). e is floor(x), and m = 2^(x-e) because
        // 10^(0.30103y) is 2^y. Gain -3: x ≈ -0.498, e = -1, m ≈ 1.417, mantissa 1450, word
        // 1450*64 + 31 = 92831. Gain 0: 1024*64 + 32 = 0x10020.
        const double x = static_cast<double>(gain) / 6.0206;
        int32_t e = Trunc(x);
        if (x < 0.0)
            --e;
        double m = std::pow(10.0, (x - e) * 0.30103);
        if (phase != 0)
            m = -m;
        // The 20-bit mask keeps the word within the five hex digits written below. A mantissa
        // negated for phase wraps in two's complement.
        word = static_cast<uint32_t>(Trunc(m * 1024.0) * 64 + e + 32) & 0xfffffu;
    }

    tsROBMsg msg;
    Prepare(msg, TRI_SCMD);
    char text[16];
    // "c" marks an input and "d" an output; channel and word go as lower-case hex.
    msg.SetC(14, 2, output ? "d" : "c");
    std::snprintf(text, sizeof text, "%x", channel & 0xfffu);
    msg.SetC(17, 3, text);
    std::snprintf(text, sizeof text, "%x", word);
    msg.SetC(21, 5, text);

    // Each move pushes the next fire 0.1 s out, so the drain waits for a pause. A timer is
    // installed only when none exists.
    if (m_hGainTimer != 0)
        SetMainTimerNextFire(m_hGainTimer, kTick);
    else
        m_hGainTimer = InstallMainTimer(kTick, kTick, [this](tVlTimer t) { GainUpdTimer(t, this); });
    // The key is already queued, so the full sgain word follows this compact one once the burst
    // ends.
    a.MxROBCall(msg, true);
}

void CKALOReq::SendGainKey(uint32_t key)
{
    CKALOAdaptCore& a = *m_pAdapter;
    // Output key 0x803 gives number 3, channel 2.
    const bool output = key > kOutputKey;
    const uint32_t number = output ? key - kOutputKey : key;  // the unit counts from 1
    const uint32_t channel = number - 1;
    tsROBMsg msg;
    Prepare(msg, TRI_SGAIN);
    msg.SetI(14, output ? 1 : 0);
    msg.SetI(18, static_cast<int32_t>(number));
    // Gain goes as decimal hundredths, phase and mute as integers, all read from the table at send
    // time.
    msg.SetD(22, VlDecimal(Companion(a, output ? kPidOutputGain : kPidInputGain, channel)));
    msg.SetI(30, Trunc(Companion(a, output ? kPidOutputPhase : kPidInputPhase, channel)));
    msg.SetI(34, Trunc(Companion(a, output ? kPidOutputMute : kPidInputMute, channel)));
    a.MxROBCall(msg, true);
}

void CKALOReq::GainUpdTimer(tVlTimer timer, void* engine)
{
    CKALOReq* e = static_cast<CKALOReq*>(engine);
    // A tick from a timer that is no longer the current handle, or one arriving before the ring
    // has storage, changes nothing.
    if (e == nullptr || e->m_pAdapter == nullptr || e->m_vGainQueue.empty() || timer != e->m_hGainTimer)
        return;
    // At most ten keys per tick. Zero keys are consumed without a send.
    for (uint32_t n = 0; n < kDrainPerTick && e->m_nGainHead != e->m_nGainTail; ++n) {
        const uint32_t key = e->m_vGainQueue[e->m_nGainHead];
        e->m_nGainHead = (e->m_nGainHead + 1) & kGainMask;
        if (key != 0)
            e->SendGainKey(key);
    }
    // Removing the timer and clearing the handle lets the next fader move install a fresh one.
    if (e->m_nGainHead == e->m_nGainTail) {
        RemoveMainTimer(e->m_hGainTimer);
        e->m_hGainTimer = 0;
    }
}

// --- equaliser -------------------------------------------------------------------------------

void CKALOReq::AppendEq(uint32_t key)
{
    const uint32_t mask = EqMask();
    // Only the low 16 bits, the instance, decide a duplicate. A band already queued keeps the rate
    // code of its first immediate send.
    for (uint32_t i = m_nEqHead; i != m_nEqTail; i = (i + 1) & mask)
        if ((m_vEqQueue[i] & 0xffff) == (key & 0xffff))
            return;
    // On a full ring, the oldest entry is sent at all its rates before it is dropped from the
    // ring.
    if (((m_nEqTail + 1) & mask) == m_nEqHead) {
        const uint32_t oldest = m_vEqQueue[m_nEqHead];
        m_nEqHead = (m_nEqHead + 1) & mask;
        if (oldest != 0)
            SendEqEntry(oldest);
    }
    m_vEqQueue[m_nEqTail] = key;
    m_nEqTail = (m_nEqTail + 1) & mask;
}

void CKALOReq::SendEqBand(uint32_t channel)
{
    CKALOAdaptCore& a = *m_pAdapter;
    uint32_t statIndex = 0;
    if (a.GetParamIndex(kPidEqStat, channel, &statIndex) != PR_DONE)
        return;
    const bool lyraSt = a.LyraSt();
    // Computing the comparison at one fixed rate code makes it detect a change of the band's
    // filter whatever the unit is running at.
    const unsigned reference = lyraSt ? 6 : 8;

    char old[52];
    VlString2Char(old, 51, a.Text(statIndex));
    char coefficients[51];
    CreateBiqString(coefficients, reference, channel);
    // The stored text holds the coefficients at the reference rate.
    if (std::strcmp(old, coefficients) == 0)
        return;  // the band's filter did not change
    // Each byte widens to one wide character.
    a.SetText(statIndex, std::wstring(coefficients, coefficients + std::strlen(coefficients)));

    // The unit's running rate: its code on the wire and the rate the coefficients are for.
    static constexpr struct {
        uint32_t code;
        double rate;
    } kActRates[10] = {{1, 44100},  {2, 48000}, {3, 88200}, {4, 96000},  {5, 176400},
                       {6, 192000}, {1, 44100}, {1, 44100}, {7, 352800}, {8, 384000}};
    uint32_t code = 0;
    bool found = false;
    // The running-rate value indexes kActRates; values outside 1–9 take entry 0. For example, act
    // 4 gives code 5 at 176400. Without that entry the code stays 0: the coefficients use the rate
    // last set, which is the reference rate from the comparison, and SendEqEntry later skips no
    // rate.
    const int32_t act = Trunc(Companion(a, kPidActSampleRate, 0, &found));
    if (found) {
        const auto& r = act >= 1 && act <= 9 ? kActRates[act] : kActRates[0];
        code = r.code;
        SetSampleRate(r.rate);
    }
    CreateBiqString(coefficients, code, channel);

    // Instances come in blocks of 1024: channel 2050 is block 2, sent as block 3, band 3.
    const uint32_t block = channel / 1024;
    // LyraSt units, and block 8 of the Saba group, use the main word, which carries no block
    // parameter.
    const bool main = lyraSt || (a.SabaGroup() && block == 8);
    tsROBMsg msg;
    Prepare(msg, main ? TRI_SBIQUAD : TRI_SCBIQUAD);
    if (!main)
        msg.SetI(14, static_cast<int32_t>(block + 1));
    msg.SetI(18, static_cast<int32_t>(channel % 1024 + 1));
    msg.SetI(22, static_cast<int32_t>(code));
    msg.SetS(26, 51, coefficients);

    // The rate code already sent rides in the high 16 bits.
    AppendEq(code << 16 | (channel & 0xffff));
    if (m_hEqTimer != 0)
        SetMainTimerNextFire(m_hEqTimer, kTick);
    else
        m_hEqTimer = InstallMainTimer(kTick, kTick, [this](tVlTimer t) { EqUpdTimer(t, this); });
    a.MxROBCall(msg, true);
}

void CKALOReq::SendEqEntry(uint32_t entry)
{
    CKALOAdaptCore& a = *m_pAdapter;
    const bool lyraSt = a.LyraSt();
    const uint32_t instance = entry & 0xffff;
    const uint32_t sent = entry >> 16;
    const uint32_t top = lyraSt ? 6 : 8;
    const uint32_t block = instance >> 10;
    const bool main = lyraSt || (a.SabaGroup() && block == 8);
    // Rate codes run from 1 to 6 on LyraSt and from 1 to 8 otherwise, one message each.
    for (uint32_t c = 1; c <= top; ++c) {
        // The top rate goes again: the immediate send may have been at another rate.
        if (c == sent && c != top)
            continue;
        tsROBMsg msg;
        Prepare(msg, main ? TRI_SBIQUAD : TRI_SCBIQUAD);
        if (!main)
            msg.SetI(14, static_cast<int32_t>(block + 1));
        // Same numbering as SendEqBand: the low 10 bits plus 1.
        msg.SetI(18, static_cast<int32_t>((instance & 0x3ff) + 1));
        msg.SetI(22, static_cast<int32_t>(c));
        char coefficients[51];
        // CreateBiqString sets the sample rate as it goes, so after the loop the rate of the top
        // code is left set.
        CreateBiqString(coefficients, c, instance);
        msg.SetS(26, 51, coefficients);
        a.MxROBCall(msg, true);
    }
}

void CKALOReq::EqUpdTimer(tVlTimer timer, void* engine)
{
    CKALOReq* e = static_cast<CKALOReq*>(engine);
    if (e == nullptr || e->m_pAdapter == nullptr || e->m_vEqQueue.empty() || timer != e->m_hEqTimer)
        return;
    // The mask is read once, so the whole drain uses one ring size.
    const uint32_t mask = e->EqMask();
    for (uint32_t n = 0; n < kDrainPerTick && e->m_nEqHead != e->m_nEqTail; ++n) {
        const uint32_t entry = e->m_vEqQueue[e->m_nEqHead];
        e->m_nEqHead = (e->m_nEqHead + 1) & mask;
        if (entry != 0)
            e->SendEqEntry(entry);
    }
    if (e->m_nEqHead == e->m_nEqTail) {
        RemoveMainTimer(e->m_hEqTimer);
        e->m_hEqTimer = 0;
    }
}

// Fills out with five coefficients of one biquad section at the rate of rateCode. The section is
// chosen by scope, and its values are taken from the band's type, frequency, Q, gain and slope
// entries.
void CKALOReq::CreateBiqString(char* out, unsigned rateCode, unsigned instance)
{
    if (out == nullptr)
        return;
    double values[5] = {0, 0, 0, 0, 0};
    if (m_pAdapter != nullptr) {
        CKALOAdaptCore& a = *m_pAdapter;
        const float type = Companion(a, kPidEqType, instance);
        const float frequency = Companion(a, kPidEqFrequency, instance);
        const float q = Companion(a, kPidEqQ, instance);
        const float gain = Companion(a, kPidEqGain, instance);
        const float slope = Companion(a, kPidEqSlope, instance);
        const int32_t scope = Trunc(Companion(a, kPidEqScope, instance));
        if (rateCode >= 1 && rateCode <= 8)
            SetSampleRate(kRates[rateCode]);
        unsigned count = 0;
        Biquad* sections = GetBiquads(type, frequency, q, gain, slope, count);
        // Bit 3 of scope selects the second section; a missing section leaves all values zero.
        const unsigned k = (static_cast<uint32_t>(scope) >> 3) & 1u;
        if (sections != nullptr && k < count) {
            const Biquad& s = sections[k];
            // A NaN counts as non-zero.
            if (!(s.a0 == 0.0) && !(s.b0 == 0.0)) {
                // b0 is normalised by a0, b1 and b2 relative to b0, and the feedback terms are
                // negated over a0.
                values[0] = s.b0 / s.a0;
                values[1] = s.b1 / s.b0;
                values[2] = s.b2 / s.b0;
                values[3] = -s.a1 / s.a0;
                values[4] = -s.a2 / s.a0;
            }
        }
        // The sections array from GetBiquads is released here.
        delete[] sections;
    }
    // Five ten-digit hex fields make 50 characters plus the terminator, filling the 51 bytes.
    std::snprintf(out, 51, "%010llx%010llx%010llx%010llx%010llx",
                  static_cast<unsigned long long>(Double2Coef(values[0])),
                  static_cast<unsigned long long>(Double2Coef(values[1])),
                  static_cast<unsigned long long>(Double2Coef(values[2])),
                  static_cast<unsigned long long>(Double2Coef(values[3])),
                  static_cast<unsigned long long>(Double2Coef(values[4])));
}

// Packs a double into 40 bits: sign at bit 39, an 8-bit exponent at bits 31–38 rebiased from 1023
// to 127, and the top 31 of the 52 fraction bits.
uint64_t CKALOReq::Double2Coef(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const uint64_t sign = bits >> 63;
    const uint64_t e = (bits >> 52) & 0x7ff;
    const uint64_t f = bits & ((uint64_t{1} << 52) - 1);
    uint64_t exponent;
    uint64_t fraction;
    // An exponent field of 1152 and above would exceed 8 bits after rebiasing (1152-896 = 256).
    // Fields below 896, including zero and subnormals, flush to 0.
    if (e >= 1152) {
        exponent = 255;
        fraction = 0x7fffffff;  // saturation, also infinities and NaN
    } else if (e < 896) {
        exponent = 0;
        fraction = 0;
    } else {
        // For example, 1.0 has field 1023, giving exponent 127, fraction 0 and 0x3f80000000.
        exponent = e - 896;
        fraction = f >> 21;
    }
    return sign << 39 | exponent << 31 | fraction;
}
