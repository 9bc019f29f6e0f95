// SDL events become the messages of the game's window procedure.
#include <SDL.h>

#include "launcher.h"
#include "platform.h"

namespace {
// Window messages and virtual-key codes, as the game's window procedure knows them.
constexpr uint32_t closeMessage = 16, endSessionMessage = 17, keyDownMessage = 256;
// Key-down parameter bits: repeat count 1, and bit 30 set when the key was already down (auto-repeat).
constexpr intptr_t firstPress = 1, autoRepeat = intptr_t{1} << 30 | 1;
}  // namespace

namespace {
bool sdlLayoutHas(int32_t keycode) { return SDL_GetScancodeFromKey(keycode) != SDL_SCANCODE_UNKNOWN; }

// The virtual-key code of letter key by its label, or 0: the layout's other letters are the game's only by label.
uint32_t letterOf(int32_t keycode) {
  if (keycode < 'a' || keycode > 'z') return 0;
  // W, A, S and D steer from where they sit on a QWERTY board; their labels elsewhere are not theirs.
  if (keycode == 'w' || keycode == 'a' || keycode == 's' || keycode == 'd') return 0;
  return static_cast<uint32_t>('A' + (keycode - 'a'));
}
}  // namespace

uint32_t virtualKeyOf(int scancode, int32_t keycode, LayoutQuery layoutHas) {
  if (!layoutHas) layoutHas = sdlLayoutHas;
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    const uint32_t positional = 65 + (scancode - SDL_SCANCODE_A);
    if (positional == 'W' || positional == 'A' || positional == 'S' || positional == 'D') return positional;
    if (keycode >= 'a' && keycode <= 'z') return letterOf(keycode);
    // A key whose label is no Latin letter (a Cyrillic layout) keeps its position, unless the layout has
    // that letter on another key.
    return layoutHas(static_cast<int32_t>('a' + (positional - 'A'))) ? 0 : positional;
  }
  // A Latin letter on a key that is no letter on QWERTY (AZERTY's M, Dvorak's S) counts by its label too.
  if (uint32_t byLabel = letterOf(keycode)) return byLabel;
  switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_SPACE: return 32;
    // The keypad steers too, its arrows (NumLock off) and digits (on) alike: one physical key either way.
    case SDL_SCANCODE_KP_4:
    case SDL_SCANCODE_LEFT: return 37;
    case SDL_SCANCODE_KP_8:
    case SDL_SCANCODE_UP: return 38;
    case SDL_SCANCODE_KP_6:
    case SDL_SCANCODE_RIGHT: return 39;
    case SDL_SCANCODE_KP_2:
    case SDL_SCANCODE_DOWN: return 40;
    case SDL_SCANCODE_PAUSE: return 19;
    default: return 0;
  }
}

bool messageOf(const SDL_Event& event, WindowMessage& message) {
  message = WindowMessage{};
  switch (event.type) {
    case SDL_QUIT: message.message = closeMessage; return true;
    case SDL_WINDOWEVENT:
      if (event.window.event != SDL_WINDOWEVENT_CLOSE) return false;
      message.message = closeMessage;
      return true;
    case SDL_APP_TERMINATING: message.message = endSessionMessage; return true;
    case SDL_KEYDOWN: {
      uint32_t key = virtualKeyOf(event.key.keysym.scancode, event.key.keysym.sym);
      if (key == 0) return false;
      message.message = keyDownMessage;
      message.wParam = key;
      message.lParam = event.key.repeat ? autoRepeat : firstPress;
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERAXISMOTION: {
      uint32_t key = gamepadKeyOf(event);
      if (key == 0) return false;
      message.message = keyDownMessage;
      message.wParam = key;
      message.lParam = firstPress;
      return true;
    }
    default: return false;
  }
}

void drainMessages(WindowProcedure procedure) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (gamepadDeviceEvent(event)) continue;
    // The launcher stays open behind the game and keeps its own procedure.
    if (launcherTakesEvent(event)) continue;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) placeGamePicture();
    WindowMessage message;
    if (messageOf(event, message)) procedure(message.message, message.wParam, message.lParam);
  }
}
