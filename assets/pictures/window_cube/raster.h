#pragma once
#include <cmath>
#include <cstdint>

// Small drawing helpers for the window cube's pictures. Everything is computed
// from integer hashes and plain arithmetic, so the same build always makes the
// same bytes.
namespace window_cube_art::raster {

inline double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

inline double smoothstep(double e0, double e1, double v) {
  const double t = clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// A hash of two integers and a seed, uniform in [0, 1).
inline double hash01(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^
                    seed * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return static_cast<double>(h >> 8) / 16777216.0;
}

// Value noise on a lattice of `cell` pixels, wrapping every `period` cells.
inline double value_noise(double x, double y, int cell, int period, std::uint32_t seed) {
  const double fx = x / cell, fy = y / cell;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const double tx = smoothstep(0, 1, fx - ix), ty = smoothstep(0, 1, fy - iy);
  auto at = [&](int i, int j) { return hash01(((i % period) + period) % period, ((j % period) + period) % period, seed); };
  const double a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
  const double b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
  return a + (b - a) * ty;
}

// Four octaves of value noise, in [0, 1), tiling over `size` pixels (a
// multiple of `cell`, which halves with each octave).
inline double fractal_noise(double x, double y, int cell, int size, std::uint32_t seed) {
  double sum = 0, weight = 0, amplitude = 1;
  for (int octave = 0; octave < 4 && cell >= 1; ++octave) {
    sum += amplitude * value_noise(x, y, cell, size / cell, seed + 17u * static_cast<std::uint32_t>(octave));
    weight += amplitude;
    amplitude *= 0.5;
    cell /= 2;
  }
  return sum / weight;
}

// The 4 x 4 ordered-dither threshold at a pixel, in (0, 1).
inline double bayer4(int x, int y) {
  static constexpr int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (m[y & 3][x & 3] + 0.5) / 16.0;
}

// A shade of a ramp of `count` colours for a value in [0, 1], dithered.
inline int dithered_shade(double v, int count, int x, int y) {
  const double scaled = clamp01(v) * (count - 1);
  int s = static_cast<int>(scaled);
  if (scaled - s > bayer4(x, y)) ++s;
  return s < count ? s : count - 1;
}

// Distance from (px, py) to the segment (ax, ay)-(bx, by).
inline double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = clamp01(t);
  const double ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace window_cube_art::raster
