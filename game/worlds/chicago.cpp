// Owns chicago's loaded data.
#include "game/worlds/chicago.h"

#include <cstdio>

#include "game/worlds/world_loading.h"

void LoadChicago()
{
    EnterDataDirectory("..\\chicago", "LoadChicago");
    printf("INIT CHICAGO-----------------------------------------------------\n");
    Issue("import file=chi.flt name=CHI structure=on geometry=on lighting=off shading=on");
    Issue("import file=chbld.flt name=CHBLD structure=on geometry=on lighting=off shading=on");
    Issue("import file=chbldlit.flt name=CHBLDLIT structure=on lighting=off shading=on");
}

void UnloadChicago()
{
    static const char *const kDefinitions[] = {"CHI", "CHBLD", "CHBLDLIT"};
    FreeDefinitions(kDefinitions);
}
