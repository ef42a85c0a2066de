// A stand-in EuCon client library for the tests: keeps the tree a client publishes, records
// every change and meter write, keeps current values for reads and delivers injected surface
// events and visibility notices from its own thread.
#include "tests/peers/eucon/EuConStandIn.h"

#include <array>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/eucon/EuConAbi.h"

// extern "C" keeps the entry points' plain C names, and default visibility keeps them exported
// even when hidden visibility is the default.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One record serves every kind, with kind 0 meaning a primitive; which fields matter depends on
// the kind. The handle handed out is the object's own address, and g_Objs owns the object.
struct Obj {
    uint32_t kind = 0;
    void* user = nullptr;
    Obj* parent = nullptr;  // control: its processor or array; primitive: its control
    bool hasId = false;
    uint32_t id = 0;
    std::string pid;
    std::map<uint32_t, std::string> attrs;
    bool frozen = false;
    // primitive or table
    bool initialised = false;
    uint32_t type = 0;
    uint32_t steps = 0;
    std::vector<double> values;
    std::vector<std::array<std::string, 3>> texts;
    int64_t switchMode = -1;
    double current = 0.0;
    std::string altTable;
    // For a primitive, its key in the control's prims map; for an array member, the id PushBack
    // gave it.
    uint32_t index = 0;  // primitive number, or member id inside an array
    // Member ids only grow, so an id freed by RemoveMember is never given out again.
    uint32_t nextMember = 0;
    int32_t ringOverride = -1;
    int64_t ringMode = -1;
    // control
    std::map<uint32_t, Obj*> prims;
    std::vector<Obj*> members;
    bool hasUserData = false;
    int32_t userData = 0;
    uint32_t format = 0;
    std::vector<uint32_t> legTypes;  // the meter's ten channel types
    int64_t pointColour = -1, pointStyle = -1;
    bool hasPoint = false;
    double pointX = 0.0, pointY = 0.0;
    // Leg, then parameter, mapped to the last value WriterLeg wrote while this meter had the
    // focus.
    std::map<uint32_t, std::map<uint32_t, double>> legs;
    std::map<uint32_t, double> meterValues;
    // processor or node
    std::vector<Obj*> children;
    EuNodeCallbackFn nodeFn = nullptr;
    EuPrimCallbackFn primFn = nullptr;
    bool registered = false;
    std::string nodeName;
};

// Either a visibility notice (hidden, shown, formats) or a surface event aimed at processor,
// control, member and primitive; a member of 0xFFFFFFFF means the control itself.
struct SEvent {
    bool visibility = false;
    std::string processor;
    uint32_t controlId = 0, member = 0, primitive = 0;
    uint16_t valueIndex = 0;
    std::vector<int32_t> hidden, shown;
    std::vector<uint32_t> formats;
};

std::mutex g_State;     // the tree, the log
// Deliver takes this before g_State and keeps it for the whole callback. Every other entry point
// takes only g_State and releases it before waiting here, so the two locks are never taken in the
// opposite order.
std::mutex g_Delivery;  // held while a callback runs
std::map<Obj*, std::unique_ptr<Obj>> g_Objs;
std::map<std::string, Obj*> g_Tables;
Obj* g_pNode = nullptr;  // the registered node
std::ostringstream g_Log;
// Text handed back by the test calls. Each such call overwrites it, so a returned pointer stays
// valid only until the next one.
std::string g_Text;
int32_t g_nInitResult = 0;
std::thread g_Thread;
std::condition_variable g_Cv;
std::deque<SEvent> g_Queue;
bool g_bStop = false;
bool g_bRunning = false;  // between a successful start and Destroy: only then are events taken
// True from taking an event off the queue until its callback returns, so Flush cannot slip in
// between.
bool g_bBusy = false;
uint64_t g_nDelivered = 0;
Obj* g_pWriterMeter = nullptr;

// Any handle not in g_Objs, whether released or never made, maps to null, which the entry points
// refuse.
Obj* O(EuObj* p)
{
    auto it = g_Objs.find(reinterpret_cast<Obj*>(p));
    return it == g_Objs.end() ? nullptr : it->second.get();
}

EuObj* H(Obj* p)
{
    return reinterpret_cast<EuObj*>(p);
}

std::string Num(double d)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

std::string Name(const Obj* o)
{
    if (!o)
        return "?";
    if (o->kind == EU_KIND_NODE || o->kind == EU_KIND_PROCESSOR) {
        // Unnamed processors by their type, as a surface tells them apart.
        if (!o->pid.empty())
            return o->pid;
        if (o->attrs.count(5))
            return o->attrs.at(5);
        // The a17= form is one FindProcessor accepts back.
        return o->attrs.count(17) ? "a17=" + o->attrs.at(17) : std::string("-");
    }
    if (o->kind == EU_KIND_TABLE)
        return "table";
    // Controls and primitives are named by their parent's path and their own id, with "-" where
    // none was set: a primitive of control 3 under processor p1 reads p1/3/-.
    std::string s = Name(o->parent) + "/" + (o->hasId ? std::to_string(o->id) : "-");
    return s;
}

