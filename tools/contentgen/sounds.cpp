// The 23 sound effects of the sound table and the music stand-in.
#include "tools/contentgen/audio.h"
#include "tools/contentgen/gen.h"
#include "tools/contentgen/layout.h"

#include <cmath>
#include <map>

namespace cg {

namespace {

// Converts a sample index to seconds at kRate, so index kRate is 1.0 s.
double t_of(int i) { return double(i) / kRate; }
// Decibels to linear amplitude: db(-20) is 0.1, db(-12) about 0.251 and db(0) is 1.
double db(double d) { return std::pow(10.0, d / 20); }

// Parallel formant band-passes.
struct Formants {
    // One band-pass per formant frequency, all sharing the same q.
    std::vector<Biquad> f;
    std::vector<double> g;
    // Each formant's gain is 0.6 times the one before it, so three formants get gains 1, 0.6 and
    // 0.36 and the higher ones sound quieter.
    Formants(std::initializer_list<double> freqs, double q) {
        double k = 1;
        for (double fr : freqs) {
            f.emplace_back(Biquad::Bandpass, fr, q);
            g.push_back(k);
            k *= 0.6;
        }
    }
    // Every filter gets the same input and the weighted outputs are summed; the filters keep
    // state, so call this once per sample in order.
    double run(double x) {
        double y = 0;
        for (size_t i = 0; i < f.size(); ++i) y += f[i].run(x) * g[i];
        return y;
    }
};

// A note of a pitched voice rendered into `dst` at time t0.
void tone(Signal &dst, double t0, double dur, const std::function<double(double t, Osc &o)> &voice) {
    // Each note gets its own oscillator, which is handed to the voice, so notes never share
    // oscillator state.
    Osc o;
    int a = samples_of(t0), n = samples_of(dur);
    for (int i = 0; i < n; ++i) {
        long j = long(a) + i;
        // The voice sees time from the note's own start. Samples outside dst are skipped without
        // calling the voice, so a note may start before 0 or run past the end and is simply
        // clipped.
        if (j < 0 || size_t(j) >= dst.size()) continue;
        dst[size_t(j)] += voice(t_of(i), o);
    }
}

// Noise burst through a band-pass, decaying.
void noise_burst(Signal &dst, Noise &nz, double t0, double dur, double freq, double q, double tau, double gain) {
    Biquad bp(Biquad::Bandpass, freq, q);
    int a = samples_of(t0), n = samples_of(dur);
    for (int i = 0; i < n; ++i) {
        long j = long(a) + i;
        // Unlike tone, the filter and the noise run for every sample, even ones that land outside
        // dst, so the noise stream advances by the same count wherever the burst is placed.
        double v = bp.run(nz.white()) * exp_decay(t_of(i), tau) * gain;
        if (j >= 0 && size_t(j) < dst.size()) dst[size_t(j)] += v;
    }
}

// MIDI note to equal-tempered Hz with note 69 at 440 Hz: 57 gives 220 Hz and 60 about 261.6 Hz.
double note_hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// ---------------------------------------------------------------- effects

Signal tank_engine() {
    return render_loop(2.0, [](int n) {
        Signal s(static_cast<size_t>(n));
        Noise nz("record");
        Osc pulse, sawo;
        Biquad lp(Biquad::Lowpass, 180, 0.8), bp(Biquad::Bandpass, 900, 2);
        for (int i = 0; i < n; ++i) {
            double t = t_of(i);
            double p = pulse.step(32);
            // Rectangular train: 1 while the 32 Hz oscillator's value is below 0.12, else -0.14;
            // the 180 Hz low-pass below turns it into the engine throb.
            double train = p < 0.12 ? 1 : -0.14;
            double v = lp.run(train) * 0.9 + saw(sawo.step(64)) * db(-12);
            // Seconds since the last tick of a 7.5 Hz grid; e.g. t = 0.14 gives fmod(1.05, 1) /
            // 7.5, which is about 0.0067 s.
            double r = std::fmod(t * 7.5, 1.0) / 7.5;
            // Noise is fed for the first 15 ms of each tick with a linear fade (0.556 in the
            // example above). Otherwise the filter is fed zero, so it rings out instead of
            // stopping dead.
            double rattle = r < 0.015 ? bp.run(nz.white()) * (1 - r / 0.015) : bp.run(0);
            s[size_t(i)] = v + rattle * 1.2;
        }
        return s;
    });
}

Signal rotor() {
    return render_loop(1.6, [](int n) {
        Signal s(static_cast<size_t>(n));
        Noise nz("helico");
        Osc turb, vib;
        Biquad bp(Biquad::Bandpass, 400, 1.5), lp(Biquad::Lowpass, 120, 0.7);
        for (int i = 0; i < n; ++i) {
            double t = t_of(i);
            // Same tick clock at 17.5 Hz for the blade slaps; the filter still runs every sample
            // and is only multiplied by zero outside the 25 ms window.
            double r = std::fmod(t * 17.5, 1.0) / 17.5;
            double slap = bp.run(nz.white()) * (r < 0.025 ? std::exp(-r / 0.008) : 0) * 3;
            // Turbine whine at 1250 Hz with a ±5 Hz vibrato at 2.5 Hz.
            double f = 1250 + 5 * sine(vib.step(2.5));
            double whine = sine(turb.step(f)) * db(-20);
            double rumble = lp.run(nz.brown()) * 0.5;
            s[size_t(i)] = slap + whine + rumble;
        }
        return s;
    });
}

Signal barn() {
    const double L = 8.0;
    return render_loop(L, [L](int n) {
        Signal s(static_cast<size_t>(n));
        Noise nz("barn");
        Biquad wind(Biquad::Lowpass, 500, 0.7);
        // Wind bed at db(-38) * 4, about 0.05 linear.
        for (int i = 0; i < n; ++i) s[size_t(i)] = wind.run(nz.white()) * db(-38) * 4;
        // Every event is placed twice, at 0 and one loop length later; tone drops whatever falls
        // beyond the n samples.
        for (double rep : {0.0, L}) {
            // cow: saw gliding 105 -> 92 Hz through vowel formants
            Formants fm({700, 1200, 2500}, 6);
            tone(s, rep + 1.0, 1.4, [&](double t, Osc &o) {
                // Linear glide from 105 Hz down to 92 Hz over the 1.4 s note.
                double f = 105 - 13 * t / 1.4;
                return fm.run(saw(o.step(f))) * span(t, 0, 1.4, 0.15, 0.35) * 1.6;
            });
            for (double c : {4.2, 4.5, 6.8}) {
                Formants hen({480 * 2, 1600}, 5);
                // 40 ms clucks, with formants at 960 and 1600 Hz, under a half-sine window that is
                // zero at both ends, so they start and stop without a click.
                tone(s, rep + c, 0.04, [&](double t, Osc &o) { return hen.run(saw(o.step(480))) * std::sin(kPi * t / 0.04) * 2; });
            }
        }
        return s;
    });
}

Signal train() {
    return render_loop(4.0, [](int n) {
        Signal s(static_cast<size_t>(n));
        Noise nz("train");
        Osc a, b, hum;
        Biquad lp(Biquad::Lowpass, 400, 0.7), click(Biquad::Bandpass, 2500, 3);
        for (int i = 0; i < n; ++i) {
            // Time is wrapped to the 4 s loop, so the clicks repeat in any samples past 4 s.
            double t = std::fmod(t_of(i), 4.0);
            double v = lp.run(saw(a.step(50)) + 0.6 * saw(b.step(100)));
            double c = 0;
            for (double ct : {0.0, 0.12, 2.0, 2.12})
                if (t >= ct && t < ct + 0.008) c = 1 - (t - ct) / 0.008;
            // The noise is scaled before the filter, so the click filter runs every sample and
            // rings past each click.
            v += click.run(nz.white() * c) * 4;
            v += sine(hum.step(250)) * db(-24);
            s[size_t(i)] = v;
        }
        return s;
    });
}

Signal explosion_big() {
    Signal s(size_t(samples_of(2.5)));
    Noise nz("exp09");
    Biquad lp(Biquad::Lowpass, 4000, 0.8);
    Osc sub;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = t_of(int(i));
        // 30 ms white-noise crack fading linearly to zero.
        double v = t < 0.03 ? nz.white() * (1 - t / 0.03) : 0;
        // Exponential cutoff sweep from 4000 Hz down to 150 Hz over 1.5 s, then held; at t = 0.75
        // it is 4000 * sqrt(0.0375), about 775 Hz.
        double fc = 4000 * std::pow(150.0 / 4000, std::min(1.0, t / 1.5));
        // The cutoff is reset before each sample is filtered, so the sweep is smooth per sample.
        lp.set(fc, 0.8);
        v += lp.run(nz.white()) * exp_decay(t - 0.01, 0.5) * 1.5;
        // Sub-bass drops linearly from 55 Hz to 35 Hz over the first second.
        double fs = 55 - 20 * std::min(1.0, t / 1.0);
        v += sine(sub.step(fs)) * exp_decay(t, 0.4) * 0.9;
        s[i] = v;
    }
    // A generator seeded with its own string places 40 crackles between 0.05 and 2 s. Each is a 10
    // ms burst at a random 1.5–5 kHz centre, scaled by exp_decay of its start time.
    Rng r("exp09 crackle");
    for (int k = 0; k < 40; ++k) {
        double t0 = r.range(0.05, 2.0);
        noise_burst(s, nz, t0, 0.01, r.range(1500, 5000), 2, 0.003, 0.6 * exp_decay(t0, 0.8));
    }
    return s;
}

Signal missile() {
    Signal s(size_t(samples_of(1.5)));
    Noise nz("missil05");
    Biquad bp(Biquad::Bandpass, 350, 2);
    Osc rumble;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = t_of(int(i));
        double v = t < 0.01 ? nz.white() * 1.5 : 0;
        // Cutoff rises exponentially from 350 Hz to 2800 Hz in 0.5 s (about 990 Hz at 0.25 s),
        // then falls toward 900 Hz over the next second. Both branches give 2800 Hz at 0.5 s, so
        // there is no jump.
        double fc = t < 0.5 ? 350 * std::pow(2800.0 / 350, t / 0.5) : 2800 * std::pow(900.0 / 2800, std::min(1.0, (t - 0.5) / 1.0));
        bp.set(fc, 2);
        // A 50 ms linear fade-in multiplies the span envelope.
        double env = std::min(1.0, t / 0.05) * span(t, 0, 1.5, 0, 0.4);
        v += bp.run(nz.white()) * env * 1.5;
        v += sine(rumble.step(90)) * exp_decay(t, 0.3) * 0.6;
        s[i] = v;
    }
    return s;
}

