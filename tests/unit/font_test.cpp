#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures.h"
#include "font.h"
#include "global.h"

namespace {

struct Box {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;  // screen pixels, y downwards, inclusive
  bool empty() const { return right < 0; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// Text drawn white on black under the HUD's projection, measured by the pixels it lit.
class Fonts : public GameTest {
 protected:
  static void SetUpTestSuite() {
    shippedRules = fontRulesFile;
    fontRulesFile = std::string(VORLIX_SOURCE_DIR) + "/tools/assetgen/fonts.conf";
    createFonts("impact", 30, 22);
  }
  // Later tests read the rules where the game does (a pipe there must still stop the reader).
  static void TearDownTestSuite() { fontRulesFile = shippedRules; }
  static inline std::string shippedRules;
  void SetUp() override {
    GameTest::SetUp();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, screenWidth, screenHeight);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
  }
  void TearDown() override {
    glPopAttrib();
    GameTest::TearDown();
  }

  Box draw(int x, int y, const std::string& text, int size) {
    glClear(GL_COLOR_BUFFER_BIT);
    beginOrtho();
    glColor4f(1, 1, 1, 1);
    printAt(x, y, text, size);
    endOrtho();
    const int w = 600, h = 200;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    glReadPixels(0, screenHeight - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    Box box;
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col)
        if (pixels[(static_cast<size_t>(row) * w + col) * 4] > 128) {
          int sy = h - 1 - row;
          box.left = std::min(box.left, col);
          box.right = std::max(box.right, col);
          box.top = std::min(box.top, sy);
          box.bottom = std::max(box.bottom, sy);
        }
    return box;
  }
};

TEST_F(Fonts, ImpactFindsACondensedBoldFace) {
  // The game names its rules relative to the working directory, as here.
  std::ifstream rules(std::string(VORLIX_SOURCE_DIR) + "/tools/assetgen/fonts.conf");
  writeFile("fonts/fonts.conf", std::string(std::istreambuf_iterator<char>(rules), {}));
  std::string keep = fontRulesFile;
  fontRulesFile = "fonts/fonts.conf";
  std::string file = matchFontFile("impact");
  fontRulesFile = keep;
  std::string lower = file;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  EXPECT_TRUE(lower.find("impact") != std::string::npos || lower.find("condensed-bold") != std::string::npos)
      << file;
  EXPECT_FALSE(matchFontFile("no such face anywhere").empty()) << "a missing face gets a substitute";
}

TEST_F(Fonts, ThreeSizesStartAtTheSamePointAndDifferInSize) {
  Box boxes[3];
  const int averageWidth[3] = {30, 15, 45};
  for (int size = 0; size < 3; ++size) {
    SCOPED_TRACE(size);
    boxes[size] = draw(40, 120, "HIH", size);
    ASSERT_FALSE(boxes[size].empty());
    // Only the H's side bearing, which grows with the glyph width, lies between the raster point and the ink.
    EXPECT_GE(boxes[size].left, 40);
    EXPECT_LE(boxes[size].left, 40 + averageWidth[size] / 4) << "starts at the raster position";
    EXPECT_EQ(boxes[size].bottom, 119) << "sits on the baseline";
  }
  EXPECT_LT(boxes[1].width(), boxes[0].width());
  EXPECT_LT(boxes[0].width(), boxes[2].width());
  EXPECT_LT(boxes[1].height(), boxes[0].height());
  EXPECT_LT(boxes[0].height(), boxes[2].height());
  // Capitals fill most of the 22-pixel cell above the baseline; the rest is descent and leading.
  EXPECT_GE(boxes[0].height(), 11);
  EXPECT_LE(boxes[0].height(), 19);
}

TEST_F(Fonts, GlyphsAdvanceAndHighCodesUseTheWindowsCodePage) {
  Box one = draw(40, 120, "H", 0);
  Box two = draw(40, 120, "HH", 0);
  EXPECT_GT(two.width(), one.width() + 5) << "each glyph moves the raster position on";
  for (const char* text : {"\x80", "\xE9", "\xC4", "\x9C"}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(text[0])));
    EXPECT_FALSE(draw(40, 120, text, 0).empty());
  }
  EXPECT_TRUE(draw(40, 120, "\x81", 0).empty()) << "an unassigned code draws nothing";
  EXPECT_TRUE(draw(40, 120, "   ", 0).empty());
}

TEST_F(Fonts, EmptyTextAndControlCodesDrawNothingAndKeepTheListBase) {
  // A list just below the glyph block, where a control code would land, that would fill the screen.
  const uint32_t decoy = fontBases[0] - 31;
  bool madeDecoy = !glIsList(decoy);
  if (madeDecoy) {
    glNewList(decoy, GL_COMPILE);
    glRecti(-5000, -5000, 5000, 5000);
    glEndList();
  }
  glListBase(7);
  EXPECT_TRUE(draw(40, 120, "", 0).empty());
  Box plain = draw(40, 120, "A", 0);
  Box withControl = draw(40, 120, std::string("A\x01", 2), 0);
  EXPECT_EQ(withControl.width(), plain.width());
  EXPECT_EQ(withControl.height(), plain.height());
  GLint base = 0;
  glGetIntegerv(GL_LIST_BASE, &base);
  EXPECT_EQ(base, 7);
  glListBase(0);
  if (madeDecoy) glDeleteLists(decoy, 1);
}

// A text's box, from the font's metrics, holds the ink the font draws for it, starts at the text's point and
// is as wide as the glyphs' advances: the width "HH" needs is twice that of "H".
TEST_F(Fonts, ATextsBoxHoldsItsInk) {
  const struct Case {
    const char* text;
    int size;
  } cases[] = {{"SCORE: -1234", 2}, {"fps: 63", 1}, {"targets:   27   of   32", 1}, {"play", 0},
               {"level: a little disadvantage [2/5]  -  passed", 1}, {"(jg)", 0}, {"Vorlix", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Box ink = draw(20, 100, c.text, c.size);
    const RTextBox box = textBox(20, 100, c.text, c.size);
    ASSERT_FALSE(ink.empty());
    EXPECT_EQ(box.left, 20);
    EXPECT_GE(ink.left, box.left);
    EXPECT_LT(ink.right, box.right + 1) << "a last glyph may reach one pixel past its advance";
    EXPECT_GE(ink.top, box.top);
    EXPECT_LT(ink.bottom, box.bottom);
    EXPECT_LT(box.top, 100);
    EXPECT_GT(box.bottom, 100);
  }
  const RTextBox one = textBox(0, 0, "H", 0), two = textBox(0, 0, "HH", 0);
  EXPECT_EQ(two.right, 2 * one.right);
  EXPECT_EQ(textBox(7, 9, "", 1).right, 7) << "an empty text takes no room";
  EXPECT_EQ(textBox(0, 0, std::string("H\x01", 2), 0).right, one.right) << "a control code takes none either";
}

TEST_F(Fonts, EachSizeHoldsABlockOfTwoHundredTwentyFourLists) {
  for (int size = 0; size < 3; ++size) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(glIsList(fontBases[size]));
    EXPECT_TRUE(glIsList(fontBases[size] + 223));
    for (int other = 0; other < 3; ++other)
      if (other != size) {
        EXPECT_TRUE(fontBases[other] + 224 <= fontBases[size] || fontBases[size] + 224 <= fontBases[other]);
      }
  }
}

}  // namespace