const char* KindName(uint32_t k)
{
    static const char* const names[] = {"primitive", "node",    "processor", "switch",        "fader",
                                        "knob",      "display", "meter",     "knobcellarray", "switcharray",
                                        "wheel",     "table",   "knobcell",  "graph"};
    // Indexed by kind number; any kind past 13 prints as ?.
    return k < 14 ? names[k] : "?";
}

// After the tree no longer holds an object: waits for a callback that may be running.
void WaitForDelivery()
{
    // Must be called without g_State held, since Deliver holds this lock while waiting for
    // g_State.
    std::lock_guard<std::mutex> g(g_Delivery);
}

void Detach(Obj* o)
{
    if (o->parent) {
        // Members of the two array kinds live in members; everything else is looked for in
        // children.
        auto& v = o->parent->kind == EU_KIND_SWITCH_ARRAY || o->parent->kind == EU_KIND_KNOB_CELL_ARRAY
                      ? o->parent->members
                      : o->parent->children;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (*it == o) {
                v.erase(it);
                break;
            }
        }
        o->parent = nullptr;
    }
}

void Free(Obj* o)
{
    // Primitives are freed with their control, but children and members are only orphaned. They
    // stay in g_Objs under their own handles and can be added again.
    for (auto& pr : o->prims)
        Free(pr.second);
    for (Obj* c : std::vector<Obj*>(o->children))
        c->parent = nullptr;
    for (Obj* m : std::vector<Obj*>(o->members))
        m->parent = nullptr;
    if (g_pNode == o)
        g_pNode = nullptr;
    if (g_pWriterMeter == o)
        g_pWriterMeter = nullptr;
    // Table names that point at the object go too, so a primitive naming that table falls back to
    // its own values in Values.
    for (auto it = g_Tables.begin(); it != g_Tables.end();)
        it = it->second == o ? g_Tables.erase(it) : std::next(it);
    // Erasing the map entry destroys the object; o must not be used after this.
    g_Objs.erase(o);
}

void DumpObj(std::ostringstream& os, const Obj* o, int depth)
{
    // Two spaces of indent per depth. Below each line come its primitives, then array members,
    // then children.
    os << std::string(depth * 2, ' ') << KindName(o->kind);
    if (o->kind != 0 && o->hasId)
        os << " id=" << o->id;
    if (o->kind != 0 && o->parent &&
        (o->parent->kind == EU_KIND_SWITCH_ARRAY || o->parent->kind == EU_KIND_KNOB_CELL_ARRAY))
        os << " member=" << o->index;
    if (o->kind == 0)
        os << " " << o->index;
    if (!o->pid.empty())
        os << " pid=\"" << o->pid << "\"";
    for (auto& a : o->attrs)
        os << " a" << a.first << "=" << a.second;
    if (o->frozen)
        os << " frozen";
    if (o->initialised) {
        os << " type=" << o->type << " steps=" << o->steps;
        // Up to 8 steps, every value is listed; longer tables show only their first and last value
        // as a range.
        if (!o->values.empty() && o->steps <= 8) {
            os << " values=";
            for (size_t i = 0; i < o->values.size(); ++i)
                os << (i ? "," : "") << Num(o->values[i]);
        } else if (o->steps > 8 && !o->values.empty()) {
            os << " range=" << Num(o->values.front()) << ".." << Num(o->values.back());
        }
        if (!o->texts.empty() && !o->texts[0][0].empty())
            os << " text=\"" << o->texts[0][0] << "\"";
        bool bMore = false;
        // texts= appears only when some step from 1 to 15 has a first text, and lists at most 16
        // of them.
        for (size_t i = 1; i < o->texts.size() && i < 16; ++i)
            bMore = bMore || !o->texts[i][0].empty();
        if (bMore) {
            os << " texts=";
            for (size_t i = 0; i < o->texts.size() && i < 16; ++i)
                os << (i ? "|" : "") << o->texts[i][0];
        }
    }
    if (o->ringOverride >= 0)
        os << " ring=" << o->ringOverride << "/" << o->ringMode;
    if (o->switchMode >= 0)
        os << " mode=" << o->switchMode;
    if (!o->altTable.empty())
        os << " table=\"" << o->altTable << "\"";
    if (o->hasUserData)
        os << " user=" << o->userData;
    if (o->format) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%08X", o->format);
        os << " format=" << buf;
    }
    if (!o->legTypes.empty()) {
        os << " legs=";
        for (size_t i = 0; i < o->legTypes.size(); ++i)
            os << (i ? "," : "") << o->legTypes[i];
    }
    if (o->pointStyle >= 0)
        os << " point-colour=" << o->pointColour << " point-style=" << o->pointStyle;
    if (o->hasPoint)
        os << " point=" << Num(o->pointX) << "," << Num(o->pointY);
    if (o->kind == 0 && o->current != 0.0)
        os << " current=" << Num(o->current);
    os << "\n";
    for (auto& pr : o->prims)
        DumpObj(os, pr.second, depth + 1);
    for (const Obj* m : o->members)
        DumpObj(os, m, depth + 1);
    for (const Obj* c : o->children)
        DumpObj(os, c, depth + 1);
}

