// The eight game textures and the window icon, drawn from noise and distance fields.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "assetgen.h"

namespace {

// A float RGB picture, row 0 at the top.
struct Image {
  int w, h;
  std::vector<Rgb> px;
  Image(int width, int height, Rgb fill = {0, 0, 0})
      : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
  Rgb& at(int x, int y) { return px[static_cast<size_t>((y % h + h) % h) * w + (x % w + w) % w]; }
};

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double smooth(double e0, double e1, double x) {
  double t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }

// Integer hash to [0, 1): the only source of randomness, so every run draws the same pictures.
double hash2(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / 16777216.0;
}

// Value noise on a lattice that wraps every `period` cells, so tiles repeat without seams.
double valueNoise(double x, double y, int period, int seed) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  double fx = x - x0, fy = y - y0;
  auto at = [&](int i, int j) {
    return hash2(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

// Fractal noise over a picture of size `size`: u, v in pixels, base period in lattice cells per picture.
double fbm(double u, double v, int size, int period, int octaves, int seed) {
  double sum = 0, amp = 0.5, total = 0;
  for (int o = 0; o < octaves; ++o) {
    int p = period << o;
    sum += amp * valueNoise(u * p / size, v * p / size, p, seed + o * 17);
    total += amp;
    amp *= 0.5;
  }
  return sum / total;
}

// Distance to the nearest and second-nearest of jittered points, one per grid cell, wrapping.
struct Cells {
  double d1, d2;
  int id;
};
Cells voronoi(double u, double v, int size, int grid, int seed) {
  double cx = u * grid / size, cy = v * grid / size;
  int ix = static_cast<int>(std::floor(cx)), iy = static_cast<int>(std::floor(cy));
  Cells c{1e9, 1e9, 0};
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      int gx = ix + i, gy = iy + j;
      int wx = (gx % grid + grid) % grid, wy = (gy % grid + grid) % grid;
      double px = gx + 0.15 + 0.7 * hash2(wx, wy, seed), py = gy + 0.15 + 0.7 * hash2(wx, wy, seed + 1);
      double d = std::hypot(px - cx, py - cy);
      if (d < c.d1) {
        c.d2 = c.d1;
        c.d1 = d;
        c.id = wy * grid + wx;
      } else if (d < c.d2) {
        c.d2 = d;
      }
    }
  return c;
}

void writeBmp(const Image& img, const std::string& path) {
  const int stride = (img.w * 3 + 3) & ~3;
  const uint32_t pixelBytes = static_cast<uint32_t>(stride * img.h);
  std::vector<uint8_t> out;
  auto u16 = [&](uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  out.push_back('B');
  out.push_back('M');
  u32(54 + pixelBytes);
  u32(0);
  u32(54);
  u32(40);
  u32(static_cast<uint32_t>(img.w));
  u32(static_cast<uint32_t>(img.h));
  u16(1);
  u16(24);
  u32(0);
  u32(pixelBytes);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  for (int y = img.h - 1; y >= 0; --y) {  // bottom row first
    for (int x = 0; x < img.w; ++x) {
      const Rgb& p = img.px[static_cast<size_t>(y) * img.w + x];
      out.push_back(static_cast<uint8_t>(std::lround(clamp01(p.b) * 255)));
      out.push_back(static_cast<uint8_t>(std::lround(clamp01(p.g) * 255)));
      out.push_back(static_cast<uint8_t>(std::lround(clamp01(p.r) * 255)));
    }
    for (int p = img.w * 3; p < stride; ++p) out.push_back(0);
  }
  writeFileOrDie(path, out);
}

constexpr int N = 256;

// Bevelled square frame: 1 on the raised rim light side, -1 on the shadow side, 0 inside.
double bevel(double x, double y, double size, double width) {
  double l = x, t = y, r = size - 1 - x, b = size - 1 - y;
  double m = std::min({l, t, r, b});
  if (m >= width) return 0;
  return (m == l || m == t) ? 1 - m / width : -(1 - m / width);
}

Image floorPlates() {
  Image img(N, N);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      double n = fbm(x, y, N, 4, 5, 11);
      double fine = fbm(x, y, N, 32, 2, 12);
      Rgb base = mix({0.42, 0.47, 0.55}, {0.62, 0.67, 0.74}, n);
      base = scale(base, 0.9 + 0.2 * fine);
      // Four plates per tile, each with a bevelled edge and a faint inner groove.
      int px = x % (N / 2), py = y % (N / 2);
      double b = bevel(px, py, N / 2, 7);
      base = scale(base, 1 + 0.35 * b);
      double groove = std::min({std::abs(px - 20.0), std::abs(py - 20.0), std::abs(px - 107.0), std::abs(py - 107.0)});
      if (px > 18 && px < 110 && py > 18 && py < 110) base = scale(base, 0.85 + 0.15 * smooth(0, 1.5, groove));
      // Rivets in the plate corners.
      for (int cy : {11, 116})
        for (int cx : {11, 116}) {
          double d = std::hypot(px - cx, py - cy);
          if (d < 4.5) base = scale(mix({0.8, 0.82, 0.86}, {0.3, 0.32, 0.36}, (px - cx + py - cy + 6) / 12.0), 1);
        }
      img.at(x, y) = base;
    }
  return img;
}

Image floorSlabs() {
  Image img(N, N);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      Cells c = voronoi(x, y, N, 5, 21);
      double n = fbm(x, y, N, 8, 5, 22);
      double tone = 0.75 + 0.25 * hash2(c.id, 0, 23);
      Rgb stone = scale(mix({0.55, 0.5, 0.44}, {0.72, 0.68, 0.6}, n), tone);
      double edge = c.d2 - c.d1;
      double grout = smooth(0.03, 0.09, edge);
      Rgb col = mix({0.16, 0.15, 0.14}, stone, grout);
      // Light rim along the slab's edge, as if each slab were slightly domed.
      col = scale(col, 1 + 0.15 * smooth(0.09, 0.25, edge) - 0.08);
      double crack = std::abs(fbm(x, y, N, 6, 4, 24) - 0.5);
      if (crack < 0.012 && grout > 0.9) col = scale(col, 0.55);
      img.at(x, y) = col;
    }
  return img;
}

Image floorCircuit() {
  Image img(N, N);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      double n = fbm(x, y, N, 4, 4, 31);
      Rgb col = mix({0.1, 0.13, 0.2}, {0.18, 0.22, 0.3}, n);
      // A grid of glowing traces every 32 pixels with pads where they cross.
      double gx = std::abs(((x + 16) % 32) - 16.0), gy = std::abs(((y + 16) % 32) - 16.0);
      int cellX = (x + 16) / 32, cellY = (y + 16) / 32;
      bool traceH = hash2(cellX, cellY, 32) < 0.6, traceV = hash2(cellX, cellY, 33) < 0.6;
      double line = 0;
      if (traceH) line = std::max(line, 1 - smooth(1.0, 2.5, gy));
      if (traceV) line = std::max(line, 1 - smooth(1.0, 2.5, gx));
      double pad = 1 - smooth(3.5, 5.0, std::hypot(gx, gy));
      double glow = std::max(line, pad);
      col = mix(col, {0.45, 0.85, 1.0}, glow * 0.85);
      // Outer frame of the tile.
      double b = bevel(x, y, N, 6);
      col = scale(col, 1 + 0.5 * b);
      img.at(x, y) = col;
    }
  return img;
}

