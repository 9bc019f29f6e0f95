#pragma once
// drawing: the play screen: the field around the head, then the HUD.

#include "stages.h"

void drawWorld();
void drawField();
void drawHud();
