/*
 * Builds and runs the MIDI engine. The constructor opens the client through the environment,
 * creates the input and output port objects and both mappers, selects the first mode, mirrors the
 * inventory into one entry with a bridge per unit, numbers the channels, and only then installs
 * the timer and the inventory callback. Incoming bytes reach the main thread through the run-loop
 * signal: its perform function checks the atomic hand-over code and calls ProcessDataIn, which
 * passes everything queued to the active mapper; mappers send back out through QueueOutData.
 * Inventory and status callbacks rebuild or re-initialise the unit list and renumber the channels.
 */
#include "midi/MidiMain.h"

#include <new>

#include "midi/MidiCom.h"
#include "midi/MidiUnit.h"
#include "midi/ModeMappers.h"
#include "shared/CConversions.h"
#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// The mapper tick starts one second after construction and then repeats every tenth of a second;
// DefTimer forwards each tick to whichever mapper is active at that moment.
constexpr double TIMER_FIRST = 1.0;  // seconds
constexpr double TIMER_INTERVAL = 0.1;

// Input hand-over codes.
constexpr uint32_t IN_CODE_DATA = 1;

// Messages of ProcMessage.
constexpr uint32_t MSG_DATA_IN = 1;
// The message values ProcMessage dispatches on; any other value is ignored there.
constexpr uint32_t MSG_DATA_OUT = 3;

}  // namespace

// The production environment: each constructor call opens its own client, and each mapper request
// creates a new mapper whose ownership the engine takes in Construct.
MIDI_ENGINE_ENV DefaultMidiEngineEnv()
{
    MIDI_ENGINE_ENV env;
    env.fnOpenClient = [](const std::string& sName) { return OpenAlsaMidiClient(sName); };
    env.fnCreateMapper = [](MIDI_COMP_MODE eMode) { return CreateModeMapper(eMode); };
    return env;
}

// Delegates with the default environment, so both constructors share one construction path.
CMidiMain::CMidiMain(IVlInvent* pInvent, void* pReserved)
    : CMidiMain(pInvent, pReserved, DefaultMidiEngineEnv())
{}

CMidiMain::CMidiMain(IVlInvent* pInvent, void* /*pReserved*/, const MIDI_ENGINE_ENV& env)
{
    // With a null inventory nothing is built and every member stays null; the destructor and every
    // operation check their member before use, so this empty engine is still destroyed without
    // harm.
    if (!pInvent)
        return;
    m_pInvent = pInvent;
    Construct(env);
}

void CMidiMain::Construct(const MIDI_ENGINE_ENV& env)
{
    // Created first because SetMidiMode below calls NotifyConf, which needs the registry (still
    // empty at that point).
    m_pCallbacks = std::make_unique<CCallbackRegistry<IMidiCallback>>();
    // A missing factory leaves the client null; EnumEndpoints then lists no endpoints.
    if (env.fnOpenClient)
        m_pClient = env.fnOpenClient(kMidiClientName);
    // GetInputSignal only returns a live sender once this signal exists, so it is created before
    // the port objects are initialised.
    m_pRunLoopSrc = std::make_unique<CRunLoopSignal>([this] { MesCallBack(this); });

    m_pInput = std::make_unique<CMidiInput>();
    m_pInput->Initialize(this);
    m_pOutput = std::make_unique<CMidiOutput>();
    m_pOutput->Initialize(this);
    // Both mappers are created up front and live as long as the engine; switching modes only
    // changes which one m_pMapper points to.
    if (env.fnCreateMapper) {
        m_pPToolsMapper.reset(env.fnCreateMapper(MIDI_COMP_PROTOOLS_PRE));
        m_pC4Mapper.reset(env.fnCreateMapper(MIDI_COMP_MACKIE_C4));
    }

    // Selects and initialises the first mode's mapper before any unit exists, so MakeBridge below
    // can hand it to each ready unit.
    SetMidiMode(MIDI_COMP_PROTOOLS_PRE);

    uint32_t nCount = 0;
    INVENT_DESC* pList = nullptr;
    // Each inventory record is copied into an entry; the parameter objects stay borrowed. Units
    // that are not ready still get a bridge, which StatusChanged initialises later.
    if (m_pInvent->GetInventory(&nCount, &pList) == VL_OK && pList) {
        m_vUnits.reserve(nCount);
        for (uint32_t i = 0; i < nCount; ++i) {
            MIDI_UNIT_DESC entry;
            entry.key = pList[i].name;
            entry.status = pList[i].status;
            entry.pParams = pList[i].params;
            MakeBridge(entry);
            m_vUnits.push_back(std::move(entry));
        }
    }
    UpdateChans();

    // The lambda captures this, which is why the destructor removes the timer before anything
    // else.
    m_pTimer =
        InstallMainTimer(TIMER_FIRST, TIMER_INTERVAL, [this](tVlTimer hTimer) { DefTimer(hTimer, this); });
    // The handle is kept for ReleaseInventCallback in the destructor.
    m_nInvHandle = m_pInvent->SetInventCallback(this);
}