Image wallBricks() {
  Image img(N, N);
  const int rowH = 32, brickW = 64, mortar = 4;
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      int row = y / rowH;
      int shifted = x + (row % 2) * brickW / 2;
      int brick = (shifted / brickW) % (N / brickW);
      int bx = shifted % brickW, by = y % rowH;
      double n = fbm(x, y, N, 8, 5, 41);
      double tone = 0.8 + 0.3 * hash2(brick, row, 42);
      Rgb clay = scale(mix({0.55, 0.22, 0.14}, {0.75, 0.38, 0.24}, n), tone);
      double edge = std::min({bx, by, brickW - 1 - bx, rowH - 1 - by}) * 1.0;
      double inBrick = smooth(mortar - 1.0, mortar + 1.0, edge);
      // Top-left edges catch the light, bottom-right ones fall into shadow.
      double shade = 1;
      if (edge < mortar + 4 && inBrick > 0.5) shade = (bx < by + 0 || by < mortar + 4) && (by < rowH / 2) ? 1.2 : 0.8;
      Rgb mortarCol = scale(Rgb{0.62, 0.6, 0.56}, 0.8 + 0.3 * fbm(x, y, N, 32, 2, 43));
      img.at(x, y) = mix(mortarCol, scale(clay, shade), inBrick);
    }
  return img;
}

