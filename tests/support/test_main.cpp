// Runs the tests with a real OpenGL context current (SDL's offscreen driver on Mesa), so code that
// issues GL calls runs as it does in the game.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/glwindow.h"

int main(int argc, char** argv) {
  // A death test's child starts afresh rather than as a fork of a process whose threads may hold locks.
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  if (!startGLVideo("test") || !openGLWindow("test", 1024, 768).context) return 1;
  testGLContext = true;
  // The context stays until the process ends: unloading the GL driver first would turn its own
  // bookkeeping into leak reports from a module that is no longer there.
  return RUN_ALL_TESTS();
}
