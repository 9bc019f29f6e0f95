/*
 * Turns BMP files into GL textures, for which a GL context must be current. Loading reads the
 * file, checks the sides its header claims, parses the pixels into bottom-up RGB rows padded to
 * four bytes and uploads them, scaling through GLU where GL cannot take the sides directly. The
 * header check and the parser touch no GL state. An unusable picture comes back as empty pixels
 * and then as texture name 0, while an oversized one goes to fatalError.
 */
#include "textures.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <climits>
#include <cstdio>
#include <utility>

#include "global.h"

namespace {
constexpr size_t fileHeaderSize = 14;
constexpr size_t coreInfoSize = 40;  // the information header every reader understands

// Assembles the value byte by byte, lowest first, so neither the host's byte order nor the
// alignment of p matters: hex 36 00 00 00 gives 54. The caller checks beforehand that the bytes
// exist.
uint32_t readU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
int32_t readI32(const uint8_t* p) { return static_cast<int32_t>(readU32(p)); }
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// A power of two has a single bit set, so 64 & 63 is 0 while 96 & 95 is 64. The test for a
// positive side keeps 0 out.
bool isPowerOfTwo(int32_t side) { return side > 0 && (side & (side - 1)) == 0; }
}  // namespace

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::string text;
  bytes.clear();
  if (readFileText(path, text) != 0) return false;
  bytes.assign(text.begin(), text.end());
  return true;
}

bool readBitmapHeader(const uint8_t* data, size_t size, RBitmapHeader& header) {
  if (size < fileHeaderSize + 12) return false;
  // The 12-byte core header stores its sides as 16-bit fields, so the bit count sits at 24 rather
  // than 28. Its last field ends at byte 26, which the first size check covers; the longer form
  // needs 30.
  if (readU32(data + 14) == 12) {
    header = {readU16(data + 18), readU16(data + 20), readU16(data + 24)};
    return true;
  }
  if (size < fileHeaderSize + 16) return false;
  // Widened to 64 bits before negation, because the lowest 32-bit value has no positive 32-bit
  // counterpart.
  const int64_t height = readI32(data + 22);
  header = {readI32(data + 18), height < 0 ? -height : height, readU16(data + 28)};
  return true;
}

bool bitmapFits(const uint8_t* data, size_t size, int32_t maxSide) {
  RBitmapHeader header;
  if (!readBitmapHeader(data, size, header)) return false;
  if (header.width <= 0 || header.width > maxSide || header.height <= 0 || header.height > maxSide) return false;
  if (header.bitsPerPixel <= 0 || header.bitsPerPixel > 32) return false;
  // Rounds the row's bits up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) /
  // 32 = 4 words, so 16 bytes.
  const int64_t stride = (header.width * header.bitsPerPixel + 31) / 32 * 4;
  return stride * header.height <= static_cast<int64_t>(size);
}

RBitmap parseBitmap(const uint8_t* data, size_t size) {
  RBitmap result;
  if (size < fileHeaderSize + coreInfoSize) return result;
  const uint32_t dataOffset = readU32(data + 10);
  const uint32_t infoSize = readU32(data + 14);
  const int32_t width = readI32(data + 18);
  const int32_t height = readI32(data + 22);
  const uint16_t bitsPerPixel = readU16(data + 28);
  const uint32_t compression = readU32(data + 30);
  const uint32_t imageSize = readU32(data + 34);
  const uint32_t coloursUsed = readU32(data + 46);
  // The old core header (12 bytes) and headers shorter than 40 bytes have other field positions.
  if (infoSize != 0 && infoSize < coreInfoSize) return result;
  if (bitsPerPixel != 24 || compression != 0) return result;
  // The sign of height gives only the row order. Capping both sides at 0xFFFF keeps them within
  // createTexture's 16-bit parameters.
  if (width <= 0 || height == 0 || height == INT32_MIN || width > 0xFFFF || height > 0xFFFF || height < -0xFFFF)
    return result;
  const bool topDown = height < 0;
  const size_t rows = static_cast<size_t>(topDown ? -static_cast<int64_t>(height) : height);

  // Pixels follow the header and its colour table unless the data offset places them: anywhere after 54
  // bytes with a longer header, past the colour table with a 40-byte one (some writers leave a gap there).
  uint64_t start = fileHeaderSize + coreInfoSize;
  if (infoSize > coreInfoSize) start = fileHeaderSize + static_cast<uint64_t>(infoSize);
  // Four bytes per colour entry, summed in 64 bits so that a huge count cannot wrap: 256 entries
  // after a 40-byte header give 54 + 1024 = 1078.
  start += static_cast<uint64_t>(coloursUsed) * 4;
  if (start > size) return result;  // the colour table is cut short
  if (infoSize > coreInfoSize && dataOffset >= fileHeaderSize + coreInfoSize && dataOffset < size) start = dataOffset;
  else if (infoSize <= coreInfoSize && dataOffset > start && dataOffset < size) start = dataOffset;

  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
  const uint64_t needed = static_cast<uint64_t>(stride) * rows;
  // Cannot wrap below zero: start was checked against size above, and a data offset replaces it
  // only when smaller than size.
  const uint64_t available = size - start;
  // A declared pixel block must be there whole; a size field smaller than the rows is not trusted over them.
  if (imageSize != 0 && imageSize > available) return result;
  if (needed > available) return result;

  result.width = width;
  result.height = static_cast<int32_t>(rows);
  result.pixels.resize(needed);
  const uint8_t* source = data + start;
  for (size_t row = 0; row < rows; ++row) {
    // The result is bottom row first, so a top-down file is read from its end: with 3 rows, output
    // row 0 comes from file row 2.
    const uint8_t* from = source + (topDown ? rows - 1 - row : row) * stride;
    uint8_t* to = result.pixels.data() + row * stride;
    std::copy(from, from + static_cast<size_t>(width) * 3, to);  // padding stays 0
    swapRedBlue(to, width);
  }
  return result;
}

