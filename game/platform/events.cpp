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

uint32_t virtualKeyOf(int scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 65 + (scancode - SDL_SCANCODE_A);
  switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_SPACE: return 32;
    case SDL_SCANCODE_LEFT: return 37;
    case SDL_SCANCODE_UP: return 38;
    case SDL_SCANCODE_RIGHT: return 39;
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
      uint32_t key = virtualKeyOf(event.key.keysym.scancode);
      if (key == 0) return false;
      message.message = keyDownMessage;
      message.wParam = key;
      message.lParam = event.key.repeat ? autoRepeat : firstPress;
      return true;
    }
    default: return false;
  }
}

void drainMessages(WindowProcedure procedure) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // The launcher stays open behind the game and keeps its own procedure.
    if (launcherTakesEvent(event)) continue;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) placeGamePicture();
    WindowMessage message;
    if (messageOf(event, message)) procedure(message.message, message.wParam, message.lParam);
  }
}
