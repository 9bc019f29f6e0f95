/*
 * Checks the game's text drawing by reading back the pixels it lights. The fixture makes the fonts
 * once for the suite, then gives each test a plain GL state. The first tests measure ink boxes and
 * compare them with the metrics or the atlas textures. The later ones draw the same text twice,
 * through printAt and through a glBitmap reference built straight from FreeType, and require equal
 * pictures and equal GL state. Both ways find their face with matchFontFile, so the rules file set
 * for the suite has to stay in force while the tests run.
 */
#include <GL/gl.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fixtures.h"
#include "font.h"
#include "global.h"

namespace {

// The bounds of lit pixels. It starts inside out, so the first pixel fed through min and max sets
// all four sides. The sides are inclusive: left 40 and right 49 make a width of 10. Width and
// height mean nothing while the box is empty.
struct Box {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;  // screen pixels, y downwards, inclusive
  bool empty() const { return right < 0; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// Text drawn white on black under the HUD's projection, measured by the pixels it lit.
class Fonts : public GameTest {
 protected:
  // Runs once, before the first test. The rules path is switched before createFonts so that the
  // fonts are made with the source tree's rules in force, and it stays switched because tests look
  // the face up again.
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
    // Saved after the base set-up and popped before the base tear-down, so the two nest and what a
    // test does to this state ends with it.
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

  // Draws the text alone on a cleared screen and returns the box of its ink. Only the top left 600
  // by 200 pixels are read back, so text to be measured has to lie inside them.
  Box draw(int x, int y, const std::string& text, int size) {
    glClear(GL_COLOR_BUFFER_BIT);
    beginOrtho();
    glColor4f(1, 1, 1, 1);
    printAt(x, y, text, size);
    endOrtho();
    const int w = 600, h = 200;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    // GL counts rows from the bottom of the window, so the top 200 rows start at screenHeight - h.
    glReadPixels(0, screenHeight - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    Box box;
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col)
        if (pixels[(static_cast<size_t>(row) * w + col) * 4] > 128) {
          // The read-back has its lowest row first: row 0 is screen row 199 and row 199 is screen
          // row 0.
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
  // Puts a copy of the rules under the relative path, so that the lookup is tried with the kind of
  // name the game uses.
  writeFile("fonts/fonts.conf", std::string(std::istreambuf_iterator<char>(rules), {}));
  std::string keep = fontRulesFile;
  fontRulesFile = "fonts/fonts.conf";
  std::string file = matchFontFile("impact");
  // Put back before the first expectation; the lookup of the missing face below therefore runs
  // with the suite's path again.
  fontRulesFile = keep;
  std::string lower = file;
  // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
  // can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  EXPECT_TRUE(lower.find("impact") != std::string::npos || lower.find("condensed-bold") != std::string::npos) << file;
  EXPECT_FALSE(matchFontFile("no such face anywhere").empty()) << "a missing face gets a substitute";
}

TEST_F(Fonts, ThreeSizesStartAtTheSamePointAndDifferInSize) {
  Box boxes[3];
  // Indexed by size: 0 is the ordinary one, 1 is half as wide and 2 is half as wide again, which
  // is why the comparisons below run 1, 0, 2.
  const int averageWidth[3] = {30, 15, 45};
  for (int size = 0; size < 3; ++size) {
    SCOPED_TRACE(size);
    boxes[size] = draw(40, 120, "HIH", size);
    // Has to stop the test here, since an empty box still holds its starting values and would make
    // the checks below meaningless.
    ASSERT_FALSE(boxes[size].empty());
    // Only the H's side bearing, which grows with the glyph width, lies between the raster point and the ink.
    EXPECT_GE(boxes[size].left, 40);
    // A quarter of the average width is allowed for the bearing: the ink may start as late as
    // column 47, 43 or 51 for sizes 0, 1 and 2.
    EXPECT_LE(boxes[size].left, 40 + averageWidth[size] / 4) << "starts at the raster position";
    // The baseline y = 120 is the line between two pixel rows, so the lowest ink of a capital is
    // in row 119.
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
  // If the position stood still, the second H would cover the first and both boxes would be
  // equally wide.
  EXPECT_GT(two.width(), one.width() + 5) << "each glyph moves the raster position on";
  // Two codes from the range 128 to 159, where Windows-1252 has its own characters, and two from
  // above it, where it agrees with Latin-1.
  for (const char* text : {"\x80", "\xE9", "\xC4", "\x9C"}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(text[0])));
    EXPECT_FALSE(draw(40, 120, text, 0).empty());
  }
  EXPECT_TRUE(draw(40, 120, "\x81", 0).empty()) << "an unassigned code draws nothing";
  EXPECT_TRUE(draw(40, 120, "   ", 0).empty());
}

TEST_F(Fonts, EmptyTextAndControlCodesDrawNothing) {
  EXPECT_TRUE(draw(40, 120, "", 0).empty());
  Box plain = draw(40, 120, "A", 0);
  Box withControl = draw(40, 120, std::string("A\x01\x1F", 3), 0);
  EXPECT_EQ(withControl.left, plain.left);
  EXPECT_EQ(withControl.width(), plain.width());
  EXPECT_EQ(withControl.height(), plain.height());
  // The literal is split because a hex escape takes every hex digit that follows: written in one
  // piece, \x01A would be the single code 0x1A.
  Box between = draw(40, 120,
                     "A\x01"
                     "A",
                     0);
  EXPECT_EQ(between.width(), draw(40, 120, "AA", 0).width()) << "a control code takes no room";
}

// A text's box, from the font's metrics, holds the ink the font draws for it, starts at the text's point and
// is as wide as the glyphs' advances: the width "HH" needs is twice that of "H".
TEST_F(Fonts, ATextsBoxHoldsItsInk) {
  const struct Case {
    const char* text;
    int size;
  } cases[] = {{"SCORE: -1234", 2},
               {"fps: 63", 1},
               {"targets:   27   of   32", 1},
               {"play", 0},
               {"level: a little disadvantage [2/5]  -  passed", 1},
               {"(jg)", 0},
               {"Vorlix", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Box ink = draw(20, 100, c.text, c.size);
    const RTextBox box = textBox(20, 100, c.text, c.size);
    ASSERT_FALSE(ink.empty());
    EXPECT_EQ(box.left, 20);
    EXPECT_GE(ink.left, box.left);
    // ink.right is the last lit column while box.right is an edge, so the last column inside is
    // box.right - 1. Ink in column box.right itself still passes.
    EXPECT_LT(ink.right, box.right + 1) << "a last glyph may reach one pixel past its advance";
    EXPECT_GE(ink.top, box.top);
    EXPECT_LT(ink.bottom, box.bottom);
    EXPECT_LT(box.top, 100);
    EXPECT_GT(box.bottom, 100);
  }
  const RTextBox one = textBox(0, 0, "H", 0), two = textBox(0, 0, "HH", 0);
  // Both boxes start at 0, so their right edges are their widths.
  EXPECT_EQ(two.right, 2 * one.right);
  EXPECT_EQ(textBox(7, 9, "", 1).right, 7) << "an empty text takes no room";
  EXPECT_EQ(textBox(0, 0, std::string("H\x01", 2), 0).right, one.right) << "a control code takes none either";
}

TEST_F(Fonts, EachSizeIsOneAlphaTextureOfPowerOfTwoSides) {
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  for (int size = 0; size < 3; ++size) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(glIsTexture(fontTextures[size]));
    for (int other = 0; other < size; ++other) EXPECT_NE(fontTextures[other], fontTextures[size]);
    glBindTexture(GL_TEXTURE_2D, fontTextures[size]);
    // level1 starts at -1 so that the 0 expected below must come from GL's answer and not from the
    // variable's starting value.
    GLint width = 0, height = 0, alpha = 0, level1 = -1, filter = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alpha);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_GT(width, 0);
    // A power of two has a single bit set, so 256 & 255 is 0 while 300 & 299 is not. Zero would
    // pass as well, hence the check above it.
    EXPECT_EQ(width & (width - 1), 0) << width;
    EXPECT_GT(height, 0);
    EXPECT_EQ(height & (height - 1), 0) << height;
    EXPECT_LE(std::max(width, height), limit);
    EXPECT_GT(alpha, 0);
    EXPECT_EQ(level1, 0) << "one level";
    // Nearest filtering keeps texels unmixed, and it reads no mipmaps, so a texture with one level
    // is complete.
    EXPECT_EQ(filter, GL_NEAREST);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

// The glyphs as FreeType renders them at the three sizes, drawn the way bitmap fonts are drawn, with glBitmap:
// the picture the atlas's quads must give, pixel for pixel.
class BitmapText {
 public:
  BitmapText() {
    // The cell sizes in the order of printAt's size argument. The first is the 30 by 22 given to
    // createFonts; the pictures can match only if the others are those createFonts derives from
    // it.
    const int widths[3] = {30, 15, 45}, heights[3] = {22, 16, 33};
    int32_t index = 0;
    // A font file may hold several faces; index says which one was matched and is needed to open
    // the same face.
    const std::string file = matchFontFile("impact", &index);
    // Leaving early keeps the faces null. A constructor has no result to return, so callers must
    // ask ready() before they print.
    if (file.empty() || FT_Init_FreeType(&library) != 0) return;
    for (int size = 0; size < 3; ++size)
      if (FT_New_Face(library, file.c_str(), index, &faces[size]) == 0)
        setCellSize(faces[size], widths[size], heights[size]);
  }
  ~BitmapText() {
    // The faces go first: FT_Done_FreeType destroys the faces still open in the library, and they
    // must not be released again after it.
    for (FT_Face face : faces)
      if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  bool ready() const { return faces[0] && faces[1] && faces[2]; }

  void print(int x, int y, const std::string& text, int size) {
    // Fixes the position and the colour for the whole text, as GL stores the current colour with
    // the raster position. If the point is clipped, the position is invalid and the glBitmap calls
    // below draw nothing.
    glRasterPos2i(x, y);
    // Pixel storage is client state, which glPushAttrib does not save.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (char c : text) {
      const auto code = static_cast<unsigned char>(c);
      uint32_t character = code;
      // Skipped without an advance, so a control code takes no room here either.
      if (code < 32) continue;
      if (code >= 0x80 && code < 0xA0) {
        auto known = windowsCodePage.find(code);
        if (known == windowsCodePage.end()) continue;  // unassigned, or left out of the table
        character = known->second;
      }
      FT_Face face = faces[size];
      if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
      const FT_Bitmap& bitmap = face->glyph->bitmap;
      // One bit a pixel, rounded up to whole bytes: a glyph 9 pixels wide needs 2 bytes a row.
      // FreeType's pitch may be larger, so rows are copied one by one.
      const int rowBytes = (static_cast<int>(bitmap.width) + 7) / 8, rows = static_cast<int>(bitmap.rows);
      // The extra byte keeps the buffer from being empty for a glyph without ink, such as the
      // space, which still has to advance.
      std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * rows + 1);
      // FreeType stores the top row first and glBitmap wants the bottom row first: of three rows,
      // row 0 goes to place 2.
      for (int row = 0; row < rows; ++row)
        std::copy_n(bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, rowBytes,
                    bits.begin() + static_cast<ptrdiff_t>(rows - 1 - row) * rowBytes);
      // The origin is given from the bitmap's lower left corner: 10 rows with a bitmap_top of 8
      // put 2 rows below the baseline. The advance is in 64ths of a pixel and is rounded to the
      // nearest whole one, so 864 (13.5) becomes 14.
      glBitmap(static_cast<GLsizei>(bitmap.width), rows, static_cast<float>(-face->glyph->bitmap_left),
               static_cast<float>(rows - face->glyph->bitmap_top),
               static_cast<float>((face->glyph->advance.x + 32) >> 6), 0, bits.data());
    }
    glPopClientAttrib();
  }

  // A few of the codes 128..159, where Windows-1252 is not Latin-1.
  const std::map<unsigned char, uint32_t> windowsCodePage = {{0x80, 0x20AC}, {0x85, 0x2026}, {0x8A, 0x0160},
                                                             {0x99, 0x2122}, {0x9C, 0x0153}, {0x9F, 0x0178}};

 private:
  FT_Library library = nullptr;
  std::array<FT_Face, 3> faces{};
};

// The whole screen, RGB, bottom row first.
std::vector<uint8_t> screenPixels() {
  std::vector<uint8_t> pixels(static_cast<size_t>(screenWidth) * screenHeight * 3);
  // Rows must be packed without padding to fit the buffer's size; the default alignment of 4 is
  // put back afterwards.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, screenWidth, screenHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return pixels;
}

// Counts colour channels, not pixels: one white pixel counts three times.
size_t litChannels(const std::vector<uint8_t>& pixels) {
  return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), [](uint8_t v) { return v > 0; }));
}

// Compares as far as the shorter picture goes. Two results of screenPixels are equally long while
// the screen keeps its size.
size_t differingChannels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t differing = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) differing += a[i] != b[i];
  return differing;
}