// A primitive's value table: its alternate table's when it has one, else its own.
const std::vector<double>& Values(Obj* o)
{
    // The alternate table is looked up by name on each call, so removing or replacing the table
    // under that name takes effect at once.
    if (!o->altTable.empty()) {
        auto it = g_Tables.find(o->altTable);
        if (it != g_Tables.end())
            return it->second->values;
    }
    return o->values;
}

Obj* FindProcessor(const std::string& pid)
{
    if (!g_pNode)
        return nullptr;
    // "ch:N" names the processor whose attribute 47 (its surface channel) is N, "aK=V" the first
    // one whose attribute K is V (as the dump prints it), as a surface tells processors apart.
    uint32_t nAttr = 0;
    std::string sValue;
    // Example: ch:3 matches a processor whose attribute 47 was set to the integer 3, since
    // integers are stored as decimal text. a5="x" matches one whose text attribute 5 is x, since
    // text attributes are stored in quotes. The a form needs only digits between a and =.
    if (pid.rfind("ch:", 0) == 0) {
        nAttr = 47;
        sValue = pid.substr(3);
    } else if (pid.size() > 3 && pid[0] == 'a' && pid.find('=') != std::string::npos &&
               pid.find_first_not_of("0123456789", 1) == pid.find('=')) {
        nAttr = static_cast<uint32_t>(std::stoul(pid.substr(1)));
        sValue = pid.substr(pid.find('=') + 1);
    }
    for (Obj* p : g_pNode->children) {
        // Only processors registered under the registered node are found.
        if (!p->registered)
            continue;
        if (nAttr ? p->attrs.count(nAttr) && p->attrs.at(nAttr) == sValue : Name(p) == pid)
            return p;
    }
    return nullptr;
}

// Searches depth first through children, then members; the first meter with matching user data
// wins, and primitives are not searched.
Obj* FindMeter(Obj* o, int32_t userData)
{
    if (o->kind == EU_KIND_MULTI_METER && o->hasUserData && o->userData == userData)
        return o;
    for (Obj* c : o->children)
        if (Obj* m = FindMeter(c, userData))
            return m;
    for (Obj* c : o->members)
        if (Obj* m = FindMeter(c, userData))
            return m;
    return nullptr;
}

void Deliver(const SEvent& e)
{
    // The delivery lock comes first, then the state lock, the order that Release and the other
    // waiting calls rely on.
    std::unique_lock<std::mutex> delivery(g_Delivery);
    std::unique_lock<std::mutex> state(g_State);
    if (e.visibility) {
        Obj* pNode = g_pNode;
        if (!pNode || !pNode->nodeFn)
            return;
        std::vector<EuVisRecord> hidden, shown;
        // Unknown hidden meters are still reported, with no user pointer and format 0; unknown
        // shown meters are left out. A nonzero entry in formats overrides the meter's own format.
        for (int32_t n : e.hidden) {
            Obj* m = FindMeter(pNode, n);
            hidden.push_back({m ? m->user : nullptr, static_cast<uint32_t>(1000 + n), m ? m->format : 0u, n});
        }
        for (size_t i = 0; i < e.shown.size(); ++i) {
            Obj* m = FindMeter(pNode, e.shown[i]);
            if (!m)
                continue;
            uint32_t f = i < e.formats.size() && e.formats[i] ? e.formats[i] : m->format;
            shown.push_back({m->user, static_cast<uint32_t>(1000 + e.shown[i]), f, e.shown[i]});
        }
        EuVisList a{static_cast<uint32_t>(hidden.size()), hidden.data()};
        EuVisList b{static_cast<uint32_t>(shown.size()), shown.data()};
        EuNodeCallbackFn fn = pNode->nodeFn;
        void* user = pNode->user;
        ++g_nDelivered;
        // The state lock is dropped before the callback so it can call back into the library; the
        // delivery lock stays held until it returns.
        state.unlock();
        int32_t result = 0;
        fn(user, 65, &a, &b, nullptr, &result);
        return;
    }
    Obj* p = FindProcessor(e.processor);
    if (!p || !p->primFn)
        return;
    Obj* c = nullptr;
    // The last control with a matching id wins. When a member is given, that member replaces the
    // control, and a missing one ends the event.
    for (Obj* x : p->children)
        if (x->hasId && x->id == e.controlId)
            c = x;
    if (c && e.member != 0xFFFFFFFFu) {
        Obj* m = nullptr;
        for (Obj* x : c->members)
            if (x->index == e.member)
                m = x;
        c = m;
    }
    if (!c)
        return;
    auto it = c->prims.find(e.primitive);
    void* primUser = nullptr;
    if (it != c->prims.end()) {
        Obj* prim = it->second;
        primUser = prim->user;
        const std::vector<double>& v = Values(prim);
        // A value index inside the table sets current to that step's value; past the end of a
        // nonempty table, current is left as it was. The callback runs even without the primitive,
        // with a null primitive user.
        if (e.valueIndex < v.size())
            prim->current = v[e.valueIndex];
        else if (v.empty())
            prim->current = e.valueIndex;  // a primitive without a table reports its value index
    }
    EuPrimCallbackFn fn = p->primFn;
    void* user = p->user;
    ++g_nDelivered;
    state.unlock();
    // A member of 0xFFFFFFFF is passed on as 0.
    fn(user, 43, 0, e.controlId, e.member == 0xFFFFFFFFu ? 0 : e.member, e.primitive, primUser, e.valueIndex,
       nullptr);
}

