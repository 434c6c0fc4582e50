// The engine's message routine: severities, a threshold and flags read from
// G_ENV_MSG_VERBOSITY and G_ENV_MSG_FLAGS, and the "GV: " line prefix.
#pragma once
#include <cstdio>

enum G_MsgSeverity {
    G_MSG_SEV_NONE = 0,
    G_MSG_SEV_DETAIL = 1,
    G_MSG_SEV_INFO_DETAIL = 1,
    G_MSG_SEV_INFO = 2,
    G_MSG_SEV_INFO_BRIEF = 3,
    G_MSG_SEV_WARNING = 4,
    G_MSG_SEV_ERROR = 5,
    G_MSG_SEV_FATAL = 6,
};

enum G_MsgFlag {
    G_MSG_FLAG_NONE = 0,
    G_MSG_FLAG_SUPPRESS_INTRO = 1,
    G_MSG_FLAG_SUPPRESS_PREFIX = 2,
    G_MSG_FLAG_FORCE = 4,
};

// The engine's name, printed before every message line.
inline constexpr const char *G_ENGINE_NAME = "GV";

// Prints a message when its severity reaches the threshold (or FORCE is set in
// the call's or the environment's flags). Returns 1 when printed, else 0.
int G_msg(FILE *stream, int severity, int flags, const char *format, ...)
    __attribute__((format(printf, 4, 5)));

// Takes the threshold and flags from the settings G_ENV_MSG_VERBOSITY and
// G_ENV_MSG_FLAGS. Called when the settings are read; the first message
// takes them if nobody did.
void G_msg_init_from_env();

// Parse a severity or flag name ("WARNING", "G_MSG_SEV_WARNING", "sev_info",
// "SUPPRESS_PREFIX|FORCE", ...). Return 0, or -1 when a name is unknown.
int G_msg_parse_severity(const char *text, int *severity);
int G_msg_parse_flags(const char *text, int *flags);

// Current threshold and flags.
int G_msg_inq_threshold();
int G_msg_inq_flags();

// A public operation that refuses what it was given says why in one line at
// DETAIL severity ("GV: GV_chn_set_near: distance is not above 0") and
// returns -1, its result.
int GVI_refuse(const char *operation, const char *why);
