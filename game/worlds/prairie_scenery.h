// The prairie's still scenery: trees, towers and their shadows placed on the
// ground, more of them the higher the complexity option, the masts and the
// finish marker.
#pragma once

struct GV_Obi;

// An instance of `name` on the ground at (x, z), scaled (sx, sy, sx). Trees
// (every name but "TOWER") turn to face the craft; with `shadow` a
// "TREESHAD" lies under it, tilted to the slope. Null when `name` is not
// defined.
GV_Obi *PlaceObject(float x, float z, float sx, float sy, int shadow, const char *name);
// `count` objects scattered over the 1600-unit square around (x, z), each
// scaled 0.6 to 1.1 times (sx, sy) at random.
void PlaceCluster(float x, float z, float sx, float sy, int shadow, const char *name, int count);

// The trees and towers every prairie has (18 of them; one more, the lone
// tree by the second patriot, comes after the masts).
void PlaceBaseTrees();
void PlaceLoneTree();
// The group complexity `level` (2 to 5) adds to those of the levels below.
void PlaceTreeGroup(int level);
// The three radio masts, in kRadios order; null where "RADIO" is missing.
void PlaceMasts(GV_Obi *masts[3]);
// The finish marker beside the first farm.
void PlaceFinishMarker();

// The trees' pre-draw routine: the billboard turns to face the craft.
int FaceTree(GV_Obi *tree, void *data);
