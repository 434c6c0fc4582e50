// The models, textures and sequences every world uses, loaded once at
// start-up from the "junk" directory.
#pragma once

struct Sequence;

// Enters "..\junk" (fatal when missing), loads the common bank, models,
// textures and sequences. The working directory stays "..\junk" until the
// first world is loaded. Returns 0.
int LoadCommonJunk();
// The countdown digits (frame n shows digit n in the texture "CNTDOWN").
Sequence *CountdownSequence();
// Frees what LoadCommonJunk made that the engine does not free itself.
void FreeCommonJunk();
