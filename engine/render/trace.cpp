/*
 * Holds the trace level taken from the GVS_SGL_TRACE setting and prints each message as one
 * error-stream line.
 */
#include "engine/render/trace.h"

#include <cstdarg>
#include <cstdio>

#include "engine/core/settings.h"

int GVL_trace_level = 0;

void GVL_trace_init_from_env() { GVL_trace_level = GV_setting_int(GVS_SGL_TRACE); }

void GVL_trace(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    vfprintf(stderr, format, ap);
    va_end(ap);
    fputc('\n', stderr);
}
