/*
 * Turns a unit's parameters into what the matrices show for one interface: its name, the boxes its
 * channels are split into and their names, the parameter holding each box's sample rate, and its
 * input status items including redundant pairs. Every entry takes a MAT_UNIT_INFO from
 * MatUnitInfo, which fixes the unit's generation and slot 7 board, and the interface's channel
 * list; many counts and channel numbers depend on the generation. Values that cannot be read count
 * as 0, off or none. MatIsStatusId tells which parameter ids feed the status items.
 */
#include "gui/matrix/MatNaming.h"

#include <cstdarg>
#include <cstdio>

#include "shared/CConversions.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// Card slots whose channels the names count as cards.
constexpr uint32_t kNamedCards = 8;
// Channels per box: SDI and AES/EBU groups, DA cards, rate groups.
constexpr uint32_t kCardGroup = 16;
constexpr uint32_t kDaGroup = 8;
constexpr uint32_t kDaBaseGroup = 4;
constexpr uint32_t kSdiRateGroup = 4;
constexpr uint32_t kAesRateGroup = 2;
// SDI labels start at this "Main If Label" channel: two per card.
constexpr uint32_t kSdiLabelBase = 58;
// Rate and status channels of the interfaces without a slot.
constexpr uint32_t kNoSlotRateBase = 14;
constexpr uint32_t kNoStatusChannel = 14;
// Marks a missing channel or parameter index; IndexOf and InputStatusChannel return it.
constexpr uint32_t kNone = ~0u;

std::string Format(const char* pFormat, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, pFormat);
    // Longer output is cut at 511 characters; vsnprintf terminates the buffer.
    std::vsnprintf(buffer, sizeof buffer, pFormat, args);
    va_end(args);
    return buffer;
}

bool Above(IVlParams* pParams, uint32_t nId, uint32_t nChannel)
{
    float fValue = 0;
    // A parameter counts as on when it reads above 0.5; an unreadable one counts as off.
    return MatReadValue(pParams, nId, nChannel, &fValue) && fValue > 0.5f;
}

std::string LabelOf(IVlParams* pParams, uint32_t nId, uint32_t nChannel)
{
    uint32_t nIndex = 0;
    std::string sText;
    // Empty when the parameter has no index for the channel or its text cannot be read.
    if (pParams && pParams->GetParamIndex(nId, nChannel, &nIndex) == PR_DONE)
        MatReadText(pParams, nIndex, &sText);
    return sText;
}

// "%s\n%s": the user's label as a second line.
void AddLabel(MAT_GROUP& group, const std::string& sLabel)
{
    if (!sLabel.empty())
        group.name = Format("%s\n%s", group.name.c_str(), sLabel.c_str());
}

// Card (from 1) of a source channel number, 0 beyond the named cards.
uint32_t SourceCard(uint32_t nChannel, uint32_t nSlot)
{
    // Channels count from 1 in slots of nSlot: with nSlot 64, channel 64 is card 1 and 65 card 2,
    // channel 0 is taken as card 1, and cards past kNamedCards give 0.
    const uint32_t nCard = nChannel == 0 ? 1 : (nChannel - 1) / nSlot + 1;
    return nCard <= kNamedCards ? nCard : 0;
}

// The groups of n channels in boxes of nSize, at least one box.
uint32_t BoxCount(uint32_t n, uint32_t nSize)
{
    // n = 40 with nSize 16 gives 2 boxes, n = 8 gives 1; never 0, so callers can divide n by the
    // result.
    const uint32_t nBoxes = n / nSize;
    return nBoxes == 0 ? 1 : nBoxes;
}