Signal gun() {
    Signal s(size_t(samples_of(0.18)));
    Noise nz("mgun02");
    Biquad bp(Biquad::Bandpass, 1800, 1.5);
    Osc thump;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = t_of(int(i));
        // A 2 ms full-scale impulse gives the shot's attack.
        double v = t < 0.002 ? 1.0 : 0;
        // Noise is fed only for 50 ms; after that the filter gets zero and rings down.
        v += t < 0.05 ? bp.run(nz.white()) * exp_decay(t, 0.02) * 2 : bp.run(0);
        v += sine(thump.step(140)) * exp_decay(t, 0.03);
        s[i] = v * span(t, 0, 0.18, 0, 0.02);
    }
    return s;
}

Signal plane() {
    return render_loop(3.0, [](int n) {
        Signal s(static_cast<size_t>(n));
        Noise nz("plane11");
        Biquad lp(Biquad::Lowpass, 1600, 0.7);
        Osc w1, w2, drift;
        for (int i = 0; i < n; ++i) {
            // Drift of ±15 Hz at 1/3 Hz; the upper partial moves by 2 * d, so it stays exactly an
            // octave above the lower one.
            double d = 15 * sine(drift.step(1.0 / 3.0));
            double v = lp.run(nz.pink_noise()) * 1.2;
            v += sine(w1.step(2200 + d)) * 0.25 + sine(w2.step(4400 + 2 * d)) * 0.25 * db(-12);
            s[size_t(i)] = v;
        }
        return s;
    });
}

