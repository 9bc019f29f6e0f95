/*
 * Crawls a snake whose body follows the head's past cells; a turn changes only the direction,
 * which the next step applies.
 */
#include "demosnake.h"

#include "mapfile.h"

void DemoSnake::start() {
  snakeOffset = osg::Vec2(-9.5f, -9.5f);
  snakeDirection = 3;
  snakeHeadX = 1;
  snakeHeadZ = 2;
  snakeCells.fill(cellOf(1, 2));
}

void DemoSnake::step() {
  // Copied from the tail forward, so each segment gets the cell that the one ahead held before
  // this step.
  for (int i = 9; i > 0; --i) snakeCells[i] = snakeCells[i - 1];
  if (snakeHeadZ > 17) snakeDirection -= 2;
  if (snakeHeadZ < 2) snakeDirection += 2;
  switch (snakeDirection) {
    case 1: --snakeHeadZ; break;
    case 2: ++snakeHeadX; break;
    case 3: ++snakeHeadZ; break;
    case 4: --snakeHeadX; break;
    default: break;
  }
  snakeCells[0] = cellOf(snakeHeadX, snakeHeadZ);
}

void DemoSnake::turn(bool left, bool right) {
  if (right) snakeDirection += 1;
  if (left) snakeDirection -= 1;
  if (snakeDirection > 4) snakeDirection = 1;
  if (snakeDirection < 1) snakeDirection = 4;
}