CMidiMain::~CMidiMain()
{
    if (m_pTimer) {
        RemoveMainTimer(m_pTimer);
        m_pTimer = 0;
    }
    // Input first: once its reader is joined nothing signals the hand-over any more.
    if (m_pInput)
        m_pInput->Terminate();
    // The signal's perform function captures this, so it is destroyed once the input can no longer
    // raise it and before the members it would touch.
    m_pRunLoopSrc.reset();

    // The C4 mapper switches the surface off from its destructor: the output still exists.
    m_pMapper = nullptr;
    // m_pMapper was cleared just above, so no code can reach a freed mapper through it.
    m_pPToolsMapper.reset();
    m_pC4Mapper.reset();
    m_pInput.reset();
    m_pOutput.reset();

    if (m_pInvent) {
        m_pInvent->ReleaseInventCallback(static_cast<int32_t>(m_nInvHandle));
        m_nInvHandle = 0;
        m_pInvent = nullptr;
    }
    // Clearing the list destroys every bridge, each of which releases its callback on its
    // parameter object.
    m_vUnits.clear();  // each bridge releases its parameter registration
    m_pCallbacks.reset();
    // The client goes last, after the port objects that use it.
    m_pClient.reset();
}

bool CMidiMain::IsAdmitted(IVlParams* pParams)
{
    // A null parameter object, or one without a device-type parameter at index 0, is admitted;
    // only a device-type string that matches one of the two listed types is refused.
    if (!pParams)
        return true;
    uint32_t nIndex = 0;
    if (pParams->GetParamIndex(kPidDeviceType, 0, &nIndex) != PR_DONE)
        return true;
    std::wstring sType;
    pParams->GetParam(nIndex, nullptr, &sType);
    return !DevTypeIsOneOf(sType, {DEVTYPE_PEN, DEVTYPE_PENMOD});
}

void CMidiMain::MakeBridge(MIDI_UNIT_DESC& entry)
{
    // Every entry gets a bridge whatever its status, so FindBridge and UpdateChans see all
    // entries; only a ready and admitted unit is initialised, and every ready unit receives the
    // mapper, admitted or not.
    entry.pUnit = std::make_unique<CMidiUnit>(this);
    if (entry.status != VL_STATUS_READY)
        return;
    if (IsAdmitted(entry.pParams))
        entry.pUnit->Initialize(entry.pParams);
    entry.pUnit->SetMidiMapper(m_pMapper);
}

CRunLoopSignal::CSender CMidiMain::GetInputSignal() const
{
    // An empty sender is returned when no signal exists, either in an engine built without
    // inventory or after the destructor has reset the signal.
    return m_pRunLoopSrc ? m_pRunLoopSrc->Sender() : CRunLoopSignal::CSender();
}

// ---- ports ----

tVlResult CMidiMain::EnumEndpoints(uint32_t role, uint32_t* pCount, MIDI_DESCRIPTOR** ppList)
{
    // The array is allocated with new[] and owned by the caller; it may have zero length. Any
    // exception becomes VL_E_FAIL, and the output pointers are written only on success.
    if (!pCount || !ppList)
        return VL_E_POINTER;
    try {
        std::vector<MIDI_ENDPOINT> vAll;
        if (m_pClient)
            vAll = m_pClient->GetEndpoints();
        // Endpoints are picked by role bitmask, so an endpoint with both roles appears in both
        // listings.
        std::vector<const MIDI_ENDPOINT*> vPicked;
        for (const MIDI_ENDPOINT& ep : vAll)
            if (ep.roles & role)
                vPicked.push_back(&ep);
        // The count includes the skipped virtual-port records. For example, three matching
        // endpoints, one of them the virtual port, give a count of 3 with one default record.
        MIDI_DESCRIPTOR* pList = new MIDI_DESCRIPTOR[vPicked.size()];
        for (size_t i = 0; i < vPicked.size(); ++i) {
            const MIDI_ENDPOINT& ep = *vPicked[i];
            const std::wstring sPort = CConversions::String2WString(ep.port);
            const std::wstring sName = CConversions::String2WString(ep.Name());
            if (sPort == wcVirtPort || sName == wcVirtPort)
                continue;  // keeps its empty record
            pList[i].id = ep.id;
            pList[i].name = sName;
            pList[i].isVirtual = false;
        }
        *pCount = static_cast<uint32_t>(vPicked.size());
        *ppList = pList;
    } catch (...) {
        return VL_E_FAIL;
    }
    return VL_OK;
}

