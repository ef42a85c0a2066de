/*
 * Declares the C boundary to the client library from one X-macro list. Each EU_CON_ENTRY_POINTS
 * entry gives a name, a return type and a parameter list, and this header expands each one into a
 * function-pointer typedef. EuConSdk.cpp expands the same list again into a struct of those
 * pointers and into a by-name lookup, so the list alone fixes which symbols a library must export.
 * The object kinds, the visibility record layout and the two callback signatures are the data
 * those entry points exchange.
 */
#pragma once
/* The C function table between platform/eucon and the EuCon client library. The library exports
 * each entry point under the name in EU_CON_ENTRY_POINTS; the wrapper resolves them all by name
 * and refuses the library when one is missing. Objects are opaque handles made by the library;
 * each carries the wrapper's pointer ("user") that comes back in callbacks. Callbacks arrive on
 * the library's own thread; none reaches an object after the call that removes it returns. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Never defined on this side: the wrapper only holds and passes pointers to it, so any layout the
   library uses fits. */
typedef struct EuObj EuObj;

/* These values reach Create as its kind argument and choose what the library builds, so
   renumbering one changes the object made for every wrapper of that kind. */
enum {
    EU_KIND_NODE = 1,
    EU_KIND_PROCESSOR = 2,
    EU_KIND_SWITCH = 3,
    EU_KIND_FADER = 4,
    EU_KIND_KNOB = 5,
    EU_KIND_TEXT_DISPLAY = 6,
    EU_KIND_MULTI_METER = 7,
    EU_KIND_KNOB_CELL_ARRAY = 8,
    EU_KIND_SWITCH_ARRAY = 9,
    EU_KIND_WHEEL = 10,
    EU_KIND_TABLE = 11,
    EU_KIND_KNOB_CELL = 12,
    EU_KIND_GRAPH = 13,
};

/* One meter of a visibility notice (node event 65). */
typedef struct {
    /* The user pointer a wrapper object handed to the library; the node trampoline casts it back
       to that wrapper. */
    void* control_user;
    uint32_t handle;
    uint32_t format;
    int32_t user_data;
} EuVisRecord;

/* The node trampoline reads exactly count entries from records and treats a null list as empty. */
typedef struct {
    uint32_t count;
    const EuVisRecord* records;
} EuVisList;

/* p1 to p3 depend on the event; for the visibility event, p1 and p2 point to EuVisList. result may
   be null; when it is given, the wrapper's handler can read and overwrite it. */
typedef void (*EuNodeCallbackFn)(void* user, uint32_t event, const void* p1, const void* p2, const void* p3,
                                 int32_t* result);
/* user is the processor's own user pointer and primitive_user is the one passed to GetPrimitive,
   so both lead back to wrapper objects. */
typedef void (*EuPrimCallbackFn)(void* user, uint32_t event, uint32_t arg1, uint32_t control_id,
                                 uint32_t member_id, uint32_t primitive, void* primitive_user,
                                 uint16_t value_index, void* data);

/* Adding an entry here makes it a required export: the loader resolves every entry by name and
   refuses a library that lacks any one of them. Entries are resolved in the listed order, and the
   first missing one is the name reported. */
