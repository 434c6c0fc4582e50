// Deterministic randomness: a seeded generator per asset and value noise
// built from integer hashing, so that no asset depends on another's draws.
#pragma once
#include <cstdint>
#include <string_view>

namespace cg {

// 64-bit FNV-1a of a name: the seed of everything generated under it.
uint64_t name_hash(std::string_view name);

// splitmix64 stream.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed) {}
    explicit Rng(std::string_view name) : state(name_hash(name)) {}
    uint64_t next();
    double uniform();                       // [0, 1)
    double range(double lo, double hi);     // [lo, hi)
    int below(int n);                       // 0 .. n-1
    double signed_unit() { return range(-1, 1); }
};

// Hash of integer lattice coordinates to [-1, 1].
double lattice(int32_t ix, int32_t iz, uint32_t seed);
// Smooth value noise in [-1, 1] (bilinear with a quintic fade).
double value_noise(double x, double z, uint32_t seed);
// Three octaves of value noise, normalised to [-1, 1].
double fbm(double x, double z, uint32_t seed, int octaves = 3);
// Value noise that repeats every `period` lattice cells in both axes
// (tileable textures).
double tile_noise(double x, double z, int period, uint32_t seed);
double tile_fbm(double x, double z, int period, uint32_t seed, int octaves = 4);
// The same with separate periods along x and z (non-square textures).
double tile_noise2(double x, double z, int px, int pz, uint32_t seed);
double tile_fbm2(double x, double z, int px, int pz, uint32_t seed, int octaves = 4);
// Tileable cell pattern: one jittered site per cell of `cell` pixels in a
// square of `cells` x `cells` cells. Returns d2 - d1 at pixel (x, y), the gap
// between the distances to the nearest and second-nearest site: small on the
// borders between cells (cracks, caustic webs).
double tile_cell_gap(int x, int y, int cells, double cell, double jitter, uint32_t seed);

} // namespace cg
