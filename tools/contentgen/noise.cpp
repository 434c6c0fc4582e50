/*
 * Deterministic noise for content generation: a 64-bit name hash seeds a splitmix-style stream
 * (Rng) for per-asset draws, and a 32-bit integer hash of lattice coordinates feeds smooth value
 * noise. Every noise routine ends in noise_with. It looks up four lattice corners, wraps them by
 * an optional period and blends them bilinearly through a quintic fade. The fbm variants sum
 * octaves at halving amplitude, and the tileable ones keep each octave's period aligned.
 * tile_cell_gap reuses lattice() to jitter one site per cell for cellular cracks.
 */
#include "tools/contentgen/noise.h"

#include <cmath>

namespace cg {

uint64_t name_hash(std::string_view name) {
    uint64_t h = 1469598103934665603ull;
    // Each byte is XORed in first and multiplied after, so the result depends on byte order as
    // well as byte values.
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

uint64_t Rng::next() {
    // The state advances by a fixed odd step before mixing, so successive calls never repeat the
    // same input until the 64-bit counter wraps.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The top 53 bits times 2^-53 fill a double's mantissa exactly, so the largest result is 1 - 2^-53
// and 1.0 is never returned.
double Rng::uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
double Rng::range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
// A non-positive n returns 0 without calling next(), so the stream does not advance; otherwise the
// value is a plain modulo of a 64-bit draw.
int Rng::below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }

static uint32_t hash3(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x8da6b343u ^ b * 0xd8163841u ^ c * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

double lattice(int32_t ix, int32_t iz, uint32_t seed) {
    // Dividing by half of 2^32 - 1 and subtracting 1 maps hash 0 to -1 and hash 4294967295 to
    // exactly +1.
    return double(hash3(uint32_t(ix), uint32_t(iz), seed)) / 2147483647.5 - 1.0;
}

// This is 6t^5 - 15t^4 + 10t^3: it maps 0 to 0 and 1 to 1 with zero first and second derivatives
// there, so cell borders show no creases.
static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

static double noise_with(double x, double z, uint32_t seed, int px, int pz) {
    double fx = std::floor(x), fz = std::floor(z);
    int32_t ix = int32_t(fx), iz = int32_t(fz);
    double tx = fade(x - fx), tz = fade(z - fz);
    auto at = [&](int32_t a, int32_t b) {
        // The remainder is made positive so negative lattice coordinates wrap too, e.g. a = -1
        // with px = 4 gives ((-1 % 4) + 4) % 4 = 3; a period of 0 or less disables wrapping on
        // that axis.
        if (px > 0) a = ((a % px) + px) % px;
        if (pz > 0) b = ((b % pz) + pz) % pz;
        return lattice(a, b, seed);
    };
    // The four corners are wrapped independently, so at x just below a period boundary the +1
    // corner reads the lattice value of column 0 and the pattern joins seamlessly.
    double v00 = at(ix, iz), v10 = at(ix + 1, iz), v01 = at(ix, iz + 1), v11 = at(ix + 1, iz + 1);
    double a = v00 + (v10 - v00) * tx;
    double b = v01 + (v11 - v01) * tx;
    return a + (b - a) * tz;
}

double value_noise(double x, double z, uint32_t seed) { return noise_with(x, z, seed, 0, 0); }

double fbm(double x, double z, uint32_t seed, int octaves) {
    double sum = 0, amp = 1, norm = 0, f = 1;
    for (int i = 0; i < octaves; ++i) {
        // The offsets and per-octave seed keep octaves from sharing a lattice origin, and the 2.03
        // factor is not an integer, so this sum does not tile; octaves must be at least 1 or norm
        // stays 0.
        sum += amp * value_noise(x * f + i * 17.31, z * f - i * 9.17, seed + uint32_t(i) * 101u);
        norm += amp;
        amp *= 0.5;
        f *= 2.03;
    }
    // Dividing by the sum of amplitudes (1.75 for three octaves) keeps the result in [-1, 1].
    return sum / norm;
}

double tile_noise(double x, double z, int period, uint32_t seed) { return noise_with(x, z, seed, period, period); }
double tile_noise2(double x, double z, int px, int pz, uint32_t seed) { return noise_with(x, z, seed, px, pz); }

double tile_fbm2(double x, double z, int px, int pz, uint32_t seed, int octaves) {
    double sum = 0, amp = 1, norm = 0;
    int f = 1;
    for (int i = 0; i < octaves; ++i) {
        // Frequency and period double together, so octave i wraps at px·2^i cells of x·2^i, which
        // is still every px units of x; e.g. period 4, octave 2 wraps x·4 at 16, i.e. x repeats
        // every 4.
        sum += amp * noise_with(x * f, z * f, seed + uint32_t(i) * 101u, px * f, pz * f);
        norm += amp;
        amp *= 0.5;
        f *= 2;
    }
    return sum / norm;
}

double tile_fbm(double x, double z, int period, uint32_t seed, int octaves) {
    double sum = 0, amp = 1, norm = 0;
    int f = 1;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * noise_with(x * f, z * f, seed + uint32_t(i) * 101u, period * f, period * f);
        norm += amp;
        amp *= 0.5;
        f *= 2;
    }
    return sum / norm;
}

double tile_cell_gap(int x, int y, int cells, double cell, double jitter, uint32_t seed) {
    auto site = [&](int i, int j, double *sx, double *sy) {
        // Jitter is looked up with the wrapped indices ii, jj but placed with the unwrapped i, j,
        // so a neighbour beyond the edge reuses the opposite edge's offset at a shifted position
        // and the pattern tiles every cells × cell pixels.
        int ii = ((i % cells) + cells) % cells, jj = ((j % cells) + cells) % cells;
        *sx = (i + 0.5 + jitter * lattice(ii, jj, seed)) * cell;
        *sy = (j + 0.5 + jitter * lattice(ii, jj, seed + 1)) * cell;
    };
    // The truncating division finds the pixel's own cell for non-negative coordinates; its eight
    // neighbours are scanned too, which holds the nearest two sites while jitter keeps each site
    // near its cell.
    int ci = int(x / cell), cj = int(y / cell);
    double d1 = 1e9, d2 = 1e9;
    for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di) {
            double sx, sy;
            site(ci + di, cj + dj, &sx, &sy);
            double d = std::hypot(sx - x, sy - y);
            // The two smallest distances are kept: a new minimum pushes the old one into d2, and
            // otherwise the value may only replace d2.
            if (d < d1) {
                d2 = d1;
                d1 = d;
            } else if (d < d2) {
                d2 = d;
            }
        }
    return d2 - d1;
}

} // namespace cg
