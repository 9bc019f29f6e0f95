#include "drawing.h"

// Placeholder until the play screen is drawn.
void drawWorld() {}
void drawField() {}
void drawHud() {}
