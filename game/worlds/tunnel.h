// The tunnel: a long underground passage with a hall swept by two
// spotlights and an exit chamber full of light.
#pragma once

// Enters "..\tunnel", loads the tunnel model and makes the spotlight beam
// "MYSPOT" (once: it stays defined when the tunnel is unloaded).
void LoadTunnel();
// Frees the tunnel model.
void UnloadTunnel();
// Builds the tunnel for a run: the tunnel, the two sweeping spotlights, the
// craft at its start, the tunnel's dark haze and its light. Returns 0.
int PopulateTunnel();
// One frame: near the exit the haze turns towards the bright light pouring
// in, over the last 2000 before it.
void UpdateTunnel();
// Keeps the craft on the tunnel's floor: pushed sideways back over the floor
// when it has left it (up to 990 either way), held between the tunnel's
// ends, and at least 30 above the floor.
void FollowTunnelGround();
