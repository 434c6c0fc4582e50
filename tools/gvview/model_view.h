// Looking at imported models: the frame-buffer format, scene, channel,
// camera, light and fog; the orbit camera; the toggles and the walk through
// a model's parts.
#pragma once
#include <vector>

#include "tools/gvview/models.h"
#include "tools/gvview/options.h"

// Builds the scene around the models (application init routine).
void model_view_start(const ViewerOptions &options, const std::vector<ViewerModel> &models);
// Orbit and zoom for the frame (application frame routine).
void model_view_frame();
// Keys and mouse buttons (application keyboard routine).
void model_view_key(int code, int value);
