// Small vector maths and blending helpers shared by every generator module.
#pragma once
#include <algorithm>
#include <cmath>

namespace cg {

constexpr double kPi = 3.14159265358979323846;

struct Vec2 {
    double x = 0, y = 0;
};

struct Vec3 {
    double x = 0, y = 0, z = 0;
    Vec3() = default;
    constexpr Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(const Vec3 &o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3 &o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 &operator+=(const Vec3 &o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3 &operator-=(const Vec3 &o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3 &operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
};

inline double dot(const Vec3 &a, const Vec3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3 &a, const Vec3 &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const Vec3 &a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalize(const Vec3 &a) {
    double l = length(a);
    // Lengths at or below 1e-12 return the up vector (0, 1, 0) instead of dividing by almost
    // nothing, so normalize({0, 0, 0}) gives {0, 1, 0}.
    return l > 1e-12 ? a / l : Vec3{0, 1, 0};
}
inline Vec3 lerp(const Vec3 &a, const Vec3 &b, double t) { return a + (b - a) * t; }

inline double clamp01(double t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }

// 0 at e0, 1 at e1 (either order), cubic in between.
inline double smoothstep(double e0, double e1, double x) {
    // The ratio maps e0 to 0 and e1 to 1 and is clamped before the cubic. For example,
    // smoothstep(0, 10, 5) gives t = 0.5 and 0.25 * (3 - 1) = 0.5.
    double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// 1 inside r0, 0 outside r1, a cosine fall in between.
inline double bump(double r, double r0, double r1) {
    if (r <= r0) return 1;
    if (r >= r1) return 0;
    // Halfway between r0 and r1 the cosine argument is pi / 2, so the result is 0.5. At r0 it is
    // cos(0) = 1, giving 1, and at r1 it is cos(pi) = -1, giving 0.
    return 0.5 + 0.5 * std::cos(kPi * (r - r0) / (r1 - r0));
}

// Distance from (x, z) to the axis-aligned rectangle (0 inside).
inline double dist_rect(double x, double z, double x0, double x1, double z0, double z1) {
    // Inside the interval both signed offsets are negative, so 0 wins. For x = -3 with x0 = 0 the
    // result is dx = 3.
    double dx = std::max({x0 - x, 0.0, x - x1});
    double dz = std::max({z0 - z, 0.0, z - z1});
    return std::sqrt(dx * dx + dz * dz);
}

// std::hypot gives the plain Euclidean distance in the x-z plane, ignoring height.
inline double dist2d(double x, double z, double cx, double cz) { return std::hypot(x - cx, z - cz); }

// Rotations about the engine axes (radians), applied to a point.
inline Vec3 rot_y(const Vec3 &p, double a) {
    double c = std::cos(a), s = std::sin(a);
    // With a = pi / 2, the point (1, 0, 0) maps to (0, 0, -1).
    return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
}
inline Vec3 rot_x(const Vec3 &p, double a) {
    double c = std::cos(a), s = std::sin(a);
    return {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
}
inline Vec3 rot_z(const Vec3 &p, double a) {
    double c = std::cos(a), s = std::sin(a);
    return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
}

// Uniform Catmull-Rom between p1 and p2.
inline double catmull(double p0, double p1, double p2, double p3, double t) {
    double t2 = t * t, t3 = t2 * t;
    // At t = 0 this yields p1 and at t = 1 it yields p2. p0 and p3 only shape the tangents, so the
    // curve passes through the two middle values.
    return 0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (-p0 + 3 * p1 - 3 * p2 + p3) * t3);
}

} // namespace cg
