#include "font.h"

#include <GL/gl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <vector>

#include "global.h"

uint32_t fontBases[3];
std::string fontRulesFile = "fonts/fonts.conf";

namespace {
constexpr int32_t firstCode = 32;
constexpr int32_t glyphCount = 224;

// Windows-1252 from 0x80 to 0x9F; 0 marks the five codes the code page leaves unassigned.
constexpr uint16_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t decodeCp1252(int32_t code) {
  if (code >= 0x80 && code <= 0x9F) return cp1252High[code - 0x80];
  return static_cast<uint32_t>(code);
}

// Scales the face the way a GDI font of cell height h and average width w is scaled: the OS/2 table's
// win ascent plus win descent spans h pixels and its average character width spans w pixels. Returns the
// ascent's share of the cell.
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

// How each size lays text out, for textBox: the cell above and below the baseline and each code's advance.
struct SizeMetrics {
  int32_t ascent = 0, descent = 0;
  int32_t advances[glyphCount] = {};
};
SizeMetrics sizeMetrics[3];

int32_t glyphAdvance(FT_Face face) { return static_cast<int32_t>((face->glyph->advance.x + 32) >> 6); }

// The advances as buildGlyphs compiles them: loaded the same way, so hinting moves neither.
void measureSize(FT_Face face, double ascentShare, int32_t height, SizeMetrics& metrics) {
  metrics = SizeMetrics{};
  metrics.ascent = roundEven(height * ascentShare);
  metrics.descent = height - metrics.ascent;
  for (int32_t code = firstCode; face && code < firstCode + glyphCount; ++code) {
    uint32_t character = decodeCp1252(code);
    if (character != 0 && FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0 &&
        face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
      metrics.advances[code - firstCode] = glyphAdvance(face);
  }
}

// One glBitmap per code; a code without a glyph compiles an empty list, so every list of the block exists.
void buildGlyphs(FT_Face face, uint32_t base) {
  std::vector<uint8_t> rows;
  for (int32_t code = firstCode; code < firstCode + glyphCount; ++code) {
    glNewList(base + static_cast<uint32_t>(code - firstCode), GL_COMPILE);
    uint32_t character = decodeCp1252(code);
    if (face && character != 0 && FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0 &&
        face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      const FT_Bitmap& bitmap = face->glyph->bitmap;
      const int32_t width = static_cast<int32_t>(bitmap.width);
      const int32_t height = static_cast<int32_t>(bitmap.rows);
      const int32_t rowBytes = (width + 7) / 8;
      rows.assign(static_cast<size_t>(rowBytes) * height, 0);
      // FreeType's rows run downwards, glBitmap's upwards.
      for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        std::copy(from, from + rowBytes, rows.begin() + static_cast<ptrdiff_t>(height - 1 - y) * rowBytes);
      }
      const float advance = static_cast<float>(glyphAdvance(face));
      glBitmap(width, height, static_cast<float>(-face->glyph->bitmap_left),
               static_cast<float>(height - face->glyph->bitmap_top), advance, 0, rows.empty() ? nullptr : rows.data());
    }
    glEndList();
  }
}
}  // namespace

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

  // Glyph rows are packed to bytes, most significant bit first, whatever unpacking the caller set up.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  for (int size = 0; size < 3; ++size) {
    fontBases[size] = glGenLists(glyphCount);
    const double ascentShare = face ? setCellSize(face, widths[size], heights[size]) : 1;
    buildGlyphs(face, fontBases[size]);
    measureSize(face, ascentShare, heights[size], sizeMetrics[size]);
  }
  glPopClientAttrib();
  if (face) FT_Done_Face(face);
  if (library) FT_Done_FreeType(library);
}

void printText(const std::string& text, int32_t size) {
  if (text.empty() || size < 0 || size > 2) return;
  // A code below 32 would call a list outside the glyph block (another model's, perhaps): leave it out.
  std::string glyphs;
  glyphs.reserve(text.size());
  for (char c : text)
    if (static_cast<unsigned char>(c) >= firstCode) glyphs += c;
  if (glyphs.empty()) return;
  glPushAttrib(GL_LIST_BIT);
  glListBase(fontBases[size] - firstCode);
  glCallLists(static_cast<GLsizei>(glyphs.size()), GL_UNSIGNED_BYTE, glyphs.data());
  glPopAttrib();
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
  const SizeMetrics& metrics = sizeMetrics[size];
  // The codes printText leaves out take no room.
  for (char c : text) {
    const unsigned char code = static_cast<unsigned char>(c);
    if (code >= firstCode) box.right += metrics.advances[code - firstCode];
  }
  box.top = y - metrics.ascent;
  box.bottom = y + metrics.descent;
  return box;
}
