#pragma once
// The image and model generator: every picture and model of the game, drawn by code, same bytes each run.

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
  double r, g, b;
};

// Writes bytes to path or ends the generator with a message (the build then fails).
void writeFileOrDie(const std::string& path, const std::vector<uint8_t>& bytes);
// textures/*.bmp and the window icon vorlix.bmp.
void writeTextures(const std::string& dataDir);
// models/*.vfm.
void writeModels(const std::string& dataDir);
