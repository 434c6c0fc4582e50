// Helpers shared by the model builders.
#pragma once
#include "tools/contentgen/mesh.h"

namespace cg {

// Divides every position by the import scale (engine axes), so that a model
// built at world size comes out at world size after the program's scale.
void unscale_model(Model &m, Vec3 import_scale);
// Material presets.
Material lit_tex(Builder &b, const std::string &texture);           // textured, lit, white
Material unlit_tex(Builder &b, const std::string &texture, bool blend);
Material lit_colour(RGBA c);
Material unlit_colour(RGBA c);
// A two-sided flat card (quad) from four local points, counter-clockwise
// from its front.
void card(Builder &b, const Vec3 &a, const Vec3 &bb, const Vec3 &c, const Vec3 &d,
          Vec2 ta = {0, 0}, Vec2 tb = {1, 0}, Vec2 tc = {1, 1}, Vec2 td = {0, 1});
// An octahedron (beacon lamps).
void octahedron(Builder &b, const Vec3 &c, double r);
// A prism: a polygon in the local y-z plane (profile points (z, y), either
// winding) extruded from x0 to x1, closed at both ends.
void prism_x(Builder &b, const std::vector<Vec2> &profile_zy, double x0, double x1, double tile);

} // namespace cg
