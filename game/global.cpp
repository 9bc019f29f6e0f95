/*
 * Defines the state the game shares (settings, progress, menu, timing and texture names) and gives
 * it start-up values before main runs. Around it sit a seeded random generator, rounding and angle
 * helpers, and small OpenGL helpers that change the current context's state. Fatal data errors
 * take one path: each fatal function fills an RDataError, and endOnDataError passes it to
 * dataErrorHandler, which by default restores the display, reports the text and exits with the
 * error's code. Nothing here locks, so the globals and the generator rely on single-threaded use.
 */
#include "global.h"

#include <GL/gl.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fullscreen.h"
#include "player.h"
#include "services.h"

int32_t screenWidth;
int32_t screenHeight;
int32_t colorDepth;
bool fullscreenMode;
bool antialiasing;
bool textureFiltering;
bool backgroundEnabled;
bool particlesEnabled;
bool lowPolyModels;
bool drawFps;
bool musicEnabled;
bool soundsEnabled;
// A page that ships beside the game, so the link always opens something real.
std::string homePageAddress;

float fieldOfView = 90;
float nearPlane = 0.1f;
float farPlane = 150;
float aspectRatio;
int32_t viewRadiusX = 12;
int32_t viewRadiusY = 8;
float hudBarHeight;

std::string levelNames[6];
int32_t currentLevel;
int32_t levelInPlay;
bool levelPassed[6];
int32_t levelsPassed;
bool gameInProgress;
int32_t difficulty;
float difficultyFactor;

bool introActive;
bool menuActive;
bool paused;
bool quitRequested;
bool singleLevel;
int32_t menuSelection;
std::string menuNotice;

float frameTime;
float timeScale;
float slowMotion;
float gameTime;
std::string messageText;
float messageTime;
std::string fpsText;

const std::string title = "Vorlix";
const std::string version = "v0.2   [30.11.2005]";
const int32_t objectLifetime = 20000;

uint32_t texFree1, texFree2, texFree3, texWall1, texWall2, texWall3, texHead, texBody;

Services services;

namespace {
// The one shared generator (PCG32): a single sequence that every module draws from in call order.
uint64_t randomState = 0x853c49e6748fea9bULL;
// The increment must stay odd, or the generator no longer runs through all 2^64 states before
// repeating.
const uint64_t randomIncrement = 0xda3e39cb94b95bdbULL;

// The state advances first, but the result is mixed from the old state: its top five bits choose
// how far the 32-bit word is rotated right.
uint32_t nextRandom() {
  uint64_t old = randomState;
  randomState = old * 6364136223846793005ULL + randomIncrement;
  uint32_t shifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  // The mask keeps the left shift within 0..31: with rot 0 a plain 32 - rot would shift by 32,
  // which is undefined.
  return (shifted >> rot) | (shifted << ((-rot) & 31u));
}
}  // namespace

void openMenu() {
  if (singleLevel) quitRequested = true;
  else menuActive = true;
}

// Also runs during static initialisation, so the strings it assigns must be defined above
// globalsReady. The random state, view constants, texture names and services are left alone; a
// repeatable sequence needs seedRandom as well.
void resetGlobals() {
  screenWidth = 1024;
  screenHeight = 768;
  colorDepth = 32;
  fullscreenMode = false;
  antialiasing = false;
  textureFiltering = true;
  backgroundEnabled = true;
  particlesEnabled = true;
  lowPolyModels = false;
  drawFps = true;
  musicEnabled = true;
  soundsEnabled = true;
  homePageAddress = "about.html";
  aspectRatio = 1;
  hudBarHeight = 0;
  for (int n = 0; n <= 4; ++n) levelNames[n] = levelFileNames[n];
  // The fifth level's name shows once four levels are passed (endLevel).
  levelNames[5] = "<locked>";
  currentLevel = 1;
  levelInPlay = 1;
  for (bool& passed : levelPassed) passed = false;
  levelsPassed = 0;
  gameInProgress = false;
  difficulty = 3;
  // Has to agree with the difficulty set above: 3 * 3 / 10 + 0.3 = 1.2.
  difficultyFactor = 1.2f;
  introActive = true;
  menuActive = true;
  paused = false;
  quitRequested = false;
  singleLevel = false;
  menuSelection = menuItemPlay;
  menuNotice.clear();
  frameTime = 0;
  timeScale = 1;
  slowMotion = 0;
  gameTime = 0;
  messageText.clear();
  messageTime = 0;
  fpsText.clear();
}

// Start-up values are in place before main runs.
static const bool globalsReady = (resetGlobals(), true);

RColor4 color4(float r, float g, float b, float a) { return RColor4{r, g, b, a}; }

// The step after adding the seed spreads it through the state, so the first draw does not come
// from the bare seed.
void seedRandom(uint64_t seed) {
  randomState = 0;
  nextRandom();
  randomState += seed;
  nextRandom();
}

int32_t randomInt(int32_t n) {
  if (n <= 0) {
    // An empty range still consumes its draw, so the sequence does not depend on the range.
    nextRandom();
    return 0;
  }
  // Scales the draw by taking the high half of a 64-bit product, which stays below n: with n = 6,
  // a draw of 2^31 gives 3 and the largest draw gives 5.
  return static_cast<int32_t>((static_cast<uint64_t>(nextRandom()) * static_cast<uint32_t>(n)) >> 32);
}

double randomReal() { return nextRandom() * (1.0 / 4294967296.0); }

