// motionsim: a motion platform on a pseudo-terminal. It prints the path of
// its line, for the game's VOLO_COMn, then one line per message with the
// pitch, heading and roll the platform would move to, and flags what a
// platform could not read: stray bytes, and messages cut short.
//
//   motionsim [--count N] [--idle MS] [--link PATH]
//     --count N   stop after N messages (default: run until SIGINT/SIGTERM)
//     --idle MS   a message unfinished after MS ms of silence is cut (100)
//     --link PATH also make PATH a symbolic link to the line
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "devices/motion_message.h"
#include "platform/pseudo_terminal.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

struct Simulator {
    long messages = 0;
    long malformed = 0;
};

volatile sig_atomic_t g_stop = 0;

void on_signal(int) { g_stop = 1; }

void print_event(const MotionStreamEvent &e, void *context)
{
    Simulator &sim = *static_cast<Simulator *>(context);
    switch (e.kind) {
    case MotionStreamEvent::kMessage:
        sim.messages++;
        printf("message %ld: pitch %+.5f heading %+.5f roll %+.5f rad (%+.1f %+.1f %+.1f deg; codes %04X %04X "
               "%04X)\n",
               sim.messages, e.angles.pitch, e.angles.heading, e.angles.roll, e.angles.pitch * kDegreesPerRadian,
               e.angles.heading * kDegreesPerRadian, e.angles.roll * kDegreesPerRadian, e.codes[0], e.codes[1],
               e.codes[2]);
        break;
    case MotionStreamEvent::kStrayBytes:
        sim.malformed++;
        printf("malformed: %zu stray byte%s without the magic \"JESL\"\n", e.count, e.count == 1 ? "" : "s");
        break;
    case MotionStreamEvent::kCutMessage:
        sim.malformed++;
        printf("malformed: a message cut short (%zu of %zu bytes)\n", e.count, kMotionMessageSize);
        break;
    }
}

int usage()
{
    fprintf(stderr, "usage: motionsim [--count N] [--idle MS] [--link PATH]\n");
    return 2;
}

bool parse_number(const char *text, long *value)
{
    char *end = nullptr;
    *value = strtol(text, &end, 10);
    return end != text && *end == 0 && *value > 0;
}

} // namespace

int main(int argc, char **argv)
{
    long count = 0, idle_ms = 100;
    std::string link;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        if (a == "--count" && parse_number(argv[i + 1], &count)) i++;
        else if (a == "--idle" && parse_number(argv[i + 1], &idle_ms)) i++;
        else if (a == "--link") link = argv[++i];
        else return usage();
    }
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    GVP_PseudoTerminal line;
    if (line.open() != 0) {
        fprintf(stderr, "motionsim: %s\n", line.error().c_str());
        return 1;
    }
    if (!link.empty()) {
        unlink(link.c_str());
        if (symlink(line.path().c_str(), link.c_str()) != 0) {
            fprintf(stderr, "motionsim: cannot link %s: %s\n", link.c_str(), strerror(errno));
            return 1;
        }
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    printf("motionsim: motion platform on %s, 19200 baud 8N1\n", line.path().c_str());

    Simulator sim;
    MotionStreamDecoder decoder;
    uint8_t buffer[512];
    while (!g_stop && (count == 0 || sim.messages < count)) {
        int n = line.read(buffer, (int)idle_ms);
        if (n < 0) {
            fprintf(stderr, "motionsim: %s\n", line.error().c_str());
            break;
        }
        if (n == 0) decoder.idle(print_event, &sim);
        else decoder.feed({buffer, (size_t)n}, print_event, &sim);
    }
    decoder.idle(print_event, &sim);
    printf("motionsim: %ld messages, %ld malformed\n", sim.messages, sim.malformed);
    if (!link.empty()) unlink(link.c_str());
    return 0;
}
