// Lines of text over the picture, drawn with the engine's default font at
// the end of the channel (its final routine).
#pragma once
#include <string>
#include <vector>

struct GV_Chn;

// The lines shown from the top left corner; replaced whenever they change.
void overlay_set_lines(const std::vector<std::string> &lines);
// Installs the drawing as the channel's final routine.
void overlay_attach(GV_Chn *chn);
