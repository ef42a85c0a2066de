/*
 * Connects the monitor soft keys and a bank of mix strips to the profile's groups and monitor
 * parameters. Initialize stores the groups and main-profile parameters, sets the key states and
 * builds the strips, then registers this object for group and parameter callbacks and, when the
 * main unit reports meters, for its meter stream. Parameter changes pass through KeyFeedback to
 * the keys and then to the strips whose level, mute, solo or pan index matches. Group and profile
 * changes relabel keys, re-point strips or rebuild them all. Surface events enter through
 * ProcMessage, which sends them to this object or to a strip by their target. The destructor
 * detaches from the node before it releases the callbacks and strips.
 */
#include "eucon/mix/MixMan.h"

#include <cstdio>
#include <vector>

#include "eucon/core/EuConNode.h"
#include "eucon/core/EuEventQueue.h"
#include "eucon/core/EuMeterBatch.h"
#include "eucon/core/ExUtils.h"
#include "shared/CConversions.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

using ExUtils::kMeterFloor;

namespace {

// One past the last strip place, so targets 0 to 527 name strips and this value names the manager;
// ProcMessage routes every target at or above it here.
constexpr uint32_t kMixTarget = CMixMan::kStripPlaces;  // the target of the manager's own events
// Width of each monitor's channel block; monitor index num owns the block starting at 1024 * (num
// + 1). For index 0, source element 5 gets channel 1029 and the monitor strip gets 1024 + 1023 =
// 2047.
constexpr uint32_t kStripsPerMonitor = 1024;
constexpr uint32_t kMonitorStrip = 1023;  // the monitor strip's place in its monitor's channel block
// PpmChanged sets a meter leg's flag when its level is above this value.
constexpr float kClipLevel = -0.4f;

// The parameters of the cut, dim, ref and dly en keys.
constexpr uint32_t kGeneralParams[4] = {kPidMonMuteSpeakers, kPidMonDimSpeakers, kPidMonReferenceLock,
                                        kPidMonDelayEnable};
// Positions of the keys in a monitor's gen array. The first four line up with kGeneralParams; sum
// and sum all have no parameter of their own.
enum : uint32_t {
    kKeyCut = 0,
    kKeyDim,
    kKeyRef,
    kKeyDly,
    kKeySum,
    kKeySumAll
};
// In the same order as the key positions, for the persistence ids and the default and group-named
// labels.
const char* const kGeneralLabels[CMixMan::kGeneralKeys] = {"cut", "dim", "ref", "dly en", "sum", "sum all"};

// Formats into a 32-byte buffer, so longer text is cut off. Formats with a single specifier ignore
// k; "Mon %u src %u" with 3 and 5 gives "Mon 3 src 5".
std::string Printed(const char* fmt, uint32_t m, uint32_t k = 0)
{
    char sz[32];
    std::snprintf(sz, sizeof sz, fmt, m, k);
    return sz;
}

std::string NameOf(const GROUP_DEF* g)
{
    // Empty when the group or its name is missing.
    return g && g->name ? CConversions::WString2String(*g->name) : std::string();
}

// Index of the first slot that equals memberId, or -1 when no slot does; HandlePrimitiveCallback
// uses it to turn an event's member id into a key position.
template <size_t N>
int32_t Position(const std::array<uint32_t, N>& ids, uint32_t memberId)
{
    for (size_t i = 0; i < N; ++i)
        if (ids[i] == memberId)
            return static_cast<int32_t>(i);
    return -1;
}

// Sets the key up as a two-valued integer switch (values 0 and 1) with the label as both display
// text and persistence id, then adds it to its container and hands the container the key's
// member-id slot.
void InitContainerKey(EuControlSwitch& key, const std::string& label, uint32_t& memberId,
                      EuControlSwitchArray& array)
{
    key.SetAttribute(5, label, 0);
    key.SetPersistenceID(label);
    EuPrimitiveControl* pPrim = key.GetPrimitive(0);
    pPrim->Initialize(ExUtils::kTypeInt, 2);
    pPrim->LoadValueTableInterpolated(0, 1);
    pPrim->SetSwitchMode(2);
    array.PushBack(&key, memberId);
}

// True only if the meter feature parameter exists, can be read and is nonzero after truncation to
// an integer, so a value of 0.7 counts as absent.
bool MetersPresent(IVlParams* p)
{
    uint32_t nIndex = 0;
    float f = 0.0f;
    return p->GetParamIndex(kPidPpmFeature, 0, &nIndex) == PR_DONE &&
           p->GetParam(nIndex, &f, nullptr) == PR_DONE && static_cast<int32_t>(f) != 0;
}

}  // namespace

CMixMan::CMixMan(void* pContext, IEuConMainLink* pMain) : m_pContext(pContext), m_pEuConMain(pMain)
{
    // Events for this processor are tagged EU_REC_MIX with target kMixTarget;
    // HandlePrimitiveCallback drops any event that does not carry both.
    StartHandOver(nullptr, EU_REC_MIX, kMixTarget);
    SetAttribute(17, 3, 0);
    SetAttribute(48, 1, 0);
    SetAttribute(5, tEuString("Monitors"), 0);
    SetAttribute(56, 1, 0);
    SetPersistenceID("Monitors");
    // The keys are built before the processor is activated.
    BuildSoftKeys();
    SetActive(true);
}

