// The tunnel: a long underground passage with a hall swept by two
// spotlights and an exit chamber full of light.
#pragma once

// Enters "..\tunnel", loads the tunnel model and makes the spotlight beam
// "MYSPOT" (once: it stays defined when the tunnel is unloaded).
void LoadTunnel();
void UnloadTunnel();
