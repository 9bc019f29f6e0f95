// Pieces of the editor's scene layer alone: the board ray, the edges the outline draws, the orbit, the
// demo snake, the board's particles.
#include "boardscene.h"
#include "board.h"
#include "demosnake.h"
#include "mapfile.h"
#include "scene/osgview.h"
#include "scene/raycast.h"
#include "scene/sceneobject.h"
#include "scene/shapes.h"
#include "scene/materials.h"

#include <gtest/gtest.h>

#include <osg/io_utils>

#include <algorithm>
#include <cmath>

TEST(BoardRay, HitsTheBoardWithinItsEdges) {
  const osg::Vec3 centre(0, 0, 0);
  const osg::Vec3 down(0, -1, 0);
  const struct {
    osg::Vec3 start, direction;
    bool hits;
    osg::Vec3 at;
  } cases[] = {
      {{3, 10, -4}, down, true, {3, 0, -4}},
      {{10, 10, 10}, down, true, {10, 0, 10}},  // the far corner itself counts
      {{-10, 5, -10}, down, true, {-10, 0, -10}},
      {{10.01f, 10, 0}, down, false, {}},
      {{0, 10, 0}, {0, 1, 0}, false, {}},  // pointing away
      {{0, 10, 0}, {1, 0, 0}, false, {}},  // parallel to the board
      {{0, 21.6f, 16.2f}, osg::Vec3(0, -21.6f, -16.2f) / 27, true, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const std::optional<osg::Vec3> hit = hitRectangle(c.start, c.direction, centre, 10, 10);
    ASSERT_EQ(hit.has_value(), c.hits) << c.start;
    if (c.hits) {
      EXPECT_NEAR(hit->x(), c.at.x(), 1e-4);
      EXPECT_EQ(hit->y(), 0);
      EXPECT_NEAR(hit->z(), c.at.z(), 1e-4);
    }
  }
  // A board raised above the origin is met in its own plane.
  const std::optional<osg::Vec3> raised = hitRectangle({1, 9, 1}, down, {0, 2, 0}, 10, 10);
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->y(), 2);
}

namespace {

// The segments of an edge geometry, each as its two end points.
std::vector<std::pair<osg::Vec3, osg::Vec3>> segments(const osg::Geometry* edges) {
  const auto* v = static_cast<const osg::Vec3Array*>(edges->getVertexArray());
  std::vector<std::pair<osg::Vec3, osg::Vec3>> out;
  for (unsigned i = 0; i + 1 < v->size(); i += 2) out.emplace_back((*v)[i], (*v)[i + 1]);
  return out;
}

}  // namespace

TEST(FaceEdges, OnlyTheEdgesOfTheFacesNeverTheirDiagonals) {
  SceneMaterial material("m", nullptr, osg::Vec4(1, 1, 1, 1), SceneMaterial::Blending::opaque,
                         SceneMaterial::TextureMode::modulate, false);
  const struct {
    osg::ref_ptr<osg::Geometry> solid;
    std::size_t edges;
    bool axisAligned;  // every edge runs along one axis (no face diagonal can)
  } cases[] = {
      {makeCube(1, &material), 12, true},               // a cube's twelve edges
      {makeFrustum(1, 1, 0.5f, &material), 12, false},  // four round the top, four up the sides, four round the base
  };
  for (const auto& c : cases) {
    osg::ref_ptr<osg::Geometry> edges = makeFaceEdges(c.solid.get(), osg::Vec4(0, 0, 0, 1));
    const auto lines = segments(edges.get());
    EXPECT_EQ(lines.size(), c.edges);
    if (!c.axisAligned) continue;
    for (const auto& [a, b] : lines) {
      const osg::Vec3 d = b - a;
      int changed = 0;
      for (int k = 0; k < 3; ++k) changed += std::abs(d[k]) > 1e-5f;
      EXPECT_EQ(changed, 1) << a << " - " << b;
    }
  }
}

