// VFM text of any bytes: a model the reader accepts must be drawable, every face index inside its tables.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data_error.h"
#include "models.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installThrowingDataErrorHandler();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static RModel& model = scratchModel;
  bool accepted = false;
  try {
    accepted = parseModel(text, "fuzz.vfm", model);
  } catch (const DataErrorThrown&) {
    return 0;
  }
  if (!accepted) return 0;
  // loadModel walks modelFaceCount faces and indexes the tables with their corners.
  if (modelFaceCount < 0 || modelFaceCount > modelCapacity) std::abort();
  for (int32_t f = 0; f < modelFaceCount; ++f) {
    for (int32_t k = 0; k < 6; ++k) {
      const int32_t index = model.faces[f][k];
      const int32_t limit = k < 3 ? modelVertexCount : modelTexCoordCount;
      if (index < 0 || index >= limit || limit > modelCapacity) std::abort();
    }
    volatile float touch = model.frames[0][model.faces[f][0]][0] + model.normals[model.faces[f][1]][2] +
                           model.texCoords[model.faces[f][3]][1];
    (void)touch;
  }
  return 0;
}