CMixMan::~CMixMan()
{
    SetActive(false);
    // Freezes the node only if it is not already frozen, and remembers this so the matching
    // refresh and thaw happen at the end.
    const bool bThaw = m_pNode && !m_pNode->IsFrozen();
    if (bThaw)
        m_pNode->Freeze();
    // Off the client before the queue and its mutex go: no callback arrives after this returns.
    if (m_pNode)
        m_pNode->UnregisterProcessor(this);
    // After unregistering, so the hand-over ends once no more events can be delivered.
    EndHandOver();
    // The group, parameter and meter callbacks are released before the strips are deleted. The
    // handles are zeroed even when nothing was registered.
    if (m_pVlGroups && m_hGrpCb)
        m_pVlGroups->ReleaseGrpCallback(static_cast<int32_t>(m_hGrpCb));
    m_hGrpCb = 0;
    if (m_pVlProfParams && m_hParCb)
        m_pVlProfParams->ReleaseVlParCallback(m_hParCb);
    m_hParCb = 0;
    ReleasePpm();
    if (m_pNode) {
        // Each key leaves its container, and each container leaves this processor, before the
        // strips are retired.
        for (SMonKeys& K : m_aKeys) {
            for (uint32_t id : K.genId)
                K.general.Remove(id);
            RemoveControl(&K.general);
        }
        for (std::unique_ptr<CMixStripProc>& s : m_aStrips)
            if (s)
                RetireStrip(s);
        if (bThaw) {
            m_pNode->Refresh();
            m_pNode->Thaw();
        }
    }
    // The handle goes last, after every control and strip is off the node.
    ReleaseHandle();
}

// ---- soft keys

void CMixMan::BuildSoftKeys()
{
    // The Talk key uses control id 0. Container ids are m (general), 16 + m (sources), 32 + m
    // (speakers) and 48 + m (fold down) for monitors m = 1 to 16, and HandlePrimitiveCallback
    // decodes them with (id - 1) / 16 and (id - 1) % 16.
    ExUtils::InitSoftKey(&m_Talk, 0, 18, "Talk", 1, 2, this);
    for (uint32_t m = 1; m <= kMonitors; ++m) {
        SMonKeys& K = m_aKeys[m - 1];
        ExUtils::InitSoftKeyContainer(&K.general, m, Printed("Mon %u general", m), this);
        for (uint32_t p = 0; p < kGeneralKeys; ++p)
            InitContainerKey(K.gen[p], Printed("Mon %u ", m) + kGeneralLabels[p], K.genId[p], K.general);
        ExUtils::InitSoftKeyContainer(&K.sources, 16 + m, Printed("Mon %u sources", m), this);
        for (uint32_t k = 0; k < kSourceKeys; ++k)
            InitContainerKey(K.src[k], Printed("Mon %u src %u", m, k + 1), K.srcId[k], K.sources);
        ExUtils::InitSoftKeyContainer(&K.speakers, 32 + m, Printed("Mon %u speakers", m), this);
        // The speakers container holds three keys per speaker (select, eq and bmgt, 24 members in
        // all); only the member id tells them apart.
        for (uint32_t k = 0; k < kSpeakerKeys; ++k)
            InitContainerKey(K.spk[k], Printed("Mon %u spkrs %u", m, k + 1), K.spkId[k], K.speakers);
        for (uint32_t k = 0; k < kSpeakerKeys; ++k)
            InitContainerKey(K.eq[k], Printed("Mon %u spkrs %u eq", m, k + 1), K.eqId[k], K.speakers);
        for (uint32_t k = 0; k < kSpeakerKeys; ++k)
            InitContainerKey(K.bmgt[k], Printed("Mon %u spkrs %u bmgt", m, k + 1), K.bmgtId[k], K.speakers);
        ExUtils::InitSoftKeyContainer(&K.folds, 48 + m, Printed("Mon %u fold down", m), this);
        for (uint32_t k = 0; k < kFoldKeys; ++k)
            InitContainerKey(K.fd[k], Printed("Mon %u fdown %u", m, k + 1), K.fdId[k], K.folds);
    }
}

void CMixMan::SetKey(EuControlSwitch& key, float value)
{
    // Truncates, so 0.5 turns the key off and 1.0 turns it on.
    key.GetPrimitive(0)->SetCurrentValue(static_cast<int32_t>(value));
}

void CMixMan::InitKeyStates()
{
    // Needs m_pVlGroups and m_pVlProfParams, which Initialize assigns before calling this. Cut,
    // dim, ref and dly en read their parameters on the channel equal to the monitor index, and a
    // missing parameter shows as off.
    for (uint32_t num = 0; num < kMonitors; ++num) {
        SMonKeys& K = m_aKeys[num];
        for (uint32_t p = kKeyCut; p <= kKeyDly; ++p) {
            uint32_t nIndex = 0;
            SetKey(K.gen[p], Index(kGeneralParams[p], num, nIndex) ? Value(nIndex) : 0.0f);
        }
        const GROUP_DEF* sel = m_pVlGroups->GetGroupByNum(GROUP_TYPE_SOURCES, static_cast<int32_t>(num));
        // Sum reflects whether the monitor's source group is summed. Sum all is a momentary key
        // and always starts off.
        SetKey(K.gen[kKeySum], sel && sel->mode == GROUP_MODE_SUMMED ? 1.0f : 0.0f);
        SetKey(K.gen[kKeySumAll], 0.0f);
    }
}

