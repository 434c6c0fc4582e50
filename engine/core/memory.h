// Engine allocation: never returns null. On failure a fatal message goes to
// the error stream and the process exits with status 1.
#pragma once
#include <cstddef>

void *G_malloc(size_t bytes);
void *G_calloc(size_t count, size_t size);
void *G_realloc(void *ptr, size_t bytes);
void G_free(void *ptr);
// A copy of a zero-terminated string in G_malloc memory.
char *G_strdup(const char *text);
