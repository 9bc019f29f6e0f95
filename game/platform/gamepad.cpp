// Gamepads through SDL's game controller API: opened as they are plugged in, closed as they go, their
// buttons and left stick turned into the keys the game and the launcher know.
#include <SDL.h>

#include <map>

#include "layer.h"
#include "messages.h"
#include "platform.h"

namespace {
// One open gamepad and where its left stick stands on each axis: -1, 0 (at rest) or 1.
struct Pad {
  SDL_GameController* controller = nullptr;
  int stick[2] = {0, 0};
};
std::map<SDL_JoystickID, Pad> pads;  // by the joystick's instance id, as its events name it

// Past about half way the stick counts as pushed; it must come back under a quarter before the next push
// counts, so a stick held near the edge gives one key-down, not a stream.
constexpr int pushedAt = 16384, releasedAt = 8192;

// A new push of the left stick on the event's axis: its arrow, or 0.
uint32_t stickPush(const SDL_ControllerAxisEvent& motion) {
  if (motion.axis != SDL_CONTROLLER_AXIS_LEFTX && motion.axis != SDL_CONTROLLER_AXIS_LEFTY) return 0;
  auto found = pads.find(motion.which);
  if (found == pads.end()) return 0;
  int& state = found->second.stick[motion.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1];
  const int value = motion.value;
  int now = state;
  if (value >= pushedAt) now = 1;
  else if (value <= -pushedAt) now = -1;
  else if (value > -releasedAt && value < releasedAt) now = 0;
  if (now == state) return 0;
  state = now;
  if (now == 0) return 0;
  // SDL's y axis grows downwards.
  if (motion.axis == SDL_CONTROLLER_AXIS_LEFTX) return now < 0 ? keyLeft : keyRight;
  return now < 0 ? keyUp : keyDown;
}
}  // namespace

bool gamepadDeviceEvent(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    // Added events carry the device index; the pad is known by its instance id from then on.
    if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
      SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      if (pads.count(id)) SDL_GameControllerClose(controller);  // told twice: keep the first
      else pads[id].controller = controller;
    }
    return true;
  }
  if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
    auto found = pads.find(event.cdevice.which);
    if (found != pads.end()) {
      SDL_GameControllerClose(found->second.controller);
      pads.erase(found);
    }
    return true;
  }
  return false;
}

int openGamepads() { return static_cast<int>(pads.size()); }

uint32_t gamepadKeyOf(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERAXISMOTION) return stickPush(event.caxis);
  if (event.type != SDL_CONTROLLERBUTTONDOWN || !pads.count(event.cbutton.which)) return 0;
  switch (event.cbutton.button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return keyLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return keyUp;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return keyRight;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return keyDown;
    case SDL_CONTROLLER_BUTTON_A: return keyGamepadA;
    case SDL_CONTROLLER_BUTTON_START: return keyGamepadStart;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK: return keyEscape;
    default: return 0;
  }
}

bool launcherPadKey(const SDL_Event& event, uint32_t& key, bool& down) {
  if (event.type != SDL_CONTROLLERBUTTONDOWN && event.type != SDL_CONTROLLERBUTTONUP) return false;
  if (!pads.count(event.cbutton.which)) return false;
  down = event.type == SDL_CONTROLLERBUTTONDOWN;
  // A runs, B exits: the launcher's Enter and Escape.
  if (event.cbutton.button == SDL_CONTROLLER_BUTTON_A) key = keyEnter;
  else if (event.cbutton.button == SDL_CONTROLLER_BUTTON_B) key = keyEscape;
  else return false;
  return true;
}

void closeGamepads() {
  for (auto& [id, pad] : pads) SDL_GameControllerClose(pad.controller);
  pads.clear();
}
