// Owns the canyon's loaded data and its waterfall sequence.
#include "game/worlds/canyon.h"

#include <cstdio>

#include "game/worlds/texture_sequence.h"
#include "game/worlds/world_loading.h"

namespace {
struct Canyon {
    Sequence *waterfall = nullptr;
};
Canyon g_canyon;
} // namespace

void LoadCanyon()
{
    EnterDataDirectory("..\\canyon", "LoadCanyon");
    printf("INIT CANYON-----------------------------------------------------\n");
    Issue("import file=canter.flt name=CANTER structure=on geometry=on");
    Issue("import file=canyon.flt name=CANYON structure=on");
    Issue("import file=lights.flt name=LIGHTS");
    Issue("import file=f22.flt name=F22");
    // The closing parenthesis is missing in this request as it has always
    // been issued; the command language refuses it with its syntax message.
    Issue("import file=helo.gvm name=HELO scale=(6.0, 6.0, 6.0");
    g_canyon.waterfall = SequenceLoad("FAL000", "FAL000.3df", 8);
    SequencePlay(g_canyon.waterfall, 1);
}

void UnloadCanyon()
{
    // "F22" frees the first definition of that name, the common one: the
    // canyon's copy (the same model, scale 1) serves the other worlds from
    // then on.
    static const char *const kDefinitions[] = {"CANTER", "CANYON", "LIGHTS", "F22", "HELO"};
    FreeDefinitions(kDefinitions);
    SequenceFree(g_canyon.waterfall);
    g_canyon.waterfall = nullptr;
}