void CMixMan::LabelMonitor(GROUP_DEF& g)
{
    // g.num must be below kMonitors; InitStrips checks this first. Only the containers and the
    // general keys take the group name here; UpdSoftKeys labels the element keys.
    SMonKeys& K = m_aKeys[g.num];
    const std::string sName = NameOf(&g);
    K.general.SetAttribute(5, sName + ", general", 0);
    for (uint32_t p = 0; p < kGeneralKeys; ++p)
        K.gen[p].SetAttribute(5, sName + ", " + kGeneralLabels[p], 0);
    K.sources.SetAttribute(5, sName + ", sources", 0);
    K.speakers.SetAttribute(5, sName + ", speakers", 0);
    K.folds.SetAttribute(5, sName + ", fold down", 0);
}

void CMixMan::UpdSoftKeys(GROUP_DEF* g)
{
    // Returns early for a missing group, before groups are known, or for a monitor number without
    // keys.
    if (!g || !m_pVlGroups || g->num >= kMonitors)
        return;
    SMonKeys& K = m_aKeys[g->num];
    const uint32_t m = g->num + 1;
    // The name of the group element k refers to; a missing group gives an empty label.
    auto label = [&](uint32_t k, EuControlSwitch& key, const char* fmt, const char* suffix) {
        // A key inside the group's elements takes the referenced group's name plus the suffix. A
        // key past the last element goes back to its default text, such as "Mon 2 src 5" for
        // monitor 2, key index 4.
        std::string s;
        if (k < g->numElems) {
            const GROUP_DEF* r = Group(g->elems[k].ref);
            s = r ? NameOf(r) + suffix : std::string();
        } else {
            s = Printed(fmt, m, k + 1);
        }
        key.SetAttribute(5, s, 0);
    };
    switch (g->type) {
    case GROUP_TYPE_SOURCES:
        for (uint32_t k = 0; k < kSourceKeys; ++k)
            label(k, K.src[k], "Mon %u src %u", "");
        break;
    case GROUP_TYPE_MONITOR:
        for (uint32_t k = 0; k < kSpeakerKeys; ++k) {
            label(k, K.spk[k], "Mon %u spkrs %u", "");
            label(k, K.eq[k], "Mon %u spkrs %u eq", " eq");
            label(k, K.bmgt[k], "Mon %u spkrs %u bmgt", " bmgt");
        }
        break;
    case GROUP_TYPE_FOLDDOWNS:
        for (uint32_t k = 0; k < kFoldKeys; ++k)
            label(k, K.fd[k], "Mon %u fdown %u", "");
        break;
    // Other group types have no element keys.
    default: break;
    }
}

// ---- helpers

GROUP_DEF* CMixMan::Group(uint32_t grID)
{
    // Null until Initialize has stored the groups, or when the id is unknown.
    return m_pVlGroups ? m_pVlGroups->GetGroup(grID, nullptr) : nullptr;
}

float CMixMan::Value(uint32_t index, float fallback)
{
    // The fallback is returned whenever GetParam does not report PR_DONE, whatever it left in f.
    float f = fallback;
    if (m_pVlProfParams->GetParam(index, &f, nullptr) != PR_DONE)
        f = fallback;
    return f;
}

bool CMixMan::Index(uint32_t id, uint32_t channel, uint32_t& index)
{
    // index is meaningful only when this returns true.
    return m_pVlProfParams->GetParamIndex(id, channel, &index) == PR_DONE;
}

void CMixMan::Write(uint32_t index, float value)
{
    WriteParam(m_pVlProfParams, index, value);
}

void CMixMan::WriteChecked(uint32_t id, uint32_t channel, float value)
{
    uint32_t nIndex = 0;
    // The write happens only when the parameter exists and CheckCaps accepts the value; otherwise
    // it is dropped with no report.
    if (Index(id, channel, nIndex) && m_pVlProfParams->CheckCaps(nIndex, value, 0) == PR_DONE)
        Write(nIndex, value);
}

void CMixMan::AttachPpm(IVlParams* pMain)
{
    // Any earlier registration goes first. A new one is made only when the unit has the meter
    // feature, and m_pPpm is kept only for a nonzero handle, so ReleasePpm releases only real
    // registrations.
    ReleasePpm();
    IPpmCntl* pPpm = pMain && MetersPresent(pMain) ? pMain->GetPpmCntl() : nullptr;
    if (pPpm) {
        m_hPpmCb = pPpm->SetPpmCallback(this);
        m_pPpm = m_hPpmCb ? pPpm : nullptr;
    }
}

void CMixMan::ReleasePpm()
{
    // Released where it was registered, whichever unit is the main unit now.
    if (m_pPpm && m_hPpmCb)
        m_pPpm->ReleasePpmCallback(m_hPpmCb);
    m_pPpm = nullptr;
    m_hPpmCb = 0;
}

void CMixMan::SetClock(CMixStripProc::tClock clock)
{
    // Strips created later in InitStrips also get this clock. An empty clock is stored but not
    // pushed to the existing strips.
    m_Clock = std::move(clock);
    for (std::unique_ptr<CMixStripProc>& s : m_aStrips)
        if (s && m_Clock)
            s->SetClock(m_Clock);
}

// ---- connection and strips