// Drum voices for the jingles and the music.
void kick(Signal &s, double t0, double gain) {
    // Pitch falls exponentially from 150 Hz to 45 Hz over 150 ms; halfway, at 75 ms, it is 150 *
    // sqrt(0.3), about 82 Hz.
    tone(s, t0, 0.15, [&](double t, Osc &o) { return sine(o.step(150 * std::pow(45.0 / 150, t / 0.15))) * exp_decay(t, 0.06) * gain; });
}
void snare(Signal &s, Noise &nz, double t0, double gain) {
    // The filter is made per hit, so each hit starts from fresh filter state; the voice runs
    // inside tone, while hp is still alive.
    Biquad hp(Biquad::Highpass, 1200, 0.7);
    tone(s, t0, 0.18, [&](double t, Osc &o) { return (hp.run(nz.white()) * 0.8 + sine(o.step(190)) * 0.5) * exp_decay(t, 0.05) * gain; });
}
void hat(Signal &s, Noise &nz, double t0, double gain) {
    Biquad hp(Biquad::Highpass, 7000, 0.7);
    tone(s, t0, 0.05, [&](double t, Osc &) { return hp.run(nz.white()) * exp_decay(t, 0.012) * gain; });
}

// Advert jingle: 64 beats at 129.87 bpm, bright major.
Signal jingle_major() {
    // beat is about 0.462 s, so the 64-beat loop L is about 29.57 s.
    const double beat = 60.0 / 129.87, L = 64 * beat;
    return render_loop(L, [=](int n) {
        Signal s(static_cast<size_t>(n));
        Noise nz("intel0");
        const int chords[4][3] = {{60, 64, 67}, {65, 69, 72}, {67, 71, 74}, {60, 64, 67}};   // C F G C
        for (int rep = 0; rep < 2; ++rep)
            for (int b = 0; b < 64; ++b) {
                double t0 = rep * L + b * beat;
                // The chord changes every 4 beats through C F G C, a 16-beat cycle played four
                // times per loop.
                const int *ch = chords[(b / 4) % 4];
                kick(s, t0, 0.8);
                if (b % 2 == 1) snare(s, nz, t0, 0.4);
                hat(s, nz, t0 + beat / 2, 0.25);
                Biquad lp(Biquad::Lowpass, 900, 0.8);
                // Bass on the chord root two octaves down; for C, note 36 is about 65.4 Hz.
                tone(s, t0, beat * 0.9, [&](double t, Osc &o) { return lp.run(saw(o.step(note_hz(ch[0] - 24)))) * span(t, 0, beat * 0.9, 0.005, 0.05) * 0.45; });
                for (int k = 0; k < 4; ++k) {
                    // Sixteenth-note arpeggio: the three chord tones, then the root an octave up,
                    // all raised another octave when played. For C that is notes 72, 76, 79 and
                    // 84.
                    int midi = ch[k % 3] + 12 * (k == 3);
                    tone(s, t0 + k * beat / 4, beat / 4, [&](double t, Osc &o) { return square(o.step(note_hz(midi + 12))) * exp_decay(t, 0.08) * 0.12; });
                }
            }
        return s;
    });
}

