// The launcher's two check-box images, 11 x 11, 24-bit BMP: a light box, and the same box with an orange tick.
//   vorlix_boxgen data-dir   writes data-dir/files/unchecked.bmp and data-dir/files/checked.bmp
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
// Paints two tiny pictures in floating-point colour and encodes each by hand as an uncompressed
// BMP. Control runs from main, which makes the folder, through emptyBox or tickedBox for the
// pixels to writeBmp for the bytes. The ticked picture is drawn over a fresh empty one, so a
// change to the frame shows in both.
constexpr int side = 11;

struct Pixel {
  double r, g, b;
};
using Image = std::vector<Pixel>;  // side x side, rows from the top

Pixel mix(Pixel a, Pixel b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// A soft grey rim with a rounded look, the inside lit from the top-left.
Image emptyBox() {
  Image image(side * side);
  const Pixel rim{128, 132, 140}, rimLight{176, 180, 188}, top{255, 255, 255}, bottom{226, 229, 234};
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      Pixel& p = image[y * side + x];
      const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
      const bool corner = (x == 0 || x == side - 1) && (y == 0 || y == side - 1);
      // A corner also counts as an edge, so it has to be tested first. Inside, x + y - 2 runs from
      // 0 at (1,1) to 16 at (9,9), which makes the blend 0 to 1.
      if (corner) p = rimLight;
      else if (edge) p = rim;
      else p = mix(top, bottom, (x + y - 2) / (2.0 * (side - 3)));
    }
  }
  return image;
}

// Projects the point onto the line and clamps to the ends, giving round stroke caps. The two ends
// must differ, or the division is 0 / 0.
double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The tick: two strokes about 2 pixels wide, edges softened by their distance from the stroke's centre.
Image tickedBox() {
  Image image = emptyBox();
  const Pixel orange{255, 128, 0};
  for (int y = 1; y < side - 1; ++y) {
    for (int x = 1; x < side - 1; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      const double d =
          std::min(distanceToSegment(cx, cy, 2.6, 5.6, 4.6, 8.0), distanceToSegment(cx, cy, 4.6, 8.0, 8.6, 2.6));
      // Full orange up to 0.6 from the centre line, none from 1.6 on; a distance of 1.1 gives
      // half.
      const double cover = std::clamp(1.6 - d, 0.0, 1.0);
      Pixel& p = image[y * side + x];
      p = mix(p, orange, cover);
    }
  }
  return image;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back(v >> 8 & 0xFF);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

bool writeBmp(const Image& image, const std::string& path) {
  // Rows are padded to a multiple of four bytes: 33 becomes 36.
  const uint32_t rowBytes = (side * 3 + 3) / 4 * 4;
  const uint32_t pixelBytes = rowBytes * side;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  put32(out, 54 + pixelBytes);
  put32(out, 0);
  // Pixels start after the 14-byte file header and the 40-byte info header.
  put32(out, 54);
  put32(out, 40);
  put32(out, side);
  // A positive height declares the rows bottom-up, matching the loop below.
  put32(out, side);
  put16(out, 1);
  put16(out, 24);
  put32(out, 0);
  put32(out, pixelBytes);
  put32(out, 2835);
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  // Rows from the bottom, blue first.
  for (int y = side - 1; y >= 0; --y) {
    for (int x = 0; x < side; ++x) {
      const Pixel& p = image[y * side + x];
      for (double channel : {p.b, p.g, p.r})
        out.push_back(static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0, 255.0))));
    }
    for (uint32_t pad = side * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  std::ofstream file(path, std::ios::binary);
  // A stream that failed to open stays failed here, so the result is false.
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorlix_boxgen data-dir\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/files";
  std::error_code error;
  // With an error code this does not throw; a missing folder shows up when the first file fails to
  // open.
  std::filesystem::create_directories(folder, error);
  if (!writeBmp(emptyBox(), folder + "/unchecked.bmp") || !writeBmp(tickedBox(), folder + "/checked.bmp")) {
    std::fprintf(stderr, "vorlix_boxgen: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
