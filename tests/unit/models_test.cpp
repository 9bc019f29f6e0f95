/*
 * Tests the model text format and the display lists built from it. The first half feeds strings to
 * parseModel and sorts the outcomes into three: the model is filled, the file is refused with
 * false, or the program ends with an exit code and a message naming the file and line. The second
 * half writes files, loads them through loadModel or loadModels and judges the lists by what
 * drawModel emits, either as GL feedback values or as pixels. Those tests share the global
 * modelLists, which the fixture empties before each one.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "global.h"
#include "models.h"

namespace {

// A unit cube as the format writes it: 8 vertices, 4 texture coordinates, 12 triangles, CR LF line ends.
std::string cubeText() {
  // The third line holds the counts in the order frames, vertices, texture coordinates, faces; the
  // two lines before it are free text.
  std::string t = "cube\r\nmade by hand\r\n1 8 4 12\r\nV\r\n";
  const char* corners[8] = {"-1 -1 -1", "1 -1 -1", "1 1 -1", "-1 1 -1", "-1 -1 1", "1 -1 1", "1 1 1", "-1 1 1"};
  for (const char* c : corners) t += std::string(c) + "\r\n";
  t += "VN\r\n";
  // The corners serve as normals too, so these normals are not of unit length; the test reads
  // normals[3][1] back as the plain 1 of corner 3.
  for (const char* c : corners) t += std::string(c) + "\r\n";
  t += "T\r\n0 0\r\n1 0\r\n1 1\r\n0 1\r\nF\r\n";
  // A face is three vertex indices followed by three texture coordinate indices, both counted from
  // 0. The last one, 3 4 7 0 2 3, is what the test checks as faces[11][0] and faces[11][5].
  const char* faces[12] = {"0 3 2 0 3 2", "0 2 1 0 2 1", "4 5 6 0 1 2", "4 6 7 0 2 3", "0 1 5 0 1 2", "0 5 4 0 2 3",
                           "1 2 6 0 1 2", "1 6 5 0 2 3", "2 3 7 0 1 2", "2 7 6 0 2 3", "3 0 4 0 1 2", "3 4 7 0 2 3"};
  for (const char* f : faces) t += std::string(f) + "\r\n";
  return t;
}

TEST(ModelReader, ReadsACube) {
  RModel model;
  ASSERT_TRUE(parseModel(cubeText(), "cube.vfm", model));
  EXPECT_EQ(modelFrameCount, 1);
  EXPECT_EQ(modelVertexCount, 8);
  EXPECT_EQ(modelTexCoordCount, 4);
  EXPECT_EQ(modelFaceCount, 12);
  // There are five frame slots even though this file fills one, so the frame count must be taken
  // from modelFrameCount and not from the size.
  ASSERT_EQ(model.frames.size(), 5u);
  EXPECT_EQ(model.frames[0][6], (std::array<float, 3>{1, 1, 1}));
  EXPECT_FLOAT_EQ(model.normals[3][1], 1);
  EXPECT_FLOAT_EQ(model.texCoords[2][0], 1);
  EXPECT_FLOAT_EQ(model.texCoords[3][1], 1);
  EXPECT_EQ(model.faces[11][0], 3);
  EXPECT_EQ(model.faces[11][5], 3);
}

// One triangle, written in many legal ways, must read the same.
struct TextCase {
  const char* name;
  std::string text;
};

// The variants pin down how the reader moves through the text: section lines are skipped whatever
// they hold, a row may run over several lines, and once a row has its last number the rest of that
// line is dropped.
TEST(ModelReader, LayoutVariantsReadTheSame) {
  const TextCase cases[] = {
      {"plain",
       "a\r\nb\r\n1 3 1 1\r\nV\r\n0 0 0\r\n2.5 0 0\r\n0 -1e1 +3\r\nVN\r\n0 0 1\r\n0 0 1\r\n0 0 1\r\nT\r\n"
       ".5 1\r\nF\r\n0 1 2 0 0 0\r\n"},
      {"bare LF", "a\nb\n1 3 1 1\nV\n0 0 0\n2.5 0 0\n0 -10 3\nVN\n0 0 1\n0 0 1\n0 0 1\nT\n0.5 1\nF\n0 1 2 0 0 0\n"},
      {"extra numbers and comments",
       "a\r\nb\r\n1 3 1 1 99 // counts\r\nVERTEXES\r\n0 0 0 7 7\r\n2.5 0 0 x\r\n"
       "0 -10 3 ; top\r\nVN\r\n0 0 1 5\r\n0 0 1\r\n0 0 1\r\nT\r\n0.5 1 9\r\nFACES\r\n"
       "0 1 2 0 0 0 the only face\r\n"},
      {"empty and odd section lines",
       "\r\n\r\n1 3 1 1\r\n\r\n0 0 0\r\n2.5 0 0\r\n0 -10 3\r\n   \r\n0 0 1\r\n"
       "0 0 1\r\n0 0 1\r\nanything at all 1 2 3\r\n0.5 1\r\n\r\n0 1 2 0 0 0\r\n"},
      {"numbers spread over lines",
       "a\r\nb\r\n1\r\n3 1\r\n1\r\nV\r\n0\r\n0 0\r\n2.5 0 0\r\n0 -10\t3\r\nVN\r\n"
       "0 0 1\r\n0 0 1\r\n0 0 1\r\nT\r\n0.5 1\r\nF\r\n0 1\r\n2 0 0 0\r\n"},
      // Integers and reals share one sign rule: a '+' may stand before the number, and before its '-'.
      {"signs",
       "a\nb\n+1 +3 +1 +1\nV\n-0 +0 0\n+2.5 -0 0\n0 +-10 +3.\nVN\n0 0 1\n0 0 1\n0 0 1\nT\n"
       "+.5 1\nF\n+0 +1 +2 -0 +-0 0\n"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    RModel model;
    ASSERT_TRUE(parseModel(c.text, "tri.vfm", model));
    EXPECT_EQ(modelVertexCount, 3);
    EXPECT_EQ(modelFaceCount, 1);
    EXPECT_EQ(model.frames[0][1], (std::array<float, 3>{2.5f, 0, 0}));
    EXPECT_EQ(model.frames[0][2], (std::array<float, 3>{0, -10, 3}));
    EXPECT_FLOAT_EQ(model.normals[2][2], 1);
    EXPECT_FLOAT_EQ(model.texCoords[0][0], 0.5f);
    EXPECT_FLOAT_EQ(model.texCoords[0][1], 1);
    EXPECT_EQ(model.faces[0][2], 2);
  }
}

TEST(ModelReader, NumbersMissingAtTheEndReadAsZero) {
  RModel model;
  // Values left over from before must be overwritten, not kept: the text stops after two numbers
  // of the first normal, yet these two later fields have to come back as 0.
  model.faces[0][2] = 77;
  model.normals[1][0] = 77;
  ASSERT_TRUE(parseModel("a\r\nb\r\n1 2 1 1\r\nV\r\n1 2 3\r\n4 5 6\r\nVN\r\n1 1", "short.vfm", model));
  EXPECT_FLOAT_EQ(model.normals[0][2], 0);
  EXPECT_FLOAT_EQ(model.normals[1][0], 0);
  EXPECT_EQ(model.faces[0][2], 0);
}

// Files whose numbers are readable but out of range make parseModel return false and leave the
// program running. Indices count from 0, so with three vertices index 3 is the first one refused,
// and with one texture coordinate index 1 is.
TEST(ModelReader, RefusesFilesOutsideTheFormat) {
  const TextCase cases[] = {
      {"too many vertices", "a\nb\n1 1002 0 0\n"},
      {"too many faces", "a\nb\n1 0 0 1002\n"},
      {"too many texture coordinates", "a\nb\n1 0 1002 0\n"},
      {"negative count", "a\nb\n1 -1 0 0\n"},
      {"vertex index past the count",
       "a\nb\n1 3 1 1\nV\n0 0 0\n1 0 0\n0 1 0\nVN\n0 0 1\n0 0 1\n0 0 1\nT\n0 0\nF\n0 1 3 0 0 0\n"},
      {"negative vertex index",
       "a\nb\n1 3 1 1\nV\n0 0 0\n1 0 0\n0 1 0\nVN\n0 0 1\n0 0 1\n0 0 1\nT\n0 0\nF\n0 -1 2 0 0 0\n"},
      {"texture index past the count",
       "a\nb\n1 3 1 1\nV\n0 0 0\n1 0 0\n0 1 0\nVN\n0 0 1\n0 0 1\n0 0 1\nT\n0 0\nF\n0 1 2 0 1 0\n"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    RModel model;
    EXPECT_FALSE(parseModel(c.text, "bad.vfm", model));
  }
}

TEST(ModelReaderDeathTest, TextWhereANumberBelongsEndsTheProgram) {
  const TextCase cases[] = {
      {"line 6", "a\r\nb\r\n1 2 1 1\r\nV\r\n0 0 0\r\n0 zero 0\r\n"},
      {"line 3", "a\nb\n1 x 1 1\n"},
      {"line 6", "a\nb\n1 2 1 1\nV\n0 0 0\n0 inf 0\n"},
      {"line 6", "a\nb\n1 2 1 1\nV\n0 0 0\n0 -nan 0\n"},
      {"line 5", "a\nb\n1 2 1 1\nV\n0 - 0\n"},
      {"line 3", "a\nb\n1 + 1 1\n"},
      {"line 3", "a\nb\n1 -+2 1 1\n"},
      {"line 3", "a\nb\n1 ++2 1 1\n"},
      {"line 3", "a\nb\n1 2e0 1 1\n"},
      {"line 15", "a\nb\n1 3 1 1\nV\n0 0 0\n1 0 0\n0 1 0\nVN\n0 0 1\n0 0 1\n0 0 1\nT\n0 0\nF\n0 1 2.0 0 0 0\n"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    // The parse runs in a child process, so its exit can be checked without ending the test run.
    EXPECT_EXIT(
        {
          RModel model;
          parseModel(text, "models/broken.vfm", model);
        },
        ::testing::ExitedWithCode(106), std::string("models/broken.vfm, ") + c.name + ".*106");
  }
}

// A file that opens but cannot be read is fatal, unlike a missing or refused one, which only
// leaves its list at 0.
TEST(ModelReaderDeathTest, AFileThatFailsWhileBeingReadEndsTheProgram) {
  // /proc/self/mem is a regular file that opens and then fails at its first read.
  EXPECT_EXIT(
      {
        modelPath = "/proc/self/";
        loadModel("mem", modelCube, 0);
      },
      ::testing::ExitedWithCode(100), "/proc/self/mem: cannot be read: Input/output error \\(I/O error 100\\)");
}

// Draws into a 64 x 64 corner of the window with the model's own coordinates as clip space.
class ModelLists : public GameTest {
 protected:
  // The base class goes first and the GL state is set afterwards. With lighting, texturing and
  // blending off, a drawn pixel has red 255 and an untouched one 0.
  void SetUp() override {
    GameTest::SetUp();
    modelLists.clear();
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
  }
  // Culling is undone here because a culled polygon would also be missing from the feedback that
  // other tests count.
  void TearDown() override {
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    GameTest::TearDown();
  }
  static int red(int x, int y) {
    uint8_t rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return rgba[0];
  }
};

TEST_F(ModelLists, CubeListHoldsThirtySixCornersInReversedOrder) {
  writeFile("models/cube.vfm", cubeText());
  writeFile("models/head.vfm",
            "one\r\ntriangle\r\n1 3 1 1\r\nV\r\n0.1 0.1 0\r\n0.5 0.1 0\r\n0.1 0.5 0\r\nVN\r\n"
            "0 0 1\r\n0 0 1\r\n0 0 1\r\nT\r\n0 0\r\nF\r\n0 1 2 0 0 0\r\n");
  loadModels();
  ASSERT_EQ(modelPath, "models/");
  ASSERT_GE(modelLists.size(), 11u);
  ASSERT_NE(modelLists[modelCube][0], 0u);
  EXPECT_EQ(modelLists[modelBody][0], 0u) << "a missing file leaves the list 0";

  glMatrixMode(GL_PROJECTION);
  // The cube reaches from -1 to 1, exactly onto the clip planes of an identity projection. The
  // wider volume keeps it well inside, so clipping cannot alter the number of corners.
  glOrtho(-2, 2, -2, 2, -2, 2);
  glMatrixMode(GL_MODELVIEW);
  std::vector<GLfloat> feedback(4096);
  // GL needs the buffer before feedback mode is entered. The cube uses 12 * (2 + 3 * 3) = 132 of
  // the 4096 values.
  glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D, feedback.data());
  glRenderMode(GL_FEEDBACK);
  drawModel(modelCube, 0);
  // Leaving feedback mode returns the number of values written, or a negative number if the buffer
  // was too small, in which case the loop finds no polygon and the counts fail.
  GLint used = glRenderMode(GL_RENDER);
  int polygons = 0, corners = 0;
  for (GLint i = 0; i < used;) {
    ASSERT_EQ(feedback[i], GL_POLYGON_TOKEN);
    // A polygon is stored as its token, its corner count n and then x, y, z for each corner, so a
    // triangle advances the index by 11.
    int n = static_cast<int>(feedback[i + 1]);
    ++polygons;
    corners += n;
    i += 2 + 3 * n;
  }
  EXPECT_EQ(polygons, 12);
  EXPECT_EQ(corners, 36);

  // The head triangle's corners come back third, second, first.
  glRenderMode(GL_FEEDBACK);
  drawModel(modelHead, 0);
  used = glRenderMode(GL_RENDER);
  ASSERT_EQ(used, 2 + 3 * 3);
  // The viewport is square, so the same mapping serves for y. It takes 0.1 to 33.6 and 0.5 to 40.
  auto windowX = [](float x) { return (x / 4 + 0.5f) * 64; };  // ortho -2..2 onto 64 pixels
  EXPECT_NEAR(feedback[2], windowX(0.1f), 0.01);               // third corner (0.1, 0.5)
  EXPECT_NEAR(feedback[3], windowX(0.5f), 0.01);
  EXPECT_NEAR(feedback[5], windowX(0.5f), 0.01);  // second corner (0.5, 0.1)
  EXPECT_NEAR(feedback[8], windowX(0.1f), 0.01);  // first corner (0.1, 0.1)
  EXPECT_NEAR(feedback[9], windowX(0.1f), 0.01);
}

TEST_F(ModelLists, EachOfTheTenFilesLoadsUnderItsOwnId) {
  struct Case {
    const char* file;
    uint16_t id;
  } cases[] = {{"cube.vfm", modelCube},      {"head.vfm", modelHead},           {"body.vfm", modelBody},
               {"arrow.vfm", modelArrow},    {"target.vfm", modelTarget},       {"score.vfm", modelScore},
               {"life.vfm", modelLife},      {"timescale.vfm", modelTimescale}, {"length.vfm", modelLength},
               {"unknown.vfm", modelUnknown}};
  // Each file tells itself apart by its number of triangles: the n-th of the table has n.
  int triangles = 0;
  for (const Case& c : cases) {
    std::string text = "model\nn\n1 3 1 " + std::to_string(++triangles) + "\nV\n0 0 0\n1 0 0\n0 1 0\nVN\n" +
                       "0 0 1\n0 0 1\n0 0 1\nT\n0 0\nF\n";
    for (int i = 0; i < triangles; ++i) text += "0 1 2 0 0 0\n";
    writeFile(std::string("models/") + c.file, text);
  }
  loadModels();
  glMatrixMode(GL_PROJECTION);
  glOrtho(-2, 2, -2, 2, -2, 2);
  glMatrixMode(GL_MODELVIEW);
  triangles = 0;
  for (const Case& c : cases) {
    ++triangles;
    std::vector<GLfloat> feedback(1024);
    glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_2D, feedback.data());
    glRenderMode(GL_FEEDBACK);
    drawModel(c.id, 0);
    GLint used = glRenderMode(GL_RENDER);
    // With GL_2D a triangle takes 2 + 3 * 2 = 8 values, so the fourth file must give 32; a file
    // stored under another's id would give a different total.
    EXPECT_EQ(used, triangles * (2 + 3 * 2)) << c.file << " under id " << c.id;
  }
}

// Loading reverses the corner order, so a triangle that is counter-clockwise in the file reaches
// GL clockwise and counts as a back face. That is why culling GL_FRONT keeps the left triangle and
// removes the right one.
TEST_F(ModelLists, DrawsItsTrianglesAndCullsTheFrontFaces) {
  // Left triangle counter-clockwise as seen from +z (the viewer), right one clockwise.
  writeFile("models/two.vfm",
            "two\r\ntriangles\r\n1 6 1 2\r\nV\r\n-0.9 -0.5 0\r\n-0.1 -0.5 0\r\n-0.5 0.5 0\r\n"
            "0.1 -0.5 0\r\n0.9 -0.5 0\r\n0.5 0.5 0\r\nVN\r\n0 0 1\r\n0 0 1\r\n0 0 1\r\n0 0 1\r\n0 0 1\r\n0 0 "
            "1\r\nT\r\n0 0\r\n"
            "F\r\n0 1 2 0 0 0\r\n3 5 4 0 0 0\r\n");
  modelPath = "models/";
  loadModel("two.vfm", 3, 0);
  ASSERT_NE(modelLists[3][0], 0u);
  // In clip space columns 16 and 48 lie at about -0.5 and 0.5, the middle of each triangle, and
  // row 30 lies just below 0.
  const int left = 16, right = 48, middle = 30;

  drawModel(3, 0);
  EXPECT_EQ(red(left, middle), 255);
  EXPECT_EQ(red(right, middle), 255);
  EXPECT_EQ(red(32, 60), 0) << "nothing outside the triangles";

  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  drawModel(3, 0);
  EXPECT_EQ(red(left, middle), 255) << "counter-clockwise from the viewer shows";
  EXPECT_EQ(red(right, middle), 0) << "clockwise from the viewer is culled";

  // Ids and variants never loaded draw nothing and do not fail.
  glClear(GL_COLOR_BUFFER_BIT);
  // The clear above and the left pixel belong together: that triangle survives the culling still
  // in force, so a wrongly drawn list would show there.
  drawModel(3, 1);
  drawModel(500, 0);
  EXPECT_EQ(red(left, middle), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ModelLists, RefusedFileLeavesTheListZero) {
  writeFile("models/big.vfm", "a\r\nb\r\n1 1002 0 0\r\n");
  // A file inside models/folder makes that name a directory, so the second load meets a path that
  // holds no model text.
  writeFile("models/folder/x", "");
  modelPath = "models/";
  loadModel("big.vfm", 2, 0);
  loadModel("folder", 4, 0);
  EXPECT_EQ(modelLists[2][0], 0u);
  EXPECT_EQ(modelLists[4][0], 0u);
}

}  // namespace