// Advert groove: 68 beats at 120 bpm, minor, pads and a pulse sequence.
Signal groove_minor() {
    // 68 half-second beats make a 34 s loop.
    const double beat = 0.5, L = 68 * beat;
    return render_loop(L, [=](int n) {
        Signal s(static_cast<size_t>(n));
        Noise nz("mmx");
        const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 55, 59}};   // Am F G Em
        for (int rep = 0; rep < 2; ++rep) {
            for (int b = 0; b < 68; ++b) {
                double t0 = rep * L + b * beat;
                if (b % 2 == 0) kick(s, t0, 0.8);
                if (b % 4 == 2) snare(s, nz, t0, 0.45);
                hat(s, nz, t0, 0.15);
                hat(s, nz, t0 + beat / 2, 0.25);
                const int *ch = chords[(b / 4) % 4];
                for (int k = 0; k < 2; ++k) {
                    // The chord index keeps stepping across beats: beat 0 plays tones 0 and 1,
                    // beat 1 plays 2 and 0, beat 2 plays 1 and 2.
                    int midi = ch[(b * 2 + k) % 3] + 12;
                    tone(s, t0 + k * beat / 2, beat / 2, [&](double t, Osc &o) { return square(o.step(note_hz(midi)), 0.25) * exp_decay(t, 0.1) * 0.1; });
                }
            }
            // 17 bars of 4 beats cover the 68 beats; bar % 4 picks the same chord as (b / 4) % 4
            // does above.
            for (int bar = 0; bar < 17; ++bar) {
                double t0 = rep * L + bar * 4 * beat;
                const int *ch = chords[bar % 4];
                for (int k = 0; k < 3; ++k) {
                    Biquad lp(Biquad::Lowpass, 1200, 0.7);
                    Osc o2;
                    tone(s, t0, 4 * beat, [&](double t, Osc &o) {
                        double f = note_hz(ch[k]);
                        // A second saw, 0.6% sharp, is summed in before the low-pass; each chord
                        // tone has its own filter and pair of oscillators.
                        return lp.run(saw(o.step(f)) + saw(o2.step(f * 1.006))) * span(t, 0, 4 * beat, 0.3, 0.4) * 0.08;
                    });
                }
            }
        }
        return s;
    });
}

Signal bell() {
    Signal s(size_t(samples_of(1.2)));
    // C6, E6, G6 and C7, started 80 ms apart; each one lasts until the end of the 1.2 s buffer.
    const double notes[4] = {1046.5, 1318.5, 1568, 2093};
    for (int k = 0; k < 4; ++k) {
        Osc o1, o2, o3;
        tone(s, k * 0.08, 1.2 - k * 0.08, [&](double t, Osc &) {
            double f = notes[k];
            // Inharmonic partials at 2.76 and 5.4 times the note, each at half the gain of the one
            // before, give the bell colour.
            return (sine(o1.step(f)) + 0.5 * sine(o2.step(f * 2.76)) + 0.25 * sine(o3.step(f * 5.4))) * exp_decay(t, 0.4) * 0.4;
        });
    }
    Noise nz("buoy");
    Biquad hp(Biquad::Highpass, 8000, 0.7);
    // A faint 8 kHz-and-up hiss decaying along with the bell.
    for (size_t i = 0; i < s.size(); ++i) s[i] += hp.run(nz.white()) * db(-20) * exp_decay(t_of(int(i)), 0.5);
    return s;
}