// The "Input Status" channel of an interface with a single status, kNone for the interfaces
// whose status comes from elsewhere.
uint32_t InputStatusChannel(MAT_UNIT_GEN eGen, uint32_t nIf)
{
    const bool bLater = eGen == MAT_GEN_LATER;
    // The mapping differs by generation: MAT_GEN_LATER and, for the DigiLink pair, MAT_GEN_LYRAST
    // have their own channels.
    switch (nIf) {
    case kMatIfAdat:
    case kMatIfAdat + 1: return nIf - kMatIfAdat;
    case kMatIfDigiLink: return eGen == MAT_GEN_LYRAST ? 2 : bLater ? 7 : 8;
    case kMatIfDigiLink + 1: return eGen == MAT_GEN_LYRAST ? 3 : bLater ? 8 : 9;
    case kMatIfMadiCoax: return bLater ? 2 : 10;
    case kMatIfMadiModule: return bLater ? 3 : 11;
    case kMatIfMadiModule + 1: return bLater ? 4 : 12;
    case kMatIfDanteMain: return bLater ? 5 : 13;
    case kMatIfThunderbolt: return bLater ? 6 : 5;
    default: return kNone;
    }
}

uint32_t IndexOf(IVlParams* pParams, uint32_t nId, uint32_t nChannel)
{
    uint32_t nIndex = 0;
    // kNone also when no parameters are given.
    return pParams && pParams->GetParamIndex(nId, nChannel, &nIndex) == PR_DONE ? nIndex : kNone;
}

// Main If Label channel of the single-group interfaces, kNone for none. Source and destination
// differ only for the Madi interfaces.
uint32_t IfLabelChannel(const MAT_UNIT_INFO& unit, uint32_t nIf, bool bSource)
{
    if (nIf == kMatIfAdat || nIf == kMatIfAdat + 1)
        return unit.eGen == MAT_GEN_LATER ? nIf - 4 : nIf - 2;
    if (nIf >= kMatIfDigiLink && nIf < kMatIfMadiCoax)
        return nIf - kMatIfDigiLink;
    if (nIf == kMatIfMadiCoax)
        return bSource ? 19 : 20;
    // Destination Madi module nIf uses channel 2 * nIf - 28; the source uses 2 * nIf - 29, or 2 *
    // nIf - 27 when the module pair has redundancy on and the pair's first input reads below 0.5
    // in Input Active Status.
    if (nIf > kMatIfMadiCoax && nIf < kMatIfDanteMain) {
        if (!bSource)
            return 2 * nIf - 28;
        const uint32_t nPair = (nIf - kMatIfMadiModule) / 2;
        float fActive = 0;
        const bool bSecond = Above(unit.pParams, kPidRedundancy, nPair) &&
                             MatReadValue(unit.pParams, kPidInputActiveStatus, nPair * 2, &fActive) &&
                             fActive < 0.5f;
        return bSecond ? 2 * nIf - 27 : 2 * nIf - 29;
    }
    return kNone;
}

// One box per interface, named by the interface and labelled by the user.
std::vector<MAT_GROUP> SingleGroup(const MAT_UNIT_INFO& unit, uint32_t nIf, uint32_t n,
                                   const std::string& sName, bool bSource)
{
    MAT_GROUP g{n, sName};
    // The Dante range up to kMatIfThunderbolt takes its label from the Dante name parameter;
    // others from Main If Label when IfLabelChannel gives a channel, else the box shows the
    // interface name only.
    if (nIf > kMatIfDanteMain - 1 && nIf < kMatIfThunderbolt)
        AddLabel(g, LabelOf(unit.pParams, kPidDanteName, nIf - kMatIfDanteMain));
    else if (const uint32_t c = IfLabelChannel(unit, nIf, bSource); c != kNone)
        AddLabel(g, LabelOf(unit.pParams, kPidMainIfLabel, c));
    return {g};
}

