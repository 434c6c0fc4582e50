// Owns the water world's loaded data.
#include "game/worlds/water.h"

#include <cstdio>
#include <string>
#include <vector>

#include "game/worlds/world_loading.h"

namespace {
constexpr int kCorals = 8;
constexpr int kSharks = 15;

std::vector<std::string> numbered(const char *format, int count)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; i++) {
        char name[16];
        snprintf(name, sizeof name, format, i);
        names.push_back(name);
    }
    return names;
}
} // namespace

void LoadWater()
{
    EnterDataDirectory("..\\water", "LoadWater");
    printf("INIT WATER-----------------------------------------------------\n");
    Issue("import file=watflr.flt name=WATFLR structure=on geometry=on lighting=off shading=on");
    Issue("import file=water.flt name=WATER structure=on");
    Issue("import file=water2.flt name=WATER2 structure=on");
    Issue("import file=water3.flt name=WATER3 structure=on");
    Issue("import file=water4.flt name=WATER4 structure=on");
    Issue("import file=water5.flt name=WATER5 structure=on");
    Issue("import file=wattop.flt name=WATTOP structure=on");
    Issue("import file=water8.flt name=WATER8 structure=on");
    Issue("import file=water9.flt name=WATER9 structure=on");
    char command[160];
    for (int i = 1; i <= kCorals; i++) {
        snprintf(command, sizeof command, "import file=coral%02d.flt name=CORAL%02d", i, i);
        Issue(command);
    }
    for (int i = 1; i <= kSharks; i++) {
        snprintf(command, sizeof command, "import file=shark%03d.flt name=SHARK%03d position=(-98155, 5200, -2362)",
                 i, i);
        Issue(command);
    }
}

void UnloadWater()
{
    std::vector<std::string> names = {"WATFLR", "WATER", "WATER2", "WATER3", "WATER4",
                                      "WATER5", "WATTOP", "WATER8", "WATER9"};
    for (const std::string &n : numbered("CORAL%02d", kCorals)) names.push_back(n);
    for (const std::string &n : numbered("SHARK%03d", kSharks)) names.push_back(n);
    std::vector<const char *> pointers;
    for (const std::string &n : names) pointers.push_back(n.c_str());
    FreeDefinitions(pointers.data(), (int)pointers.size());
}
