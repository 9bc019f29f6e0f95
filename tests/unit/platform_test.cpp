// The platform layer: SDL events as window messages, shell URLs, the game window and full-screen.
#include "platform.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fullscreen.h"
#include "global.h"
#include "layer.h"
#include "services.h"

namespace fs = std::filesystem;

namespace {
SDL_Event keyPress(SDL_Scancode scancode, SDL_Keycode keycode, bool repeat = false) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = keycode;
  return event;
}

SDL_Event windowEvent(SDL_WindowEventID id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = id;
  return event;
}

SDL_Event ofType(SDL_EventType type) {
  SDL_Event event{};
  event.type = type;
  return event;
}

std::vector<WindowMessage> received;
intptr_t recordMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  received.push_back(WindowMessage{message, wParam, lParam});
  return 0;
}
}  // namespace

TEST(PlatformKeys, NamedKeysGiveTheirVirtualKeyCodes) {
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    uint32_t key;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, SDLK_a, 65},
      {SDL_SCANCODE_C, SDLK_c, 67},
      {SDL_SCANCODE_D, SDLK_d, 68},
      {SDL_SCANCODE_P, SDLK_p, 80},
      {SDL_SCANCODE_S, SDLK_s, 83},
      {SDL_SCANCODE_W, SDLK_w, 87},
      {SDL_SCANCODE_Z, SDLK_z, 90},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, 13},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, 32},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, 37},
      {SDL_SCANCODE_UP, SDLK_UP, 38},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 39},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, 40},
      {SDL_SCANCODE_PAUSE, SDLK_PAUSE, 19},
      // The keypad steers: its digits with NumLock on, its arrows with NumLock off (the same keys).
      {SDL_SCANCODE_KP_8, SDLK_KP_8, 38},
      {SDL_SCANCODE_KP_4, SDLK_KP_4, 37},
      {SDL_SCANCODE_KP_6, SDLK_KP_6, 39},
      {SDL_SCANCODE_KP_2, SDLK_KP_2, 40},
      {SDL_SCANCODE_KP_8, SDLK_UP, 38},
      {SDL_SCANCODE_KP_2, SDLK_DOWN, 40},
      // Keys the game has no code for give none.
      {SDL_SCANCODE_F1, SDLK_F1, 0},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0},
      {SDL_SCANCODE_1, SDLK_1, 0},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, 0},
      {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(virtualKeyOf(c.scancode, c.keycode), c.key) << SDL_GetScancodeName(c.scancode);
}

namespace {
bool latinLayout(int32_t) { return true; }
// A Russian layout: no key types a Latin letter.
bool cyrillicLayout(int32_t keycode) { return keycode < 'a' || keycode > 'z'; }
}  // namespace