bool CMixMan::Initialize(CEuConNode* pNode, IVlProfMan* pProfMan, IVlMessages* pMessages)
{
    // The node is stored even when another argument is missing, so the destructor can still
    // unregister from it.
    if (pNode)
        m_pNode = pNode;
    if (!pNode || !pProfMan || !pMessages)
        return false;
    m_pMessages = pMessages;
    IVlGroups* pGroups = pProfMan->GetGroups();
    IVlParams* pProfParams = pProfMan->GetProfParams(VL_PROFILE_MAIN);
    if (!pGroups || !pProfParams)
        return false;
    IVlParams* pMain = pGroups->GetMainUnitParams(nullptr);
    if (!pMain)
        return false;
    // The groups and parameters are stored only once all three interfaces are present, so a failed
    // call leaves the earlier ones.
    m_pVlGroups = pGroups;
    m_pVlProfParams = pProfParams;

    // Key states and strips come before the callbacks are registered.
    InitKeyStates();
    InitStrips();

    // The zero-handle checks keep a repeated Initialize from registering twice.
    if (!m_hGrpCb)
        m_hGrpCb = m_pVlGroups->SetGrpCallback(this);
    if (!m_hParCb)
        m_hParCb = m_pVlProfParams->SetVlParCallback(this);
    // ProfileChanged compares the main unit against this pointer to spot a change of main unit.
    m_pMainParams = pMain;
    AttachPpm(pMain);
    return true;
}

void CMixMan::InitStrips()
{
    if (!m_pNode || !m_pVlGroups || !m_pVlProfParams)
        return;
    // The node stays frozen while strips are added, moved and retired, and is refreshed and thawed
    // only if this call froze it.
    const bool bWasFrozen = m_pNode->IsFrozen();
    if (!bWasFrozen)
        m_pNode->Freeze();

    uint32_t nGroups = 0;
    GROUP_DEF** ppList = m_pVlGroups->GetGroupList(&nGroups);
    // The parameter count serves as the "no parameter" index, one past the last valid index.
    // Monitor strips keep it for solo and pan.
    const uint32_t nNoParam = m_pVlProfParams->GetNumberParams();
    uint32_t n = 0;
    // Strip places fill in group-list order and stop at 528 strips. Sources give one strip per
    // usable element, monitors one per active element, and fold-downs only update their keys.
    for (uint32_t i = 0; ppList && i < nGroups && n < kStripPlaces; ++i) {
        GROUP_DEF* g = ppList[i];
        if (!g || (g->type != GROUP_TYPE_SOURCES && g->type != GROUP_TYPE_MONITOR &&
                   g->type != GROUP_TYPE_FOLDDOWNS))
            continue;
        const bool bKeys = g->num < kMonitors;
        if (g->type == GROUP_TYPE_MONITOR && bKeys)
            LabelMonitor(*g);
        // Channel block of this group's monitor number, for example 2048 for number 1.
        const uint32_t nBlock = kStripsPerMonitor * (g->num + 1);
        for (uint32_t k = 0; k < g->numElems && n < kStripPlaces; ++k) {
            const GROUP_ELEM& el = g->elems[k];
            uint32_t nLevel = nNoParam, nMute = nNoParam, nSolo = nNoParam, nPan = nNoParam;
            uint32_t nEuChan = 0;
            std::wstring sLabel;
            if (g->type == GROUP_TYPE_SOURCES) {
                if (!Group(el.ref))
                    continue;
                nLevel = el.aParIdx[ELEM_PAR_LEVEL];
                nMute = el.aParIdx[ELEM_PAR_ACTIVE];
                nSolo = el.aParIdx[ELEM_PAR_SOLO];
                nPan = el.aParIdx[ELEM_PAR_PAN];
                // A source whose mute parameter is unavailable gets no strip.
                if (ParamUnavailable(m_pVlProfParams->CheckCaps(nMute, 0.0f, 0)))
                    continue;
                if (bKeys && k < kSourceKeys)
                    SetKey(m_aKeys[g->num].src[k], Value(nMute));
                sLabel = std::to_wstring(k + 1);
                nEuChan = nBlock + k;
            } else if (g->type == GROUP_TYPE_MONITOR) {
                const float fActive = Value(el.aParIdx[ELEM_PAR_ACTIVE]);
                if (bKeys && k < kSpeakerKeys && Group(el.ref)) {
                    SMonKeys& K = m_aKeys[g->num];
                    SetKey(K.spk[k], fActive);
                    uint32_t nIndex = 0;
                    // The channel puts the referenced group's id in the high 16 bits and the
                    // element in the low 16 bits (here 0), the same split KeyFeedback decodes.
                    if (Index(kPidMonAllEqActive, el.ref << 16, nIndex))
                        SetKey(K.eq[k], Value(nIndex));
                    if (Index(kPidMonGroupBassMngtActive, el.ref << 16, nIndex))
                        SetKey(K.bmgt[k], Value(nIndex));
                }
                // Only a selected output set (active above 0.5) gets a strip. Its key state is set
                // before this test, so deselected speakers still show as off.
                if (fActive <= 0.5f)
                    continue;
                uint32_t nIndex = 0;
                // The monitor strip uses the monitor-wide speaker level and mute, found by monitor
                // number rather than by element.
                if (Index(kPidMonSpeakerLevel, g->num, nIndex))
                    nLevel = nIndex;
                if (Index(kPidMonMuteSpeakers, g->num, nIndex))
                    nMute = nIndex;
                sLabel = L"M" + std::to_wstring(g->num + 1);
                nEuChan = nBlock + kMonitorStrip;
            } else {
                if (bKeys && k < kFoldKeys && Group(el.ref))
                    SetKey(m_aKeys[g->num].fd[k], Value(el.aParIdx[ELEM_PAR_ACTIVE]));
                continue;
            }
            // A strip already at this place is reused and re-pointed. A new one is registered with
            // the node and given a meter id once.
            std::unique_ptr<CMixStripProc>& s = m_aStrips[n];
            if (!s) {
                s = std::make_unique<CMixStripProc>(m_pVlGroups, m_pVlProfParams, n, m_pMessages, m_pContext,
                                                    m_pEuConMain);
                if (m_Clock)
                    s->SetClock(m_Clock);
                m_pNode->RegisterProcessor(s.get());
                s->SetMeterUniqueID(static_cast<uint32_t>(m_pNode->AddMeter(s->Meter())));
            }
            s->SetEuChan(nEuChan);
            s->SetGroup(static_cast<int32_t>(g->grID), k, nLevel, nMute, nSolo, nPan);
            s->UpdateSurface(PCR_VALUE, VL_PAR_STRIP_LABEL, 0.0f, &sLabel);
            ++n;
        }
        // Called for every group of the three types, fold-downs included, after its elements are
        // processed.
        UpdSoftKeys(g);
    }
    // Places past the last strip filled are retired, so a shrinking profile removes strips from
    // the end.
    for (uint32_t p = n; p < kStripPlaces; ++p)
        if (m_aStrips[p])
            RetireStrip(m_aStrips[p]);
    if (!bWasFrozen) {
        m_pNode->Refresh();
        m_pNode->Thaw();
    }
}