void ThreadMain()
{
    // The thread holds g_State except while an event is delivered.
    std::unique_lock<std::mutex> lock(g_State);
    for (;;) {
        g_Cv.wait(lock, [] { return g_bStop || !g_Queue.empty(); });
        if (g_bStop)
            break;
        SEvent e = std::move(g_Queue.front());
        g_Queue.pop_front();
        g_bBusy = true;
        lock.unlock();
        Deliver(e);
        lock.lock();
        g_bBusy = false;
        // Wakes Flush, which waits for an empty queue with nothing busy.
        g_Cv.notify_all();
    }
}

void Queue(SEvent e)
{
    std::lock_guard<std::mutex> g(g_State);
    // Events before a successful Initialize or after Destroy are dropped, though the test calls
    // still return 0.
    if (!g_bRunning)
        return;
    g_Queue.push_back(std::move(e));
    g_Cv.notify_all();
}

void Interpolate(Obj* o, double first, double last)
{
    // Evenly spaced from first to last: 5 steps from 0 to 1 give 0, 0.25, 0.5, 0.75 and 1. One
    // step gives first, and zero steps give nothing.
    o->values.assign(o->steps, 0.0);
    for (uint32_t i = 0; i < o->steps; ++i)
        o->values[i] = o->steps > 1 ? first + (last - first) * i / (o->steps - 1) : first;
}

}  // namespace

// A scoped lock on g_State named g, so it can appear once per scope.
#define LOCKED std::lock_guard<std::mutex> g(g_State)

EXPORT int32_t EuCon2_Initialize(int32_t priority, int32_t arg)
{
    {
        LOCKED;
        g_Log << "Initialize " << priority << " " << arg << " -> " << g_nInitResult << "\n";
        // Any result other than 0 and 3 is returned without starting anything, though the call is
        // still logged.
        if (g_nInitResult != 0 && g_nInitResult != 3)
            return g_nInitResult;
        g_bStop = false;
        g_bRunning = true;
        // Stale events from an earlier run are dropped.
        g_Queue.clear();
    }
    // The thread is started once and kept across Initialize calls until Destroy joins it.
    if (!g_Thread.joinable())
        g_Thread = std::thread(ThreadMain);
    return g_nInitResult;
}

EXPORT void EuCon2_Destroy(void)
{
    {
        LOCKED;
        g_bStop = true;
        g_bRunning = false;
        g_Queue.clear();
        g_Cv.notify_all();
    }
    // Joined outside the lock, since the thread needs g_State to see the stop flag and leave.
    if (g_Thread.joinable())
        g_Thread.join();
    LOCKED;
    g_Log << "Destroy\n";
    // Every object goes, so all earlier handles are unknown afterwards; the log is kept.
    g_Objs.clear();
    g_Tables.clear();
    g_pNode = nullptr;
    g_pWriterMeter = nullptr;
}

EXPORT EuObj* EuCon2_Create(uint32_t kind, void* user)
{
    LOCKED;
    auto o = std::make_unique<Obj>();
    o->kind = kind;
    o->user = user;
    Obj* p = o.get();
    g_Objs[p] = std::move(o);
    return H(p);
}

EXPORT void EuCon2_Release(EuObj* obj)
{
    {
        LOCKED;
        Obj* o = O(obj);
        if (!o)
            return;
        Detach(o);
        Free(o);
    }
    // Returns only after any callback already running has finished. Waiting while still holding
    // the state lock would deadlock with Deliver.
    WaitForDelivery();
}

EXPORT int32_t EuCon2_SetNodeCallback(EuObj* node, EuNodeCallbackFn fn)
{
    LOCKED;
    Obj* o = O(node);
    if (!o)
        return 1;
    o->nodeFn = fn;
    return 0;
}

EXPORT int32_t EuCon2_SetPrimitiveCallback(EuObj* proc, EuPrimCallbackFn fn)
{
    LOCKED;
    Obj* o = O(proc);
    if (!o)
        return 1;
    o->primFn = fn;
    return 0;
}

EXPORT int32_t EuCon2_SetAttributeInt(EuObj* obj, uint32_t attr, int32_t value, uint32_t)
{
    LOCKED;
    Obj* o = O(obj);
    if (!o)
        return 1;
    // Integer attributes are kept as decimal text and text ones in double quotes, so the dump and
    // FindProcessor tell them apart. The last argument is ignored.
    o->attrs[attr] = std::to_string(value);
    return 0;
}

EXPORT int32_t EuCon2_SetAttributeText(EuObj* obj, uint32_t attr, const char* value, uint32_t)
{
    LOCKED;
    Obj* o = O(obj);
    if (!o || !value)
        return 1;
    o->attrs[attr] = std::string("\"") + value + "\"";
    return 0;
}

