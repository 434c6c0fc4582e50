/*
 * Wraps the C allocator so that any failure ends the process with a message. Zero-byte requests
 * are raised to one byte, so a null result always means failure.
 */
#include "engine/core/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
[[noreturn]] void fatal(const char *who, size_t bytes)
{
    fprintf(stderr, "%s: Fatal: failed to allocate %u bytes\n", who, (unsigned)bytes);
    fflush(stderr);
    exit(1);
}
} // namespace

void *G_malloc(size_t bytes)
{
    void *p = malloc(bytes ? bytes : 1);
    if (!p) fatal("G_malloc", bytes);
    return p;
}

void *G_calloc(size_t count, size_t size)
{
    size_t total = 0;
    // An overflowing count * size never reaches calloc and is reported as the largest size_t.
    bool overflow = __builtin_mul_overflow(count, size, &total);
    void *p = overflow ? nullptr : calloc(total ? count : 1, total ? size : 1);
    if (!p) fatal("G_calloc", overflow ? (size_t)-1 : total);
    return p;
}

void *G_realloc(void *ptr, size_t bytes)
{
    void *p = realloc(ptr, bytes ? bytes : 1);
    if (!p) fatal("G_malloc", bytes);
    return p;
}

void G_free(void *ptr) { free(ptr); }

char *G_strdup(const char *text)
{
    // text must not be null; the copy includes the terminating zero.
    size_t n = strlen(text) + 1;
    char *copy = (char *)G_malloc(n);
    memcpy(copy, text, n);
    return copy;
}
