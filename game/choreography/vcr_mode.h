// The track editor's mode ("-vcrp"): its start-up (a new metatrack of the
// current world, the editor, the actor models, the craft made invulnerable),
// its shutdown, and the frame step of its single node.
#pragma once

// Returns 0, or -1 when the editor could not be made.
int VcrStartup();
void VcrShutdown();
// One frame: the editor's input, the VCR, and the editor's drawing queued.
void VcrTick();