EXPORT int32_t EuCon2_SetPersistenceID(EuObj* obj, const char* id)
{
    LOCKED;
    Obj* o = O(obj);
    if (!o || !id)
        return 1;
    o->pid = id;
    return 0;
}

EXPORT int32_t EuCon2_SetId(EuObj* obj, uint32_t id)
{
    LOCKED;
    Obj* o = O(obj);
    if (!o)
        return 1;
    o->hasId = true;
    o->id = id;
    return 0;
}

static int32_t SetFrozen(EuObj* obj, bool frozen)
{
    LOCKED;
    Obj* o = O(obj);
    if (!o)
        return 1;
    // Only nodes and processors are logged, but the flag is kept for every kind.
    if (o->kind == EU_KIND_NODE || o->kind == EU_KIND_PROCESSOR)
        g_Log << (frozen ? "Freeze " : "Thaw ") << KindName(o->kind) << " " << Name(o) << "\n";
    o->frozen = frozen;
    return 0;
}

EXPORT int32_t EuCon2_Freeze(EuObj* obj)
{
    return SetFrozen(obj, true);
}

EXPORT int32_t EuCon2_Thaw(EuObj* obj)
{
    return SetFrozen(obj, false);
}

EXPORT int32_t EuCon2_IsFrozen(EuObj* obj)
{
    LOCKED;
    Obj* o = O(obj);
    // Unknown handles read as not frozen.
    return o && o->frozen ? 1 : 0;
}

EXPORT int32_t EuCon2_SyncNode(EuObj* node)
{
    LOCKED;
    // Logged even for an unknown node, which prints as ?.
    g_Log << "SyncNode " << Name(O(node)) << "\n";
    return O(node) ? 0 : 1;
}

EXPORT int32_t EuCon2_Refresh(EuObj* node)
{
    LOCKED;
    g_Log << "Refresh " << Name(O(node)) << "\n";
    return O(node) ? 0 : 1;
}

EXPORT int32_t EuCon2_RegisterProcessor(EuObj* node, EuObj* proc)
{
    LOCKED;
    Obj* n = O(node);
    Obj* p = O(proc);
    // A processor is registered once. It then joins the node's children and becomes reachable by
    // FindProcessor and Deliver.
    if (!n || !p || p->registered)
        return 1;
    p->registered = true;
    p->parent = n;
    n->children.push_back(p);
    g_Log << "RegisterProcessor " << Name(p) << "\n";
    return 0;
}

EXPORT int32_t EuCon2_UnregisterProcessor(EuObj* node, EuObj* proc)
{
    {
        LOCKED;
        Obj* n = O(node);
        Obj* p = O(proc);
        // Refused unless the processor is registered under this very node.
        if (!n || !p || !p->registered || p->parent != n)
            return 1;
        p->registered = false;
        Detach(p);
        g_Log << "UnregisterProcessor " << Name(p) << "\n";
    }
    WaitForDelivery();
    return 0;
}

EXPORT int32_t EuCon2_AddControl(EuObj* proc, EuObj* control)
{
    LOCKED;
    Obj* p = O(proc);
    Obj* c = O(control);
    // A control already under a processor or array is refused; RemoveControl or RemoveMember must
    // detach it first.
    if (!p || !c || c->parent)
        return 1;
    c->parent = p;
    p->children.push_back(c);
    return 0;
}

EXPORT int32_t EuCon2_RemoveControl(EuObj* proc, EuObj* control)
{
    {
        LOCKED;
        Obj* p = O(proc);
        Obj* c = O(control);
        if (!p || !c || c->parent != p)
            return 1;
        Detach(c);
    }
    WaitForDelivery();
    return 0;
}

EXPORT int32_t EuCon2_RegisterNode(EuObj* node, const char* name)
{
    LOCKED;
    Obj* n = O(node);
    // Only one node at a time; another is refused until UnregisterNode.
    if (!n || g_pNode)
        return 1;
    n->registered = true;
    n->nodeName = name ? name : "";
    g_pNode = n;
    g_Log << "RegisterNode " << Name(n) << "\n";
    return 0;
}

EXPORT int32_t EuCon2_UnregisterNode(EuObj* node)
{
    {
        LOCKED;
        Obj* n = O(node);
        if (!n || g_pNode != n)
            return 1;
        n->registered = false;
        g_pNode = nullptr;
        g_Log << "UnregisterNode " << Name(n) << "\n";
    }
    WaitForDelivery();
    return 0;
}

EXPORT EuObj* EuCon2_GetPrimitive(EuObj* control, uint32_t index, void* user)
{
    LOCKED;
    Obj* c = O(control);
    if (!c)
        return nullptr;
    // The first request for an index makes the primitive. Later ones return the same handle and
    // replace only its user pointer.
    Obj*& p = c->prims[index];
    if (!p) {
        auto o = std::make_unique<Obj>();
        o->kind = 0;
        o->index = index;
        o->parent = c;
        p = o.get();
        g_Objs[p] = std::move(o);
    }
    p->user = user;
    return H(p);
}

