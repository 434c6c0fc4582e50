// The common models, each built on its own (the canyon reuses the plane).
#pragma once
#include "tools/contentgen/mesh.h"

namespace cg {
Model build_missile();
Model build_circle();
Model build_tank();
Model build_f22();
Model build_heli();
Model build_patriot();
Model build_patrmisl();
Model build_parabola();
Model build_staline();
Model build_fsm();
Model build_racer();
Model build_burn();
Model build_portal();
Model build_hud();
Model build_compass();
Model build_fini();
Model build_buoy();
Model build_slow();
} // namespace cg
