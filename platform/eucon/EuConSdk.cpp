/*
 * Loads the client library at run time, resolves its whole entry-point table into one global
 * struct and wraps its opaque handles in C++ objects: nodes, processors, controls and their
 * primitives, value tables and a batched meter writer. Each wrapper makes its handle lazily in
 * Handle(), handing itself over as user pointer, and remembers the load generation, so after
 * Destroy and a new Initialize a stale handle is remade instead of used or released. While no
 * library is loaded, Api() is null and the wrappers return an error, zero, false or null instead
 * of calling. Library callbacks arrive through two trampolines that turn user pointers back into
 * wrapper objects.
 */
#include "platform/eucon/EuConSdk.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "platform/eucon/EuConAbi.h"
#include "platform/log/VlSysLog.h"

namespace {

const char kDefaultLibrary[] = "/usr/local/lib/libEuCon2.so";

// One pointer per list entry, all null until Resolve fills them in list order.
struct SApi {
#define EU_CON_FIELD(name, ret, args) tEuCon2_##name name = nullptr;
    EU_CON_ENTRY_POINTS(EU_CON_FIELD)
#undef EU_CON_FIELD
};

// Non-null exactly while a library is loaded with a complete table; Api() keys off it.
void* g_pLibrary = nullptr;
SApi g_Api;
uint64_t g_nGeneration = 0;  // advances with every load; handles of an older load are dead

// Returns null while unloaded, so callers test it before calling through a pointer.
const SApi* Api()
{
    return g_pLibrary ? &g_Api : nullptr;
}

// The first entry point the library lacks ("EuCon2_<name>"), or empty when it has them all.
std::string Resolve(void* pLib, SApi& api)
{
// Each entry is looked up as EuCon2_ plus its name. The first lookup that fails returns at once
// and leaves later fields null, which is why callers discard api on failure.
#define EU_CON_RESOLVE(name, ret, args)                                        \
    api.name = reinterpret_cast<tEuCon2_##name>(dlsym(pLib, "EuCon2_" #name)); \
    if (!api.name)                                                             \
        return "EuCon2_" #name;
    EU_CON_ENTRY_POINTS(EU_CON_RESOLVE)
#undef EU_CON_RESOLVE
    return std::string();
}

// Any library at that path is not the maker's SDK itself but an adapter offering this binding.
std::string ProblemText(const std::string& sPath, const std::string& sMissing)
{
    return sPath + " lacks " + sMissing +
           ": EuCon works only through a client library offering Velmar's EuCon binding (the entry "
           "points of platform/eucon/EuConAbi.h, a thin adapter over the maker's SDK)";
}

// The user pointer was handed over as an EuCommon*, so it is cast back to EuCommon* first and only
// then down to EuNode. Casting the void* straight to EuNode* would skip the base-class adjustment
// whenever EuCommon is not at offset zero.
extern "C" void NodeTrampoline(void* user, uint32_t event, const void* p1, const void* p2, const void* p3,
                               int32_t* result)
{
    auto* pNode = static_cast<EuNode*>(static_cast<EuCommon*>(user));
    // The handler takes an int reference, so the library's result is copied in (0 when the pointer
    // is null) and copied back only when a pointer was given.
    int nResult = result ? *result : 0;
    if (event != EU_EVT_VISIBILITY) {
        pNode->OnCallback(event, const_cast<void*>(p1), const_cast<void*>(p2), const_cast<void*>(p3),
                          nResult);
    } else {
        // The library's records name the wrapper objects by their user pointers.
        std::vector<EuVisibilityRecord> vLists[2];
        EuVisibilityList aLists[2];
        const void* aIn[2] = {p1, p2};
        // Both p1 and p2 are converted; a null input becomes a list with count 0.
        for (int n = 0; n < 2; ++n) {
            const auto* pIn = static_cast<const EuVisList*>(aIn[n]);
            if (pIn) {
                for (uint32_t i = 0; i < pIn->count; ++i) {
                    const EuVisRecord& r = pIn->records[i];
                    vLists[n].push_back(
                        {static_cast<EuCommon*>(r.control_user), r.handle, r.format, r.user_data});
                }
            }
            aLists[n].m_nCount = static_cast<uint32_t>(vLists[n].size());
            aLists[n].m_pRecords = vLists[n].data();
        }
        pNode->OnCallback(event, &aLists[0], &aLists[1], const_cast<void*>(p3), nResult);
    }
    if (result)
        *result = nResult;
}

// Both user pointers go back through EuCommon* for the same reason as in NodeTrampoline;
// primitiveUser is the pointer EuPrimitiveControl::MakeHandle gave to GetPrimitive.
extern "C" void PrimTrampoline(void* user, uint32_t event, uint32_t arg1, uint32_t controlId,
                               uint32_t memberId, uint32_t primitive, void* primitiveUser,
                               uint16_t valueIndex, void* data)
{
    auto* pProc = static_cast<EuProcessor*>(static_cast<EuCommon*>(user));
    auto* pPrim = static_cast<EuPrimitiveControl*>(static_cast<EuCommon*>(primitiveUser));
    pProc->OnPrimitiveCallback(event, arg1, controlId, memberId, primitive, pPrim, valueIndex, data);
}

// The pointer is valid only while the string lives, which covers each library call it is passed to
// here.
const char* Text(const tEuString& s)
{
    return s.c_str();
}

}  // namespace

