// The launcher window: SDL window, software renderer, SDL2_ttf text, the launcher's messages.
#include "launcher.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "ending.h"
#include "font.h"
#include "layer.h"
#include "platform.h"
#include "services.h"

namespace {
SDL_Window* launcherWindow;      // open from runSetup until the program ends, behind the game window
SDL_Renderer* launcherRenderer;  // software, so the game's OpenGL context stays current
LauncherArt* launcherArt;        // fonts and box images of launcherRenderer
bool noScreen;                   // the video driver has no screen or input: the launcher answers "run" itself
bool answered;                   // that answer was given
std::string openError;           // why the window could not be opened
int scale = 1;                   // window points per launcher pixel: 2 on a 192 dpi X screen

// Font cell height and average character width, as the launcher's four fonts ask for them.
struct FontSize {
  int height, width;
};
constexpr FontSize fontSizes[4] = {{18, 13}, {13, 6}, {12, 5}, {12, 5}};

// Opens the face at a size whose cell height and average lowercase advance are the asked ones: the
// vertical and horizontal resolutions scale the two independently, as a font asked for by both does.
TTF_Font* openFont(const std::string& file, int32_t index, FontSize size) {
  // At 7200 dpi a 1-point em is 100 pixels: measure there, then scale.
  constexpr int reference = 7200;
  TTF_Font* probe = TTF_OpenFontIndexDPI(file.c_str(), 1, index, reference, reference);
  if (!probe) return nullptr;
  const int height = TTF_FontHeight(probe);
  int width = 0;
  TTF_SizeUTF8(probe, "abcdefghijklmnopqrstuvwxyz ", &width, nullptr);
  TTF_CloseFont(probe);
  if (height <= 0 || width <= 0) return nullptr;
  const double averageWidth = width / 27.0;
  const auto vdpi = static_cast<unsigned>(std::lround(reference * size.height / static_cast<double>(height)));
  const auto hdpi = static_cast<unsigned>(std::lround(reference * size.width / averageWidth));
  return TTF_OpenFontIndexDPI(file.c_str(), 1, index, hdpi, vdpi);
}

SDL_Color sdlColour(SetupColour c) { return SDL_Color{c.r, c.g, c.b, 255}; }

// One pixel of the 2-pixel pen: the pen covers the point and the pixels above and to its left.
void penDot(SDL_Renderer* renderer, int x, int y, int scale) {
  SDL_Rect dot{(x - 1) * scale, (y - 1) * scale, 2 * scale, 2 * scale};
  SDL_RenderFillRect(renderer, &dot);
}

// A pen line from one point towards another, the end point left for the next line (as LineTo does).
void penLine(SDL_Renderer* renderer, int x0, int y0, int x1, int y1, int scale) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  while (x0 != x1 || y0 != y1) {
    penDot(renderer, x0, y0, scale);
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

int floorDiv(int value, int by) { return value >= 0 ? value / by : -((-value + by - 1) / by); }

uint32_t launcherWindowId() { return launcherWindow ? SDL_GetWindowID(launcherWindow) : 0; }

// The launcher's message an SDL event stands for; false for events of other windows and ones it ignores.
// alone: the launcher is the program's only window, so keys and clicks that SDL has not yet tied to a
// window (its focus lags the window manager's by a moment on X11) are the launcher's too.
bool setupMessageOf(const SDL_Event& event, SetupMessage& message, bool alone) {
  const uint32_t id = launcherWindowId();
  auto ours = [&](uint32_t windowId) { return windowId == id || (alone && windowId == 0); };
  message = SetupMessage{};
  switch (event.type) {
    case SDL_QUIT: message.message = messageClose; return true;
    case SDL_WINDOWEVENT:
      if (event.window.windowID != id) return false;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_MOVED: message.message = messageMove; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: message.message = messageActivate, message.wParam = 1; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: message.message = messageActivate; return true;
        case SDL_WINDOWEVENT_EXPOSED: message.message = messagePaint; return true;
        case SDL_WINDOWEVENT_CLOSE: message.message = messageClose; return true;
        default: return false;
      }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (!ours(event.key.windowID)) return false;
      const uint32_t key = virtualKeyOf(event.key.keysym.scancode, event.key.keysym.sym);
      if (key == 0) return false;
      message.message = event.type == SDL_KEYDOWN ? messageKeyDown : messageKeyUp;
      message.wParam = key;
      message.lParam = 1;
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      // Gamepads belong to no window: the launcher's only while it is alone.
      uint32_t key = 0;
      bool down = false;
      if (!alone || !launcherPadKey(event, key, down)) return false;
      message.message = down ? messageKeyDown : messageKeyUp;
      message.wParam = key;
      message.lParam = 1;
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (!ours(event.button.windowID) || event.button.button != SDL_BUTTON_LEFT) return false;
      message.message = messageLeftButtonDown;
      // The picture's own pixels, whatever the window's scale (a pointer above the window stays above it).
      message.lParam = clickAt(floorDiv(event.button.x, scale), floorDiv(event.button.y, scale));
      return true;
    default: return false;
  }
}

bool createWindow(int32_t width, int32_t height) {
  if (noScreen) return true;
  // Centred on the monitor the player looks at, scaled to the screen's resolution as long as it fits there.
  const Desktop desktop = readDesktop();
  Monitor monitor = monitorFor(desktop);
  if (monitor.w <= 0 || monitor.h <= 0) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) mode.w = width, mode.h = height;
    monitor = Monitor{0, 0, mode.w, mode.h, true};
  }
  settleHomeMonitor(monitor);
  scale = fittingScale(launcherScale(desktop.dpi), monitor, width, height);
  const int w = width * scale, h = height * scale;
  // The click that gives the launcher the focus chooses too; SDL would drop it on X11.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A borderless normal window: no caption bar, but a taskbar entry that shows the caption.
  launcherWindow = SDL_CreateWindow(setupCaption.c_str(), monitor.x + (monitor.w - w) / 2,
                                    monitor.y + (monitor.h - h) / 2, w, h,
                                    SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
  // On X11, SDL would otherwise back the window's surface with an OpenGL renderer of its own, whose context
  // would then be current instead of the game's. Wayland has no other framebuffer than that one (SDL asks
  // once, at the first window): the pixels are drawn the same, and the game makes its own context current
  // again before each frame.
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && SDL_strcmp(driver, "x11") == 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (launcherWindow) launcherRenderer = SDL_CreateRenderer(launcherWindow, -1, SDL_RENDERER_SOFTWARE);
  if (!launcherWindow || !launcherRenderer) {
    openError = std::string("cannot open the launcher window: ") + SDL_GetError();
    if (launcherWindow) SDL_DestroyWindow(launcherWindow);
    launcherWindow = nullptr;
    return false;
  }
  watchDisplayOf(launcherWindow);
  SDL_RaiseWindow(launcherWindow);
  SDL_SetWindowInputFocus(launcherWindow);
  // A compositor that scales its outputs (Wayland) gives the window more pixels than points: drawn in those.
  int pixels = 0;
  const bool measured = SDL_GetRendererOutputSize(launcherRenderer, &pixels, nullptr) == 0;
  const int outputScale = measured && pixels > w ? pixels / w : 1;
  launcherArt = new LauncherArt(launcherRenderer, scale * outputScale);
  return true;
}