void CMixMan::RetireStrip(std::unique_ptr<CMixStripProc>& s)
{
    // s must not be null. The node drops the strip and its meter before reset deletes it.
    m_pNode->RetireStrip(s.get(), static_cast<int>(s->MeterId()));
    s.reset();
}

void CMixMan::FreezeProc(bool bFreeze)
{
    // Freezing sends every frozen strip's meters at the floor with no flags, in one batch; thawing
    // adds nothing to the batch.
    CEuMeterBatch batch;
    const float aFloor[CMixStripProc::kMaxLegs] = {kMeterFloor, kMeterFloor, kMeterFloor, kMeterFloor,
                                                   kMeterFloor, kMeterFloor, kMeterFloor, kMeterFloor,
                                                   kMeterFloor, kMeterFloor};
    const uint8_t aFlags[CMixStripProc::kMaxLegs] = {};
    for (std::unique_ptr<CMixStripProc>& s : m_aStrips) {
        if (!s)
            continue;
        if (!bFreeze) {
            s->Thaw();
            continue;
        }
        s->Freeze();
        batch.Add(s->MeterId(), aFloor, aFloor, aFlags, s->NumMeters());
    }
    // The surfaces show the frozen strips' meters at the bottom.
    batch.Send(m_pNode);
}

// ---- profile and parameter changes

void CMixMan::KeyFeedback(uint32_t, const PARAM_DEF& def, float value, bool& bDone)
{
    // The four general parameters carry the monitor index as their channel. Cut leaves bDone false
    // so the same mute also reaches the monitor strip in UnitParamChanged.
    const uint32_t nChan = def.channel;
    for (uint32_t p = kKeyCut; p <= kKeyDly; ++p) {
        if (def.id != kGeneralParams[p] || nChan >= kMonitors)
            continue;
        SetKey(m_aKeys[nChan].gen[p], value);
        // The monitor strip shows the mute too.
        bDone = p != kKeyCut;
        return;
    }
    if (def.id == kPidMonTBackActive) {
        SetKey(m_Talk, value);
        bDone = true;
        return;
    }
    // Element parameters carry group id << 16 | element in their channel. For channel 0x00050003
    // that is group 5, element 3.
    const GROUP_DEF* g = Group(nChan >> 16);
    const uint32_t elem = nChan & 0xFFFF;
    if (def.id == kPidMonElementActive && g && g->num < kMonitors) {
        SMonKeys& K = m_aKeys[g->num];
        if (g->type == GROUP_TYPE_FOLDDOWNS && elem < kFoldKeys)
            SetKey(K.fd[elem], value);
        else if (g->type == GROUP_TYPE_SOURCES && elem < kSourceKeys)
            SetKey(K.src[elem], value);
        else if (g->type == GROUP_TYPE_MONITOR && elem < kSpeakerKeys)
            SetKey(K.spk[elem], value);
        // Element-active changes return without bDone, so UnitParamChanged can still re-point a
        // monitor strip.
        return;
    }
    // Eq and bass-management states belong to an output set. Only the key of the first monitor
    // that refers to it is updated.
    if ((def.id != kPidMonAllEqActive && def.id != kPidMonGroupBassMngtActive) || !g ||
        g->type != GROUP_TYPE_OUTPUT_SET)
        return;
    // The first monitor that holds this output set.
    uint32_t nGroups = 0;
    GROUP_DEF** ppList = m_pVlGroups->GetGroupList(&nGroups);
    for (uint32_t i = 0; ppList && i < nGroups; ++i) {
        const GROUP_DEF* mon = ppList[i];
        if (!mon || mon->type != GROUP_TYPE_MONITOR)
            continue;
        for (uint32_t k = 0; k < mon->numElems; ++k) {
            if (mon->elems[k].ref != g->grID)
                continue;
            if (mon->num < kMonitors && k < kSpeakerKeys) {
                SMonKeys& K = m_aKeys[mon->num];
                SetKey(def.id == kPidMonAllEqActive ? K.eq[k] : K.bmgt[k], value);
            }
            return;
        }
    }
}