// ---- EuConManager

std::string EuConManager::LibraryPath()
{
    // The environment variable, when set and non-empty, overrides the default path; an empty value
    // counts as unset.
    const char* pPath = std::getenv("VELMAR_EUCON_LIBRARY");
    return pPath && *pPath ? pPath : kDefaultLibrary;
}

// A probe that opens the library, tries every entry and closes it again without touching the
// loaded state. A library that cannot be opened at all gives empty text, as does a complete one.
std::string EuConManager::ClientProblem()
{
    const std::string sPath = LibraryPath();
    void* pLib = dlopen(sPath.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!pLib)
        return std::string();
    SApi api;
    const std::string sMissing = Resolve(pLib, api);
    dlclose(pLib);
    return sMissing.empty() ? std::string() : ProblemText(sPath, sMissing);
}

// Loads and resolves only on the first call after start or after Destroy; every call that gets
// past loading then runs the library's own Initialize with the given arguments.
tERR EuConManager::Initialize(int32_t priority, int32_t arg)
{
    if (!g_pLibrary) {
        const std::string sPath = LibraryPath();
        void* pLib = dlopen(sPath.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!pLib)
            return EU_ERR_NOT_LOADABLE;
        // Resolved into a local table, so a failed resolution leaves g_Api and the loaded state
        // untouched.
        SApi api;
        const std::string sMissing = Resolve(pLib, api);
        if (!sMissing.empty()) {
            dlclose(pLib);
            // Once: EuCon is switched on again and again while the library stays as it is.
            static std::atomic<bool> s_bSaid{false};
            if (!s_bSaid.exchange(true))
                VlSysLog(kVlLogError, "EuCon stays off: %s.", ProblemText(sPath, sMissing).c_str());
            return EU_ERR_MISSING_ENTRY;
        }
        // The table is stored before g_pLibrary is set, so Api() becomes non-null only over a
        // complete table. The generation bump marks every existing handle as belonging to an older
        // load.
        g_Api = api;
        g_pLibrary = pLib;
        ++g_nGeneration;
    }
    return g_Api.Initialize(priority, arg);
}

// The library's Destroy runs before dlclose, while its code is still mapped. Clearing the table
// and the pointer makes Api() null, so later wrapper calls stop reaching the library.
void EuConManager::Destroy()
{
    if (!g_pLibrary)
        return;
    g_Api.Destroy();
    dlclose(g_pLibrary);
    g_pLibrary = nullptr;
    g_Api = SApi();
}

bool EuConManager::IsLoaded()
{
    return g_pLibrary != nullptr;
}

// ---- EuCommon

EuCommon::~EuCommon()
{
    ReleaseHandle();
}

// Example: a node whose handle came from generation 1 is reloaded into generation 2 after Destroy.
// On its next call it gets a fresh handle from MakeHandle, which also reinstalls its callback; the
// old handle is simply forgotten.
EuObj* EuCommon::Handle()
{
    if (!Api())
        return nullptr;
    if (!m_pHandle || m_nGeneration != g_nGeneration) {
        m_pHandle = MakeHandle();
        m_nGeneration = g_nGeneration;
    }
    return m_pHandle;
}

// this is passed as EuCommon*, the form that both trampolines and GetTableByName cast back from.
EuObj* EuCommon::MakeHandle()
{
    return Api()->Create(m_nKind, this);
}

