// A test main for the editor's pieces tested without an application made here (a test may make its own):
// they run in the editor tests' locale all the same.
#include "testlocale.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  runInLocale(testLocale);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