TEST_F(Fonts, EveryGlyphOfEverySizeIsItsFreeTypeBitmap) {
  BitmapText bitmaps;
  ASSERT_TRUE(bitmaps.ready());
  std::vector<unsigned char> codes;
  // Of the codes 128 to 159 only the six in the reference's table are drawn, since print skips the
  // rest. That leaves 96 + 96 + 6 = 198 codes, or 17 lines for each size, the last with six codes.
  for (int code = 32; code < 256; ++code)
    if (code < 0x80 || code >= 0xA0 || bitmaps.windowsCodePage.count(static_cast<unsigned char>(code)))
      codes.push_back(static_cast<unsigned char>(code));
  for (int size = 0; size < 3; ++size)
    for (size_t first = 0; first < codes.size(); first += 12) {
      // A line of twelve codes: a glyph's texels, its place or its advance wrong shows in the line.
      const std::string line(codes.begin() + static_cast<ptrdiff_t>(first),
                             codes.begin() + static_cast<ptrdiff_t>(std::min(codes.size(), first + 12)));
      SCOPED_TRACE("size " + std::to_string(size) + ", codes from " + std::to_string(codes[first]));
      glClear(GL_COLOR_BUFFER_BIT);
      beginOrtho();
      glColor4f(1, 1, 1, 1);
      printAt(30, 300, line, size);
      endOrtho();
      const std::vector<uint8_t> quads = screenPixels();
      glClear(GL_COLOR_BUFFER_BIT);
      beginOrtho();
      // The colour is not set again: the pictures match only if the white given to the quads is
      // still current here.
      bitmaps.print(30, 300, line, size);
      endOrtho();
      const std::vector<uint8_t> reference = screenPixels();
      // Two blank screens would be equal too, so the reference has to show something.
      EXPECT_GT(litChannels(reference), 0u);
      EXPECT_EQ(differingChannels(quads, reference), 0u);
    }
}