TEST(Orbit, TurnsAboutTheVerticalAndTiltsWithinLimits) {
  osg::ref_ptr<SceneObject> target = new SceneObject("floor", false);
  SceneCamera camera;
  camera.position = osg::Vec3(0, 21.6f, 16.2f);
  camera.target = target.get();
  const float distance = camera.distanceToTarget();
  const struct { double pitch, turn; } drags[] = {{0, 30}, {10, 0}, {-15, -45}, {200, 10}, {-500, 90}, {37, 123}};
  for (const auto& d : drags) {
    camera.moveAroundTarget(d.pitch, d.turn);
    EXPECT_NEAR(camera.distanceToTarget(), distance, 1e-3);
    // Up stays the world's vertical, so the board's vertical axis stays upright on screen.
    EXPECT_EQ(camera.up, osg::Vec3(0, 1, 0));
    const double elevation = osg::RadiansToDegrees(std::asin(camera.position.y() / distance));
    EXPECT_GE(elevation, SceneCamera::minElevation - 1e-3);
    EXPECT_LE(elevation, SceneCamera::maxElevation + 1e-3);
  }
  // A turn alone keeps the height; a full circle comes back.
  camera.position = osg::Vec3(0, 21.6f, 16.2f);
  for (int i = 0; i < 12; ++i) camera.moveAroundTarget(0, 30);
  EXPECT_NEAR((camera.position - osg::Vec3(0, 21.6f, 16.2f)).length(), 0, 1e-3);
  // A drag far down stops at the lowest tilt instead of passing under the board.
  camera.moveAroundTarget(1000, 0);
  EXPECT_NEAR(osg::RadiansToDegrees(std::asin(camera.position.y() / distance)), SceneCamera::minElevation, 1e-3);
}

// Framing keeps the viewing angle and brings every corner of the board (and the top of an element standing
// on it) inside the view with the margin to spare, for views of any shape, and goes no farther than needed.
TEST(Framing, TheWholeBoardShowsAtAnyViewSizeFromTheSameAngle) {
  osg::ref_ptr<SceneObject> target = new SceneObject("floor", false);
  std::vector<osg::Vec3> corners;
  for (float x : {-10.0f, 10.0f})
    for (float z : {-10.0f, 10.0f})
      for (float y : {0.0f, 1.0f}) corners.emplace_back(x, y, z);
  const struct { int w, h; } sizes[] = {{647, 585}, {200, 200}, {1400, 300}, {300, 1200}, {1, 1}};
  const int margin = 8;
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
    SceneCamera camera;
    camera.position = osg::Vec3(0, 21.6f, 16.2f);
    camera.target = target.get();
    osg::Vec3 before = camera.position;
    before.normalize();
    camera.frame(corners, size.w, size.h, margin);
    osg::Vec3 after = camera.position;
    after.normalize();
    EXPECT_NEAR((after - before).length(), 0, 1e-5) << "the viewing angle changed";
    const auto shown = [&](const SceneCamera& c, int spare) {
      const osg::Matrix toClip = c.viewMatrix() * c.projectionMatrix(size.w, size.h);
      double worst = 1e9;  // pixels from the nearest edge, over every corner
      for (const osg::Vec3& p : corners) {
        const osg::Vec4 clip = osg::Vec4(p, 1) * toClip;
        const double px = (clip.x() / clip.w() + 1) / 2 * size.w, py = (clip.y() / clip.w() + 1) / 2 * size.h;
        worst = std::min({worst, px, size.w - px, py, size.h - py});
      }
      return worst >= spare - 0.01;
    };
    EXPECT_TRUE(shown(camera, std::min({margin, size.w / 2, size.h / 2})));
    SceneCamera closer = camera;
    closer.adjustDistanceToTarget(0.95f);
    if (size.w > 2 * margin && size.h > 2 * margin) {
      EXPECT_FALSE(shown(closer, margin)) << "framed farther than needed";
    }
  }
}