tVlResult CMixMan::UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring*)
{
    // Before Initialize this reports a bad index. A parameter without a definition is ignored.
    if (!m_pVlProfParams || !m_pVlGroups)
        return PR_BAD_INDEX;
    PARAM_DEF def;
    if (m_pVlProfParams->GetParamDef(index, &def) != PR_DONE)
        return VL_OK;
    bool bDone = false;
    KeyFeedback(index, def, value, bDone);
    if (bDone)
        return VL_OK;
    GROUP_DEF* g = Group(def.channel >> 16);
    // A level, solo or pan match ends the search at the first strip. A mute match ends it only for
    // a value change; any other reason goes on to later strips that share the mute index.
    for (std::unique_ptr<CMixStripProc>& s : m_aStrips) {
        if (!s)
            continue;
        if (s->LevelIdx() == index) {
            s->UpdateSurface(reason, VL_PAR_LEVEL, value, nullptr);
            return VL_OK;
        }
        if (s->MuteIdx() == index) {
            s->UpdateSurface(reason, VL_PAR_MUTE, value, nullptr);
            if (reason == PCR_VALUE)
                return VL_OK;
        }
        if (s->SoloIdx() == index) {
            s->UpdateSurface(reason, VL_PAR_SOLO, value, nullptr);
            return VL_OK;
        }
        if (s->PanIdx() == index) {
            s->UpdateSurface(reason, VL_PAR_PAN, value, nullptr);
            return VL_OK;
        }
        // A monitor's strip follows the monitor's output-set selection.
        if (def.id == kPidMonElementActive && value > 0.5f && g && g->type == GROUP_TYPE_MONITOR &&
            static_cast<int32_t>(g->grID) == s->GroupId()) {
            // Re-points the strip to the element whose active index changed, keeping its level,
            // mute, solo and pan indexes.
            for (uint32_t k = 0; k < g->numElems; ++k) {
                if (g->elems[k].aParIdx[ELEM_PAR_ACTIVE] == index) {
                    s->SetGroup(s->GroupId(), k, s->LevelIdx(), s->MuteIdx(), s->SoloIdx(), s->PanIdx());
                    return VL_OK;
                }
            }
        }
    }
    // Reached only when no strip took the change. A new monitor mode rebuilds every strip.
    if (def.id == kPidMonMonitorMode)
        InitStrips();
    return VL_OK;
}

tVlResult CMixMan::GroupChanged(uint32_t reason, int32_t grID, int32_t)
{
    if (!m_pVlGroups)
        return VL_E_NOTREADY;
    // Removal is tested as a bit and rebuilds everything. The other reasons are compared by value,
    // and those above GRP_CHANGED_ELEMENT count as structural.
    if (reason & GRP_CHANGED_REMOVED) {
        InitStrips();
        return VL_OK;
    }
    GROUP_DEF* g = grID >= 0 ? Group(static_cast<uint32_t>(grID)) : nullptr;
    if (!g)
        return VL_OK;
    const bool bKeys = g->num < kMonitors;
    if (g->type == GROUP_TYPE_FOLDDOWNS) {
        // A fold-down rename only relabels the container; structural changes relabel its element
        // keys.
        if (reason == GRP_CHANGED_NAME && bKeys)
            m_aKeys[g->num].folds.SetAttribute(5, NameOf(g) + ", fold down", 0);
        else if (reason > GRP_CHANGED_ELEMENT)
            UpdSoftKeys(g);
        return VL_OK;
    }
    if (g->type == GROUP_TYPE_SOURCES) {
        // A mode change only moves the sum key; structural changes rebuild the strips.
        if (reason == GRP_CHANGED_MODE) {
            if (bKeys)
                SetKey(m_aKeys[g->num].gen[kKeySum], g->mode == GROUP_MODE_SUMMED ? 1.0f : 0.0f);
        } else if (reason > GRP_CHANGED_ELEMENT) {
            InitStrips();
        }
        return VL_OK;
    }
    if (g->type != GROUP_TYPE_MONITOR && g->type != GROUP_TYPE_INPUT_SET)
        return VL_OK;
    const std::wstring sName = g->name ? *g->name : std::wstring();
    // Monitor and input-set changes reach strips in two ways: the strip belongs to this monitor,
    // or the strip's element refers to this group.
    for (std::unique_ptr<CMixStripProc>& s : m_aStrips) {
        if (!s)
            continue;
        GROUP_DEF* sg = s->GroupId() >= 0 ? Group(static_cast<uint32_t>(s->GroupId())) : nullptr;
        if (g->type == GROUP_TYPE_MONITOR && sg == g) {
            if (reason == GRP_CHANGED_NAME) {
                s->UpdateSurface(PCR_VALUE, VL_PAR_GROUP_NAME, 0.0f, &sName);
                if (bKeys) {
                    m_aKeys[g->num].sources.SetAttribute(5, NameOf(g) + ", sources", 0);
                    m_aKeys[g->num].speakers.SetAttribute(5, NameOf(g) + ", speakers", 0);
                }
            } else if (reason > GRP_CHANGED_ELEMENT) {
                UpdSoftKeys(g);
            }
        } else if (sg && s->Element() < sg->numElems && sg->elems[s->Element()].ref == g->grID) {
            if (reason == GRP_CHANGED_NAME) {
                s->UpdateSurface(PCR_VALUE, VL_PAR_GROUP_NAME, 0.0f, &sName);
                if (sg->type == GROUP_TYPE_SOURCES && sg->num < kMonitors && s->Element() < kSourceKeys)
                    m_aKeys[sg->num].src[s->Element()].SetAttribute(5, NameOf(g), 0);
            } else {
                // For any reason other than a rename, the strip is re-pointed to its own group,
                // element and indexes so it picks up the changed group.
                s->SetGroup(s->GroupId(), s->Element(), s->LevelIdx(), s->MuteIdx(), s->SoloIdx(),
                            s->PanIdx());
            }
        }
    }
    return VL_OK;
}