// Release is called only while a library is loaded and only for a handle of the current load. It
// is never called for kind 0 primitives, whose handles the library frees with their control. The
// pointer is cleared in every case.
void EuCommon::ReleaseHandle()
{
    if (m_pHandle && Api() && m_nGeneration == g_nGeneration && m_nKind != 0)
        Api()->Release(m_pHandle);
    m_pHandle = nullptr;
}

// The expression, including its call through Api(), is evaluated only while a library is loaded;
// the Handle() call before it has already yielded null otherwise.
#define EU_CALL(expr) (Api() ? (expr) : EU_ERR_NOT_LOADED)

// Shared by the Freeze and Thaw of controls, processors and nodes.
tERR EuCommon::FreezeHandle(bool bFreeze)
{
    EuObj* h = Handle();
    return EU_CALL(bFreeze ? Api()->Freeze(h) : Api()->Thaw(h));
}

tERR EuCommon::SetHandlePersistenceID(const tEuString& id)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->SetPersistenceID(h, Text(id)));
}

tERR EuCommon::SetAttribute(uint32_t attr, int32_t value, uint32_t flags)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->SetAttributeInt(h, attr, value, flags));
}

tERR EuCommon::SetAttribute(uint32_t attr, const tEuString& value, uint32_t flags)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->SetAttributeText(h, attr, Text(value), flags));
}

// ---- tables

EuPrimitiveTable::EuPrimitiveTable() : EuCommon(EU_KIND_TABLE) {}

tERR EuPrimitiveTable::Initialize(uint32_t type, uint32_t steps)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->PrimInitialize(h, type, steps));
}

tERR EuPrimitiveTable::LoadValueTableInterpolated(int32_t first, int32_t last)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->LoadInterpInt(h, first, last));
}

tERR EuPrimitiveTable::LoadValueTableInterpolated(double first, double last, uint32_t mode)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->LoadInterpReal(h, first, last, mode));
}

tERR EuPrimitiveTable::LoadValueAt(uint32_t step, int32_t value)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->LoadValueInt(h, step, value));
}

tERR EuPrimitiveTable::LoadValueAt(uint32_t step, const tEuString& s, const tEuString& m, const tEuString& l)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->LoadValueTexts(h, step, Text(s), Text(m), Text(l)));
}

// Gives 0 both while unloaded and for an empty table.
uint32_t EuPrimitiveTable::GetValueTableSize()
{
    EuObj* h = Handle();
    return Api() ? Api()->GetValueTableSize(h) : 0;
}

// ---- primitives

// Kind 0: the primitive belongs to its control; the library frees it with the control.
EuPrimitiveControl::EuPrimitiveControl(EuControl* pOwner, uint32_t index)
    : EuCommon(0), m_pOwner(pOwner), m_nIndex(index)
{}

// Needs the owning control's handle, which this call may create first; without that handle the
// result is null.
EuObj* EuPrimitiveControl::MakeHandle()
{
    EuObj* pControl = m_pOwner->Handle();
    return pControl ? Api()->GetPrimitive(pControl, m_nIndex, static_cast<EuCommon*>(this)) : nullptr;
}

tERR EuPrimitiveControl::Initialize(uint32_t type, uint32_t steps)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->PrimInitialize(h, type, steps));
}

tERR EuPrimitiveControl::LoadValueTableInterpolated(int32_t first, int32_t last)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->LoadInterpInt(h, first, last));
}

tERR EuPrimitiveControl::LoadValueTableInterpolated(double first, double last, uint32_t mode)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->LoadInterpReal(h, first, last, mode));
}

tERR EuPrimitiveControl::LoadValueAt(uint32_t step, const tEuString& s, const tEuString& m,
                                     const tEuString& l)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->LoadValueTexts(h, step, Text(s), Text(m), Text(l)));
}

tERR EuPrimitiveControl::GetCurrentValue(double& value)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->GetCurrentValue(h, &value));
}

// Truncates toward zero, so 2.7 gives 2 and -2.7 gives -2. While unloaded, value is set to 0
// alongside EU_ERR_NOT_LOADED.
tERR EuPrimitiveControl::GetCurrentValue(int32_t& value)
{
    double d = 0.0;
    tERR r = GetCurrentValue(d);
    value = static_cast<int32_t>(d);
    return r;
}