EXPORT int32_t EuCon2_PrimInitialize(EuObj* obj, uint32_t type, uint32_t steps)
{
    LOCKED;
    Obj* o = O(obj);
    if (!o)
        return 1;
    o->initialised = true;
    o->type = type;
    o->steps = steps;
    // Sizes the value and text tables to steps, all zeros and empty texts, discarding earlier
    // contents.
    o->values.assign(steps, 0.0);
    o->texts.assign(steps, {});
    return 0;
}

EXPORT int32_t EuCon2_LoadInterpInt(EuObj* obj, int32_t first, int32_t last)
{
    LOCKED;
    Obj* o = O(obj);
    // Refused before PrimInitialize, which sets the step count the interpolation fills.
    if (!o || !o->initialised)
        return 1;
    Interpolate(o, first, last);
    return 0;
}

EXPORT int32_t EuCon2_LoadInterpReal(EuObj* obj, double first, double last, uint32_t)
{
    LOCKED;
    Obj* o = O(obj);
    if (!o || !o->initialised)
        return 1;
    Interpolate(o, first, last);
    return 0;
}

EXPORT int32_t EuCon2_LoadValueInt(EuObj* obj, uint32_t step, int32_t value)
{
    LOCKED;
    Obj* o = O(obj);
    // The step must lie inside the initialised table.
    if (!o || step >= o->values.size())
        return 1;
    o->values[step] = value;
    return 0;
}

EXPORT int32_t EuCon2_LoadValueTexts(EuObj* obj, uint32_t step, const char* s, const char* m, const char* l)
{
    LOCKED;
    Obj* o = O(obj);
    if (!o || step >= o->texts.size() || !s || !m || !l)
        return 1;
    o->texts[step] = {s, m, l};
    return 0;
}

EXPORT int32_t EuCon2_GetCurrentValue(EuObj* prim, double* value)
{
    LOCKED;
    Obj* o = O(prim);
    if (!o || !value)
        return 1;
    *value = o->current;
    return 0;
}

EXPORT int32_t EuCon2_GetValueAt(EuObj* prim, uint32_t index, double* value)
{
    LOCKED;
    Obj* o = O(prim);
    if (!o || !value)
        return 1;
    const std::vector<double>& v = Values(o);
    // A never-initialised primitive without a resolving alternate table reports the index itself.
    // An initialised one refuses indexes past its table.
    if (v.empty() && !o->initialised) {
        *value = index;  // a primitive without a table reports its value index
        return 0;
    }
    if (index >= v.size())
        return 1;
    *value = v[index];
    return 0;
}

EXPORT int32_t EuCon2_SetAlternateTable(EuObj* prim, EuObj* table)
{
    LOCKED;
    Obj* o = O(prim);
    Obj* t = O(table);
    if (!o || !t)
        return 1;
    // The table must have been added with AddTable, and the primitive keeps its name. A table
    // never added leaves altTable unchanged while still returning 0.
    for (auto& e : g_Tables)
        if (e.second == t)
            o->altTable = e.first;
    return 0;
}

EXPORT int32_t EuCon2_SetSwitchMode(EuObj* prim, uint32_t mode)
{
    LOCKED;
    Obj* o = O(prim);
    if (!o)
        return 1;
    // Stored widened to int64_t, so the dump's -1 for unset stays apart from any mode.
    o->switchMode = mode;
    return 0;
}

EXPORT int32_t EuCon2_SetUserData(EuObj* control, int32_t data, void*)
{
    LOCKED;
    Obj* o = O(control);
    if (!o)
        return 1;
    o->hasUserData = true;
    o->userData = data;
    return 0;
}

EXPORT int32_t EuCon2_SetFormat(EuObj* meter, uint32_t format, const uint32_t* list10)
{
    LOCKED;
    Obj* o = O(meter);
    if (!o)
        return 1;
    o->format = format;
    o->legTypes.clear();
    // Exactly ten leg types are copied; a null list leaves none.
    if (list10)
        o->legTypes.assign(list10, list10 + 10);
    return 0;
}

EXPORT int32_t EuCon2_PushBack(EuObj* array, EuObj* member, uint32_t* index)
{
    LOCKED;
    Obj* a = O(array);
    Obj* m = O(member);
    if (!a || !m || m->parent)
        return 1;
    m->parent = a;
    // Member ids count up from 0 per array: after members 0 and 1, removing 1 still gives the next
    // member 2.
    m->index = a->nextMember++;
    a->members.push_back(m);
    if (index)
        *index = m->index;
    return 0;
}

EXPORT int32_t EuCon2_AddTable(const char* name, EuObj* table)
{
    LOCKED;
    Obj* t = O(table);
    // Names are unique. The type and steps logged are the table's at this moment.
    if (!name || !t || g_Tables.count(name))
        return 1;
    g_Tables[name] = t;
    g_Log << "AddTable " << name << " type=" << t->type << " steps=" << t->steps << "\n";
    return 0;
}

EXPORT int32_t EuCon2_RemoveTable(const char* name)
{
    LOCKED;
    if (!name || !g_Tables.erase(name))
        return 1;
    g_Log << "RemoveTable " << name << "\n";
    return 0;
}

