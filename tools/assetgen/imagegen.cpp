// Usage: vorlix_imagegen DATA_DIR — writes the textures, the icon and the models under DATA_DIR.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "assetgen.h"

// Creates the output folders and runs the two generators in turn; a file that cannot be opened,
// written in full or closed ends the whole program with status 1, so callers get no error to
// handle.
void writeFileOrDie(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
    std::fprintf(stderr, "imagegen: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_DIR\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  std::filesystem::create_directories(dir + "/textures");
  std::filesystem::create_directories(dir + "/models");
  writeTextures(dir);
  writeModels(dir);
  return 0;
}
