// The canyon: rocks, arches, a river with a waterfall, blinking lights and a
// parked helicopter.
#pragma once

// Enters "..\canyon" and loads its models and the waterfall sequence.
void LoadCanyon();
// Frees the canyon's definitions and the waterfall sequence.
void UnloadCanyon();