Signal birds() {
    const double L = 6.0;
    return render_loop(L, [L](int n) {
        Signal s(static_cast<size_t>(n));
        Noise nz("bird03");
        Biquad wind(Biquad::Lowpass, 400, 0.7);
        for (int i = 0; i < n; ++i) s[size_t(i)] = wind.run(nz.white()) * db(-40) * 4;
        Rng r("bird03 chirps");
        struct Chirp { double t0, dur, f0, f1; };
        std::vector<Chirp> chirps;
        for (int k = 0; k < 18; ++k) {
            double dur = r.range(0.06, 0.18);
            // 18 chirps of 60–180 ms, each starting no earlier than 0.2 s and ending by 5.8 s.
            // Start and end pitches are drawn independently in 2.5–4.5 kHz, so a chirp can glide
            // either way.
            chirps.push_back({r.range(0.2, 5.8 - dur), dur, r.range(2500, 4500), r.range(2500, 4500)});
        }
        // The chirp list is drawn once, so the second copy at L repeats the first exactly.
        for (double rep : {0.0, L})
            for (const Chirp &c : chirps) {
                Osc trill;
                tone(s, rep + c.t0, c.dur, [&](double t, Osc &o) {
                    // Linear glide plus a ±150 Hz trill at 30 Hz.
                    double f = lerp(c.f0, c.f1, t / c.dur) + 150 * sine(trill.step(30));
                    return sine(o.step(f)) * std::sin(kPi * t / c.dur) * 0.5;
                });
            }
        return s;
    });
}

Signal water() {
    const double L = 5.0;
    return render_loop(L, [L](int n) {
        Signal s(static_cast<size_t>(n));
        Noise nz("water04");
        Biquad lp(Biquad::Lowpass, 700, 0.7);
        Osc am1, am2;
        for (int i = 0; i < n; ++i) {
            // Amplitude wobbles between 0.2 and 1.0 (0.6 ± 0.4).
            double am = 0.6 + 0.25 * sine(am1.step(0.4)) + 0.15 * sine(am2.step(1.2));
            s[size_t(i)] = lp.run(nz.brown()) * am;
        }
        Rng r("water04 blips");
        std::vector<double> times;
        // 12 blip times inside the loop, kept 0.1 s from each end.
        for (int k = 0; k < 12; ++k) times.push_back(r.range(0.1, L - 0.1));
        for (double rep : {0.0, L})
            for (double t0 : times)
                tone(s, rep + t0, 0.03, [&](double t, Osc &o) { return sine(o.step(400 + 800 * t / 0.03)) * std::sin(kPi * t / 0.03) * 0.35; });
        return s;
    });
}

Signal crow() {
    Signal s(size_t(samples_of(1.0)));
    Noise nz("corbac");
    // Two caws 0.45 s apart. Each falls from 520 Hz to 430 Hz, has 30% noise mixed in and gets its
    // own formant filters.
    for (double t0 : {0.0, 0.45}) {
        Formants fm({900, 1800}, 5);
        tone(s, t0, 0.3, [&](double t, Osc &o) {
            double x = saw(o.step(520 - 90 * t / 0.3)) * 0.7 + nz.white() * 0.3;
            return fm.run(x) * span(t, 0, 0.3, 0.02, 0.08) * 2.5;
        });
    }
    return s;
}

Signal rooster() {
    Signal s(size_t(samples_of(1.8)));
    Noise nz("rooster");
    struct Syl { double t0, dur, f0, f1; };
    // Five syllables; the last holds 0.8 s, gliding down from 900 Hz to 700 Hz, and ends at 1.75
    // s, inside the 1.8 s buffer.
    const Syl syl[5] = {{0.0, 0.18, 620, 640}, {0.22, 0.2, 820, 830}, {0.46, 0.2, 760, 770}, {0.7, 0.2, 820, 840}, {0.95, 0.8, 900, 700}};
    for (const Syl &y : syl) {
        Formants fm({800, 1500, 2600}, 6);
        Osc vib;
        tone(s, y.t0, y.dur, [&](double t, Osc &o) {
            // ±2% vibrato at 5 Hz on the linear glide.
            double f = lerp(y.f0, y.f1, t / y.dur) * (1 + 0.02 * sine(vib.step(5)));
            double x = saw(o.step(f)) * 0.9 + nz.white() * 0.1;
            return fm.run(x) * span(t, 0, y.dur, 0.02, 0.06) * 2;
        });
    }
    return s;
}

Signal target_blip() {
    Signal s(size_t(samples_of(0.25)));
    Osc o2;
    tone(s, 0, 0.2, [&](double t, Osc &o) { return (square(o.step(1200)) * 0.5 + sine(o2.step(2400)) * 0.4) * exp_decay(t, 0.06 / 3); });
    // A second, 1600 Hz tone starts 80 ms in and overlaps the first.
    tone(s, 0.08, 0.15, [&](double t, Osc &o) { return square(o.step(1600)) * 0.5 * exp_decay(t, 0.02); });
    return s;
}

