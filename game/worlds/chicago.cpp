// Owns chicago's loaded data and its population.
#include "game/worlds/chicago.h"

#include <cstdio>

#include "game/worlds/world_loading.h"
#include "game/worlds/world_setup.h"

namespace {
// The same three names are used to load, to add to the scene and to free.
const char *const kModels[] = {"CHI", "CHBLD", "CHBLDLIT"};
}

// Fills only definitions. The scene is built later, by PopulateChicago.
void LoadChicago()
{
    EnterDataDirectory("..\\chicago", "LoadChicago");
    printf("INIT CHICAGO-----------------------------------------------------\n");
    Issue("import file=chi.flt name=CHI structure=on geometry=on lighting=off shading=on");
    Issue("import file=chbld.flt name=CHBLD structure=on geometry=on lighting=off shading=on");
    // Unlike the two files above, the lit windows are imported without geometry=on.
    Issue("import file=chbldlit.flt name=CHBLDLIT structure=on lighting=off shading=on");
}

void UnloadChicago() { FreeDefinitions(kModels); }

// Requires LoadChicago to have run, since it adds instances of the definitions that LoadChicago
// loaded.
int PopulateChicago()
{
    printf("INIT CHICAGO-----------------------------------------------------\n");
    for (const char *name : kModels) AddToScene(name);
    PlaceCraft(positions::kChicagoStart);
    // A near-black blue fog for the night, with a range of 27000.
    const float night[4] = {0.0f, 0.0f, 0.04f, 1.0f};
    SetHaze(night, 27000.0f);
    SetHazeSquaredAndOn();
    SetSunlight(kLowSun);
    return 0;
}
