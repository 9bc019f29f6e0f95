/*
 * Tests how objects are spawned, picked up, aged, replaced and cleared, all through the game's
 * global state. The fixture sets up a small open level with a one-segment snake, and most tests
 * then put objects on chosen cells. A call to updateObjects does the rest: 0 tests pickup without
 * ageing anything, a larger value makes objects shrink and expire. Results are read back from the
 * globals and the sound log, so tests that compare the whole log clear it after spawning.
 */
#include "objects.h"

#include "fixtures.h"
#include "global.h"
#include "modules.h"
#include "player.h"
#include "world.h"

namespace {
class ObjectsTest : public GameTest {
 protected:
  // An open 30 x 30 field, the snake's head alone at (5, 5), level 1 running.
  void SetUp() override {
    GameTest::SetUp();
    initHeadless();
    LevelData level;
    level.width = level.height = 30;
    applyLevel(level);
    thePlayer.segments.assign(1, RSegment{directionUp, 5, 5, -90});
    thePlayer.segmentSize = 0.8f;
    thePlayer.speed = 0.002f;
    introActive = menuActive = false;
    gameInProgress = true;
  }
  // Relies on spawnObject putting the new object in slot objectCount. A later pickup or expiry can
  // spawn another and move objectCount on, so tests that need this slot afterwards save its number
  // first.
  TObject& spawnAt(int32_t x, int32_t y, uint16_t kind) {
    spawnObject(x, y, kind);
    return *fieldObjects[objectCount];
  }
  int count(const std::string& sound) {
    return static_cast<int>(std::count(log.sounds.begin(), log.sounds.end(), sound));
  }
};
}  // namespace

TEST_F(ObjectsTest, OneBonusInThreeIsAMysteryButNeverATargetAndEveryBonusAnnouncesItself) {
  int mysteries = 0, targets = 0;
  for (int i = 0; i < 3000; ++i) {
    // The modulo cycles through the bonus kinds, so each gets an equal share of the random draws.
    mysteries += spawnAt(20, 20, static_cast<uint16_t>(objectScore + i % bonusKinds)).mystery;
    targets += spawnAt(21, 20, objectTarget).mystery;
  }
  // The spread of 3000 draws at 1/3 is about 26, so a margin of 100 leaves nearly four deviations.
  EXPECT_NEAR(mysteries, 1000, 100);
  EXPECT_EQ(targets, 0);
  EXPECT_EQ(count("bonus"), 3000) << "a bonus appears with a sound, a target without";
}

TEST_F(ObjectsTest, PickupScoreIsDividedByDifficultyAndRounded) {
  struct Case {
    int32_t difficulty;
    uint16_t kind;
    float before, after;
  } cases[] = {
      {3, objectTarget, 0, 8}, {3, objectTarget, 99.3f, 108}, {1, objectTarget, 0, 25},  {3, objectScore, 0, 42},
      {5, objectScore, 0, 18}, {3, objectLife, 0.5f, 9},      {2, objectTarget, 10, 24},
  };
  for (const Case& c : cases) {
    difficulty = c.difficulty;
    // Recomputed by hand because the loop sets difficulty directly. Difficulty 3 gives 9 / 10 +
    // 0.3 = 1.2, so a target adds 10 / 1.2 = 8.33. The sum is rounded, not the addition: 99.3 +
    // 8.33 = 107.63 becomes 108.
    difficultyFactor = static_cast<float>(difficulty * difficulty / 10.0 + 0.3);
    thePlayer.score = c.before;
    spawnAt(5, 5, c.kind);
    updateObjects(0);
    EXPECT_FLOAT_EQ(thePlayer.score, c.after) << "difficulty " << c.difficulty << " kind " << c.kind;
  }
}

TEST_F(ObjectsTest, EachBonusDoesItsOwnThingWithItsSoundsInOrder) {
  thePlayer.grow(3);
  thePlayer.lives = 2;
  spawnAt(5, 5, objectLife);
  // Drops the sound of the bonus appearing, leaving just those of the pickup.
  log.sounds.clear();
  updateObjects(0);
  EXPECT_EQ(thePlayer.lives, 3);
  EXPECT_EQ(log.sounds, std::vector<std::string>{"inc_lifes"});

  spawnAt(5, 5, objectCollapse);
  log.sounds.clear();
  updateObjects(0);
  EXPECT_EQ(thePlayer.segments.size(), 3u);
  EXPECT_EQ(log.sounds, std::vector<std::string>{"dec_parts"});

  spawnAt(5, 5, objectSlowMotion);
  log.sounds.clear();
  updateObjects(0);
  EXPECT_FLOAT_EQ(slowMotion, 1);
  EXPECT_EQ(log.sounds, std::vector<std::string>{"slomo"});
  EXPECT_EQ(messageText, "slo-mo");
  EXPECT_FLOAT_EQ(messageTime, 3000);

  spawnAt(5, 5, objectScore);
  log.sounds.clear();
  updateObjects(0);
  EXPECT_EQ(log.sounds, std::vector<std::string>{"score"});
}

TEST_F(ObjectsTest, ATargetPickupProgressesTheLevelAndPlacesTheNext) {
  thePlayer.grow(2);
  spawnAt(5, 5, objectTarget);
  // Saved now, since the pickup spawns the next target and objectCount then points at that one.
  int32_t slot = objectCount;
  log.sounds.clear();
  updateObjects(0);
  EXPECT_FALSE(objectAlive[slot]);
  EXPECT_EQ(thePlayer.targetsCollected, 1);
  EXPECT_FLOAT_EQ(thePlayer.speed, 0.0022f);
  EXPECT_EQ(thePlayer.segments.size(), 5u);
  EXPECT_EQ(objectCount, slot + 1) << "the next target";
  EXPECT_TRUE(fieldObjects[objectCount]->isTarget);
  EXPECT_EQ(log.sounds, std::vector<std::string>{"progress"});
  EXPECT_EQ(messageText, "target");
}

