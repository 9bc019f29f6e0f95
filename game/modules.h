#pragma once

#include <cstdint>
#include <string>
// modules: the course of a game: initialisation, level start and end, progress, the play frame.

// The file of the level in play, played alone or not; a lost life reads it again when played alone (beginLevel).
extern std::string levelFileInPlay;

// Once, with a current GL context: textures, models, the snake, progress, fonts, GL state and light.
void initGame();
// The simulation part of initGame: the snake and its trail, camera mode, progress, HUD sizes.
// initGame calls it; headless tests call it instead of initGame.
void initSimulation();
// Starts currentLevel (the menu's "play"); refuses silently a passed level, a missing file or the locked fifth level.
void startLevel();
// Starts levelInPlay again after a lost life, whatever the menu's level line shows; refuses only a missing file.
void restartLevel();
// Plays one level file alone (vorlix --play-level): no intro, no menu, and where either would show the
// game ends. A lost life starts the same file again; a file that cannot be read is a data error.
void playLevelFile(const std::string& fileName);
// The fifth level stays locked until the other four are passed.
bool isLevelLocked(int32_t level);
void resetProgress();
void endLevel(bool won);
// One play frame with dt the scaled frame time in ms; the camera is worked out last but for the clocks. No GL.
void updateGame(float dt);
// The play screen from the camera updateGame worked out: the world, then the HUD.
void drawGame();
// The once-per-second chance of a random bonus.
void tryRandomBonus();