#define EU_CON_ENTRY_POINTS(X)                                                                            \
    X(Initialize, int32_t, (int32_t priority, int32_t arg))                                               \
    X(Destroy, void, (void))                                                                              \
    X(Create, EuObj*, (uint32_t kind, void* user))                                                        \
    X(Release, void, (EuObj * obj))                                                                       \
    X(SetNodeCallback, int32_t, (EuObj * node, EuNodeCallbackFn fn))                                      \
    X(SetPrimitiveCallback, int32_t, (EuObj * processor, EuPrimCallbackFn fn))                            \
    X(SetAttributeInt, int32_t, (EuObj * obj, uint32_t attr, int32_t value, uint32_t flags))              \
    X(SetAttributeText, int32_t, (EuObj * obj, uint32_t attr, const char* value, uint32_t flags))         \
    X(SetPersistenceID, int32_t, (EuObj * obj, const char* id))                                           \
    X(SetId, int32_t, (EuObj * control, uint32_t id))                                                     \
    X(Freeze, int32_t, (EuObj * obj))                                                                     \
    X(Thaw, int32_t, (EuObj * obj))                                                                       \
    X(IsFrozen, int32_t, (EuObj * obj))                                                                   \
    X(SyncNode, int32_t, (EuObj * node))                                                                  \
    X(Refresh, int32_t, (EuObj * obj))                                                                    \
    X(RegisterProcessor, int32_t, (EuObj * node, EuObj * processor))                                      \
    X(UnregisterProcessor, int32_t, (EuObj * node, EuObj * processor))                                    \
    X(AddControl, int32_t, (EuObj * processor, EuObj * control))                                          \
    X(RemoveControl, int32_t, (EuObj * processor, EuObj * control))                                       \
    X(RegisterNode, int32_t, (EuObj * node, const char* name))                                            \
    X(UnregisterNode, int32_t, (EuObj * node))                                                            \
    X(GetPrimitive, EuObj*, (EuObj * control, uint32_t index, void* user))                                \
    X(PrimInitialize, int32_t, (EuObj * obj, uint32_t type, uint32_t steps))                              \
    X(LoadInterpInt, int32_t, (EuObj * obj, int32_t first, int32_t last))                                 \
    X(LoadInterpReal, int32_t, (EuObj * obj, double first, double last, uint32_t mode))                   \
    X(LoadValueInt, int32_t, (EuObj * obj, uint32_t step, int32_t value))                                 \
    X(LoadValueTexts, int32_t, (EuObj * obj, uint32_t step, const char* s, const char* m, const char* l)) \
    X(GetCurrentValue, int32_t, (EuObj * primitive, double* value))                                       \
    X(GetValueAt, int32_t, (EuObj * primitive, uint32_t index, double* value))                            \
    X(SetAlternateTable, int32_t, (EuObj * primitive, EuObj * table))                                     \
    X(SetSwitchMode, int32_t, (EuObj * primitive, uint32_t mode))                                         \
    X(SetUserData, int32_t, (EuObj * control, int32_t data, void* ptr))                                   \
    X(SetFormat, int32_t, (EuObj * meter, uint32_t format, const uint32_t* list10))                       \
    X(PushBack, int32_t, (EuObj * array, EuObj * member, uint32_t * index))                               \
    X(AddTable, int32_t, (const char* name, EuObj* table))                                                \
    X(RemoveTable, int32_t, (const char* name))                                                           \
    X(GetTableByName, void*, (const char* name))                                                          \
    X(WriterOpen, EuObj*, (EuObj * node, int32_t flag))                                                   \
    X(WriterFocus, int32_t, (EuObj * writer, EuObj * meter, uint32_t handle, uint32_t format))            \
    X(WriterLeg, int32_t, (EuObj * writer, uint32_t leg, uint32_t param, double value))                   \
    X(WriterMeter, int32_t, (EuObj * writer, uint32_t param, double value))                               \
    X(WriterClose, void, (EuObj * writer))                                                                \
    X(RemoveMember, int32_t, (EuObj * array, uint32_t member_id))                                         \
    X(SetCurrentValue, int32_t, (EuObj * primitive, double value))                                        \
    X(SetCurrentIndex, int32_t, (EuObj * primitive, uint32_t index))                                      \
    X(ResetPrimitive, int32_t, (EuObj * primitive))                                                       \
    X(ChangeText, int32_t, (EuObj * primitive, const char* text, uint32_t index))                         \
    X(GetValueTableSize, uint32_t, (EuObj * obj))                                                         \
    X(SetRingOverride, int32_t, (EuObj * primitive, int32_t on))                                          \
    X(SetRingMode, int32_t, (EuObj * primitive, uint32_t mode))                                           \
    X(SetPointStyle, int32_t, (EuObj * primitive, uint32_t colour, uint32_t style))                       \
    X(DrawPoint, int32_t, (EuObj * primitive, double x, double y))

/* Exported names are "EuCon2_" followed by the entry's name. */
#define EU_CON_DECLARE_ENTRY(name, ret, args) typedef ret(*tEuCon2_##name) args;
/* Expands to typedefs named tEuCon2_ plus the entry name; for example, tEuCon2_Create points to a
   function that takes a kind and a user pointer and returns EuObj*. */
EU_CON_ENTRY_POINTS(EU_CON_DECLARE_ENTRY)
#undef EU_CON_DECLARE_ENTRY

#ifdef __cplusplus
}
#endif
