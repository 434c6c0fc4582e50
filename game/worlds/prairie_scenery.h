// The prairie's still scenery: trees, towers and their shadows placed on the
// ground, more of them the higher the complexity option, the masts and the
// finish marker.
#pragma once

#include "game/worlds/place_object.h"  // PlaceObject, FaceTree

struct GV_Obi;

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