TEST(PlatformKeys, PAndCGoByLabelWASDByPosition) {
  struct Case {
    const char* layout;
    LayoutQuery has;
    SDL_Scancode scancode;  // where the key sits on a QWERTY board
    SDL_Keycode keycode;    // what the layout types with it
    uint32_t key;
  };
  const Case cases[] = {
      {"dvorak", latinLayout, SDL_SCANCODE_R, SDLK_p, 80},
      {"dvorak", latinLayout, SDL_SCANCODE_I, SDLK_c, 67},
      {"dvorak", latinLayout, SDL_SCANCODE_P, SDLK_l, 76},  // QWERTY's P is Dvorak's L: no pause
      {"dvorak", latinLayout, SDL_SCANCODE_C, SDLK_j, 74},
      {"dvorak", latinLayout, SDL_SCANCODE_W, SDLK_COMMA, 87},
      {"dvorak", latinLayout, SDL_SCANCODE_S, SDLK_o, 83},
      {"dvorak", latinLayout, SDL_SCANCODE_COMMA, SDLK_w, 0},  // W's label elsewhere does not steer
      {"dvorak", latinLayout, SDL_SCANCODE_SEMICOLON, SDLK_s, 0},
      {"dvorak", latinLayout, SDL_SCANCODE_Q, SDLK_QUOTE, 0},  // Q's letter lives on another key
      {"azerty", latinLayout, SDL_SCANCODE_W, SDLK_z, 87},
      {"azerty", latinLayout, SDL_SCANCODE_A, SDLK_q, 65},
      {"azerty", latinLayout, SDL_SCANCODE_Q, SDLK_a, 0},
      {"azerty", latinLayout, SDL_SCANCODE_P, SDLK_p, 80},
      {"azerty", latinLayout, SDL_SCANCODE_C, SDLK_c, 67},
      {"azerty", latinLayout, SDL_SCANCODE_SEMICOLON, SDLK_m, 77},
      {"russian", cyrillicLayout, SDL_SCANCODE_P, 0x437, 80},
      {"russian", cyrillicLayout, SDL_SCANCODE_C, 0x441, 67},
      {"russian", cyrillicLayout, SDL_SCANCODE_W, 0x446, 87},
      {"russian", cyrillicLayout, SDL_SCANCODE_D, 0x432, 68},
  };
  for (const Case& c : cases)
    EXPECT_EQ(virtualKeyOf(c.scancode, c.keycode, c.has), c.key) << c.layout << " " << SDL_GetScancodeName(c.scancode);
}

// The keymap of a real X server set to another layout (tests/e2e/keymap_x11.sh sets it and names it).
TEST(PlatformKeymap, PAndCFollowTheXServersLayout) {
  const char* layout = std::getenv("VORLIX_TEST_KEYMAP");
  if (!layout) GTEST_SKIP() << "run by keymap_x11.sh under an X server with another layout";
  struct Case {
    const char* layout;
    SDL_Scancode scancode;
    uint32_t key;
  } cases[] = {
      {"dvorak", SDL_SCANCODE_R, 80}, {"dvorak", SDL_SCANCODE_I, 67}, {"dvorak", SDL_SCANCODE_P, 76},
      {"dvorak", SDL_SCANCODE_C, 74}, {"dvorak", SDL_SCANCODE_W, 87}, {"dvorak", SDL_SCANCODE_A, 65},
      {"fr", SDL_SCANCODE_P, 80},     {"fr", SDL_SCANCODE_C, 67},     {"fr", SDL_SCANCODE_W, 87},
      {"fr", SDL_SCANCODE_Q, 0},      {"ru", SDL_SCANCODE_P, 80},     {"ru", SDL_SCANCODE_C, 67},
      {"ru", SDL_SCANCODE_W, 87},     {"ru", SDL_SCANCODE_D, 68},
  };
  int checked = 0;
  for (const Case& c : cases) {
    if (std::string(c.layout) != layout) continue;
    ++checked;
    // The keycode SDL gives a key press of this key under the server's layout.
    EXPECT_EQ(virtualKeyOf(c.scancode, SDL_GetKeyFromScancode(c.scancode)), c.key)
        << layout << " " << SDL_GetScancodeName(c.scancode) << " types "
        << SDL_GetKeyName(SDL_GetKeyFromScancode(c.scancode));
  }
  EXPECT_GT(checked, 0) << "no cases for layout " << layout;
}

TEST(PlatformKeys, KeyDownIncludingAutoRepeatBecomesMessage256ByPosition) {
  WindowMessage message;
  // An AZERTY keyboard: the key where W sits on QWERTY types 'z' but still steers up.
  ASSERT_TRUE(messageOf(keyPress(SDL_SCANCODE_W, SDLK_z), message));
  EXPECT_EQ(message.message, 256u);
  EXPECT_EQ(message.wParam, 87u);
  // Held keys repeat as the desktop repeats them, each one a key-down.
  ASSERT_TRUE(messageOf(keyPress(SDL_SCANCODE_LEFT, SDLK_LEFT, true), message));
  EXPECT_EQ(message.message, 256u);
  EXPECT_EQ(message.wParam, 37u);
  EXPECT_NE(message.lParam & (intptr_t{1} << 30), 0) << "auto-repeat marks the key as already down";

  SDL_Event up = keyPress(SDL_SCANCODE_W, SDLK_w);
  up.type = SDL_KEYUP;
  EXPECT_FALSE(messageOf(up, message));
  EXPECT_FALSE(messageOf(keyPress(SDL_SCANCODE_F5, SDLK_F5), message));
}