Image wallCrate() {
  Image img(N, N);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      double n = fbm(x, y, N, 4, 5, 51);
      double scratches = fbm(x * 0.3, y * 4.0, N, 16, 3, 52);
      Rgb steel = mix({0.35, 0.38, 0.42}, {0.55, 0.58, 0.62}, n);
      steel = scale(steel, 0.92 + 0.16 * scratches);
      // Frame and a diagonal brace, raised and bevelled.
      double frame = std::min({x, y, N - 1 - x, N - 1 - y}) * 1.0;
      double diag = std::abs(x - y) / std::sqrt(2.0);
      double anti = std::abs(x + y - (N - 1)) / std::sqrt(2.0);
      bool onFrame = frame < 22, onBrace = std::min(diag, anti) < 12 && frame >= 22;
      Rgb col = scale(steel, 0.7);  // the recessed panel
      if (onFrame || onBrace) {
        col = mix({0.5, 0.4, 0.18}, {0.72, 0.6, 0.3}, n);  // painted hazard-yellow frame
        double d = onFrame ? frame : std::min(diag, anti);
        double limit = onFrame ? 22 : 12;
        if (d > limit - 3) col = scale(col, 0.6);
        if (onFrame && frame < 3) col = scale(col, x < y ? 1.25 : 0.75);
      }
      // Rivets along the frame.
      int px = x % 32, py = y % 32;
      if ((frame < 22 && frame > 6) && std::hypot(px - 16.0, py - 16.0) < 4.0 &&
          (x < 22 || y < 22 || x > N - 23 || y > N - 23))
        col = mix({0.9, 0.9, 0.85}, {0.35, 0.35, 0.3}, clamp01((px + py - 26) / 12.0));
      img.at(x, y) = col;
    }
  return img;
}

Image wallRock() {
  Image img(N, N);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      Cells c = voronoi(x + 8 * fbm(x, y, N, 4, 3, 63), y + 8 * fbm(x, y, N, 4, 3, 64), N, 4, 61);
      double n = fbm(x, y, N, 8, 6, 62);
      double tone = 0.7 + 0.35 * hash2(c.id, 1, 65);
      Rgb rock = scale(mix({0.3, 0.32, 0.3}, {0.55, 0.55, 0.5}, n), tone);
      // Domed blocks: bright in the middle, dark toward the cracks.
      double edge = c.d2 - c.d1;
      rock = scale(rock, 0.55 + 0.6 * smooth(0.0, 0.35, edge));
      double moss = smooth(0.55, 0.75, fbm(x, y, N, 4, 4, 66));
      rock = mix(rock, {0.22, 0.38, 0.16}, moss * 0.6 * smooth(0.02, 0.15, edge));
      if (edge < 0.04) rock = scale(rock, 0.3);
      img.at(x, y) = rock;
    }
  return img;
}

// Snake skin: rows of overlapping round scales, darker at their lower rim.
Rgb scales(double x, double y, double size, Rgb light, Rgb dark) {
  double row = std::floor(y / size);
  double ox = (static_cast<int>(row) % 2) * size / 2;
  double cx = std::floor((x + ox) / size) * size + size / 2 - ox;
  double cy = row * size + size / 2;
  double best = 1e9;
  double shade = 0;
  for (int j = 0; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      double sx = cx + i * size + (j ? ((static_cast<int>(row) % 2) ? size / 2 : -size / 2) : 0);
      double sy = cy + j * size;
      double d = std::hypot(x - sx, (y - sy) * 1.2);
      if (d < size * 0.75 && sy >= best - 1e-9 + 0) {
        // the lower scale overlaps the upper one
      }
      if (d < size * 0.75 && (best > 1e8 || sy > best)) {
        best = sy;
        shade = d / (size * 0.75);
      }
    }
  return mix(light, dark, smooth(0.45, 1.0, shade));
}

Image snakeBody() {
  Image img(N, N);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      double n = fbm(x, y, N, 4, 4, 71);
      Rgb light = mix({0.45, 0.78, 0.5}, {0.6, 0.9, 0.6}, n);
      Rgb dark = {0.12, 0.3, 0.2};
      Rgb col = scales(x, y, 21.33, light, dark);
      // A row of dark diamonds along the back (the middle of the picture, across the body's length).
      double dy = std::abs(y - N / 2.0);
      double dx = std::abs(std::fmod(x + 1000.0, 64.0) - 32.0);
      double diamond = dx / 32.0 + dy / 44.0;
      if (diamond < 1) col = mix(col, scale(col, 0.35), smooth(1.0, 0.85, diamond));
      if (diamond < 0.55) col = mix(col, {0.85, 0.75, 0.3}, smooth(0.55, 0.4, diamond) * 0.7);
      img.at(x, y) = col;
    }
  return img;
}

