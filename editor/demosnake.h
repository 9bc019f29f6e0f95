// The demo snake that crawls over the board: its cells, head, direction and offset. The board scene
// owns it and draws its segments where it says.
#pragma once

#include <osg/Vec2>

#include <array>
#include <cstdint>

class DemoSnake {
 public:
  // Coiled in the cell (1, 2), heading for row + 1.
  void start();
  // One cell on, turning back at the board's near and far rows.
  void step();
  // Turns with the held arrow keys, wrapping round the four directions.
  void turn(bool left, bool right);

  // Cells of the ten segments, head first.
  std::array<int32_t, 10> snakeCells{};
  // The head's column and row.
  int32_t snakeHeadX = 0, snakeHeadZ = 0;
  // 1 row - 1, 2 column + 1, 3 row + 1, 4 column - 1; other values: no move.
  int32_t snakeDirection = 0;
  // Added to a segment's column and row to place it on the board.
  osg::Vec2 snakeOffset;
};