tERR EuPrimitiveControl::GetValueAt(uint16_t index, double& value)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->GetValueAt(h, index, &value));
}

tERR EuPrimitiveControl::GetValueAt(uint16_t index, int32_t& value)
{
    double d = 0.0;
    tERR r = GetValueAt(index, d);
    value = static_cast<int32_t>(d);
    return r;
}

uint32_t EuPrimitiveControl::GetValueTableSize()
{
    EuObj* h = Handle();
    return Api() ? Api()->GetValueTableSize(h) : 0;
}

tERR EuPrimitiveControl::SetCurrentValue(double value)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->SetCurrentValue(h, value));
}

tERR EuPrimitiveControl::SetCurrentValue(int32_t value)
{
    return SetCurrentValue(static_cast<double>(value));
}

tERR EuPrimitiveControl::SetCurrentIndex(uint32_t index)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->SetCurrentIndex(h, index));
}

tERR EuPrimitiveControl::ChangeText(const tEuString& text, uint32_t index)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->ChangeText(h, Text(text), index));
}

tERR EuPrimitiveControl::Reset()
{
    EuObj* h = Handle();
    return EU_CALL(Api()->ResetPrimitive(h));
}

tERR EuPrimitiveControl::Refresh()
{
    EuObj* h = Handle();
    return EU_CALL(Api()->Refresh(h));
}

tERR EuPrimitiveControl::SetPositionRingOverride(bool bOn)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->SetRingOverride(h, bOn ? 1 : 0));
}

tERR EuPrimitiveControl::SetPositionRingMode(uint32_t mode)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->SetRingMode(h, mode));
}

tERR EuPrimitiveControl::SetPointStyle(uint32_t colour, uint32_t style)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->SetPointStyle(h, colour, style));
}

tERR EuPrimitiveControl::DrawPoint(double x, double y)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->DrawPoint(h, x, y));
}

// A null table is passed on as a null handle.
tERR EuPrimitiveControl::SetAlternateTable(EuPrimitiveTable* pTable)
{
    EuObj* h = Handle();
    EuObj* t = pTable ? pTable->Handle() : nullptr;
    return EU_CALL(Api()->SetAlternateTable(h, t));
}

tERR EuPrimitiveControl::SetSwitchMode(tSWITCH mode)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->SetSwitchMode(h, mode));
}

// ---- controls

EuControl::~EuControl()
{
    // The primitives' handles die with the control's.
    m_mPrimitives.clear();
}

tERR EuControl::SetId(uint32_t id)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->SetId(h, id));
}

tERR EuControl::SetPersistenceID(const tEuString& id)
{
    return SetHandlePersistenceID(id);
}

tERR EuControl::Freeze()
{
    return FreezeHandle(true);
}

tERR EuControl::Thaw()
{
    return FreezeHandle(false);
}

tERR EuControl::Refresh()
{
    EuObj* h = Handle();
    return EU_CALL(Api()->Refresh(h));
}

tERR EuControl::SetUserData(int32_t data, void* ptr)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->SetUserData(h, data, ptr));
}

// One wrapper per index, made on the first request and kept in the control's map, so repeated
// calls return the same pointer. Its library handle is fetched only when first used.
EuPrimitiveControl* EuControl::GetPrimitive(uint32_t index)
{
    auto& p = m_mPrimitives[index];
    if (!p)
        p.reset(new EuPrimitiveControl(this, index));
    return p.get();
}

// Each constructor fixes the kind its handle is created with.
EuControlSwitch::EuControlSwitch() : EuControl(EU_KIND_SWITCH) {}
EuControlFader::EuControlFader() : EuControl(EU_KIND_FADER) {}
EuControlKnob::EuControlKnob() : EuControl(EU_KIND_KNOB) {}
EuControlTextDisplay::EuControlTextDisplay() : EuControl(EU_KIND_TEXT_DISPLAY) {}
EuControlWheel::EuControlWheel() : EuControl(EU_KIND_WHEEL) {}
EuControlMultiMeter::EuControlMultiMeter() : EuControl(EU_KIND_MULTI_METER) {}
EuControlSwitchArray::EuControlSwitchArray() : EuControl(EU_KIND_SWITCH_ARRAY) {}
EuControlKnobCellArray::EuControlKnobCellArray() : EuControl(EU_KIND_KNOB_CELL_ARRAY) {}
EuControlKnobCell::EuControlKnobCell() : EuControl(EU_KIND_KNOB_CELL) {}
EuControlGraph::EuControlGraph() : EuControl(EU_KIND_GRAPH) {}

