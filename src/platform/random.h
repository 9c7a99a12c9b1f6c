#pragma once
// Seedable uniform random integers. One generator per engine, seeded by --seed.
#include <cstdint>
#include <random>

namespace zv {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
  void seed(std::uint64_t s) { gen_.seed(s); }
  // Uniform integer in [min, max); min when the range is empty.
  int range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(gen_);
  }
  // Uniform float in [0, 1).
  float value() { return std::uniform_real_distribution<float>(0.f, 1.f)(gen_); }

 private:
  std::mt19937_64 gen_;
};

}  // namespace zv