TEST(PlatformEvents, CloseAndEndOfSessionBecomeTheirMessages) {
  struct Case {
    const char* name;
    SDL_Event event;
    bool gives;
    uint32_t message;
  };
  const Case cases[] = {
      {"quit", ofType(SDL_QUIT), true, 16},
      {"window close", windowEvent(SDL_WINDOWEVENT_CLOSE), true, 16},
      {"app terminating", ofType(SDL_APP_TERMINATING), true, 17},
      {"focus gained", windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), false, 0},
      {"mouse motion", ofType(SDL_MOUSEMOTION), false, 0},
      {"text input", ofType(SDL_TEXTINPUT), false, 0},
  };
  for (const Case& c : cases) {
    WindowMessage message;
    EXPECT_EQ(messageOf(c.event, message), c.gives) << c.name;
    EXPECT_EQ(message.message, c.message) << c.name;
  }
}

TEST(PlatformEvents, DrainHandsEveryPendingMessageOverInOrder) {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  received.clear();
  std::array<SDL_Event, 5> events = {keyPress(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), ofType(SDL_MOUSEMOTION),
                                     keyPress(SDL_SCANCODE_S, SDLK_s, true),
                                     keyPress(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), ofType(SDL_QUIT)};
  for (SDL_Event& event : events) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  drainMessages(recordMessage);
  std::vector<std::pair<uint32_t, uintptr_t>> got;
  for (const WindowMessage& m : received) got.emplace_back(m.message, m.wParam);
  std::vector<std::pair<uint32_t, uintptr_t>> want = {{256, 27}, {256, 83}, {256, 13}, {16, 0}};
  EXPECT_EQ(got, want);
  SDL_Event left;
  EXPECT_EQ(SDL_PollEvent(&left), 0) << "the drain leaves nothing pending";
}

// Gamepads as SDL reports them, from a virtual gamepad plugged in and out by the test: no hardware needed.
class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL drops pad input while none of the program's windows has the focus, and no window of the
    // offscreen driver ever has it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    received.clear();
  }
  void TearDown() override {
    unplug();
    drain();
    closeGamepads();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  // Plugs in a gamepad with every standard button and axis; the drain that follows meets its arrival.
  void plugIn() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(index));
    virtualId = SDL_JoystickGetDeviceInstanceID(index);
    joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    drain();
  }
  void unplug() {
    if (!joystick) return;
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == virtualId) SDL_JoystickDetachVirtual(i);
    }
  }
  void drain() {
    for (int i = 0; i < 3; ++i) {
      SDL_Delay(2);
      drainMessages(recordMessage);
    }
  }
  void press(SDL_GameControllerButton button) {
    SDL_JoystickSetVirtualButton(joystick, button, 1);
    drain();
    SDL_JoystickSetVirtualButton(joystick, button, 0);
    drain();
  }
  void tilt(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_JoystickSetVirtualAxis(joystick, axis, value);
    drain();
  }
  // The key-down messages received since the last call.
  std::vector<uintptr_t> keys() {
    std::vector<uintptr_t> out;
    for (const WindowMessage& m : received) {
      EXPECT_EQ(m.message, 256u);
      out.push_back(m.wParam);
    }
    received.clear();
    return out;
  }

  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID virtualId = -1;
};

