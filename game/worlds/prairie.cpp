// Owns the prairie's loaded data and its sequences.
#include "game/worlds/prairie.h"

#include <cstdio>

#include "game/shell/game_state.h"
#include "game/worlds/texture_bank.h"
#include "game/worlds/texture_sequence.h"
#include "game/worlds/world_loading.h"

namespace {

struct Prairie {
    Sequence *hey = nullptr;        // the dancing figure in the town
    Sequence *lake = nullptr;
    Sequence *billboard = nullptr;  // by the billboard option, or none
    Sequence *marker = nullptr;     // the bands around the buoys
};
Prairie g_prairie;

// The billboard sequences by the billboard option (1 to 4).
struct BillboardSpec {
    const char *texture;
    const char *firstFile;
    int frames;  // 0: the count given with the option
};
constexpr BillboardSpec kBillboards[4] = {
    {"INT000", "BIL000.3df", 60},
    {"INT000", "INT000.3df", 445},
    {"INT000", "MMX000.3df", 476},
    {"IGNITE", "IGN000.3df", 0},
};

Sequence *load_billboard()
{
    int b = game.options.billboard;
    if (b < 1 || b > 4) return nullptr;
    const BillboardSpec &spec = kBillboards[b - 1];
    int frames = spec.frames ? spec.frames : game.options.billboardFrames;
    return SequenceLoad(spec.texture, spec.firstFile, frames);
}

} // namespace

void LoadPrairie()
{
    EnterDataDirectory("..\\prairie", "LoadPrairie");
    printf("INIT PRAIRIE-----------------------------------------------------\n");
    LoadTextureBank("prairie.t97");
    Issue("import file=prater.flt name=PRATER structure=on geometry=on lighting=off shading=on");
    Issue("import file=t.flt name=T structure=on geometry=on");
    Issue("import file=trail.flt name=TRAILL structure=on geometry=on");
    Issue("import file=lake.flt name=LAKE");
    Issue("import file=bldshad.flt name=BLDSHAD");
    Issue("import file=blimp.flt name=BLIMP scale=(1.5, 1.5, 1.5)");
    Issue("import file=tower.flt name=TOWER");
    Issue("import file=tree.flt name=TREE");
    Issue("import file=treeshad.flt name=TREESHAD");
    Issue("import file=tree015a.flt name=TREE015A");
    Issue("import file=tree009b.flt name=TREE009B");
    Issue("import file=radio.flt name=RADIO structure=on scale=(0.5, 0.5, 0.5)");
    Issue("import file=pratun.flt name=PRATUN structure=on geometry=on position=(0.0, -4000.0, 0.0)");
    g_prairie.hey = SequenceLoad("FIB000", "FIB000.3df", 85);
    g_prairie.lake = SequenceLoad("LAK000", "LAK000.3df", 19);
    SequencePlay(g_prairie.lake, 1);
    g_prairie.billboard = load_billboard();
    LoadBuoys();
}

void LoadBuoys()
{
    EnterDataDirectory("..\\junk", "LoadBuoys");
    Issue("import file=fuela.flt name=BOU structure=on scale=(0.2, 0.2, 0.2)");
    Issue("import file=slow.flt name=SLOW scale=(0.85, 0.80, 0.85)");
    g_prairie.marker = SequenceLoad("SLO000", "SLO000.3df", 8);
    EnterDataDirectory("..\\prairie", "LoadBuoys");
}

void UnloadPrairie()
{
    static const char *const kDefinitions[] = {"PRATER", "T",        "TRAILL",   "LAKE",     "BLDSHAD",
                                               "BLIMP",  "TOWER",    "TREE",     "TREESHAD", "TREE015A",
                                               "TREE009B", "RADIO",  "PRATUN"};
    FreeDefinitions(kDefinitions);
    // The lake's sequence goes too: every load makes a new one.
    for (Sequence **seq : {&g_prairie.hey, &g_prairie.billboard, &g_prairie.marker, &g_prairie.lake}) {
        SequenceFree(*seq);
        *seq = nullptr;
    }
}
