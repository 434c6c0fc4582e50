// Frames of the animated texture sequences (also used by the checks).
#pragma once
#include "tools/contentgen/raster.h"

#include <string>

namespace cg {
// Frame f of the sequence whose files are named stem000 ...
Canvas sequence_frame(const std::string &stem, int f);
} // namespace cg
