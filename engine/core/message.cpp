/*
 * Keeps one process-wide message state, a severity threshold and default flags read lazily from
 * the settings, and prints messages against it. G_msg and the two inquiry functions initialise the
 * state on first use, so the settings are read once unless G_msg_init_from_env is called again.
 * The parsers turn names such as "G_MSG_SEV_WARNING" or "FORCE|SUPPRESS_PREFIX" into values.
 * GVI_refuse gives callers a detail message plus -1 to return.
 */
#include "engine/core/message.h"

#include <cstdarg>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "engine/core/settings.h"

namespace {

struct MessageState {
    bool initialised = false;
    int threshold = G_MSG_SEV_INFO;
    int flags = G_MSG_FLAG_NONE;
};
MessageState g_msg;

struct NamedValue {
    const char *name;
    int value;
};

const NamedValue kSeverities[] = {
    {"NONE", 0}, {"DETAIL", 1}, {"INFO_DETAIL", 1}, {"INFO", 2},
    {"INFO_BRIEF", 3}, {"WARNING", 4}, {"ERROR", 5}, {"FATAL", 6},
};
const NamedValue kFlags[] = {
    {"NONE", 0}, {"SUPPRESS_INTRO", 1}, {"SUPPRESS_INTRODUCTION", 1},
    {"SUPPRESS_PREFIX", 2}, {"FORCE", 4},
};

// Strips the first matching prefix (without regard to case).
const char *strip_prefix(const char *text, std::initializer_list<const char *> prefixes)
{
    // Only the first matching prefix is stripped; matching ignores case.
    for (const char *p : prefixes) {
        size_t n = strlen(p);
        if (strncasecmp(text, p, n) == 0) return text + n;
    }
    return text;
}

int lookup(const char *word, size_t len, const NamedValue *table, size_t count, int *out)
{
    for (size_t i = 0; i < count; i++) {
        // Equal length is required, so a shortened name such as "WARN" does not match "WARNING".
        if (strlen(table[i].name) == len && strncasecmp(word, table[i].name, len) == 0) {
            *out = table[i].value;
            return 0;
        }
    }
    return -1;
}

const char *intro_for(int severity)
{
    switch (severity) {
    case G_MSG_SEV_WARNING: return "Warning: ";
    case G_MSG_SEV_ERROR: return "Error: ";
    case G_MSG_SEV_FATAL: return "Fatal: ";
    default: return "";
    }
}

} // namespace

int G_msg_parse_severity(const char *text, int *severity)
{
    const char *word = strip_prefix(text, {"G_MSG_SEV_", "MSG_SEV_", "SEV_"});
    return lookup(word, strlen(word), kSeverities, std::size(kSeverities), severity);
}

int G_msg_parse_flags(const char *text, int *flags)
{
    // Several flags may be combined with '|', ',', '+' or blanks.
    int result = 0;
    const char *p = text;
    while (*p) {
        // Any run of separators is skipped; empty or separator-only text yields 0 and succeeds.
        size_t skip = strspn(p, "|,+ \t");
        p += skip;
        if (!*p) break;
        size_t len = strcspn(p, "|,+ \t");
        std::string one(p, len);
        const char *word = strip_prefix(one.c_str(), {"G_MSG_FLAG_", "MSG_FLAG_", "FLAG_"});
        int value;
        // An unknown word fails the whole parse and leaves *flags untouched.
        if (lookup(word, strlen(word), kFlags, std::size(kFlags), &value) != 0) return -1;
        result |= value;
        p += len;
    }
    *flags = result;
    return 0;
}

void G_msg_init_from_env()
{
    // The flag is set first and the defaults restored, so calling this again rereads the settings
    // from scratch.
    g_msg.initialised = true;
    g_msg.threshold = G_MSG_SEV_INFO;
    g_msg.flags = G_MSG_FLAG_NONE;
    if (const char *v = GV_setting_text(GVS_MSG_VERBOSITY)) {
        if (*v == '\0') {
            // A set but empty verbosity setting means the most detailed output.
            g_msg.threshold = G_MSG_SEV_DETAIL;
        } else if (G_msg_parse_severity(v, &g_msg.threshold) != 0) {
            fprintf(stderr, "Unrecognized value for environment variable: %s = %s\n",
                    "G_ENV_MSG_VERBOSITY", v);
            g_msg.threshold = G_MSG_SEV_INFO;
        }
    }
    if (const char *v = GV_setting_text(GVS_MSG_FLAGS)) {
        if (G_msg_parse_flags(v, &g_msg.flags) != 0) {
            fprintf(stderr, "Unrecognized value for environment variable: %s = %s\n",
                    "G_ENV_MSG_FLAGS", v);
            g_msg.flags = G_MSG_FLAG_NONE;
        }
    }
}

int G_msg_inq_threshold()
{
    if (!g_msg.initialised) G_msg_init_from_env();
    return g_msg.threshold;
}

int G_msg_inq_flags()
{
    if (!g_msg.initialised) G_msg_init_from_env();
    return g_msg.flags;
}

int G_msg(FILE *stream, int severity, int flags, const char *format, ...)
{
    if (!g_msg.initialised) G_msg_init_from_env();
    int all = flags | g_msg.flags;
    // FORCE in either the call's flags or the default flags bypasses the threshold. A filtered
    // message returns 0 and a printed one returns 1.
    if (!(all & G_MSG_FLAG_FORCE) && severity < g_msg.threshold) return 0;

    char stack_buf[1024];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(stack_buf, sizeof stack_buf, format, ap);
    va_end(ap);
    std::string heap_buf;
    const char *text = stack_buf;
    // vsnprintf reports the full length even when truncated. The second pass formats into a buffer
    // of n + 1 bytes, and va_start is needed again because the first pass consumed the arguments.
    if (n >= (int)sizeof stack_buf) {
        heap_buf.resize(n + 1);
        va_start(ap, format);
        vsnprintf(heap_buf.data(), n + 1, format, ap);
        va_end(ap);
        text = heap_buf.c_str();
    }

    const char *intro = (all & G_MSG_FLAG_SUPPRESS_INTRO) ? "" : intro_for(severity);
    bool prefix = !(all & G_MSG_FLAG_SUPPRESS_PREFIX);
    // Every line of the message carries the prefix; the intro only the first.
    bool first = true;
    const char *line = text;
    // Each line keeps its own newline. "a\nb\n" as a warning prints the prefix, "Warning: " and
    // "a", then the prefix and "b". An empty message prints nothing at all.
    while (*line) {
        const char *end = strchr(line, '\n');
        size_t len = end ? (size_t)(end - line + 1) : strlen(line);
        if (prefix) fprintf(stream, "%s: ", G_ENGINE_NAME);
        if (first) fputs(intro, stream);
        fwrite(line, 1, len, stream);
        line += len;
        first = false;
    }
    return 1;
}

int GVI_refuse(const char *operation, const char *why)
{
    // DETAIL lies below the default INFO threshold, so these messages appear only when the
    // verbosity is lowered.
    G_msg(stderr, G_MSG_SEV_DETAIL, 0, "%s: %s\n", operation, why);
    return -1;
}
