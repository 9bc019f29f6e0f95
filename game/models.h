#pragma once
// models: the VFM reader and the display lists of the ten game models.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t modelCapacity = 1001;

struct RModel {
  int32_t faces[modelCapacity][6];  // vertex indices of corners 1..3, then texture-coordinate indices
  float texCoords[modelCapacity][2];
  float normals[modelCapacity][3];
  std::vector<std::vector<std::array<float, 3>>> frames;  // vertex positions; frame 0 only is filled
};

extern RModel scratchModel;  // the one record every model file is read into, in turn
extern int32_t modelFrameCount, modelVertexCount, modelTexCoordCount, modelFaceCount;  // counts of the last file read
extern std::vector<std::vector<uint32_t>> modelLists;                                  // display lists by [id][variant]
extern const char* const modelKeywords[8];  // the format's section names, for writers
extern std::string modelPath;               // folder prefix, "models/"

// Loads the ten game models as ids 1..10, variant 0.
void loadModels();
void loadModel(const std::string& fileName, uint16_t id, int32_t variant);
// Reads one VFM file; false when it lies outside the format (too many entries, an index out of range).
// A missing file is false too; a pipe, a device, a huge file or a failed read ends the program (fatalFileError).
bool loadModelFile(const std::string& path, RModel& model);
// Reads VFM text held in memory; fileName names the file in the fatal report for a value that is no number.
bool parseModel(const std::string& text, const std::string& fileName, RModel& model);
void drawModel(uint16_t id, int32_t variant);
// The box around the corners a model draws, in its own units; false for a model that draws nothing.
bool modelBox(uint16_t id, int32_t variant, std::array<float, 3>& low, std::array<float, 3>& high);

// Model ids.
constexpr uint16_t modelCube = 1, modelHead = 2, modelBody = 3, modelArrow = 4, modelTarget = 5, modelScore = 6,
                   modelLife = 7, modelTimescale = 8, modelLength = 9, modelUnknown = 10;
