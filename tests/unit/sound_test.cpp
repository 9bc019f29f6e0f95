/*
 * Checks which sound and music files the game asks for, without playing any. Effects are caught
 * either by replacing services.playWave, which receives a path, or in log.sounds, which holds bare
 * effect names; music requests land in log.midiFiles. The pickup test starts a headless level,
 * puts an object under the snake's head and lets updateObjects make the requests.
 */
#include "sound.h"

#include <cmath>
#include <filesystem>

#include "fixtures.h"
#include "global.h"
#include "modules.h"
#include "objects.h"
#include "player.h"
#include "services.h"

class SoundTest : public GameTest {
 protected:
  // Starts level 1 with the snake in place and forgets the sounds of the start.
  void startHeadlessLevel() {
    initHeadless();
    currentLevel = 1;
    startLevel();
    ASSERT_TRUE(gameInProgress);
    log.sounds.clear();
  }
  // Puts an object on the head's cell and runs the pickup.
  TObject& objectUnderHead(uint16_t kind) {
    const RSegment& head = thePlayer.segments[0];
    spawnObject(static_cast<int32_t>(std::lrint(head.x)), static_cast<int32_t>(std::lrint(head.y)), kind);
    // After a spawn the newest object is at index objectCount itself, not objectCount - 1. The
    // reference lets a test change it before updateObjects runs.
    return *fieldObjects[objectCount];
  }
};

TEST_F(SoundTest, EffectPathsAndSwitch) {
  std::vector<std::string> paths;
  services.playWave = [&](const std::string& path) { paths.push_back(path); };
  playSound("menu_click");
  soundsEnabled = false;
  playSound("bonus");
  soundsEnabled = true;
  playSound("no_such_effect");
  // bonus is absent because the switch was off, while the unknown name still yields a path:
  // playSound passes names on without checking them.
  EXPECT_EQ(paths, (std::vector<std::string>{"sounds/menu_click.wav", "sounds/no_such_effect.wav"}));
}

TEST_F(SoundTest, MusicOnlyWhenEnabledAndPresent) {
  struct Case {
    const char* what;
    bool enabled;
    bool filePresent;
    int32_t index;
    bool opened;
  };
  const Case cases[] = {
      {"enabled, file present", true, true, 0, true}, {"switched off", false, true, 0, false},
      {"file missing", true, false, 0, false},        {"index past the table", true, true, 11, false},
      {"negative index", true, true, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.midiFiles.clear();
    // Clears the music.mid of the case before, which the missing-file case would otherwise find.
    std::filesystem::remove_all("sounds");
    if (c.filePresent) writeFile("sounds/music.mid", "MThd");
    musicEnabled = c.enabled;
    playMusic(c.index);
    if (c.opened) EXPECT_EQ(log.midiFiles, std::vector<std::string>{"sounds/music.mid"});
    else EXPECT_TRUE(log.midiFiles.empty());
  }
}

TEST_F(SoundTest, OnePickupRequestsItsEffectsInOrder) {
  startHeadlessLevel();
  // A target carrying every effect at once shows the order within one pickup.
  TObject& object = objectUnderHead(0);
  object.scoreValue = 50;
  object.lifeBonus = 1;
  object.lengthChange = -1;
  object.slowMotionValue = 1;
  updateObjects(1);
  EXPECT_EQ(log.sounds, (std::vector<std::string>{"progress", "score", "inc_lifes", "dec_parts", "slomo"}));
}
