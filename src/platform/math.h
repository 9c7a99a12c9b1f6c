#pragma once
// Small value types of the scene graph: design-pixel vectors and RGBA colours.
// Coordinates: a 720 x 1280 portrait canvas, y up, origin at the centre.

namespace zv {

inline constexpr float kPixelsPerUnit = 100.f;  // one world unit in design pixels
inline constexpr float kCanvasWidth = 720.f;
inline constexpr float kCanvasHeight = 1280.f;

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vec3 a, Vec3 b) = default;
};

struct Vec2 {
  float x = 0, y = 0;
  friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color a, Color b) = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
};

inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}
inline float lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

}  // namespace zv
