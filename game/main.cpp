#include "main.h"

#include <GL/gl.h>

#include <algorithm>

#include "background.h"
#include "camera.h"
#include "fullscreen.h"
#include "global.h"
#include "menu.h"
#include "modules.h"
#include "objects.h"
#include "player.h"
#include "services.h"
#include "sound.h"
#include "splash.h"
#include "world.h"

uint32_t frameTick;
uint32_t lastFrameTick;
uint32_t fpsTick;
int32_t fpsFrames;
RColor4 clearColor;

namespace {
uint32_t currentTick() { return services.tick ? services.tick() : 0; }

// Tick differences in 32-bit modular arithmetic read as signed, so the counter's wrap does not show.
int32_t tickDifference(uint32_t later, uint32_t earlier) { return static_cast<int32_t>(later - earlier); }

void chooseMenuItem() {
  switch (menuSelection) {
    case menuItemLevel: currentLevel += 1; break;
    case menuItemDifficulty: difficulty += 1; break;
    case menuItemPlay:
      if (isLevelLocked(currentLevel)) menuNotice = lockedLevelNotice;
      else if (!levelPassed[currentLevel]) startLevel();
      break;
    case menuItemContinue:
      if (gameInProgress) menuActive = false;
      break;
    case menuItemReset: resetProgress(); break;
    case menuItemHelp:
      if (services.shellOpen) services.shellOpen("help.html", showNormal);
      break;
    case menuItemHomepage:
      if (services.shellOpen) services.shellOpen(homePageAddress, showHide);
      break;
    case menuItemExit: quitRequested = true; break;
    default: break;
  }
}

void menuKey(uint32_t key) {
  // A notice answers one choice; whatever key comes next, it has been read.
  menuNotice.clear();
  if (key == keyEscape) quitRequested = true;
  if (key == keyW || key == keyUp || key == keyA || key == keyLeft) {
    menuSelection -= 1;
    playSound("menu_select");
  }
  if (key == keyS || key == keyDown || key == keyD || key == keyRight) {
    menuSelection += 1;
    playSound("menu_select");
  }
  if (menuSelection < menuItemLevel) menuSelection = menuItemCount;
  if (menuSelection > menuItemCount) menuSelection = menuItemLevel;
  if (key == keyEnter || key == keySpace) {
    playSound("menu_click");
    chooseMenuItem();
  }
  if (currentLevel > 5) currentLevel = 1;
  if (difficulty > 5) difficulty = 1;
  difficultyFactor = static_cast<float>(difficulty * difficulty / 10.0 + 0.3);
}

void gameKey(uint32_t key) {
  if (key == keyEscape) {
    openMenu();
    // Enter then goes on with this game; "play" is one step away and starts the level afresh.
    menuSelection = menuItemContinue;
  }
  if (key == keyC) {
    clearObjects();
    // As at a level start the next target follows at once, so the level can still be passed.
    if (gameInProgress) collectTarget(0);
  }
  // Between levels the snake may have no segments yet; there is nothing to steer.
  if (thePlayer.segments.empty()) return;
  RSegment& head = thePlayer.segments[0];
  thePlayer.lastDirection = static_cast<int16_t>(head.direction);
  // Only a turn onto the other axis, and one per 200 ms.
  uint16_t wanted = directionForKey(key);
  if (wanted != 0 && thePlayer.turnTime >= 200 && !sameAxis(head.direction, wanted)) {
    head.direction = wanted;
    head.yaw = directionOf(wanted).yaw;
  }
  if (head.direction != static_cast<uint16_t>(thePlayer.lastDirection)) {
    thePlayer.turnTime = 0;
    playSound("change_side");
  }
  if (key == keyP || key == keyPause) paused = !paused;
}
}  // namespace