TEST_F(GamepadTest, ButtonsAndTheDPadGiveTheirKeys) {
  plugIn();
  EXPECT_EQ(openGamepads(), 1);
  struct Case {
    SDL_GameControllerButton button;
    uintptr_t key;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, 38},    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 40},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 37},  {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 39},
      {SDL_CONTROLLER_BUTTON_A, keyGamepadA}, {SDL_CONTROLLER_BUTTON_START, keyGamepadStart},
      {SDL_CONTROLLER_BUTTON_B, 27},          {SDL_CONTROLLER_BUTTON_BACK, 27},
  };
  keys();
  for (const Case& c : cases) {
    press(c.button);
    EXPECT_EQ(keys(), std::vector<uintptr_t>{c.key}) << SDL_GameControllerGetStringForButton(c.button);
  }
  press(SDL_CONTROLLER_BUTTON_X);
  press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  EXPECT_TRUE(keys().empty()) << "buttons the game has no use for";
}

TEST_F(GamepadTest, TheLeftStickPushesOnceOutsideItsDeadZone) {
  plugIn();
  keys();
  tilt(SDL_CONTROLLER_AXIS_LEFTX, 6000);  // resting a little off centre: no push
  EXPECT_TRUE(keys().empty());
  tilt(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  tilt(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  tilt(SDL_CONTROLLER_AXIS_LEFTX, 12000);  // eased back, not released: still the same push
  tilt(SDL_CONTROLLER_AXIS_LEFTX, 31000);
  EXPECT_EQ(keys(), std::vector<uintptr_t>{39}) << "one key-down per push";
  tilt(SDL_CONTROLLER_AXIS_LEFTX, 0);
  tilt(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  EXPECT_EQ(keys(), std::vector<uintptr_t>{39}) << "released and pushed again";
  tilt(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  EXPECT_EQ(keys(), std::vector<uintptr_t>{37}) << "straight across to the other side";
  tilt(SDL_CONTROLLER_AXIS_LEFTX, 0);
  tilt(SDL_CONTROLLER_AXIS_LEFTY, -30000);
  tilt(SDL_CONTROLLER_AXIS_LEFTY, 0);
  tilt(SDL_CONTROLLER_AXIS_LEFTY, 30000);
  EXPECT_EQ(keys(), (std::vector<uintptr_t>{38, 40})) << "the stick's y grows downwards";
  tilt(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  tilt(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  EXPECT_TRUE(keys().empty()) << "the right stick and the triggers steer nothing";
}

TEST_F(GamepadTest, PlugInPullOutAndPlugInAgain) {
  EXPECT_EQ(openGamepads(), 0);
  plugIn();
  EXPECT_EQ(openGamepads(), 1);
  unplug();
  drain();
  EXPECT_EQ(openGamepads(), 0) << "a pad pulled out is closed";
  plugIn();
  EXPECT_EQ(openGamepads(), 1);
  keys();
  press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(keys(), std::vector<uintptr_t>{38}) << "the pad plugged in again works";
}

TEST_F(GamepadTest, InTheLauncherARunsAndBExits) {
  plugIn();
  struct Case {
    SDL_GameControllerButton button;
    bool taken;
    uint32_t key;
  } cases[] = {{SDL_CONTROLLER_BUTTON_A, true, 13},
               {SDL_CONTROLLER_BUTTON_B, true, 27},
               {SDL_CONTROLLER_BUTTON_START, false, 0}};
  for (const Case& c : cases) {
    for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
      SDL_Event event{};
      event.type = type;
      event.cbutton.which = virtualId;
      event.cbutton.button = static_cast<Uint8>(c.button);
      uint32_t key = 0;
      bool down = false;
      EXPECT_EQ(launcherPadKey(event, key, down), c.taken) << SDL_GameControllerGetStringForButton(c.button);
      if (!c.taken) continue;
      EXPECT_EQ(key, c.key);
      EXPECT_EQ(down, type == SDL_CONTROLLERBUTTONDOWN);
    }
  }
}

class ShellURLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorlix shell-XXXXXX";  // a space, as home folders may have
    dir = mkdtemp(pattern);
    for (const char* name : {"help.html", "about.html", "read me.html", "--help"})
      std::ofstream(dir + "/" + name) << "x";
    fs::create_directory(dir + "/docs");
    std::ofstream(dir + "/docs/help.html") << "x";
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string dir;
};

TEST_F(ShellURLTest, DocumentsBecomeAbsoluteFileURLsAndAddressesPassAsTheyAre) {
  const std::string base = "file:///tmp/vorlix%20shell-" + dir.substr(dir.size() - 6);
  struct Case {
    std::string target;
    std::string url;
  };
  const Case cases[] = {
      {"help.html", base + "/help.html"},
      {"about.html", base + "/about.html"},
      {"read me.html", base + "/read%20me.html"},
      // A file name that looks like an option stays inside the URL.
      {"--help", base + "/--help"},
      {"http://example.org/vorlix/", "http://example.org/vorlix/"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"file:///usr/share/doc", "file:///usr/share/doc"},
  };
  for (const Case& c : cases) EXPECT_EQ(shellURL(c.target, dir), c.url) << c.target;
  EXPECT_EQ(shellURL("help.html", dir + "/"), base + "/help.html") << "a working folder ending in /";
}

TEST_F(ShellURLTest, AnythingButAPlainFileOfTheWorkingFolderIsRefused) {
  for (const std::string target : {"", ".", "..", "missing.html", "docs", "docs/help.html", "../help.html",
                                   "/etc/passwd", "c:\\help.html", "help.html; rm -rf ~", "help\n.html"}) {
    EXPECT_EQ(shellURL(target, dir), "") << target;
  }
  EXPECT_EQ(shellURL("help.html", "relative/dir"), "") << "a working folder that is not absolute";
}

// The platform's own window beside the one the test runner made; the runner's context is current again after.
class GameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runnerWindow = SDL_GL_GetCurrentWindow();
    runnerContext = SDL_GL_GetCurrentContext();
    savedServices = services;
    std::string error;
    // The runner has started SDL; the program's exit handler would unload the GL driver under the runner.
    installPlatformServices();
    screenWidth = 640;
    screenHeight = 480;
    ASSERT_TRUE(createGameWindow(screenWidth, screenHeight, error)) << error;
    ASSERT_TRUE(createGLContext(error)) << error;
  }
  void TearDown() override {
    releaseGLContext();
    SDL_GL_MakeCurrent(runnerWindow, runnerContext);
    services = savedServices;
    resetGlobals();
    pictureX = pictureY = 0;
  }

  std::array<GLint, 4> viewport() {
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
  }

  // Window size once the window system has answered (X11 answers a size change asynchronously).
  void settle(int width, int height) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    for (int i = 0; i < 200; ++i) {
      drainMessages(recordMessage);
      int w = 0, h = 0;
      SDL_GL_GetDrawableSize(window, &w, &h);
      if (w == width && h == height) break;
      SDL_Delay(10);
    }
    placeGamePicture();
  }

  SDL_Window* runnerWindow = nullptr;
  SDL_GLContext runnerContext = nullptr;
  Services savedServices;
};

TEST_F(GameWindowTest, WindowHasTheChosenSizeDepthAndDoubleBuffer) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, runnerWindow);
  int w = 0, h = 0, depth = 0, doubleBuffer = 0, red = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS);
  SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
  SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
  SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
  EXPECT_GE(depth, 16);
  // Offscreen surfaces are single pbuffers whatever is asked; a real display gives the two buffers.
  if (std::string(SDL_GetCurrentVideoDriver()) != "offscreen") {
    EXPECT_EQ(doubleBuffer, 1);
  }
  EXPECT_GE(red, 8);
  EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 640, 480}));
  // A second release after the close message's must be harmless.
  releaseGLContext();
  releaseGLContext();
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
}

