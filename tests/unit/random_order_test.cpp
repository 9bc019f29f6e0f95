// Every module shares one random sequence, so the order of the draws within a routine is part of the
// replay: each routine here is run from a seed and its results are read against the draws written out.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "background.h"
#include "fixtures.h"
#include "global.h"
#include "objects.h"
#include "player.h"
#include "world.h"

namespace {
constexpr int32_t real = 0;  // in a list of draws: randomReal(); any other n: randomInt(n)

// The values the draws give from seed, in order.
std::vector<double> drawsFrom(uint64_t seed, const std::vector<int32_t>& draws) {
  seedRandom(seed);
  std::vector<double> values;
  for (int32_t n : draws) values.push_back(n == real ? randomReal() : randomInt(n));
  return values;
}

// The level-fill draws of a 2 x 1 level with one wall record, written out: the grid's cells (columns 0..3,
// rows 0..2) column by column, each a floor texture and, on the border, a wall texture over it; then
// the wall record's texture for its cell (interior 1, 0 is cell 2, 1).
struct FillDraw {
  int32_t c, r;
  bool wall;
};
constexpr bool f = false, w = true;
const std::vector<FillDraw> fillOrder = {
    {0, 0, f}, {0, 0, w}, {0, 1, f}, {0, 1, w}, {0, 2, f}, {0, 2, w}, {1, 0, f}, {1, 0, w},
    {1, 1, f}, {1, 2, f}, {1, 2, w}, {2, 0, f}, {2, 0, w}, {2, 1, f}, {2, 2, f}, {2, 2, w},
    {3, 0, f}, {3, 0, w}, {3, 1, f}, {3, 1, w}, {3, 2, f}, {3, 2, w}, {2, 1, w},
};

class RandomOrderTest : public GameTest {
 protected:
  void openField(int32_t size) {
    LevelData level;
    level.width = level.height = size;
    applyLevel(level);
  }
};
}  // namespace

TEST_F(RandomOrderTest, RoutinesDrawInTheirWrittenOrder) {
  struct Case {
    const char* name;
    std::vector<int32_t> draws;
    // Runs the routine with the generator at the seed; d holds the values the draws give from it.
    std::function<void(const std::vector<double>& d)> runAndCheck;
  };
  const std::vector<Case> cases = {
      {"cube respawn: z, two speeds, three angles, colour, size",
       {real, real, real, 360, 360, 360, real, real},
       [](const std::vector<double>& d) {
         thePlayer.segments.assign(1, RSegment{3, 7, 8, -90});
         respawnCube(4);
         const RBackgroundCube& c = backgroundCubes[4];
         EXPECT_FLOAT_EQ(c.z, static_cast<float>(-5 - 10 * d[0]));
         EXPECT_FLOAT_EQ(c.speedX, static_cast<float>(0.004 * d[1] - 0.002));
         EXPECT_FLOAT_EQ(c.speedY, static_cast<float>(0.004 * d[2] - 0.002));
         EXPECT_EQ(c.angleX, d[3]);
         EXPECT_EQ(c.angleY, d[4]);
         EXPECT_EQ(c.angleZ, d[5]);
         EXPECT_FLOAT_EQ(c.colour.r, static_cast<float>(d[6] / 2));
         EXPECT_FLOAT_EQ(c.size, static_cast<float>(3.5 * d[7] + 2));
       }},
      {"object spawn: spin, then the mystery draw",
       {360, 3},
       [](const std::vector<double>& d) {
         spawnObject(5, 6, 2);
         const TObject& o = *fieldObjects[objectCount];
         EXPECT_EQ(o.spin, d[0]);
         EXPECT_EQ(o.mystery, d[1] == 0);
       }},
      {"random object: a cell per attempt, the first taken by the snake, then spin and mystery",
       {31, 31, 31, 31, 360, 3},
       [this](const std::vector<double>& d) {
         openField(30);
         // The head on the first candidate turns it down; the second is far enough from it.
         thePlayer.segments.assign(1, RSegment{3, static_cast<float>(d[0]), static_cast<float>(d[1]), -90});
         ASSERT_TRUE(std::abs(d[2] - d[0]) >= 4 || std::abs(d[3] - d[1]) >= 4) << "seed gives a free second cell";
         ASSERT_TRUE(d[2] > 0 && d[3] > 0) << "seed gives a second cell off the border";
         seedRandom(17);  // the field's own draws came in between
         spawnRandomObject(1);
         const TObject& o = *fieldObjects[objectCount];
         EXPECT_EQ(o.x, static_cast<int32_t>(d[2]));
         EXPECT_EQ(o.y, static_cast<int32_t>(d[3]));
         EXPECT_EQ(o.spin, d[4]);
         EXPECT_EQ(o.mystery, d[5] == 0);
       }},
      {"level fill: floor for every cell, wall for the border, column by column, then the wall records",
       std::vector<int32_t>(fillOrder.size(), 3),
       [](const std::vector<double>& d) {
         LevelData level;
         level.width = 2;
         level.height = 1;
         level.records.push_back(LevelRecord{1, 0, 1, 3});
         applyLevel(level);
         // Each cell keeps the texture of its last draw.
         int32_t expected[4][3] = {};
         for (size_t i = 0; i < fillOrder.size(); ++i)
           expected[fillOrder[i].c][fillOrder[i].r] = (fillOrder[i].wall ? 4 : 1) + static_cast<int32_t>(d[i]);
         for (int32_t c = 0; c <= 3; ++c)
           for (int32_t r = 0; r <= 2; ++r) EXPECT_EQ(fieldTextures[c][r], expected[c][r]) << c << "," << r;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> draws = c.draws;
    draws.push_back(1 << 30);  // what the generator gives after the routine
    std::vector<double> d = drawsFrom(17, draws);
    seedRandom(17);
    c.runAndCheck(d);
    EXPECT_EQ(randomInt(1 << 30), static_cast<int32_t>(d.back())) << "the routine draws exactly the written draws";
  }
}