// SDI and AES/EBU: boxes of 16 channels named by card (and part, for SDI). cardOf gives the
// card of a box's first channel (0: none).
template <typename CardOf>
std::vector<MAT_GROUP> CardGroups(const MAT_UNIT_INFO& unit, uint32_t nIf, uint32_t n,
                                  const std::string& sName, CardOf cardOf)
{
    // Box names follow the card of each box's first channel. SDI alternates parts 1 and 2 by box
    // index, with label channel kSdiLabelBase + g % 2 + 2 * (card - 1): card 3, part 2 reads
    // kSdiLabelBase + 5.
    const uint32_t nBoxes = BoxCount(n, kCardGroup);
    const uint32_t nSize = n / nBoxes;
    std::vector<MAT_GROUP> v;
    for (uint32_t g = 0; g < nBoxes; ++g) {
        const uint32_t nCard = cardOf(g * nSize);
        MAT_GROUP group{nSize, sName};
        if (nCard != 0 && nIf == kMatIfSdi) {
            group.name = Format("%s card %u - %u", sName.c_str(), nCard, g % 2 + 1);
            AddLabel(group, LabelOf(unit.pParams, kPidMainIfLabel, kSdiLabelBase + g % 2 + 2 * (nCard - 1)));
        } else if (nCard != 0)
            group.name = Format("%s card %u", sName.c_str(), nCard);
        v.push_back(group);
    }
    return v;
}

}  // namespace

MAT_UNIT_INFO MatUnitInfo(IVlParams* pParams)
{
    MAT_UNIT_INFO info;
    info.pParams = pParams;
    // Read first because MatSlot7Board needs the generation.
    info.eGen = MatUnitGen(pParams);
    info.eSlot7 = MatSlot7Board(pParams, info.eGen);
    return info;
}

std::string MatInterfaceName(IVlParams* pParams, bool bSource, uint32_t nIf)
{
    PARAM_DEF def;
    const uint32_t nIndex = IndexOf(pParams, bSource ? kPidRouteSources : kPidRouteDestinations, 0);
    if (nIndex != kNone && pParams->GetParamDef(nIndex, &def) == PR_DONE && def.labels &&
        static_cast<float>(nIf) <= def.max)
        return CConversions::WString2String(def.labels[nIf]);
    // Falls back to the number as text when the route list has no label for nIf.
    return Format("%u", nIf);
}

std::vector<MAT_GROUP> MatSourceGroups(const MAT_UNIT_INFO& unit, uint32_t nIf, uint32_t n,
                                       const uint32_t* pChannels)
{
    // Past the list, or without one, the channel is 0, which SourceCard takes as card 1.
    auto channel = [&](uint32_t k) { return pChannels && k < n ? pChannels[k] : 0; };
    const std::string sName = MatInterfaceName(unit.pParams, true, nIf);
    const uint32_t nSlot = MatSlotChannels(unit.eGen);
    // MAT_GEN_LYRAST has a fixed split of 2 + 16 whatever n is.
    if (nIf == kMatIfAnalogIn && unit.eGen == MAT_GEN_LYRAST)
        return {{2, Format("%s\r\nMic-Inst", sName.c_str())}, {16, Format("%s\nLine", sName.c_str())}};
    if (nIf == kMatIfAnalogIn) {
        std::vector<MAT_GROUP> v;
        uint32_t nCard = 0;
        // Consecutive channels of the same card share a box: {1, 2, 65, 66, 67} with nSlot 64 give
        // boxes of 2 and 3.
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t nNext = SourceCard(channel(k), nSlot);
            if (v.empty() || nNext != nCard)
                v.push_back({0, ""});
            nCard = nNext;
            ++v.back().channels;
        }
        // Names each box from the card of its first channel: no card gives the interface name,
        // card 1 with the analog base board the Mic-Inst box, fewer than 5 channels "Name 2", else
        // "Name card 2".
        uint32_t k = 0;
        for (MAT_GROUP& g : v) {
            nCard = SourceCard(channel(k), nSlot);
            if (nCard == 0)
                g.name = sName;
            else if (nCard == 1 && unit.eSlot7 == BOARD_ANALOG_BASE)
                g.name = Format("%s\r\nMic-Inst", sName.c_str());
            else if (g.channels < 5)
                g.name = Format("%s %u", sName.c_str(), nCard);
            else
                g.name = Format("%s card %u", sName.c_str(), nCard);
            k += g.channels;
        }
        return v;
    }
    if (nIf == kMatIfSdi || nIf == kMatIfAes)
        return CardGroups(unit, nIf, n, sName, [&](uint32_t k) { return SourceCard(channel(k), nSlot); });
    // Generators get one box named "Gen." with all n channels.
    if (nIf == kMatIfGenerators)
        return {{n, "Gen."}};
    return SingleGroup(unit, nIf, n, sName, true);
}

