#pragma once
// matrix: the 4 x 4 matrices the game works out on its own, in GL's layout and with GL's own arithmetic.

#include <array>

// The pi GLU and GL turn degrees into radians with.
constexpr double matrixPi = 3.14159265358979323846;

// A 4 x 4 matrix as GL keeps one, column after column.
using RMatrix = std::array<float, 16>;

// a times b, each element summed in the order GL's own matrix stack sums it, so a product worked out here
// is the one GL would hold to the bit.
inline RMatrix operator*(const RMatrix& a, const RMatrix& b) {
  RMatrix product{};
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k) product[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
  return product;
}

inline RMatrix identityMatrix() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

inline RMatrix translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }
