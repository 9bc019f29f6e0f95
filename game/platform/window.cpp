// The game window, its OpenGL context, the buffer swap and the display modes.
#include <GL/gl.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <vector>

#include "activation.h"
#include "ending.h"
#include "fullscreen.h"
#include "keeper.h"
#include "layer.h"
#include "platform.h"

namespace {
SDL_Window* gameWindow;   // the one game window; null until created and after release
SDL_GLContext glContext;  // current on the main thread before each frame (useGameContext)
int32_t chosenWidth;      // the window size asked for, which the game draws at in every mode
int32_t chosenHeight;
int depthBits;              // depth buffer size the window was created with: 24, or 16 when refused
bool fullScreen;            // full-screen in either way: a switched mode or a window covering the screen
bool presentsFrames;        // false on the offscreen driver, whose one pbuffer has nothing to present
bool modeToCheck;           // a mode switch asked for while the window was hidden; known once it shows
bool coverAfterFirstFrame;  // full-screen on a screen-sized window, its state still to be set by the first swap
Monitor home;               // the game window's monitor: its top-left corner in a window, all of it full-screen
bool modeTaken;             // SDL says the display took the chosen mode (a compositor may still size the window larger)
bool fitting;       // the mode did not really take: each frame, drawn at the chosen size, is scaled to the window
PictureFit fit;     // where the scaled picture goes while fitting
GLuint fitTexture;  // the frame's copy for fitting, fitTextureSize texels; made once per size
int32_t fitTextureSize[2];

// Caption of the game window: the window is borderless, so only task lists show it.
constexpr const char* caption = "Vorlix";

SDL_Window* openWindow(int depth) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
  depthBits = depth;
  // Hidden until showGameWindow, after the first frame is drawn, so the player never sees an undrawn window;
  // a full-screen switch before that leaves it hidden.
  return SDL_CreateWindow(caption, home.x, home.y, chosenWidth, chosenHeight,
                          SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_HIDDEN);
}

void setWindowIcon() {
  SDL_Surface* icon = loadPicture("vorlix.bmp");
  if (!icon) return;  // a missing or refused icon leaves the desktop's default
  SDL_SetWindowIcon(gameWindow, icon);
  SDL_FreeSurface(icon);
}

Uint32 formatOfDepth(int32_t bits) {
  switch (bits) {
    case 15: return SDL_PIXELFORMAT_RGB555;
    case 16: return SDL_PIXELFORMAT_RGB565;
    case 24: return SDL_PIXELFORMAT_RGB24;
    case 32: return SDL_PIXELFORMAT_RGB888;
    default: return 0;
  }
}

// A mode of exactly width x height, at the asked depth when the display has one, else at its own depth
// (X11 and Wayland cannot change depth).
bool findMode(int display, int32_t width, int32_t height, int32_t bits, SDL_DisplayMode& found) {
  for (Uint32 format : {formatOfDepth(bits), Uint32{0}}) {
    SDL_DisplayMode wanted{format, width, height, 0, nullptr};
    if (SDL_GetClosestDisplayMode(display, &wanted, &found) && found.w == width && found.h == height) return true;
  }
  return false;
}

bool currentModeIs(int display, int32_t width, int32_t height) {
  SDL_DisplayMode current;
  return SDL_GetCurrentDisplayMode(display, &current) == 0 && current.w == width && current.h == height;
}

// SDL's Wayland driver shows a mode by scaling the window's picture over the output: the window takes the
// mode's size, and the screen's own mode stays.
bool modesEmulated() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && SDL_strcmp(driver, "wayland") == 0;
}

int windowDisplay() { return std::max(SDL_GetWindowDisplayIndex(gameWindow), 0); }

