// Writes the map editor's material pictures as PNG files into the folder given on the command line:
// marble floor tiles, a radial gradient, violet and yellow clouds, dark stone bricks and grey bark.
// Every picture is computed from fixed seeds, so the bytes are the same on every run.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace {

float lattice(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Value noise that tiles with the given period (in lattice cells).
float noise(float x, float y, int period, uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  auto at = [&](int i, int j) {
    return lattice(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return top + (bottom - top) * sy;
}

// Fractal sum of octaves, tiling over a picture of `size` pixels; about 0..1.
float fbm(float px, float py, int size, int baseCells, int octaves, uint32_t seed) {
  float sum = 0, amplitude = 0.5f, norm = 0;
  int cells = baseCells;
  for (int o = 0; o < octaves; ++o, amplitude *= 0.5f, cells *= 2) {
    sum += amplitude * noise(px * cells / size, py * cells / size, cells, seed + 17u * o);
    norm += amplitude;
  }
  return sum / norm;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

QRgb rgb(float r, float g, float b) {
  return qRgb(static_cast<int>(clamp01(r) * 255 + 0.5f), static_cast<int>(clamp01(g) * 255 + 0.5f),
              static_cast<int>(clamp01(b) * 255 + 0.5f));
}

QImage paint(int size, const std::function<QRgb(int, int)>& pixel) {
  QImage image(size, size, QImage::Format_RGB32);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) image.setPixel(x, y, pixel(x, y));
  return image;
}

// 4 × 4 polished tiles of veined marble in warm white and grey, with thin dark joints.
QImage marble() {
  const int size = 256, tile = size / 4;
  return paint(size, [&](int x, int y) {
    const int tx = x / tile, ty = y / tile;
    const int lx = x % tile, ly = y % tile;
    const uint32_t seed = 11u + static_cast<uint32_t>(tx * 4 + ty);
    const float turbulence = fbm(static_cast<float>(x), static_cast<float>(y), size, 4, 5, 3u);
    // Veins run diagonally and change direction from tile to tile, as laid stone does.
    const float dir = ((tx + ty) % 2 == 0) ? 1.0f : -1.0f;
    const float v = std::sin((lx + dir * ly) * 0.045f + turbulence * 14.0f + seed);
    const float fineTurbulence = fbm(static_cast<float>(x), static_cast<float>(y), size, 16, 3, 5u);
    const float vein = std::pow(1 - std::abs(v), 14.0f) * (0.4f + 0.6f * fineTurbulence);
    const float cloud = fbm(static_cast<float>(x), static_cast<float>(y), size, 8, 4, seed);
    float shade = 0.86f + 0.1f * cloud - 0.45f * vein;
    const float tint = 0.03f * ((tx * 3 + ty) % 3);
    const int edge = std::min(std::min(lx, tile - 1 - lx), std::min(ly, tile - 1 - ly));
    if (edge == 0) shade *= 0.35f;
    else if (edge == 1) shade *= 0.8f;
    else if (lx == 2 || ly == 2) shade *= 1.05f;  // a bevel catching the light
    return rgb(shade + tint, shade * 0.97f + tint, shade * 0.92f);
  });
}

// White in the centre falling smoothly to black at the edge.
QImage radialGradient() {
  const int size = 128;
  return paint(size, [&](int x, int y) {
    const float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
    const float r = std::min(1.0f, std::sqrt(u * u + v * v));
    const float t = 1 - r;
    const float g = t * t * (3 - 2 * t);
    return rgb(g, g, g);
  });
}

// Soft clouds of violet drifting through yellow.
QImage clouds() {
  const int size = 256;
  return paint(size, [&](int x, int y) {
    const float warp = fbm(static_cast<float>(x), static_cast<float>(y), size, 3, 4, 41u);
    const float n = fbm(x + warp * 60.0f, y - warp * 60.0f, size, 4, 6, 43u);
    const float t = clamp01((n - 0.3f) * 2.5f);
    const float violet[3] = {0.45f, 0.15f, 0.7f}, yellow[3] = {1.0f, 0.85f, 0.2f};
    return rgb(violet[0] + (yellow[0] - violet[0]) * t, violet[1] + (yellow[1] - violet[1]) * t,
               violet[2] + (yellow[2] - violet[2]) * t);
  });
}

// Dark rough stone bricks in offset courses with deep mortar.
QImage stoneBricks() {
  const int size = 256, rowHeight = 32, brickWidth = 64, mortar = 3;
  return paint(size, [&](int x, int y) {
    const int row = y / rowHeight;
    const int shifted = (x + (row % 2) * brickWidth / 2) % size;
    const int col = shifted / brickWidth;
    const int lx = shifted % brickWidth, ly = y % rowHeight;
    const float grain = fbm(static_cast<float>(x), static_cast<float>(y), size, 16, 4, 71u);
    const bool joint = lx < mortar || ly < mortar;
    if (joint) {
      const float m = 0.08f + 0.06f * grain;
      return rgb(m, m, m * 1.05f);
    }
    const float stone = lattice(col, row, 73u);
    const int edge = std::min({lx - mortar, brickWidth - 1 - lx, ly - mortar, rowHeight - 1 - ly});
    const float bevel = edge < 3 ? 0.75f + 0.08f * edge : 1.0f;
    const float base = (0.22f + 0.12f * stone) * (0.7f + 0.6f * grain) * bevel;
    return rgb(base * 1.05f, base, base * 0.92f);
  });
}

// Grey bark: long vertical ridges and furrows with knots of lichen-grey.
QImage bark() {
  const int size = 512;
  return paint(size, [&](int x, int y) {
    const float wobble = fbm(static_cast<float>(x), static_cast<float>(y), size, 4, 3, 91u);
    const float ridges = noise(x * 24.0f / size + wobble * 3, y * 3.0f / size, 24, 93u);
    const float furrow = std::pow(std::abs(std::sin((x * 24.0f / size + wobble * 3.0f) * 3.14159f)), 0.5f);
    const float fine = fbm(static_cast<float>(x), static_cast<float>(y), size, 32, 3, 97u);
    const float g = 0.12f + 0.4f * ridges * furrow + 0.18f * fine;
    return rgb(g, g * 0.98f, g * 0.94f);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plotwick-materials OUTPUT_FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  const struct {
    const char* name;
    QImage image;
  } pictures[] = {{"marble_tiles.png", marble()},
                  {"radial_gradient.png", radialGradient().convertToFormat(QImage::Format_Grayscale8)},
                  {"clouds.png", clouds()},
                  {"stone_bricks.png", stoneBricks()},
                  {"bark.png", bark()}};
  for (const auto& picture : pictures) {
    const QString path = folder + "/" + picture.name;
    if (!picture.image.save(path, "PNG")) {
      std::fprintf(stderr, "plotwick-materials: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
