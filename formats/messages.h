// Diagnostics of the byte-level codecs. A reader never prints: it appends
// complete lines (with their newline) to a list, so that the engine's readers
// can print them through the engine's message routine at the given severity
// and the data generator can show them as it likes.
#pragma once
#include <string>
#include <vector>

// Severities use the engine's numbering (DETAIL 1, INFO 2, WARNING 4, ERROR 5).
enum FmtSeverity {
    FMT_DETAIL = 1,
    FMT_INFO = 2,
    FMT_WARNING = 4,
    FMT_ERROR = 5,
};

struct FmtMessage {
    int severity;
    std::string text;
    bool operator==(const FmtMessage &) const = default;
};

using FmtMessages = std::vector<FmtMessage>;

// Appends one formatted line; a null list discards it.
void fmt_message(FmtMessages *list, int severity, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// True when the list holds a message whose text contains `part`.
bool fmt_messages_contain(const FmtMessages &list, const std::string &part);
