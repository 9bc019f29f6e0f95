#include "font.h"

#include <GL/gl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "global.h"

uint32_t fontTextures[3];
std::string fontRulesFile = "fonts/fonts.conf";

namespace {
constexpr int32_t firstCode = 32;
constexpr int32_t glyphCount = 224;

// Windows-1252 from 0x80 to 0x9F; 0 marks the five codes the code page leaves unassigned.
constexpr uint16_t cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t decodeCp1252(int32_t code) {
  if (code >= 0x80 && code <= 0x9F) return cp1252High[code - 0x80];
  return static_cast<uint32_t>(code);
}

// One glyph as glBitmap would draw it: the bitmap's lower-left corner lies at the pen minus the origin, rounded
// down, and the pen then moves on by the advance.
struct RGlyph {
  int32_t width = 0, height = 0;   // the bitmap in pixels; 0 draws nothing
  float originX = 0, originY = 0;  // the pen's place within the bitmap, from its lower-left corner
  float advance = 0;
  float s0 = 0, t0 = 0, s1 = 0, t1 = 0;  // the bitmap's texels in its size's atlas
};
RGlyph glyphs[3][glyphCount];
GLint viewportLimit[2] = {0, 0};  // the widest viewport: text reaches as far as the window, as bitmaps did
// Each size's cell above and below the baseline, in pixels, for textBox.
int32_t cellAscent[3] = {}, cellDescent[3] = {};

// A mono bitmap in rows from the bottom, one byte a pixel (0 or 255), and its glyph.
struct RInk {
  RGlyph glyph;
  std::vector<uint8_t> rows;
};

RInk renderGlyph(FT_Face face, int32_t code) {
  RInk ink;
  uint32_t character = decodeCp1252(code);
  if (!face || character == 0 || FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0 ||
      face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
    return ink;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  RGlyph& g = ink.glyph;
  g.width = static_cast<int32_t>(bitmap.width);
  g.height = static_cast<int32_t>(bitmap.rows);
  g.originX = static_cast<float>(-face->glyph->bitmap_left);
  g.originY = static_cast<float>(g.height - face->glyph->bitmap_top);
  g.advance = static_cast<float>((face->glyph->advance.x + 32) >> 6);
  ink.rows.assign(static_cast<size_t>(g.width) * g.height, 0);
  // FreeType's rows run downwards, GL's upwards.
  for (int32_t y = 0; y < g.height; ++y) {
    const uint8_t* from = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    for (int32_t x = 0; x < g.width; ++x)
      if (from[x / 8] & (0x80 >> (x % 8))) ink.rows[static_cast<size_t>(g.height - 1 - y) * g.width + x] = 255;
  }
  return ink;
}

int32_t powerOfTwoAtLeast(int32_t n) {
  int32_t power = 1;
  while (power < n) power *= 2;
  return power;
}

// The 224 glyphs of one size on one alpha texture, in shelves a texel apart; sides are powers of two (GL 1.1).
uint32_t buildAtlas(FT_Face face, RGlyph (&table)[glyphCount]) {
  std::vector<RInk> inks;
  inks.reserve(glyphCount);
  for (int32_t code = firstCode; code < firstCode + glyphCount; ++code) inks.push_back(renderGlyph(face, code));
  std::vector<std::array<int32_t, 2>> places(inks.size());
  int32_t widest = 0;
  for (const RInk& ink : inks) widest = std::max(widest, ink.glyph.width);
  // As narrow as lets the shelves fit in a square, and never narrower than the widest glyph and its gaps.
  int32_t width = powerOfTwoAtLeast(std::max(64, widest + 2)), height = 0;
  for (;; width *= 2) {
    int32_t x = 1, y = 1, shelf = 0;
    for (size_t i = 0; i < inks.size(); ++i) {
      const RGlyph& g = inks[i].glyph;
      if (g.width == 0 || g.height == 0) continue;
      if (x + g.width + 1 > width) {
        x = 1;
        y += shelf + 1;
        shelf = 0;
      }
      places[i] = {x, y};
      x += g.width + 1;
      shelf = std::max(shelf, g.height);
    }
    height = powerOfTwoAtLeast(y + shelf + 1);
    if (height <= width) break;
  }
  std::vector<uint8_t> texels(static_cast<size_t>(width) * height, 0);
  for (size_t i = 0; i < inks.size(); ++i) {
    RGlyph g = inks[i].glyph;
    if (g.width > 0 && g.height > 0) {
      const auto [x, y] = places[i];
      for (int32_t row = 0; row < g.height; ++row)
        std::copy_n(inks[i].rows.begin() + static_cast<ptrdiff_t>(row) * g.width, g.width,
                    texels.begin() + static_cast<ptrdiff_t>(y + row) * width + x);
      g.s0 = static_cast<float>(x) / width;
      g.s1 = static_cast<float>(x + g.width) / width;
      g.t0 = static_cast<float>(y) / height;
      g.t1 = static_cast<float>(y + g.height) / height;
    }
    table[i] = g;
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Each texel lands on one pixel: nearest, no mipmaps, nothing from beyond the edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
  return name;
}

// Window pixels to clip space over the widest viewport, depth as the window's 0..1.
void loadWindowProjection() {
  glViewport(0, 0, viewportLimit[0], viewportLimit[1]);
  glDepthRange(0, 1);
  const float sx = 2.0f / static_cast<float>(viewportLimit[0]), sy = 2.0f / static_cast<float>(viewportLimit[1]);
  const GLfloat window[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 2, 0, -1, -1, -1, 1};
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(window);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// The quads of one text, alpha-tested on the glyphs' texels, with every state they change restored after.
void drawGlyphQuads(const std::vector<float>& corners, float depth, const GLfloat colour[4], uint32_t atlas) {
  const GLboolean blending = glIsEnabled(GL_BLEND);
  GLfloat projection[16], modelView[16];
  GLint matrixMode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT |
               GL_POLYGON_BIT);
  loadWindowProjection();
  // A bitmap's fragments take the raster colour, unlit, untextured but for the glyph and unculled.
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_SMOOTH);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, atlas);
  // Modulate keeps the colour and multiplies the alpha by the glyph's; with blending off the alpha is free to
  // carry the glyph alone, so a text of alpha 0 still shows, as a bitmap did.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, colour[3] > 0 || blending ? GL_MODULATE : GL_REPLACE);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0);
  glColor4fv(colour);
  glBegin(GL_QUADS);
  for (size_t i = 0; i + 4 <= corners.size(); i += 4) {
    glTexCoord2f(corners[i + 2], corners[i + 3]);
    glVertex3f(corners[i], corners[i + 1], depth);
  }
  glEnd();
  glPopAttrib();
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(modelView);
  glMatrixMode(static_cast<GLenum>(matrixMode));
}
}  // namespace

