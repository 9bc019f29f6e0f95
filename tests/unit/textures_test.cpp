/*
 * Tests the way from BMP bytes to a GL texture or an SDL surface. BmpSpec builds a file image
 * whose header can be made to lie and also computes the texels a correct reader must return, so
 * parseBitmap can be checked without a picture on disk. Further tests write such files and check
 * the texture that loading leaves bound, what loadTextures does with missing, broken or oversized
 * files, and how the window icon, the launcher art and loadPicture cope with headers that promise
 * more than the file holds.
 */
#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "global.h"
#include "launcher.h"
#include "layer.h"
#include "platform.h"
#include "textures.h"

namespace {

// Describes one BMP file; bytes() lays it out as image tools and the game's own files do.
struct BmpSpec {
  int32_t width = 4;
  int32_t height = 2;
  uint32_t infoSize = 40;
  uint16_t bits = 24;
  uint32_t compression = 0;
  int64_t imageSize = -1;    // -1: the true size of the pixel block
  uint32_t coloursUsed = 0;  // entries written before the pixels
  uint32_t gap = 0;          // bytes between header (and colour table) and pixels, reached by the data offset
  int32_t cutPixels = 0;     // bytes removed from the end of the file
  int32_t extraPixels = 0;   // bytes appended after the pixel rows
  int64_t dataOffset = -1;   // -1: the offset where the pixels are; else the value the header names
  char signature[2] = {'B', 'M'};

  // Rounds a row of three-byte texels up to a multiple of four: width 3 gives 9 + 3 = 12, which
  // stays 12; width 5 gives 15 + 3 = 18, masked down to 16. It counts three bytes a texel whatever
  // the bits field says.
  size_t stride() const { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }
  size_t rows() const { return static_cast<size_t>(height < 0 ? -height : height); }
  // Texel (x, y) counted from the bottom row, in file order blue, green, red.
  static uint8_t channel(int x, int y, int c) { return static_cast<uint8_t>(x * 40 + y * 7 + c * 90 + 1); }

  // Numbers go out low byte first. dataOffset and imageSize change only what the header claims;
  // the pixels stay where the other fields put them.
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) {
      out.push_back(v & 0xFF);
      out.push_back((v >> 8) & 0xFF);
    };
    auto u32 = [&](uint32_t v) {
      u16(v & 0xFFFF);
      u16(v >> 16);
    };
    size_t pixelBytes = stride() * rows();
    // With two colours and a gap of 6 this is 14 + 40 + 8 + 6 = 68. The sum is done in 32 bits,
    // which matters for the huge colour count used below.
    uint32_t offset = 14 + infoSize + coloursUsed * 4 + gap;
    out.push_back(signature[0]);
    out.push_back(signature[1]);
    u32(static_cast<uint32_t>(offset + pixelBytes));
    u32(0);
    u32(dataOffset < 0 ? offset : static_cast<uint32_t>(dataOffset));
    u32(infoSize);
    u32(static_cast<uint32_t>(width));
    u32(static_cast<uint32_t>(height));
    u16(1);
    u16(bits);
    u32(compression);
    u32(static_cast<uint32_t>(imageSize < 0 ? pixelBytes : imageSize));
    u32(2835);
    u32(2835);
    u32(coloursUsed);
    u32(0);
    // The fields above fill 54 bytes, so a 124-byte header is padded with zeros to 138 and a
    // 12-byte one is cut back to 26.
    out.resize(14 + infoSize, 0);
    // Table, gap and row padding carry fixed filler bytes, so a reader that starts too early or
    // copies padding gives texels that do not match.
    for (uint32_t i = 0; i < coloursUsed * 4; ++i) out.push_back(0xEE);
    out.resize(out.size() + gap, 0xCC);
    for (size_t r = 0; r < rows(); ++r) {
      // y is counted from the bottom: in a top-down file of 3 rows the first row written is y = 2
      // and the last is y = 0.
      int y = height < 0 ? static_cast<int>(rows() - 1 - r) : static_cast<int>(r);
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) out.push_back(channel(x, y, c));
      // Width -4 adds nothing here: the start and the stride wrap to the same huge size_t, and the
      // texel loop does not run either, so that file ends after its header.
      for (size_t p = static_cast<size_t>(width) * 3; p < stride(); ++p) out.push_back(0xAB);
    }
    out.resize(out.size() + extraPixels, 0x55);
    out.resize(out.size() - cutPixels);
    return out;
  }

  // What the texture must hold: red, green, blue, bottom row first, rows padded to four bytes.
  std::vector<uint8_t> expectedTexels() const {
    // Padding stays 0 here while the file has filler there, so the reader must clear those bytes
    // rather than copy them.
    std::vector<uint8_t> out(stride() * rows(), 0);
    // The index 2 - c turns the file's blue, green, red into red, green, blue: c = 0 fetches file
    // channel 2.
    for (size_t y = 0; y < rows(); ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) out[y * stride() + x * 3 + c] = channel(x, static_cast<int>(y), 2 - c);
    return out;
  }
};

