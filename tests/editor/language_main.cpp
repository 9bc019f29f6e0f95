// A test main for the editor's pieces that make texts: they are made in the language the program would
// choose from the test's locale, as in the editor itself.
#include "language.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  installEditorLanguage(app);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