std::vector<MAT_GROUP> MatDestGroups(const MAT_UNIT_INFO& unit, uint32_t nIf, uint32_t n,
                                     const uint32_t* pXPoints)
{
    const std::string sName = MatInterfaceName(unit.pParams, false, nIf);
    const uint32_t nSlot = MatSlotChannels(unit.eGen);
    // Card of the output at position k: the channel of its cross point, in slots.
    auto cardOf = [&](uint32_t k) -> uint32_t {
        uint32_t c = 0;
        if (!pXPoints || k >= n || !MatParamChannel(unit.pParams, pXPoints[k], &c))
            return 0;
        // The cross point's channel counts from 0 here: c = 8 with nSlot 8 is card 2.
        const uint32_t nCard = c / nSlot + 1;
        return nCard <= kNamedCards ? nCard : 0;
    };
    auto cardName = [&](uint32_t k) {
        const uint32_t nCard = cardOf(k);
        return nCard == 0 ? sName : Format("%s card %u", sName.c_str(), nCard);
    };
    if (nIf == kMatIfAnalogOut) {
        if (unit.eGen == MAT_GEN_LYRAST)
            return {{2, Format("%s\nMonitor", sName.c_str())},
                    {16, Format("%s\nLine", sName.c_str())},
                    {4, Format("%s\nHeadphone", sName.c_str())}};
        // Fewer channels than one card: one box, where the card rules would divide by zero.
        if (n < kDaGroup)
            return {{n, cardName(0)}};
        std::vector<MAT_GROUP> v;
        uint32_t k = 0;
        // Default split: n = 24 gives 3 boxes of 8.
        uint32_t nBoxes = n / kDaGroup;
        uint32_t nSize = n / nBoxes;
        // With the AES headphone base board a headphone box of 4 comes first and the rest is cut
        // in 8s: n = 20 gives the headphone box and 2 boxes of 8. With the analog base board,
        // Monitor and Headphone boxes of 4 take the place of the first box: n = 24 gives them plus
        // 2 card boxes starting at output 8.
        if (unit.eSlot7 == BOARD_AES_HP_BASE) {
            v.push_back({kDaBaseGroup, Format("%s\nHeadphone", sName.c_str())});
            nBoxes = (n - kDaBaseGroup) / kDaGroup;
            nSize = kDaGroup;
            k = kDaBaseGroup;
        } else if (unit.eSlot7 == BOARD_ANALOG_BASE) {
            v.push_back({kDaBaseGroup, Format("%s\nMonitor", sName.c_str())});
            v.push_back({kDaBaseGroup, Format("%s\nHeadphone", sName.c_str())});
            nBoxes -= 1;
            k = 2 * kDaBaseGroup;
        }
        // Each card box is named from the cross point of its first output.
        for (uint32_t g = 0; g < nBoxes; ++g, k += nSize)
            v.push_back({nSize, cardName(k)});
        return v;
    }
    if (nIf == kMatIfSdi || nIf == kMatIfAes)
        return CardGroups(unit, nIf, n, sName, cardOf);
    return SingleGroup(unit, nIf, n, sName, false);
}