EXPORT void* EuCon2_GetTableByName(const char* name)
{
    LOCKED;
    auto it = name ? g_Tables.find(name) : g_Tables.end();
    // Returns the table's user pointer, not its handle.
    return it == g_Tables.end() ? nullptr : it->second->user;
}

EXPORT EuObj* EuCon2_WriterOpen(EuObj* node, int32_t flag)
{
    LOCKED;
    if (!O(node))
        return nullptr;
    g_Log << "WriterOpen " << flag << "\n";
    // The node handle doubles as the writer handle. Opening clears the focus, so leg and meter
    // writes need a WriterFocus first.
    g_pWriterMeter = nullptr;
    return node;
}

EXPORT int32_t EuCon2_WriterFocus(EuObj*, EuObj* meter, uint32_t handle, uint32_t format)
{
    LOCKED;
    Obj* m = O(meter);
    // The focus moves even to an unknown meter, after which Leg and Meter writes are refused until
    // the next focus.
    g_pWriterMeter = m;
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", format);
    g_Log << "Focus " << (m && m->hasUserData ? m->userData : -1) << " handle=" << handle << " format=" << buf
          << "\n";
    return m ? 0 : 1;
}

EXPORT int32_t EuCon2_WriterLeg(EuObj*, uint32_t leg, uint32_t param, double value)
{
    LOCKED;
    // Logged before the focus check, so refused writes still show in the log.
    g_Log << "Leg " << leg << " p" << param << "=" << Num(value) << "\n";
    if (!g_pWriterMeter)
        return 1;
    g_pWriterMeter->legs[leg][param] = value;
    return 0;
}

EXPORT int32_t EuCon2_WriterMeter(EuObj*, uint32_t param, double value)
{
    LOCKED;
    g_Log << "Meter p" << param << "=" << Num(value) << "\n";
    if (!g_pWriterMeter)
        return 1;
    g_pWriterMeter->meterValues[param] = value;
    return 0;
}

#ifndef EUCON_STANDIN_INCOMPLETE
EXPORT void EuCon2_WriterClose(EuObj*)
{
    LOCKED;
    g_Log << "WriterClose\n";
    // Later leg and meter writes are refused until the next WriterFocus.
    g_pWriterMeter = nullptr;
}
#endif

EXPORT int32_t EuCon2_RemoveMember(EuObj* array, uint32_t memberId)
{
    LOCKED;
    Obj* a = O(array);
    if (!a)
        return 1;
    // Detached by member id but not freed, so the handle stays valid.
    for (Obj* m : a->members) {
        if (m->index == memberId) {
            Detach(m);
            return 0;
        }
    }
    return 1;
}

// Runs fn on the object under the state lock; 1 for an unknown object or when fn refuses.
template <class F>
int32_t Edit(EuObj* obj, F fn)
{
    LOCKED;
    Obj* o = O(obj);
    return o && fn(o) ? 0 : 1;
}

EXPORT int32_t EuCon2_SetCurrentValue(EuObj* prim, double value)
{
    // No range check: any value is taken.
    return Edit(prim, [&](Obj* o) { return (o->current = value, true); });
}

EXPORT int32_t EuCon2_SetCurrentIndex(EuObj* prim, uint32_t index)
{
    return Edit(prim, [&](Obj* o) {
        const std::vector<double>& v = Values(o);
        if (v.empty() && !o->initialised)
            return (o->current = index, true);  // no table: the index is the value
        // An index past the table is refused, and current keeps its value.
        return index < v.size() && (o->current = v[index], true);
    });
}

EXPORT int32_t EuCon2_ResetPrimitive(EuObj* prim)
{
    return Edit(prim, [](Obj* o) {
        // Returns to the uninitialised state; the primitive's number, parent, user pointer and
        // point settings are kept.
        o->initialised = false;
        o->type = o->steps = 0;
        o->values.clear();
        o->texts.clear();
        o->switchMode = o->ringOverride = o->ringMode = -1;
        o->current = 0.0;
        o->altTable.clear();
        return true;
    });
}

EXPORT int32_t EuCon2_ChangeText(EuObj* prim, const char* text, uint32_t index)
{
    return Edit(prim, [&](Obj* o) {
        // All three texts get the same string, and the index must be inside the initialised table.
        return text && index < o->texts.size() && (o->texts[index] = {text, text, text}, true);
    });
}

EXPORT uint32_t EuCon2_GetValueTableSize(EuObj* obj)
{
    LOCKED;
    Obj* o = O(obj);
    // Counts the alternate table when one resolves; an unknown handle gives 0.
    return o ? static_cast<uint32_t>(Values(o).size()) : 0;
}

EXPORT int32_t EuCon2_SetRingOverride(EuObj* prim, int32_t on)
{
    return Edit(prim, [&](Obj* o) { return (o->ringOverride = on, true); });
}

EXPORT int32_t EuCon2_SetRingMode(EuObj* prim, uint32_t mode)
{
    return Edit(prim, [&](Obj* o) {
        o->ringMode = mode;
        // Setting a mode turns an unset override (-1) into 0, so the dump then prints the ring.
        o->ringOverride = o->ringOverride < 0 ? 0 : o->ringOverride;
        return true;
    });
}

