#pragma once
// menu: the main menu screen.

extern float menuTime;  // animation clock of the menu; never reset

// What "play" on the locked fifth level says.
extern const char* const lockedLevelNotice;

void updateMenu(float dt);
void drawMenu();
