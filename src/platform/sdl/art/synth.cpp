/*
 * Builds sounds by adding oscillator tones and filtered noise into one buffer of doubles, then
 * converts it to 16-bit samples. tone, bell and noise add to mix_ from their start time, so sounds
 * may overlap, and whatever runs past the buffer's end is cut. finish comes last and scales by the
 * loudest sample, which makes amplitudes relative to each other.
 */
#include "platform/sdl/art/synth.h"

#include <algorithm>
#include <cmath>

namespace zv::art {

Synth::Synth(double seconds, int rate) : rate_(rate), mix_(std::size_t(seconds * rate), 0.0) {}

double Synth::random() {
  seed_ = seed_ * 1664525u + 1013904223u;
  return double(seed_ >> 8) / double(1u << 23) - 1.0;
}

namespace {
// Rises in a straight line to 1 over `attack`, then falls exponentially: one `decay` later about
// 0.37 is left. A decay of 0 holds the level.
double envelope(double t, double attack, double decay) {
  const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  return decay > 0 ? rise * std::exp(-std::max(0.0, t - attack) / decay) : rise;
}

double waveAt(Wave w, double phase) {
  const double p = phase - std::floor(phase);
  switch (w) {
    case Wave::Triangle:
      return 4 * std::abs(p - 0.5) - 1;
    case Wave::Square:
      return p < 0.5 ? 0.7 : -0.7;
    case Wave::Saw:
      return 2 * p - 1;
    default:
      return std::sin(2 * M_PI * p);
  }
}
}  // namespace

void Synth::tone(double start, double length, double hz, double amp, double attack, double decay,
                 Wave wave, double toHz) {
  const std::size_t from = std::size_t(std::max(0.0, start) * rate_);
  const std::size_t n = std::size_t(length * rate_);
  const double release = std::min(0.01, length / 4);  // no click at the end
  double phase = 0;
  for (std::size_t i = 0; i < n && from + i < mix_.size(); ++i) {
    const double t = double(i) / rate_;
    const double f = toHz > 0 ? hz + (toHz - hz) * (t / length) : hz;
    // Summing the phase step by step keeps the wave continuous while the pitch glides; computing
    // it from t * f would bend the glide.
    phase += f / rate_;
    const double tail = std::min(1.0, (length - t) / release);
    mix_[from + i] += amp * envelope(t, attack, decay) * tail * waveAt(wave, phase);
  }
}

// Each partial runs for at least six of its own decay times, so it has faded below 0.3% when it
// stops.
void Synth::bell(double start, double hz, double amp, double decay) {
  tone(start, decay * 6, hz, amp, 0.002, decay);
  tone(start, decay * 4, hz * 2.0, amp * 0.35, 0.002, decay * 0.6);
  tone(start, decay * 3, hz * 3.01, amp * 0.15, 0.002, decay * 0.4);
}

void Synth::noise(double start, double length, double hz, double q, double amp, double attack,
                  double decay) {
  // Band-pass biquad (constant peak gain).
  const double w0 = 2 * M_PI * hz / rate_, alpha = std::sin(w0) / (2 * q);
  const double a0 = 1 + alpha;
  const double b0 = alpha / a0, b2 = -alpha / a0;
  const double a1 = -2 * std::cos(w0) / a0, a2 = (1 - alpha) / a0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  const std::size_t from = std::size_t(std::max(0.0, start) * rate_);
  const std::size_t n = std::size_t(length * rate_);
  for (std::size_t i = 0; i < n && from + i < mix_.size(); ++i) {
    const double x = random();
    const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    mix_[from + i] += amp * envelope(double(i) / rate_, attack, decay) * y;
  }
}

Clip Synth::finish(double peak, bool loops) const {
  double top = 0;
  for (double v : mix_) top = std::max(top, std::abs(v));
  Clip c;
  c.sampleRate = rate_;
  c.loops = loops;
  c.samples.resize(mix_.size());
  // Silence gives a factor of 0 instead of a division by zero. With peak = 0.5 the loudest sample
  // lands near 16384; a peak above 1 is clipped at 32767.
  const double k = top > 0 ? peak * 32767.0 / top : 0;
  for (std::size_t i = 0; i < mix_.size(); ++i)
    c.samples[i] = std::int16_t(std::clamp(std::lround(mix_[i] * k), -32767L, 32767L));
  return c;
}

}  // namespace zv::art
