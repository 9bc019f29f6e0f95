#include "world.h"

#include "fixtures.h"
#include "global.h"

class WorldTest : public GameTest {};

TEST_F(WorldTest, SmallLevelHasBorderAndStart) {
  LevelData level;
  LevelError error;
  ASSERT_TRUE(parseLevel("3\r\n2\r\n0\r\n0\r\n-1\r\n2\r\n1\r\n1\r\n", level, error));
  RStartPosition start = applyLevel(level);
  EXPECT_EQ(fieldMaxX, 4);
  EXPECT_EQ(fieldMaxY, 3);
  EXPECT_FLOAT_EQ(start.x, 1);
  EXPECT_FLOAT_EQ(start.y, 2);
}
