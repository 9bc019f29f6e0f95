#include "setup.h"

#include "global.h"
#include "services.h"
#include "sound.h"

bool runChosen;
bool keys[256];
SetupWindowServices setupWindow;

const std::string setupCaption = "Vorlix - a snake in three dimensions";
const std::string setupCredit = "a game by the Vorlix team";

namespace {
// The pen position: the window keeps its drawing state, so the frame starts where the last one ended.
int32_t penX, penY;
// The close message asked the launcher's loop to end (the quit message it posts).
bool quitPosted;
// Set once runSetup has returned: the window stays open behind the game, but its "loading" form shows no
// options, so clicks there must not change the settings of the running game.
bool decided;

struct Row {
  int32_t y;
  const char* label;
  bool (*checked)();
  int32_t bandTop, bandBottom;  // inclusive; only the pointer's y is tested
  void (*click)();
};

// The bands are kept exactly as players know them, including the ones that sit a little above their rows.
const Row rows[13] = {
    {70, "640 x 480", [] { return screenWidth == 640; }, 70, 82, [] { screenWidth = 640; }},
    {83, "800 x 600", [] { return screenWidth == 800; }, 83, 95, [] { screenWidth = 800; }},
    {96, "1024 x 768", [] { return screenWidth == 1024; }, 96, 108, [] { screenWidth = 1024; }},
    {109, "32 bits color depth", [] { return colorDepth == 32; }, 109, 121,
     [] { colorDepth = colorDepth == 32 ? 16 : 32; }},
    {122, "fullscreen", [] { return fullscreenMode; }, 122, 134, [] { fullscreenMode = !fullscreenMode; }},
    {148, "particles", [] { return particlesEnabled; }, 148, 160, [] { particlesEnabled = !particlesEnabled; }},
    {161, "background", [] { return backgroundEnabled; }, 161, 173, [] { backgroundEnabled = !backgroundEnabled; }},
    {174, "texture filtering", [] { return textureFiltering; }, 174, 186, [] { textureFiltering = !textureFiltering; }},
    {187, "antialiasing", [] { return antialiasing; }, 187, 199, [] { antialiasing = !antialiasing; }},
    {200, "low-poly models", [] { return lowPolyModels; }, 200, 214, [] { lowPolyModels = !lowPolyModels; }},
    {213, "draw fps", [] { return drawFps; }, 215, 229, [] { drawFps = !drawFps; }},
    {239, "enable music", [] { return musicEnabled; }, 241, 253, [] { musicEnabled = !musicEnabled; }},
    {252, "enable sounds", [] { return soundsEnabled; }, 254, 266, [] { soundsEnabled = !soundsEnabled; }},
};

void openHomePage() {
  // The desktop's answer is of no interest to the launcher.
  if (services.shellOpen) services.shellOpen(homePageAddress, showHide);
}

void chooseRun() {
  playMusic(0);
  runChosen = true;
  keys[keyEscape] = true;
}

void click(int32_t y) {
  if (y >= 10 && y <= 52) openHomePage();
  if (decided) return;
  for (const Row& row : rows) {
    if (y >= row.bandTop && y <= row.bandBottom) row.click();
  }
  if (y >= 268 && y <= 286) chooseRun();
  if (y >= 288 && y <= 306) keys[keyEscape] = true;
}

// The window system's 16-bit client coordinate, sign included (a drag may report a point above the window).
int32_t pointerY(intptr_t lParam) { return static_cast<int16_t>((static_cast<uintptr_t>(lParam) >> 16) & 0xFFFF); }

void pairHeightWithWidth() {
  switch (screenWidth) {
    case 640: screenHeight = 480; break;
    case 800: screenHeight = 600; break;
    case 1024: screenHeight = 768; break;
    default: break;
  }
}
}  // namespace

SetupPicture setupPicture() {
  SetupPicture picture;
  // LineTo runs from wherever the pen stood, so a new window's frame starts at the corner and later ones at (1, 0).
  picture.frame = {{penX, penY}, {169, 1}, {169, 315}, {1, 315}, {1, 0}};
  penX = 1;
  penY = 0;
  auto text = [&](const std::string& s, int32_t x, int32_t y, SetupFont font, SetupColour colour) {
    picture.texts.push_back({s, x, y, font, colour});
  };
  text(title, 10, 10, SetupFont::large, setupOrange);
  if (runChosen) {
    text("loading", 10, 30, SetupFont::large, setupOrange);
    return picture;
  }
  text("run", 10, 268, SetupFont::large, setupOrange);
  text("exit", 10, 288, SetupFont::large, setupOrange);
  text("screen", 12, 55, SetupFont::medium, setupOrange);
  text("graphics", 12, 135, SetupFont::medium, setupOrange);
  text("sound", 12, 226, SetupFont::medium, setupOrange);
  text(setupCredit, 27, 26, SetupFont::small, setupGrey);
  text(homePageAddress, 27, 39, SetupFont::small, setupGrey);
  for (const Row& row : rows) text(row.label, 32, row.y, SetupFont::small, setupBlack);
  text(version, 152, 296, SetupFont::vertical, setupGrey);
  for (const Row& row : rows) {
    picture.uncheckedBoxes.push_back(row.y);
    if (row.checked()) picture.checkedBoxes.push_back(row.y);
  }
  return picture;
}

void drawSetup() {
  SetupPicture picture = setupPicture();
  if (setupWindow.draw) setupWindow.draw(picture);
}

intptr_t setupWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    // Redrawn on paint too: a launcher uncovered by another window would otherwise stay blank.
    case messageMove:
    case messageActivate:
    case messagePaint: drawSetup(); break;
    case messageClose: quitPosted = true; break;
    case messageKeyDown:
      if (!decided && wParam < 256) keys[wParam] = true;
      break;
    case messageKeyUp:
      if (!decided && wParam < 256) keys[wParam] = false;
      break;
    case messageLeftButtonDown:
      click(pointerY(lParam));
      drawSetup();
      break;
    default: break;
  }
  return 0;
}

bool createSetupWindow(int32_t width, int32_t height) {
  penX = 0;
  penY = 0;
  if (!setupWindow.create || !setupWindow.create(width, height)) return false;
  drawSetup();
  return true;
}

bool runSetup() {
  runChosen = false;
  quitPosted = false;
  decided = false;
  for (bool& key : keys) key = false;
  if (!createSetupWindow(170, 316)) return false;
  if (services.prepareGraphics) services.prepareGraphics();
  bool done = false;
  while (!done && !quitPosted) {
    // Sleeps until a message comes instead of polling, so the open launcher costs no processor time.
    SetupMessage message;
    if (!setupWindow.nextMessage || !setupWindow.nextMessage(message, true)) break;
    // Everything pending is handled before deciding, so keys pressed together count together; a key
    // pressed and already released within the batch still counts (a quick tap must not be lost).
    bool escape = false, enter = false;
    do {
      setupWindowProc(message.message, message.wParam, message.lParam);
      escape = escape || keys[keyEscape];
      enter = enter || keys[keyEnter];
    } while (!quitPosted && setupWindow.nextMessage(message, false));
    if (quitPosted) break;
    if (escape) done = true;
    // Checked after Escape, so Enter and Escape held together still mean run.
    if (enter) {
      playMusic(0);
      runChosen = true;
      done = true;
    }
  }
  decided = true;
  pairHeightWithWidth();
  return runChosen;
}
