#pragma once
// A small additive synthesiser for the clips: tones with envelopes, noise
// bursts through a band-pass filter, and a final normalisation to 16 bits.
// Internal to the art library.
#include <cstdint>
#include <vector>

#include "platform/sdl/art/clips.h"

namespace zv::art {

enum class Wave { Sine, Triangle, Square, Saw };

class Synth {
 public:
  explicit Synth(double seconds, int rate = kClipRate);

  // A tone from `start` for `length` seconds: attack, then exponential decay
  // with time constant `decay` (0 holds the level), optional pitch glide to `toHz`.
  void tone(double start, double length, double hz, double amp, double attack, double decay,
            Wave wave = Wave::Sine, double toHz = 0);
  // A tone with a few harmonics, for bells and plucks.
  void bell(double start, double hz, double amp, double decay);
  // Noise through a band-pass around `hz` (quality q), with attack and decay.
  void noise(double start, double length, double hz, double q, double amp, double attack,
             double decay);

  // Scales the mix so that its peak is `peak` of full scale.
  Clip finish(double peak = 0.8, bool loops = false) const;

 private:
  int rate_;
  std::vector<double> mix_;
  std::uint32_t seed_ = 0x9E3779B9u;
  double random();  // uniform in [-1, 1), the same sequence on every run
};

}  // namespace zv::art