TEST_F(GameWindowTest, FullScreenDrawsAtTheChosenSizeAndRestoresTheWindow) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  int display = SDL_GetWindowDisplayIndex(window);
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(display, &desktop), 0) << SDL_GetError();
  bool switched = setDisplayMode(640, 480, 16);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) << "the switch leaves the window hidden until it shows";
  // As the game does: the switch asked for while the window is hidden completes as it shows and its
  // first frame is swapped.
  showGameWindow();
  services.swapBuffers();
  if (switched) switched = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN;
  RecordProperty("switched", switched ? "yes" : "no");
  int w = 0, h = 0;
  if (switched) {
    // The display took the mode: the window covers it exactly.
    settle(640, 480);
    SDL_GL_GetDrawableSize(window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 640, 480}));
  } else {
    // No mode switch here: the window covers the screen at its own mode, the picture centred at 640 x 480.
    settle(desktop.w, desktop.h);
    SDL_GL_GetDrawableSize(window, &w, &h);
    EXPECT_EQ(w, desktop.w);
    EXPECT_EQ(h, desktop.h);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{(desktop.w - 640) / 2, (desktop.h - 480) / 2, 640, 480}));
  }
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);

  restoreDisplayMode();
  settle(640, 480);
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 640, 480}));
  SDL_DisplayMode now;
  ASSERT_EQ(SDL_GetCurrentDisplayMode(display, &now), 0);
  EXPECT_EQ(now.w, desktop.w);
  EXPECT_EQ(now.h, desktop.h);
  restoreDisplayMode();  // restoring twice, as several ways out may, changes nothing
  EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 640, 480}));
}

