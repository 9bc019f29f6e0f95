// Pictures tied to the screens' worked numbers: text positions, the drawn field window, the gauge.
#include "drawing.h"

#include <GL/gl.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "fixtures.h"
#include "global.h"
#include "menu.h"
#include "models.h"
#include "modules.h"
#include "objects.h"
#include "player.h"
#include "world.h"

namespace {
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

class DrawingTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    std::filesystem::current_path(VORLIX_DATA_DIR);
    initGame();
    seedRandom(5);
    glViewport(0, 0, screenWidth, screenHeight);
  }
  void clear() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // The screen, top row first.
  std::vector<unsigned char> grab() {
    std::vector<unsigned char> rows(static_cast<size_t>(screenWidth) * screenHeight * 3);
    std::vector<unsigned char> pixels(rows.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screenWidth, screenHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    size_t stride = static_cast<size_t>(screenWidth) * 3;
    for (int y = 0; y < screenHeight; ++y)
      std::copy_n(pixels.begin() + (screenHeight - 1 - y) * stride, stride, rows.begin() + y * stride);
    return rows;
  }
  // Bounding box of the pixels in a screen rectangle brighter than threshold in any channel.
  Box litBox(const std::vector<unsigned char>& screen, int x0, int y0, int x1, int y1, int threshold = 100) {
    Box box;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const unsigned char* p = &screen[(static_cast<size_t>(y) * screenWidth + x) * 3];
        if (p[0] > threshold || p[1] > threshold || p[2] > threshold) {
          box.left = std::min(box.left, x);
          box.right = std::max(box.right, x);
          box.top = std::min(box.top, y);
          box.bottom = std::max(box.bottom, y);
        }
      }
    return box;
  }
  // Triangles that draw sends through a flat projection that keeps every one of them (feedback mode).
  int feedbackTriangles(const std::function<void()>& draw) {
    std::vector<GLfloat> buffer(8 * 1024 * 1024);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1000, 1000, -1000, 1000, -1000, 1000);
    draw();
    GLint used = glRenderMode(GL_RENDER);
    glLoadIdentity();
    int triangles = 0;
    for (GLint i = 0; i < used;) {
      GLfloat token = buffer[i];
      if (token == GL_POLYGON_TOKEN) {
        int corners = static_cast<int>(buffer[i + 1]);
        triangles += 1;
        i += 2 + corners * 3;
      } else if (token == GL_PASS_THROUGH_TOKEN) {
        i += 2;
      } else {
        i += 1 + 3;  // points and bitmaps carry one vertex
      }
    }
    return triangles;
  }
};
}  // namespace

TEST_F(DrawingTest, MenuItemsSitOnTheirRowsAndDropFivePixelsWhenHighlighted) {
  // "reset" (no descenders) starts at x 717 on baseline 629; "exit" at 717 on 692.
  menuTime = 0;
  struct Case {
    int32_t selection;
    int resetBaseline, exitBaseline;
  } cases[] = {{3, 629, 692}, {5, 634, 692}, {8, 629, 697}};
  for (const Case& c : cases) {
    menuSelection = c.selection;
    clear();
    drawMenu();
    std::vector<unsigned char> screen = grab();
    Box reset = litBox(screen, 700, 600, 900, 645);
    Box exit = litBox(screen, 700, 660, 900, 710);
    ASSERT_FALSE(reset.empty());
    ASSERT_FALSE(exit.empty());
    // The text starts at x 717; the first glyph's side bearing lies between it and the ink.
    EXPECT_GE(reset.left, 717) << c.selection;
    EXPECT_LE(reset.left, 725) << c.selection;
    EXPECT_NEAR(reset.bottom + 1, c.resetBaseline, 1) << c.selection;
    EXPECT_NEAR(exit.bottom + 1, c.exitBaseline, 1) << c.selection;
  }
}

TEST_F(DrawingTest, TheLevelLineIsRedOnTheFifthLevel) {
  currentLevel = 5;
  menuSelection = 3;
  clear();
  drawMenu();
  std::vector<unsigned char> screen = grab();
  Box line = litBox(screen, 260, 205, 700, 236);
  ASSERT_FALSE(line.empty());
  const unsigned char* p = nullptr;
  for (int y = line.top; y <= line.bottom && !p; ++y)
    for (int x = line.left; x <= line.right && !p; ++x) {
      const unsigned char* q = &screen[(static_cast<size_t>(y) * screenWidth + x) * 3];
      if (q[0] > 200) p = q;
    }
  ASSERT_NE(p, nullptr);
  EXPECT_LT(p[1], 80);
  EXPECT_LT(p[2], 80);
  EXPECT_NEAR(line.left, 272, 3);
}