// Full-screen as a window covering the screen at its own mode. A hidden window takes the screen's place
// and size now and its full-screen state after its first frame shows: so it maps at its final size with
// that frame, instead of standing there empty while the window manager answers.
void coverScreen(int display) {
  modeTaken = false;
  SDL_Rect bounds;
  if ((SDL_GetWindowFlags(gameWindow) & SDL_WINDOW_HIDDEN) && SDL_GetDisplayBounds(display, &bounds) == 0) {
    SDL_SetWindowPosition(gameWindow, bounds.x, bounds.y);
    SDL_SetWindowSize(gameWindow, bounds.w, bounds.h);
    // The GL takes a window's new size at a swap; of a hidden window it shows nothing.
    if (glContext) SDL_GL_SwapWindow(gameWindow);
    coverAfterFirstFrame = true;
    return;
  }
  SDL_SetWindowFullscreen(gameWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The game's monitor is only part of what SDL takes for one display (monitors set on one wide output): a mode
// switch there would change every monitor of the output, so the window covers its own monitor at the mode it has.
bool monitorSharesDisplay(int display) {
  SDL_Rect bounds;
  if (home.w <= 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return false;
  return bounds.x != home.x || bounds.y != home.y || bounds.w != home.w || bounds.h != home.h;
}

void coverMonitor() {
  modeTaken = false;
  SDL_SetWindowPosition(gameWindow, home.x, home.y);
  SDL_SetWindowSize(gameWindow, home.w, home.h);
  if (glContext) SDL_GL_SwapWindow(gameWindow);
}

bool switchDisplayMode(int32_t width, int32_t height, int32_t bits) {
  if (!gameWindow) return false;
  const bool hidden = SDL_GetWindowFlags(gameWindow) & SDL_WINDOW_HIDDEN;
  const int display = windowDisplay();
  if (monitorSharesDisplay(display)) {
    coverMonitor();
    fullScreen = true;
    placeGamePicture();
    return false;
  }
  SDL_DisplayMode mode;
  bool switched = false;
  // Whatever ends the game from here on, even SIGKILL, the keeper puts the desktop's modes back.
  if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) keeperSaveModes();
  if (findMode(display, width, height, bits, mode) && SDL_SetWindowDisplayMode(gameWindow, &mode) == 0 &&
      SDL_SetWindowFullscreen(gameWindow, SDL_WINDOW_FULLSCREEN) == 0) {
    // A hidden window only records the wish: the switch happens as it shows, and showGameWindow checks it.
    modeToCheck = hidden;
    switched = hidden || modesEmulated() || currentModeIs(display, width, height);
  }
  modeTaken = switched;
  // Where the display cannot switch, full-screen is a window covering the screen at its own mode.
  if (!switched) coverScreen(display);
  fullScreen = true;
  placeGamePicture();
  return switched;
}

void restoreMode() {
  if (!gameWindow || !fullScreen) return;
  // Leaving full-screen puts the desktop's mode back and the window at its own size and place.
  SDL_SetWindowFullscreen(gameWindow, 0);
  SDL_SetWindowSize(gameWindow, chosenWidth, chosenHeight);
  SDL_SetWindowPosition(gameWindow, home.x, home.y);
  fullScreen = false;
  modeTaken = false;
  coverAfterFirstFrame = false;
  placeGamePicture();
}

// The smallest power of two not below size (GL 1.1 textures have such sides).
int32_t powerOfTwo(int32_t size) {
  int32_t side = 1;
  while (side < size) side *= 2;
  return side;
}

// The texture the frame is copied into, made for the chosen size on first use; false when GL cannot hold it.
bool prepareFitTexture() {
  const int32_t width = powerOfTwo(chosenWidth), height = powerOfTwo(chosenHeight);
  if (fitTexture && fitTextureSize[0] == width && fitTextureSize[1] == height) {
    glBindTexture(GL_TEXTURE_2D, fitTexture);
    return true;
  }
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (width > largest || height > largest) return false;
  if (!fitTexture) glGenTextures(1, &fitTexture);
  glBindTexture(GL_TEXTURE_2D, fitTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  // Black beyond the copied part: the filter at the picture's edges blends in black, as around it, not garbage.
  const std::vector<GLubyte> black(static_cast<size_t>(width) * height * 4, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, black.data());
  fitTextureSize[0] = width;
  fitTextureSize[1] = height;
  return true;
}

// The frame, drawn at the chosen size in the back buffer's bottom-left corner, scaled over the window to fit,
// black around it; every GL state the next frame relies on is as it was.
void drawFittedPicture() {
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(gameWindow, &width, &height);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  for (GLenum mode : {GL_TEXTURE, GL_MODELVIEW, GL_PROJECTION}) {
    glMatrixMode(mode);
    glPushMatrix();
    glLoadIdentity();
  }
  if (prepareFitTexture()) {
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, chosenWidth, chosenHeight);
    for (GLenum capability :
         {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_BLEND, GL_LIGHTING, GL_COLOR_MATERIAL,
          GL_CULL_FACE, GL_FOG, GL_POLYGON_SMOOTH, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_DITHER})
      glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(fit.x, fit.y, fit.width, fit.height);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const float s = static_cast<float>(chosenWidth) / static_cast<float>(fitTextureSize[0]);
    const float t = static_cast<float>(chosenHeight) / static_cast<float>(fitTextureSize[1]);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(s, 0);
    glVertex2f(1, -1);
    glTexCoord2f(s, t);
    glVertex2f(1, 1);
    glTexCoord2f(0, t);
    glVertex2f(-1, 1);
    glEnd();
  }
  for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE}) {
    glMatrixMode(mode);
    glPopMatrix();
  }
  glPopAttrib();
}

