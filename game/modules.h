#pragma once
// modules: the course of a game: initialisation, level start and end, progress, the play frame.

// Once, with a current GL context: textures, models, the snake, progress, fonts, GL state and light.
void initGame();
// The simulation part of initGame: the snake and its trail, camera mode, progress, HUD sizes.
// initGame calls it; headless tests call it instead of initGame.
void initSimulation();
// Starts currentLevel; refuses silently a passed level, a missing file or the locked fifth level.
void startLevel();
void resetProgress();
void endLevel(bool won);
// One play frame with dt the scaled frame time in ms.
void updateGame(float dt);
void drawGame();
// The once-per-second chance of a random bonus.
void tryRandomBonus();