RBitmap parse(const BmpSpec& spec) {
  std::vector<uint8_t> bytes = spec.bytes();
  return parseBitmap(bytes.data(), bytes.size());
}

struct ParseCase {
  const char* name;
  BmpSpec spec;
};

// Starts from the default 4 x 2 file and applies one change. The parameter is a plain function
// pointer, so a lambda given here cannot capture anything.
BmpSpec with(void (*change)(BmpSpec&)) {
  BmpSpec spec;
  change(spec);
  return spec;
}

TEST(BitmapReader, ReadsTheFilesImageToolsWrite) {
  const ParseCase cases[] = {
      {"plain bottom-up", BmpSpec{}},
      {"image size field 0", with([](BmpSpec& s) { s.imageSize = 0; })},
      {"image size field larger, bytes present", with([](BmpSpec& s) {
         // The true block is 12 * 2 = 24 bytes; six more bring the file up to the 30 the field
         // names. The same field without those bytes is refused in the next test.
         s.imageSize = 30;
         s.extraPixels = 6;
       })},
      {"signature not BM", with([](BmpSpec& s) {
         s.signature[0] = 'X';
         s.signature[1] = 'Y';
       })},
      {"size field smaller than the rows", with([](BmpSpec& s) { s.imageSize = 12; })},
      {"colour table skipped", with([](BmpSpec& s) { s.coloursUsed = 2; })},
      {"padded rows", with([](BmpSpec& s) {
         s.width = 3;
         s.height = 3;
       })},
      {"padded rows, size field 0", with([](BmpSpec& s) {
         s.width = 5;
         s.imageSize = 0;
       })},
      {"top-down rows", with([](BmpSpec& s) { s.height = -3; })},
      {"long header with gap before the pixels", with([](BmpSpec& s) {
         s.infoSize = 124;
         s.gap = 10;
       })},
      {"long header, top-down, padded", with([](BmpSpec& s) {
         s.infoSize = 108;
         s.width = 2;
         s.height = -2;
       })},
      {"40-byte header with a gap before the pixels", with([](BmpSpec& s) { s.gap = 10; })},
      {"40-byte header, colour table, then a gap", with([](BmpSpec& s) {
         s.coloursUsed = 2;
         s.gap = 6;
       })},
      // Offsets that cannot be right: the pixels are taken where header and colour table end.
      {"offset inside the header", with([](BmpSpec& s) { s.dataOffset = 20; })},
      {"offset inside the colour table", with([](BmpSpec& s) {
         // The table fills bytes 54 to 61 and the pixels start at 62, so 58 points into the table
         // and has to be passed over.
         s.coloursUsed = 2;
         s.dataOffset = 58;
       })},
      {"offset past the end of the file", with([](BmpSpec& s) { s.dataOffset = 100000; })},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    RBitmap bitmap = parse(c.spec);
    EXPECT_EQ(bitmap.width, c.spec.width);
    // A top-down height is reported as positive, and its texels come back bottom row first like
    // the others.
    EXPECT_EQ(bitmap.height, static_cast<int32_t>(c.spec.rows()));
    EXPECT_EQ(bitmap.pixels, c.spec.expectedTexels());
  }
}