intptr_t windowProc(uint32_t message, uintptr_t wParam, intptr_t /*lParam*/) {
  if (message == messageClose || message == messageEndSession) {
    restoreDisplay();
    if (services.releaseGLContext) services.releaseGLContext();
    quitRequested = true;
    return 0;
  }
  if (message != messageKeyDown) return 0;
  uint32_t key = static_cast<uint32_t>(wParam);
  // A gamepad's A and Start choose like Enter on the intro and in the menu; in play Start pauses like P.
  if (key == keyGamepadA || key == keyGamepadStart) {
    if (introActive || menuActive) key = keyEnter;
    else key = key == keyGamepadStart ? keyP : 0;
  }
  if (introActive) {
    if (key == keyEscape || key == keyEnter || key == keySpace) {
      introActive = false;
      openMenu();
    }
  } else if (menuActive) {
    menuKey(key);
  } else {
    gameKey(key);
  }
  return 0;
}

void resetGame() {
  resetGlobals();
  frameTick = lastFrameTick = fpsTick = 0;
  fpsFrames = 0;
  clearColor = RColor4{};
  pictureX = pictureY = 0;
  thePlayer = TPlayer{};
  theCamera = RCamera{};
  clearObjects();
  currentTarget = RCell{};
  std::fill_n(&fieldCells[0][0], fieldSize * fieldSize, int16_t{0});
  std::fill_n(&fieldTextures[0][0], fieldSize * fieldSize, int16_t{0});
  fieldMaxX = fieldMaxY = 0;
  levelFileInPlay.clear();
  introMessage.clear();
  introTime = 0;
  introFadingOut = false;
  menuTime = 0;
  std::fill(std::begin(backgroundCubes), std::end(backgroundCubes), RBackgroundCube{});
  seedRandom(1);
}

void startGame() {
  // Loading first: once the display mode has switched, the player must not face a blank screen while it loads.
  initGame();
  if (fullscreenMode) setDisplayMode(screenWidth, screenHeight, colorDepth);
  clearColor = color4(0, 0, 0, 1);
  resetFrameClock();
}

void resetFrameClock() {
  fpsFrames = 0;
  lastFrameTick = fpsTick = currentTick();
  // KEPT: the game's only reset of gameTime: the HUD's time runs from the program's start, not the level's.
  gameTime = 0;
  timeScale = 1;
}

void countFrame() {
  frameTick = currentTick();
  fpsFrames += 1;
  if (tickDifference(frameTick, fpsTick) >= 1000) {
    // KEPT: advanced by exactly one second, so after a stall the tick fires on several frames until it catches up.
    fpsTick += 1000;
    fpsText = "fps: " + intToText(fpsFrames);
    fpsFrames = 0;
    tryRandomBonus();
  }
}

void beginFrame() {
  countFrame();
  frameTime = static_cast<float>(tickDifference(frameTick, lastFrameTick));
  if (paused) frameTime = 0;
}

void clearFrame() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void endFrame() {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (services.swapBuffers) services.swapBuffers();
  lastFrameTick = frameTick;
}

Screen updateScreen() {
  timeScale = 1;
  if (slowMotion > 0 && !menuActive && !introActive) timeScale = 0.4f;
  // Slow motion wears off in real time: the step uses the unscaled frame time.
  approach(slowMotion, 0, -1, 0.0002f * frameTime);
  float dt = frameTime * timeScale;
  if (introActive) {
    updateIntro(dt);
    return Screen::intro;
  }
  if (menuActive) {
    updateMenu(dt);
    return Screen::menu;
  }
  updateGame(dt);
  return Screen::game;
}

namespace {
// The part of a frame that every run shares, drawn or not: the clock, then the update of the screen shown.
// Every random number of the frame is drawn here and no GL is called; the drawing that may follow draws none.
Screen advanceFrame() {
  beginFrame();
  return updateScreen();
}
}  // namespace

void drawFrame() {
  const Screen shown = advanceFrame();
  clearFrame();
  switch (shown) {
    case Screen::intro: drawIntro(); break;
    case Screen::menu: drawMenu(); break;
    case Screen::game: drawGame(); break;
  }
}

void runFrame() {
  drawFrame();
  endFrame();
}

void runUndrawnFrame() {
  advanceFrame();
  // endFrame's clock half; there is nothing to swap.
  lastFrameTick = frameTick;
}
