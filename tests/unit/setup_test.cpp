#include "setup.h"

#include <algorithm>
#include <deque>
#include <functional>

#include "fixtures.h"
#include "global.h"
#include "services.h"

namespace {
// The launcher's settings as one comparable value.
struct Settings {
  int32_t width, height, depth;
  bool fullscreen, particles, background, filtering, antialias, lowPoly, fps, music, sounds;
  bool operator==(const Settings&) const = default;
};
Settings currentSettings() {
  return {screenWidth,      screenHeight, colorDepth,    fullscreenMode, particlesEnabled, backgroundEnabled,
          textureFiltering, antialiasing, lowPolyModels, drawFps,        musicEnabled,     soundsEnabled};
}

SetupMessage clickMessage(int32_t x, int32_t y) { return {messageLeftButtonDown, 0, clickAt(x, y)}; }
SetupMessage press(uint32_t key) { return {messageKeyDown, key, 1}; }
SetupMessage release(uint32_t key) { return {messageKeyUp, key, 1}; }
SetupMessage closeMessage() { return {messageClose, 0, 0}; }

bool hasText(const SetupPicture& picture, const std::string& text) {
  return std::any_of(picture.texts.begin(), picture.texts.end(), [&](const SetupText& t) { return t.text == text; });
}
}  // namespace

// runSetup driven through a scripted window: each message is handed over in turn; when the script runs
// out the window system reports a quit.
class SetupTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    writeFile("sounds/music.mid", "MThd");
    setupWindow.create = [this](int32_t width, int32_t height) {
      created.emplace_back(width, height);
      return createSucceeds;
    };
    setupWindow.draw = [this](const SetupPicture& picture) { drawn.push_back(picture); };
    setupWindow.nextMessage = [this](SetupMessage& message, bool wait) {
      heightsWhileOpen.push_back(screenHeight);
      if (pending.empty()) {
        if (!wait || script.empty()) return false;
        pending = script.front();
        script.pop_front();
      }
      message = pending.front();
      pending.pop_front();
      return true;
    };
  }
  void TearDown() override {
    setupWindow = SetupWindowServices{};
    GameTest::TearDown();
  }
  // Each message arrives on its own, after the launcher has looked at the keys.
  bool run(const std::vector<SetupMessage>& messages) {
    script.clear();
    for (const SetupMessage& message : messages) script.push_back({message});
    return runSetup();
  }
  // The messages arrive together, all pending before the launcher looks at the keys again.
  bool runTogether(const std::vector<SetupMessage>& messages) {
    script.assign(1, std::deque<SetupMessage>(messages.begin(), messages.end()));
    return runSetup();
  }

  std::deque<std::deque<SetupMessage>> script;  // batches of messages pending at once
  std::deque<SetupMessage> pending;
  std::vector<std::pair<int32_t, int32_t>> created;
  std::vector<SetupPicture> drawn;
  std::vector<int32_t> heightsWhileOpen;
  bool createSucceeds = true;
};