TEST(BitmapReader, RejectsWhatItCannotReadWithoutOverrunning) {
  const ParseCase cases[] = {
      {"pixels cut short", with([](BmpSpec& s) { s.cutPixels = 1; })},
      {"size field larger than the file holds", with([](BmpSpec& s) { s.imageSize = 30; })},
      {"32 bits per pixel", with([](BmpSpec& s) { s.bits = 32; })},
      {"8 bits per pixel", with([](BmpSpec& s) { s.bits = 8; })},
      {"compressed", with([](BmpSpec& s) { s.compression = 1; })},
      {"zero width", with([](BmpSpec& s) { s.width = 0; })},
      {"zero height", with([](BmpSpec& s) { s.height = 0; })},
      {"negative width", with([](BmpSpec& s) { s.width = -4; })},
      {"core header", with([](BmpSpec& s) { s.infoSize = 12; })},
      {"colour table past the end", with([](BmpSpec& s) {
         // Four bytes per entry make 2^32, which wraps to 0 in 32 bits: bytes() writes no table
         // and names offset 54, while the header still claims the entries. A reader that did the
         // same 32-bit sum would accept the file.
         s.coloursUsed = 0x40000000;
         s.cutPixels = 0;
       })},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    RBitmap bitmap = parse(c.spec);
    EXPECT_TRUE(bitmap.pixels.empty());
  }
}

TEST(BitmapReader, RejectsHeadersCutShort) {
  std::vector<uint8_t> bytes = BmpSpec{}.bytes();
  // The buffer stays whole and only the stated size shrinks: 13 is one short of the 14-byte file
  // header, 53 one short of the 54 bytes both headers take.
  for (size_t size : {size_t{0}, size_t{13}, size_t{53}}) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(parseBitmap(bytes.data(), size).pixels.empty());
  }
}

TEST(BitmapReader, HugeDimensionsWithFewBytesAreRejected) {
  BmpSpec spec;
  // Width sits at bytes 18 to 21 and height at 22 to 25, low byte first. The rows claimed below
  // would need 196608 * 65535 bytes, more than 32 bits can hold.
  std::vector<uint8_t> bytes = spec.bytes();
  // 65535 x 65535 claimed by a file of a few dozen bytes: nothing is allocated or read past the end.
  for (int i = 0; i < 2; ++i) bytes[18 + i] = bytes[22 + i] = 0xFF;
  EXPECT_TRUE(parseBitmap(bytes.data(), bytes.size()).pixels.empty());
}

class TextureFiles : public GameTest {};

TEST_F(TextureFiles, LoadedTextureHoldsTheFilePixels) {
  BmpSpec spec;
  spec.width = 4;
  spec.height = 4;
  std::vector<uint8_t> bytes = spec.bytes();
  writeFile("textures/probe.bmp", std::string(bytes.begin(), bytes.end()));
  for (bool filtering : {true, false}) {
    SCOPED_TRACE(filtering);
    textureFiltering = filtering;
    uint32_t name = loadBitmapTexture("textures/probe.bmp");
    ASSERT_NE(name, 0u);
    GLint bound = 0;
    // Loading leaves the new texture bound, and the queries below depend on that because they name
    // only the target.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), name);
    // Rows of 4 * 3 = 12 bytes are already a multiple of four, so GL's default pack alignment adds
    // no padding to what is read back.
    std::vector<uint8_t> texels(4 * 4 * 3);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels, spec.expectedTexels());
    GLint mag = 0, min = 0, env = 0, width1 = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width1);
    GLint expected = filtering ? GL_LINEAR : GL_NEAREST;
    EXPECT_EQ(mag, expected);
    EXPECT_EQ(min, expected);
    EXPECT_EQ(env, GL_MODULATE);
    EXPECT_EQ(width1, 0) << "no filter reads a mipmap, so no chain is built";
    GLuint doomed = name;
    glDeleteTextures(1, &doomed);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The one level made is the level GLU's mipmap builder made: sides that are no power of two scaled to the