Signal thunder() {
    Signal s(size_t(samples_of(3.0)));
    Noise nz("thunder");
    Biquad lp(Biquad::Lowpass, 300, 0.7);
    Osc low;
    Rng r("thunder swells");
    // Three swells, each with a random centre in 0.1–1.8 s and a random width in 0.2–0.6 s.
    double sw[3][2];
    for (auto &w : sw) {
        w[0] = r.range(0.1, 1.8);
        w[1] = r.range(0.2, 0.6);
    }
    for (size_t i = 0; i < s.size(); ++i) {
        double t = t_of(int(i));
        double v = t < 0.04 ? nz.white() * 2.5 : 0;
        double env = 0.3 * exp_decay(t, 0.8);
        // Gaussian bumps peaking at 0.6; one width from its centre a bump is 0.6 * e^-1, about
        // 0.22. They add to a 0.3 base decay.
        for (auto &w : sw) env += std::exp(-std::pow((t - w[0]) / w[1], 2)) * 0.6;
        env *= span(t, 0, 3.0, 0.0, 0.8);
        v += (lp.run(nz.brown()) * 1.5 + sine(low.step(40)) * 0.3) * env;
        s[i] = v;
    }
    return s;
}

Signal pop_small() {
    Signal s(size_t(samples_of(0.7)));
    Noise nz("exp01");
    Biquad hp(Biquad::Highpass, 200, 0.7), lp(Biquad::Lowpass, 2000, 0.7);
    Osc p;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = t_of(int(i));
        // Noise band-limited to 200–2000 Hz plus an 80 Hz thump.
        s[i] = lp.run(hp.run(nz.white())) * exp_decay(t, 0.12) + sine(p.step(80)) * exp_decay(t, 0.06 / 2) * 0.8;
    }
    return s;
}

Signal scrape() {
    Signal s(size_t(samples_of(0.6)));
    Noise nz("crash00");
    Biquad b1(Biquad::Bandpass, 1300, 12), b2(Biquad::Bandpass, 2700, 12), b3(Biquad::Bandpass, 4100, 12);
    Osc thud;
    Rng r("crash00 jitter");
    double jit = 1;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = t_of(int(i));
        // A new random level in 0.4–1.0 is drawn every kRate / 40 samples (every 25 ms) and held
        // until the next draw, which makes the scrape stutter.
        if (i % size_t(kRate / 40) == 0) jit = r.range(0.4, 1.0);
        double x = nz.white();
        // Three narrow (q 12) resonances at 1300, 2700 and 4100 Hz share one noise sample. They
        // fade in over 20 ms, and the decay is measured from 20 ms.
        double v = (b1.run(x) + b2.run(x) + b3.run(x)) * 3 * jit * std::min(1.0, t / 0.02) * exp_decay(t - 0.02, 0.5 / 3);
        v += sine(thud.step(70)) * exp_decay(t, 0.08) * 0.7;
        s[i] = v;
    }
    return s;
}

Signal cannon() {
    Signal s(size_t(samples_of(1.0)));
    Noise nz("exp20");
    Biquad lp(Biquad::Lowpass, 800, 0.7);
    Osc sub;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = t_of(int(i));
        double v = t < 0.015 ? nz.white() * 1.5 : 0;
        v += lp.run(nz.white()) * exp_decay(t, 0.25) * 1.3 + sine(sub.step(48)) * exp_decay(t, 0.3) * 0.8;
        s[i] = v;
    }
    return s;
}

Signal electric_death() {
    Signal s(size_t(samples_of(2.0)));
    Noise nz("elec00");
    Osc buzz, sweep;
    Biquad lp(Biquad::Lowpass, 3000, 0.7);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = t_of(int(i));
        double v = 0;
        if (t < 0.8) {
            // For the first 0.8 s a square buzz whose 120 Hz is jittered by up to ±15% every
            // sample.
            double f = 120 * (1 + 0.15 * nz.white());
            v += lp.run(square(buzz.step(f))) * 0.5 * span(t, 0, 0.8, 0.01, 0.2);
            // Random sparks: on each sample there is a 0.4% chance that a strong noise spike is
            // added.
            if (nz.rng.uniform() < 0.004) v += nz.white() * 1.5;
        }
        if (t >= 0.6) {
            double u = (t - 0.6) / 1.4;
            // From 0.6 s a sine falls exponentially from 900 Hz to 60 Hz over the remaining 1.4 s;
            // at 1.3 s it is about 232 Hz. It overlaps the buzz from 0.6 to 0.8 s.
            v += sine(sweep.step(900 * std::pow(60.0 / 900, u))) * span(t, 0.6, 2.0, 0.05, 1.0) * 0.6;
        }
        s[i] = v;
    }
    return s;
}