// The head seen from above, the snout at the left (u = 0 is the model's -x), eyes either side.
Image snakeHead() {
  Image img(N, N);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      double n = fbm(x, y, N, 4, 4, 81);
      Rgb light = mix({0.45, 0.78, 0.5}, {0.6, 0.9, 0.6}, n);
      Rgb col = scales(x, y, 16, light, {0.12, 0.3, 0.2});
      // Large plates on the crown.
      double crown = std::hypot((x - 150) / 70.0, (y - 128) / 40.0);
      if (crown < 1) col = mix(col, scale(light, 0.9), smooth(1.0, 0.8, crown));
      // Nostrils at the tip.
      for (double ny : {108.0, 148.0})
        if (std::hypot((x - 22) / 5.0, (y - ny) / 3.5) < 1) col = {0.05, 0.08, 0.05};
      // Mouth line along the lower edge of each side.
      img.at(x, y) = col;
    }
  // Eyes: yellow iris, slit pupil, a white glint; drawn with soft edges.
  for (double ey : {62.0, 194.0})
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        double ex = 92;
        double d = std::hypot((x - ex) / 30.0, (y - ey) / 24.0);
        if (d > 1.15) continue;
        Rgb& p = img.at(x, y);
        p = mix(p, {0.05, 0.12, 0.06}, smooth(1.15, 1.0, d));  // dark lid ring
        Rgb iris = mix({1.0, 0.92, 0.25}, {0.85, 0.5, 0.05}, d);
        p = mix(p, iris, smooth(1.0, 0.9, d));
        double slit = std::abs(x - ex) / 5.0 + std::abs(y - ey) / 40.0;
        p = mix(p, {0.02, 0.02, 0.02}, smooth(1.0, 0.8, slit) * smooth(1.0, 0.9, d));
        double glint = std::hypot(x - (ex - 10), y - (ey - 8));
        p = mix(p, {1, 1, 1}, smooth(6, 4, glint));
      }
  return img;
}

// The window icon: a green snake coiled into an S on a dark tile, its red target beside it.
Image icon() {
  const int S = 64, SS = 4;
  Image img(S, S);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      Rgb acc{0, 0, 0};
      for (int sy = 0; sy < SS; ++sy)
        for (int sx = 0; sx < SS; ++sx) {
          double u = (x + (sx + 0.5) / SS) / S, v = (y + (sy + 0.5) / SS) / S;
          Rgb c = mix({0.05, 0.1, 0.25}, {0.02, 0.3, 0.4}, v);
          // The S: two half rings joined, thick stroke.
          double d1 = std::abs(std::hypot(u - 0.45, v - 0.32) - 0.17);
          double d2 = std::abs(std::hypot(u - 0.45, v - 0.66) - 0.17);
          bool upper = !(u > 0.45 && v > 0.32 && v < 0.45) && v < 0.49;
          bool lower = !(u < 0.45 && v > 0.53 && v < 0.66) && v >= 0.49;
          double d = 1;
          if (upper) d = std::min(d, d1);
          if (lower) d = std::min(d, d2);
          if (d < 0.075) c = mix({0.35, 0.85, 0.4}, {0.1, 0.45, 0.2}, d / 0.075);
          // Head at the S's upper end, with an eye.
          double head = std::hypot((u - 0.64) / 1.2, v - 0.25);
          if (head < 0.095) c = {0.35, 0.85, 0.4};
          if (std::hypot(u - 0.66, v - 0.22) < 0.03) c = {1, 0.95, 0.3};
          // The target gem.
          if (std::abs(u - 0.8) + std::abs(v - 0.78) < 0.1) c = mix({1, 0.4, 0.3}, {0.7, 0.05, 0.1}, (u - 0.7) * 5);
          acc = {acc.r + c.r, acc.g + c.g, acc.b + c.b};
        }
      img.at(x, y) = scale(acc, 1.0 / (SS * SS));
    }
  return img;
}

}  // namespace

void writeTextures(const std::string& dataDir) {
  writeBmp(floorPlates(), dataDir + "/textures/free1.bmp");
  writeBmp(floorSlabs(), dataDir + "/textures/free2.bmp");
  writeBmp(floorCircuit(), dataDir + "/textures/free3.bmp");
  writeBmp(wallBricks(), dataDir + "/textures/wall1.bmp");
  writeBmp(wallCrate(), dataDir + "/textures/wall2.bmp");
  writeBmp(wallRock(), dataDir + "/textures/wall3.bmp");
  writeBmp(snakeHead(), dataDir + "/textures/head.bmp");
  writeBmp(snakeBody(), dataDir + "/textures/body.bmp");
  writeBmp(icon(), dataDir + "/vorlix.bmp");
}
