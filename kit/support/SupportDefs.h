// Basic types of the platform: fixed-width integers, status codes, time and identifiers.
#ifndef _SUPPORT_DEFS_H
#define _SUPPORT_DEFS_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <Errors.h>

// Gives fixed-width integers their short platform names and builds the status, time and identifier
// types on them, so those are plain integers the compiler does not tell apart.
typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef volatile int8 vint8;
typedef volatile int32 vint32;
typedef volatile int64 vint64;

typedef unsigned char uchar;
typedef unsigned short unichar;

typedef int32 status_t;
typedef int64 bigtime_t;
typedef uint32 type_code;
typedef uint32 perform_code;

typedef int32 thread_id;
typedef int32 team_id;
typedef int32 image_id;
typedef int32 sem_id;
typedef int32 port_id;
typedef int32 area_id;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// The largest bigtime_t; adding a positive time to it overflows.
#define B_INFINITE_TIMEOUT INT64_MAX

// Evaluates the chosen argument twice, so pass expressions without side effects.
#define min_c(a, b) ((a) > (b) ? (b) : (a))
#define max_c(a, b) ((a) > (b) ? (a) : (b))

#endif
