#pragma once
// textures: the BMP reader and the eight game textures.

#include <cstdint>
#include <string>

// Loads free1..3, wall1..3, head and body from "textures/"; a failed file leaves 0.
void loadTextures();
// Reads one BMP file into a new texture; 0 on failure.
uint32_t loadBitmapTexture(const std::string& path);
// A mipmapped RGB texture from bottom-up rows packed to four bytes; stays bound.
uint32_t createTexture(uint16_t width, uint16_t height, const uint8_t* pixels);
// BGR to RGB in place over count three-byte pixels.
void swapRedBlue(uint8_t* pixels, int32_t count);
