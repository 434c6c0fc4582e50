// Owns the wobble oscillator and the low pass.
#include "game/flight/filters.h"

#include <cmath>

namespace {

void switch_factor(WobbleFilter *f) { f->factor = f->factor == f->lowFactor ? f->highFactor : f->lowFactor; }

} // namespace

void WobbleInit(WobbleFilter *f, float minStep, float maxStep, float amount, int warmUpSteps)
{
    f->minStep = minStep;
    f->maxStep = maxStep;
    f->lowFactor = 1.0f - amount;
    f->highFactor = 1.0f + amount;
    f->factor = f->lowFactor;
    f->direction = 1.0f;
    f->step = maxStep;
    f->output = 0.0f;
    for (int i = 0; i < warmUpSteps; i++) WobbleStep(f, 1.0f);
}

float WobbleStep(WobbleFilter *f, float dt)
{
    if (f->minStep >= f->step) {
        f->direction = -f->direction;
        switch_factor(f);
        f->step = f->minStep;
    }
    // Reaching maxStep toggles the factor and restarts the output from 0. Example: min 1, max 2,
    // amount 0.5, dt 1, right after init gives outputs 2, 2, 1, -0.5, -2.
    if (f->maxStep <= f->step) {
        switch_factor(f);
        f->step = f->maxStep;
        f->output = 0.0f;
    }
    f->output += f->direction * f->step;
    // dt scales the move from step toward factor x step, so dt 1 multiplies step by the factor.
    f->step = f->step + (f->factor * f->step - f->step) * dt;
    return f->output;
}

float LowPass(float input, float previous, float a, float b, float m, float d)
{
    // k is the share of the previous value kept, and a larger a/(d b) forgets it faster; a, b, d
    // and m must be nonzero.
    float k = std::exp(-a / (d * b));
    return input / (d * m * a) * (1.0f - k) + previous * k;
}
