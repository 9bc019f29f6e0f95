#pragma once
// textures: the BMP reader and the eight game textures.

#include <cstdint>
#include <string>
#include <vector>

// A decoded 24-bit bitmap: red, green, blue bytes, bottom row first, rows padded to four bytes (the
// layout GL unpacks by default). Empty pixels mean the file was not usable.
struct RBitmap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;
};

// Reads a BMP file held in memory. Takes uncompressed 24-bit files with a 40-byte or longer information
// header, bottom-up or top-down, rows padded to four bytes; anything else, or too few bytes, gives an
// empty result. The signature is not checked.
RBitmap parseBitmap(const uint8_t* data, size_t size);

// What a BMP header claims, before any pixel is read: width, rows (top-down or not) and bits per pixel.
struct RBitmapHeader {
  int64_t width = 0;
  int64_t height = 0;
  int32_t bitsPerPixel = 0;
};
// The header of a BMP held in memory (the 12-byte core header too); false for too few bytes.
bool readBitmapHeader(const uint8_t* data, size_t size, RBitmapHeader& header);
// True when a BMP's header claims at most maxSide pixels a side and the file holds every row it claims, so a
// decoder that sizes its picture from the header takes no more memory than the file is worth.
bool bitmapFits(const uint8_t* data, size_t size, int32_t maxSide);

// The largest texture side the game takes; beyond it a texture file is a data error.
constexpr int32_t textureSideLimit = 4096;

// Reads a whole regular file; false when it cannot be opened or read (folders included).
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

// Loads free1..3, wall1..3, head and body from "textures/"; a failed file leaves 0.
void loadTextures();
// Reads one BMP file into a new texture; 0 when it is missing or no BMP the reader takes. A pipe, a device,
// a file over the size limit or a picture over textureSideLimit a side is a fatal data error.
uint32_t loadBitmapTexture(const std::string& path);
// An RGB texture from bottom-up rows packed to four bytes, one level (no filter reads a mipmap); stays bound.
uint32_t createTexture(uint16_t width, uint16_t height, const uint8_t* pixels);
// BGR to RGB in place over count three-byte pixels.
void swapRedBlue(uint8_t* pixels, int32_t count);
