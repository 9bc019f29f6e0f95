#pragma once
// global: the game's shared state, its settings, the level table and the small routines every module uses.
// Every global here is written only on the main thread; the comment says who writes it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "datafile.h"
#include "levelfile.h"
#include "records.h"

// ---- Settings: written by the launcher before the game window exists, read-only afterwards.
extern int32_t screenWidth;     // horizontal resolution and game window width, pixels
extern int32_t screenHeight;    // vertical resolution, kept paired with the width by the launcher
extern int32_t colorDepth;      // bits per pixel for the full-screen mode
extern bool fullscreenMode;     // switch the display mode at start, restore it on every way out
extern bool antialiasing;       // point, line and polygon smoothing
extern bool textureFiltering;   // linear (on) or nearest (off) texture filter
extern bool backgroundEnabled;  // the floating background cubes
extern bool particlesEnabled;   // the snake's particle trail
extern bool lowPolyModels;      // shown and toggled by the launcher only
extern bool drawFps;            // fpsText on the HUD
extern bool musicEnabled;       // the music track
extern bool soundsEnabled;      // the sound effects

// The address that "homepage" opens, from the menu and the launcher.
extern std::string homePageAddress;

// ---- View constants.
extern float fieldOfView;    // vertical field of view of the play projection, degrees
extern float nearPlane;      // near clipping distance
extern float farPlane;       // far clipping distance
extern float aspectRatio;    // screenWidth / screenHeight, set once by initGame
extern int32_t viewRadiusX;  // half-width in cells of the window drawn around the head
extern int32_t viewRadiusY;  // half-height in cells of that window
extern float hudBarHeight;   // height of the HUD bars, screenHeight / 9, set once by initGame

// ---- Level table and progress; arrays are indexed 1..5, element 0 unused.
extern std::string levelNames[6];  // level n is read from "levels/" + levelNames[n] + ".lvl"; endLevel unlocks 5
// levelTargets, the targets needed to pass each level, stand in levelfile.h beside the levels' file names.
extern int32_t currentLevel;    // level chosen in the menu, 1..5 (key handler); "play" starts it
extern int32_t levelInPlay;     // level the last startLevel started, 1..5: restarted, counted and credited (startLevel)
extern bool levelPassed[6];     // passed since the last reset (endLevel, resetProgress)
extern int32_t levelsPassed;    // number of set levelPassed flags
extern bool gameInProgress;     // a level runs and "continue" may return to it
extern int32_t difficulty;      // 1..5 (key handler)
extern float difficultyFactor;  // difficulty^2 / 10 + 0.3; item points are divided by it

// ---- Screen state and menu (transitions in the key handler, game flow and intro).
extern bool introActive;       // intro or message screen shown; precedes everything
extern bool menuActive;        // menu shown when introActive is false
extern bool paused;            // frameTime is 0 while set
extern bool quitRequested;     // the main loop ends
extern bool singleLevel;       // one level file played alone (vorlix --play-level): no intro, no menu
extern int32_t menuSelection;  // highlighted menu item, 1..menuItemCount
// The menu's items as the selection numbers them: the two choices, then the six commands in two rows of three.
constexpr int32_t menuItemLevel = 1, menuItemDifficulty = 2, menuItemPlay = 3, menuItemContinue = 4, menuItemReset = 5,
                  menuItemHelp = 6, menuItemHomepage = 7, menuItemExit = 8;
constexpr int32_t menuItemCount = menuItemExit;
// Why the menu's last choice did nothing, shown under its choices until the next key (key handler).
extern std::string menuNotice;

// ---- Time and effects.
extern float frameTime;          // ms since the previous frame, 0 while paused (frame clock)
extern float timeScale;          // 0.4 during slow motion in play, else 1 (frame clock)
extern float slowMotion;         // slow motion is on while above 0; decays towards -1 (frame clock, pickups)
extern float gameTime;           // scaled ms of play since start-up, never reset per level
extern std::string messageText;  // name of the last object picked up
extern float messageTime;        // the HUD shows messageText while this is above 0
extern std::string fpsText;      // "fps: " and the frames of the last second

