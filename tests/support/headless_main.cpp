// Runs the tests with no video and no GL context at all, as the headless runs play (no_gl.cpp beside it).
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
