// SDL events become the messages of the game's window procedure.
#include <SDL.h>

#include "audio.h"
#include "ending.h"
#include "launcher.h"
#include "layer.h"
#include "messages.h"
#include "platform.h"

namespace {
// Key-down parameter bits: repeat count 1, and bit 30 set when the key was already down (auto-repeat).
constexpr intptr_t firstPress = 1, autoRepeat = intptr_t{1} << 30 | 1;

bool sdlLayoutHas(int32_t keycode) { return SDL_GetScancodeFromKey(keycode) != SDL_SCANCODE_UNKNOWN; }

// The virtual-key code of letter key by its label, or 0: the layout's other letters are the game's only by label.
uint32_t letterOf(int32_t keycode) {
  if (keycode < 'a' || keycode > 'z') return 0;
  // W, A, S and D steer from where they sit on a QWERTY board; their labels elsewhere are not theirs.
  if (keycode == 'w' || keycode == 'a' || keycode == 's' || keycode == 'd') return 0;
  return keyA + static_cast<uint32_t>(keycode - 'a');
}
}  // namespace

uint32_t virtualKeyOf(int scancode, int32_t keycode, LayoutQuery layoutHas) {
  if (!layoutHas) layoutHas = sdlLayoutHas;
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    const uint32_t positional = keyA + (scancode - SDL_SCANCODE_A);
    if (positional == keyW || positional == keyA || positional == keyS || positional == keyD) return positional;
    if (keycode >= 'a' && keycode <= 'z') return letterOf(keycode);
    // A key whose label is no Latin letter (a Cyrillic layout) keeps its position, unless the layout has
    // that letter on another key.
    return layoutHas(static_cast<int32_t>('a' + (positional - keyA))) ? 0 : positional;
  }
  // A Latin letter on a key that is no letter on QWERTY (AZERTY's M, Dvorak's S) counts by its label too.
  if (uint32_t byLabel = letterOf(keycode)) return byLabel;
  switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return keyEnter;
    case SDL_SCANCODE_ESCAPE: return keyEscape;
    case SDL_SCANCODE_SPACE: return keySpace;
    // The keypad steers too, its arrows (NumLock off) and digits (on) alike: one physical key either way.
    case SDL_SCANCODE_KP_4:
    case SDL_SCANCODE_LEFT: return keyLeft;
    case SDL_SCANCODE_KP_8:
    case SDL_SCANCODE_UP: return keyUp;
    case SDL_SCANCODE_KP_6:
    case SDL_SCANCODE_RIGHT: return keyRight;
    case SDL_SCANCODE_KP_2:
    case SDL_SCANCODE_DOWN: return keyDown;
    case SDL_SCANCODE_PAUSE: return keyPause;
    default: return 0;
  }
}

bool messageOf(const SDL_Event& event, WindowMessage& message) {
  message = WindowMessage{};
  switch (event.type) {
    case SDL_QUIT: message.message = messageClose; return true;
    case SDL_WINDOWEVENT:
      if (event.window.event != SDL_WINDOWEVENT_CLOSE) return false;
      message.message = messageClose;
      return true;
    case SDL_APP_TERMINATING: message.message = messageEndSession; return true;
    case SDL_KEYDOWN: {
      uint32_t key = virtualKeyOf(event.key.keysym.scancode, event.key.keysym.sym);
      if (key == 0) return false;
      message.message = messageKeyDown;
      message.wParam = key;
      message.lParam = event.key.repeat ? autoRepeat : firstPress;
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERAXISMOTION: {
      uint32_t key = gamepadKeyOf(event);
      if (key == 0) return false;
      message.message = messageKeyDown;
      message.wParam = key;
      message.lParam = firstPress;
      return true;
    }
    default: return false;
  }
}

void drainMessages(WindowProcedure procedure) {
  keepAudio();
  applyActivationTokens();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) endIfDisplayLost();
    if (gamepadDeviceEvent(event)) continue;
    // The launcher stays open behind the game and keeps its own procedure.
    if (launcherTakesEvent(event)) continue;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) placeGamePicture();
    WindowMessage message;
    if (messageOf(event, message)) procedure(message.message, message.wParam, message.lParam);
  }
}