double setCellSize(FT_Face face, int32_t width, int32_t height) {
  double units = face->units_per_EM;
  double ascent = face->ascender;
  double cell = face->ascender - face->descender;
  double average = units / 2;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      ascent = os2->usWinAscent;
      cell = os2->usWinAscent + os2->usWinDescent;
    }
    if (os2->xAvgCharWidth > 0) average = os2->xAvgCharWidth;
  }
  double emHeight = height * units / cell;
  double emWidth = width > 0 ? width * units / average : emHeight;
  FT_Set_Char_Size(face, std::lround(emWidth * 64), std::lround(emHeight * 64), 72, 72);
  return cell > 0 ? ascent / cell : 1;
}

std::string matchFontFile(const std::string& faceName, int32_t* faceIndex) {
  std::string file;
  // Read like every data file and handed over as text: without the file the system's fonts serve, but a
  // pipe, a device or a huge file there is a data error, which ends the program before anything is made.
  std::string rules;
  const bool haveRules = readOptionalFile(fontRulesFile, rules);
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return file;
  if (haveRules) FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules.c_str()), FcFalse);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName.c_str()));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* path = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    if (faceIndex) *faceIndex = index;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return file;
}

void createFonts(const std::string& faceName, int32_t width, int32_t height) {
  const int32_t widths[3] = {width, roundEven(width * 0.5), roundEven(width * 1.5)};
  const int32_t heights[3] = {height, roundEven(height * 0.75), roundEven(height * 1.5)};
  int32_t index = 0;
  std::string file = matchFontFile(faceName, &index);
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (!file.empty() && FT_Init_FreeType(&library) == 0 && FT_New_Face(library, file.c_str(), index, &face) != 0)
    face = nullptr;

  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewportLimit);
  glPushAttrib(GL_TEXTURE_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  for (int size = 0; size < 3; ++size) {
    const double ascentShare = face ? setCellSize(face, widths[size], heights[size]) : 1;
    fontTextures[size] = buildAtlas(face, glyphs[size]);
    cellAscent[size] = roundEven(heights[size] * ascentShare);
    cellDescent[size] = heights[size] - cellAscent[size];
  }
  glPopClientAttrib();
  glPopAttrib();
  if (face) FT_Done_Face(face);
  if (library) FT_Done_FreeType(library);
}