void swapWindow() {
  if (!gameWindow || !glContext) return;
  // Swapping the offscreen driver's single pbuffer shows nothing, and Mesa 22 keeps memory on every
  // such swap after drawing (megabytes a second); finishing the frame's commands is all it needs.
  if (fitting) drawFittedPicture();
  if (presentsFrames) SDL_GL_SwapWindow(gameWindow);
  else glFlush();
  if (coverAfterFirstFrame && !(SDL_GetWindowFlags(gameWindow) & SDL_WINDOW_HIDDEN)) {
    coverAfterFirstFrame = false;
    SDL_SetWindowFullscreen(gameWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    placeGamePicture();
  }
}
}  // namespace

bool createGameWindow(int32_t width, int32_t height, std::string& error) {
  chosenWidth = width;
  chosenHeight = height;
  home = homeMonitor();
  gameWindow = openWindow(24);
  if (!gameWindow) gameWindow = openWindow(16);
  if (!gameWindow) {
    error = std::string("cannot create the game window: ") + SDL_GetError();
    return false;
  }
  setWindowIcon();
  watchDisplayOf(gameWindow);
  presentsFrames = SDL_strcmp(SDL_GetCurrentVideoDriver(), "offscreen") != 0;
  return true;
}

bool createGLContext(std::string& error) {
  if (!gameWindow) {
    error = "cannot create the OpenGL context: no game window";
    return false;
  }
  glContext = SDL_GL_CreateContext(gameWindow);
  if (!glContext && depthBits > 16) {
    // The window's visual is fixed at creation, so a smaller depth buffer needs a new window.
    SDL_DestroyWindow(gameWindow);
    gameWindow = openWindow(16);
    if (gameWindow) {
      setWindowIcon();
      glContext = SDL_GL_CreateContext(gameWindow);
    }
  }
  if (!glContext) {
    error = std::string("cannot create the OpenGL context: ") + SDL_GetError();
    return false;
  }
  if (SDL_GL_MakeCurrent(gameWindow, glContext) != 0) {
    error = std::string("cannot make the OpenGL context current: ") + SDL_GetError();
    return false;
  }
  // Adaptive vsync first, then plain vsync; without either, paceFrame keeps the loop from spinning.
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  placeGamePicture();
  return true;
}

void releaseGLContext() {
  if (!gameWindow) return;
  // The context takes its textures with it.
  fitTexture = 0;
  SDL_GL_MakeCurrent(gameWindow, nullptr);
  if (glContext) SDL_GL_DeleteContext(glContext);
  glContext = nullptr;
  fitting = false;
  modeTaken = false;
  SDL_DestroyWindow(gameWindow);
  gameWindow = nullptr;
  fullScreen = false;
}