Signal mission() {
    Signal s(size_t(samples_of(3.5)));
    Noise nz("mission");
    Biquad hp(Biquad::Highpass, 300, 0.7), lp(Biquad::Lowpass, 3000, 0.7);
    // The first 0.2 s of noise, band-limited to 300–3000 Hz, is assigned rather than added,
    // because nothing has been written to these samples yet.
    for (size_t i = 0; i < size_t(samples_of(0.2)); ++i) s[i] = lp.run(hp.run(nz.white())) * 0.6 * span(t_of(int(i)), 0, 0.2, 0.01, 0.05);
    const double ct[3] = {0.3, 0.45, 0.6}, cf[3] = {1200, 1600, 2000};
    // Three 60 ms beeps at 0.3, 0.45 and 0.6 s, rising 1200, 1600, 2000 Hz.
    for (int k = 0; k < 3; ++k) tone(s, ct[k], 0.06, [&](double t, Osc &o) { return square(o.step(cf[k])) * 0.25 * span(t, 0, 0.06, 0.003, 0.01); });
    Biquad brass(Biquad::Lowpass, 400, 1.2);
    Osc a, b, c;
    for (size_t i = size_t(samples_of(0.8)); i < s.size(); ++i) {
        double t = t_of(int(i)) - 0.8;
        // Time is measured from 0.8 s; the brass low-pass opens exponentially from 400 Hz to 2500
        // Hz over 2 s. The 2.7 s envelope ends exactly at the end of the 3.5 s buffer.
        brass.set(400 * std::pow(2500.0 / 400, std::min(1.0, t / 2.0)), 1.2);
        // Chord of MIDI 50, 57 and 62 (D3, A3, D4) on three saws.
        double x = saw(a.step(note_hz(50))) + saw(b.step(note_hz(57))) + saw(c.step(note_hz(62)));
        s[i] += brass.run(x) * 0.35 * span(t, 0, 2.7, 0.6, 0.5);
    }
    return s;
}

Signal end_jingle() {
    Signal s(size_t(samples_of(2.0)));
    const double f[3] = {392, 370, 349};
    // Three falling quarter-second notes at 392, 370 and 349 Hz.
    for (int k = 0; k < 3; ++k) tone(s, k * 0.25, 0.25, [&](double t, Osc &o) { return square(o.step(f[k])) * 0.3 * span(t, 0, 0.25, 0.01, 0.04); });
    Osc vib;
    // A held 330 Hz note from 0.75 s to 1.75 s with a 1% vibrato at 6 Hz.
    tone(s, 0.75, 1.0, [&](double t, Osc &o) { return square(o.step(330 * (1 + 0.01 * sine(vib.step(6))))) * 0.3 * span(t, 0, 1.0, 0.05, 0.3); });
    return s;
}

// ---------------------------------------------------------------- music

