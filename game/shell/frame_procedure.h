// The game's frame: what happens, in order, every frame the engine runs.
#pragma once

// The engine's per-frame routine.
void FrameProcedure();
