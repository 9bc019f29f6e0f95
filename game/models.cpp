#include "models.h"

int32_t modelFrameCount, modelVertexCount, modelTexCoordCount, modelFaceCount;
std::vector<std::vector<uint32_t>> modelLists;
std::string modelPath;

// Placeholder until the VFM reader lands: no model is loaded and drawing one draws nothing.
void loadModels() { modelPath = "models/"; }
void loadModel(const std::string&, uint16_t, int32_t) {}
bool loadModelFile(const std::string&, RModel&) { return false; }
void drawModel(uint16_t, int32_t) {}
