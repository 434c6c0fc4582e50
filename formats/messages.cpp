/*
 * Formats diagnostics printf-style and appends each one to a message list. Also tests whether any
 * message in a list contains a given piece of text.
 */
#include "formats/messages.h"

#include <cstdarg>
#include <cstdio>

void fmt_message(FmtMessages *list, int severity, const char *format, ...)
{
    if (!list) return;
    char small[256];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) return;
    std::string text;
    // vsnprintf returns the full length it needs. If that does not fit in 256 bytes, the arguments
    // are formatted again into a buffer of n + 1 (room for the terminator), which is then trimmed
    // to n.
    if (n < (int)sizeof small) {
        text.assign(small, n);
    } else {
        text.resize(n + 1);
        va_start(args, format);
        vsnprintf(text.data(), text.size(), format, args);
        va_end(args);
        text.resize(n);
    }
    list->push_back({severity, std::move(text)});
}

bool fmt_messages_contain(const FmtMessages &list, const std::string &part)
{
    for (const FmtMessage &m : list)
        if (m.text.find(part) != std::string::npos) return true;
    return false;
}
