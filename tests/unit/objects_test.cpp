/*
 * Puts objects on the field of a running level and checks what picking them up, ageing them and
 * clearing them do to the score, the snake, the sounds and the messages. A test places an object
 * on the snake's head at (5, 5) or well away from it, then calls updateObjects with a frame time,
 * where 0 gives a pass without ageing. The state lives in globals that the fixture sets before
 * each test. Sounds gather in one log, so a test clears it after spawning and before the call
 * whose sounds it compares.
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
    // The fields are direction, x, y and yaw; direction 3 with yaw -90 is a segment heading up.
    thePlayer.segments.assign(1, RSegment{3, 5, 5, -90});
    thePlayer.segmentSize = 0.8f;
    thePlayer.speed = 0.002f;
    introActive = menuActive = false;
    gameInProgress = true;
  }
  // A spawn takes the next slot and raises objectCount to it, so indexing with objectCount
  // straight afterwards gives the new object. Numbering starts at 1; entry 0 holds no spawned
  // object.
  TObject& spawnAt(int32_t x, int32_t y, uint16_t kind) {
    spawnObject(x, y, kind);
    return *fieldObjects[objectCount];
  }
  int count(const std::string& sound) { return static_cast<int>(std::count(log.sounds.begin(), log.sounds.end(), sound)); }
};
}  // namespace

TEST_F(ObjectsTest, SpawnGivesEachKindItsValues) {
  struct Case {
    uint16_t kind;
    const char* label;
    int32_t score, life, length;
    float slowMotion;
    bool target;
    uint16_t model;
  } cases[] = {
      {0, "target", 10, 0, 0, 0, true, 5},   {1, "score", 50, 0, 0, 0, false, 6},
      {2, "lifes", 10, 1, 0, 0, false, 7},   {3, "collapse", 10, 0, -1, 0, false, 9},
      {4, "slo-mo", 10, 0, 0, 1, false, 8},
  };
  for (const Case& c : cases) {
    TObject& o = spawnAt(20, 20, c.kind);
    EXPECT_EQ(o.label, c.label);
    EXPECT_EQ(o.scoreValue, c.score) << c.label;
    EXPECT_EQ(o.lifeBonus, c.life) << c.label;
    EXPECT_EQ(o.lengthChange, c.length) << c.label;
    EXPECT_FLOAT_EQ(o.slowMotionValue, c.slowMotion) << c.label;
    EXPECT_EQ(o.isTarget, c.target) << c.label;
    EXPECT_FLOAT_EQ(o.life, 20000);
    EXPECT_FLOAT_EQ(o.scale, 1);
    EXPECT_EQ(o.slot, objectCount);
    // Whether a bonus is a mystery is drawn at random, so both outcomes are accepted: a mystery
    // shows model 10 in place of its kind's own.
    if (!o.mystery) EXPECT_EQ(objectModel(o), c.model) << c.label;
    else EXPECT_EQ(objectModel(o), 10);
  }
  EXPECT_EQ(count("bonus"), 4) << "every kind but the target announces itself";
  EXPECT_EQ(currentTarget.x, 20);
}

TEST_F(ObjectsTest, OneBonusInThreeIsAMysteryButNeverATarget) {
  int mysteries = 0, targets = 0;
  for (int i = 0; i < 3000; ++i) {
    // 1 + i % 4 runs through the bonus kinds 1 to 4 and leaves out the target, kind 0. One in
    // three of 3000 gives 1000, and the standard deviation is about 26, so a margin of 100 leaves
    // room for chance.
    mysteries += spawnAt(20, 20, 1 + i % 4).mystery;
    targets += spawnAt(21, 20, 0).mystery;
  }
  EXPECT_NEAR(mysteries, 1000, 100);
  EXPECT_EQ(targets, 0);
}

TEST_F(ObjectsTest, PickupScoreIsDividedByDifficultyAndRounded) {
  struct Case {
    int32_t difficulty;
    uint16_t kind;
    float before, after;
  } cases[] = {
      {3, 0, 0, 8},    {3, 0, 99.3f, 108}, {1, 0, 0, 25},    {3, 1, 0, 42},
      {5, 1, 0, 18},   {3, 2, 0.5f, 9},    {2, 0, 10, 24},
  };
  for (const Case& c : cases) {
    difficulty = c.difficulty;
    // Difficulty 3 gives 9 / 10 + 0.3 = 1.2, so a target's 10 points become 8.33. The sum is
    // rounded, not the share: 99.3 + 8.33 = 107.63 gives 108, while adding a rounded 8 would end
    // at 107.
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
  spawnAt(5, 5, 2);
  // The spawn has already logged "bonus", so the log is emptied here to leave just the pickup's
  // sounds.
  log.sounds.clear();
  updateObjects(0);
  EXPECT_EQ(thePlayer.lives, 3);
  EXPECT_EQ(log.sounds, std::vector<std::string>{"inc_lifes"});

  spawnAt(5, 5, 3);
  log.sounds.clear();
  updateObjects(0);
  // Head plus three grown segments makes four, and the collapse bonus takes one away.
  EXPECT_EQ(thePlayer.segments.size(), 3u);
  EXPECT_EQ(log.sounds, std::vector<std::string>{"dec_parts"});

  spawnAt(5, 5, 4);
  log.sounds.clear();
  updateObjects(0);
  EXPECT_FLOAT_EQ(slowMotion, 1);
  EXPECT_EQ(log.sounds, std::vector<std::string>{"slomo"});
  EXPECT_EQ(messageText, "slo-mo");
  EXPECT_FLOAT_EQ(messageTime, 3000);

  spawnAt(5, 5, 1);
  log.sounds.clear();
  updateObjects(0);
  EXPECT_EQ(log.sounds, std::vector<std::string>{"score"});
}

TEST_F(ObjectsTest, ATargetPickupProgressesTheLevelAndPlacesTheNext) {
  thePlayer.grow(2);
  spawnAt(5, 5, 0);
  // The pickup spawns the next target and moves objectCount on, so the slot of the collected one
  // has to be kept beforehand.
  int32_t slot = objectCount;
  log.sounds.clear();
  updateObjects(0);
  EXPECT_FALSE(objectAlive[slot]);
  EXPECT_EQ(thePlayer.targetsCollected, 1);
  EXPECT_FLOAT_EQ(thePlayer.speed, 0.0022f);
  // The snake had three segments, and a target adds two.
  EXPECT_EQ(thePlayer.segments.size(), 5u);
  EXPECT_EQ(objectCount, slot + 1) << "the next target";
  EXPECT_TRUE(fieldObjects[objectCount]->isTarget);
  EXPECT_EQ(log.sounds, std::vector<std::string>{"progress"});
  EXPECT_EQ(messageText, "target");
}

TEST_F(ObjectsTest, AnySegmentPicksUpAndTheReachShrinksWithAge) {
  thePlayer.segments.resize(10, RSegment{3, 5, 5, -90});
  // Only the tail is near the object; the other nine segments stay at (5, 5), so a check of the
  // head alone would miss this pickup.
  thePlayer.segments.back() = RSegment{3, 15.f, 15.85f, -90};
  spawnAt(15, 15, 0);
  updateObjects(0);
  EXPECT_EQ(thePlayer.targetsCollected, 1) << "the tail, 0.85 away, is within (1 + 0.8) / 2";

  clearObjects();
  thePlayer.segments.assign(1, RSegment{3, 15.f, 15.85f, -90});
  spawnAt(15, 15, 1);
  // The pass must age and rescale the object before it tests the distance: at the old scale of 1
  // the reach would be 0.9 and the bonus would be taken.
  updateObjects(20000 - 20000 * 0.0625f);  // scale (1/16)^(1/4) = 0.5: reach 0.65
  EXPECT_TRUE(objectAlive[objectCount]) << "0.85 is out of reach now";
}

TEST_F(ObjectsTest, ExpiredObjectsGoAndAnExpiredTargetIsReplaced) {
  spawnAt(20, 20, 1);
  int32_t bonus = objectCount;
  spawnAt(22, 22, 0);
  int32_t target = objectCount;
  log.sounds.clear();
  updateObjects(20000);
  EXPECT_TRUE(objectAlive[bonus]) << "life 0 is not yet below 0";
  // Both objects drop to -1 in this pass. The bonus just goes, while the target in slot 2 brings a
  // new one in slot 3.
  updateObjects(1);
  EXPECT_FALSE(objectAlive[bonus]);
  EXPECT_FALSE(objectAlive[target]);
  EXPECT_EQ(thePlayer.targetsCollected, 0);
  // Nothing was collected, yet "progress" sounds, so it accompanies the replacement of a target
  // and not just a pickup. The bonus expires silently.
  EXPECT_EQ(log.sounds, std::vector<std::string>{"progress"});
  EXPECT_TRUE(objectAlive[objectCount]);
  EXPECT_TRUE(fieldObjects[objectCount]->isTarget);
  EXPECT_FLOAT_EQ(fieldObjects[objectCount]->life, 20000) << "spawned during the pass, aged next frame";
}

TEST_F(ObjectsTest, FreeCellsKeepFourCellsFromTheSnakeOnSomeAxis) {
  // A cell is free when the segment is at least 4 away in x or in y. From (20, 20), a segment at
  // (16.1, 16.1) is 3.9 away on both axes and blocks it; at (20, 16) the y distance of exactly 4
  // is enough.
  struct Case {
    float sx, sy;
    bool free;
  } cases[] = {{16.1f, 16.1f, false}, {16, 16, true}, {20, 16.1f, false}, {20, 16, true}, {12.5f, 20, true}, {20, 20, false}};
  for (const Case& c : cases) {
    thePlayer.segments.assign(1, RSegment{3, c.sx, c.sy, -90});
    EXPECT_EQ(isFreeCell(20, 20), c.free) << c.sx << "," << c.sy;
  }
  thePlayer.segments.assign(1, RSegment{3, 5, 5, -90});
  // Rows count down from the top while world y counts up, hence fieldMaxY - 10 for y 10.
  fieldCells[10][fieldMaxY - 10] = 2;
  EXPECT_FALSE(isFreeCell(10, 10)) << "no objects on kind 2 floor";
  EXPECT_FALSE(isFreeCell(0, 10)) << "nor on walls";
  spawnAt(12, 12, 1);
  EXPECT_FALSE(isFreeCell(12, 12));
}

TEST_F(ObjectsTest, OnAFullFieldTheLastCandidateIsTakenAnyway) {
  for (int32_t x = 0; x <= fieldMaxX; ++x)
    for (int32_t y = 0; y <= fieldMaxY; ++y) fieldCells[x][y] = 1;
  // With no free cell anywhere the search still has to end, and it must place the target, since
  // the level can't progress without one.
  spawnRandomObject(0);
  EXPECT_EQ(objectCount, 1);
  EXPECT_TRUE(fieldObjects[1]->isTarget);
}

TEST_F(ObjectsTest, ClearingRemovesEverythingButTheArrowKeepsItsTarget) {
  spawnAt(20, 21, 0);
  spawnAt(22, 22, 2);
  clearObjects();
  EXPECT_EQ(objectCount, 0);
  // The one entry left is the unused slot 0, which keeps the next spawn at slot 1.
  EXPECT_EQ(fieldObjects.size(), 1u);
  EXPECT_EQ(currentTarget.x, 20);
  EXPECT_EQ(currentTarget.y, 21);
  clearObjects();
  EXPECT_EQ(objectCount, 0);
}

TEST_F(ObjectsTest, SlotsAreNeverReusedWithinALevel) {
  spawnAt(5, 5, 1);
  updateObjects(0);  // picked up
  spawnAt(20, 20, 1);
  EXPECT_EQ(objectCount, 2);
  // A collected object keeps its slot and is only marked dead, so slot numbers held elsewhere
  // don't come to mean another object.
  EXPECT_FALSE(objectAlive[1]);
  EXPECT_TRUE(objectAlive[2]);
}

TEST_F(ObjectsTest, TheLastTargetWinsTheLevelAndTheNextTargetStillAppears) {
  // One short of the level's goal, so a single pickup wins it.
  thePlayer.targetsCollected = levelTargets[1] - 1;
  spawnAt(5, 5, 0);
  updateObjects(0);
  EXPECT_TRUE(levelPassed[1]);
  EXPECT_TRUE(introActive);
  EXPECT_TRUE(fieldObjects[objectCount]->isTarget);
}