// Text drawn under the states the screens draw it in, and at the screen's edges, is the glyphs' bitmap picture:
// the raster colour, blending, the depth test and the scissor as they stand; cut at the window's edges, and
// nothing at all where the raster position is invalid.
TEST_F(Fonts, TextUnderEveryStateAndAtTheEdgesIsTheBitmapPicture) {
  BitmapText bitmaps;
  ASSERT_TRUE(bitmaps.ready());
  using Setup = std::function<void()>;
  const Setup none = [] {};
  const Setup additive = [] {
    glEnable(GL_BLEND);
    setAdditiveBlend(true);
  };
  struct Case {
    const char* what;
    // The point handed to both ways of drawing. On the edge, as at y 768, it is still valid; at y
    // 769 or x -1 it is clipped, and the whole text is dropped even though its glyphs would reach
    // into the screen.
    int x, y, size;
    std::string text;
    std::array<float, 4> colour;
    Setup setup;
    bool shows;
  } cases[] = {
      {"the HUD's grey, alpha 0.5, blending off", 20, 57, 2, "SCORE: 1234", {0.5f, 0.5f, 0.5f, 0.5f}, none, true},
      {"additive over the menu's gradient",
       300,
       380,
       1,
       "level: intro [1/5]",
       {0.3f, 0.3f, 0.3f, 1},
       [] {
         glEnable(GL_BLEND);
         setAdditiveBlend(true);
         drawGradient(300);
       },
       true},
      {"fading in, additive", 200, 400, 2, "Vorlix", {0.25f, 0.2f, 0.1f, 0.25f}, additive, true},
      {"alpha 0, blending off", 200, 400, 0, "exit", {1, 1, 1, 0}, none, true},
      {"alpha 0, additive", 200, 400, 0, "exit", {1, 1, 1, 0}, additive, false},
      {"ordinary blending over grey",
       100,
       200,
       2,
       "game paused",
       {1, 0.5f, 0, 0.6f},
       [] {
         // Lays a grey ground over the whole screen first, so that the blend has something other
         // than black to mix with.
         glColor4f(0.4f, 0.4f, 0.4f, 1);
         glRecti(0, 0, 1024, 768);
         glEnable(GL_BLEND);
         setAdditiveBlend(false);
         glDisable(GL_DEPTH_TEST);
       },
       true},
      {"lit when its position is set",
       100,
       200,
       1,
       "lifes:   3",
       {0.2f, 0.6f, 0.9f, 1},
       [] { glEnable(GL_LIGHTING); },
       true},
      {"the depth buffer nearer than the text",
       100,
       200,
       2,
       "targets",
       {1, 1, 1, 1},
       [] {
         // The text's depth has to be 0.25 or more to fail GL_LESS here, and below 0.75 to pass in
         // the next case.
         glClearDepth(0.25);
         glClear(GL_DEPTH_BUFFER_BIT);
         glEnable(GL_DEPTH_TEST);
         glDepthFunc(GL_LESS);
       },
       false},
      {"the depth buffer farther than the text",
       100,
       200,
       2,
       "targets",
       {1, 1, 1, 1},
       [] {
         glClearDepth(0.75);
         glClear(GL_DEPTH_BUFFER_BIT);
         glEnable(GL_DEPTH_TEST);
         glDepthFunc(GL_LESS);
       },
       true},
      {"a scissor box across the text",
       100,
       200,
       2,
       "SCORE: 88",
       {1, 1, 1, 1},
       [] {
         // The scissor counts from the bottom. On a screen 768 high the baseline y = 200 is at
         // 568, so rows 560 to 571 keep four rows above it and eight below; columns 130 to 219 cut
         // off the text's start.
         glScissor(130, 560, 90, 12);
         glEnable(GL_SCISSOR_TEST);
       },
       true},
      {"front faces culled, polygons drawn as lines",
       100,
       200,
       2,
       "lifes",
       {1, 1, 1, 1},
       [] {
         // Culling and polygon mode do not touch bitmaps but would hide or hollow out quads, so
         // printAt has to draw whole glyphs in spite of them.
         glCullFace(GL_FRONT);
         glEnable(GL_CULL_FACE);
         glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
       },
       true},
      {"running off the right edge", 990, 300, 2, "WWWWW", {1, 1, 1, 1}, none, true},
      {"rising past the top edge", 300, 10, 2, "HHHH", {1, 1, 1, 1}, none, true},
      {"a glyph hanging below the bottom edge", 300, 768, 2, "gjpq", {1, 1, 1, 1}, none, true},
      {"starting left of the screen", -1, 300, 2, "HHHH", {1, 1, 1, 1}, none, false},
      {"starting below the screen", 300, 769, 2, "HHHH", {1, 1, 1, 1}, none, false},
      {"past a viewport smaller than the window",
       500,
       300,
       2,
       "WWWWW",
       {1, 1, 1, 1},
       [] { glViewport(0, 0, 512, 384); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> pictures[2];
    for (int path = 0; path < 2; ++path) {
      // Encloses everything a setup may change, such as viewport, scissor or depth function, so
      // that the second pass and the next case start from the same state.
      glPushAttrib(GL_ALL_ATTRIB_BITS);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      beginOrtho();
      // Runs after the clear, so that a ground it draws stays, and before the colour is set, since
      // some setups choose a colour of their own.
      c.setup();
      glColor4fv(c.colour.data());
      if (path == 0) printAt(c.x, c.y, c.text, c.size);
      else bitmaps.print(c.x, c.y, c.text, c.size);
      endOrtho();
      glPopAttrib();
      pictures[path] = screenPixels();
    }
    EXPECT_EQ(differingChannels(pictures[0], pictures[1]), 0u);
    // Equal pictures alone do not tell whether anything was drawn, so each case also says if light
    // is expected.
    if (c.shows) EXPECT_GT(litChannels(pictures[1]), 0u);
    else EXPECT_EQ(litChannels(pictures[0]), 0u);
  }
}

// What a text leaves behind is what bitmaps left: the raster position moved past it, every other state as it was.
TEST_F(Fonts, TextLeavesTheStateAsBitmapsLeftIt) {
  BitmapText bitmaps;
  ASSERT_TRUE(bitmaps.ready());
  // Integers and floats are kept apart because the integers must agree exactly while the floats
  // are compared with a small tolerance.
  struct State {
    std::vector<GLint> integers;
    std::vector<GLfloat> floats;
    bool operator==(const State&) const = default;
  };
  // Reads the values in a fixed order, so the same index means the same value in both snapshots.
  auto snapshot = [] {
    State state;
    for (GLenum flag : {GL_TEXTURE_2D, GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE, GL_LIGHTING, GL_COLOR_MATERIAL,
                        GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_POLYGON_SMOOTH})
      state.integers.push_back(glIsEnabled(flag));
    for (GLenum name : {GL_TEXTURE_BINDING_2D, GL_MATRIX_MODE, GL_ALPHA_TEST_FUNC, GL_BLEND_SRC, GL_BLEND_DST,
                        GL_CURRENT_RASTER_POSITION_VALID}) {
      GLint value = 0;
      glGetIntegerv(name, &value);
      state.integers.push_back(value);
    }
    GLint values[4] = {};
    glGetIntegerv(GL_VIEWPORT, values);
    state.integers.insert(state.integers.end(), values, values + 4);
    glGetIntegerv(GL_POLYGON_MODE, values);
    state.integers.insert(state.integers.end(), values, values + 2);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, values);
    state.integers.push_back(values[0]);
    GLfloat numbers[16] = {};
    for (GLenum name : {GL_CURRENT_COLOR, GL_CURRENT_RASTER_POSITION, GL_CURRENT_RASTER_COLOR, GL_DEPTH_RANGE,
                        GL_CURRENT_TEXTURE_COORDS}) {
      // Four numbers are stored for each name but the depth range writes only two; without the
      // fill the others would be left over from the name before.
      std::fill(std::begin(numbers), std::end(numbers), 0.0f);
      glGetFloatv(name, numbers);
      state.floats.insert(state.floats.end(), numbers, numbers + 4);
    }
    // With GL_COLOR_MATERIAL on, a colour change also writes into the material, so a colour set
    // and put back carelessly could show here.
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, numbers);
    state.floats.insert(state.floats.end(), numbers, numbers + 4);
    for (GLenum name : {GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX}) {
      glGetFloatv(name, numbers);
      state.floats.insert(state.floats.end(), numbers, numbers + 16);
    }
    return state;
  };
  GLuint texture = 0;
  glGenTextures(1, &texture);
  State after[2];
  for (int path = 0; path < 2; ++path) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    beginOrtho();
    glMatrixMode(GL_PROJECTION);  // where the play screen leaves it
    // A texture other than the atlas is bound, so a binding that printAt failed to restore would
    // differ from the bitmap's pass.
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    for (GLenum flag : {GL_CULL_FACE, GL_COLOR_MATERIAL, GL_BLEND, GL_DEPTH_TEST}) glEnable(flag);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // Values away from GL's defaults, so that a reset to the defaults cannot pass for a restore.
    glTexCoord2f(0.25f, 0.75f);
    glColor4f(0.7f, 0.2f, 0.4f, 0.9f);
    if (path == 0) printAt(120, 300, "Tq \x80!", 2);
    else bitmaps.print(120, 300, "Tq \x80!", 2);
    // Taken before endOrtho and glPopAttrib, which would put back the very changes being looked
    // for.
    after[path] = snapshot();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    endOrtho();
    glPopAttrib();
  }
  glDeleteTextures(1, &texture);
  EXPECT_TRUE(after[0].integers == after[1].integers);
  // The index in the message names the value: 0 to 3 are the colour, 4 to 7 the raster position, 8
  // to 11 its colour, 12 to 15 the depth range, 16 to 19 the texture coordinates, 20 to 23 the
  // diffuse material, then 16 each for projection and modelview.
  for (size_t i = 0; i < after[0].floats.size() && i < after[1].floats.size(); ++i)
    EXPECT_FLOAT_EQ(after[0].floats[i], after[1].floats[i]) << "value " << i;
}

}  // namespace