tVlResult CMixMan::ProfileChanged(uint32_t reason, tProfiles)
{
    if (!m_pVlGroups)
        return VL_OK;
    IVlParams* pNew = m_pVlGroups->GetMainUnitParams(nullptr);
    // Acts only on unit changes after a main unit was recorded, and only when the main unit is now
    // different.
    if (!(reason & PROF_CHANGED_UNITS) || !m_pMainParams || pNew == m_pMainParams)
        return VL_OK;
    // When the main unit goes away, the meters are released but the old pointer stays, so a
    // returning unit is still seen as a change.
    if (!pNew) {
        ReleasePpm();
        return VL_OK;
    }
    m_pMainParams = pNew;
    AttachPpm(pNew);
    return VL_OK;
}

tVlResult CMixMan::PpmChanged(uint32_t count, SPpmBuffer* records)
{
    // The loops below need NumMeters to be at most kMaxLegs, the size of their arrays.
    if (count == 0 || !records)
        return VL_OK;
    CEuMeterBatch batch;
    for (std::unique_ptr<CMixStripProc>& s : m_aStrips) {
        if (!s)
            continue;
        const uint32_t c = s->NumMeters();
        float aLevels[CMixStripProc::kMaxLegs], aLevels2[CMixStripProc::kMaxLegs];
        uint8_t aFlags[CMixStripProc::kMaxLegs] = {};
        bool bFound = false;
        // Each leg takes the first record with the strip's set and meter channel, and that record
        // is marked to keep. Legs without a record stay at the floor. A strip with legs 0 and 1,
        // where only leg 1 matches, sends floor and the record's levels.
        for (uint32_t j = 0; j < c; ++j) {
            aLevels[j] = aLevels2[j] = kMeterFloor;
            for (uint32_t r = 0; r < count; ++r) {
                SPpmBuffer& e = records[r];
                if ((e.secondSet != 0) != s->SecondSet() || e.channel != s->MeterChan(j))
                    continue;
                aLevels[j] = e.level;
                aLevels2[j] = e.level2;
                aFlags[j] = e.level > kClipLevel ? 1 : 0;
                e.keep = 1;
                bFound = true;
                break;
            }
        }
        // Strips with no matching record are left out of the batch.
        if (bFound)
            batch.Add(s->MeterId(), aLevels, aLevels2, aFlags, c);
    }
    batch.Send(m_pNode);
    return VL_OK;
}

// ---- surface events

void CMixMan::ProcMessage(uint32_t message, uint64_t wParam, int64_t lParam)
{
    // Only message 1 carries an event; wParam points to its MesPrimitiveCallback record. An event
    // for an empty strip place is dropped.
    if (message != 1 || !wParam)
        return;
    auto* pRec = reinterpret_cast<MesPrimitiveCallback*>(wParam);
    if (pRec->m_nTarget >= kMixTarget)
        HandlePrimitiveCallback(pRec, false);
    else if (CMixStripProc* s = m_aStrips[pRec->m_nTarget].get())
        s->ProcMessage(1, wParam, lParam);
}

void CMixMan::HandleSpeakerKey(uint32_t num, uint32_t memberId, EuPrimitiveControl* pPrim, int32_t value)
{
    // k is the speaker position whose select, eq or bmgt key has this member id. An unknown member
    // does nothing.
    SMonKeys& K = m_aKeys[num];
    for (uint32_t k = 0; k < kSpeakerKeys; ++k) {
        const bool bSpk = K.spkId[k] == memberId;
        const bool bEq = !bSpk && K.eqId[k] == memberId;
        if (!bSpk && !bEq && K.bmgtId[k] != memberId)
            continue;
        // The key must have a matching element in the monitor's group, or the press is ignored.
        const GROUP_DEF* mon = m_pVlGroups->GetGroupByNum(GROUP_TYPE_MONITOR, static_cast<int32_t>(num));
        if (!mon || k >= mon->numElems)
            return;
        if (bSpk) {
            // A speaker key selects and never deselects.
            Write(mon->elems[k].aParIdx[ELEM_PAR_ACTIVE], 1.0f);
            pPrim->SetCurrentValue(static_cast<int32_t>(1));
            return;
        }
        uint32_t nIndex = 0;
        // Eq and bass management are written on the output set's channel. If that parameter is
        // missing, the key goes back to off.
        if (Index(bEq ? kPidMonAllEqActive : kPidMonGroupBassMngtActive, mon->elems[k].ref << 16, nIndex))
            Write(nIndex, value > 0 ? 1.0f : 0.0f);
        else
            pPrim->SetCurrentValue(static_cast<int32_t>(0));
        return;
    }
}

