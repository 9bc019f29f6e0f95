/*
 * Puts the snake into exact positions through the global thePlayer, runs update for chosen frame
 * times and checks what changed: movement, wall and body hits, turning, growth, arrow, trail and
 * lives. Most tests lay an empty field with openField and place segments, walls or a target by
 * hand; the others start a level through key presses. Head, body and lives live in shared globals,
 * so a loop over cases lays the field again for each case and only then sets its own values.
 */
#include "player.h"

#include <cmath>

#include "fixtures.h"
#include "global.h"
#include "modules.h"
#include "objects.h"
#include "world.h"

namespace {
class PlayerTest : public GameTest {
 protected:
  // An open 20 x 20 field with the snake's head at world (x, y), moving up, and no body.
  void openField(float x = 10, float y = 10) {
    initHeadless();
    LevelData level;
    level.width = level.height = 20;
    applyLevel(level);
    // The fields are direction, x, y and yaw. Directions are 1 left, 2 right, 3 up and 4 down,
    // with the yaws 0, 180, -90 and 90; the tables below rely on these pairs.
    thePlayer.segments.assign(1, RSegment{3, x, y, -90});
    thePlayer.speed = 0.002f;
    thePlayer.segmentSize = 0.8f;
  }
  RSegment& head() { return thePlayer.segments[0]; }
};
}  // namespace

TEST_F(PlayerTest, TheHeadMovesBySpeedTimesFrameTime) {
  openField();
  thePlayer.update(16.7f);
  // Speed is in world units per millisecond: 0.002 * 16.7 = 0.0334. Up adds to y, so the head goes
  // from 10 to 10.0334 while x stays.
  EXPECT_NEAR(thePlayer.step, 0.0334, 1e-4);
  EXPECT_NEAR(head().y, 10.0334, 1e-4);
  EXPECT_FLOAT_EQ(head().x, 10);
  EXPECT_FLOAT_EQ(thePlayer.segmentSize, 0.8f);
  EXPECT_FLOAT_EQ(thePlayer.turnTime, 16.7f);
}

TEST_F(PlayerTest, TheWallProbeCoversTheHeadsSquare) {
  // The top wall is row 0, world y 21; the head's square reaches 0.4 above its centre.
  struct Case {
    // The probe point is y + 0.4, rounded to a cell: 20.09 gives 20.49 and stays in cell 20, 20.11
    // gives 20.51 and lands in the wall's cell 21.
    float y;
    bool hit;
  } cases[] = {{20.0f, false}, {20.09f, false}, {20.11f, true}, {20.5f, true}};
  for (const Case& c : cases) {
    openField(10, c.y);
    thePlayer.lives = 3;
    currentLevel = 1;
    // A hit restarts the shipped level; each case lays its own field again.
    thePlayer.update(0);
    EXPECT_EQ(thePlayer.lives, c.hit ? 2 : 3) << c.y;
  }
}

TEST_F(PlayerTest, AProbePointOnACellEdgeGoesToTheEvenCell) {
  // Head at x 2.1: probe x 2.5 rounds to 2 (even), so a wall in column 3 is not touched.
  openField(2.1f, 10);
  // Rows count down from the top while world y counts up, so world y 10 is row 21 - 10 = 11 here.
  fieldCells[3][fieldMaxY - 10] = 1;
  thePlayer.lives = 3;
  thePlayer.update(0);
  EXPECT_EQ(thePlayer.lives, 3);
  // At x 2.9 the probe 3.3 lies in column 3.
  openField(2.9f, 10);
  fieldCells[3][fieldMaxY - 10] = 1;
  thePlayer.lives = 3;
  thePlayer.update(0);
  EXPECT_EQ(thePlayer.lives, 2);
}

TEST_F(PlayerTest, TheBodyProbeSparesTheNeckAndAnythingAtSevenTenthsOfASegment) {
  struct Case {
    size_t index;
    // The limit is 0.7 * 0.8 = 0.56: a segment 0.57 away is spared, one 0.5 away is hit. Index 1,
    // the neck, is spared even at distance 0.
    float distance;
    bool hit;
  } cases[] = {{1, 0.0f, false}, {2, 0.57f, false}, {2, 0.5f, true}, {5, 0.3f, true}};
  for (const Case& c : cases) {
    openField();
    thePlayer.lives = 3;
    // The whole body is parked five units below the head, so only the segment placed next can
    // cause a hit.
    thePlayer.segments.resize(6, RSegment{3, 10, 5, -90});
    thePlayer.segments[c.index] = RSegment{3, 10 - c.distance, 10, -90};
    thePlayer.update(0);
    EXPECT_EQ(thePlayer.lives, c.hit ? 2 : 3) << c.index << " at " << c.distance;
  }
}

