#include "modules.h"

#include <GL/gl.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "background.h"
#include "camera.h"
#include "drawing.h"
#include "font.h"
#include "global.h"
#include "light.h"
#include "models.h"
#include "objects.h"
#include "player.h"
#include "splash.h"
#include "textures.h"
#include "world.h"

void initSimulation() {
  thePlayer = TPlayer{};
  thePlayer.trail.setCount(10);
  theCamera.mode = 0;
  resetProgress();
  hudBarHeight = screenHeight / 9.0f;
  aspectRatio = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
}

void initGame() {
  loadTextures();
  loadModels();
  initSimulation();
  seedRandom(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  createFonts("impact", roundEven(screenWidth * 0.029296875), roundEven(screenHeight * (22.0 / 768.0)));
  glEnable(GL_BLEND);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_COLOR_MATERIAL);
  glCullFace(GL_FRONT);
  if (antialiasing) {
    glEnable(GL_POINT_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  }
  setupLight(0);
}

std::string levelFileInPlay;

namespace {
// Steps of a level start once its guards have passed; level becomes the level in play.
// VORLIX_TRACE_LEVELS=FILE: a line is appended to FILE each time a level begins, its file and the count of
// targets that passes it ("levels/claustrophobia.lvl 24"), for scripts that check what is played.
void traceLevel(const std::string& fileName, int32_t targets) {
  const char* path = std::getenv("VORLIX_TRACE_LEVELS");
  if (!path || !*path) return;
  std::FILE* file = std::fopen(path, "a");
  if (!file) {
    std::fprintf(stderr, "vorlix: cannot write the level trace %s: %s\n", path, std::strerror(errno));
    return;
  }
  const bool written = std::fprintf(file, "%s %d\n", fileName.c_str(), static_cast<int>(targets)) > 0;
  if (std::fclose(file) != 0 || !written) std::fprintf(stderr, "vorlix: cannot write the level trace %s\n", path);
}

void beginLevel(int32_t level, const std::string& fileName) {
  traceLevel(fileName, levelTargets[level]);
  clearObjects();
  thePlayer.segments.resize(1);
  RStartPosition start = loadLevel(fileName);
  RSegment& head = thePlayer.segments[0];
  head.x = start.x;
  head.y = start.y;
  head.direction = directionUp;
  thePlayer.score = 0;
  thePlayer.targetsCollected = 0;
  head.yaw = directionOf(directionUp).yaw;
  thePlayer.speed = 0.002f;
  thePlayer.grow(2);
  collectTarget(0);
  messageTime = 0;
  menuActive = false;
  initBackground();
  levelInPlay = level;
  levelFileInPlay = fileName;
  gameInProgress = true;
}

std::string levelFileName(int32_t level) { return "levels/" + levelNames[level] + ".lvl"; }
}  // namespace

void startLevel() {
  if (levelPassed[currentLevel] || isLevelLocked(currentLevel)) return;
  // A level file missing or unreadable is a data error that names it, never a "play" that does nothing.
  beginLevel(currentLevel, levelFileName(currentLevel));
}

void restartLevel() {
  // The level in play was allowed when it started; the menu's line or a reset since then does not undo that.
  beginLevel(levelInPlay, singleLevel ? levelFileInPlay : levelFileName(levelInPlay));
}

void playLevelFile(const std::string& fileName) {
  singleLevel = true;
  introActive = false;
  // One of the game's own level files plays as that level, its name and target count with it (the editor
  // plays a board under its document's name); any other file counts as the first level.
  const int32_t named = gameLevelOfFile(fileName);
  const int32_t level = named != 0 ? named : 1;
  levelNames[level] = levelFileNames[level];
  currentLevel = level;
  beginLevel(level, fileName);
}

bool isLevelLocked(int32_t level) { return level == 5 && levelsPassed < 4; }

void resetProgress() {
  thePlayer.lives = 3;
  // KEPT: 1.3 though each update sets 0.8: a start after a reset lays its first segments 0.65 and 1.3 back.
  thePlayer.segmentSize = 1.3f;
  for (bool& passed : levelPassed) passed = false;
  levelsPassed = 0;
}

void endLevel(bool won) {
  // KEPT: a lost level adds its 500 points as a won one does.
  thePlayer.score += 500;
  if (won) {
    showMessage("YOU WIN!");
    levelPassed[levelInPlay] = true;
    levelsPassed = 0;
    for (int n = 1; n <= 5; ++n) levelsPassed += levelPassed[n] ? 1 : 0;
  } else {
    showMessage("You lose");
    resetProgress();
  }
  if (levelsPassed == 4) levelNames[5] = levelFileNames[5];
  gameInProgress = false;
}

void updateGame(float dt) {
  updateBackground(dt);
  thePlayer.update(dt);
  updateObjects(dt);
  approach(messageTime, 0, -1, 0.001f * dt);
  updateCamera(theCamera);
  gameTime += dt;
  thePlayer.score -= dt / 2000;
  // Last, where the picture sees the cubes: drawing draws no random numbers, so a frame drawn or not is one sequence.
  renewStrayCubes();
}

void drawGame() {
  applyCamera(theCamera);
  drawWorld();
  drawHud();
}

void tryRandomBonus() {
  if (paused || menuActive || introActive) return;
  if (randomInt(7) != 0) return;
  spawnRandomObject(static_cast<uint16_t>(objectScore + randomInt(bonusKinds)));
}
