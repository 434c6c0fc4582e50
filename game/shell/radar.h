// The radar in the lower left of the overlay: threats and projectiles as
// small markers seen from above, near ones to scale and far ones pushed to
// the near range's edge in black.
#pragma once

struct GV_Obi;

enum RadarKind {
    kRadarGround = 1,      // ground threats: a green square
    kRadarAir = 2,         // planes and helicopters: a blue diamond
    kRadarProjectile = 4,  // enemy projectiles: a red square
    kRadarFar = 8,         // anything beyond the near range: a black square
};

struct RadarEntry {
    int kind;
    GV_Obi *instance;
};

// Where a point of the viewer's frame (x to the right, z towards the viewer)
// shows on the radar, relative to its centre. Returns false when it is
// beyond the far range; a point beyond the near range becomes kRadarFar.
struct RadarMarker {
    float x, y;
    int kind;
};
bool PlaceRadarMarker(float vx, float vz, int kind, RadarMarker *marker);
// Draws one marker (unknown kinds draw nothing).
void DrawRadarMarker(const RadarMarker &marker);
// Places and draws the entries, seen through the channel's camera.
void DrawRadar(const RadarEntry *entries, int count);