extern const std::string title;       // "Vorlix"
extern const std::string version;     // shown by the launcher
extern const int32_t objectLifetime;  // ms an item stays on the field

// ---- Texture names of the eight game textures; 0 when a file failed to load (textures module).
extern uint32_t texFree1, texFree2, texFree3, texWall1, texWall2, texWall3, texHead, texBody;

// ---- Common routines.
RColor4 color4(float r, float g, float b, float a);
// Seeds the one shared generator; initGame seeds it from the clock, tests with a fixed value.
void seedRandom(uint64_t seed);
// Next draw as an integer uniformly in 0..n-1; 0 when n <= 0.
int32_t randomInt(int32_t n);
// Next draw uniformly in [0, 1).
double randomReal();
// Decimal digits with a leading "-" for negatives.
std::string intToText(int32_t value);
long double arcTan2(long double y, long double x);
long double arcSin(long double x);
long double radToDeg(long double radians);
// Rounds to the nearest integer, ties to even (the game's one rounding rule).
int32_t roundEven(double value);
// Moves value towards target by step without ever landing on or passing it; modes 0 both ways, 1 up, 2 down.
void approach(float& value, uint16_t mode, float target, float step);
// 2000 / d^4 with d the distance to the snake's head over its light pulse; +infinity at the head.
float lightFactor(float x, float y);

// GL helpers; need a current context.
void bindTexture(uint32_t texture);
// Binds the texture of a cell's texture kind 1..6; any other kind leaves the binding as it was.
void bindCellTexture(int16_t kind);
// On: additive blend, depth test off. Off: alpha blend, depth test on. Never toggles GL_BLEND itself.
void setAdditiveBlend(bool on);
// The animated full-screen quad behind the intro and the menu; expects beginOrtho.
void drawGradient(float t);
// Screen-pixel drawing: (0, 0) top-left, y downwards. Every beginOrtho is matched by one endOrtho.
void beginOrtho();
void endOrtho();

// Restores every global above to its start-up value (tests start each case from a fresh game).
void resetGlobals();
// Where the game goes back to its menu (Escape in play, the end of a message): the menu, or, when one
// level is played alone, the end of the game.
void openMenu();

// A fatal error of a data file, as the player is told of it.
struct RDataError {
  std::string fileName;
  int32_t line = 0;  // line of the text at fault; 0 when the error has none
  std::string what;  // what went wrong: the text found or the system's reason
  int32_t code = 0;  // input/output error number, also the exit code: 2, 5, 100 or 106
};
// "file, line n: what (I/O error code)", the line part only where there is one.
std::string dataErrorText(const RDataError& error);
// Input/output error number of a failed open or read: 2 missing, 5 access denied, 100 any other failure.
int32_t ioErrorOf(int errorNumber);
// readFileText, fileFailureText and the data file limit stand in datafile.h.

// Ends the program for a value in a data file that is not a number (error 106).
[[noreturn]] void fatalDataError(const std::string& fileName, int32_t line, const std::string& found);
// Ends the program for a data file that cannot be opened or read; errorNumber is readFileText's failure.
[[noreturn]] void fatalFileError(const std::string& fileName, int errorNumber);
// Reads a file the game can do without: false when it is missing, a folder or not for this user to open; a
// pipe, a device, a file over the limit or a failed read is a fatal data error all the same.
bool readOptionalFile(const std::string& fileName, std::string& text);
// Ends the program for any other fatal data error.
[[noreturn]] void fatalError(const RDataError& error);
// What a fatal data error does: restores the display, prints the error text on stderr, shows it in a
// message window where there is a screen (services.showError) and exits with its code once dismissed.
// Fuzzing replaces it.
extern void (*dataErrorHandler)(const RDataError& error);
