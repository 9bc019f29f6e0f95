// Pictures tied to the screens' worked numbers: text positions, the drawn field window, the gauge.
#include "drawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "camera.h"
#include "fixtures.h"
#include "font.h"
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

using Colour = std::array<float, 4>;
constexpr Colour white{1, 1, 1, 1}, grey{0.5f, 0.5f, 0.5f, 1}, dimGrey{0.5f, 0.5f, 0.5f, 0.5f},
    darkGrey{0.3f, 0.3f, 0.3f, 1};

// One text as printAt placed it: where it was asked for, where GL put it and the colour its glyphs take.
struct Printed {
  std::string text;
  int32_t x = 0, y = 0, size = 0;
  Colour colour{};
  float windowX = 0, windowY = 0;  // the raster position in window pixels, from the bottom-left
};
std::vector<Printed> printed;

void recordPrint(int32_t x, int32_t y, const std::string& text, int32_t size) {
  Printed p{text, x, y, size};
  glGetFloatv(GL_CURRENT_RASTER_COLOR, p.colour.data());
  GLfloat position[4] = {};
  glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
  p.windowX = position[0];
  p.windowY = position[1];
  printed.push_back(p);
}

const Printed* findPrinted(const std::string& text) {
  for (const Printed& p : printed)
    if (p.text == text) return &p;
  return nullptr;
}

void expectColour(const Colour& actual, const Colour& expected, const std::string& what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 0.002) << what << ", channel " << i;
}

class DrawingTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    std::filesystem::current_path(VORLIX_DATA_DIR);
    initGame();
    seedRandom(5);
    glViewport(0, 0, screenWidth, screenHeight);
    printed.clear();
    printHook = recordPrint;
  }
  void TearDown() override {
    printHook = nullptr;
    GameTest::TearDown();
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
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1000, 1000, -1000, 1000, -1000, 1000);
    int triangles = sentTriangles(draw);
    glLoadIdentity();
    return triangles;
  }
  // Triangles that draw sends and the current projection keeps, culling off (feedback mode).
  int sentTriangles(const std::function<void()>& draw) {
    std::vector<GLfloat> buffer(8 * 1024 * 1024);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glDisable(GL_CULL_FACE);
    draw();
    GLint used = glRenderMode(GL_RENDER);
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
  menuSelection = menuItemPlay;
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

// A field cube that the scissor box would cut away whole is not sent at all, and the field inside the box is
// the picture that the whole field draws there.
TEST_F(DrawingTest, FieldCubesWhollyOutsideTheScissorBoxAreNotSentAndThePictureStays) {
  currentLevel = 1;
  startLevel();
  const RSegment start = thePlayer.segments[0];
  thePlayer.lightPulse = 1.1f;  // as the snake's first step sets it: the field's light reaches out
  struct Case {
    const char* what;
    float dx, dy;  // the head moved from its start
    GLint box[4];  // the scissor box: x, y from the bottom, width, height
    bool someLeftOut;
  } cases[] = {
      {"the world's window between the HUD bars", 0, 0, {0, 85, 1024, 598}, true},
      {"the same, the head moved up and on", 1.5f, 4.7f, {0, 85, 1024, 598}, true},
      {"a band across the middle", 0, 0, {0, 300, 1024, 40}, true},
      {"the top left corner", -1.2f, 2.6f, {0, 700, 90, 68}, true},
      {"a box on the right, the head moved", 2.4f, -1.5f, {700, 200, 300, 300}, true},
      {"the whole screen", 0, 0, {0, 0, 1024, 768}, false},
  };
  auto drawTheField = [] {
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    drawField();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    thePlayer.segments.assign(1, RSegment{start.direction, start.x + c.dx, start.y + c.dy, start.yaw});
    updateCamera(theCamera);
    applyCamera(theCamera);
    glScissor(c.box[0], c.box[1], c.box[2], c.box[3]);

    glDisable(GL_SCISSOR_TEST);
    const int all = sentTriangles(drawTheField);
    clear();
    drawTheField();
    const std::vector<unsigned char> whole = grab();
    glEnable(GL_SCISSOR_TEST);
    const int sent = sentTriangles(drawTheField);
    clear();
    drawTheField();
    const std::vector<unsigned char> cut = grab();
    glDisable(GL_SCISSOR_TEST);

    ASSERT_GT(all, 0);
    if (c.someLeftOut) EXPECT_LT(sent, all);
    else EXPECT_EQ(sent, all);
    int differing = 0;
    for (int y = screenHeight - c.box[1] - c.box[3]; y < screenHeight - c.box[1]; ++y)
      for (int x = c.box[0]; x < c.box[0] + c.box[2]; ++x)
        for (int channel = 0; channel < 3; ++channel) {
          const size_t at = (static_cast<size_t>(y) * screenWidth + x) * 3 + channel;
          differing += whole[at] != cut[at];
        }
    EXPECT_EQ(differing, 0) << "channels that differ inside the box";
  }
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
}

TEST_F(DrawingTest, ObjectsAreDrawnWithinTwelveColumnsAndEightRowsOfTheHeadsCell) {
  struct Case {
    int32_t dx, dy;
    bool drawn;
  } cases[] = {
      {12, 0, true}, {-12, 0, true}, {13, 0, false}, {-13, 0, false}, {0, 8, true},   {0, -8, true},
      {0, 9, false}, {0, -9, false}, {12, 8, true},  {-12, -8, true}, {13, 8, false}, {12, -9, false},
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

TEST_F(DrawingTest, EveryHudTextRowSitsAtItsPlaceInItsColour) {
  // The frame rate ends 20 pixels short of the right edge.
  constexpr int32_t rightAligned = -1;
  struct Row {
    std::string text;
    int32_t x, y, size;
    Colour colour;
    bool conditional;  // shown only while paused, with a pickup message, with the frame rate on
  };
  struct Case {
    int32_t width, height;
    bool conditionalsOn;
    std::vector<Row> rows;  // in drawing order
  };
  auto rowsAt = [](int32_t pausedY, int32_t messageY, int32_t titleY, int32_t scoreY, int32_t column, int32_t timeY,
                   int32_t targetsY, int32_t lifesY) {
    return std::vector<Row>{{"game paused", 50, pausedY, 2, grey, true},
                            {"EXTRA LIFE!", 50, messageY, 2, grey, true},
                            {"fps: 61", rightAligned, 20, 1, white, true},
                            {"Vorlix", 20, titleY, 2, dimGrey, false},
                            {"SCORE: 12", 20, scoreY, 2, dimGrey, false},
                            {"time:   6", column, timeY, 1, white, false},
                            {"targets:   3   of   15", column, targetsY, 1, white, false},
                            {"lifes:   2", column, lifesY, 1, white, false}};
  };
  const Case cases[] = {
      {1024, 768, true, rowsAt(192, 256, 740, 57, 640, 704, 725, 747)},
      {800, 600, true, rowsAt(150, 200, 578, 44, 500, 550, 567, 583)},
      {1024, 768, false, rowsAt(192, 256, 740, 57, 640, 704, 725, 747)},
  };
  for (const Case& c : cases) {
    const std::string screen = std::to_string(c.width) + " x " + std::to_string(c.height);
    screenWidth = c.width;
    screenHeight = c.height;
    initGame();
    glViewport(0, 0, screenWidth, screenHeight);
    paused = c.conditionalsOn;
    messageText = "EXTRA LIFE!";
    messageTime = c.conditionalsOn ? 800 : 0;
    drawFps = c.conditionalsOn;
    fpsText = "fps: 61";
    thePlayer.score = 12.5f;  // ties go to the even neighbour: 12
    gameTime = 6500;          // 6.5 s shows as 6
    thePlayer.targetsCollected = 3;
    thePlayer.lives = 2;
    levelInPlay = 1;  // 15 targets; the menu's line may show another level meanwhile
    currentLevel = 3;
    printed.clear();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    drawHud();

    std::vector<Row> expected;
    for (const Row& row : c.rows)
      if (c.conditionalsOn || !row.conditional) expected.push_back(row);
    ASSERT_EQ(printed.size(), expected.size()) << screen;
    for (size_t i = 0; i < expected.size(); ++i) {
      Row row = expected[i];
      const Printed& p = printed[i];
      const std::string what = screen + ": " + row.text;
      if (row.x == rightAligned) {
        const RTextBox box = textBox(0, 0, row.text, row.size);
        row.x = c.width - 20 - (box.right - box.left);
        EXPECT_GT(row.x, c.width / 2) << what;
      }
      EXPECT_EQ(p.text, row.text) << screen << ", row " << i;
      EXPECT_EQ(p.x, row.x) << what;
      EXPECT_EQ(p.y, row.y) << what;
      EXPECT_EQ(p.size, row.size) << what;
      expectColour(p.colour, row.colour, what);
      // On the screen: x from the left, the baseline y from the top.
      EXPECT_NEAR(p.windowX, row.x, 0.01) << what;
      EXPECT_NEAR(c.height - p.windowY, row.y, 0.01) << what;
    }
  }
}

// A game level played alone (vorlix --play-level) plays as itself, wherever its file lies: the HUD counts
// its own targets and the level line names it, the locked fifth too. Any other file plays as the first level.
TEST_F(DrawingTest, ALevelPlayedAloneShowsItsOwnNameAndTargets) {
  writeFile("play/own.lvl", "9\r\n12\r\n4\r\n10\r\n-1\r\n");
  writeFile("play/my claustrophobia.lvl", "9\r\n12\r\n4\r\n10\r\n-1\r\n");
  writeFile("play/claustrophobia.lvl.old", "9\r\n12\r\n4\r\n10\r\n-1\r\n");
  const struct Case {
    std::string file;
    const char *targets, *levelLine;
  } cases[] = {
      {"levels/claustrophobia.lvl", "targets:   0   of   24", "level: claustrophobia [3/5]"},
      {"levels/right now!.lvl", "targets:   0   of   32", "level: right now! [5/5]"},
      {scratch + "/levels/field, the.lvl", "targets:   0   of   27", "level: field, the [4/5]"},
      {scratch + "/levels/intro.lvl", "targets:   0   of   15", "level: intro [1/5]"},
      {scratch + "/play/own.lvl", "targets:   0   of   15", "level: intro [1/5]"},
      {scratch + "/play/my claustrophobia.lvl", "targets:   0   of   15", "level: intro [1/5]"},
      {scratch + "/play/claustrophobia.lvl.old", "targets:   0   of   15", "level: intro [1/5]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    resetGlobals();
    initSimulation();
    playLevelFile(c.file);
    ASSERT_TRUE(gameInProgress);
    printed.clear();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    drawHud();
    EXPECT_NE(findPrinted(c.targets), nullptr);
    printed.clear();
    drawMenu();
    EXPECT_NE(findPrinted(c.levelLine), nullptr);
  }
}

TEST_F(DrawingTest, PlayIsDarkOnAPassedLevelAndContinueWithoutAGame) {
  struct Case {
    const char* what;
    bool passed, inProgress;
    int32_t selection;
    const char* levelLine;
    Colour play, resume;
    int32_t playY;  // the selected item drops five pixels
  } cases[] = {
      {"fresh level, play selected", false, false, 3, "level: intro [1/5]", white, darkGrey, 634},
      {"passed level, play selected", true, false, 3, "level: intro [1/5]  -  passed", darkGrey, darkGrey, 634},
      {"during a level, continue selected", false, true, 4, "level: intro [1/5]", grey, white, 629},
      {"passed level during a game, level selected", true, true, 1, "level: intro [1/5]  -  passed", darkGrey, grey,
       629},
  };
  for (const Case& c : cases) {
    currentLevel = 1;
    levelPassed[1] = c.passed;
    gameInProgress = c.inProgress;
    menuSelection = c.selection;
    printed.clear();
    drawMenu();
    const Printed* level = findPrinted(c.levelLine);
    const Printed* play = findPrinted("play");
    const Printed* resume = findPrinted("continue");
    ASSERT_NE(level, nullptr) << c.what << ": no line \"" << c.levelLine << "\"";
    ASSERT_NE(play, nullptr) << c.what;
    ASSERT_NE(resume, nullptr) << c.what;
    expectColour(level->colour, c.selection == 1 ? white : grey, std::string(c.what) + ": level line");
    expectColour(play->colour, c.play, std::string(c.what) + ": play");
    expectColour(resume->colour, c.resume, std::string(c.what) + ": continue");
    EXPECT_EQ(play->y, c.playY) << c.what;
  }
}

// The locked level's notice is a line of the menu's small text in the red of the level line, under the
// difficulty line, shown while there is one and only then.
TEST_F(DrawingTest, TheLockedLevelsNoticeShowsInTheMenusOwnStyle) {
  currentLevel = 5;
  menuSelection = menuItemPlay;
  for (bool shown : {true, false}) {
    menuNotice = shown ? lockedLevelNotice : "";
    printed.clear();
    drawMenu();
    const Printed* notice = findPrinted(lockedLevelNotice);
    if (!shown) {
      EXPECT_EQ(notice, nullptr);
      continue;
    }
    ASSERT_NE(notice, nullptr);
    const Printed* difficultyLine = findPrinted("difficulty: hurt me plenty [3/5]");
    const Printed* levelLine = findPrinted("level: <locked> [5/5]");
    ASSERT_NE(difficultyLine, nullptr);
    ASSERT_NE(levelLine, nullptr);
    EXPECT_EQ(notice->size, levelLine->size);
    EXPECT_EQ(notice->x, levelLine->x);
    EXPECT_GT(notice->y, difficultyLine->y);
    EXPECT_LT(notice->y, findPrinted("play")->y);
    expectColour(notice->colour, Colour{1, 0, 0, 1}, "the notice");
  }
}

TEST_F(DrawingTest, TheHudArrowPointsAtTheTarget) {
  // The arrow's tip is its narrow end: along the arrow's long axis, the end with fewer lit pixels near it.
  currentLevel = 1;
  startLevel();
  clearObjects();
  slowMotion = 0;
  const int lineRow = roundEven(screenHeight - hudBarHeight);
  struct Case {
    const char* where;
    int32_t dx, dy;  // the target's cell from the head's, world y upwards
  } cases[] = {{"above", 0, 5}, {"right", 7, 0},       {"below", 0, -4},
               {"left", -6, 0}, {"upper left", -5, 5}, {"lower right", 3, -3}};
  for (const Case& c : cases) {
    thePlayer.segments.assign(1, RSegment{3, 30, 30, -90});
    currentTarget = RCell{30 + c.dx, 30 + c.dy};
    thePlayer.aimArrow();
    clear();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    drawHud();
    std::vector<unsigned char> screen = grab();
    // The arrow's pixels around the bottom bar's middle, without the white line along the bar's edge.
    std::vector<std::array<double, 2>> lit;
    const int cx0 = screenWidth / 2;
    for (int y = screenHeight - 200; y < screenHeight; ++y) {
      if (std::abs(y - lineRow) <= 2) continue;
      for (int x = cx0 - 120; x <= cx0 + 120; ++x) {
        const unsigned char* p = &screen[(static_cast<size_t>(y) * screenWidth + x) * 3];
        if (std::max({p[0], p[1], p[2]}) > 60) lit.push_back({double(x), double(y)});
      }
    }
    ASSERT_GT(lit.size(), 1000u) << c.where << ": no arrow drawn";
    double mx = 0, my = 0;
    for (auto& p : lit) mx += p[0], my += p[1];
    mx /= lit.size();
    my /= lit.size();
    double sxx = 0, sxy = 0, syy = 0;
    for (auto& p : lit) {
      sxx += (p[0] - mx) * (p[0] - mx);
      sxy += (p[0] - mx) * (p[1] - my);
      syy += (p[1] - my) * (p[1] - my);
    }
    const double axis = 0.5 * std::atan2(2 * sxy, sxx - syy);
    const double ux = std::cos(axis), uy = std::sin(axis);
    double lo = 1e9, hi = -1e9;
    for (auto& p : lit) {
      double t = (p[0] - mx) * ux + (p[1] - my) * uy;
      lo = std::min(lo, t);
      hi = std::max(hi, t);
    }
    const double band = (hi - lo) / 8;
    int nearHi = 0, nearLo = 0;
    for (auto& p : lit) {
      double t = (p[0] - mx) * ux + (p[1] - my) * uy;
      nearHi += t >= hi - band;
      nearLo += t <= lo + band;
    }
    const double sign = nearHi < nearLo ? 1 : -1;
    // The tip: the pixel farthest out along the axis on the narrow end; the centre: the middle of the extent.
    const std::array<double, 2>* tip = &lit[0];
    for (auto& p : lit)
      if (sign * ((p[0] - mx) * ux + (p[1] - my) * uy) > sign * (((*tip)[0] - mx) * ux + ((*tip)[1] - my) * uy))
        tip = &p;
    const double centreX = mx + ux * (lo + hi) / 2, centreY = my + uy * (lo + hi) / 2;
    // On the screen: right is world +x, up is world +y. The arrow is tilted back, which shortens its up-down
    // reach, so a diagonal may lean a few degrees towards the sides.
    const double pointing = std::atan2((*tip)[0] - centreX, centreY - (*tip)[1]);
    const double bearing = std::atan2(c.dx, c.dy);
    double off = std::abs(std::remainder(pointing - bearing, 2 * M_PI)) * 180 / M_PI;
    EXPECT_LT(off, 15) << c.where << ": the arrow points " << pointing * 180 / M_PI
                       << " degrees from up, the target lies at " << bearing * 180 / M_PI;
  }
}

TEST_F(DrawingTest, HudTextsStayOnTopOfWhatTheWorldLeftInTheDepthBuffer) {
  // Walls nearer than any depth the HUD's flat projection gives, and the depth test left on by the world pass.
  currentLevel = 1;
  startLevel();
  paused = true;
  messageText = "target";
  messageTime = 3000;
  struct Case {
    const char* text;
    int top, bottom;  // rows the text's ink lies in
  } cases[] = {{"game paused", 150, 200}, {"target", 215, 262}};
  auto drawOver = [&](bool walls) {
    glClearColor(0, 0, 0, 1);
    glClearDepth(walls ? 0 : 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    drawHud();
    return grab();
  };
  const std::vector<unsigned char> open = drawOver(false), covered = drawOver(true);
  for (const Case& c : cases) {
    int ink = 0, kept = 0;
    for (int y = c.top; y <= c.bottom; ++y)
      for (int x = 40; x < 700; ++x) {
        size_t i = (static_cast<size_t>(y) * screenWidth + x) * 3;
        if (open[i] < 100) continue;
        ink += 1;
        kept += covered[i] == open[i] && covered[i + 1] == open[i + 1] && covered[i + 2] == open[i + 2];
      }
    EXPECT_GT(ink, 500) << c.text;
    EXPECT_EQ(kept, ink) << c.text << ": ink lost to the depth buffer";
  }
  glDisable(GL_DEPTH_TEST);
}

namespace {
// Every text of one drawn screen, each with the box the font lays it out in.
struct Laid {
  std::string text;
  RTextBox box;
};
std::vector<Laid> laidOut() {
  std::vector<Laid> out;
  for (const Printed& p : printed) out.push_back({p.text, textBox(p.x, p.y, p.text, p.size)});
  return out;
}
bool intersect(const RTextBox& a, const RTextBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
std::string boxText(const Laid& t) {
  return "\"" + t.text + "\" " + std::to_string(t.box.left) + ".." + std::to_string(t.box.right) + " x " +
         std::to_string(t.box.top) + ".." + std::to_string(t.box.bottom);
}
// Every two texts of the screen lie apart, and each lies on the screen.
void expectApart(const std::vector<Laid>& texts, const std::string& screen) {
  for (size_t i = 0; i < texts.size(); ++i) {
    const RTextBox& a = texts[i].box;
    EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= screenWidth && a.bottom <= screenHeight)
        << screen << ": " << boxText(texts[i]) << " leaves the screen";
    for (size_t j = i + 1; j < texts.size(); ++j)
      EXPECT_FALSE(intersect(a, texts[j].box))
          << screen << ": " << boxText(texts[i]) << " overlaps " << boxText(texts[j]);
  }
}
}  // namespace

// At each screen size every HUD and menu text keeps clear of every other, with the longest texts the game
// shows there: a five-digit or negative score, the frame rate, both notes in mid-picture; each level's line
// (passed, the longest name), the longest difficulty, the locked level's notice, each item highlighted.
TEST_F(DrawingTest, NoTextOverlapsAnotherAtAnyScreenSize) {
  const struct Size { int32_t width, height; } sizes[] = {{640, 480}, {800, 600}, {1024, 768}};
  for (const Size& size : sizes) {
    const std::string screen = std::to_string(size.width) + " x " + std::to_string(size.height);
    screenWidth = size.width;
    screenHeight = size.height;
    initGame();
    glViewport(0, 0, screenWidth, screenHeight);

    for (float score : {12345.0f, -1234.0f}) {
      paused = true;
      messageText = "collapse";
      messageTime = 800;
      drawFps = true;
      fpsText = "fps: 1234";
      thePlayer.score = score;
      gameTime = 9999000;
      thePlayer.targetsCollected = 31;
      thePlayer.lives = 12;
      levelInPlay = 5;
      printed.clear();
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      drawHud();
      ASSERT_EQ(printed.size(), 8u) << screen;
      expectApart(laidOut(), screen + " play");
    }

    levelsPassed = 3;
    gameInProgress = true;
    for (int32_t level = 1; level <= 5; ++level) {
      for (int32_t selection = 1; selection <= menuItemCount; ++selection) {
        currentLevel = level;
        levelPassed[level] = level != 5;
        difficulty = 3;
        menuSelection = selection;
        menuNotice = level == 5 ? lockedLevelNotice : "";
        printed.clear();
        drawMenu();
        expectApart(laidOut(),
                    screen + " menu, level " + std::to_string(level) + ", item " + std::to_string(selection));
      }
    }
  }
}
