/*
 * Sets two options of the C library's allocator for the whole process.
 */
#include "platform/core/processpolicy.h"

#include "platform/core/secret.h"

#include <malloc.h>

void SetProcessPolicy() {
    WipeFreedMemory();
    mallopt(M_ARENA_MAX, 1);
}