tERR EuControlMultiMeter::SetFormat(uint32_t format, const uint32_t* list10)
{
    EuObj* h = Handle();
    return EU_CALL(Api()->SetFormat(h, format, list10));
}

// Shared by both array types. The member's handle is made if needed; index is written by the
// library and left unchanged while unloaded.
static tERR PushBackMember(EuControl* pArray, EuControl* pMember, uint32_t& index)
{
    EuObj* h = pArray->Handle();
    EuObj* m = pMember ? pMember->Handle() : nullptr;
    return EU_CALL(Api()->PushBack(h, m, &index));
}

tERR EuControlSwitchArray::PushBack(EuControl* pMember, uint32_t& index)
{
    return PushBackMember(this, pMember, index);
}

static tERR RemoveMember(EuControl* pArray, uint32_t memberId)
{
    EuObj* h = pArray->Handle();
    return EU_CALL(Api()->RemoveMember(h, memberId));
}

tERR EuControlSwitchArray::Remove(uint32_t memberId)
{
    return RemoveMember(this, memberId);
}

tERR EuControlKnobCellArray::PushBack(EuControl* pMember, uint32_t& index)
{
    return PushBackMember(this, pMember, index);
}

tERR EuControlKnobCellArray::Remove(uint32_t memberId)
{
    return RemoveMember(this, memberId);
}

// ---- processor

EuProcessor::EuProcessor() : EuCommon(EU_KIND_PROCESSOR) {}

// Releasing here, before the EuProcessor part is destroyed, means no callback can reach a
// half-destroyed object; the later ReleaseHandle in ~EuCommon finds the pointer already cleared.
EuProcessor::~EuProcessor()
{
    // The library stops calling back before Release returns.
    ReleaseHandle();
}

// The callback is installed on every new handle, so it is present again after a reload remakes the
// handle.
EuObj* EuProcessor::MakeHandle()
{
    EuObj* h = EuCommon::MakeHandle();
    if (h)
        Api()->SetPrimitiveCallback(h, &PrimTrampoline);
    return h;
}

tERR EuProcessor::SetPersistenceID(const tEuString& id)
{
    return SetHandlePersistenceID(id);
}

tERR EuProcessor::AddControl(EuControl* pControl)
{
    EuObj* h = Handle();
    EuObj* c = pControl ? pControl->Handle() : nullptr;
    return EU_CALL(Api()->AddControl(h, c));
}

tERR EuProcessor::RemoveControl(EuControl* pControl)
{
    EuObj* h = Handle();
    EuObj* c = pControl ? pControl->Handle() : nullptr;
    return EU_CALL(Api()->RemoveControl(h, c));
}

tERR EuProcessor::Freeze()
{
    return FreezeHandle(true);
}

tERR EuProcessor::Thaw()
{
    return FreezeHandle(false);
}

tERR EuProcessor::Refresh()
{
    EuObj* h = Handle();
    return EU_CALL(Api()->Refresh(h));
}

// Ignores every primitive event.
void EuProcessor::OnPrimitiveCallback(tEVT, uint32_t, uint32_t, uint32_t, uint32_t, EuPrimitiveControl*,
                                      uint16_t, void*)
{}

// ---- node

EuNode::EuNode() : EuCommon(EU_KIND_NODE) {}

// Released here for the same reason as in ~EuProcessor: node callbacks stop while the object is
// still an EuNode.
EuNode::~EuNode()
{
    ReleaseHandle();
}

EuObj* EuNode::MakeHandle()
{
    EuObj* h = EuCommon::MakeHandle();
    if (h)
        Api()->SetNodeCallback(h, &NodeTrampoline);
    return h;
}

tERR EuNode::Freeze()
{
    return FreezeHandle(true);
}

tERR EuNode::Thaw()
{
    return FreezeHandle(false);
}

// False while unloaded, so an unloaded node never reports itself frozen.
bool EuNode::IsFrozen()
{
    EuObj* h = Handle();
    return Api() && Api()->IsFrozen(h) != 0;
}

tERR EuNode::SyncNode()
{
    EuObj* h = Handle();
    return EU_CALL(Api()->SyncNode(h));
}

tERR EuNode::Refresh()
{
    EuObj* h = Handle();
    return EU_CALL(Api()->Refresh(h));
}