EXPORT int32_t EuCon2_SetPointStyle(EuObj* prim, uint32_t colour, uint32_t style)
{
    return Edit(prim, [&](Obj* o) {
        o->pointColour = colour;
        o->pointStyle = style;
        return true;
    });
}

EXPORT int32_t EuCon2_DrawPoint(EuObj* prim, double x, double y)
{
    return Edit(prim, [&](Obj* o) {
        o->hasPoint = true;
        o->pointX = x;
        o->pointY = y;
        return true;
    });
}

// ---- the test side

EXPORT void EuStandIn_SetInitResult(int32_t result)
{
    LOCKED;
    // Takes effect at the next EuCon2_Initialize.
    g_nInitResult = result;
}

EXPORT const char* EuStandIn_Dump(void)
{
    LOCKED;
    std::ostringstream os;
    // The registered node's tree comes first, then every named table; the text is empty with
    // neither.
    if (g_pNode)
        DumpObj(os, g_pNode, 0);
    for (auto& t : g_Tables)
        os << "table \"" << t.first << "\" type=" << t.second->type << " steps=" << t.second->steps << "\n";
    g_Text = os.str();
    return g_Text.c_str();
}

EXPORT const char* EuStandIn_Log(void)
{
    LOCKED;
    g_Text = g_Log.str();
    return g_Text.c_str();
}

EXPORT void EuStandIn_ClearLog(void)
{
    LOCKED;
    g_Log.str(std::string());
}

EXPORT const char* EuStandIn_TableStep(const char* name, uint32_t step)
{
    LOCKED;
    g_Text.clear();
    auto it = name ? g_Tables.find(name) : g_Tables.end();
    if (it != g_Tables.end() && step < it->second->steps) {
        const Obj* t = it->second;
        // The step's value and its three texts in LoadValueTexts order, joined by |. The text is
        // empty for an unknown table or a step past its length.
        g_Text = Num(t->values[step]) + "|" + t->texts[step][0] + "|" + t->texts[step][1] + "|" +
                 t->texts[step][2];
    }
    return g_Text.c_str();
}

EXPORT int32_t EuStandIn_Inject(const char* processor, uint32_t controlId, uint32_t member,
                                uint32_t primitive, uint16_t valueIndex)
{
    SEvent e;
    e.processor = processor ? processor : "";
    e.controlId = controlId;
    e.member = member;
    e.primitive = primitive;
    e.valueIndex = valueIndex;
    // Returns 0 even when the event is dropped because the library is not running.
    Queue(std::move(e));
    return 0;
}

EXPORT int32_t EuStandIn_Visibility(const int32_t* hidden, uint32_t nHidden, const int32_t* shown,
                                    const uint32_t* formats, uint32_t nShown)
{
    SEvent e;
    e.visibility = true;
    e.hidden.assign(hidden, hidden + nHidden);
    e.shown.assign(shown, shown + nShown);
    // formats, when given, must have nShown entries, one per shown meter; an entry of 0 keeps the
    // meter's own format.
    if (formats)
        e.formats.assign(formats, formats + nShown);
    Queue(std::move(e));
    return 0;
}

EXPORT void EuStandIn_Flush(void)
{
    std::unique_lock<std::mutex> lock(g_State);
    // Returns once the queue is empty and no callback is running, or at once after Destroy or
    // before any thread exists. Called from inside a callback it would wait forever, since that
    // delivery keeps g_bBusy set.
    g_Cv.wait(lock, [] { return g_bStop || !g_Thread.joinable() || (g_Queue.empty() && !g_bBusy); });
}

EXPORT uint64_t EuStandIn_Delivered(void)
{
    LOCKED;
    // Counts callbacks actually invoked, not events queued.
    return g_nDelivered;
}

namespace {

// The same lookup Deliver makes, for the test calls; the caller must hold g_State.
Obj* FindControl(const char* processor, uint32_t controlId, uint32_t member)
{
    Obj* p = FindProcessor(processor ? processor : "");
    if (!p)
        return nullptr;
    Obj* c = nullptr;
    for (Obj* x : p->children)
        if (x->hasId && x->id == controlId)
            c = x;
    if (c && member != 0xFFFFFFFFu) {
        Obj* m = nullptr;
        for (Obj* x : c->members)
            if (x->index == member)
                m = x;
        c = m;
    }
    return c;
}

}  // namespace

EXPORT const char* EuStandIn_DumpControl(const char* processor, uint32_t controlId, uint32_t member)
{
    LOCKED;
    g_Text.clear();
    if (Obj* c = FindControl(processor, controlId, member)) {
        std::ostringstream os;
        DumpObj(os, c, 0);
        g_Text = os.str();
    }
    return g_Text.c_str();
}

EXPORT int32_t EuStandIn_Current(const char* processor, uint32_t controlId, uint32_t member,
                                 uint32_t primitive, double* value)
{
    LOCKED;
    Obj* c = FindControl(processor, controlId, member);
    if (!c || !value)
        return 1;
    // Only a primitive already requested through GetPrimitive is found.
    auto it = c->prims.find(primitive);
    if (it == c->prims.end())
        return 1;
    *value = it->second->current;
    return 0;
}
