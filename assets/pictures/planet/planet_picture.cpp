/*
 * Paints a fixed picture of palette indices, working out each pixel from geometry and noise. A
 * single canvas starts as plain background and passes through the stars, the planet, the flare and
 * the bolt; each overwrites what is below it, so the order of the calls is the layering. Shades
 * are offsets from the first index of a ramp, clamped or scaled to stay inside it.
 */
#include "assets/pictures/planet/planet_picture.h"

#include <algorithm>
#include <cmath>

// Drawn with + - * / and square roots only (all exactly rounded), plus a sine
// series of our own, so every machine makes the same bytes.
namespace assets::planet {

namespace {

constexpr double kPi = 3.14159265358979323846;

double sine(double x) {
  // Reduce to [-pi, pi], then to [-pi/2, pi/2], then a Taylor series.
  while (x > kPi) x -= 2 * kPi;
  while (x < -kPi) x += 2 * kPi;
  // Mirroring about pi/2 leaves the sine unchanged: 3.0 becomes about 0.14. The series is then
  // used only up to pi/2, where stopping at the eleventh power costs less than 1e-7.
  if (x > kPi / 2) x = kPi - x;
  if (x < -kPi / 2) x = -kPi - x;
  const double x2 = x * x;
  return x * (1 - x2 / 6 * (1 - x2 / 20 * (1 - x2 / 42 * (1 - x2 / 72 * (1 - x2 / 110)))));
}
double cosine(double x) { return sine(x + kPi / 2); }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double smooth(double v) {
  v = clamp01(v);
  return v * v * (3 - 2 * v);
}
// Halves go up, also below zero: -1.5 becomes -1.
int round_to_int(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Value noise on an integer lattice with a fixed hash, smoothly interpolated.
double lattice(int x, int y, unsigned seed) {
  // Casting to unsigned first makes negative coordinates and overflowing products wrap in a
  // defined way, so the hash is the same everywhere.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^
                    seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return static_cast<double>(h & 0xFFFF) / 65535.0;
}

double value_noise(double x, double y, unsigned seed) {
  // floor, not a cast, so that cells left of or above zero are numbered properly and the fractions
  // stay in 0..1. Neighbouring cells share corner values, which keeps the noise continuous.
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const double tx = smooth(x - fx), ty = smooth(y - fy);
  const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
  const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double fractal_noise(double x, double y, unsigned seed) {
  double sum = 0, weight = 0.5, norm = 0;
  for (int octave = 0; octave < 5; ++octave) {
    sum += weight * value_noise(x, y, seed + static_cast<unsigned>(octave));
    norm += weight;
    // A factor slightly off 2 and a shift keep the lattice lines of the octaves from falling on
    // top of each other and showing as a grid.
    x = x * 2.03 + 17.1;
    y = y * 2.03 + 5.3;
    weight *= 0.5;
  }
  // The weights add up to 0.96875, so dividing by them restores the range 0..1.
  return sum / norm;
}

struct Canvas {
  Picture pixels;
  Canvas() { pixels.fill(kBackground); }
  void put(int x, int y, int colour) {
    // Pixels outside the picture are dropped, so shapes may hang over its edges.
    if (x < 0 || x >= kSize || y < 0 || y >= kPictureRows) return;
    pixels[static_cast<std::size_t>(y * kSize + x)] = static_cast<std::uint8_t>(colour);
  }
};

// --- the planet -----------------------------------------------------------

constexpr double kPlanetX = 105.5, kPlanetY = 104.5, kPlanetR = 102.4;

struct Swirl {
  // The sign of strength sets the direction of the turn; size is the distance at which the turn
  // has dropped to a quarter.
  double u, v, strength, size;
};
// Cyclones in the cloud layer's own coordinates.
constexpr Swirl kSwirls[] = {{-0.35, 0.25, 5.5, 0.30}, {0.40, -0.30, -4.5, 0.26}, {0.05, 0.62, 3.5, 0.22},
                             {0.55, 0.35, -3.0, 0.20}};

double cloud_cover(double u, double v) {
  // Each swirl turns the point about its centre, and the next one works on the moved point, so
  // their order affects the result. At the first centre the turn is 5.5 radians, at distance 0.30
  // only 1.375.
  for (const Swirl& s : kSwirls) {
    const double du = u - s.u, dv = v - s.v;
    const double d2 = (du * du + dv * dv) / (s.size * s.size);
    const double falloff = 1.0 / ((1 + d2) * (1 + d2));
    const double angle = s.strength * falloff;
    const double c = cosine(angle), sn = sine(angle);
    u = s.u + du * c - dv * sn;
    v = s.v + du * sn + dv * c;
  }
  // Stretched along u so that the clouds lie in bands.
  const double n = fractal_noise(u * 3.2 + 9.0, v * 7.5 + 3.0, 11);
  // Noise up to 0.50 is clear sky and from 0.66 on full cloud; 0.58 gives a cover of one half.
  return smooth((n - 0.50) / 0.16);
}

void draw_planet(Canvas& c) {
  // Light from the lower left and toward the viewer, wrapped a little round
  // the limb so that the night side keeps a trace of blue.
  const double lx = -0.55, ly = 0.5, lz = 0.65;
  const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
  for (int y = 0; y < kPictureRows; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double dx = (x + 0.5 - kPlanetX) / kPlanetR, dy = (y + 0.5 - kPlanetY) / kPlanetR;
      const double d2 = dx * dx + dy * dy;
      if (d2 >= 1.0) continue;
      const double dz = std::sqrt(1.0 - d2);
      const double edge = (1.0 - std::sqrt(d2)) * kPlanetR;  // pixels in from the limb
      // Surfaces turned up to 0.2 past the edge of the light still get some: a dot product of 0
      // gives 0.17, and -0.2 gives 0.
      const double light = clamp01(((dx * lx + dy * ly + dz * lz) / ll + 0.2) / 1.2);
      if (edge < 2.6) {  // the dark rim
        c.put(x, y, kRimBlues + std::clamp(round_to_int(edge * 1.6), 0, 4));
        continue;
      }
      if (edge < 4.5 && light > 0.45) {  // thin atmosphere on the lit limb
        c.put(x, y, kAtmosphere + std::clamp(round_to_int((edge - 2.6) * 2.0), 0, 3));
        continue;
      }
      // Ocean: brighter toward the light, a faint pattern of its own.
      const double u = dx / (1 + dz), v = dy / (1 + dz);  // the sphere seen flattened
      const double sea = fractal_noise(u * 6 + 40, v * 6 + 40, 3) - 0.5;
      // Lower indices are brighter. Full light moves 31 entries up from the darkest blue, and the
      // noise shifts that by up to 3 either way.
      const double ocean = kPlanetDarkest - (light * 31.0) + sea * 6.0;
      const double cover = cloud_cover(u * 1.9, v * 1.9);
      double colour = ocean;
      if (cover > 0) {
        if (light > 0.22) {
          // Clouds in full light aim at index 0, pure white, and take on some blue as the light
          // drops.
          const double white = (1 - light) * 14.0;
          colour = ocean + (white - ocean) * cover;
        } else if (cover > 0.2) {
          // On the night side the clouds are greys, fading with the light
          // and thinning out at their edges.
          const double bright = (cover - 0.2) / 0.8 * (0.25 + light / 0.22 * 0.75);
          // The greys run from light to dark, hence the subtraction. Full cover at light 0.22
          // gives the lightest grey; with no light, bright is 0.25 and the offset 17 - 4 = 13.
          c.put(x, y, kCloudGreys + 17 - std::clamp(round_to_int(bright * 17.0), 0, 17));
          continue;
        }
      }
      // Without the clamp, noise on the unlit side could push the index up to 3 past the darkest
      // blue and into the cloud greys.
      c.put(x, y, std::clamp(round_to_int(colour), static_cast<int>(kPlanetWhite), static_cast<int>(kPlanetDarkest)));
    }
  }
}

// --- the sun flare ----------------------------------------------------------

constexpr double kFlareX = 34.0, kFlareY = 172.0;

void draw_flare(Canvas& c) {
  constexpr int kRays = 9;
  double rx[kRays], ry[kRays], rl[kRays];
  for (int k = 0; k < kRays; ++k) {
    // Rays stand 40 degrees apart, with a small extra turn that keeps them from looking regular.
    const double a = 0.35 + k * (2 * kPi / kRays) + (k % 3) * 0.17;
    rx[k] = cosine(a);
    ry[k] = sine(a);
    // The remainders run 0, 2, 4, 1, 3 and repeat, giving lengths of 32, 46, 60, 39 and 53.
    rl[k] = 32.0 + (k * 7 % 5) * 7.0;  // ray lengths
  }
  // These limits are a box around the flare and cut off the longest rays; they must move with its
  // centre.
  for (int y = 126; y < kPictureRows; ++y) {
    for (int x = 0; x <= 78; ++x) {
      const double dx = x + 0.5 - kFlareX, dy = y + 0.5 - kFlareY;
      const double d = std::sqrt(dx * dx + dy * dy);
      double glow = clamp01(1.0 - d / 34.0);
      glow = glow * glow;
      for (int k = 0; k < kRays; ++k) {
        // along is the distance out on the ray and across the distance from its axis. Negative
        // values of along lie behind the centre and are skipped, otherwise each ray would also
        // shine backwards.
        const double along = dx * rx[k] + dy * ry[k];
        if (along <= 0) continue;
        const double across = std::abs(dx * ry[k] - dy * rx[k]);
        const double width = 1.0 + along * 0.07;
        const double ray = clamp01(1.0 - across / width) * clamp01(1.0 - along / rl[k]);
        // The factor 0.98 keeps rays below 1.0, so the pale yellows stay reserved for the core.
        glow = std::max(glow, std::sqrt(ray) * 0.98);
      }
      if (d < 7.0) glow = 1.0 + (7.0 - d) / 7.0;  // the core
      // Too faint to draw: whatever the planet left here shows through.
      if (glow < 0.12) continue;
      if (glow > 1.45) {
        c.put(x, y, kPaleYellows + 1);
      } else if (glow > 1.0) {
        c.put(x, y, kPaleYellows);
      } else {
        c.put(x, y, kFlareShades + std::clamp(round_to_int(std::sqrt((glow - 0.12) / 0.88) * 22.0), 0, 22));
      }
    }
  }
  // Small yellow spheres around the flare, lit from its core.
  struct Sphere {
    double x, y, r;
  };
  constexpr Sphere kSpheres[] = {{62, 150, 5.5}, {15, 194, 4.5}, {68, 188, 3.5}, {47, 133, 3.0}, {8, 150, 2.5}};
  for (const Sphere& s : kSpheres) {
    const double lx0 = kFlareX - s.x, ly0 = kFlareY - s.y;
    // Never zero, since no sphere sits on the flare's centre.
    const double ll = std::sqrt(lx0 * lx0 + ly0 * ly0);
    for (int y = static_cast<int>(s.y - s.r) - 1; y <= static_cast<int>(s.y + s.r) + 1; ++y) {
      for (int x = static_cast<int>(s.x - s.r) - 1; x <= static_cast<int>(s.x + s.r) + 1; ++x) {
        const double dx = (x + 0.5 - s.x) / s.r, dy = (y + 0.5 - s.y) / s.r;
        const double d2 = dx * dx + dy * dy;
        if (d2 >= 1.0) continue;
        const double dz = std::sqrt(1 - d2);
        const double lit = clamp01((dx * lx0 / ll + dy * ly0 / ll) * 0.7 + dz * 0.5);
        if (lit > 0.92) {
          c.put(x, y, kPaleYellows + 1);
        } else if (lit > 0.8) {
          c.put(x, y, kPaleYellows);
        } else {
          // The side turned away still gets offset 8, a dark red, so that the sphere stays round
          // instead of fading out.
          c.put(x, y, kFlareShades + 8 + round_to_int(lit / 0.8 * 14.0));
        }
      }
    }
  }
}

// --- the lightning bolt -----------------------------------------------------

struct Vec {
  double x, y;
};

double distance_to_segment(Vec p, Vec a, Vec b) {
  const double vx = b.x - a.x, vy = b.y - a.y;
  // Clamping picks the nearer end when the foot of the perpendicular lies outside the segment. a
  // and b must differ, or this divides by zero.
  const double t = clamp01(((p.x - a.x) * vx + (p.y - a.y) * vy) / (vx * vx + vy * vy));
  const double ex = p.x - (a.x + vx * t), ey = p.y - (a.y + vy * t);
  return std::sqrt(ex * ex + ey * ey);
}

void draw_bolt(Canvas& c) {
  // The main stroke from the top right down to the bottom, and two branches.
  constexpr Vec kMain[] = {{247, 62}, {232, 84}, {240, 95}, {221, 118}, {229, 128}, {209, 152},
                           {217, 161}, {199, 183}, {203, 190}, {194, 199}};
  // Each branch starts on a corner of the main stroke, so move the shared points together.
  constexpr Vec kBranchA[] = {{221, 118}, {207, 124}, {211, 133}, {195, 145}};
  constexpr Vec kBranchB[] = {{229, 128}, {243, 142}, {238, 150}, {251, 166}};
  const auto nearest = [](Vec p, const Vec* line, int count) {
    double d = 1e9;
    for (int k = 0; k + 1 < count; ++k) d = std::min(d, distance_to_segment(p, line[k], line[k + 1]));
    return d;
  };
  for (int y = 60; y < kPictureRows; ++y) {
    for (int x = 182; x < kSize; ++x) {
      const Vec p{x + 0.5, y + 0.5};
      // The point counts are given by hand and must match the arrays.
      const double main = nearest(p, kMain, 10);
      // The added 0.8 makes branches thinner: their brightest part reaches 0.3 pixels from the
      // line, against 1.1 for the main stroke.
      const double branch = std::min(nearest(p, kBranchA, 4), nearest(p, kBranchB, 4)) + 0.8;
      const double d = std::min(main, branch);
      if (d < 1.1) {
        c.put(x, y, kBoltCore + 1);
      } else if (d < 2.0) {
        c.put(x, y, kBoltCore);
      } else if (d < 7.5) {
        // The glow ramp gets brighter upwards: offset 11 next to the core, 5 at distance 4.75 and
        // 0 at 7.5.
        c.put(x, y, kBoltShades + 11 - std::clamp(round_to_int((d - 2.0) / 5.5 * 11.0), 0, 11));
      }
    }
  }
}

// --- the stars --------------------------------------------------------------

void draw_stars(Canvas& c) {
  struct Star {
    int x, y, size;
  };
  constexpr Star kStars[] = {{222, 14, 2}, {246, 36, 1}, {198, 9, 1}, {238, 6, 0}, {212, 38, 0},
                             {252, 18, 0}, {184, 24, 0}, {230, 52, 1}};
  for (const Star& s : kStars) {
    if (s.size == 2) {  // a soft halo first
      for (int y = -5; y <= 5; ++y)
        for (int x = -5; x <= 5; ++x) {
          const double d = std::sqrt(static_cast<double>(x * x + y * y));
          // Distances of 0 to 5.2 give offsets 3 to 9, and 9 is the last haze grey.
          if (d <= 5.2) c.put(s.x + x, s.y + y, kHazeGreys + 3 + std::clamp(round_to_int(d * 1.2), 0, 6));
        }
    }
    // Arms reach size + 1 pixels, so even a star of size 0 is a small cross. They are drawn over
    // the halo, and the white centre goes on last.
    for (int k = 1; k <= s.size + 1; ++k) {
      const int colour = k == 1 ? kStarGrey : kCloudGreys + 8;
      c.put(s.x - k, s.y, colour);
      c.put(s.x + k, s.y, colour);
      c.put(s.x, s.y - k, colour);
      c.put(s.x, s.y + k, colour);
    }
    c.put(s.x, s.y, kPlanetWhite);
  }
}

Picture make_picture() {
  Canvas c;
  draw_stars(c);
  draw_planet(c);
  draw_flare(c);
  draw_bolt(c);
  return c.pixels;
}

}  // namespace

const Picture& planet_picture() {
  // Drawn on the first call only; later calls return the same picture.
  static const Picture p = make_picture();
  return p;
}

}  // namespace assets::planet