TEST_F(SetupTest, ClickBandsActOnYAlone) {
  struct Case {
    const char* what;
    int32_t x, y;
    std::function<void(Settings&)> change;  // applied to the start-up settings
    size_t homePageRequests = 0;
  };
  auto none = [](Settings&) {};
  const Case cases[] = {
      {"640 x 480 on its box", 20, 75, [](Settings& s) { s.width = 640, s.height = 480; }},
      {"640 x 480 far right of its label", 150, 75, [](Settings& s) { s.width = 640, s.height = 480; }},
      {"800 x 600 at its band's top", 0, 83, [](Settings& s) { s.width = 800, s.height = 600; }},
      {"800 x 600 at its band's bottom", 60, 95, [](Settings& s) { s.width = 800, s.height = 600; }},
      {"1024 x 768 keeps the default", 60, 100, none},
      {"colour depth", 60, 109, [](Settings& s) { s.depth = 16; }},
      {"fullscreen", 60, 134, [](Settings& s) { s.fullscreen = true; }},
      {"the graphics heading", 60, 140, none},
      {"particles", 60, 148, [](Settings& s) { s.particles = false; }},
      {"background", 60, 173, [](Settings& s) { s.background = false; }},
      {"texture filtering", 60, 180, [](Settings& s) { s.filtering = false; }},
      {"antialiasing", 60, 199, [](Settings& s) { s.antialias = true; }},
      {"low-poly models", 60, 200, [](Settings& s) { s.lowPoly = true; }},
      {"top of the draw fps row: 213", 60, 213, [](Settings& s) { s.lowPoly = true; }},
      {"top of the draw fps row: 214", 60, 214, [](Settings& s) { s.lowPoly = true; }},
      {"draw fps band", 60, 215, [](Settings& s) { s.fps = false; }},
      {"draw fps band's bottom", 60, 229, [](Settings& s) { s.fps = false; }},
      {"the sound heading", 60, 235, none},
      {"top of the music row: 239", 60, 239, none},
      {"top of the music row: 240", 60, 240, none},
      {"music band", 60, 241, [](Settings& s) { s.music = false; }},
      {"top of the sounds row: 252", 60, 252, [](Settings& s) { s.music = false; }},
      {"top of the sounds row: 253", 60, 253, [](Settings& s) { s.music = false; }},
      {"sounds band", 60, 254, [](Settings& s) { s.sounds = false; }},
      {"sounds band's bottom", 60, 266, [](Settings& s) { s.sounds = false; }},
      {"between sounds and run", 60, 267, none},
      {"the title, far left", 0, 10, none, 1},
      {"the credit lines, far right", 169, 52, none, 1},
      {"under the title band", 60, 53, none},
      {"below exit", 60, 310, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetGlobals();
    log.shellRequests.clear();
    Settings expected = currentSettings();
    c.change(expected);
    EXPECT_FALSE(run({clickMessage(c.x, c.y)}));
    EXPECT_EQ(currentSettings(), expected);
    EXPECT_EQ(log.shellRequests.size(), c.homePageRequests);
    if (c.homePageRequests) {
      EXPECT_EQ(log.shellRequests.back(), homePageAddress);
    }
    // Every click redraws, whatever it hit: the first drawing comes with the window, the second with the click.
    EXPECT_EQ(drawn.size() % 2, 0u);
    drawn.clear();
  }
}

TEST_F(SetupTest, KeysRunButtonsAndClose) {
  struct Case {
    const char* what;
    std::vector<SetupMessage> messages;
    bool runs;
  };
  const Case cases[] = {
      {"Escape", {press(keyEscape)}, false},
      {"Enter", {press(keyEnter)}, true},
      {"Escape released before anything else", {press(keyEscape), release(keyEscape)}, false},
      {"Enter released, then Escape", {press(keyEnter), release(keyEnter), press(keyEscape)}, true},
      {"close", {closeMessage()}, false},
      {"run", {clickMessage(100, 270)}, true},
      {"run at its band's bottom", {clickMessage(100, 286)}, true},
      {"exit", {clickMessage(100, 300)}, false},
      {"between run and exit", {clickMessage(100, 287), closeMessage()}, false},
      {"other keys then close", {press(keySpace), press(keyA), closeMessage()}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.midiFiles.clear();
    EXPECT_EQ(run(c.messages), c.runs);
    EXPECT_EQ(runChosen, c.runs);
    // Choosing run starts the music, once; every other ending leaves it silent.
    EXPECT_EQ(log.midiFiles, c.runs ? std::vector<std::string>{"sounds/music.mid"} : std::vector<std::string>{});
  }
  using Size = std::pair<int32_t, int32_t>;
  EXPECT_EQ(created, std::vector<Size>(std::size(cases), Size{170, 316}));
}

TEST_F(SetupTest, QuickTapsCountWhenPressAndReleaseArriveTogether) {
  // The tap of Escape decides; the Enter that comes after it is never read.
  script = {{press(keyEscape), release(keyEscape)}, {press(keyEnter)}};
  EXPECT_FALSE(runSetup());
  EXPECT_TRUE(log.midiFiles.empty());
  EXPECT_EQ(script.size(), 1u);
  script = {{press(keyEnter), release(keyEnter)}, {press(keyEscape)}};
  EXPECT_TRUE(runSetup());
  EXPECT_EQ(log.midiFiles.size(), 1u);
}

TEST_F(SetupTest, EnterAndEscapeHeldTogetherRun) {
  EXPECT_TRUE(runTogether({press(keyEscape), press(keyEnter)}));
  EXPECT_EQ(log.midiFiles.size(), 1u);
  // One after the other, the first decides and what follows is not read.
  EXPECT_FALSE(run({press(keyEscape), press(keyEnter)}));
  EXPECT_EQ(script.size(), 1u);
  EXPECT_EQ(log.midiFiles.size(), 1u);
}

TEST_F(SetupTest, MusicSwitchedOffBeforeRunStaysSilent) {
  EXPECT_TRUE(run({clickMessage(10, 245), clickMessage(10, 275)}));
  EXPECT_FALSE(musicEnabled);
  EXPECT_TRUE(log.midiFiles.empty());
}

TEST_F(SetupTest, DepthTogglesBetween32And16) {
  EXPECT_TRUE(run({clickMessage(40, 115), press(keyEnter)}));
  EXPECT_EQ(colorDepth, 16);
  resetGlobals();
  EXPECT_TRUE(run({clickMessage(40, 115), clickMessage(40, 115), press(keyEnter)}));
  EXPECT_EQ(colorDepth, 32);
}

TEST_F(SetupTest, HeightIsPairedWithTheWidthOnlyOnReturn) {
  EXPECT_TRUE(run({clickMessage(40, 90), press(keySpace), press(keyEnter)}));
  EXPECT_EQ(screenWidth, 800);
  EXPECT_EQ(screenHeight, 600);
  // Never changed while the window was open.
  EXPECT_EQ(heightsWhileOpen, std::vector<int32_t>(heightsWhileOpen.size(), 768));
  // A width the launcher does not offer leaves the height alone.
  screenWidth = 1280;
  screenHeight = 1000;
  EXPECT_FALSE(run({press(keyEscape)}));
  EXPECT_EQ(screenHeight, 1000);
  EXPECT_TRUE(run({clickMessage(40, 72), press(keyEnter)}));
  EXPECT_EQ(screenHeight, 480);
}

TEST_F(SetupTest, NoWindowMeansNoGame) {
  createSucceeds = false;
  EXPECT_FALSE(run({press(keyEnter)}));
  EXPECT_TRUE(log.midiFiles.empty());
  setupWindow = SetupWindowServices{};
  EXPECT_FALSE(runSetup());
}

TEST_F(SetupTest, PictureOfTheOptionsAndOfLoading) {
  EXPECT_TRUE(run({clickMessage(50, 130), clickMessage(50, 275)}));
  ASSERT_EQ(drawn.size(), 3u);
  // The frame starts where the pen stood: the corner of a new window, then where the last frame ended.
  using Frame = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(drawn[0].frame, (Frame{{0, 0}, {169, 1}, {169, 315}, {1, 315}, {1, 0}}));
  EXPECT_EQ(drawn[1].frame.front(), (std::pair<int32_t, int32_t>{1, 0}));
  EXPECT_EQ(drawn[0].uncheckedBoxes,
            (std::vector<int32_t>{70, 83, 96, 109, 122, 148, 161, 174, 187, 200, 213, 239, 252}));
  // Start-up settings: 1024 x 768, 32 bits, particles, background, filtering, fps, music and sounds.
  EXPECT_EQ(drawn[0].checkedBoxes, (std::vector<int32_t>{96, 109, 148, 161, 174, 213, 239, 252}));
  EXPECT_EQ(drawn[1].checkedBoxes, (std::vector<int32_t>{96, 109, 122, 148, 161, 174, 213, 239, 252}));
  for (const char* text : {"Vorlix", "run", "exit", "screen", "graphics", "sound", "fullscreen", "enable sounds"}) {
    EXPECT_TRUE(hasText(drawn[0], text)) << text;
  }
  EXPECT_FALSE(hasText(drawn[0], "loading"));
  // After run only the title and "loading" remain.
  EXPECT_EQ(drawn[2].texts.size(), 2u);
  EXPECT_TRUE(hasText(drawn[2], "Vorlix"));
  EXPECT_TRUE(hasText(drawn[2], "loading"));
  EXPECT_TRUE(drawn[2].uncheckedBoxes.empty());
}

TEST_F(SetupTest, EnterDoesNotRedraw) {
  EXPECT_TRUE(run({press(keyEnter)}));
  EXPECT_EQ(drawn.size(), 1u);
  // The next redraw of the window that stays open behind the game shows the "loading" form.
  setupWindowProc(messageActivate, 1, 0);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_TRUE(hasText(drawn[1], "loading"));
}

TEST_F(SetupTest, TheWindowLeftBehindTheGameChangesNoSetting) {
  EXPECT_TRUE(run({clickMessage(50, 88), press(keyEnter)}));
  Settings chosen = currentSettings();
  // The "loading" form shows no options; blind clicks and keys there must not reach the running game.
  for (int32_t y : {75, 115, 128, 150, 245, 275, 300}) setupWindowProc(messageLeftButtonDown, 0, clickAt(9, y));
  setupWindowProc(messageKeyDown, keyEscape, 1);
  EXPECT_EQ(currentSettings(), chosen);
  EXPECT_EQ(log.midiFiles.size(), 1u);
  EXPECT_FALSE(keys[keyEscape]);
  // The title, still shown, still opens the home page.
  setupWindowProc(messageLeftButtonDown, 0, clickAt(9, 20));
  EXPECT_EQ(log.shellRequests, std::vector<std::string>{homePageAddress});
}