tERR EuNode::SetPersistenceID(const tEuString& id)
{
    return SetHandlePersistenceID(id);
}

tERR EuNode::RegisterProcessor(EuProcessor* pProcessor)
{
    EuObj* h = Handle();
    EuObj* p = pProcessor ? pProcessor->Handle() : nullptr;
    return EU_CALL(Api()->RegisterProcessor(h, p));
}

tERR EuNode::UnregisterProcessor(EuProcessor* pProcessor)
{
    EuObj* h = Handle();
    EuObj* p = pProcessor ? pProcessor->Handle() : nullptr;
    return EU_CALL(Api()->UnregisterProcessor(h, p));
}

void EuNode::OnCallback(tEVT, void*, void*, void*, int&) {}

// ---- singletons

EuCon* EuCon::GetInstance()
{
    // A function-local static, made on first use and shared by every caller.
    static EuCon s_Instance;
    return &s_Instance;
}

tERR EuCon::RegisterNode(EuNode* pNode, const tEuString& name)
{
    // A null node is passed on as a null handle, as in UnregisterNode.
    EuObj* h = pNode ? pNode->Handle() : nullptr;
    return EU_CALL(Api()->RegisterNode(h, Text(name)));
}

tERR EuCon::UnregisterNode(EuNode* pNode)
{
    EuObj* h = pNode ? pNode->Handle() : nullptr;
    return EU_CALL(Api()->UnregisterNode(h));
}

EuTableManager* EuTableManager::GetInstance()
{
    static EuTableManager s_Instance;
    return &s_Instance;
}

tERR EuTableManager::AddTable(const tEuString& name, EuPrimitiveTable* pTable)
{
    EuObj* t = pTable ? pTable->Handle() : nullptr;
    return EU_CALL(Api()->AddTable(Text(name), t));
}

tERR EuTableManager::RemoveTable(const tEuString& name)
{
    return EU_CALL(Api()->RemoveTable(Text(name)));
}

// The library's answer is cast back through EuCommon*, the form the table handed over when it was
// created.
EuPrimitiveTable* EuTableManager::GetTableByName(const tEuString& name)
{
    if (!Api())
        return nullptr;
    return static_cast<EuPrimitiveTable*>(static_cast<EuCommon*>(Api()->GetTableByName(Text(name))));
}

// ---- meter writer

EuBatchedMeterWriter::EuBatchedMeterWriter(EuNode* pNode, bool bFlag)
{
    // The writer opens only when the node has a handle, which requires a loaded library.
    EuObj* h = pNode ? pNode->Handle() : nullptr;
    if (h)
        m_pWriter = Api()->WriterOpen(h, bFlag ? 1 : 0);
}

EuBatchedMeterWriter::~EuBatchedMeterWriter()
{
    // Closed only while a library is loaded; after Destroy the writer is simply dropped.
    if (m_pWriter && Api())
        Api()->WriterClose(m_pWriter);
}

tERR EuBatchedMeterWriter::SetFocusedMultiMeter(EuCommon* pMeter, uint32_t handle, uint32_t format)
{
    if (!m_pWriter || !Api())
        return EU_ERR_NOT_LOADED;
    // The meter's handle is made on demand; a null meter is passed as a null handle.
    return Api()->WriterFocus(m_pWriter, pMeter ? pMeter->Handle() : nullptr, handle, format);
}

tERR EuBatchedMeterWriter::SetPerLegValue(uint32_t leg, uint32_t param, float value)
{
    if (!m_pWriter || !Api())
        return EU_ERR_NOT_LOADED;
    return Api()->WriterLeg(m_pWriter, leg, param, value);
}

tERR EuBatchedMeterWriter::SetPerLegValue(uint32_t leg, uint32_t param, bool value)
{
    if (!m_pWriter || !Api())
        return EU_ERR_NOT_LOADED;
    // Flags travel as doubles, 1.0 for true and 0.0 for false, as in SetPerMeterValue.
    return Api()->WriterLeg(m_pWriter, leg, param, value ? 1.0 : 0.0);
}

tERR EuBatchedMeterWriter::SetPerMeterValue(uint32_t param, bool value)
{
    if (!m_pWriter || !Api())
        return EU_ERR_NOT_LOADED;
    return Api()->WriterMeter(m_pWriter, param, value ? 1.0 : 0.0);
}
