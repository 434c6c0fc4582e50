// Placing scenery on the current world's ground: trees and corals (flat
// billboards turned to face the craft every frame), towers (real models),
// each optionally with a shadow laid on the prairie's slope.
#pragma once

struct GV_Obi;

// An instance of the definition `name` standing on the ground at (x, z),
// scaled (sx, sy, sx) and added to the scene; anything but "TOWER" turns to
// face the craft. With `shadow`, in the prairie, a "TREESHAD" lies under it
// on the ground's slope. Null when there is no such definition.
GV_Obi *PlaceObject(float x, float z, float sx, float sy, int shadow, const char *name);

// Pre-draw routine of a billboard (a tree, a coral): turns it about y to
// face the craft.
int FaceTree(GV_Obi *obi, void *data);