void printText(const std::string& text, int32_t size) {
  if (text.empty() || size < 0 || size > 2) return;
  // Where the raster position is invalid a bitmap draws nothing and the position stays: so the whole text.
  GLboolean valid = GL_FALSE;
  glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
  if (!valid) return;
  GLfloat raster[4], colour[4];
  glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
  glGetFloatv(GL_CURRENT_RASTER_COLOR, colour);
  const RGlyph* table = glyphs[size];

  // Each glyph's quad covers the pixels its bitmap would, in window pixels: x, y, s, t for each corner.
  constexpr float epsilon = 0.0001f;  // GL's own allowance before it rounds a bitmap's corner down
  std::vector<float> corners;
  corners.reserve(text.size() * 16);
  float pen = raster[0], advanced = 0;
  for (char c : text) {
    const int32_t code = static_cast<unsigned char>(c);
    if (code < firstCode) continue;  // no glyph below 32
    const RGlyph& g = table[code - firstCode];
    if (g.width > 0 && g.height > 0) {
      const float x0 = std::floor(pen + epsilon - g.originX), y0 = std::floor(raster[1] + epsilon - g.originY);
      const float x1 = x0 + static_cast<float>(g.width), y1 = y0 + static_cast<float>(g.height);
      corners.insert(corners.end(), {x0, y0, g.s0, g.t0, x1, y0, g.s1, g.t0, x1, y1, g.s1, g.t1, x0, y1, g.s0, g.t1});
    }
    pen += g.advance;
    advanced += g.advance;
  }
  if (!corners.empty()) drawGlyphQuads(corners, raster[2], colour, fontTextures[size]);
  // The raster position moves on past the text, as the bitmaps moved it.
  glBitmap(0, 0, 0, 0, advanced, 0, nullptr);
}

void (*printHook)(int32_t x, int32_t y, const std::string& text, int32_t size) = nullptr;

void printAt(int32_t x, int32_t y, const std::string& text, int32_t size) {
  glRasterPos2i(x, y);
  if (printHook) printHook(x, y, text, size);
  printText(text, size);
}

void printAtRounded(float x, float y, const std::string& text, int32_t size) {
  printAt(roundEven(x), roundEven(y), text, size);
}

RTextBox textBox(int32_t x, int32_t y, const std::string& text, int32_t size) {
  RTextBox box{x, y, x, y};
  if (text.empty() || size < 0 || size > 2) return box;
  // The codes printText leaves out take no room.
  for (char c : text) {
    const unsigned char code = static_cast<unsigned char>(c);
    if (code >= firstCode) box.right += static_cast<int32_t>(glyphs[size][code - firstCode].advance);
  }
  box.top = y - cellAscent[size];
  box.bottom = y + cellDescent[size];
  return box;
}
