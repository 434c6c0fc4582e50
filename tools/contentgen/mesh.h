// In-memory models: a tree of named groups and objects holding faces over a
// shared vertex list, built in engine axes (y up, forward -z) and turned into
// OpenFlight (Z up, forward +Y) only when written. The builder offers the
// primitives every model is made of.
#pragma once
#include "tools/contentgen/cgmath.h"

#include <cstdint>
#include <string>
#include <list>
#include <vector>

namespace cg {

struct RGBA {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const RGBA &) const = default;
};
RGBA rgb(double r, double g, double b, double a = 1.0);   // components 0..1
RGBA scale_rgb(RGBA c, double k);                          // brightness, alpha kept

enum LightMode : uint8_t { kFaceUnlit = 0, kVertexUnlit = 1, kFaceLit = 2, kVertexLit = 3 };

// Face attributes (content.md R6-R9).
struct Material {
    int texture = -1;                // index into Model::textures, -1 none
    uint8_t light = kFaceLit;
    bool two_sided = false;
    bool blend = false;              // template 1: alpha blending
    double opacity = 1.0;            // face transparency = (1 - opacity) * 65535
    bool terrain = false;            // terrain face flag
    RGBA colour;                     // face colour (and default vertex colour)
};

struct Vertex {
    Vec3 p;
    Vec3 n;
    double u = 0, v = 0;
    RGBA c;
};

struct Face {
    std::vector<uint32_t> v;         // counter-clockwise seen from the front
    Material m;
};

struct Node {
    enum Kind { Group, Object };
    Kind kind = Group;
    std::string name;
    std::vector<Face> faces;
    std::list<Node> children;      // a list: references stay valid as siblings are added
};

struct Model {
    std::string name;                // header ID
    std::vector<std::string> textures;   // palette file names ("jktank.rgb", "FIB000.3df")
    std::vector<Vertex> verts;
    Node root;                       // faces directly under the header, top-level nodes

    int texture(const std::string &file);   // palette index, added when new
    long triangles() const;
    Node *find(const std::string &name);
};

long node_triangles(const Node &n);

// A local frame: origin and three axes (unit, orthogonal) in engine space.
struct Frame {
    Vec3 o;
    Vec3 ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};
    Vec3 point(const Vec3 &p) const { return o + ax * p.x + ay * p.y + az * p.z; }
    Vec3 dir(const Vec3 &d) const { return ax * d.x + ay * d.y + az * d.z; }
    static Frame at(const Vec3 &o) { Frame f; f.o = o; return f; }
    // Rotations of the frame's axes about its own axes.
    Frame yawed(double a) const;     // about local y (heading; positive turns -z toward -x)
    Frame pitched(double a) const;   // about local x
    Frame rolled(double a) const;    // about local z
    Frame moved(const Vec3 &local) const { Frame f = *this; f.o = point(local); return f; }
    // A frame whose local y points along `up` and local -z along `forward`.
    static Frame look(const Vec3 &o, const Vec3 &forward, const Vec3 &up);
    // A frame whose local y points along `dir` (for cylinders and lathes
    // along an arbitrary axis); local z is chosen perpendicular.
    static Frame along(const Vec3 &o, const Vec3 &dir);
    // The same frame with its axes scaled (non-uniform shapes; normals are
    // only approximate then).
    Frame scaled(double sx, double sy, double sz) const;
};

// Appends geometry to one node of a model with the current material.
class Builder {
public:
    Builder(Model &model, Node &node) : model_(model), node_(&node) {}
    Material mat;
    Frame frame;                     // applied to every point given to the builder

    void into(Node &node) { node_ = &node; }
    Model &model() { return model_; }
    void texture(const std::string &file) { mat.texture = file.empty() ? -1 : model_.texture(file); }
    void colour(RGBA c) { mat.colour = c; }

    uint32_t vertex(const Vec3 &p, const Vec3 &n, double u, double v);
    uint32_t vertex(const Vec3 &p, const Vec3 &n, double u, double v, RGBA c);
    void face(std::vector<uint32_t> idx);
    // A flat polygon (local points, counter-clockwise from the front) with
    // texture coordinates; the normal is computed.
    void poly(const std::vector<Vec3> &p, const std::vector<Vec2> &uv);
    void quad(const Vec3 &a, const Vec3 &b, const Vec3 &c, const Vec3 &d,
              Vec2 ta = {0, 0}, Vec2 tb = {1, 0}, Vec2 tc = {1, 1}, Vec2 td = {0, 1});
    void tri(const Vec3 &a, const Vec3 &b, const Vec3 &c, Vec2 ta = {0, 0}, Vec2 tb = {1, 0}, Vec2 tc = {0.5, 1});
    // A flat polygon with planar texture coordinates: u along `uaxis`, v along
    // the normal x uaxis, both in units of `tile`.
    void poly_planar(const std::vector<Vec3> &p, double tile);

    // Axis-aligned box (local), outward faces, texture tiled every `tile`
    // units (0: each face 0..1). `skip` bit k omits face k (0 -x, 1 +x,
    // 2 -y, 3 +y, 4 -z, 5 +z).
    void box(const Vec3 &lo, const Vec3 &hi, double tile = 0, unsigned skip = 0);
    // Frustum around local y from y0 (radius r0) to y1 (radius r1); caps as
    // asked; smooth side normals; u once around, v along the height (or
    // tiled by `vtile` units when > 0).
    void cylinder(double r0, double r1, double y0, double y1, int sides, bool cap0, bool cap1,
                  double vtile = 0, double phase = 0);
    // Surface of revolution around local y through (radius, y) points,
    // bottom to top; radius 0 closes a pole.
    void lathe(const std::vector<Vec2> &profile, int sides, double phase = 0);
    // Ellipsoid centred on the local origin; with `upper_half` only the half
    // above y = 0 (open below).
    void ellipsoid(double rx, double ry, double rz, int slices, int stacks, bool upper_half = false);
    // Dome (spherical cap) seen from inside, centred on the local origin:
    // radius r, rising to `height`, rim at y = 0; u around, v up.
    void dome_inside(double r, double height, int slices, int stacks);
    // Torus around local z (ring in the local x-y plane).
    void torus(double R, double r, int segments, int sides);
    // Flat disc / annulus in the local x-z plane facing +y (fan when r0 = 0).
    // Texture: u = 0.5 + 0.5 x / uv_radius (uv_radius 0: r1), or, with
    // tile > 0, world-planar x / tile.
    void annulus(double r0, double r1, int segments, double uv_radius = 0, double tile = 0);
    // Rings lofted along a path: ring k is the polygon `section` (local 2-D
    // points in the ring's x-y) placed at frames[k]. Sides face outward when
    // the section runs counter-clockwise around the path's direction.
    void loft(const std::vector<Frame> &frames, const std::vector<Vec2> &section, bool cap0, bool cap1,
              double vtile = 0);

private:
    Model &model_;
    Node *node_;
};

// Adds a named child node to `parent` and returns it.
Node &add_node(Node &parent, Node::Kind kind, const std::string &name);

} // namespace cg