tVlResult CMidiMain::EnumMidiInputs(uint32_t* pCount, MIDI_DESCRIPTOR** ppList)
{
    return EnumEndpoints(MIDI_ENDPOINT_SOURCE, pCount, ppList);
}

tVlResult CMidiMain::EnumMidiOutputs(uint32_t* pCount, MIDI_DESCRIPTOR** ppList)
{
    return EnumEndpoints(MIDI_ENDPOINT_DESTINATION, pCount, ppList);
}

tVlResult CMidiMain::EnumMidiModes(uint32_t* pCount, MIDI_MODE_DESCRIPTOR** ppList)
{
    if (!pCount || !ppList)
        return VL_E_POINTER;
    try {
        // Two fixed records; mode i is named by m_wcMmc[i], and the caller owns the array.
        MIDI_MODE_DESCRIPTOR* pList = new MIDI_MODE_DESCRIPTOR[2];
        for (uint32_t i = 0; i < 2; ++i) {
            pList[i].mode = i;
            pList[i].name = m_wcMmc[i];
        }
        *pCount = 2;
        *ppList = pList;
    } catch (...) {
        return VL_E_FAIL;
    }
    return VL_OK;
}

int32_t CMidiMain::GetMidiInputID(bool* pVirtual)
{
    if (!m_pInput) {
        if (pVirtual)
            *pVirtual = false;
        return -1;
    }
    return m_pInput->GetDeviceId(pVirtual);
}

int32_t CMidiMain::GetMidiOutputID(bool* pVirtual)
{
    if (!m_pOutput) {
        if (pVirtual)
            *pVirtual = false;
        return -1;
    }
    return m_pOutput->GetDeviceId(pVirtual);
}

tVlResult CMidiMain::SetMidiInputID(int32_t id, bool bVirtual)
{
    // Virtual binding is refused before the port is touched. On a failed bind nothing is
    // synchronised or announced. After a successful bind, including -1 to unbind, the active
    // mapper resynchronises, the callbacks hear MIDI_CONF_INPUT, and the mapper's result is
    // returned.
    if (!m_pInput || bVirtual)
        return VL_E_NOTREADY;
    const tVlResult r = m_pInput->SetDeviceId(id, false);
    if (r != VL_OK)
        return r;
    const tVlResult result = m_pMapper ? m_pMapper->Synchronize() : VL_OK;
    NotifyConf(MIDI_CONF_INPUT);
    return result;
}

tVlResult CMidiMain::SetMidiOutputID(int32_t id, bool bVirtual)
{
    // The same sequence as SetMidiInputID, for the output port, announcing MIDI_CONF_OUTPUT.
    if (!m_pOutput || bVirtual)
        return VL_E_NOTREADY;
    const tVlResult r = m_pOutput->SetDeviceId(id, false);
    if (r != VL_OK)
        return r;
    const tVlResult result = m_pMapper ? m_pMapper->Synchronize() : VL_OK;
    NotifyConf(MIDI_CONF_OUTPUT);
    return result;
}

// ---- mode ----