std::vector<MAT_RATE_GROUP> MatRateGroups(const MAT_UNIT_INFO& unit, uint32_t nIf, uint32_t n,
                                          const uint32_t* pChannels)
{
    IVlParams* p = unit.pParams;
    // SDI shares one rate per 4 channels and AES per 2, so 16 SDI channels give 4 rate boxes;
    // other interfaces have one.
    const uint32_t nBoxes = nIf == kMatIfSdi   ? BoxCount(n, kSdiRateGroup)
                            : nIf == kMatIfAes ? BoxCount(n, kAesRateGroup)
                                               : 1;
    const uint32_t nSize = n / nBoxes;
    std::vector<MAT_RATE_GROUP> v;
    uint32_t nSlot = kNone;
    uint32_t nOffset = 0;
    for (uint32_t g = 0; g < nBoxes; ++g) {
        // The first channel of each box picks the slot. MAT_GEN_FIRST uses slots of 64, with
        // channels 1025 to 1536 mapped onto the same slots with offset 1; MAT_GEN_LATER uses slots
        // of 128 up to channel 1024. Example: first generation, m = 1100 gives slot 1, offset 1.
        const uint32_t m = pChannels && g * nSize < n ? pChannels[g * nSize] : 0;
        if (unit.eGen == MAT_GEN_FIRST) {
            if (m <= 512)
                nSlot = m / 64;
            else if (m >= 1025 && m <= 1536) {
                nSlot = (m - 1025) / 64;
                nOffset = 1;
            } else if (m <= 1024)
                nSlot = kNone;
        } else if (unit.eGen == MAT_GEN_LATER && m <= 1024)
            nSlot = m / 128;
        const bool bSlot = nSlot != kNone;
        // With a slot the rate channel is nStride * slot + g % nStride + offset: SDI, slot 2, box
        // 5 reads 21. Without one the box reads Input Sample Rate at kNoSlotRateBase + g.
        auto slotted = [&](uint32_t nId, uint32_t nStride) {
            return bSlot ? IndexOf(p, nId, nStride * nSlot + g % nStride + nOffset)
                         : IndexOf(p, kPidInputSampleRate, kNoSlotRateBase + g);
        };
        uint32_t nIndex = kNone;
        if (nIf == kMatIfSdi)
            nIndex = slotted(kPidSdiAudioRate, 8);
        else if (nIf == kMatIfAes)
            nIndex = bSlot ? IndexOf(p, kPidAesInputRate, 8 * nSlot + g % 8 + nOffset)
                           : IndexOf(p, kPidInputSampleRate, g);
        else if (nIf >= kMatIfDigiLinkCards && nIf < kMatIfMadiCoax)
            nIndex = slotted(kPidPhdInputRate, 2);
        else if (nIf >= kMatIfMadi && nIf < kMatIfDanteMain) {
            nIndex = slotted(kPidMadiInputRate, 2);
            // A redundant Madi pair whose active-status bit is set reads the next rate channel
            // instead.
            if (bSlot && Above(p, kPidRedundancy, (nIf - kMatIfMadi) / 2 + 1) &&
                Above(p, kPidInputActiveStatus, nIf - kMatIfMadiCoax))
                nIndex = IndexOf(p, kPidMadiInputRate, 2 * nSlot + g % 2 + nOffset + 1);
        } else if (nIf > kMatIfDanteMain && nIf < kMatIfThunderbolt)
            nIndex = slotted(kPidDanteSrStatus, 1);
        else if (uint32_t c = InputStatusChannel(unit.eGen, nIf); c != kNone) {
            if (nIf == kMatIfMadiModule && Above(p, kPidRedundancy, 0) && Above(p, kPidInputActiveStatus, 1))
                ++c;
            nIndex = IndexOf(p, kPidInputSampleRate, c);
        } else
            nIndex = IndexOf(p, kPidSampleRate, 0);
        v.push_back({nSize, nIndex});
    }
    return v;
}