void drawWindow(const SetupPicture& picture) {
  if (!launcherArt) return;
  launcherArt->draw(picture);
  SDL_RenderPresent(launcherRenderer);
}

bool nextMessage(SetupMessage& message, bool wait) {
  if (noScreen) {
    if (answered) return false;
    answered = true;
    message = SetupMessage{messageKeyDown, keyEnter, 1};
    return true;
  }
  SDL_Event event;
  while (wait ? SDL_WaitEvent(&event) != 0 : SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) endIfDisplayLost();
    if (gamepadDeviceEvent(event)) continue;
    if (setupMessageOf(event, message, true)) return true;
  }
  return false;
}

std::function<void(const std::string&)> platformShowError;

// The message window runs a loop of its own, in which the launcher's paint requests wait until it is
// dismissed: the game window is put out of the way first and the launcher shown in its place, drawn at once.
void showErrorOverLauncher(const std::string& text) {
  if (SDL_Window* game = SDL_GL_GetCurrentWindow(); game && launcherWindow) {
    SDL_HideWindow(game);
    SDL_ShowWindow(launcherWindow);
    // The window manager maps the launcher and takes the game window's frame away a moment later: drawn before
    // that, the launcher would stay blank or covered. Its exposure says it shows; the game ends after the message.
    const uint32_t end = SDL_GetTicks() + 1000;
    SDL_Event event;
    for (int32_t left = 1000; left > 0; left = static_cast<int32_t>(end - SDL_GetTicks())) {
      if (!SDL_WaitEventTimeout(&event, left)) break;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED &&
          event.window.windowID == launcherWindowId())
        break;
    }
  }
  if (launcherWindow) drawSetup();
  platformShowError(text);
}

void closeLauncher() {
  delete launcherArt;
  launcherArt = nullptr;
  if (launcherRenderer) SDL_DestroyRenderer(launcherRenderer);
  launcherRenderer = nullptr;
  if (launcherWindow) SDL_DestroyWindow(launcherWindow);
  launcherWindow = nullptr;
  if (TTF_WasInit()) TTF_Quit();
}
}  // namespace

struct LauncherArt::Resources {
  SDL_Renderer* renderer = nullptr;
  int scale = 1;
  TTF_Font* fonts[4] = {};
  SDL_Texture* boxes[2] = {};  // unchecked, checked; null when the file is missing
  int boxWidth[2] = {}, boxHeight[2] = {};
};