void loadTextures() {
  texFree1 = loadBitmapTexture("textures/free1.bmp");
  texFree2 = loadBitmapTexture("textures/free2.bmp");
  texFree3 = loadBitmapTexture("textures/free3.bmp");
  texWall1 = loadBitmapTexture("textures/wall1.bmp");
  texWall2 = loadBitmapTexture("textures/wall2.bmp");
  texWall3 = loadBitmapTexture("textures/wall3.bmp");
  texHead = loadBitmapTexture("textures/head.bmp");
  texBody = loadBitmapTexture("textures/body.bmp");
}

uint32_t loadBitmapTexture(const std::string& path) {
  std::string text;
  if (!readOptionalFile(path, text)) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  RBitmapHeader header;
  // Checked before parsing, so an oversized picture is reported even in a format that parseBitmap
  // would turn down with an empty result.
  if (readBitmapHeader(bytes, text.size(), header) &&
      (header.width > textureSideLimit || header.height > textureSideLimit))
    fatalError(RDataError{path, 0,
                          "is " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                              " pixels; a texture may be at most " + intToText(textureSideLimit) + " on a side",
                          100});
  RBitmap bitmap = parseBitmap(bytes, text.size());
  if (bitmap.pixels.empty()) return 0;
  return createTexture(static_cast<uint16_t>(bitmap.width), static_cast<uint16_t>(bitmap.height), bitmap.pixels.data());
}

uint32_t createTexture(uint16_t width, uint16_t height, const uint8_t* pixels) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  const GLint filter = textureFiltering ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  // GL's default minifying filter expects mipmaps; with a single level the texture would be
  // incomplete and not be applied. The setting is read here, so a later change of textureFiltering
  // does not reach textures already made.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  // Neither filter reads a mipmap, so only the full-size level is made.
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  if (isPowerOfTwo(width) && isPowerOfTwo(height) && width <= side && height <= side) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
  } else {
    // GL 1.1 takes powers of two only: GLU's mipmap builder scales the picture, as it always did, on a
    // texture of its own, whose first level is kept.
    GLuint scratch = 0;
    glGenTextures(1, &scratch);
    glBindTexture(GL_TEXTURE_2D, scratch);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    GLint scaled[2] = {0, 0};
    // GLU picks the scaled size itself, so it is read back from the scratch texture to size the
    // buffer at four bytes per texel.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &scaled[0]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &scaled[1]);
    std::vector<uint8_t> texels(static_cast<size_t>(scaled[0]) * scaled[1] * 4);
    // Alignment 1 matches the tightly packed buffer. It is set only after GLU has read the
    // caller's padded rows under the alignment then in force, and the push lets the pop below
    // restore that alignment.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!texels.empty()) glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glDeleteTextures(1, &scratch);
    // Deleting the bound scratch texture resets the binding to 0, so the real texture must be
    // bound again before the upload.
    glBindTexture(GL_TEXTURE_2D, name);
    if (!texels.empty())
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, scaled[0], scaled[1], 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glPopClientAttrib();
  }
  return name;
}

// Count is in pixels, not bytes, so row padding is left alone when a caller passes the width: 2
// pixels swap bytes 0 with 2 and 3 with 5.
void swapRedBlue(uint8_t* pixels, int32_t count) {
  for (int32_t i = 0; i < count; ++i) std::swap(pixels[3 * i], pixels[3 * i + 2]);
}