TEST(DemoSnake, CrawlsFromItsCoilAndTurnsBackAtTheNearAndFarRows) {
  const struct {
    const char* name;
    int32_t headX, headZ, direction;
    int32_t headXAfter, headZAfter, directionAfter;
  } cases[] = {
      {"row + 1", 1, 2, 3, 1, 3, 3},
      {"column + 1", 4, 9, 2, 5, 9, 2},
      {"row - 1", 4, 9, 1, 4, 8, 1},
      {"column - 1", 4, 9, 4, 3, 9, 4},
      {"past the far row it turns back", 6, 18, 3, 6, 17, 1},
      {"before the near row it turns back", 6, 1, 1, 6, 2, 3},
      {"a direction that is none stays", 6, 9, 0, 6, 9, 0},
      // The column is not bounded: the cell number runs into the next row.
      {"off the right edge", 19, 9, 2, 20, 9, 2},
  };
  for (const auto& c : cases) {
    DemoSnake snake;
    snake.start();
    snake.snakeHeadX = c.headX, snake.snakeHeadZ = c.headZ, snake.snakeDirection = c.direction;
    const auto before = snake.snakeCells;
    snake.step();
    EXPECT_EQ(snake.snakeHeadX, c.headXAfter) << c.name;
    EXPECT_EQ(snake.snakeHeadZ, c.headZAfter) << c.name;
    EXPECT_EQ(snake.snakeDirection, c.directionAfter) << c.name;
    EXPECT_EQ(snake.snakeCells[0], cellOf(c.headXAfter, c.headZAfter)) << c.name;
    EXPECT_TRUE(std::equal(before.begin(), before.end() - 1, snake.snakeCells.begin() + 1))
        << c.name << ": the body follows";
  }
}

TEST(DemoSnake, StartsCoiledAndTurnsRoundItsFourDirections) {
  DemoSnake snake;
  snake.start();
  for (int32_t cell : snake.snakeCells) {
    EXPECT_EQ(cell, cellOf(1, 2));
  }
  EXPECT_EQ(snake.snakeDirection, 3);
  EXPECT_EQ(snake.snakeOffset, osg::Vec2(-9.5f, -9.5f));
  const struct {
    int32_t before;
    bool left, right;
    int32_t after;
  } turns[] = {{3, false, true, 4}, {4, false, true, 1},  {1, true, false, 4},
               {2, true, true, 2},  {-2, true, false, 4}, {2, false, false, 2}};
  for (const auto& t : turns) {
    snake.snakeDirection = t.before;
    snake.turn(t.left, t.right);
    EXPECT_EQ(snake.snakeDirection, t.after) << t.before << (t.left ? " left" : "") << (t.right ? " right" : "");
  }
}

// However many tailers a level holds, the board keeps about four tailers' worth of particles, the sprites
// that cost its view most; a few tailers keep their full stream. Ray edges of a wide board hit its ring.
TEST(BoardParticles, AFewTailersKeepTheirStreamManyShareABudget) {
  const struct {
    int tailers;
    int least, most;  // particles alive on the board after three seconds
  } cases[] = {{1, 36, 44}, {4, 150, 170}, {63, 140, 175}};
  for (const auto& c : cases) {
    Board board;
    board.clear({44, 30, BoardFormat::level});
    for (int i = 0; i < c.tailers; ++i) board.place(kindTailer, i % 44, i / 44);
    BoardScene scene(board);
    scene.prepare();
    scene.sync();
    for (int step = 0; step < 150; ++step) scene.step(0.02, step * 0.02);
    const osgParticle::ParticleSystem& particles = scene.boardParticles();
    const int alive = particles.numParticles() - particles.numDeadParticles();
    EXPECT_GE(alive, c.least) << c.tailers;
    EXPECT_LE(alive, c.most) << c.tailers;
  }
}

TEST(BoardRay, ARectangleIsHitWithinItsOwnHalfSizes) {
  const osg::Vec3 down(0, -1, 0);
  EXPECT_TRUE(hitRectangle({22.9f, 5, 0}, down, {}, 23, 16));
  EXPECT_FALSE(hitRectangle({23.1f, 5, 0}, down, {}, 23, 16));
  EXPECT_TRUE(hitRectangle({0, 5, -16}, down, {}, 23, 16));
  EXPECT_FALSE(hitRectangle({0, 5, 16.1f}, down, {}, 23, 16));
}