LauncherArt::LauncherArt(SDL_Renderer* renderer, int scale) : resources(new Resources) {
  resources->renderer = renderer;
  resources->scale = std::max(scale, 1);
  if (!TTF_WasInit()) TTF_Init();
  int32_t index = 0;
  // A missing "verdana" is replaced by the system's choice (DejaVu Sans on Debian).
  const std::string file = matchFontFile("verdana", &index);
  for (int i = 0; i < 4; ++i) {
    // Rendered at the scaled size, so the text stays as sharp as the screen is.
    const FontSize size{fontSizes[i].height * resources->scale, fontSizes[i].width * resources->scale};
    if (!file.empty()) resources->fonts[i] = openFont(file, index, size);
    if (resources->fonts[i]) TTF_SetFontHinting(resources->fonts[i], TTF_HINTING_LIGHT);
  }
  const char* boxFiles[2] = {"files/unchecked.bmp", "files/checked.bmp"};
  for (int i = 0; i < 2; ++i) {
    // A missing or refused image is not reported; its boxes are then simply not drawn.
    if (SDL_Surface* image = loadPicture(boxFiles[i])) {
      resources->boxes[i] = SDL_CreateTextureFromSurface(renderer, image);
      resources->boxWidth[i] = image->w;
      resources->boxHeight[i] = image->h;
      SDL_FreeSurface(image);
    }
  }
}

LauncherArt::~LauncherArt() {
  for (TTF_Font* font : resources->fonts) {
    if (font) TTF_CloseFont(font);
  }
  for (SDL_Texture* box : resources->boxes) {
    if (box) SDL_DestroyTexture(box);
  }
  delete resources;
}

void LauncherArt::draw(const SetupPicture& picture) {
  SDL_Renderer* renderer = resources->renderer;
  const int scale = resources->scale;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, setupWhite.r, setupWhite.g, setupWhite.b, 255);
  SDL_Rect all{0, 0, 170 * scale, 316 * scale};
  SDL_RenderFillRect(renderer, &all);

  SDL_SetRenderDrawColor(renderer, setupOrange.r, setupOrange.g, setupOrange.b, 255);
  for (size_t i = 1; i < picture.frame.size(); ++i) {
    penLine(renderer, picture.frame[i - 1].first, picture.frame[i - 1].second, picture.frame[i].first,
            picture.frame[i].second, scale);
  }

  for (const SetupText& text : picture.texts) {
    TTF_Font* font = resources->fonts[static_cast<int>(text.font)];
    if (!font || text.text.empty()) continue;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.text.c_str(), sdlColour(text.colour));
    if (!surface) continue;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_Rect place{text.x * scale, text.y * scale, surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (!texture) continue;
    if (text.font == SetupFont::vertical) {
      // Turned a quarter anticlockwise about its start, the text runs upwards with its cell to the right.
      SDL_Point start{0, 0};
      SDL_RenderCopyEx(renderer, texture, nullptr, &place, -90.0, &start, SDL_FLIP_NONE);
    } else {
      SDL_RenderCopy(renderer, texture, nullptr, &place);
    }
    SDL_DestroyTexture(texture);
  }

  // Only the images' top-left 11 x 11 pixels are shown.
  auto boxes = [&](const std::vector<int32_t>& rows, int which) {
    SDL_Texture* box = resources->boxes[which];
    if (!box) return;
    SDL_Rect from{0, 0, std::min(11, resources->boxWidth[which]), std::min(11, resources->boxHeight[which])};
    for (int32_t y : rows) {
      SDL_Rect to{18 * scale, y * scale, from.w * scale, from.h * scale};
      SDL_RenderCopy(renderer, box, &from, &to);
    }
  };
  boxes(picture.uncheckedBoxes, 0);
  boxes(picture.checkedBoxes, 1);
}

void installLauncherServices() {
  noScreen = !videoHasScreen();
  setupWindow.create = createWindow;
  setupWindow.draw = drawWindow;
  setupWindow.nextMessage = nextMessage;
  if (services.showError && !platformShowError) {
    platformShowError = services.showError;
    services.showError = showErrorOverLauncher;
  }
  // Registered after the platform's own exit handler, so it runs before SDL shuts down.
  std::atexit(closeLauncher);
}

const std::string& launcherError() { return openError; }

void hideLauncher() {
  if (launcherWindow) SDL_HideWindow(launcherWindow);
}

bool launcherTakesEvent(const SDL_Event& event) {
  if (!launcherWindow || event.type == SDL_QUIT) return false;
  SetupMessage message;
  if (!setupMessageOf(event, message, false)) {
    // The launcher's other events (size, enter, leave...) are its own too; the game never sees them.
    uint32_t id = 0;
    if (event.type == SDL_WINDOWEVENT) id = event.window.windowID;
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) id = event.key.windowID;
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) id = event.button.windowID;
    return id != 0 && id == launcherWindowId();
  }
  setupWindowProc(message.message, message.wParam, message.lParam);
  return true;
}