std::string MatRateText(IVlParams* pParams, uint32_t nIndex)
{
    PARAM_DEF def;
    float fValue = 0;
    // Empty for missing parameters, unreadable values or values outside [min, max]; the negated
    // comparisons also reject NaN.
    if (!pParams || nIndex == kNone || pParams->GetParamDef(nIndex, &def) != PR_DONE ||
        pParams->GetParam(nIndex, &fValue, nullptr) != PR_DONE || !(fValue <= def.max) ||
        !(fValue >= def.min))
        return "";
    // "N/A" when the unit's caps mark the value unavailable.
    if (ParamUnavailable(pParams->CheckCaps(nIndex, fValue, 0)))
        return "N/A";
    std::string sText;
    // Enumerated values use their label, others the number; only the text before the first space
    // is kept, so "48 kHz" becomes "48".
    if (def.labels && fValue >= 0.0f)
        sText = CConversions::WString2String(def.labels[static_cast<uint32_t>(fValue)]);
    else
        sText = Format("%g", static_cast<double>(fValue));
    return sText.substr(0, sText.find(' '));
}

MAT_SRC_STATUS MatSourceStatus(const MAT_UNIT_INFO& unit, uint32_t nIf, uint32_t n, const uint32_t* pChannels)
{
    IVlParams* p = unit.pParams;
    const uint32_t nSlot = MatSlotChannels(unit.eGen);
    // Status values are clamped to 0 .. 255; negative, NaN or unreadable values read as 0.
    auto statusOf = [p](uint32_t nId, uint32_t nChannel) -> uint32_t {
        float fValue = 0;
        if (!MatReadValue(p, nId, nChannel, &fValue) || !(fValue >= 0.0f))
            return 0;
        return fValue < 255.0f ? static_cast<uint32_t>(fValue) : 255;
    };
    auto cardOf = [&](uint32_t k) {
        // Card index from 0 for a channel counted from 1; channel 0 or a missing list gives card
        // 0.
        return pChannels && k < n && pChannels[k] ? (pChannels[k] - 1) / nSlot : 0;
    };
    MAT_SRC_STATUS s;
    // One status item per channel. SDI reads its audio status in blocks of 32 per card and gives 1
    // when it reads below 0.5; the default of 1 makes an unreadable value 0. AES reads the common
    // input status for the first 16 channels on units other than MAT_GEN_LATER, one per pair, else
    // the AES status, one per pair in blocks of 8 per card.
    if (nIf == kMatIfSdi || nIf == kMatIfAes) {
        for (uint32_t k = 0; k < n; ++k) {
            if (nIf == kMatIfSdi) {
                float fValue = 1;
                MatReadValue(p, kPidSdiAudioStatus, 32 * cardOf(k) + k % 32, &fValue);
                s.status.push_back(fValue < 0.5f ? 1 : 0);
            } else if (unit.eGen != MAT_GEN_LATER && k < 16)
                s.status.push_back(statusOf(kPidInputStatus, k / 2));
            else
                s.status.push_back(statusOf(kPidAesInputStatus, 8 * cardOf(k) + k / 2 % 8));
        }
        return s;
    }
    // Other interfaces get one item from their own status parameter; the Madi range reads the
    // second input's status when redundancy and the active bit are set.
    uint32_t nStatus = 0;
    if (nIf >= kMatIfDigiLinkCards && nIf < kMatIfMadiCoax)
        nStatus = statusOf(kPidPhdInputStatus, nIf - kMatIfDigiLinkCards);
    else if (nIf >= kMatIfMadi && nIf < kMatIfDanteMain) {
        const bool bSecond = Above(p, kPidRedundancy, (nIf - kMatIfMadi) / 2 + 1) &&
                             Above(p, kPidInputActiveStatus, nIf - kMatIfMadiCoax);
        nStatus = statusOf(kPidMadiInputStatus, nIf - kMatIfMadi + (bSecond ? 1 : 0));
    } else if (uint32_t c = InputStatusChannel(unit.eGen, nIf); c != kNone) {
        // The redundant module pair shows the input that is active.
        if (nIf == kMatIfMadiModule && Above(p, kPidRedundancy, 0) && Above(p, kPidInputActiveStatus, 1))
            ++c;
        nStatus = statusOf(kPidInputStatus, c);
    } else
        nStatus = statusOf(kPidInputStatus, kNoStatusChannel);
    s.status.push_back(nStatus);
    // Madi and Dante also tell how many channels arrive, clamped to CMatTables::kMaxChannels;
    // other interfaces keep the activeCount MAT_SRC_STATUS starts with.
    float fCount = 0;
    bool bCount = false;
    if (nIf >= kMatIfMadiCoax && nIf < kMatIfDanteMain) {
        uint32_t c = nIf - kMatIfMadiCoax;
        if (nIf >= kMatIfMadiModule && Above(p, kPidRedundancy, (nIf - kMatIfMadiModule) / 2) &&
            Above(p, kPidInputActiveStatus, (nIf - kMatIfMadiModule) / 2 * 2 + 1))
            ++c;
        bCount = MatReadValue(p, kPidMadiChannelCount, c, &fCount);
    } else if (nIf > kMatIfDanteMain && nIf < kMatIfThunderbolt)
        bCount = MatReadValue(p, kPidDanteRxChannels, nIf - kMatIfDanteMain, &fCount);
    if (bCount && fCount >= 0.0f)
        s.activeCount = fCount < static_cast<float>(CMatTables::kMaxChannels) ? static_cast<uint32_t>(fCount)
                                                                              : CMatTables::kMaxChannels;
    return s;
}