// A compositor that sizes a full-screen window to its output whatever mode SDL took: the picture drawn at the
// chosen size is scaled to the largest rectangle of its aspect, centred; a window of its size is left alone.
TEST(PlatformFullScreen, ThePictureFitsTheLargerWindowKeepingItsAspect) {
  struct Case {
    int32_t windowWidth, windowHeight, pictureWidth, pictureHeight;
    bool fits;
    int32_t x, y, width, height;
  };
  const Case cases[] = {
      {1024, 768, 800, 600, true, 0, 0, 1024, 768},      // the same aspect fills the window
      {1920, 1080, 800, 600, true, 240, 0, 1440, 1080},  // wider: black bands left and right
      {1280, 1024, 800, 600, true, 0, 32, 1280, 960},    // taller: bands above and below
      {1024, 768, 640, 480, true, 0, 0, 1024, 768},
      {1366, 768, 1024, 768, true, 171, 0, 1024, 768},  // as tall already: only centred, not scaled
      {1000, 700, 800, 600, true, 33, 0, 933, 700},     // 933.3 columns wide: rounded
      {801, 600, 800, 600, true, 0, 0, 800, 600},       // one column more: the picture centred, unscaled
      {800, 600, 800, 600, false, 0, 0, 0, 0},          // the mode took: nothing to fit
      {1024, 500, 800, 600, false, 0, 0, 0, 0},         // shorter than the picture: no fitting
      {640, 768, 800, 600, false, 0, 0, 0, 0},          // narrower than the picture
      {0, 0, 800, 600, false, 0, 0, 0, 0},
      {1024, 768, 0, 0, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pictureWidth << "x" << c.pictureHeight << " in " << c.windowWidth << "x"
                                    << c.windowHeight);
    PictureFit fit;
    ASSERT_EQ(fitPicture(c.windowWidth, c.windowHeight, c.pictureWidth, c.pictureHeight, fit), c.fits);
    if (!c.fits) continue;
    EXPECT_EQ(fit.x, c.x);
    EXPECT_EQ(fit.y, c.y);
    EXPECT_EQ(fit.width, c.width);
    EXPECT_EQ(fit.height, c.height);
    EXPECT_LE(fit.x + fit.width, c.windowWidth);
    EXPECT_LE(fit.y + fit.height, c.windowHeight);
  }
}

