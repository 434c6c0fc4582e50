/*
 * Implements the synthesis helpers declared in the header: waveform shapes of a phase in 0..1,
 * noise and biquad filters whose members carry state from one call to the next, envelope shapes of
 * time, and the mixing, looping and 16-bit conversion steps. Samples are produced with these
 * pieces, summed with mix_into, optionally wrapped in render_loop for seamless loops, and
 * converted last by to_pcm16.
 */
#include "tools/contentgen/audio.h"

#include <cmath>

namespace cg {

double sine(double p) { return std::sin(2 * kPi * p); }
double saw(double p) { return 2 * p - 1; }
// Gives +1 while the phase is below `duty`, so duty 0.25 is high for a quarter of each period.
double square(double p, double duty) { return p < duty ? 1 : -1; }

double Noise::brown() {
    // Leaky integration of white noise: the 0.995 factor pulls the state back toward zero so it
    // wanders without drifting away.
    brown_state = brown_state * 0.995 + white() * 0.1;
    return brown_state * 1.5;
}

double Noise::pink_noise() {
    double w = white();
    // Three one-pole filters with different decay factors, each fed the same white sample; their
    // sum plus some raw white is scaled by 0.25.
    pink[0] = 0.99765 * pink[0] + w * 0.0990460;
    pink[1] = 0.96300 * pink[1] + w * 0.2965164;
    pink[2] = 0.57000 * pink[2] + w * 1.0526913;
    return (pink[0] + pink[1] + pink[2] + w * 0.1848) * 0.25;
}

void Biquad::set(double freq, double q) {
    // The clamp keeps w0 below the Nyquist angle: at 22050 Hz the top is 9922.5 Hz.
    freq = std::clamp(freq, 10.0, kRate * 0.45);
    double w0 = 2 * kPi * freq / kRate, cw = std::cos(w0), sw = std::sin(w0);
    double alpha = sw / (2 * q);
    double a0 = 1 + alpha;
    switch (type) {
    case Lowpass:
        b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2;
        break;
    case Highpass:
        b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2;
        break;
    case Bandpass:
        b0 = alpha; b1 = 0; b2 = -alpha;
        break;
    }
    a1 = -2 * cw;
    a2 = 1 - alpha;
    // Dividing by a0 lets run() use the difference equation with an implicit leading coefficient
    // of 1.
    b0 /= a0; b1 /= a0; b2 /= a0; a1 /= a0; a2 /= a0;
}

double Biquad::run(double x) {
    // Direct form I: x1, x2 and y1, y2 hold the last two inputs and outputs.
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1; x1 = x; y2 = y1; y1 = y;
    return y;
}

double ad(double t, double attack, double tau) {
    if (t < 0) return 0;
    // With attack 0.01, t = 0.005 gives 0.5; past the attack the value starts at 1 and decays.
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

double span(double t, double t0, double t1, double fi, double fo) {
    if (t < t0 || t > t1) return 0;
    // A zero or negative fade length gives a hard edge at that end.
    double a = fi > 0 ? std::min(1.0, (t - t0) / fi) : 1;
    double b = fo > 0 ? std::min(1.0, (t1 - t) / fo) : 1;
    return std::min(a, b);
}

void mix_into(Signal &dst, const Signal &src, int at, double gain) {
    for (size_t i = 0; i < src.size(); ++i) {
        // Target indices outside `dst`, including negative ones from a negative `at`, are dropped.
        long j = long(at) + long(i);
        if (j >= 0 && size_t(j) < dst.size()) dst[size_t(j)] += src[i] * gain;
    }
}

Signal render_loop(double seconds, const std::function<Signal(int n)> &render) {
    int n = samples_of(seconds);
    Signal full = render(2 * n);
    // The first half is discarded, so filters and envelopes are already running at the loop start.
    Signal out(full.begin() + n, full.begin() + 2 * n);
    int fade = std::min(n / 2, samples_of(0.1));
    for (int i = 0; i < fade; ++i) {
        // For 1 s, n = 22050 and fade = 2205: at i = 0 nearly all of full[n + k] is kept, and at
        // the last step w = 1 gives out[n - 1] = full[n - 1], the sample right before full[n] =
        // out[0].
        int k = n - fade + i;
        double w = double(i + 1) / fade;
        out[size_t(k)] = full[size_t(n + k)] * (1 - w) + full[size_t(k)] * w;
    }
    return out;
}

std::vector<int16_t> to_pcm16(const Signal &in, double peak_db) {
    // remove any DC offset first (a constant shift keeps loops seamless)
    double mean = 0;
    for (double v : in) mean += v;
    // An empty signal divides by 1 and yields an empty result.
    mean /= in.empty() ? 1 : double(in.size());
    Signal s(in);
    for (double &v : s) v -= mean;
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::fabs(v));
    double target = std::pow(10.0, peak_db / 20) * 32767;
    // Silence gives a gain of 0 and all-zero output; at -1 dB the peak maps to about 29204.
    double g = peak > 0 ? target / peak : 0;
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = int16_t(std::lround(std::clamp(s[i] * g, -32767.0, 32767.0)));
    return out;
}

} // namespace cg