// 132 bpm, A minor, Am-F-C-G; intro 8 bars, A 16, B 16, A 16, outro 8,
// then a 4 s fade: 120 s of stereo.
std::vector<int16_t> music() {
    // beat is about 0.4545 s and bar about 1.818 s; the 64 bars fill about 116.4 s of the 120 s
    // buffer.
    const double beat = 60.0 / 132, bar = 4 * beat, total = 120.0;
    const int n = samples_of(total);
    Signal left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
    Noise nz("track01");
    const int roots[4] = {45, 41, 48, 43};           // A2 F2 C3 G2
    const int chord[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    auto both = [&](const Signal &s, int at, double gl, double gr) {
        mix_into(left, s, at, gl);
        mix_into(right, s, at, gr);
    };
    for (int b = 0; b < 64; ++b) {
        double t0 = b * bar;
        // Bars 0–7 intro, 8–23 A, 24–39 B, 40–55 A, 56–63 outro.
        int sec = b < 8 ? 0 : b < 24 ? 1 : b < 40 ? 2 : b < 56 ? 3 : 4;   // intro A B A outro
        int c = b % 4;
        // In the B section the bar positions map to chord indices 1, 3, 0, 0, that is F G Am Am.
        if (sec == 2) c = (b % 4 == 0) ? 1 : (b % 4 == 1) ? 3 : (b % 4 == 2) ? 0 : 0;   // B: F G Am Am
        // drums
        Signal d(size_t(samples_of(bar + 0.5)));
        for (int k = 0; k < 4; ++k) {
            // The intro has kicks only from bar 4 and no snares; elsewhere snares fall on the
            // second and fourth beats.
            if (sec != 0 || b >= 4) kick(d, k * beat, 0.9);
            if ((k == 1 || k == 3) && sec != 0) snare(d, nz, k * beat, 0.5);
        }
        both(d, samples_of(t0), 0.8, 0.8);
        for (int k = 0; k < 16; ++k) {
            Signal h(size_t(samples_of(0.06)));
            hat(h, nz, 0, k % 4 == 2 ? 0.3 : 0.18);
            // Sixteenth hats, louder on the off-beat eighths (k % 4 == 2), panned alternately left
            // and right.
            both(h, samples_of(t0 + k * beat / 4), k % 2 ? 0.35 : 0.75, k % 2 ? 0.75 : 0.35);
        }
        // bass in eighths
        if (sec != 0 && sec != 4) {
            for (int k = 0; k < 8; ++k) {
                Signal s(size_t(samples_of(beat / 2)));
                Biquad lp(Biquad::Lowpass, 600, 1.0);
                // Eighth-note bass on the root, jumping an octave up on eighths 3 and 7.
                int midi = roots[c] + (k == 3 || k == 7 ? 12 : 0);
                tone(s, 0, beat / 2, [&](double t, Osc &o) { return lp.run(saw(o.step(note_hz(midi)))) * span(t, 0, beat / 2, 0.003, 0.03) * 0.5; });
                both(s, samples_of(t0 + k * beat / 2), 0.7, 0.7);
            }
        }
        // pad: detuned squares, low-passed, whole bar
        {
            Signal s(size_t(samples_of(bar)));
            for (int k = 0; k < 3; ++k) {
                Biquad lp(Biquad::Lowpass, 900, 0.7);
                Osc o2;
                double f = note_hz(chord[c][k]);
                tone(s, 0, bar, [&](double t, Osc &o) { return lp.run(square(o.step(f)) + square(o2.step(f * 1.007))) * span(t, 0, bar, 0.2, 0.2) * 0.06; });
            }
            // The pad is mixed louder on the right (0.9) than on the left (0.6).
            both(s, samples_of(t0), 0.6, 0.9);
        }
        // lead arpeggio from bar 17
        if (b >= 16 && sec != 4) {
            for (int k = 0; k < 16; ++k) {
                Signal s(size_t(samples_of(beat / 4)));
                const int pattern[4] = {0, 1, 2, 1};
                // Pattern 0 1 2 1 over the chord, an octave up, and in the B section its second
                // half goes a further octave up. E.g. bar 24 (F: 53, 57, 60) at k = 9 plays 57 +
                // 24 = 81.
                int midi = chord[c][pattern[k % 4]] + 12 + (k >= 8 && sec == 2 ? 12 : 0);
                tone(s, 0, beat / 4, [&](double t, Osc &o) { return square(o.step(note_hz(midi)), 0.3) * exp_decay(t, 0.07) * 0.1; });
                both(s, samples_of(t0 + k * beat / 4), 0.9, 0.55);
            }
        }
    }
    // fade out over the last 4 s and interleave
    Signal inter(size_t(n) * 2);
    for (int i = 0; i < n; ++i) {
        // A gain from span over the whole track fades the last 4 s; left and right samples are
        // then interleaved L, R.
        double t = t_of(i), g = span(t, 0, total, 0.0, 4.0);
        inter[size_t(i) * 2] = left[size_t(i)] * g;
        inter[size_t(i) * 2 + 1] = right[size_t(i)] * g;
    }
    return to_pcm16(inter, -1.0);
}

} // namespace

// Indices 0–21 select their effect; any other index, including negatives, gives end_jingle.
Signal sound_effect(int index) {
    switch (index) {
    case 0: return tank_engine();
    case 1: return rotor();
    case 2: return barn();
    case 3: return train();
    case 4: return explosion_big();
    case 5: return missile();
    case 6: return gun();
    case 7: return plane();
    case 8: return jingle_major();
    case 9: return groove_minor();
    case 10: return bell();
    case 11: return birds();
    case 12: return water();
    case 13: return crow();
    case 14: return rooster();
    case 15: return target_blip();
    case 16: return thunder();
    case 17: return pop_small();
    case 18: return scrape();
    case 19: return cannon();
    case 20: return electric_death();
    case 21: return mission();
    default: return end_jingle();
    }
}

void gen_sounds(Tree &t) {
    // Only the groups the tree asks for are rendered: each kSounds entry, by its index, as mono at
    // kRate under junk/, and the music as stereo.
    if (t.wants("junk"))
        for (const SoundSpec &s : kSounds) put_wave(t, std::string("junk/") + s.file, to_pcm16(sound_effect(s.index)), 1, kRate);
    if (t.wants("music")) put_wave(t, "music/track01.wav", music(), 2, kRate);
}

} // namespace cg