// A start from a folder without levels moves to the program's folder when that has them; a folder with levels,
// such as the editor's play folder, is kept.
TEST(PlatformDataFolder, TheGameMovesBesideItsDataOnlyWhereItsWorkingFolderHasNone) {
  char pattern[] = "/tmp/vorlix data-XXXXXX";
  const std::string root = mkdtemp(pattern);
  const std::string program = root + "/program", other = root + "/elsewhere", play = root + "/play";
  for (const std::string& folder : {program + "/levels", other, play + "/levels"}) fs::create_directories(folder);
  const fs::path before = fs::current_path();
  struct Case {
    const char* name;
    std::string start, programFolder;
    bool moves;
    std::string endsIn;
  } cases[] = {
      {"no levels here, levels beside the program", other, program, true, program},
      {"levels here: the editor's play folder", play, program, false, play},
      {"levels nowhere", other, root + "/missing", false, other},
      {"no program folder known", other, "", false, other},
  };
  for (const Case& c : cases) {
    fs::current_path(c.start);
    EXPECT_EQ(enterDataFolder(c.programFolder), c.moves) << c.name;
    EXPECT_EQ(fs::current_path(), fs::path(c.endsIn)) << c.name;
  }
  fs::current_path(before);
  fs::remove_all(root);
}

TEST(PlatformMonitors, TheLauncherScaleRoundsTheResolutionToWholeStepsThatFitTheMonitor) {
  const struct {
    double dpi;
    int scale;
  } cases[] = {{0, 1},   {-5, 1},  {96, 1},  {100, 1}, {143, 1}, {144, 2},
               {192, 2}, {239, 2}, {240, 3}, {288, 3}, {1000, 4}};
  for (const auto& c : cases) EXPECT_EQ(launcherScale(c.dpi), c.scale) << c.dpi << " dpi";
  // A small monitor takes the largest scale the launcher fits at.
  EXPECT_EQ(fittingScale(2, Monitor{0, 0, 1920, 1200}, 170, 316), 2);
  EXPECT_EQ(fittingScale(2, Monitor{0, 0, 340, 632}, 170, 316), 2) << "an exact fit";
  EXPECT_EQ(fittingScale(3, Monitor{0, 0, 1024, 768}, 170, 316), 2);
  EXPECT_EQ(fittingScale(2, Monitor{0, 0, 800, 600}, 170, 316), 1);
  EXPECT_EQ(fittingScale(2, Monitor{0, 0, 100, 100}, 170, 316), 1) << "too small even at 1: 1 all the same";
}

TEST(PlatformMonitors, ANewWindowGoesOnTheMonitorUnderThePointerElseThePrimary) {
  Desktop desktop;
  desktop.monitors = {{0, 0, 1280, 1024, false}, {1280, 0, 1280, 1024, true}, {2560, 200, 800, 600, false}};
  const struct {
    bool known;
    int x, y, monitorX;
  } cases[] = {{true, 10, 10, 0},       {true, 1279, 1023, 0}, {true, 1280, 0, 1280}, {true, 3000, 500, 2560},
               {true, 3000, 100, 1280}, {true, -1, 500, 1280}, {false, 10, 10, 1280}};
  for (const auto& c : cases) {
    desktop.pointerKnown = c.known;
    desktop.pointerX = c.x;
    desktop.pointerY = c.y;
    EXPECT_EQ(monitorFor(desktop).x, c.monitorX) << "pointer " << c.x << "," << c.y << (c.known ? "" : " unknown");
  }
  desktop.monitors[1].primary = false;
  desktop.pointerKnown = false;
  EXPECT_EQ(monitorFor(desktop).x, 0) << "no primary: the first";
  EXPECT_EQ(monitorFor(Desktop{}).w, 0) << "no monitors at all";
}
