// Small filters of the flight code: the wobble oscillator that keeps the
// view (and the buoys) gently moving, and the first-order low pass of the
// six-axis flight model.
#pragma once

// A soft oscillator: the step grows or shrinks by `factor` each call and the
// output reverses direction when the step falls to `minStep`.
struct WobbleFilter {
    float minStep;
    float maxStep;
    float lowFactor;   // 1 - amount
    float highFactor;  // 1 + amount
    float factor;
    float direction;   // +1 or -1
    float step;
    float output;
};

// Sets the filter up and runs `warmUpSteps` steps of dt 1.
void WobbleInit(WobbleFilter *f, float minStep, float maxStep, float amount, int warmUpSteps);
// Advances the filter by dt (in its own step units) and returns the output.
float WobbleStep(WobbleFilter *f, float dt);

// k = e^(-a / (d b)); returns input / (d m a) x (1 - k) + previous x k.
float LowPass(float input, float previous, float a, float b, float m, float d);
