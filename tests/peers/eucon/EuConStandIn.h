#pragma once
/* The test side of the stand-in EuCon client library: what a test finds with dlsym in the
 * library it points VELMAR_EUCON_LIBRARY at. Events are injected from the library's own thread;
 * EuStandIn_Flush waits until every injected event has been delivered or dropped. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The result the next EuCon2_Initialize returns. */
typedef void (*tEuStandIn_SetInitResult)(int32_t result);
/* The published tree as text (registered node, processors, controls, primitives, tables). The
 * text stays valid until the next call. */
typedef const char* (*tEuStandIn_Dump)(void);
/* Every call that changes the tree or writes meters, one line each, since the last clear. */
typedef const char* (*tEuStandIn_Log)(void);
typedef void (*tEuStandIn_ClearLog)(void);
/* Event 43 on the control with this id of the registered processor with this persistence ID
 * (or "ch:N": the processor whose attribute 47 is N; "aK=V": the first whose attribute K is V)
 * (member: the member id inside an array control, as PushBack handed it out, or 0xFFFFFFFF),
 * after the primitive's current value becomes that of value_index (a primitive without a value
 * table reports the value index itself). Member ids count up per array and are not reused after
 * a removal. */
typedef int32_t (*tEuStandIn_Inject)(const char* processor, uint32_t control_id, uint32_t member,
                                     uint32_t primitive, uint16_t value_index);
/* Event 65 to the registered node: meters with these user data numbers become hidden, those
 * with the second numbers visible with the formats given (0: the meter's own format). */
typedef int32_t (*tEuStandIn_Visibility)(const int32_t* hidden, uint32_t nHidden, const int32_t* shown,
                                         const uint32_t* formats, uint32_t nShown);
typedef void (*tEuStandIn_Flush)(void);
/* Callbacks delivered so far (both kinds). */
typedef uint64_t (*tEuStandIn_Delivered)(void);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
extern "C" {
#endif
/* One step of a registered table: "value|short|medium|long" (value printed with %g); empty for
 * no such table or step. Valid until the next call. */
typedef const char* (*tEuStandIn_TableStep)(const char* name, uint32_t step);
/* One published control (member as for EuStandIn_Inject) in the form of the tree dump; empty
 * when it is not on the surface. Valid until the next call. */
typedef const char* (*tEuStandIn_DumpControl)(const char* processor, uint32_t control_id, uint32_t member);
/* The current value of one primitive of a published control; 0 when found. */
typedef int32_t (*tEuStandIn_Current)(const char* processor, uint32_t control_id, uint32_t member,
                                      uint32_t primitive, double* value);
#ifdef __cplusplus
}
#endif