// nearest one (ties upwards) and the texels of its scaling, so no picture changes with the chain gone.
TEST_F(TextureFiles, TheLevelMadeIsTheFullSizeLevelOfTheMipmapBuilder) {
  // Sides of 5 x 6 become 4 x 8: 5 is nearer to 4, and 6 is midway between 4 and 8. In the same
  // way 12 x 7 becomes 16 x 8 and 48 x 1 becomes 64 x 1.
  struct Case {
    uint16_t width, height;
  } cases[] = {{4, 4}, {256, 256}, {8, 2}, {1, 1}, {3, 3}, {5, 6}, {12, 7}, {20, 11}, {48, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const size_t stride = (static_cast<size_t>(c.width) * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> pixels(stride * c.height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37 + i / 7);
    GLuint built = 0;
    glGenTextures(1, &built);
    glBindTexture(GL_TEXTURE_2D, built);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, c.width, c.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    GLint expectedWidth = 0, expectedHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &expectedWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &expectedHeight);
    std::vector<uint8_t> expected(static_cast<size_t>(expectedWidth) * expectedHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, expected.data());

    // The new texture takes the place of built as the bound one, which is why the expected size
    // and texels are read before this call.
    GLuint made = createTexture(c.width, c.height, pixels.data());
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, expectedWidth);
    EXPECT_EQ(height, expectedHeight);
    std::vector<uint8_t> texels(expected.size());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Back to GL's default, because pack alignment is context state that outlasts this case.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_EQ(texels, expected);
    GLuint doomed[2] = {built, made};
    glDeleteTextures(2, doomed);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureFiles, MissingAndBrokenFilesGiveZeroAndTheOthersStillLoad) {
  BmpSpec good;
  std::vector<uint8_t> bytes = good.bytes();
  writeFile("textures/free2.bmp", std::string(bytes.begin(), bytes.end()));
  // One byte short, so the last row is incomplete and this texture gets name 0. The files for
  // free1 and the head are not written at all, with the same result, and loading still goes on to
  // the body.
  writeFile("textures/wall1.bmp", std::string(bytes.begin(), bytes.end() - 1));
  writeFile("textures/body.bmp", std::string(bytes.begin(), bytes.end()));
  loadTextures();
  EXPECT_EQ(texFree1, 0u);
  EXPECT_NE(texFree2, 0u);
  EXPECT_EQ(texWall1, 0u);
  EXPECT_EQ(texHead, 0u);
  EXPECT_NE(texBody, 0u);
  EXPECT_NE(texBody, texFree2);
  EXPECT_EQ(loadBitmapTexture("textures"), 0u) << "a folder is no file";
}

}  // namespace

namespace {
// A 64-byte file whose header claims width x height at 24 bits: the pixels it promises are not there.
std::string claimingHeader(int32_t width, int32_t height) {
  BmpSpec spec;
  spec.width = 1;
  spec.height = 1;
  std::vector<uint8_t> bytes = spec.bytes();
  bytes.resize(64, 0);
  for (int i = 0; i < 4; ++i) {
    bytes[18 + i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (8 * i));
    bytes[22 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * i));
  }
  return std::string(bytes.begin(), bytes.end());
}