std::string intToText(int32_t value) { return std::to_string(value); }

long double arcTan2(long double y, long double x) { return std::atan2(y, x); }

// Goes through the arctangent, so x = 1 or -1 gives plus or minus a quarter turn without dividing
// by zero; beyond that range the root, and so the result, is NaN.
long double arcSin(long double x) { return arcTan2(x, std::sqrt(1 - x * x)); }

long double radToDeg(long double radians) { return radians * 57.295779513082320877L; }

// Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4. The value must
// fit in 32 bits, as the cast does not check it.
int32_t roundEven(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

// A step that would reach the target is dropped, not shortened: from 0.5 towards 1 by 0.25 the
// value goes to 0.75 and stays there. In mode 0 at most one rule acts, since neither crosses the
// target.
void approach(float& value, uint16_t mode, float target, float step) {
  auto ruleA = [&] {
    if (value < target && value + step < target) value = value + step;
  };
  auto ruleB = [&] {
    if (value > target && value - step > target) value = value - step;
  };
  switch (mode) {
    case 0:
      ruleA();
      ruleB();
      break;
    case 1: ruleA(); break;
    case 2: ruleB(); break;
    default: break;
  }
}

// Needs at least one snake segment. At a distance of 20 with a light pulse of 2, the scaled
// distance is 10 and the result 2000 / 10000 = 0.2.
float lightFactor(float x, float y) {
  const RSegment& head = thePlayer.segments.front();
  float dx = head.x - x;
  float dy = y - head.y;
  // Worked in double, and each of the two rounded to a 32-bit float: the fades follow both roundings.
  const float distance =
      static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy) / thePlayer.lightPulse);
  const float brightness =
      static_cast<float>(2000.0 / (static_cast<double>(distance) * distance * distance * distance));
  return brightness;
}

void bindTexture(uint32_t texture) { glBindTexture(GL_TEXTURE_2D, texture); }

void bindCellTexture(int16_t kind) {
  // Holds addresses rather than texture names, so each call sees the names as they are now.
  const uint32_t* byKind[] = {nullptr, &texFree1, &texFree2, &texFree3, &texWall1, &texWall2, &texWall3};
  if (kind >= 1 && kind <= 6) bindTexture(*byKind[kind]);
}

void setAdditiveBlend(bool on) {
  if (on) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_DEPTH_TEST);
  } else {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
  }
}

// The sine swings between -1 and 1, and negative colour parts are clamped to 0. At s = 1 the
// top-left corner is green and the bottom-right blue, both at 0.2; at s = -1 they have swapped.
void drawGradient(float t) {
  float s = static_cast<float>(std::sin(t / 120.0));
  float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  glBegin(GL_QUADS);
  glColor4f(0, 0.2f * s, 0.1f * (1 - s), 1);
  glVertex2f(0, 0);
  glColor4f(0, 0, 0, 1);
  glVertex2f(0, h);
  glColor4f(0, 0.1f * (1 - s), 0.2f * s, 1);
  glVertex2f(w, h);
  glColor4f(0, 0, 0, 1);
  glVertex2f(w, 0);
  glEnd();
}

void beginOrtho() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, screenWidth, screenHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

// Leaves the modelview matrix selected, whichever mode was current before beginOrtho.
void endOrtho() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

std::string dataErrorText(const RDataError& error) {
  std::string where = error.fileName;
  if (error.line > 0) where += ", line " + intToText(error.line);
  return where + ": " + error.what + " (I/O error " + intToText(error.code) + ")";
}

int32_t ioErrorOf(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
    case ENOTDIR: return 2;
    case EACCES:
    case EPERM: return 5;
    default: return 100;
  }
}

namespace {
void exitOnDataError(const RDataError& error) {
  // Comes before the message, so that the error window opens on the restored display.
  restoreDisplay();
  std::string text = dataErrorText(error);
  std::fprintf(stderr, "vorlix: %s\n", text.c_str());
  // Started from the desktop there is no terminal: the player reads it here, and the game ends on dismissal.
  if (services.showError) services.showError(text);
  std::exit(error.code);
}
}  // namespace

// A replacement must not return: it has to exit or throw, since endOnDataError aborts otherwise.
void (*dataErrorHandler)(const RDataError& error) = exitOnDataError;

namespace {
[[noreturn]] void endOnDataError(const RDataError& error) {
  dataErrorHandler(error);
  // A handler that returns breaks the contract; stop rather than go on with half-read data.
  std::abort();
}
}  // namespace

void fatalDataError(const std::string& fileName, int32_t line, const std::string& found) {
  endOnDataError(RDataError{fileName, line, "\"" + found + "\" is not a number", 106});
}

void fatalFileError(const std::string& fileName, int errorNumber) {
  endOnDataError(RDataError{fileName, 0, "cannot be read: " + fileFailureText(errorNumber), ioErrorOf(errorNumber)});
}

void fatalError(const RDataError& error) { endOnDataError(error); }

// On false the text is empty, because readFileText clears it on failure. Its own negative codes,
// for a pipe or an oversized file, match no case and so end in the fatal default.
bool readOptionalFile(const std::string& fileName, std::string& text) {
  switch (const int failure = readFileText(fileName, text)) {
    case 0: return true;
    // What a file that is not there, or not for this user, fails with.
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENAMETOOLONG:
    case ELOOP: return false;
    default: fatalFileError(fileName, failure);
  }
}
