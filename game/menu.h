#pragma once
// menu: the main menu screen.

extern float menuTime;  // animation clock of the menu; never reset

void updateMenu(float dt);
void drawMenu();
