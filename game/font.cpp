#include "font.h"

uint32_t fontBases[3];

// Placeholder until the glyph lists land: text draws nothing.
void createFonts(const std::string&, int32_t, int32_t) {}
void printText(const std::string&, int32_t) {}
void printAt(int32_t, int32_t, const std::string&, int32_t) {}
