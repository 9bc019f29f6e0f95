// A test main for the editor's pieces that make texts: they are made in the language the program would
// choose from the tests' locale, as in the editor itself.
#include "language.h"
#include "testlocale.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  runInLocale(testLocale);
  QCoreApplication app(argc, argv);
  installEditorLanguage(app);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
