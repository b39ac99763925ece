// Debugging helpers of the platform: ASSERT and debugger().
#ifndef _DEBUG_H
#define _DEBUG_H

#include <assert.h>
#include <stdio.h>

#define ASSERT(e) assert(e)
#define PRINT(args) ((void)0)

void debugger(const char* message);

#endif
