// Sound synthesis: oscillators, noise, biquad filters, envelopes and the
// seamless loop rendering of the effects. Signals are float samples in
// -1..1 at one fixed rate.
#pragma once
#include "tools/contentgen/cgmath.h"
#include "tools/contentgen/noise.h"

#include <cmath>

#include <cstdint>
#include <functional>
#include <vector>

namespace cg {

constexpr int kRate = 22050;
using Signal = std::vector<double>;

inline int samples_of(double seconds) { return int(seconds * kRate + 0.5); }

// Phase-accumulating oscillator; frequency may change every sample.
struct Osc {
    double phase = 0;   // 0..1
    double step(double freq) {
        double p = phase;
        phase += freq / kRate;
        phase -= std::floor(phase);
        return p;
    }
};
double sine(double phase);
double saw(double phase);
double square(double phase, double duty = 0.5);

// Noise sources.
struct Noise {
    Rng rng;
    double brown_state = 0, pink[3] = {0, 0, 0};
    explicit Noise(const char *seed) : rng(seed) {}
    double white() { return rng.signed_unit(); }
    double brown();
    double pink_noise();
};

// RBJ biquad; set() may be called every sample for sweeps.
struct Biquad {
    enum Type { Lowpass, Highpass, Bandpass };
    Type type = Lowpass;
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Biquad() = default;
    Biquad(Type t, double freq, double q) : type(t) { set(freq, q); }
    void set(double freq, double q);
    double run(double x);
};

// Envelopes.
inline double exp_decay(double t, double tau) { return t < 0 ? 0 : std::exp(-t / tau); }
// Attack-decay: linear rise over `attack`, then exponential fall.
double ad(double t, double attack, double tau);
// Linear fade in / out at both ends of a span [t0, t1].
double span(double t, double t0, double t1, double fade_in, double fade_out);

// Sum of `src` into `dst` starting at sample `at`, scaled.
void mix_into(Signal &dst, const Signal &src, int at, double gain = 1.0);

// A loop of `seconds`: the generator is run over twice the length, the
// second half kept, and its last 100 ms cross-faded with the samples before
// the kept half, so that the last sample leads into the first.
Signal render_loop(double seconds, const std::function<Signal(int n)> &render);

// Scales to a peak of -1 dBFS and converts to 16-bit.
std::vector<int16_t> to_pcm16(const Signal &s, double peak_db = -1.0);

} // namespace cg