TEST_F(PlayerTest, ALevelWithoutStartLosesTheGameOnTheThirdFrame) {
  initHeadless();
  writeFile("levels/intro.lvl", "5\r\n5\r\n");
  key(13);
  key(13);
  ASSERT_TRUE(gameInProgress);
  playFrames(1, 16);
  EXPECT_EQ(thePlayer.lives, 2);
  playFrames(1, 16);
  EXPECT_EQ(thePlayer.lives, 1);
  EXPECT_FALSE(introActive);
  // The third loss takes the last life, so the game returns to the intro instead of restarting the
  // level.
  playFrames(1, 16);
  EXPECT_TRUE(introActive);
  EXPECT_FALSE(gameInProgress);
}

TEST_F(PlayerTest, FollowersTurnOnceTheyLieOffTheLineAndThenAlign) {
  openField(10, 10);
  thePlayer.grow(3);  // body below the head, 0.4 apart
  ASSERT_EQ(thePlayer.segments.size(), 4u);
  EXPECT_FLOAT_EQ(thePlayer.segments[3].y, 8.8f);
  head().direction = 2;  // turn right
  head().yaw = 180;
  // Each frame moves 0.002 * 10 = 0.02, so 200 frames carry the head 4 units, to x 14. That is
  // well past the 1.2 units the last follower needs to reach the corner, and still short of the
  // right wall.
  for (int frame = 0; frame < 200; ++frame) thePlayer.update(10);
  for (const RSegment& s : thePlayer.segments) {
    EXPECT_EQ(s.direction, 2);
    EXPECT_FLOAT_EQ(s.y, head().y) << "every follower is back on the head's line";
    EXPECT_FLOAT_EQ(s.yaw, 180);
  }
  for (size_t k = 1; k < 4; ++k) {
    // A follower turns in the first frame in which the segment ahead is more than 0.48 off its
    // line, so the gap overshoots 0.48 by no more than one step.
    float gap = thePlayer.segments[k - 1].x - thePlayer.segments[k].x;
    EXPECT_GT(gap, 0.48f) << k;
    EXPECT_LE(gap, 0.48f + 0.02f + 1e-5f) << "0.48 plus at most one frame's step, segment " << k;
  }
}

TEST_F(PlayerTest, ATurningFollowerTakesTheYawOfTheSegmentAheadNotTheTables) {
  // A zig-zag: the head has turned again before the follower reached the first corner, so the follower
  // turns onto the first corner's direction with the head's present yaw.
  struct Case {
    const char* name;
    // In the first case the segment ahead is 10.6 - 10 = 0.6 above a follower heading right. That
    // exceeds 0.48, so the follower turns up (3) but takes the yaw 180 of the segment ahead, not
    // the -90 that belongs to up.
    RSegment ahead, follower;
    uint16_t direction;  // the follower's after one frame
    float yaw;
  } cases[] = {
      {"right, then up under a head gone right again", {2, 10, 10.6f, 180}, {2, 9.6f, 10, 180}, 3, 180},
      {"up, then right beside a head gone up again", {3, 10.6f, 10, -90}, {3, 10, 9.6f, -90}, 2, -90},
      {"left, then down under a head gone left again", {1, 10, 9.4f, 0}, {1, 10.4f, 10, 0}, 4, 0},
      {"down, then left beside a head gone right", {2, 9.4f, 10, 180}, {4, 10, 10.4f, 90}, 1, 180},
      {"a turn onto the head's own way shows the table's yaw", {3, 10.6f, 10, -90}, {2, 10, 9.4f, 180}, 3, -90},
      {"within 0.48 of the line no turn, the own yaw kept", {3, 10.45f, 10, -90}, {3, 10, 9.6f, 90}, 3, 90},
  };
  for (const Case& c : cases) {
    openField();
    // With no speed the segments stay where the table puts them, and the frame shows the turning
    // decision alone.
    thePlayer.speed = 0;
    thePlayer.segments = {c.ahead, c.follower};
    thePlayer.update(10);
    EXPECT_EQ(thePlayer.segments[1].direction, c.direction) << c.name;
    EXPECT_FLOAT_EQ(thePlayer.segments[1].yaw, c.yaw) << c.name;
  }
}

TEST_F(PlayerTest, GrowAndShrink) {
  struct Case {
    const char* name;
    size_t before;
    int32_t n;
    size_t after;
    // A negative n sounds once per call, however many segments go, and even when only the head is
    // left and nothing can be removed.
    int decParts;
  } cases[] = {
      {"grow two", 1, 2, 3, 0},
      {"nothing", 3, 0, 3, 0},
      {"head alone stays", 1, -1, 1, 1},
      {"head and one", 2, -1, 1, 1},
      {"too many keeps head", 4, -10, 1, 1},
      {"one of five", 5, -1, 4, 1},
  };
  for (const Case& c : cases) {
    openField();
    // The log gathers sounds across cases, and laying the field may add its own, so it is emptied
    // just before the call under test.
    log.sounds.clear();
    thePlayer.segments.resize(c.before, RSegment{3, 10, 10, -90});
    thePlayer.grow(c.n);
    EXPECT_EQ(thePlayer.segments.size(), c.after) << c.name;
    EXPECT_EQ(std::count(log.sounds.begin(), log.sounds.end(), "dec_parts"), c.decParts) << c.name;
  }
}