std::string bmpOf(int32_t width, int32_t height) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  std::vector<uint8_t> bytes = spec.bytes();
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(TextureFiles, ATextureOverTheSideLimitIsADataError) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* size;
  } cases[] = {
      {"65535 x 65535 claimed in 64 bytes", claimingHeader(65535, 65535), "65535 x 65535"},
      {"4097 wide, every pixel there", bmpOf(4097, 1), "4097 x 1"},
      {"4097 high, top-down", bmpOf(1, -4097), "1 x 4097"},
  };
  // Unlike a broken file, an oversized one ends the program, so each case runs in a child process.
  // The 64-byte file shows that the side limit is reported ahead of the missing pixels, and the
  // message gives a top-down height without its sign.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("textures/free1.bmp", c.bytes);
    EXPECT_EXIT(
        {
          limitChild();
          loadTextures();
        },
        ::testing::ExitedWithCode(100),
        std::string("textures/free1.bmp: is ") + c.size + " pixels; a texture may be at most 4096 on a side");
  }
  writeFile("textures/free1.bmp", bmpOf(4096, 1));
  EXPECT_NE(loadBitmapTexture("textures/free1.bmp"), 0u) << "4096 a side is still a texture";
}

// The window icon and the launcher's boxes are read by SDL, which sizes its picture from the header before it
// reads a pixel. Under a one-gigabyte cap a header that lies must not make it run out of memory: the picture
// is left out, as a missing one is.
TEST_F(TextureFiles, ADesktopPictureWhoseHeaderLiesIsLeftOut) {
  struct Case {
    const char* name;
    const char* path;
    void (*open)();
  } cases[] = {
      {"window icon", "vorlix.bmp",
       [] {
         // A lying icon must not keep the window from opening; a failure leaves with 2, which the
         // test does not accept.
         std::string error;
         if (!createGameWindow(64, 64, error)) _exit(2);
       }},
      {"launcher box, checked", "files/checked.bmp",
       [] {
         SDL_Renderer* renderer =
             SDL_CreateSoftwareRenderer(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA8888));
         LauncherArt art(renderer);
       }},
      {"launcher box, unchecked", "files/unchecked.bmp",
       [] {
         SDL_Renderer* renderer =
             SDL_CreateSoftwareRenderer(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA8888));
         LauncherArt art(renderer);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(c.path, claimingHeader(65535, 65535));
    // The error is cleared first so that only the opening counts. If SDL reports that memory ran
    // out, the child leaves with 3 and the case fails, as it does on a crash. The promised pixels
    // would take about 12.9 GB, far above the cap.
    EXPECT_EXIT(
        {
          limitChild();
          SDL_ClearError();
          c.open();
          _exit(std::strstr(SDL_GetError(), "Out of memory") ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    // Removed so that the next case meets just its own lying file.
    std::remove(c.path);
  }
}

TEST(DesktopPictures, OnlyBitmapsWithinTheirBoundsLoad) {
  struct Case {
    const char* name;
    std::string bytes;
    bool loads;
  } cases[] = {
      {"a 16 x 16 box", bmpOf(16, 16), true},
      {"top-down", bmpOf(16, -16), true},
      {"1024 wide", bmpOf(1024, 1), true},
      {"1025 wide", bmpOf(1025, 1), false},
      {"65535 x 65535 claimed in 64 bytes", claimingHeader(65535, 65535), false},
      {"rows cut short", bmpOf(16, 16).substr(0, 54 + 48 * 15), false},
      {"empty", "", false},
  };
  const std::string path = testing::TempDir() + "picture.bmp";
  // For the short case a 16-texel row is 48 bytes, so 54 + 48 * 15 = 774 of 822 bytes are kept and
  // the last row is missing. The 1024 and 1025 wide files are both complete, so only the limit
  // tells them apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before loadPicture reads them.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    SDL_Surface* picture = loadPicture(path);
    EXPECT_EQ(picture != nullptr, c.loads);
    if (picture) SDL_FreeSurface(picture);
  }
  std::remove(path.c_str());
  EXPECT_EQ(loadPicture(path), nullptr) << "a missing picture";
}
}  // namespace
