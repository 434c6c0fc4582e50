/*
 * Turns a script file into frame-sorted events. Lines are read with a length cap, and blank and
 * comment lines are dropped. Every other line becomes one event, and unreadable lines are reported
 * with their number and skipped. The event count is capped, and a stable sort by frame keeps lines
 * of one frame in file order.
 */
#include "engine/run/input_script.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

bool parse_line(const std::string &line, GVI_ScriptEvent *ev)
{
    std::istringstream in(line);
    std::string kind;
    if (!(in >> ev->frame >> kind) || ev->frame < 1) return false;
    // Fields are zeroed so every event kind leaves all fields defined.
    ev->a = ev->b = ev->c = 0;
    ev->x = ev->y = 0.0f;
    if (kind == "key") {
        ev->kind = GVI_ScriptEvent::KEY;
        if (!(in >> ev->a >> ev->b)) return false;
    } else if (kind == "vk") {
        ev->kind = GVI_ScriptEvent::VK;
        if (!(in >> ev->a >> ev->b)) return false;
        std::string ext;
        // An optional fourth word must be exactly ext.
        if (in >> ext) {
            if (ext != "ext") return false;
            ev->c = 1;
        }
    } else if (kind == "char") {
        ev->kind = GVI_ScriptEvent::CHAR;
        std::string c;
        if (!(in >> c)) return false;
        // A single character is taken as itself, so 7 gives 55; codes below ten need two
        // characters, such as 07.
        if (c.size() == 1) {
            ev->a = (unsigned char)c[0];
        } else {
            size_t used = 0;
            try { ev->a = std::stoi(c, &used); } catch (...) { return false; }
            // The whole word must be the number, so 65x is refused.
            if (used != c.size() || ev->a < 0 || ev->a > 255) return false;
        }
    } else if (kind == "pointer") {
        ev->kind = GVI_ScriptEvent::POINTER;
        if (!(in >> ev->x >> ev->y)) return false;
    } else if (kind == "joyaxis") {
        ev->kind = GVI_ScriptEvent::JOY_AXIS;
        if (!(in >> ev->a >> ev->b)) return false;
    } else if (kind == "joybutton") {
        ev->kind = GVI_ScriptEvent::JOY_BUTTON;
        if (!(in >> ev->a >> ev->b)) return false;
    } else {
        return false;
    }
    std::string extra;
    // Any word left over makes the line unreadable.
    return !(in >> extra);
}

// Reads one line of at most GVI_SCRIPT_MAX_LINE characters into `line`; a
// longer one is consumed and reported as too long. False at the end.
bool next_line(FILE *in, std::string &line, bool *too_long)
{
    line.clear();
    *too_long = false;
    int c;
    bool any = false;
    while ((c = getc(in)) != EOF) {
        any = true;
        if (c == '\n') return true;
        // A long line keeps its first characters but is read to its newline, so the next line
        // starts in step.
        if (line.size() < GVI_SCRIPT_MAX_LINE) line.push_back((char)c);
        else *too_long = true;
    }
    // A last line with no newline still counts.
    return any;
}

} // namespace

std::vector<GVI_ScriptEvent> GVI_input_script_read(FILE *in, const char *name)
{
    std::vector<GVI_ScriptEvent> events;
    std::string line;
    bool too_long;
    int number = 0;
    while (next_line(in, line, &too_long)) {
        // Every line is counted, skipped ones too, so reported numbers match the file.
        number++;
        if (too_long) {
            fprintf(stderr, "%s:%d: input line longer than %zu characters, skipped\n", name, number,
                    GVI_SCRIPT_MAX_LINE);
            continue;
        }
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        GVI_ScriptEvent ev;
        if (!parse_line(line, &ev)) {
            fprintf(stderr, "%s:%d: cannot read input line: %s\n", name, number, line.c_str());
            continue;
        }
        // This is checked after parsing, so reading stops only when one more valid event would
        // pass the cap.
        if (events.size() == GVI_SCRIPT_MAX_EVENTS) {
            fprintf(stderr, "%s:%d: more than %zu events; the rest of the script is ignored\n", name, number,
                    GVI_SCRIPT_MAX_EVENTS);
            break;
        }
        events.push_back(ev);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const GVI_ScriptEvent &l, const GVI_ScriptEvent &r) { return l.frame < r.frame; });
    return events;
}