TEST_F(PlayerTest, NewSegmentsTrailTheTailAgainstItsDirection) {
  struct Case {
    uint16_t direction;
    // Offset of each new segment from the one before it, opposite to the direction of travel; the
    // second new one therefore lies at twice this distance from the head.
    float dx, dy, yaw;
  } cases[] = {{1, 0.4f, 0, 0}, {2, -0.4f, 0, 180}, {3, 0, -0.4f, -90}, {4, 0, 0.4f, 90}};
  for (const Case& c : cases) {
    openField();
    head().direction = c.direction;
    thePlayer.grow(2);
    EXPECT_FLOAT_EQ(thePlayer.segments[2].x, 10 + 2 * c.dx);
    EXPECT_FLOAT_EQ(thePlayer.segments[2].y, 10 + 2 * c.dy);
    EXPECT_FLOAT_EQ(thePlayer.segments[1].yaw, c.yaw);
    EXPECT_EQ(thePlayer.segments[1].direction, c.direction);
  }
}

TEST_F(PlayerTest, TheFirstStartAfterAResetSpacesTheBodyWider) {
  initHeadless();
  key(13);
  key(13);
  ASSERT_TRUE(gameInProgress);
  // A reference, not a copy, so the checks after the restart below read the new positions.
  const auto& s = thePlayer.segments;
  ASSERT_EQ(s.size(), 3u);
  EXPECT_NEAR(s[0].y - s[1].y, 0.65, 1e-5);
  EXPECT_NEAR(s[0].y - s[2].y, 1.3, 1e-5);
  playFrames(1, 16);
  startLevel();  // a restart after the first update
  EXPECT_NEAR(s[0].y - s[1].y, 0.4, 1e-5);
}

TEST_F(PlayerTest, TheArrowPointsAtTheTargetClockwiseFromUp) {
  struct Case {
    int32_t tx, ty;
    // The angles fit 90 - atan2(dy, dx) in degrees, which runs from -90 up to 270: a target down
    // and left gives 90 + 135 = 225, not -135.
    float angle;
  } cases[] = {{10, 15, 0}, {15, 10, 90}, {10, 5, 180}, {5, 10, -90}, {15, 15, 45}, {5, 5, 225}};
  for (const Case& c : cases) {
    openField();
    currentTarget = RCell{c.tx, c.ty};
    thePlayer.update(0);
    EXPECT_NEAR(thePlayer.arrowAngle, c.angle, 1e-3) << c.tx << "," << c.ty;
  }
}

TEST_F(PlayerTest, OnTheTargetsCentreTheArrowKeepsItsBearing) {
  openField();
  currentTarget = RCell{15, 10};
  thePlayer.update(0);
  currentTarget = RCell{10, 10};
  thePlayer.update(0);
  EXPECT_FLOAT_EQ(thePlayer.arrowAngle, 90);
}

TEST_F(PlayerTest, ThePulseAndTheTrailFollowTheClock) {
  openField();
  // About 706.9 ms, which brings time / 450 to pi / 2, where a sine peaks.
  thePlayer.update(450 * 3.14159265f / 2);
  EXPECT_NEAR(thePlayer.lightPulse, 1.18, 1e-4);
  EXPECT_NEAR(thePlayer.trail.origin.x, -0.002 / 0.102, 1e-6);
  EXPECT_FLOAT_EQ(thePlayer.trail.origin.z, -0.5f);
}

TEST_F(PlayerTest, WithoutParticlesTheTrailDrawsNoRandomNumbers) {
  openField();
  particlesEnabled = false;
  seedRandom(5);
  thePlayer.update(500);
  // Any draw made during update would shift the sequence, and this value would differ from the
  // first one drawn after the same seed.
  int32_t next = randomInt(1 << 30);
  seedRandom(5);
  EXPECT_EQ(randomInt(1 << 30), next);
}

TEST_F(PlayerTest, LosingALifeRestartsTheLevelOrEndsTheGame) {
  initHeadless();
  key(13);
  key(13);
  thePlayer.targetsCollected = 5;
  thePlayer.loseLife(1);
  EXPECT_EQ(thePlayer.lives, 2);
  EXPECT_EQ(thePlayer.targetsCollected, 0) << "the level restarted";
  EXPECT_TRUE(gameInProgress);
  // "dec_lifes" is at once followed by the restart's "progress"
  ASSERT_GE(log.sounds.size(), 2u);
  EXPECT_EQ(log.sounds[log.sounds.size() - 2], "dec_lifes");
  EXPECT_EQ(log.sounds.back(), "progress");
  // Taking two from the two lives left reaches zero, which ends the game and resets the progress,
  // so lives reads 3 again rather than 0.
  thePlayer.loseLife(2);
  EXPECT_TRUE(introActive);
  EXPECT_FALSE(gameInProgress);
  EXPECT_EQ(thePlayer.lives, 3) << "progress reset";
}
