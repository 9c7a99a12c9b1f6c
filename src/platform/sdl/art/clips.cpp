// The clips by name. The match screen's names come from its layout's sound
// component; the table's are the names its sound player is given.
#include <cmath>
#include <functional>
#include <map>

#include "platform/sdl/art/synth.h"

namespace zv::art {

namespace {

double note(int semitonesFromA4) {
  return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// Dice shaken in a cup and landing: a run of wooden knocks, closer together
// and quieter towards the end.
Clip diceRattle() {
  Synth s(0.55);
  double t = 0.0;
  for (int i = 0; i < 11; ++i) {
    const double amp = 1.0 - i * 0.06;
    s.noise(t, 0.03, 2400 + 300 * (i % 3), 2.5, amp, 0.001, 0.006);
    s.tone(t, 0.05, 900 + 170 * (i % 4), amp * 0.5, 0.001, 0.012, Wave::Sine, 700);
    t += 0.055 - i * 0.002;
  }
  return s.finish();
}

// One step of a token: a short hollow knock.
Clip tokenStep() {
  Synth s(0.12);
  s.tone(0, 0.1, 820, 1, 0.001, 0.02, Wave::Sine, 520);
  s.noise(0, 0.02, 3000, 1.5, 0.4, 0.0005, 0.004);
  return s.finish(0.7);
}

// A token cut back to its yard: a falling slide and a thump.
Clip cut() {
  Synth s(0.5);
  s.tone(0, 0.32, 980, 0.6, 0.005, 0, Wave::Square, 180);
  s.tone(0.3, 0.2, 120, 1, 0.002, 0.05, Wave::Sine, 60);
  s.noise(0.3, 0.08, 400, 1, 0.5, 0.001, 0.02);
  return s.finish();
}

Clip chime(double a, double b) {
  Synth s(0.6);
  s.bell(0, a, 0.8, 0.09);
  s.bell(0.12, b, 0.8, 0.12);
  return s.finish(0.7);
}

// A bright rising arpeggio for landing on a safe cell.
Clip safePlace() {
  Synth s(0.5);
  const int steps[3] = {3, 7, 10};  // C, E, G above A4
  for (int i = 0; i < 3; ++i)
    s.tone(i * 0.07, 0.3, note(steps[i] + 12), 0.5, 0.003, 0.08, Wave::Triangle);
  return s.finish(0.7);
}

// Applause: many short hand claps, swelling and fading.
Clip applause(double seconds) {
  Synth s(seconds);
  const int claps = int(seconds * 60);
  for (int i = 0; i < claps; ++i) {
    const double t = seconds * (i + 0.5 * std::sin(i * 12.9898)) / claps;
    const double swell = std::sin(M_PI * std::min(1.0, std::max(0.0, t / seconds)));
    s.noise(t, 0.03, 1400 + 900 * std::abs(std::sin(i * 7.31)), 1.2, 0.3 + 0.7 * swell, 0.001,
            0.007);
  }
  return s.finish();
}

// A looping tune: a chord progression of plucked arpeggios over a soft bass.
// Every note ends inside the loop, so it repeats without a seam.
Clip music(const int (&roots)[4], double beat, double brightness) {
  const int beatsPerChord = 4;
  const double length = beat * beatsPerChord * 4;
  Synth s(length);
  for (int c = 0; c < 4; ++c) {
    const double start = c * beat * beatsPerChord;
    const int root = roots[c];
    const bool minor = c == 1;
    const int chord[4] = {0, minor ? 3 : 4, 7, 12};
    s.tone(start, beat * beatsPerChord * 0.95, note(root - 24), 0.35, 0.02, beat * 2);
    for (int k = 0; k < beatsPerChord * 2; ++k) {
      const int tone = chord[(k * 3 + c) % 4];
      const double t = start + k * beat / 2;
      const double len = std::min(beat * 1.5, length - t - 0.01);
      s.tone(t, len, note(root + tone), 0.22, 0.004, beat * 0.35, Wave::Triangle);
      s.tone(t, len, note(root + tone + 12), 0.08 * brightness, 0.004, beat * 0.2);
    }
  }
  return s.finish(0.5, true);
}

// A table chip dropped on others: high inharmonic pings.
Clip chips(int count) {
  Synth s(0.25 + count * 0.05);
  for (int i = 0; i < count; ++i) {
    const double t = i * 0.05;
    s.tone(t, 0.15, 4200 + 500 * i, 0.5, 0.0005, 0.02);
    s.tone(t, 0.12, 6100 + 300 * i, 0.3, 0.0005, 0.015);
    s.noise(t, 0.015, 5000, 2, 0.3, 0.0005, 0.003);
  }
  return s.finish(0.7);
}

// A card slid off the deck: a short swish of filtered noise.
Clip cardDeal() {
  Synth s(0.16);
  s.noise(0, 0.14, 3500, 0.8, 1, 0.02, 0.03);
  s.noise(0.1, 0.03, 1500, 2, 0.6, 0.001, 0.006);
  return s.finish(0.7);
}

// Tick and tock, half a second apart: one second of a clock.
Clip clock() {
  Synth s(1.0);
  s.tone(0, 0.04, 1900, 1, 0.0005, 0.006);
  s.noise(0, 0.02, 4000, 3, 0.4, 0.0005, 0.003);
  s.tone(0.5, 0.04, 1400, 0.9, 0.0005, 0.006);
  s.noise(0.5, 0.02, 3000, 3, 0.4, 0.0005, 0.003);
  return s.finish(0.7);
}

Clip blindBet() {
  Synth s(0.4);
  s.tone(0, 0.3, note(-5), 0.6, 0.005, 0.08, Wave::Triangle);
  s.tone(0.08, 0.3, note(-2), 0.6, 0.005, 0.08, Wave::Triangle);
  Clip pings = chips(1);
  Clip out = s.finish(0.6);
  for (std::size_t i = 0; i < pings.samples.size() && i < out.samples.size(); ++i)
    out.samples[i] = std::int16_t((out.samples[i] + pings.samples[i]) / 2);
  return out;
}

// Cards turned over for a show: a swish and a ding.
Clip show() {
  Synth s(0.7);
  s.noise(0, 0.12, 3000, 0.8, 0.8, 0.01, 0.03);
  s.noise(0.1, 0.12, 3300, 0.8, 0.8, 0.01, 0.03);
  s.bell(0.22, note(15), 0.9, 0.12);
  return s.finish();
}

Clip click() {
  Synth s(0.06);
  s.tone(0, 0.05, 1800, 1, 0.0005, 0.008, Wave::Sine, 1200);
  return s.finish(0.6);
}

// A short brass-like fanfare for a win.
Clip fanfare() {
  Synth s(1.3);
  const int steps[4] = {3, 7, 10, 15};
  const double at[4] = {0, 0.15, 0.3, 0.5};
  const double len[4] = {0.15, 0.15, 0.2, 0.75};
  for (int i = 0; i < 4; ++i) {
    s.tone(at[i], len[i], note(steps[i]), 0.5, 0.02, 0, Wave::Saw);
    s.tone(at[i], len[i], note(steps[i]) * 1.005, 0.3, 0.02, 0, Wave::Triangle);
  }
  s.tone(0.5, 0.75, note(-9), 0.3, 0.02, 0.4, Wave::Triangle);
  return s.finish();
}

const std::map<std::string, std::function<Clip()>, std::less<>>& table() {
  static const std::map<std::string, std::function<Clip()>, std::less<>> t = {
      {"Sounds/Ludo/dice", diceRattle},
      {"Sounds/Ludo/goti", tokenStep},
      {"Sounds/Ludo/cut", cut},
      {"Sounds/Ludo/turn", [] { return chime(note(19), note(26)); }},
      {"Sounds/Ludo/clapping", [] { return applause(2.0); }},
      {"Sounds/Ludo/safe_place", safePlace},
      {"Sounds/Ludo/background",
       [] {
         return music({3, -3, -7, -5}, 0.5, 1.0);
       }},
      {"Sounds/Ludo/lobby",
       [] {
         return music({-2, -7, -9, -4}, 0.42, 0.6);
       }},
      {"Sounds/TeenPatti/turn", [] { return chime(note(14), note(21)); }},
      {"Sounds/TeenPatti/blind", blindBet},
      {"Sounds/TeenPatti/chaal", [] { return chips(3); }},
      {"Sounds/TeenPatti/show", show},
      {"Sounds/TeenPatti/clapping", [] { return applause(1.6); }},
      {"Sounds/TeenPatti/card", cardDeal},
      {"Sounds/TeenPatti/coins", [] { return chips(5); }},
      {"Sounds/TeenPatti/clock", clock},
      {"Sounds/Common/click", click},
      {"Sounds/Common/win", fanfare},
  };
  return t;
}

}  // namespace

Clip synthesize(std::string_view name) {
  auto it = table().find(name);
  return it == table().end() ? Clip{} : it->second();
}

const std::vector<std::string>& knownClips() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (auto& [name, make] : table()) v.push_back(name);
    return v;
  }();
  return names;
}

bool isKnownClip(std::string_view name) {
  return table().count(name) > 0;
}

}  // namespace zv::art