void showGameWindow() {
  if (!gameWindow) return;
  // The frame drawn while hidden is finished now, so the swap after this shows it at once.
  if (glContext) glFinish();
  SDL_ShowWindow(gameWindow);
  if (modeToCheck) {
    modeToCheck = false;
    if (!modesEmulated() && !currentModeIs(windowDisplay(), chosenWidth, chosenHeight)) {
      SDL_SetWindowFullscreen(gameWindow, 0);
      coverScreen(windowDisplay());
    }
    placeGamePicture();
  }
  SDL_RaiseWindow(gameWindow);
  SDL_ShowCursor(SDL_DISABLE);
}

bool activateGameWindow(const std::string& token) {
  if (!gameWindow) return true;
  if (SDL_GetWindowFlags(gameWindow) & SDL_WINDOW_HIDDEN) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(gameWindow, &info) && info.subsystem == SDL_SYSWM_WAYLAND)
    activateSurface(info.info.wl.display, info.info.wl.surface, token);
  return true;
}

void useGameContext() {
  // The launcher's window, drawn through GL where it has no framebuffer of its own (Wayland), takes the current
  // context whenever it redraws; SDL does nothing when the game's is current already.
  if (gameWindow && glContext) SDL_GL_MakeCurrent(gameWindow, glContext);
}

void placeGamePicture() {
  if (!gameWindow) return;
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(gameWindow, &width, &height);
  // Full-screen at a mode SDL took while the window is larger: the frame is drawn in the bottom-left corner and
  // scaled to the window at the swap, as the HUD and text draw in window pixels of the chosen size.
  fitting = fullScreen && modeTaken && fitPicture(width, height, chosenWidth, chosenHeight, fit);
  if (fitting) {
    pictureX = 0;
    pictureY = 0;
  } else {
    // Centred in a larger window; in a smaller one the top-left part stays in view (GL counts from the bottom).
    pictureX = width > chosenWidth ? (width - chosenWidth) / 2 : 0;
    pictureY = height > chosenHeight ? (height - chosenHeight) / 2 : height - chosenHeight;
  }
  if (glContext) setGameViewport();
}

bool fitPicture(int32_t windowWidth, int32_t windowHeight, int32_t pictureWidth, int32_t pictureHeight,
                PictureFit& fit) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth < pictureWidth || windowHeight < pictureHeight ||
      (windowWidth == pictureWidth && windowHeight == pictureHeight))
    return false;
  const int64_t across = int64_t{windowWidth} * pictureHeight, down = int64_t{windowHeight} * pictureWidth;
  if (across <= down) {
    // The window is narrower than the picture's aspect: full width, bands above and below.
    fit.width = windowWidth;
    fit.height = static_cast<int32_t>((across + pictureWidth / 2) / pictureWidth);
  } else {
    fit.height = windowHeight;
    fit.width = static_cast<int32_t>((down + pictureHeight / 2) / pictureHeight);
  }
  fit.x = (windowWidth - fit.width) / 2;
  fit.y = (windowHeight - fit.height) / 2;
  return true;
}

bool gameWindowOutOfSight() {
  return gameWindow && (SDL_GetWindowFlags(gameWindow) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
}

namespace {
void showErrorWindow(const std::string& text) {
  // The game window stays on top of everything; out of the way, so the message is seen and answered.
  if (gameWindow) SDL_HideWindow(gameWindow);
  // The message window's loop hears no quit request: a signal ends the game at once while it shows, and after
  // a request already made the error on stderr is all the player wants.
  if (!beginDeafWait()) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text.c_str(), nullptr);
  endDeafWait();
}
}  // namespace

void installWindowServices(Services& target) {
  // Without a screen (the offscreen and dummy drivers) stderr is all there is.
  if (videoHasScreen()) target.showError = showErrorWindow;
  target.setDisplayMode = switchDisplayMode;
  target.restoreDisplayMode = restoreMode;
  target.releaseGLContext = releaseGLContext;
  target.swapBuffers = swapWindow;
  // Software GL takes a tenth of a second or more to load; a failure here shows again at the game window.
  target.prepareGraphics = [] { SDL_GL_LoadLibrary(nullptr); };
}

void stopWindow() {
  restoreMode();
  releaseGLContext();
}
