// Checks the generated models and textures with the game's own readers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models.h"
#include "textures.h"

namespace {

// Each name is the stem of a .vfm file under models/; a model left out of this list goes
// unchecked.
const char* const modelFiles[] = {"cube",  "head", "body",      "arrow",  "target",
                                  "score", "life", "timescale", "length", "unknown"};

TEST(GeneratedModels, LoadAndFaceOutwards) {
  for (const char* name : modelFiles) {
    SCOPED_TRACE(name);
    RModel& m = scratchModel;
    // ASSERT leaves the whole test at the first model that fails to load, so the checks below
    // never run on an earlier model's data.
    ASSERT_TRUE(loadModelFile(std::string(VORLIX_DATA_DIR) + "/models/" + name + ".vfm", m));
    EXPECT_GT(modelFaceCount, 0);
    EXPECT_LT(modelVertexCount, 1001);
    // Corners a, b, c run counter-clockwise seen from the side the normals point to.
    int inward = 0;
    for (int f = 0; f < modelFaceCount; ++f) {
      const auto& a = m.frames[0][m.faces[f][0]];
      const auto& b = m.frames[0][m.faces[f][1]];
      const auto& c = m.frames[0][m.faces[f][2]];
      float e1[3], e2[3], n[3] = {0, 0, 0};
      for (int k = 0; k < 3; ++k) {
        e1[k] = b[k] - a[k];
        e2[k] = c[k] - a[k];
        // The sum of the three corner normals is not normalised, since only the sign of the dot
        // product below counts.
        for (int corner = 0; corner < 3; ++corner) n[k] += m.normals[m.faces[f][corner]][k];
      }
      // Cross product e1 x e2: corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), which agrees with
      // normals pointing to +z.
      float g[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      // Zero counts as inward too, so a face with no area fails.
      if (g[0] * n[0] + g[1] * n[1] + g[2] * n[2] <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0);
    // Roughly unit size, centred.
    for (int v = 0; v < modelVertexCount; ++v)
      for (float c : m.frames[0][v]) EXPECT_LE(std::fabs(c), 0.65f);
  }
}

TEST(GeneratedTextures, AreTileSized24BitPictures) {
  for (const char* name : {"free1", "free2", "free3", "wall1", "wall2", "wall3", "head", "body"}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readWholeFile(std::string(VORLIX_DATA_DIR) + "/textures/" + name + ".bmp", bytes));
    RBitmap bitmap = parseBitmap(bytes.data(), bytes.size());
    EXPECT_GE(bitmap.width, 128);
    EXPECT_GE(bitmap.height, 128);
    // With this, rows of width * 3 bytes need no BMP padding, which the size check below relies
    // on: 128 x 128 gives 54 + 49152 = 49206 bytes.
    EXPECT_EQ(bitmap.width % 4, 0);
    EXPECT_EQ(bytes.size(), 54u + static_cast<size_t>(bitmap.width) * bitmap.height * 3) << "the plain layout";
  }
}

}  // namespace