TEST_F(DrawingTest, HudTextsLieInTheirBars) {
  currentLevel = 1;
  startLevel();
  clear();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  drawHud();
  std::vector<unsigned char> screen = grab();
  Box score = litBox(screen, 0, 0, 500, 80);
  EXPECT_GE(score.left, 20);
  EXPECT_LE(score.left, 26);
  EXPECT_NEAR(score.bottom + 1, 57, 1) << "SCORE on baseline 57";
  Box lives = litBox(screen, 630, 730, 1023, 767);
  EXPECT_GE(lives.left, 640);
  EXPECT_LE(lives.left, 646);
  EXPECT_NEAR(lives.bottom + 1, 747, 2) << "the lifes line, the lowest of the three";
  Box title = litBox(screen, 0, 690, 400, 767, 60);
  EXPECT_NEAR(title.bottom + 1, 740, 1);
}

TEST_F(DrawingTest, TheSlowMotionGaugeSpansTheWidthAtOneAndIsAbsentAtZeroOrBelow) {
  int row = roundEven(screenHeight - hudBarHeight - 3);
  struct Case {
    float slowMotion;
    int right;
  } cases[] = {{1, 1023}, {0.3f, 307}, {0, -1}, {-0.5f, -1}};
  for (const Case& c : cases) {
    slowMotion = c.slowMotion;
    thePlayer.segments.assign(1, RSegment{3, 5, 5, -90});
    clear();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    drawHud();
    std::vector<unsigned char> screen = grab();
    // The HUD arrow crosses the gauge's row around the middle; look left and right of it.
    Box left = litBox(screen, 0, row - 2, 399, row + 1, 200);
    Box right = litBox(screen, 625, row - 2, screenWidth - 1, row + 1, 200);
    int end = right.empty() ? left.right : right.right;
    if (c.right < 0) {
      EXPECT_LE(end, 1) << c.slowMotion;
    } else {
      EXPECT_NEAR(end, c.right, 2) << c.slowMotion;
      EXPECT_LE(left.left, 1) << "the gauge starts at the left edge";
    }
  }
}

TEST_F(DrawingTest, OnlyTheCellsAroundTheHeadAreDrawn) {
  // Feedback counts the triangles the field sends; a flat projection keeps every one of them.
  LevelData level;
  level.width = level.height = 60;
  applyLevel(level);
  int cubeTriangles = 0;
  {
    RModel* model = new RModel;
    ASSERT_TRUE(loadModelFile("models/cube.vfm", *model));
    cubeTriangles = modelFaceCount;
    delete model;
  }
  struct Case {
    float x, y;
    int cells;
  } cases[] = {{30, 30, 25 * 17}, {0, 61, 13 * 9}, {61, 0, 13 * 9}, {2.5f, 30, 15 * 17}, {3.5f, 30, 17 * 17}};
  for (const Case& c : cases) {
    thePlayer.segments.assign(1, RSegment{3, c.x, c.y, -90});
    int triangles = feedbackTriangles(drawField);
    EXPECT_EQ(triangles, c.cells * cubeTriangles) << c.x << "," << c.y;
  }
}

TEST_F(DrawingTest, ObjectsAreDrawnWithinTwelveColumnsAndEightRowsOfTheHeadsCell) {
  struct Case {
    int32_t dx, dy;
    bool drawn;
  } cases[] = {
      {12, 0, true},  {-12, 0, true}, {13, 0, false},  {-13, 0, false}, {0, 8, true},   {0, -8, true},
      {0, 9, false},  {0, -9, false}, {12, 8, true},   {-12, -8, true},  {13, 8, false}, {12, -9, false},
  };
  const int32_t hx = 30, hy = 30;
  for (const Case& c : cases) {
    clearObjects();
    spawnObject(hx + c.dx, hy + c.dy, 1);
    int triangles = feedbackTriangles([&] { drawObjects(hx, hy); });
    EXPECT_EQ(triangles > 0, c.drawn) << c.dx << "," << c.dy;
  }
  clearObjects();
}
