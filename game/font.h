#pragma once
// font: bitmap glyph display lists in three sizes (0 normal, 1 small, 2 large).

#include <cstdint>
#include <string>

extern uint32_t fontBases[3];     // first display list of each size's 224 glyphs (codes 32..255)
extern std::string fontRulesFile; // fontconfig rules read before the face is matched, "fonts/fonts.conf"

// Builds the three sizes from a face found by name (a substitute when missing); w, h base glyph size:
// the average character width and the cell height (ascent plus descent) in pixels. Needs a current context.
void createFonts(const std::string& faceName, int32_t width, int32_t height);
// The font file fontconfig picks for a face name, after our rules; empty when it finds none at all.
std::string matchFontFile(const std::string& faceName, int32_t* faceIndex = nullptr);
// Draws text from the current raster position; an empty text draws nothing.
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
