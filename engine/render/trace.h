// Call tracer of the render layer: with GV_ENV_SGL_TRACE at 1 or more every
// traced call prints its name and arguments on the error stream first.
#pragma once

extern int GVL_trace_level;
void GVL_trace_init_from_env();
void GVL_trace(const char *format, ...) __attribute__((format(printf, 1, 2)));

#define GVL_TRACE(...) \
    do { if (GVL_trace_level > 0) GVL_trace(__VA_ARGS__); } while (0)
