#pragma once
// font: glyphs in three sizes (0 normal, 1 small, 2 large), each size one texture of its 224 glyphs (codes
// 32..255), drawn as quads that cover the pixels glBitmap would.

#include <cstdint>
#include <string>

extern uint32_t fontTextures[3];   // each size's glyph atlas: alpha texels, 255 where a glyph has ink
extern std::string fontRulesFile;  // fontconfig rules read before the face is matched, "fonts/fonts.conf"

// Builds the three sizes from a face found by name (a substitute when missing); w, h base glyph size:
// the average character width and the cell height (ascent plus descent) in pixels. Needs a current context.
void createFonts(const std::string& faceName, int32_t width, int32_t height);
struct FT_FaceRec_;
// Scales a FreeType face as GDI scales a font of cell height h and average width w: the OS/2 table's win ascent
// plus win descent spans h pixels, its average character width w pixels. Returns the ascent's share of the cell.
double setCellSize(FT_FaceRec_* face, int32_t width, int32_t height);
// The font file fontconfig picks for a face name, after our rules; empty when it finds none at all.
std::string matchFontFile(const std::string& faceName, int32_t* faceIndex = nullptr);
// Draws text from the current raster position in the raster colour and moves the position on past it, as
// glBitmap does: an invalid raster position draws nothing, glyphs are cut at the window's edges only.
// Blending, the depth test (at the raster depth) and the scissor apply as they stand; an empty text draws nothing.
void printText(const std::string& text, int32_t size);
void printAt(int32_t x, int32_t y, const std::string& text, int32_t size);
// Called by printAt with each text once its raster position is set, before it is drawn; null in the game.
// Tests see through it what is printed, where and in which colour.
extern void (*printHook)(int32_t x, int32_t y, const std::string& text, int32_t size);
// printAt at a computed position, rounded to the nearest pixel with ties to even.
void printAtRounded(float x, float y, const std::string& text, int32_t size);

// The box a text takes on the screen as the font lays it out, in pixels with y downwards: from its start
// to the end of its glyphs' advances, from the cell's ascent above the baseline to its descent below.
// Right and bottom are the first pixels past it.
struct RTextBox {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
RTextBox textBox(int32_t x, int32_t y, const std::string& text, int32_t size);
