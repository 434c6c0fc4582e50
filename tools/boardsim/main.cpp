// boardsim: an arcade I/O board on a pseudo-terminal. It prints the path of
// its line (give it to the game as VOLO_COM1, with GCI_GAMEFRAME set and
// "-gci"), answers the game's open as a board with the given firmware, and
// sends its inputs as reports; a script changes them.
//
//   boardsim [--firmware TEXT] [--silent] [--rate HZ] [--script FILE|-] [--link PATH]
//     --firmware TEXT  the version the board answers with ("Version 0.93")
//     --silent         a board that answers nothing
//     --rate HZ        reports a second once the game started them (60);
//                      0: a report only when the inputs change
//     --script FILE    commands, one a line; "-" reads them as they are typed
//     --link PATH      also make PATH a symbolic link to the line
//
// Script lines are the simulator's commands (devices/board_simulator.h):
// "stick X Y", "throttle V", "centre", "press FIELD", "release FIELD",
// "start", "coin [N]", "byte I V", "burst N", "raw HEX...", "close"; and
// "wait MS" (pause the script), "quit". Blank lines and lines beginning
// with "#" are skipped. At the end of the script the board goes on sending
// its last state until SIGINT or SIGTERM.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#include "devices/board_simulator.h"

namespace {

volatile sig_atomic_t g_stop = 0;

void on_signal(int) { g_stop = 1; }

void print_log(const std::string &line, void *) { printf("boardsim: %s\n", line.c_str()); }

int usage()
{
    fprintf(stderr, "usage: boardsim [--firmware TEXT] [--silent] [--rate HZ] [--script FILE|-] [--link PATH]\n");
    return 2;
}

bool parse_rate(const char *text, int *rate)
{
    char *end = nullptr;
    long v = strtol(text, &end, 10);
    if (end == text || *end || v < 0 || v > 10000) return false;
    *rate = (int)v;
    return true;
}

// Waits `ms`, or less when a signal asks to stop or the line has closed.
void pause_script(long ms, BoardSimulator &sim)
{
    for (long waited = 0; waited < ms && !g_stop && sim.running(); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10L, ms - waited)));
}

// Runs the script's lines; returns false on "quit".
bool run_script(FILE *in, BoardSimulator &sim)
{
    char *line = nullptr;
    size_t size = 0;
    int number = 0;
    bool go_on = true;
    while (go_on && !g_stop && sim.running() && getline(&line, &size, in) >= 0) {
        number++;
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#') continue;
        text = text.substr(first);
        long ms = 0;
        char extra = 0;
        if (sscanf(text.c_str(), "wait %ld %c", &ms, &extra) == 1 && ms >= 0) {
            pause_script(ms, sim);
        } else if (text == "quit") {
            go_on = false;
        } else {
            std::string why;
            if (sim.apply(text, &why) != 0) fprintf(stderr, "boardsim: line %d: %s\n", number, why.c_str());
        }
    }
    free(line);
    return go_on;
}

} // namespace

int main(int argc, char **argv)
{
    BoardSimSettings settings;
    std::string script, link;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool has_value = i + 1 < argc;
        if (a == "--silent") settings.answers = false;
        else if (a == "--firmware" && has_value) settings.firmware = argv[++i];
        else if (a == "--rate" && has_value && parse_rate(argv[i + 1], &settings.rate)) i++;
        else if (a == "--script" && has_value) script = argv[++i];
        else if (a == "--link" && has_value) link = argv[++i];
        else return usage();
    }
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    FILE *in = nullptr;
    if (script == "-") in = stdin;
    else if (!script.empty() && !(in = fopen(script.c_str(), "r"))) {
        fprintf(stderr, "boardsim: cannot open %s: %s\n", script.c_str(), strerror(errno));
        return 1;
    }

    BoardSimulator sim;
    if (sim.open(settings) != 0) {
        fprintf(stderr, "boardsim: %s\n", sim.error().c_str());
        return 1;
    }
    if (!link.empty()) {
        unlink(link.c_str());
        if (symlink(sim.path().c_str(), link.c_str()) != 0) {
            fprintf(stderr, "boardsim: cannot link %s: %s\n", link.c_str(), strerror(errno));
            return 1;
        }
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    printf("boardsim: board on %s, 19200 baud 8N1, firmware \"%s\"%s\n", sim.path().c_str(),
           settings.firmware.c_str(), settings.answers ? "" : ", answering nothing");
    sim.set_log(print_log, nullptr);
    sim.start();

    bool go_on = in ? run_script(in, sim) : true;
    while (go_on && !g_stop && sim.running()) pause_script(100, sim);
    sim.stop();
    BoardSimulator::Counts c = sim.counts();
    printf("boardsim: %ld reports sent, %ld dropped\n", c.reports, c.dropped);
    if (in && in != stdin) fclose(in);
    if (!link.empty()) unlink(link.c_str());
    return 0;
}