tVlResult CMidiMain::SetMidiMode(uint32_t mode)
{
    const int32_t nMode = static_cast<int32_t>(mode);
    // Values above the last mode are refused before any state changes.
    if (nMode > MIDI_COMP_MACKIE_C4)
        return VL_E_INVALIDARG;
    m_eMode = nMode;
    // The current mapper is terminated and then re-initialised even when the same mode is selected
    // again.
    if (m_pMapper)
        m_pMapper->Terminate();
    if (nMode == MIDI_COMP_PROTOOLS_PRE)
        m_pMapper = m_pPToolsMapper.get();
    else if (nMode == MIDI_COMP_MACKIE_C4)
        m_pMapper = m_pC4Mapper.get();
    else
        m_pMapper = nullptr;
    if (m_pMapper)
        m_pMapper->Initialize(this);
    // Every bridge is repointed, including those that are not yet initialised, so parameter
    // changes reach the new mapper.
    for (MIDI_UNIT_DESC& entry : m_vUnits)
        if (entry.pUnit)
            entry.pUnit->SetMidiMapper(m_pMapper);
    // Callbacks hear MIDI_CONF_MODE on every accepted call, even when the mode did not change.
    NotifyConf(MIDI_CONF_MODE);
    return VL_OK;
}

tVlResult CMidiMain::GetAddMidi(uint32_t* pCount, unsigned char** ppData)
{
    // Extra MIDI data belongs to the active mapper; without one, both GetAddMidi and SetAddMidi
    // answer not ready.
    return m_pMapper ? m_pMapper->GetAddMidi(pCount, ppData) : VL_E_NOTREADY;
}

tVlResult CMidiMain::SetAddMidi(uint32_t nCount, unsigned char* pData)
{
    if (!m_pMapper)
        return VL_E_NOTREADY;
    const tVlResult result = m_pMapper->SetAddMidi(nCount, pData);
    // Announced whatever result the mapper returned.
    NotifyConf(MIDI_CONF_ADD_DATA);
    return result;
}

// ---- callbacks ----

uint32_t CMidiMain::SetMidiCallback(IMidiCallback* pCallback)
{
    // Handle 0 and false report failure when there is no registry.
    return m_pCallbacks ? m_pCallbacks->Add(pCallback) : 0;
}

bool CMidiMain::ReleaseMidiCallback(uint32_t handle)
{
    return m_pCallbacks ? m_pCallbacks->Release(handle) : false;
}

void CMidiMain::NotifyConf(uint32_t what)
{
    if (m_pCallbacks)
        m_pCallbacks->NotifyAll([what](IMidiCallback* p) { p->MidiConfChanged(what); });
}

// ---- channels, data, timer ----

bool CMidiMain::UpdateChans()
{
    uint32_t nAd = 0;
    uint32_t nDa = 0;
    // Example: bridges with 2, 0 and 3 AD channels get first AD channels 0, 2 and 2, for a total
    // of 5.
    for (MIDI_UNIT_DESC& entry : m_vUnits) {
        if (!entry.pUnit)
            continue;
        entry.pUnit->SetAdChan(nAd);
        nAd += entry.pUnit->GetNumAdChans();
        entry.pUnit->SetDaChan(nDa);
        nDa += entry.pUnit->GetNumDaChans();
    }
    if (m_pMapper)
        m_pMapper->ChanAllocChngd();
    return true;
}

CMidiUnit* CMidiMain::FindBridge(MIDI_CHAN_GROUP eGroup, uint32_t nChan)
{
    for (MIDI_UNIT_DESC& entry : m_vUnits) {
        CMidiUnit* pUnit = entry.pUnit.get();
        if (!pUnit)
            continue;
        const uint32_t nFirst = pUnit->GetFirstChan(eGroup);
        // The lower bound is checked before subtracting, so the unsigned difference cannot wrap. A
        // bridge with no channels never matches, so in the example above global channel 2 finds
        // the third bridge.
        if (nChan >= nFirst && nChan - nFirst < pUnit->GetNumChans(eGroup))
            return pUnit;
    }
    return nullptr;
}

uint32_t CMidiMain::CountChans(MIDI_CHAN_GROUP eGroup)
{
    uint32_t n = 0;
    for (MIDI_UNIT_DESC& entry : m_vUnits)
        if (entry.pUnit)
            n += entry.pUnit->GetNumChans(eGroup);
    return n;
}

tVlResult CMidiMain::ProcessDataIn()
{
    if (!m_pInput || !m_pInput->HasQueue())
        return VL_E_NOTREADY;
    std::vector<unsigned char> vBytes;
    const tVlResult r = m_pInput->TakeQueued(vBytes);
    // An empty queue returns TakeQueued's own result.
    if (r != VL_OK || vBytes.empty())
        return r;
    // Without a mapper the bytes are still taken out of the queue and discarded, so they never
    // reach a mapper chosen later.
    if (!m_pMapper)
        return VL_OK;
    return m_pMapper->ProcessMidiIn(static_cast<uint32_t>(vBytes.size()), vBytes.data());
}