MAT_ROW_STATUS MatRowStatus(const MAT_UNIT_INFO& unit, uint32_t nIf, uint32_t n, const uint32_t* pChannels)
{
    IVlParams* p = unit.pParams;
    MAT_ROW_STATUS r;
    // Starts from MatSourceStatus; for a redundant pair item 0 becomes the first input's status,
    // the second's is added, and activeIn gets bit 1 when input nActive reads active and bit 2 for
    // nActive + 1, matching CMatHorText::tActiveIn.
    r.status = MatSourceStatus(unit, nIf, n, pChannels).status;
    auto statusOf = [p](uint32_t nId, uint32_t nChannel) -> uint32_t {
        float fValue = 0;
        if (!MatReadValue(p, nId, nChannel, &fValue) || !(fValue >= 0.0f))
            return 0;
        return fValue < 255.0f ? static_cast<uint32_t>(fValue) : 255;
    };
    uint32_t nFirst = 0, nSecond = 0, nActive = 0;
    uint32_t nId = kPidInputStatus;
    // Only the Madi module with redundancy channel 0 on, and Madi interfaces whose pair has
    // redundancy on, count as redundant; every other interface returns the source status
    // unchanged.
    if (nIf == kMatIfMadiModule && Above(p, kPidRedundancy, 0)) {
        nFirst = InputStatusChannel(unit.eGen, nIf);
        nSecond = nFirst + 1;
        nActive = 0;
    } else if (nIf >= kMatIfMadi && nIf < kMatIfDanteMain &&
               Above(p, kPidRedundancy, (nIf - kMatIfMadi) / 2 + 1)) {
        nId = kPidMadiInputStatus;
        nFirst = nIf - kMatIfMadi;
        nSecond = nFirst + 1;
        nActive = nIf - kMatIfMadiCoax - 1;
    } else
        return r;
    r.redundant = true;
    if (!r.status.empty())
        r.status[0] = statusOf(nId, nFirst);
    r.secondStatus = statusOf(nId, nSecond);
    r.activeIn = (Above(p, kPidInputActiveStatus, nActive) ? 1u : 0u) |
                 (Above(p, kPidInputActiveStatus, nActive + 1) ? 2u : 0u);
    return r;
}

bool MatIsStatusId(uint32_t nId)
{
    // Ids whose change can alter a status item, a redundancy choice or a channel count, so
    // MatSourceStatus or MatRowStatus may give a new result.
    switch (nId) {
    case kPidInputStatus:
    case kPidSdiAudioStatus:
    case kPidAesInputStatus:
    case kPidPhdInputStatus:
    case kPidMadiInputStatus:
    case kPidInputActiveStatus:
    case kPidRedundancy:
    case kPidMadiChannelCount:
    case kPidDanteRxChannels: return true;
    default: return false;
    }
}
