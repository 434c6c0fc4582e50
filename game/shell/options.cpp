// Owns the option table and the usage text.
#include "game/shell/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/shell/game_state.h"

namespace {

// SetInt stores value into field, and SetViewAngle stores value as the view angle. Usage prints
// the usage text and exits. BillboardWithFrames stores value, then takes the next argument as the
// frame count.
enum class Effect { SetInt, SetViewAngle, Usage, BillboardWithFrames };

// field is a pointer to an int member of GameOptions. It is null for the effects that do not store
// through it.
struct OptionWord {
    const char *word;
    Effect effect;
    int GameOptions::*field;
    int value;
};

// Each word is compared whole, so "-3" and "-3dfx", or "-scr1/4" and "-scr1/16", never match each
// other. Words sharing a field overwrite one another, and the last one on the command line wins.
constexpr OptionWord kOptions[] = {
    {"p", Effect::SetInt, &GameOptions::world, kPrairie},
    {"t", Effect::SetInt, &GameOptions::world, kTunnel},
    {"c", Effect::SetInt, &GameOptions::world, kCanyon},
    {"w", Effect::SetInt, &GameOptions::world, kWater},
    {"h", Effect::SetInt, &GameOptions::world, kChicago},
    {"2", Effect::SetInt, &GameOptions::complexity, 2},
    {"3", Effect::SetInt, &GameOptions::complexity, 3},
    {"4", Effect::SetInt, &GameOptions::complexity, 4},
    {"5", Effect::SetInt, &GameOptions::complexity, 5},
    {"?", Effect::Usage, nullptr, 0},
    {"play", Effect::SetInt, &GameOptions::playNow, 1},
    {"cd", Effect::SetInt, &GameOptions::cdOn, 1},
    {"snd", Effect::SetInt, &GameOptions::soundOn, 1},
    {"buoy", Effect::SetInt, &GameOptions::buoysOn, 1},
    {"wide", Effect::SetViewAngle, nullptr, 50},
    {"center", Effect::SetInt, &GameOptions::screenRole, kScreenCentre},
    {"left", Effect::SetInt, &GameOptions::screenRole, kScreenLeft},
    {"right", Effect::SetInt, &GameOptions::screenRole, kScreenRight},
    {"animal", Effect::SetInt, &GameOptions::billboard, 1},
    {"intel", Effect::SetInt, &GameOptions::billboard, 2},
    {"mmx", Effect::SetInt, &GameOptions::billboard, 3},
    {"3dfx", Effect::BillboardWithFrames, &GameOptions::billboard, 4},
    {"ridoda", Effect::SetInt, &GameOptions::motionBase, 1},
    {"gci", Effect::SetInt, &GameOptions::inputDevice, kInputBoard},
    {"sbflip", Effect::SetInt, &GameOptions::spaceballFlip, 1},
    {"god", Effect::SetInt, &GameOptions::godMode, 1},
    {"sissy", Effect::SetInt, &GameOptions::sissyMode, 1},
    {"cinema", Effect::SetInt, &GameOptions::screenSize, 1},
    {"scr1/4", Effect::SetInt, &GameOptions::screenSize, 2},
    {"scr1/16", Effect::SetInt, &GameOptions::screenSize, 3},
    {"vcrp", Effect::SetInt, &GameOptions::vcrMode, 1},
    {"com1", Effect::SetInt, &GameOptions::motionPort, 0x3F8},
    {"com2", Effect::SetInt, &GameOptions::motionPort, 0x2F8},
    {"com3", Effect::SetInt, &GameOptions::motionPort, 0x3E8},
};

// "-ross" is listed but has no effect: the parser ignores it like any unknown word.
constexpr const char kUsage[] =
    " USAGE : volo [options]\n"
    "\t-p : force load of prairie alone\n"
    "\t-t : force load of tunnel alone\n"
    "\t-c : force load of canyon alone\n"
    "\t-w : force load of water alone\n"
    "\t-h : force load of chicago alone\n"
    "\t-2 : complexity level 2\n"
    "\t-3 : complexity level 3\n"
    "\t-4 : complexity level 4\n"
    "\t-5 : complexity level 5\n"
    "\t-? : help\n"
    "\t-buoy\t: buoys on\n"
    " \t-snd    : authorize sound\n"
    "\t-cd     : authorize cd music track 1\n"
    "\t-play   : force immediate start of playback\n"
    "\t-wide\t: force wide angle of view\n"
    "\t-center : 3 screen TCP center\n"
    "\t-left   : 3 screen TCP left\n"
    "\t-right  : 3 screen TCP right\n"
    "\t-mmx\t: play the Intel MMX bilboard\n"
    "\t-intel  : play the Intel Pentium bilboard\n"
    "\t-animal : play the animal bilboard\n"
    "\t-ridoda : motion base control for Ridoda Inc.\n"
    "\t-gci    : gci joystick control\n"
    "\t-sbflip : invert spaceball controls\n"
    "\t-god    : no damage\n"
    "\t-sissy  : no fighting\n"
    "\t-ross   : 3 screens identical views\n"
    "\t-cinema : cinemascope reduced screen height\n"
    "\t-scr1/4 : quareter screen\n"
    " \t-scr1/16: sixteenth screen\n"
    " \t-vcrp\t: mode vcr on\n"
    " \t-com1-3\t: select com port (motion base)\n";

// A signed decimal number as the C library reads one: leading blanks, a sign,
// digits up to the first other character; none gives 0. Out-of-range values
// are held at the int limits.
int decimal(const char *text)
{
    // strtol stops at the first non-digit and saturates at the long limits itself. The clamps then
    // hold the result to int where long is wider: "99999999999" gives 0x7fffffff.
    long v = strtol(text, nullptr, 10);
    if (v > 0x7fffffffL) return 0x7fffffff;
    if (v < -0x7fffffffL - 1) return -0x7fffffff - 1;
    return (int)v;
}

} // namespace

void PrintUsage()
{
    fputs(kUsage, stdout);
    fflush(stdout);
    // exit ends the process here, which is why the header marks PrintUsage as not returning.
    exit(0);
}

int ParseOptions(int argc, char **argv)
{
    GameOptions &o = game.options;
    // Sound and CD are switched off before the scan, so they are on only when "-snd" or "-cd" is
    // given. Every other field keeps the value it held before the call.
    o.soundOn = 0;
    o.cdOn = 0;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        // Null arguments and arguments without a leading dash are skipped. A lone "-" compares the
        // empty string and matches no word.
        if (!arg || arg[0] != '-') continue;
        for (const OptionWord &w : kOptions) {
            if (strcmp(arg + 1, w.word) != 0) continue;
            switch (w.effect) {
            case Effect::SetInt: o.*w.field = w.value; break;
            case Effect::SetViewAngle: o.viewAngle = (float)w.value; break;
            // PrintUsage never returns, so control cannot fall through into the next case.
            case Effect::Usage: PrintUsage();
            case Effect::BillboardWithFrames:
                o.*w.field = w.value;
                // The frame count follows; when "-3dfx" is last there is none.
                o.billboardFrames = i + 1 < argc ? decimal(argv[++i]) : 0;
                break;
            }
        }
    }
    // The result is always 0; a bad word is never reported.
    return 0;
}