tVlResult CMidiMain::QueueOutData(uint32_t nCount, unsigned char* pBytes)
{
    if (!m_pOutput || !m_pOutput->HasQueue())
        return VL_E_NOTREADY;
    // Sends on the calling thread; an output object without a queue refuses all output.
    m_pOutput->SendMidi(nCount, pBytes);
    return VL_OK;
}

void CMidiMain::MesCallBack(void* pInfo)
{
    auto* pThis = static_cast<CMidiMain*>(pInfo);
    // Only code 1 triggers processing, so after an overflow (code 2) the signal does nothing until
    // the reader stores 1 again. The acquire load pairs with the release store in SetInCode.
    if (pThis && pThis->m_nInCode.load(std::memory_order_acquire) == IN_CODE_DATA)
        pThis->ProcessDataIn();
}

void CMidiMain::DefTimer(tVlTimer /*hTimer*/, void* pUserData)
{
    auto* pThis = static_cast<CMidiMain*>(pUserData);
    if (pThis && pThis->m_pMapper)
        pThis->m_pMapper->ProcessTimer();
}

void CMidiMain::ProcMessage(uint32_t message, uint64_t /*wParam*/, int64_t /*lParam*/)
{
    if (message == MSG_DATA_IN)
        ProcessDataIn();
    else if (message == MSG_DATA_OUT && m_pOutput)
        m_pOutput->ProcessDataOut();
}

// ---- inventory ----

tVlResult CMidiMain::StatusChanged(const std::wstring& name, VL_STATUS status)
{
    // Only the first entry with a matching name is updated, and unknown names are ignored. A
    // ready, admitted unit is initialised again with its own parameter object, which
    // CMidiUnit::Initialize accepts; this rereads its channels, and the whole list is then
    // renumbered.
    for (MIDI_UNIT_DESC& entry : m_vUnits) {
        if (entry.key != name)
            continue;
        entry.status = status;
        if (status == VL_STATUS_READY && IsAdmitted(entry.pParams) && entry.pUnit) {
            entry.pUnit->Initialize(entry.pParams);
            entry.pUnit->SetMidiMapper(m_pMapper);
            UpdateChans();
        }
        return VL_OK;
    }
    return VL_OK;
}

tVlResult CMidiMain::InventoryChanged(uint32_t count, INVENT_DESC* list)
{
    if (!list)
        return VL_E_POINTER;
    try {
        // Builds a new list in inventory order; a count of 0 empties the engine. Example: old [A,
        // B], new [B, C], with B's parameter object unchanged, moves B's bridge over, makes a new
        // bridge for C and destroys A's.
        std::vector<MIDI_UNIT_DESC> vNew(count);
        for (uint32_t i = 0; i < count; ++i) {
            MIDI_UNIT_DESC& entry = vNew[i];
            entry.key = list[i].name;
            entry.status = list[i].status;
            entry.pParams = list[i].params;
            MIDI_UNIT_DESC* pOld = nullptr;
            for (MIDI_UNIT_DESC& old : m_vUnits)
                if (old.key == entry.key && old.pUnit) {
                    pOld = &old;
                    break;
                }
            if (pOld && pOld->pParams == entry.pParams) {
                entry.pUnit = std::move(pOld->pUnit);
                // A unit that got ready in this same change never saw a StatusChanged with
                // its parameters: initialise it now.
                if (entry.status == VL_STATUS_READY && !entry.pUnit->GetParams() && entry.pParams &&
                    IsAdmitted(entry.pParams)) {
                    entry.pUnit->Initialize(entry.pParams);
                    entry.pUnit->SetMidiMapper(m_pMapper);
                }
                continue;
            }
            // The unit's parameter object was replaced. The old object lives until this change
            // is announced: the old bridge releases its registration on it here.
            if (pOld)
                pOld->pUnit.reset();
            MakeBridge(entry);
        }
        // Departed: their objects still live while the inventory announces it.
        for (MIDI_UNIT_DESC& old : m_vUnits)
            old.pUnit.reset();
        m_vUnits = std::move(vNew);
    } catch (...) {
        return VL_E_FAIL;
    }
    // Channels are renumbered only after the rebuild succeeded.
    UpdateChans();
    return VL_OK;
}
