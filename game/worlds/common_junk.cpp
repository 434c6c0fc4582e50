// Owns the common load and the sequences it makes.
#include "game/worlds/common_junk.h"

#include <cstdio>

#include "game/flight/effects.h"
#include "game/shell/hall_of_fame.h"
#include "game/shell/overlay_text.h"
#include "game/worlds/texture_bank.h"
#include "game/worlds/texture_sequence.h"
#include "game/worlds/world_loading.h"

namespace {
// Holds the only sequence that the common load keeps a handle to. Other effects are freed through
// FreeEffects.
struct CommonJunk {
    Sequence *countdown = nullptr;
};
CommonJunk g_common;
} // namespace

int LoadCommonJunk()
{
    EnterDataDirectory("..\\junk", "LoadCommonJunk");
    printf("LOAD COMMON JUNK-----------------------------------------------------\n");
    // The bank is loaded from "..\junk", the directory entered just above.
    LoadTextureBank("junk.t97");
    // Projectiles, with the textures of trails and smoke.
    Issue("import file=misl.flt name=MISSILE");
    Issue("import file=circle.flt name=CIRCLE scale=(0.2, 0.2, 0.2 )");
    // Named textures take full paths, so they do not depend on the working directory.
    LoadNamedTexture("GVU_TRAIL_TEXTURE", "..\\junk\\gv_trail.rgb");
    LoadNamedTexture("GVU_SMOKE_TEXTURE", "..\\junk\\gv_smoke.rgb");
    Issue("import file=tank.flt name=TANK geometry=on structure=on scale=(0.9, 0.9, 0.9 )");
    LoadEffectSprites();
    Issue("import file=f22.flt name=F22 scale=(1.2,1.2,1.2)");
    Issue("import file=heli.flt name=HELI structure=on geometry=on ");
    Issue("import file=patr.flt name=PATRIOT");
    Issue("import file=patrmisl.flt name=PATRMISL scale=(0.8, 0.8, 0.8)");
    Issue("import file=parab.flt name=PARABOLA structure=on scale=(0.4, 0.4, 0.4)");
    Issue("import file=6misl.flt name=STALINE structure=on");
    LoadBurst();
    Issue("import file=racep.flt name=VEHICLEA");
    // The texture "CNTDOWN" is loaded on its own before the sequence that steps through frames of
    // it.
    LoadNamedTexture("CNTDOWN", "dig000.3df");
    // Ten frames, one for each of the digits 0 to 9.
    g_common.countdown = SequenceLoad("CNTDOWN", "DIG000.3df", 10);
    Issue("import file=burn.flt name=BURN");
    Issue("import file=portal.flt name=PORTAL structure=on");
    Issue("import file=fini.flt name=FINI");
    LoadHallOfFame();
    LoadGlyphTable();
    Issue("import file=hud.flt name=NEW_HUD3D structure=on mtl_retain=on scale=(0.0036,0.00477,0.004)");
    Issue("import file=gimbl.flt name=COMPASS hlhsr=off");
    // Returns 0 however the imports went; failures are not counted.
    return 0;
}

// Null before LoadCommonJunk has run and after FreeCommonJunk.
Sequence *CountdownSequence() { return g_common.countdown; }

void FreeCommonJunk()
{
    FreeEffects();
    SequenceFree(g_common.countdown);
    // Nulled so that CountdownSequence does not hand out the freed sequence.
    g_common.countdown = nullptr;
}