TEST_F(ObjectsTest, AnySegmentPicksUpAndTheReachShrinksWithAge) {
  thePlayer.segments.resize(10, RSegment{directionUp, 5, 5, -90});
  // The tail alone is near the object; the head stays at (5, 5), so a check of the head only would
  // fail here.
  thePlayer.segments.back() = RSegment{directionUp, 15.f, 15.85f, -90};
  spawnAt(15, 15, objectTarget);
  updateObjects(0);
  EXPECT_EQ(thePlayer.targetsCollected, 1) << "the tail, 0.85 away, is within (1 + 0.8) / 2";

  clearObjects();
  thePlayer.segments.assign(1, RSegment{directionUp, 15.f, 15.85f, -90});
  spawnAt(15, 15, objectScore);
  // Leaves 1250 of 20000 life. Ageing has to come before the reach test within the call: at full
  // size the reach of 0.9 would still take the object.
  updateObjects(20000 - 20000 * 0.0625f);  // scale (1/16)^(1/4) = 0.5: reach 0.65
  EXPECT_TRUE(objectAlive[objectCount]) << "0.85 is out of reach now";
}

TEST_F(ObjectsTest, ExpiredObjectsGoAndAnExpiredTargetIsReplaced) {
  spawnAt(20, 20, objectScore);
  int32_t bonus = objectCount;
  spawnAt(22, 22, objectTarget);
  int32_t target = objectCount;
  log.sounds.clear();
  updateObjects(20000);
  EXPECT_TRUE(objectAlive[bonus]) << "life 0 is not yet below 0";
  updateObjects(1);
  EXPECT_FALSE(objectAlive[bonus]);
  EXPECT_FALSE(objectAlive[target]);
  EXPECT_EQ(thePlayer.targetsCollected, 0);
  // The bonus expires silently; the one sound goes with the target's replacement, though nothing
  // was collected.
  EXPECT_EQ(log.sounds, std::vector<std::string>{"progress"});
  EXPECT_TRUE(objectAlive[objectCount]);
  EXPECT_TRUE(fieldObjects[objectCount]->isTarget);
  EXPECT_FLOAT_EQ(fieldObjects[objectCount]->life, 20000) << "spawned during the pass, aged next frame";
}

TEST_F(ObjectsTest, FreeCellsKeepFourCellsFromTheSnakeOnSomeAxis) {
  struct Case {
    float sx, sy;
    bool free;
  } cases[] = {{16.1f, 16.1f, false}, {16, 16, true},    {20, 16.1f, false},
               {20, 16, true},        {12.5f, 20, true}, {20, 20, false}};
  // A cell is refused when both axis distances are under 4: (16.1, 16.1) is 3.9 away on both,
  // while (20, 16) is exactly 4 away on y and passes.
  for (const Case& c : cases) {
    thePlayer.segments.assign(1, RSegment{directionUp, c.sx, c.sy, -90});
    EXPECT_EQ(isFreeCell(20, 20), c.free) << c.sx << "," << c.sy;
  }
  thePlayer.segments.assign(1, RSegment{directionUp, 5, 5, -90});
  // The rows of fieldCells run opposite to y, hence fieldMaxY - 10 for the cell at y = 10.
  fieldCells[10][fieldMaxY - 10] = 2;
  EXPECT_FALSE(isFreeCell(10, 10)) << "no objects on kind 2 floor";
  EXPECT_FALSE(isFreeCell(0, 10)) << "nor on walls";
  spawnAt(12, 12, objectScore);
  EXPECT_FALSE(isFreeCell(12, 12));
}

TEST_F(ObjectsTest, OnAFullFieldTheLastCandidateIsTakenAnyway) {
  // With no free cell left, the random search must give up after some tries instead of looping
  // forever.
  for (int32_t x = 0; x <= fieldMaxX; ++x)
    for (int32_t y = 0; y <= fieldMaxY; ++y) fieldCells[x][y] = 1;
  spawnRandomObject(objectTarget);
  EXPECT_EQ(objectCount, 1);
  EXPECT_TRUE(fieldObjects[1]->isTarget);
}

TEST_F(ObjectsTest, ClearingRemovesEverythingButTheArrowKeepsItsTarget) {
  spawnAt(20, 21, objectTarget);
  spawnAt(22, 22, objectLife);
  clearObjects();
  EXPECT_EQ(objectCount, 0);
  // Slot 0 stays as a filler, so the first object spawned gets slot 1.
  EXPECT_EQ(fieldObjects.size(), 1u);
  EXPECT_EQ(currentTarget.x, 20);
  EXPECT_EQ(currentTarget.y, 21);
  clearObjects();
  EXPECT_EQ(objectCount, 0);
}

TEST_F(ObjectsTest, SlotsAreNeverReusedWithinALevel) {
  spawnAt(5, 5, objectScore);
  updateObjects(0);  // picked up
  spawnAt(20, 20, objectScore);
  EXPECT_EQ(objectCount, 2);
  EXPECT_FALSE(objectAlive[1]);
  EXPECT_TRUE(objectAlive[2]);
}

TEST_F(ObjectsTest, TheLastTargetWinsTheLevelAndTheNextTargetStillAppears) {
  // One short of level 1's goal, so a single pickup completes it.
  thePlayer.targetsCollected = levelTargets[1] - 1;
  spawnAt(5, 5, objectTarget);
  updateObjects(0);
  EXPECT_TRUE(levelPassed[1]);
  EXPECT_TRUE(introActive);
  EXPECT_TRUE(fieldObjects[objectCount]->isTarget);
}
