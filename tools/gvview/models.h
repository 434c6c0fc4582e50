// The viewer's models: each file imported through the command language as
// a definition, its tree, triangle counts and bounds.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "tools/gvview/options.h"

struct GV_Obd;

struct ViewerModel {
    std::string file;
    std::string name;
    GV_Obd *obd = nullptr;
    int triangles = 0;       // whole tree
    float bounds[6] = {0, 0, 0, 0, 0, 0};  // engine coordinates: minimum x, maximum x, minimum y ...
    bool has_bounds = false;
};

// Imports every model file of the options ("import file=F name=N <options>").
// Returns false when any import failed (the reader's messages are printed).
bool viewer_import_models(const ViewerOptions &options, std::vector<ViewerModel> &models);

// The --info form: the tree, one line per definition indented two spaces per
// depth ("name triangles=N", N the definition's own triangles), then
// "triangles N bounds XMIN XMAX YMIN YMAX ZMIN ZMAX".
void viewer_print_info(FILE *out, const ViewerModel &model);

// The tree with full paths ("TANK/trt triangles=N"), for the print key.
void viewer_print_paths(FILE *out, const ViewerModel &model);

// Triangles of a definition's own geometry.
int viewer_own_triangles(GV_Obd *obd);