void CMixMan::HandlePrimitiveCallback(MesPrimitiveCallback* pRec, bool)
{
    // Only value events on primitive 0 of this manager's own controls are handled, and only after
    // Initialize.
    if (!pRec || pRec->m_nKind != EU_REC_MIX || pRec->m_nTarget != kMixTarget ||
        pRec->m_nEvent != EU_EVT_PRIMITIVE || !m_pVlGroups || !m_pVlProfParams || pRec->m_nPrimitive != 0)
        return;
    const uint32_t nId = pRec->m_nControlId;
    const uint32_t nMember = pRec->m_nMemberId;
    // The key the event names, with the position of its member in its group of keys.
    EuControlSwitch* pKey = nullptr;
    int32_t nPos = -1;
    uint32_t num = 0;
    if (nId == 0) {
        pKey = &m_Talk;
    } else if (nId <= 4 * kMonitors) {
        num = (nId - 1) % kMonitors;
        SMonKeys& K = m_aKeys[num];
        switch ((nId - 1) / kMonitors) {
        case 0:
            nPos = Position(K.genId, nMember);
            pKey = nPos >= 0 ? &K.gen[static_cast<size_t>(nPos)] : nullptr;
            break;
        case 1:
            nPos = Position(K.srcId, nMember);
            pKey = nPos >= 0 ? &K.src[static_cast<size_t>(nPos)] : nullptr;
            break;
        case 2:
            // Speaker members are matched in one pass over select, eq and bmgt, so nPos stays -1
            // here and HandleSpeakerKey matches the member id again.
            for (uint32_t k = 0; k < kSpeakerKeys && !pKey; ++k) {
                if (K.spkId[k] == nMember)
                    pKey = &K.spk[k];
                else if (K.eqId[k] == nMember)
                    pKey = &K.eq[k];
                else if (K.bmgtId[k] == nMember)
                    pKey = &K.bmgt[k];
            }
            break;
        default:
            nPos = Position(K.fdId, nMember);
            pKey = nPos >= 0 ? &K.fd[static_cast<size_t>(nPos)] : nullptr;
            break;
        }
    }
    if (!pKey)
        return;
    EuPrimitiveControl* pPrim = pKey->GetPrimitive(0);
    int32_t nValue = 0;
    // The event gives an index into the key's value table, which is turned into the key's value.
    // Every write below uses 0 or 1, except Talk, which writes the raw value.
    if (pPrim->GetValueAt(pRec->m_nValueIndex, nValue) != EU_OK)
        return;
    const float v = nValue > 0 ? 1.0f : 0.0f;

    if (nId == 0) {
        WriteChecked(kPidMonTBackActive, 0, static_cast<float>(nValue));
        return;
    }
    const auto k = static_cast<uint32_t>(nPos);
    switch ((nId - 1) / kMonitors) {
    case 0: {
        if (k <= kKeyDly) {
            WriteChecked(kGeneralParams[k], num, v);
            return;
        }
        const GROUP_DEF* sel = m_pVlGroups->GetGroupByNum(GROUP_TYPE_SOURCES, static_cast<int32_t>(num));
        // Sum switches the monitor's source group between summed and switched. The new mode
        // returns through GroupChanged to set the key.
        if (k == kKeySum) {
            if (sel)
                m_pVlGroups->SetGroupMode(sel->grID, v > 0.5f ? GROUP_MODE_SUMMED : GROUP_MODE_SWITCHED,
                                          false);
            return;
        }
        // Sum all turns every source on, but only in summed mode. The key then goes back to off in
        // every case, which makes it momentary.
        if (sel && sel->mode == GROUP_MODE_SUMMED && sel->numElems > 0) {
            // The indexes first: a write may change the profile's records.
            std::vector<uint32_t> vActive;
            for (uint32_t e = 0; e < sel->numElems; ++e)
                vActive.push_back(sel->elems[e].aParIdx[ELEM_PAR_ACTIVE]);
            for (uint32_t nIndex : vActive)
                Write(nIndex, 1.0f);
        }
        pPrim->SetCurrentValue(static_cast<int32_t>(0));
        return;
    }
    case 1: {
        const GROUP_DEF* sel = m_pVlGroups->GetGroupByNum(GROUP_TYPE_SOURCES, static_cast<int32_t>(num));
        // A source key past the group's elements does nothing, and the same holds for fold-down
        // keys below.
        if (sel && k < sel->numElems)
            Write(sel->elems[k].aParIdx[ELEM_PAR_ACTIVE], v);
        return;
    }
    case 2: HandleSpeakerKey(num, nMember, pPrim, nValue); return;
    default: {
        const GROUP_DEF* folds = m_pVlGroups->GetGroupByNum(GROUP_TYPE_FOLDDOWNS, static_cast<int32_t>(num));
        if (folds && k < folds->numElems)
            Write(folds->elems[k].aParIdx[ELEM_PAR_ACTIVE], v);
        return;
    }
    }
}
